#pragma once
// The key handler of the model import (module ReadNLO): one table of key, value form and action.
// GetKey reads the values of one key line from the source file and puts them into the model; a
// key not in the table is ignored (the driver skips its value lines).

#include "platform/text_stream.h"
#include "results/import_state.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::results {

// How a key's values are read: one line, a list or grid array (read by the action itself, which
// decides whether to read), or lines skipped.
enum class Value_Form { Line, List, Grid, Skip1, Skip4 };

// The number of values of a list or grid block, for the first pass's check.
enum class Block_Count {
    None,
    N3,
    N20,
    N100,
    I0,
    J0,
    K0,
    Cells,       // I0 x J0 x K0
    Cells_Top,   // I0 x J0 x 1
    Cells_Faces, // I0 x J0 x 2
    Faces_JK,    // J0 x K0 x 2
    Faces_IK,    // I0 x K0 x 2
    Wells        // Max_Wells x 100
};

// What a key's action sees: the import, the file and the key (which it may rewrite), and for the
// line form the trimmed line.
struct Key_Context {
    Import_State& st;
    TextStream& FN;
    std::string& sKey;
    std::string text;
};

struct Key_Entry {
    std::string_view key;
    Value_Form form;
    Block_Count count;
    void (*action)(Key_Context&);
};

// The entry of a key, after the key rewriting; nullptr for a key not in the table.
const Key_Entry* Find_Key_Entry(std::string_view key);

// The number of values of a block for the source counts (0 for Block_Count::None).
std::int64_t Block_Size(Block_Count count, std::int64_t I0, std::int64_t J0, std::int64_t K0);

// Rewrites the key in place: "# WLFMO" to "# WLFM0", "# HPR" to "# H", and the concentration key of
// a tracer ("# CONC", blanks, species number) to "# CONC" with the tracer marked in the tracer list.
void Rewrite_Key(Import_State& st, std::string& sKey);

// Handles one key line: `sKey` is the trimmed key line, FN positioned after it. Run-time errors go
// to the error dialog (module "ReadNLO", procedure "GetKey").
void GetKey(Import_State& st, std::string& sKey, TextStream& FN);

} // namespace qx::results
