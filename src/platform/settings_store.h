#pragma once
// The per-user settings store, addressed by application, section and key: one UTF-8 profile file
// per application, "<application>.ini" under $XDG_CONFIG_HOME/Quorvex/ (~/.config when unset).

#include <filesystem>
#include <string>
#include <string_view>

namespace qx {

// The per-user configuration folder of the program ($XDG_CONFIG_HOME/Quorvex).
std::filesystem::path user_config_folder();
// The user's home folder ($HOME; "/" when unset).
std::filesystem::path user_home_folder();
// The per-user data folder of the program ($XDG_DATA_HOME/Quorvex, ~/.local/share when unset).
std::filesystem::path user_data_folder();

std::filesystem::path settings_file(std::string_view application);

// The stored text, or `def` when the key is missing.
std::string GetSetting(std::string_view application, std::string_view section, std::string_view key,
                       std::string_view def = {});

// Stores the text, creating the folder and file as needed. Raises the run-time error of a failed write.
void SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                 std::string_view value);

} // namespace qx
