#pragma once
// The passthrough FUSE file system of the tests (tests/fuse/passthrough_fs.cpp) mounted for a test,
// and a drop of the kernel's caches, which makes such a mount hand out new inode numbers. Built into
// the tests where libfuse3 was found (QX_PASSTHROUGH_FS names the program then). Besides, a small
// tmpfs to put such a mount's source on, so that a test can fill the disk for real.

#include "platform/folder_root.h"

#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qx::test {

// How the mounted disk behaves besides showing its source. The times a write gives a file are kept
// as the source keeps them; whole_seconds and fat_times cut what the mount shows and what it is told
// to keep.
struct FuseOptions {
    bool fold_case = false;     // names found without regard to case, as on a FAT disk
    bool no_link = false;       // hard links refused (EPERM), as on a FAT disk
    bool all_modes = false;     // every file and folder shown 0777, chmod taken and dropped (exFAT)
    bool whole_seconds = false; // times shown and kept in whole seconds, as exfat-fuse shows them
    bool fat_times = false;     // times in FAT's 2-second steps (the even second below); wins over the above
    bool ignore_mtime = false;  // a change of times naming the modification time answered 0 and dropped
    bool chmod_enosys = false;  // chmod and fchmod fail with ENOSYS and change nothing, as on fusefat
    std::string full_for;       // a new name ending so refused (ENOSPC), as a full disk refuses one

    // An exFAT stick through exfat-fuse: no links, whole seconds, a change of the modification time
    // dropped (a copy carries the time of its writing), every file 0777 whatever chmod is told.
    static FuseOptions exfat_stick() {
        FuseOptions o;
        o.no_link = o.whole_seconds = o.ignore_mtime = o.all_modes = true;
        return o;
    }
    // A FAT32 stick through fusefat: no links, 2-second times, a change of the modification time
    // dropped, every file 0777 and chmod failing with ENOSYS. Names keep their case, as most tests
    // want; set fold_case for a disk that finds them without it.
    static FuseOptions fat32_stick() {
        FuseOptions o;
        o.no_link = o.fat_times = o.ignore_mtime = o.chmod_enosys = o.all_modes = true;
        return o;
    }
};

// Why a test of a FUSE mount cannot run here; empty when it can.
inline std::string fuse_unavailable() {
#ifndef QX_PASSTHROUGH_FS
    return "libfuse3 was not found when the tests were built";
#else
    if (::geteuid() != 0) return "mounting the FUSE file system needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "there is no /dev/fuse";
    return {};
#endif
}

#ifdef QX_PASSTHROUGH_FS
// The passthrough FUSE file system showing `source` at `point` while this lives.
struct FuseMount {
    std::filesystem::path source, point;
    FuseOptions options;
    pid_t pid = -1;
    std::string failure; // why it is not mounted; empty when it is

    FuseMount(const std::filesystem::path& from, const std::filesystem::path& at, FuseOptions how = {})
        : source(from), point(at), options(how) {
        mount();
    }
    // With `fold_case` names are found without regard to case, as on a FAT disk.
    FuseMount(const std::filesystem::path& from, const std::filesystem::path& at, bool fold_case)
        : FuseMount(from, at, FuseOptions{fold_case}) {}
    ~FuseMount() { unmount(); }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    // Unmounts and mounts the same source again: the mount has a new device, and every file and
    // folder a new made-up inode number. False (with `failure`) when it is not mounted again.
    bool remount() {
        unmount();
        mount();
        return failure.empty();
    }

private:
    void mount() {
        failure.clear();
        std::filesystem::create_directories(point);
        struct stat before {};
        ::stat(point.c_str(), &before);
        std::vector<std::string> args{QX_PASSTHROUGH_FS, source.string(), point.string(), "-f"};
        if (options.fold_case) args.emplace_back("--fold-case");
        if (options.no_link) args.emplace_back("--no-link");
        if (options.all_modes) args.emplace_back("--all-modes");
        if (options.whole_seconds) args.emplace_back("--whole-seconds");
        if (options.fat_times) args.emplace_back("--fat-times");
        if (options.ignore_mtime) args.emplace_back("--ignore-mtime");
        if (options.chmod_enosys) args.emplace_back("--chmod-enosys");
        if (!options.full_for.empty()) {
            args.emplace_back("--full-for");
            args.push_back(options.full_for);
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::execv(QX_PASSTHROUGH_FS, argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            struct stat now {};
            if (::stat(point.c_str(), &now) == 0 && now.st_dev != before.st_dev) return;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                failure = "the FUSE file system ended before it was mounted";
                return;
            }
            QTest::qWait(50);
        }
        failure = "the FUSE file system was not mounted within 5 s";
    }
    void unmount() {
        release_root(); // the held folder would keep the mount busy
        ::umount2(point.c_str(), MNT_DETACH);
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};
#endif

// A tmpfs of `bytes` bytes (rounded up to whole pages) mounted at `point` while this lives, for a
// disk that really fills up (ENOSPC). Mounting needs root.
struct SmallTmpfs {
    std::filesystem::path point;
    std::string failure; // why it is not mounted; empty when it is

    SmallTmpfs(const std::filesystem::path& at, std::size_t bytes) : point(at) {
        std::filesystem::create_directories(point);
        const std::string data = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, data.c_str()) != 0)
            failure = std::string("tmpfs not mounted: ") + std::strerror(errno);
    }
    ~SmallTmpfs() {
        if (failure.empty()) ::umount2(point.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
};

// Makes the kernel forget what it can of folders and files (and so their made-up numbers).
inline bool drop_caches() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = ::write(fd, "2", 1) == 1;
    ::close(fd);
    QTest::qWait(100); // the kernel tells the file system what to forget after the drop
    return done;
}

} // namespace qx::test
