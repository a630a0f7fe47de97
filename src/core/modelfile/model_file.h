#pragma once
// The model file (".qx1", or a sibling ".kd5" read and written in place): a profile file holding
// the model header, the grid position, the display settings, the map overlays, the base map, the
// settings carried for the sibling format and the status table.

#include <cstdint>
#include <string>

namespace qx::core {

// The version test on its own: reads [VERSION] NUMBER (default 5000) of the model file that
// `model_path` names and changes nothing. Below 5000 it shows "<file> is not a model file of KD 5."
// (stop icon, OK) and returns false.
bool Check_Model_Version(const std::string& model_path);

// Reads every key of the model file as Read_Model_File would, changing nothing: raises the error
// that reading would meet (6 with the section and key for a value out of range).
void Verify_Model_File(const std::string& model_file);

// Reads every section of `Model_File` into the shared state. `Success` is set true on entry and
// false only when the version test (asked for by `Check_Version`) fails. The whole file is read
// before anything is changed: a value that does not fit its variable raises 6 with a text naming
// its section and key, and the state and the main window stay as they were.
void Read_Model_File(std::int16_t& Success, std::int16_t& Check_Version);

// Writes every section from the shared state into `Model_File`: one read of the old file and one
// atomic replace. Unknown sections and keys keep their place. A failed write leaves the old file
// and raises 75.
void Write_Model_File();

// Clears the chosen groups of sibling package flags, then writes the model file.
void Save_Model_Settings(std::int16_t& Clear_Modflow_Flags, std::int16_t& Clear_Mt3d_Flags,
                         std::int16_t& Clear_Moc3d_Flags, std::int16_t& Clear_Mt3dms_Flags);

} // namespace qx::core
