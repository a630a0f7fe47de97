/*
 * Answers whether a version may be removed or written over, leaning towards keeping it: a file
 * that cannot be opened or read gives no ground. may_go takes the caller's proof, or else tries
 * the given names through stands_at until one matches. keeping_names_in selects by name, type and
 * owner without comparing bytes, so its results still need stands_at.
 */
#include "platform/change/may_go.h"

#include "platform/change/fingerprint.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace qx {

namespace fs = std::filesystem;

namespace {

// Opens the regular file `p` for reading, by its very name, without following a link or waiting on
// what is no regular file; an invalid descriptor otherwise.
UniqueFd open_exact(const fs::path& p, struct stat& st) {
    UniqueFd fd(root_open(p, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    // The type is checked on the open descriptor, so the file judged is the very one read later,
    // even if the name is replaced meanwhile.
    if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) fd.reset();
    return fd;
}

// Whether `name` ends with one of the keeping endings, numbered or not.
bool keeping_name(const std::string& name) {
    for (const char* ending : {".kept", ".earlier", ".newer", ".moved"}) {
        const std::size_t at = name.rfind(ending);
        if (at == std::string::npos || at == 0) continue;
        // What follows the last such ending must be empty or a number without a leading zero:
        // "a.kept2" leaves "2" and passes, while "a.kept02" and "a.kept.txt" do not.
        const std::string number = name.substr(at + std::char_traits<char>::length(ending));
        if (std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            (number.empty() || number[0] != '0'))
            return true;
    }
    return false;
}

} // namespace

bool stands_at(const fs::path& file, const fs::path& at) {
    const std::string name = at.filename().string();
    if (name.empty() || parse_work_name(name) || shortened_extension(name)) return false;
    try {
        struct stat fs_st {
        }, at_st{};
        const UniqueFd f = open_exact(file, fs_st);
        if (!f) return false;
        const UniqueFd a = open_exact(at, at_st);
        if (!a) return false;
        if (at_st.st_uid != ::geteuid()) return false; // another user's file vouches for nothing
        const bool itself = at_st.st_dev == fs_st.st_dev && at_st.st_ino == fs_st.st_ino;
        // Two links are accepted only when both names lead to one inode; a further link elsewhere
        // makes the answer no.
        if (at_st.st_nlink != 1 && !(itself && at_st.st_nlink == 2)) return false;
        if (itself) return true;
        return same_bytes_fd(f.get(), a.get());
    } catch (const Refusal&) {
        throw;
    } catch (const RuntimeError&) {
        return false; // not read: it vouches for nothing
    }
}

bool may_go(const fs::path& file, const GoGround& g) {
    // Without proof and with no names, any_of over nothing is false, so the file stays.
    if (g.proven) return true;
    return std::any_of(g.names.begin(), g.names.end(),
                       [&](const fs::path& at) { return stands_at(file, at); });
}

std::vector<fs::path> keeping_names_in(const fs::path& folder) {
    std::vector<fs::path> out;
    const auto names = root_list(folder);
    // A folder that cannot be listed looks the same to the caller as one without such names.
    if (!names) return out;
    for (const std::string& n : *names) {
        if (n.empty() || n[0] == '.' || !keeping_name(n)) continue;
        struct stat st {};
        try {
            if (root_lstat(folder / n, st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        } catch (const Refusal&) {
            throw;
        } catch (const RuntimeError&) {
            continue;
        }
        out.push_back(folder / n);
    }
    return out;
}

} // namespace qx
