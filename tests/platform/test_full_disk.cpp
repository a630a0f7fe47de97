// A long text whose writes fail the way a full disk or quota fails them. The test executable's own
// calls of write() go through the stand-in below, which fails them on request for regular files.

#include "common/test_support.h"
#include "platform/change/replace_together.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

int failing_errno = 0; // 0: every write goes through

} // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    struct stat st {};
    if (failing_errno != 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        errno = failing_errno;
        return -1;
    }
    return real(fd, buffer, count);
}

namespace {

using namespace qx;
using qx::test::error_of;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

TEST(TextOut, ALongTextOnAFullDiskReportsDiskFull) {
    const struct {
        int error;
        int number;
    } cases[] = {{ENOSPC, 61}, {EDQUOT, 61}, {EIO, 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        TempDir dir;
        write_bytes(dir / "out.txt", "old");
        {
            TextOut out(dir / "out.txt", TextOut::Mode::Output);
            const std::string line(99, 'x');
            failing_errno = c.error;
            for (int i = 0; i < 40000; ++i) // about 4 MiB, handed on to the file as it is written
                out.print_line(line);
            const int number = error_of([&] { out.close(); });
            failing_errno = 0;
            EXPECT_EQ(number, c.number);
        }
        EXPECT_EQ(read_bytes(dir / "out.txt"), "old");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
            ++files;
        EXPECT_EQ(files, 1u); // the temporary file went with the writer
    }
}

// A change of several files that cannot write its new files says why: a full disk or quota is
// "Disk full", any other failure "Path/File access error", each naming the file; every file stays.
TEST(ReplaceTogether, NewFilesOnAFullDiskReportDiskFull) {
    const struct {
        int error;
        std::string said;
    } cases[] = {
        {ENOSPC, "61: Disk full: "}, {EDQUOT, "61: Disk full: "}, {EIO, "75: Path/File access error: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        TempDir dir;
        write_bytes(dir / "m.qx1", "model old");
        write_bytes(dir / "m.xy", "xy old");
        const auto before = qx::test::tree_bytes(dir.path());
        std::string said;
        failing_errno = c.error;
        try {
            replace_files_together({{dir / "m.xy", "xy new"}, {dir / "m.qx1", "model new"}}, dir / "m.qx1");
        } catch (const RuntimeError& e) {
            said = std::to_string(e.number()) + ": " + e.text();
        }
        failing_errno = 0;
        EXPECT_EQ(said, c.said + (dir / "m.xy").string());
        EXPECT_EQ(qx::test::tree_bytes(dir.path()), before);
    }
}

} // namespace
