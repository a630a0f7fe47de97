#pragma once
// The application error message ("Application Error") and the error log "error.log".
//
// error.log lies in the model folder, or in the per-user data folder while no model is open. A log
// that cannot be written there goes to the per-user data folder instead, and when that fails too the
// line goes to the standard error stream: writing the log never hides the error being reported.

#include <cstdint>
#include <filesystem>
#include <string>

namespace qx::core {

// The folder of "error.log" and of the error report log: the model folder, or the per-user data
// folder while no model is open.
std::filesystem::path Error_Log_Folder();

// One line of error.log (Windows-1252 bytes, ending in CR LF): the number as an integer item, then
// the module from column 11, the procedure from column 31, the case text (a blank for a run-time
// error) from column 51 and the error's message text ("case error" for 0) from column 61. A field whose
// column is already passed starts on a new line at its column.
std::string Error_Log_Line(std::int32_t number, const std::string& module, const std::string& procedure,
                           const std::string& case_text);

// Shows the "Application Error" message for the error (0 is a case error with its case text) and
// appends its line to error.log. Never raises.
void Show_Error_Message(std::int32_t ErrNumber, const std::string& ModuleName, const std::string& ProcName,
                        const std::string& CaseText);

// Starts a fresh error.log in the folder of the model being opened with the line "Model opened: "
// and the date and time in the user's short date and time format. Never raises.
void Log_Model_Opened(const std::string& model_path);

// Writes `bytes` to `name` in `folder`, appending or recreating the file (beneath the held model
// folder like any write), falling back to the per-user data folder and then to the standard error
// stream; a folder refused by its check (no longer the held one) takes the line nowhere.
void Write_Log_Safely(const std::filesystem::path& folder, const std::string& name, const std::string& bytes,
                      bool recreate);

} // namespace qx::core
