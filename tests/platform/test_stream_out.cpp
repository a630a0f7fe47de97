// The buffered output file: Windows-1252, zones, and a target that changes only on close().

#include "common/test_support.h"
#include "platform/runtime_error.h"
#include "platform/stream_out.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qx::test {
namespace {

// Counts regular files only. The tests expect 1 afterwards, the target itself, so a temporary file
// left beside it would show up.
int files_in(const std::filesystem::path& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        n += e.is_regular_file() ? 1 : 0;
    return n;
}

TEST(StreamOut, WritesTextZonesAndLinesAndReplacesOnClose) {
    TempDir dir;
    const auto target = dir / "out.txt";
    write_bytes(target, "old");
    {
        StreamOut out(target);
        out.print("Température");
        out.zone();
        out.print_ascii("12345678901234"); // ends on a zone start
        out.zone();
        out.print_ascii("x");
        out.line();
        // A large body passes through the buffer several times.
        for (int i = 0; i < 20000; ++i)
            out.print_ascii(" 1.234567 ");
        // About 200,000 bytes are printed by now, yet the target must still hold its old text
        // until close().
        EXPECT_EQ(read_bytes(target), "old");
        out.close();
    }
    const std::string bytes = read_bytes(target);
    // 11 bytes of text plus 3 blanks reach column 15; 14 digits end on column 29, itself a zone
    // start, so the second zone() adds 14 blanks more. With "x" and CR LF that makes 11 + 3 + 14 +
    // 14 + 1 + 2 = 45.
    EXPECT_EQ(bytes.substr(0, 45), "Temp\xE9rature   12345678901234" + std::string(14, ' ') + "x\r\n");
    EXPECT_EQ(bytes.size(), 45u + 20000u * 10u);
    EXPECT_EQ(files_in(dir.path()), 1);
}

TEST(StreamOut, AnUnclosedOrFailedFileLeavesTheTargetAlone) {
    TempDir dir;
    const auto target = dir / "out.txt";
    write_bytes(target, "old");
    {
        StreamOut out(target);
        for (int i = 0; i < 20000; ++i)
            out.print_ascii("0123456789");
    }
    EXPECT_EQ(read_bytes(target), "old");
    EXPECT_EQ(files_in(dir.path()), 1);
    {
        StreamOut out(target);
        // The euro sign has a byte in Windows-1252, so the second character alone raises the
        // error.
        EXPECT_EQ(error_of([&] { out.print("\xE2\x82\xAC\xF0\x9F\x98\x80"); }), 5); // no byte for U+1F600
    }
    EXPECT_EQ(read_bytes(target), "old");
    // The constructor itself fails when the target's folder does not exist.
    EXPECT_EQ(error_of([&] { StreamOut out(dir / "missing" / "x.txt"); }), 76);
}

} // namespace
} // namespace qx::test
