/*
 * Holds one list for the whole program, handed out by reference.
 */
#include "chemdb/database_stand_ins.h"

namespace qx::chemdb {

std::vector<std::string>& Stand_In_Calls() {
    static std::vector<std::string> calls;
    return calls;
}

} // namespace qx::chemdb
