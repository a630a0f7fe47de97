#include "chemdb/database_stand_ins.h"

namespace qx::chemdb {

std::vector<std::string>& Stand_In_Calls() {
    static std::vector<std::string> calls;
    return calls;
}

bool Datfiles_available() {
    Stand_In_Calls().emplace_back("Datfiles_available");
    return false;
}

} // namespace qx::chemdb
