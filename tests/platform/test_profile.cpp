/*
 * Checks reading and writing of INI-style files and the settings store built for each application.
 * ProfileFile loads a file, takes changes in memory and puts them on disk at save(), while the
 * profile_ functions do one read or write per call. Reads fall back to a default, a failed save()
 * throws, and profile_write_text returns false instead. Text is UTF-8 in memory; profile files
 * hold Windows-1252 on disk, but the settings store accepts characters outside it.
 */
#include "common/test_support.h"
#include "platform/profile.h"
#include "platform/runtime_error.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qx;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace {

TEST(Profile, ReadsIgnoreCaseAndTakeTheFirstOfDoubles) {
    TempDir dir;
    write_bytes(dir / "m.qx1",
                "junk=1\n[dimension]\nnx = 12 \nNX=99\n[DIMENSION]\nNY=7\n[Info]\nTEXT=  a b  \n");
    ProfileFile p(dir / "m.qx1");
    // The first match wins, whatever its case, and spaces around key and value are dropped: "nx =
    // 12 " is read before NX=99.
    EXPECT_EQ(p.read_int("DIMENSION", "NX", 30), 12);
    EXPECT_EQ(p.read_int("DIMENSION", "NY", 30), 30); // only the first [DIMENSION] is looked at
    EXPECT_EQ(p.read_int("", "junk", 5), 5);          // keys outside sections are not readable
    EXPECT_EQ(p.read_text("info", "text", "", 300), "a b");
}

// Reading takes the leading sign and digits and stops at the first other character, so "2.9" gives
// 2. A key that is present but holds no number gives 0, not the default 42; a number too large
// stays at INT64_MAX.
TEST(Profile, IntegerReading) {
    struct Case {
        const char* value;
        int64_t expected;
    } cases[] = {
        {"-1", -1}, {"5000", 5000},   {"+5", 5},     {"12abc", 12}, {"abc", 0},
        {"", 0},    {"40000", 40000}, {"  -7 ", -7}, {"2.9", 2},    {"99999999999999999999999", INT64_MAX}};
    TempDir dir;
    for (const Case& c : cases) {
        write_bytes(dir / "a.ini", std::string("[S]\nK=") + c.value + "\n");
        EXPECT_EQ(profile_read_int(dir / "a.ini", "S", "K", 42), c.expected) << c.value;
    }
    // The default is for a missing key or file only.
    EXPECT_EQ(profile_read_int(dir / "a.ini", "S", "missing", 42), 42);
    EXPECT_EQ(profile_read_int(dir / "none.ini", "S", "K", 42), 42);
}

TEST(Profile, TextIsCutToTheBufferLessItsEndMark) {
    TempDir dir;
    write_bytes(dir / "a.ini", "[S]\nK=abcdefghij\n");
    // The size counts an end mark, so 5 leaves four characters. The default is cut the same way: 4
    // leaves "def".
    EXPECT_EQ(profile_read_text(dir / "a.ini", "S", "K", "", 5), "abcd");
    EXPECT_EQ(profile_read_text(dir / "a.ini", "S", "X", "default", 4), "def");
    EXPECT_EQ(profile_read_text(dir / "none.ini", "S", "K", "x", 20), "x");
}

TEST(Profile, WritingKeepsLinesOrderAndUnknownContent) {
    TempDir dir;
    write_bytes(dir / "m.kd5",
                "[VERSION]\nNUMBER=4000\n[Own]\nfoo=bar\n\n[dimension]\nnx=3\nExtra=1\n\n\n[Last]\n");
    ProfileFile p(dir / "m.kd5");
    p.write_text("VERSION", "NUMBER", "5000");
    p.write_text("DIMENSION", "NX", "12");      // keeps its line and its spelling "nx"
    p.write_text("DIMENSION", "NY", "30");      // appended after the last key of its section
    p.write_text("MENUSTATE", "MENU_1_1", "2"); // a new section at the end of the file
    p.write_text("Own", "FOO", "baz");
    p.save();
    // Every line ending becomes CR LF, even on untouched lines. NY goes before the blank lines
    // that close [dimension], so the gap to [Last] stays.
    EXPECT_EQ(read_bytes(dir / "m.kd5"),
              "[VERSION]\r\nNUMBER=5000\r\n[Own]\r\nfoo=baz\r\n\r\n[dimension]\r\nnx=12\r\n"
              "Extra=1\r\nNY=30\r\n\r\n\r\n[Last]\r\n[MENUSTATE]\r\nMENU_1_1=2\r\n");
}

TEST(Profile, DamagedInputNeverBreaksReadingOrWriting) {
    TempDir dir;
    std::string garbage;
    // CR and LF would split the line, and '[' and '=' could make it a section or a key; the other
    // 252 byte values, zero included, form one unknown line.
    for (int i = 0; i < 256; ++i)
        if (i != '\r' && i != '\n' && i != '[' && i != '=') garbage += static_cast<char>(i);
    const std::string long_value(1 << 20, 'x');
    write_bytes(dir / "g.ini",
                garbage + "\n[S]\nLONG=" + long_value + "\nno equals sign here\n" + garbage + "\n");
    ProfileFile p(dir / "g.ini");
    EXPECT_EQ(p.read_text("S", "LONG", "", 300).size(), 299u);
    // The new key follows the last line of [S], although that line is not a key itself.
    p.write_text("S", "K", "1");
    p.save();
    const std::string back = read_bytes(dir / "g.ini");
    // Every byte of the unknown lines survives the round trip.
    EXPECT_EQ(back, garbage + "\r\n[S]\r\nLONG=" + long_value + "\r\nno equals sign here\r\n" + garbage +
                        "\r\nK=1\r\n");

    // The last line has no line ending, so one must be added before [S] or the header would join
    // "B=2".
    write_bytes(dir / "nosections.ini", "A=1\nB=2");
    ProfileFile q(dir / "nosections.ini");
    EXPECT_EQ(q.read_int("", "A", -1), -1);
    q.write_text("S", "A", "3");
    q.save();
    EXPECT_EQ(read_bytes(dir / "nosections.ini"), "A=1\r\nB=2\r\n[S]\r\nA=3\r\n");
}

TEST(Profile, WindowsCodePageOnDisk) {
    TempDir dir;
    ProfileFile p(dir / "a.ini");
    p.write_text("INFO", "DESCRIPTION", "Grundwasser \xC3\xA9\xE2\x82\xAC"); // "é€"
    // The refused text must leave nothing behind: the saved file has no key X.
    EXPECT_THROW(p.write_text("INFO", "X", "\xE4\xB8\xAD"), RuntimeError);   // no Windows-1252 byte
    p.save();
    EXPECT_EQ(read_bytes(dir / "a.ini"), "[INFO]\r\nDESCRIPTION=Grundwasser \xE9\x80\r\n");
    EXPECT_EQ(profile_read_text(dir / "a.ini", "INFO", "DESCRIPTION", "", 300),
              "Grundwasser \xC3\xA9\xE2\x82\xAC");
}

TEST(Profile, AFailedWriteLeavesTheOldFile) {
    // Root ignores the permission bits, so the write would not fail as the test needs.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    auto sub = dir / "ro";
    std::filesystem::create_directory(sub);
    write_bytes(sub / "m.qx1", "[S]\nK=1\n");
    // The folder is made read-only, not the file, so no new file can be created beside m.qx1.
    chmod(sub.c_str(), 0555);
    EXPECT_FALSE(profile_write_text(sub / "m.qx1", "S", "K", "2"));
    ProfileFile p(sub / "m.qx1");
    p.write_text("S", "K", "2");
    try {
        p.save();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 75);
    }
    // Deleting m.qx1 needs write permission on its folder, so it is given back before the test's
    // folder goes away.
    chmod(sub.c_str(), 0755);
    EXPECT_EQ(read_bytes(sub / "m.qx1"), "[S]\nK=1\n");
    // A missing folder is reported as a failure, not created.
    EXPECT_FALSE(profile_write_text(dir / "missing" / "m.qx1", "S", "K", "2"));
}

TEST(Profile, FoundWithoutRegardToCase) {
    TempDir dir;
    write_bytes(dir / "MODEL.KD5", "[S]\nK=1\n");
    EXPECT_TRUE(profile_write_text(dir / "model.kd5", "S", "K", "2"));
    // Needs a file system that tells case apart: the write must go into MODEL.KD5 and not make a
    // second file.
    EXPECT_FALSE(std::filesystem::exists(dir / "model.kd5"));
    EXPECT_EQ(read_bytes(dir / "MODEL.KD5"), "[S]\r\nK=2\r\n");
}

TEST(SettingsStore, KeepsUtf8ValuesPerApplication) {
    const std::string path = "/m\xE4\xB8\xAD/Model.qx1"; // not a Windows-1252 character: allowed here
    SaveSetting("KD5.0", "Recent Used Files", "File1", path);
    EXPECT_EQ(GetSetting("KD5.0", "recent used files", "FILE1", ""), path);
    EXPECT_EQ(GetSetting("KD5.0", "Recent Used Files", "File2", "none"), "none");
    // The same section and key under another application's name finds nothing, as each application
    // has its own file.
    EXPECT_EQ(GetSetting("Quorvex", "Recent Used Files", "File1", ""), "");
    EXPECT_TRUE(std::filesystem::exists(user_config_folder() / "KD5.0.ini"));
}

} // namespace
