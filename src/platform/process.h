#pragma once
// The program folder and starting other programs.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qx {

// The folder of the running executable (tests may point it elsewhere).
std::filesystem::path program_folder();
void set_program_folder(const std::filesystem::path& folder);

// Starts `program` detached, with `arguments` as a list (never through a shell) and `folder` as its
// working folder, and never waits for it. The program is looked for in the program folder as named
// ("tervan.exe"), then without its ".exe" or ".bat" (either case), each without regard to case. Raises 53
// with missing_program_text(program) when it is not found, 76 when the folder is missing, 70 when it
// cannot be run.
void start_program(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& folder);

// Tests install a recorder that is called instead of starting anything (nullptr removes it).
using ProgramStarter =
    std::function<void(const std::string&, const std::vector<std::string>&, const std::filesystem::path&)>;
void set_program_starter(ProgramStarter starter);

// "<name> is not beside the program; see the README.", the name as the README lists the programs:
// without a trailing ".exe" or ".bat" ("tervan", "TimeInfo").
std::string missing_program_text(const std::string& program);

// The executable start_program would run, or empty when none is found.
std::filesystem::path find_program(const std::string& program);

} // namespace qx
