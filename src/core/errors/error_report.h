#pragma once
// The error report of the error dialog: its text, its printed lines, the report log ".EPT" that
// every report is appended to, and the ".ERR" file the user may save it to.

#include "platform/runtime_error.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qx::core {

// The titles of the four rows of the error description.
inline constexpr std::array<const char*, 4> kErrorTitles = {
    "Error-No.:", "Module:", "Procedure:", "Line-No.:"};

// The operating system under the report's headings "Plattform:", "Version:" and "Build:": the
// system's name, its version and the kernel version.
struct SystemFacts {
    std::string platform;
    std::string version;
    std::string build;
};
SystemFacts System_Facts();
// The facts from the text of /etc/os-release and the kernel's name and release.
SystemFacts System_Facts_From(std::string_view os_release, const std::string& kernel_name,
                              const std::string& kernel_release);

struct ErrorReportInput {
    std::string caption;               // the dialog's caption
    std::array<std::string, 4> values; // error number with its text, module, procedure, line number
    std::vector<std::string> call_stack;
    std::tm when{};
    SystemFacts system;
};

// The report text; every line ends with CR LF.
std::string Build_Error_Protocol(const ErrorReportInput& input);

// The four values of an error's description: "5 (Invalid procedure call or argument)", the module,
// the procedure and the line number.
std::array<std::string, 4> Error_Values(const RuntimeError& error, const std::string& module,
                                        const std::string& procedure, int line = 0);

// The lines a printer receives for a report: each report line is cut into words after each blank;
// a word that takes the line past 73 characters starts a new line of 20 blanks.
std::vector<std::string> Report_Print_Lines(const std::string& report);

// The program's executable file name without extension.
std::string Program_Name();

// The program-information text: empty until the first report fills it with its default (the
// program name, two blanks, "V" and the version), then kept.
const std::string& Prog_Info();
void SetProgInfo(const std::string& Info);
// Fills the program-information text with its default when it is empty.
void Fill_Prog_Info();
// Prog_Info() + " - Error Report".
std::string Error_Report_Caption();

// The report log: the error log folder, the program name and ".EPT".
std::filesystem::path Error_Report_Log_Path();
// Appends the report and one more line end to the report log. Never raises.
void Append_Error_Log(const std::string& report);

// The file "&Save" writes: the program folder, or the per-user data folder when the program folder
// cannot be written, with the program name and ".ERR".
std::filesystem::path Error_Report_Save_Path();
// Writes the report and a line end to `path` anew. Raises the run-time error of a failed write.
void Save_Error_Report(const std::filesystem::path& path, const std::string& report);

// The local time now.
std::tm Local_Now();

} // namespace qx::core
