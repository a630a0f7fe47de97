#include "platform/process.h"

#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace qx {

namespace {

std::filesystem::path& folder_override() {
    static std::filesystem::path p;
    return p;
}

ProgramStarter& starter() {
    static ProgramStarter s;
    return s;
}

bool runnable(const std::filesystem::path& p) {
    return ::access(p.c_str(), X_OK) == 0;
}

} // namespace

std::filesystem::path program_folder() {
    if (!folder_override().empty()) return folder_override();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

void set_program_folder(const std::filesystem::path& folder) {
    folder_override() = folder;
}

void set_program_starter(ProgramStarter s) {
    starter() = std::move(s);
}

namespace {

// The name without a trailing ".exe" or ".bat" (either case); empty when it has neither.
std::string without_extension(const std::string& program) {
    const std::string_view tail =
        program.size() > 4 ? std::string_view(program).substr(program.size() - 4) : "";
    if (equal_nocase(tail, ".exe") || equal_nocase(tail, ".bat"))
        return program.substr(0, program.size() - 4);
    return {};
}

} // namespace

std::string missing_program_text(const std::string& program) {
    const std::string bare = without_extension(program);
    return (bare.empty() ? program : bare) + " is not beside the program; see the README.";
}

std::filesystem::path find_program(const std::string& program) {
    const auto dir = program_folder();
    if (auto f = find_nocase(dir / program)) return *f;
    const std::string bare = without_extension(program);
    if (!bare.empty())
        if (auto f = find_nocase(dir / bare)) return *f;
    return {};
}

void start_program(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& folder) {
    if (starter()) {
        starter()(program, arguments, folder);
        return;
    }
    const auto exe = find_program(program);
    if (exe.empty()) raise(53, missing_program_text(program));
    // The working folder is the one held (a model's folder is opened beneath its root, so a folder
    // swapped for a link meanwhile is refused); the child enters it by its descriptor. The look
    // whether it is there is this open.
    const int dir = root_open_folder(folder);
    if (dir < 0) raise(76);
    if (!runnable(exe)) {
        ::close(dir);
        raise(70);
    }

    // Everything the child needs is prepared before the fork: it only calls async-signal-safe functions.
    std::vector<std::string> args;
    args.push_back(exe.string());
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string path = exe.string();
    pid_t child = ::fork();
    if (child < 0) {
        ::close(dir);
        raise(7);
    }
    if (child == 0) {
        // The intermediate child starts the program in a new session and leaves at once, so the
        // program is never our child and is never waited for.
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            if (::fchdir(dir) != 0) ::_exit(127);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(dir);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) raise(7);
}

} // namespace qx
