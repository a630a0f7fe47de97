#pragma once
// Small file services shared by many windows.

#include <filesystem>
#include <string>

namespace qx::core {

// True when the file can be opened for reading: an empty name, a folder, a missing file or one
// without read access give false. The name is found without regard to case. No message is shown.
bool File_Exists(const std::string& FileName);

// True when files can be created in `folder` (it exists, is a folder and is writable).
bool Folder_Writable(const std::filesystem::path& folder);

} // namespace qx::core
