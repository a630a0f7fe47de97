#pragma once
// Reading the simulator's keyword files (input ".nml", result ".nlo"): the key-line search, the
// token reader and the list and grid-array readers of module ReadNLO, with the module's arrays.
//
// Values follow the token rule of core/formats/keyword_syntax.h. A block is read from the current
// position; it never runs into the next key: a block that ends before its count, at a line starting
// with "#" or at the end of the file, raises 62 naming the file, the line and the key. A value
// beyond the single range raises 6 naming the file and the line. Repeat counts are never used to
// size anything: copies past the end of the list or array are dropped.

#include "platform/text_stream.h"
#include "platform/vb_array.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qx::results {

// The value of a value text as the keyword reader takes it, or nothing when its magnitude is
// beyond the double range; any other fault of the text raises as the reader does.
std::optional<double> Value_Within_Double_Range(std::string_view text);

// The list that ReadKleinArray fills (1 To n) and the grid array (1 To ni, 1 To nj, 1 To nk) that
// ReadGrossArray, ReadArray and the viewers fill; each fill replaces the previous one.
extern VbArray<float, 1> Klein_Array;
extern VbArray<float, 3> NLO_Array;

// Empties the module's arrays (tests).
void Reset_ReadNLO();

// ---- Key lines ----

// The grid counts "# I0", "# J0" and "# K0" met while looking for a key (0: not met).
struct Result_Grid {
    std::int32_t I0 = 0, J0 = 0, K0 = 0;
};

// Reads whole lines from the current position until one begins with `key` (case-sensitive, over the
// key's length, so "# POR" also finds "# PORX"); the values begin on the next line. False when the
// file ends first. The value line after each grid-count key passed on the way is noted in `grid`.
bool Find_Key_Line(TextStream& in, std::string_view key, Result_Grid* grid = nullptr);

// The counts a result file of the open model holds: (NCOL, NROW, NLAY) for a horizontal grid,
// (NCOL, NLAY, NROW) for the others (Data_Status cell (2,5) not 0).
std::array<std::int32_t, 3> Model_Result_Counts();

// The counts of "# I0", "# J0" and "# K0" of a result file (0 for one the file does not hold, -1
// for one that is not a count); the scan ends once all three are met.
Result_Grid Read_Result_Grid(const std::string& file);

// Refuses a result file whose grid counts (those present) differ from `expected`, with a message
// naming the file and both sizes.
void Check_Result_Grid(const std::string& file, const Result_Grid& found,
                       const std::array<std::int32_t, 3>& expected);

// A result file read forward by a converter, its key lines moving the progress window's bar on one
// step each up to Bar_Maximum (where it stays).
class Forward_Reader {
public:
    static constexpr int Bar_Maximum = 150;

    explicit Forward_Reader(const std::string& file);
    TextStream& stream() { return in_; }
    // Shows the progress window with `text`, its bar where the key lines passed left it.
    void caption(const std::string& text);
    // Moves the bar one step on.
    void step();
    // Reads lines until one begins with `key` over the key's length; the position is then after it.
    // When the file ends first the position goes back to where the search began and false returns.
    bool find(std::string_view key);

private:
    TextStream in_;
    int passed_ = 0;
};

// ---- Values ----

// The next token of the file; empty at the end of the file.
std::string_view InputNumber(TextStream& FN);

// Reads the values of one block by the repeat rule, in file order; the repeat state runs on from one
// read() to the next, so a grid may be read layer by layer.
class Block_Reader {
public:
    // `total` is the block's count of values, `key` the key the block belongs to (for messages).
    Block_Reader(TextStream& in, std::string key, std::int64_t total);
    // Fills `out` with the next values.
    void read(std::span<float> out);

private:
    [[noreturn]] void ended_early();
    TextStream& in_;
    std::string key_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    std::int64_t pending_ = 0;
    float value_ = 0;
};

// Reads iNumber values into Klein_Array (created anew as 1 To iNumber). A failure goes to the error
// dialog (module "ReadNLO"): Retry reads the whole list again from where it began; any other answer
// leaves Klein_Array as it was. True when the list was read.
bool ReadKleinArray(std::int32_t iNumber, TextStream& FN, std::string_view key = {});

// Reads ni x nj x nk values into NLO_Array (created anew as (1 To ni, 1 To nj, 1 To nk)), first
// index fastest, in file order. Failures as ReadKleinArray; true when the array was read.
bool ReadGrossArray(std::int32_t ni, std::int32_t nj, std::int32_t nk, TextStream& FN,
                    std::string_view key = {});

} // namespace qx::results
