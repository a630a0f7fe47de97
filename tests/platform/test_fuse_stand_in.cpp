// The passthrough FUSE file system of the tests acting as the drivers of USB sticks do, one option at
// a time and as the presets of an exFAT and a FAT32 stick, on a real mount; and the small tmpfs that
// lets a test fill such a disk for real.

#include "common/fuse_mount.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace fs = std::filesystem;
using qx::test::FuseOptions;
using qx::test::read_bytes;
using qx::test::TempDir;

#ifdef QX_PASSTHROUGH_FS
using qx::test::FuseMount;
using qx::test::SmallTmpfs;

// `t` as seconds and nanoseconds, for messages that show which part is wrong.
std::string text(const timespec& t) {
    char s[48];
    std::snprintf(s, sizeof s, "%lld.%09ld", static_cast<long long>(t.tv_sec), t.tv_nsec);
    return s;
}

// `t` cut down to a multiple of `step` seconds without nanoseconds; as it is for a step of 0.
timespec in_steps(timespec t, int step) {
    if (step == 0) return t;
    return {t.tv_sec - t.tv_sec % step, 0};
}

struct stat stat_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

// The times the file system gave for `fd`'s file when asked by open file rather than by name, as the
// kernel keeps them: a seek to the end asks with the file's handle, and a statx that must not ask
// again shows what came back. A plain fstat asks by name.
struct stat by_handle(int fd) {
    EXPECT_GE(::lseek(fd, 0, SEEK_END), 0);
    struct statx sx {};
    EXPECT_EQ(::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_BASIC_STATS, &sx), 0);
    struct stat st {};
    st.st_atim = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    st.st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    st.st_ctim = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
    return st;
}

// Odd seconds with nanoseconds, so both a cut to whole seconds and one to even seconds show.
constexpr timespec kWritten{1'000'000'001, 500'000'000};
constexpr timespec kMtimeAlone{1'000'000'003, 250'000'000};
constexpr timespec kBoth{1'000'000'005, 750'000'000};
constexpr timespec kAtimeAlone{1'000'000'007, 125'000'000};
#endif

// Each option on a mount of its own, and the presets, which must combine them: what a write, a stat
// by name and by open file, a change of the modification time alone (touch -m), of both times, of
// the access time alone, of both to now (touch), a chmod and a hard link do on it. The source's
// file is given its times behind the mount's back, so a stat through the mount that shows them (cut)
// has asked the file system rather than the kernel's cache.
TEST(FuseStandIn, EachOptionActsAsTheDriverItStandsFor) {
    if (const std::string why = qx::test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    struct Disk {
        const char* name;
        FuseOptions options;
        int step;          // seconds the times are shown and kept in; 0: as the source keeps them
        bool takes_mtime;  // whether a change of times that names the modification time is made
        int link_error;    // errno of a hard link; 0 when it is made
        int chmod_error;   // errno of chmod and fchmod; 0 when they answer done
        mode_t kept_mode;  // the source's bits after a chmod to 0600 of a 0640 file
        mode_t shown_mode; // the bits the mount shows then
    };
    const Disk disks[] = {
        {"plain", {}, 0, true, 0, 0, 0600, 0600},
        {"no links", {.no_link = true}, 0, true, EPERM, 0, 0600, 0600},
        {"all modes", {.all_modes = true}, 0, true, 0, 0, 0640, 0777},
        {"chmod ENOSYS", {.chmod_enosys = true}, 0, true, 0, ENOSYS, 0640, 0640},
        {"whole seconds", {.whole_seconds = true}, 1, true, 0, 0, 0600, 0600},
        {"FAT times", {.fat_times = true}, 2, true, 0, 0, 0600, 0600},
        {"FAT over whole seconds", {.whole_seconds = true, .fat_times = true}, 2, true, 0, 0, 0600, 0600},
        {"mtime ignored", {.ignore_mtime = true}, 0, false, 0, 0, 0600, 0600},
        {"exFAT stick", FuseOptions::exfat_stick(), 1, false, EPERM, 0, 0640, 0777},
        {"FAT32 stick", FuseOptions::fat32_stick(), 2, false, EPERM, ENOSYS, 0640, 0777},
    };
    TempDir dir;
    std::string bytes(1024 * 1024 + 7, '\0'); // more than the kernel hands on in one write (1 MiB)
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    int row = 0;
    for (const Disk& d : disks) {
        SCOPED_TRACE(d.name);
        const std::string tag = std::to_string(++row);
        const fs::path source = dir / ("src" + tag);
        fs::create_directories(source);
        FuseMount mount(source, dir / ("mnt" + tag), d.options);
        ASSERT_EQ(mount.failure, "");
        const fs::path file = mount.point / "a", kept = source / "a";

        int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0640);
        ASSERT_GE(fd, 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0) << std::strerror(errno);
            done += static_cast<std::size_t>(n);
        }
        ASSERT_EQ(::close(fd), 0);
        EXPECT_EQ(read_bytes(kept), bytes);
        EXPECT_EQ(read_bytes(file), bytes);

        ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
        const timespec written[2] = {kWritten, kWritten};
        ASSERT_EQ(::utimensat(AT_FDCWD, kept.c_str(), written, 0), 0);
        fd = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        struct stat by_fd {};
        ASSERT_EQ(::fstat(fd, &by_fd), 0);
        for (const struct stat& st : {stat_of(file), by_fd, by_handle(fd)}) {
            EXPECT_EQ(text(st.st_mtim), text(in_steps(kWritten, d.step)));
            EXPECT_EQ(text(st.st_atim), text(in_steps(kWritten, d.step)));
            if (d.step != 0) {
                EXPECT_EQ(text(st.st_ctim), text(in_steps(st.st_ctim, d.step)));
            }
        }

        // Each change is checked in the source (what is kept) and through the mount (what is shown).
        const auto expect_times = [&](const timespec& atime, const timespec& mtime) {
            const struct stat in_source = stat_of(kept), shown = stat_of(file);
            EXPECT_EQ(text(in_source.st_atim), text(atime));
            EXPECT_EQ(text(in_source.st_mtim), text(mtime));
            EXPECT_EQ(text(shown.st_atim), text(in_steps(atime, d.step)));
            EXPECT_EQ(text(shown.st_mtim), text(in_steps(mtime, d.step)));
        };
        const timespec mtime_alone[2] = {{0, UTIME_OMIT}, kMtimeAlone};
        EXPECT_EQ(::futimens(fd, mtime_alone), 0) << std::strerror(errno);
        const timespec mtime = d.takes_mtime ? in_steps(kMtimeAlone, d.step) : kWritten;
        expect_times(kWritten, mtime);
        const timespec both[2] = {kBoth, kBoth};
        EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), both, 0), 0) << std::strerror(errno);
        if (d.takes_mtime)
            expect_times(in_steps(kBoth, d.step), in_steps(kBoth, d.step));
        else
            expect_times(kWritten, mtime);
        const timespec atime_alone[2] = {kAtimeAlone, {0, UTIME_OMIT}};
        EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), atime_alone, 0), 0) << std::strerror(errno);
        const timespec before_now = stat_of(kept).st_mtim;
        EXPECT_EQ(text(stat_of(kept).st_atim), text(in_steps(kAtimeAlone, d.step)));
        EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), nullptr, 0), 0) << std::strerror(errno);
        const timespec now = stat_of(kept).st_mtim;
        if (d.takes_mtime) {
            EXPECT_GT(now.tv_sec, kAtimeAlone.tv_sec);
            if (d.step != 0) {
                EXPECT_EQ(text(now), text(in_steps(now, d.step)));
            }
        } else {
            EXPECT_EQ(text(now), text(before_now));
        }

        EXPECT_EQ(::fchmod(fd, 0600) == 0 ? 0 : errno, d.chmod_error);
        EXPECT_EQ(::chmod(file.c_str(), 0600) == 0 ? 0 : errno, d.chmod_error);
        EXPECT_EQ(stat_of(kept).st_mode & 07777, d.kept_mode);
        EXPECT_EQ(stat_of(file).st_mode & 07777, d.shown_mode);
        ::close(fd);

        EXPECT_EQ(::link(file.c_str(), (mount.point / "b").c_str()) == 0 ? 0 : errno, d.link_error);
        EXPECT_EQ(fs::exists(source / "b"), d.link_error == 0);
    }
#endif
}

// A file written through the mount onto a 64 KiB tmpfs: the write that finds the disk full fails
// with ENOSPC, and what was taken before is on the disk as written. The tmpfs is gone with its object.
TEST(FuseStandIn, AWriteBeyondASmallTmpfsFailsWithDiskFull) {
    if (const std::string why = qx::test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    TempDir dir;
    const std::string bytes(128 * 1024, 'x');
    {
        SmallTmpfs disk(dir / "disk", 64 * 1024);
        ASSERT_EQ(disk.failure, "");
        FuseMount mount(disk.point, dir / "mnt", FuseOptions::fat32_stick());
        ASSERT_EQ(mount.failure, "");
        const int fd = ::open((mount.point / "big").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        std::size_t done = 0;
        int error = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                error = n < 0 ? errno : 0;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        EXPECT_EQ(error, ENOSPC) << std::strerror(error);
        EXPECT_GT(done, 0u);
        EXPECT_LE(done, 64u * 1024);
        EXPECT_EQ(read_bytes(disk.point / "big"), bytes.substr(0, done));
    }
    EXPECT_EQ(stat_of(dir / "disk").st_dev, stat_of(dir.path()).st_dev);
#endif
}

} // namespace
