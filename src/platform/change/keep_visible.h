#pragma once
// The hidden files a change left beside a model, given names of their own that a user sees: where
// nothing proves that a hidden version is redundant (a change that was never finished, a record
// that is not ours, a save made since), the version is kept where the user finds it, never
// removed. An earlier version (an aside) becomes "<file>.earlier", a newer one (a temporary)
// "<file>.newer", a file that waited for another name "<file>.moved", each numbered where the name
// is taken ("<file>.earlier2" and so on).

#include "platform/change/analysis.h"
#include "platform/change/put_back.h"
#include "platform/work_names.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qx {

// The visible name's ending for a hidden file of `kind`: ".earlier", ".newer" or ".moved".
std::string visible_ending(WorkKind kind);

// A free name "<file><ending>", "<file><ending>2" and so on beside `file`: the first that no entry
// of the folder takes (without regard to case) and that `taken` does not hold. Only a bounded
// count of numbers is tried; a look that fails for another reason than that there is no such file
// raises 75 naming the file it looked at, as does a folder where every number is taken.
std::filesystem::path free_visible_name(const std::filesystem::path& file, const std::string& ending,
                                        const std::vector<std::filesystem::path>& taken = {});

// What make_visible did.
struct MadeVisible {
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> named; // hidden, visible
    std::vector<std::filesystem::path> removed; // whose bytes stood at the file they serve
    std::string failure;                        // a step that failed, in the error's own words
};

// The plan that gives each of `hidden` (work names of regular files beside the files they serve) a
// free visible name beside the file it serves (named by its own name), one rename that replaces
// nothing each; one whose bytes stand at the very file it serves (stands_at) goes instead, nothing of
// it being lost. The names it takes are added to `a` (its slots); `a`'s slots of the hidden files are
// used where it has them (their entry then names the file they serve). Carried out by carry_out.
std::vector<WayOutStep> visible_plan(ChangeAnalysis& a, const std::vector<std::filesystem::path>& hidden);

// What such a plan did, from the steps carry_out took.
MadeVisible visible_made(const ChangeAnalysis& a, const std::vector<WayOutStep>& steps, const StepsTaken& t);

// visible_plan for `hidden` alone, carried out (nothing proves any of them redundant but their bytes
// at the very file they serve). Stops at the first step that cannot be taken, naming it; flushes the
// folders it touched.
MadeVisible make_visible(const std::vector<std::filesystem::path>& hidden);

// The hidden files of the change `id` beside the model file `model` that may be given visible
// names: regular files, the user's own, of the work names of that id serving a file of the
// model's own stem (with `shared`, the files the models of the folder share too); temporaries only
// where they hold a version (every temporary of a change is one), never the journal.
std::vector<std::filesystem::path> hidden_files_of(const std::filesystem::path& model, const std::string& id,
                                                   bool shared = false);

} // namespace qx
