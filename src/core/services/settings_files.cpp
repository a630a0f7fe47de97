/*
 * Reads and writes single keys of the program settings and of the open model's option file. Both
 * settings go through read_setting and write_setting, which choose between the per-user file and
 * the given one; the option file's path comes from izv_file. The public functions that read or
 * write a value run their work as steps of an ErrorScope, so a failure yields an empty text or
 * false instead of an exception.
 */
#include "core/services/settings_files.h"

#include "core/services/file_services.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/runtime_error.h"
#include "platform/settings_store.h"

#include <string_view>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

// Room for 299 characters and the end mark.
constexpr std::size_t kValueBuffer = 300;

std::string read_setting(const std::string& settings_file, std::string_view section, std::string_view key,
                         std::size_t buffer_length) {
    ProfileFile user(User_Settings_File(), ProfileEncoding::Utf8);
    // Asks whether the key is there, not whether it has a value: an empty value in the per-user
    // file still hides the one in the given file.
    if (user.has_key(section, key)) return user.read_text(section, key, "", buffer_length);
    return ProfileFile(settings_file).read_text(section, key, "", buffer_length);
}

void write_setting(const std::string& settings_file, std::string_view section, std::string_view key,
                   const std::string& value) {
    fs::path target = settings_file;
    const fs::path user = User_Settings_File();
    fs::path folder = target.parent_path();
    // A bare "qx.ini" has no parent path; the current folder is the one to test.
    if (folder.empty()) folder = ".";
    // Once the per-user file exists it has to take the writes, because read_setting prefers its
    // keys: a new value in the other file could stay hidden behind an old one.
    if (find_nocase(user) || !Folder_Writable(folder)) {
        // A failure to make the folder is not raised at this point; the write below is tried all
        // the same.
        std::error_code ec;
        fs::create_directories(user.parent_path(), ec);
        target = user;
    }
    // The per-user file is read by no other program: UTF-8 holds any folder name. The program
    // folder's file is shared with the Windows program and stays Windows-1252.
    ProfileFile file(target, target == user ? ProfileEncoding::Utf8 : ProfileEncoding::Windows1252);
    file.write_text(section, key, value);
    file.save();
}

// "/m/demo.qx1" gives "/m/demo.izv". An empty stem raises 5, as the name would otherwise be just
// ".izv".
std::string izv_file() {
    const std::string stem = Model_Stem();
    if (stem.empty()) qx::raise(5);
    return stem + ".izv";
}

} // namespace

fs::path User_Settings_File() {
    return user_config_folder() / "qx.ini";
}

bool Settings_File_Exists(const std::string& settings_file) {
    // Either file is enough, since read_setting looks into both.
    return File_Exists(settings_file) || File_Exists(User_Settings_File().string());
}

std::string GetModelPath(const std::string& settings_file) {
    std::string result;
    ErrorScope err{"GLO", "GetModelPath", Trap::Next};
    // No length limit here, unlike the other values: a folder path may be longer than 299
    // characters.
    err.step([&] { result = read_setting(settings_file, "PATH", "MODELPATH", std::string::npos); });
    return result;
}

void SaveModelPath(const std::string& value, const std::string& settings_file) {
    ErrorScope err{"GLO", "SaveModelPath", Trap::Next};
    err.step([&] { write_setting(settings_file, "PATH", "MODELPATH", value); });
}

std::string GetHelpFormat(const std::string& settings_file) {
    std::string result;
    ErrorScope err{"GLO", "GetHelpFormat", Trap::Next};
    err.step([&] { result = read_setting(settings_file, "HELP", "FORMAT", kValueBuffer); });
    return result;
}

void SaveHelpFormat(const std::string& value, const std::string& settings_file) {
    ErrorScope err{"GLO", "SaveHelpFormat", Trap::Next};
    err.step([&] { write_setting(settings_file, "HELP", "FORMAT", value); });
}

std::string Get_IZV_Data(const std::string& section, const std::string& key, std::string& value) {
    // Cleared first, so that the caller's old text does not pass for a value when a step fails.
    value.clear();
    ErrorScope err{"GLO", "Get_IZV_Data", Trap::Next};
    std::string file;
    err.step([&] { file = izv_file(); });
    // Trap::Next would go on to the read without a file name, so the failure is tested here.
    if (err.failed()) return value;
    err.step([&] { value = ProfileFile(file).read_text(section, key, "", kValueBuffer); });
    return value;
}

std::string Get_IZV_Data(const std::string& section, const std::string& key) {
    std::string value;
    return Get_IZV_Data(section, key, value);
}

ProfileFile IZV_Profile() {
    return ProfileFile(izv_file());
}

bool Save_IZV_Data(const std::string& section, const std::string& key, const std::string& value) {
    ErrorScope err{"GLO", "Save_IZV_Data", Trap::Next};
    std::string file;
    err.step([&] { file = izv_file(); });
    if (err.failed()) return false;
    err.step([&] {
        // The file is loaded, one key is set and the whole is saved, so the other keys are kept.
        ProfileFile izv(file);
        izv.write_text(section, key, value);
        izv.save();
    });
    // Also false when loading or saving failed, not only with no model open.
    return !err.failed();
}

} // namespace qx::core
