#pragma once
// Grid refinement (module REFINE): divides every column, row and layer into as many equal parts as
// its factor (Refine_Col, Refine_Row, Refine_Lay) says, carries widths, the layer table and the
// observation points onto the new grid, and carries every dataset file and its polygon-zone file
// onto the finer grid. The whole of it is one change of the model's files: every refined file is
// built beside its old one first, and all of them go in place together (replace_together.h).

#include "platform/change/replace_together.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qx::structure {

// The refinement state that the transfer of the datasets reads. Kept until the next refinement.
struct Refinement_State {
    std::int16_t Refine_Old_NCOL = 0, Refine_Old_NROW = 0, Refine_Old_NLAY = 0;
    // The factors over 0 To the old counts (element 0 is 0).
    std::vector<std::int32_t> Factor_Col, Factor_Row, Factor_Lay;
    // Running sums over 0 To the old counts: element i = the last new column (row, layer) of old i.
    std::vector<std::int32_t> Refine_Last_Col, Refine_Last_Row, Refine_Last_Lay;
    // Over 0 To the new counts: the old column (row, layer) that holds each new one.
    std::vector<std::int32_t> Refine_Parent_Col, Refine_Parent_Row, Refine_Parent_Lay;
};
Refinement_State& refinement_state();

// The messages of the refinement.
inline constexpr char kRefineTooManyCells[] =
    "The total number of cells will exceed 250000. The grid refinement cannot be processed.";
inline constexpr char kRefineTooManyLayers[] =
    "The total number of layers of the refined grid exceeds 80. The grid refinement cannot be processed.";
inline constexpr char kRefineTooManyColumns[] =
    "The refined grid would have more than 32767 columns or rows. The grid refinement cannot be processed.";
inline constexpr int kRefineMaxLayers = 80;

// The size question of a refined grid of `cells` cells, asked above 100000 cells.
std::string Refinement_Size_Question(float cells);

// "The grid refinement was not done: <reason>\nEvery file of the model is as it was." for a
// refinement refused while it was built or put in place; `reason` names the file.
std::string Refinement_Refused_Message(const std::string& reason);

// A refinement built and waiting to be put in place: the refined grid, layer table and
// observation points in memory, and every refined dataset and zone file built beside its old
// one as a file of the change. No file of the model has changed. Dropped without a commit, it puts
// memory back as it was before the build (counts, widths, geometry, layer table, observation
// points, status table, package flags, factors, refinement state) and removes every file it built.
class Refinement_Change {
public:
    Refinement_Change();
    ~Refinement_Change();
    Refinement_Change(const Refinement_Change&) = delete;
    Refinement_Change& operator=(const Refinement_Change&) = delete;

    // Puts ".l", ".pol" (an observation file of another kind kept as ".pol.bak"), ".xy", the grid
    // export ".grd", the model file and every refined dataset and zone file in place as one change
    // of the model's files.
    // The model file is written as memory holds it at this call, with the package flags the
    // refinement clears; nothing is written after it. Then every factor is 1 again over the new
    // counts. A failure raises its error, naming the file, with every file as it was and memory as
    // it was before the build.
    void commit();

    // The change's id, which the names of its built files carry.
    const std::string& id() const { return id_; }
    // The refined files built so far: each dataset's array file, then its zone file.
    const std::vector<BuiltReplacement>& built() const { return built_; }
    void add(BuiltReplacement b) { built_.push_back(std::move(b)); }

private:
    void restore();
    struct Saved;
    std::unique_ptr<Saved> saved_;
    std::string id_;
    std::vector<BuiltReplacement> built_;
    bool committed_ = false, restored_ = false;
};

// Builds the refinement of the factors of the mesh-size editor, with its progress on the status
// line: the limits and the size question first, then every dataset file the refinement reads
// looked up (one that is there but cannot be read, a link out of the model folder, the folder
// swapped or no regular file, refuses it, naming it; missing files are no failure), then the
// refined grid in memory and every dataset and zone file built on it beside its old one. Nothing
// of the model's files changes (the transfer's scratch files aside: ".ccc", and ".{T}", the old
// layer tops the bottoms are spread by). Returns nothing when a limit or the size question refuses
// the refinement (its message shown, every factor 1 again, memory otherwise as it was). A dataset
// that cannot be read or built, and old tops that cannot be kept, refuse the whole of it: the
// error is raised, naming the file and the reason (61 for a full disk), with memory as before and
// no built file left. The mesh-size editor's Leave Editor > Yes puts it in place
// (Refinement_Change::commit) with what the Yes saves.
std::unique_ptr<Refinement_Change> Build_Grid_Refinement(bool showPanel = true);

// Tests stop or fail the building of a dataset through this hook: it is called each time a layer of
// a refined file has been written, with the dataset's number (its zone file's for a zone file), and
// a non-zero answer (an errno value) is taken as the failure of that write. Null in the program.
extern int (*Refinement_Build_Hook)(std::int16_t dataset);

} // namespace qx::structure
