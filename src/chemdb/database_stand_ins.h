#pragma once
// Stand-ins for the database operations that the chemistry work will build: each records its call
// and copies nothing.

#include <string>
#include <vector>

namespace qx::chemdb {

// The names of the stand-ins called since the last clear, in order.
std::vector<std::string>& Stand_In_Calls();

// Makes sure the Pitzer database files are in the model folder; true when they are.
bool Datfiles_available();

} // namespace qx::chemdb
