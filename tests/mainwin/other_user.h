#pragma once
// Other users of this machine for the tests of shared folders: a child process that becomes such a
// user (with its groups and a umask of its own), does what the test asks as that user and tells
// what it found as named facts, for the test's own process to check. Becoming a user needs root.

#include "platform/runtime_error.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qx::test {

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups = {};
    mode_t umask = 022;
};

// What a process run as another user found, by name.
using Facts = std::map<std::string, std::string>;

// The folder of the users' settings folders of this test process: made at its start, so that every
// child it forks (a program killed, a later opening) shares it; removed when the process ends.
// A process started anew by a test (a program killed at a step) finds it in its environment.
struct UsersFolders {
    std::string root;
    pid_t owner = 0; // the process that made it, and removes it
    UsersFolders() {
        if (const char* inherited = std::getenv("QX_TEST_USERS_FOLDERS"); inherited && *inherited) {
            root = inherited;
            return;
        }
        owner = ::getpid();
        root = "/tmp/qx-users-" + std::to_string(owner);
        ::setenv("QX_TEST_USERS_FOLDERS", root.c_str(), 1);
    }
    ~UsersFolders() {
        if (::getpid() == owner) std::system(("rm -rf '" + root + "'").c_str());
    }
};
inline UsersFolders users_folders;

// The settings folder of `uid` for the tests of this process: a folder of that user's own that no
// one else may write (where the program keeps the user's record key), made by root before the user
// is become, one for each user, the same in every child of the process.
inline std::string settings_folder_of(uid_t uid) {
    const UsersFolders& folders = users_folders;
    const std::string folder = folders.root + "/" + std::to_string(uid);
    ::mkdir(folders.root.c_str(), 0755);
    ::mkdir(folder.c_str(), 0700);
    if (::chown(folder.c_str(), uid, static_cast<gid_t>(-1)) != 0) return {};
    return folder;
}

// Makes this process `user` for good, with a settings folder of its own. False when it cannot.
inline bool become(const User& user) {
    const std::string settings = settings_folder_of(user.uid);
    if (settings.empty() || ::setgroups(user.groups.size(), user.groups.data()) != 0 ||
        ::setresgid(user.gid, user.gid, user.gid) != 0 || ::setresuid(user.uid, user.uid, user.uid) != 0)
        return false;
    ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    ::umask(user.umask);
    return true;
}

// Runs `body` in a child process as `user`; the facts it gave, with "raised" holding the text of
// what it raised. "child" says why there are none where the child could not become the user or
// did not end of itself.
inline Facts as_user(const User& user, const std::function<void(Facts&)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {{"child", "no pipe"}};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        Facts f;
        if (!become(user)) {
            f["child"] = "could not become user " + std::to_string(user.uid);
        } else {
            try {
                body(f);
            } catch (const RuntimeError& e) {
                f["raised"] = e.text();
            } catch (const std::exception& e) {
                f["raised"] = e.what();
            } catch (...) {
                f["raised"] = "an exception";
            }
        }
        std::string out;
        for (const auto& [k, v] : f)
            out += std::to_string(k.size()) + " " + std::to_string(v.size()) + "\n" + k + v;
        for (std::size_t at = 0; at < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + at, out.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string in;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        in.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Facts f;
    std::size_t at = 0;
    while (at < in.size()) {
        const std::size_t eol = in.find('\n', at);
        if (eol == std::string::npos) break;
        std::istringstream sizes(in.substr(at, eol - at));
        std::size_t k = 0, v = 0;
        sizes >> k >> v;
        if (eol + 1 + k + v > in.size()) break;
        f[in.substr(eol + 1, k)] = in.substr(eol + 1 + k, v);
        at = eol + 1 + k + v;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        f["child"] = "the child ended with status " + std::to_string(status);
    return f;
}

// The messages `list` joined for a fact, and split again.
inline std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& s : list)
        out += s + '\x1e';
    return out;
}
inline std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> list;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\x1e', at)) != std::string::npos; at = end + 1)
        list.push_back(text.substr(at, end - at));
    return list;
}

// How a message names the user `uid`: "user NAME (UID)", or "user UID" where no name is known.
inline std::string user_words(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid))
        return "user " + std::string(pw->pw_name) + " (" + std::to_string(uid) + ")";
    return "user " + std::to_string(uid);
}

} // namespace qx::test
