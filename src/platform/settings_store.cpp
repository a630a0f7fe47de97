/*
 * Finds the per-user folders from the environment and keeps settings in one profile file per
 * application. Reading and saving each open that file anew through settings_file, so no settings
 * are cached here between calls, and a changed environment variable takes effect at the next call.
 */
#include "platform/settings_store.h"

#include "platform/profile.h"
#include "platform/runtime_error.h"

#include <cstdlib>

namespace qx {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else $HOME plus the fallback.
std::filesystem::path xdg_folder(const char* variable, const char* fallback) {
    // A relative or empty value is passed over as if the variable were unset.
    if (const char* v = std::getenv(variable); v && *v == '/') return std::filesystem::path(v);
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / fallback;
}

} // namespace

std::filesystem::path user_home_folder() {
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/");
}

std::filesystem::path user_config_folder() {
    return xdg_folder("XDG_CONFIG_HOME", ".config") / "Quorvex";
}
std::filesystem::path user_data_folder() {
    return xdg_folder("XDG_DATA_HOME", ".local/share") / "Quorvex";
}

std::filesystem::path settings_file(std::string_view application) {
    return user_config_folder() / (std::string(application) + ".ini");
}

std::string GetSetting(std::string_view application, std::string_view section, std::string_view key,
                       std::string_view def) {
    ProfileFile p(settings_file(application), ProfileEncoding::Utf8);
    // Tested apart from the read so that a key stored with an empty text is not mistaken for a
    // missing one.
    if (!p.has_key(section, key)) return std::string(def);
    return p.read_text(section, key, def, std::string::npos);
}

void SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                 std::string_view value) {
    std::error_code ec;
    // The error code keeps this call from throwing a filesystem_error; a folder that already
    // exists is no error.
    std::filesystem::create_directories(user_config_folder(), ec);
    ProfileFile p(settings_file(application), ProfileEncoding::Utf8);
    p.write_text(section, key, value);
    p.save();
}

} // namespace qx
