#pragma once
// Putting a model's files back to what they were before a change that a stop left: the way back
// of a change of ours, taken step by step, and the put-back of a record of the user's own that is
// not ours, taken only on the user's word and keeping every file it replaces.

#include "platform/change/analysis.h"
#include "platform/change/journal_format.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qx {

// Takes the way back of `a`, each step once the files it acts on are still as they were looked
// at, and flushes every folder it touched. Whether every step was taken.
bool take_way_back(ChangeAnalysis& a);

// Takes `steps` (the way back of `a`, or its finish) as take_way_back does.
bool take_steps(ChangeAnalysis& a, const std::vector<WayOutStep>& steps);

// Whether the journal `c` (of the model file `model`, a record of the user's own that is not ours)
// may be put back on the user's word: each entry names a file of the model's own stem directly
// beside it (never a shared file, never another model's) and binds its versions by their bytes
// (the prints of this form; in the form of looks only, its own aside of the recorded size), and
// some file of it is not its earlier version now.
bool unkeyed_put_back_possible(const JournalContents& c, const std::filesystem::path& model);

// The files that stand where putting such a record back puts an earlier version (or where none
// was before the change): each moves to a free name "<file>.kept" first.
std::vector<std::filesystem::path> unkeyed_put_back_replaces(const JournalContents& c,
                                                             const std::filesystem::path& model);

// Whether putting such a record back would leave no file at the model file's own name (the change
// made it, there was none before): it is never offered then.
bool unkeyed_put_back_removes_model(const JournalContents& c, const std::filesystem::path& model);

// What putting such a record back did.
struct UnkeyedPutBack {
    std::vector<std::filesystem::path> restored, removed, missing;
    // Each file that stood where an earlier version went (or where none was), and its free name.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> kept;
    bool whole = false;  // every step was taken: the record may go
    std::string failure; // where a step failed: the step and the error's own words
};

// Puts back the earlier version of each file of `c` (unkeyed_put_back_possible): each file that
// stands where an earlier version goes, or where none was before the change, first moves to a free
// name "<file>.kept"; then each earlier version takes its name again as a second name of the file
// that holds it (a copy where the disk takes no links); last, each work name of the change whose
// bytes now stand at another name goes. Nothing is written over and no file whose bytes are
// nowhere else goes. A failed step ends it where it is.
UnkeyedPutBack put_back_unkeyed(const JournalContents& c, const std::filesystem::path& model);

} // namespace qx
