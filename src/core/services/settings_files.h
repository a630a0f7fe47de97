#pragma once
// The program settings file "qx.ini" ([PATH] MODELPATH, [HELP] FORMAT) and the model option file
// ".izv" beside the open model.
//
// qx.ini: callers pass the program folder's file. A key is read from the per-user file
// ($XDG_CONFIG_HOME/Quorvex/qx.ini) when that file holds it, otherwise from the given file. A write
// goes to the per-user file when it exists or the program folder cannot be written, otherwise to the
// given file, so the value written is the value read next. The per-user file is UTF-8 (no other
// program reads it), the program folder's file Windows-1252. Every failure is reported through the
// "Application Error" message (module "GLO") and the procedure goes on.

#include "platform/profile.h"

#include <filesystem>
#include <string>

namespace qx::core {

// The per-user settings file that stands beside the program folder's qx.ini.
std::filesystem::path User_Settings_File();

// True when the program folder's qx.ini or the per-user one exists.
bool Settings_File_Exists(const std::string& settings_file);

// [PATH] MODELPATH, read whole.
std::string GetModelPath(const std::string& settings_file);
void SaveModelPath(const std::string& value, const std::string& settings_file);

// [HELP] FORMAT, at most 299 characters.
std::string GetHelpFormat(const std::string& settings_file);
void SaveHelpFormat(const std::string& value, const std::string& settings_file);

// A key of the open model's ".izv" file (the model path less its extension, plus ".izv"), at most
// 299 characters; the value is also left in `value`. With no model open, the message is shown, the
// result and `value` are empty.
std::string Get_IZV_Data(const std::string& section, const std::string& key, std::string& value);
std::string Get_IZV_Data(const std::string& section, const std::string& key);
// Writes the key (nothing is written with no model open; a failed write is reported). True when the
// key was written.
bool Save_IZV_Data(const std::string& section, const std::string& key, const std::string& value);

// The open model's ".izv" loaded whole, to set several keys and put it in place with other files
// (Model_Change). Raises 5 with no model open, and the run-time error of a failed read.
ProfileFile IZV_Profile();

} // namespace qx::core
