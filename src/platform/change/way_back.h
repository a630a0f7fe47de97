#pragma once
// The way back of a change to the model as it was before it (ChangeAnalysis::steps), worked out from
// what each name of the change holds; analyse_change plans it last.

#include "platform/change/analysis.h"

#include <filesystem>
#include <functional>

namespace qx {

// Works out the way back of `a` (its steps, and what stays: missing, blocked, undecided, left),
// giving each file a way out moves out of the way a free name by `free_name`.
void plan_way_back(ChangeAnalysis& a,
                   const std::function<std::filesystem::path(const std::filesystem::path&)>& free_name);

} // namespace qx
