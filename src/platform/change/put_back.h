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

// What proves, for the steps of a plan, that a version they remove or write over may go besides its
// bytes standing at a name that stays (may_go, which every step asks).
enum class StepProof {
    None,      // nothing: a version goes only where its bytes stand at a name that stays
    TakenBack, // a record of ours whose change is taken back: its newer versions and temporaries go
    Ended,     // a record of ours whose change ended: its earlier versions and temporaries go
};

// Takes the way back of `a` once it is checked whole again (way_back_whole), each step once the files
// it acts on are still as they were looked at, and flushes every folder it touched. Whether every
// step was taken.
bool take_way_back(ChangeAnalysis& a);

// The one executor of a plan of `a` (its way back, its finish, names of their own for its hidden
// files): takes `steps` in their order, each only while the files it acts on are as they were looked
// at and, where it removes or writes over a file, only where may_go lets that file go on `proof` or
// on its bytes standing at another name of the plan that stays. Stops at the first step that cannot
// be taken; flushes every folder it touched. Whether every step was taken.
bool take_steps(ChangeAnalysis& a, const std::vector<WayOutStep>& steps, StepProof proof);

// take_steps, telling how far it went: the steps taken (the first that many of `steps`) and, where
// one could not be taken, why (in the error's own words, naming the file).
struct StepsTaken {
    std::size_t taken = 0;
    std::string failure;
};
StepsTaken carry_out(ChangeAnalysis& a, const std::vector<WayOutStep>& steps, StepProof proof);

// Whether the journal `c` (of the model file `model`, a record of the user's own that is not ours)
// may be put back on the user's word: each entry names a file of the model's own stem directly
// beside it (never a shared file, never another model's) and binds its versions by their bytes
// (the prints of this form; in the form of looks only, its looks), and some file of it (or a file an
// editing it ends wrote in place) is not its earlier version now. Whether it is put back is then its
// analysis's (AnalysisOptions, not ours): only a way back that gives the model whole as before
// (way_back_whole) is offered or taken.
bool unkeyed_put_back_possible(const JournalContents& c, const std::filesystem::path& model);

} // namespace qx
