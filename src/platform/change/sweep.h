#pragma once
// The leftovers of changes that ended, or were never under way, beside a model: asides of earlier
// versions, names moved files waited under, temporary files and staging folders whose journal is
// gone. Only what a program of this machine that no longer runs left of the files a change of the
// model writes is removed; another host's is named, anything else is left as it is.

#include "platform/change/recovery.h"
#include "platform/work_names.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qx {

// A work name found in the model's folder.
struct FoundWork {
    std::filesystem::path path;
    WorkName name;
};

// Whether the work name's base serves the model file `model_name` or a file its changes write,
// shortened or not, or is itself a work name of one of them (a temporary of an aside, of a copy,
// of a journal).
bool serves_model(const std::string& base, const std::string& model_name);

// Whether the id names a process of this machine that still runs, other than this one.
bool runs_elsewhere(const WorkName& w);

// Sweeps the leftovers among `work` (the work names of the folder of the model file `model`, none
// a journal that stays names) of the changes whose id is not in `staying` (the ids of journals
// that stay), into `report`.
void sweep_leftovers(const std::filesystem::path& model, const std::vector<FoundWork>& work,
                     const std::set<std::string>& staying, RecoveryReport& report);

} // namespace qx
