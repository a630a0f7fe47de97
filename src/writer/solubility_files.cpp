#include "writer/solubility_files.h"

#include "chemdb/database_stand_ins.h"

namespace qx::writer {

void Copy_Solubility_Datfiles() {
    chemdb::Stand_In_Calls().emplace_back("Copy_Solubility_Datfiles");
}

} // namespace qx::writer
