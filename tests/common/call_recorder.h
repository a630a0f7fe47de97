#pragma once
// Records in order, while `recording` points at a list, the renames, unlinks, links and folder
// flushes the program makes ("rename <name>", "unlink <name>", "link <name>", "flush folder
// <folder's name>"): the test executable's own definitions of these calls stand in for the C
// library's and hand each on. Included by one file of a test executable only.

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace qx::test {

inline std::vector<std::string>* recording = nullptr;

inline void record(const std::string& what) {
    if (recording) recording->push_back(what);
}

// The index of the first (or, with `last`, the last) call that starts with `prefix`; -1 when none.
inline std::ptrdiff_t call_at(const std::vector<std::string>& calls, const std::string& prefix,
                              bool last = false) {
    std::ptrdiff_t found = -1;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].starts_with(prefix) && (last || found < 0)) found = static_cast<std::ptrdiff_t>(i);
    return found;
}

// Whether a flush of a folder (one whose name begins with `folder`) comes between the calls `from`
// and `to`.
inline bool flushed_between(const std::vector<std::string>& calls, std::ptrdiff_t from, std::ptrdiff_t to,
                            const std::string& folder = {}) {
    if (from < 0 || to < 0) return false;
    for (std::ptrdiff_t i = from + 1; i < to; ++i)
        if (calls[static_cast<std::size_t>(i)].starts_with("flush folder " + folder)) return true;
    return false;
}

} // namespace qx::test

extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (qx::test::recording && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::error_code ec;
        const std::filesystem::path folder =
            std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        qx::test::record("flush folder " + folder.filename().string());
    }
    return real(fd);
}

extern "C" int link(const char* from, const char* to) noexcept {
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "link"));
    qx::test::record("link " + std::filesystem::path(to).filename().string());
    return real(from, to);
}

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) noexcept {
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(::dlsym(RTLD_NEXT, "linkat"));
    qx::test::record("link " + std::filesystem::path(to).filename().string());
    return real(from_dir, from, to_dir, to, flags);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real =
        reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    qx::test::record("rename " + std::filesystem::path(to).filename().string());
    return real(from, to);
}

extern "C" int unlink(const char* p) noexcept {
    static const auto real = reinterpret_cast<int (*)(const char*)>(::dlsym(RTLD_NEXT, "unlink"));
    qx::test::record("unlink " + std::filesystem::path(p).filename().string());
    return real(p);
}

// Names in a held folder are changed through its descriptor.
extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, const char*)>(::dlsym(RTLD_NEXT, "renameat"));
    qx::test::record("rename " + std::filesystem::path(to).filename().string());
    return real(from_dir, from, to_dir, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) noexcept {
    static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(
        ::dlsym(RTLD_NEXT, "renameat2"));
    qx::test::record("rename " + std::filesystem::path(to).filename().string());
    return real(from_dir, from, to_dir, to, flags);
}

extern "C" int unlinkat(int dir, const char* p, int flags) noexcept {
    static const auto real = reinterpret_cast<int (*)(int, const char*, int)>(::dlsym(RTLD_NEXT, "unlinkat"));
    qx::test::record("unlink " + std::filesystem::path(p).filename().string());
    return real(dir, p, flags);
}
