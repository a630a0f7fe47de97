#pragma once
// Paths of the open model and the dataset extension table.

#include <string>

#include "platform/vb_array.h"

namespace qx::core {

struct ModelPaths {
    std::string Model_Path_Name; // the model file as opened; empty while no model is open
    std::string Model_Name;      // file-name part of Model_Path_Name
    std::string Model_Directory; // the model folder, ending in "/"
    std::string Model_File;      // the model file read and written: stem + ".qx1", or the ".kd5" itself
    std::string Help_File;
};

struct DatasetExtensions {
    VbArray<std::string, 1> Array_Extension{{0, 2000}}; // file extension of each dataset number
};

} // namespace qx::core
