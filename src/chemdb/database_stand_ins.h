#pragma once
// The record of stand-in calls that other libraries keep for the database work still to come.

#include <string>
#include <vector>

namespace qx::chemdb {

// The names of the stand-ins called since the last clear, in order.
std::vector<std::string>& Stand_In_Calls();

} // namespace qx::chemdb
