// The exchanger design file ".ghe" and the exchanger control file "ghe.ini".

#include "common/test_support.h"
#include "core/formats/ghe_file.h"
#include "core/formats/ghe_ini_file.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

namespace qx::test {
namespace {

using core::Ghe_Design;

// Each test gets its own directory, so the files of one cannot be found by another.
struct GheFiles : ::testing::Test {
    TempDir dir;
};

// Numbers are written in print form: a blank or a minus sign in front, a blank behind, and no zero
// before the decimal point, so 0.02 becomes " .02 " and -2.5 becomes "-2.5 ".
TEST_F(GheFiles, DesignFileHasItsTwentySevenLinesInPrintForm) {
    Ghe_Design d;
    d.Length = 100;
    d.Inner = 0.02;
    d.Inner_Injection = false;
    d.Model_Temp = -2.5;
    d.Model_Perm = 1.23456789e-12;
    d.Cycle = 24;
    d.Operation = 12;
    d.Total_Time = 10;
    core::Write_Ghe_File(dir / "m.ghe", d);
    const std::string bytes = read_bytes(dir / "m.ghe");
    EXPECT_TRUE(bytes.starts_with("General Parameters\r\n 100 \r\n 0 \r\n 0 \r\n .02 \r\n"));
    const core::Ghe_Lines l = core::Read_Ghe_File(dir / "m.ghe");
    EXPECT_EQ(l[8], "OUTER");
    EXPECT_EQ(l[9], "-2.5 ");
    EXPECT_EQ(l[10], "Material Properties");
    EXPECT_EQ(l[18], " 1.23456789E-12 ");
    EXPECT_EQ(l[19], "Operation Parameters");
    EXPECT_EQ(l[20], " 24 ");
    EXPECT_EQ(l[21], " 12 ");
    EXPECT_EQ(l[26], " 10 ");
    EXPECT_TRUE(bytes.ends_with(" 10 \r\n"));
    EXPECT_TRUE(core::Ghe_Headers_Valid(l));
}

// Text behind a header is ignored, but a change of case within it makes the whole file invalid.
TEST_F(GheFiles, HeadersAreComparedOverTheirOwnLengthWithCase) {
    core::Ghe_Lines l = core::Ghe_File_Lines({});
    l[0] = "General Parameters of another project";
    EXPECT_TRUE(core::Ghe_Headers_Valid(l));
    l[10] = "material properties";
    EXPECT_FALSE(core::Ghe_Headers_Valid(l));
}

// A D exponent counts like an E, and text without a number gives 0. A value beyond single
// precision, such as 1E+300, raises error 6 instead of becoming infinite.
TEST_F(GheFiles, LineValuesInSinglePrecision) {
    EXPECT_EQ(core::Ghe_Single(" 2.5D1 "), 25.0f);
    EXPECT_EQ(core::Ghe_Single("INNER"), 0.0f);
    EXPECT_EQ(core::Ghe_Single(" 1.23456789E-12 "), 1.23456789e-12f);
    EXPECT_EQ(error_of([] { core::Ghe_Single(" 1E+300 "); }), 6);
}

// A missing file raises 53, and one that ends before its 27 lines raises 62, so callers can tell
// the two apart by number.
TEST_F(GheFiles, ShortOrMissingDesignFileIsAnError) {
    EXPECT_EQ(error_of([&] { core::Read_Ghe_File(dir / "none.ghe"); }), 53);
    write_bytes(dir / "short.ghe", "General Parameters\r\n 1 \r\n");
    EXPECT_EQ(error_of([&] { core::Read_Ghe_File(dir / "short.ghe"); }), 62);
}

TEST_F(GheFiles, TotalTimeRewriteKeepsLinesOneToTwentySixAsTheyStand) {
    core::Ghe_Lines l = core::Ghe_File_Lines({});
    // Uneven blanks show that this line is copied as text; parsing and printing it again would
    // give " 7.5 ".
    l[1] = "  7.5   ";
    std::string text;
    for (const auto& s : l)
        text += s + "\r\n";
    // The file is created as "M.GHE" but rewritten as "m.ghe", so the name is matched without
    // regard to case. The line behind the 27th is dropped: the result ends with the new total
    // time.
    write_bytes(dir / "M.GHE", text + "extra line\r\n");
    core::Rewrite_Ghe_Total_Time(dir / "m.ghe", 12.5);
    const std::string bytes = read_bytes(dir / "M.GHE");
    EXPECT_NE(bytes.find("\r\n  7.5   \r\n"), std::string::npos);
    EXPECT_TRUE(
        bytes.ends_with("Operation Parameters\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 12.5 \r\n"));
}

// ---- ghe.ini ----

std::string ini_with(const std::string& count_line, const std::vector<std::string>& rest) {
    // Builds a control file up to the period count, followed by the given lines. The key "# npump"
    // has blanks around it on purpose, since the reader must still recognise it.
    std::string t =
        "# ghe_type\r\nindividual\r\n# btime\r\n 24 \r\n# atime\r\n 12 \r\n# Tday\r\n 0 \r\n# Tyear\r\n"
        " 0 \r\n# kappa\r\n1.0\r\n  # npump  \r\n" +
        count_line + "\r\n";
    for (const auto& l : rest)
        t += l + "\r\n";
    return t;
}

// Six keys with their values make 12 lines; "# npump", its count and the period header bring them
// to 15. The caller passes the count and the lines behind it separately from the head.
TEST_F(GheFiles, NewControlFileHasFifteenHeaderLines) {
    core::Ghe_Ini_Head h;
    h.Periodical = true;
    h.Cycle = 24;
    h.Operation = 12.5;
    h.Day_Drift = -0.5;
    core::Write_Ghe_Ini(dir / "ghe.ini", h, 0, {core::Ghe_Ini_Period_Header});
    EXPECT_EQ(
        read_bytes(dir / "ghe.ini"),
        "# ghe_type\r\nperiodical\r\n# btime\r\n 24 \r\n# atime\r\n 12.5 \r\n# Tday\r\n-.5 \r\n# Tyear\r\n"
        " 0 \r\n# kappa\r\n1.0\r\n# npump\r\n 0 \r\n# pzeit prate T_in\r\n");
}

// The count is the line after "# npump". It is checked against the lines that follow before
// anything is sized by it.
TEST_F(GheFiles, PeriodCountIsFoundBetweenBlanksAndCheckedAgainstTheFile) {
    bool found = true;
    write_bytes(dir / "a.ini", ini_with(" 2 ", {"# pzeit prate T_in", "1\t2\t3", "4\t5\t6"}));
    EXPECT_EQ(core::Count_Ghe_Ini_Periods(dir / "a.ini", found), 2);
    EXPECT_TRUE(found);
    // The file ends right behind the key, which is reported through found and a count of 0, not as
    // an error.
    write_bytes(dir / "b.ini", "# ghe_type\r\nperiodical\r\n# npump\r\n");
    EXPECT_EQ(core::Count_Ghe_Ini_Periods(dir / "b.ini", found), 0);
    EXPECT_FALSE(found);
    // A count the file cannot hold sizes nothing.
    write_bytes(dir / "c.ini", ini_with(" 40000000 ", {"# pzeit prate T_in"}));
    EXPECT_EQ(error_of([&] { core::Count_Ghe_Ini_Periods(dir / "c.ini", found); }), 62);
    // A negative count raises the same error 62 as one that is too large.
    write_bytes(dir / "d.ini", ini_with("-3 ", {"# pzeit prate T_in"}));
    EXPECT_EQ(error_of([&] { core::Count_Ghe_Ini_Periods(dir / "d.ini", found); }), 62);
}

// One separator is chosen for the whole line, and a tab goes before a comma: "1,5\t2\t3" splits
// into "1,5", "2" and "3", and "1,5" then reads as 1. Runs of blanks count as one separator, and
// values not given are 0.
TEST_F(GheFiles, PeriodLinesSplitByTheSeparatorCascade) {
    struct Case {
        const char* line;
        std::array<double, 3> values;
    };
    const Case cases[] = {
        {"24\t2.5\t10", {24, 2.5, 10}}, {"24,2.5,10", {24, 2.5, 10}},       {"24;2.5;10", {24, 2.5, 10}},
        {"24 2.5 10", {24, 2.5, 10}},   {"24    2.5   10", {24, 2.5, 10}},  {"1,5\t2\t3", {1, 2, 3}},
        {" 24 2.5 10", {24, 2.5, 10}},  {"1.5E+2\t-2\t1D1", {150, -2, 10}}, {"7", {7, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::Split_Ghe_Period_Line(c.line), c.values) << c.line;
}

// Whatever the outcome, the tail starts with the period header, so it can be written back behind a
// new head.
TEST_F(GheFiles, DesignOkCarriesPeriodsOfAReadableFileOnly) {
    auto missing = core::Read_Ghe_Ini_Periods(dir / "ghe.ini");
    EXPECT_EQ(missing.kind, core::Ghe_Ini_Periods::Kind::Missing);
    EXPECT_EQ(missing.tail, std::vector<std::string>{"# pzeit prate T_in"});

    write_bytes(dir / "GHE.INI",
                ini_with(" 3 ", {"# pzeit prate T_in", "1\t2\t3", "4 5 6", "7,8,9", "after"}));
    // The count of 3 decides how much is carried: the header and three lines, each kept as text
    // with its own separators. The line "after" is left out.
    auto carried = core::Read_Ghe_Ini_Periods(dir / "ghe.ini");
    EXPECT_EQ(carried.kind, core::Ghe_Ini_Periods::Kind::Carried);
    EXPECT_EQ(carried.count, 3);
    EXPECT_EQ(carried.tail, (std::vector<std::string>{"# pzeit prate T_in", "1\t2\t3", "4 5 6", "7,8,9"}));

    // Three kinds of damage: more periods stated than present, a count that is no number, and no
    // count at all. Each gives the same empty result instead of an error, with none of the old
    // periods in it.
    for (const std::string& damaged :
         {ini_with(" 5 ", {"# pzeit prate T_in", "1\t2\t3"}), ini_with(" x ", {"# pzeit prate T_in"}),
          std::string("# ghe_type\r\n")}) {
        write_bytes(dir / "GHE.INI", damaged);
        auto d = core::Read_Ghe_Ini_Periods(dir / "ghe.ini");
        EXPECT_EQ(d.kind, core::Ghe_Ini_Periods::Kind::Unreadable);
        EXPECT_EQ(d.count, 0);
        EXPECT_EQ(d.tail, std::vector<std::string>{"# pzeit prate T_in"});
    }
}

} // namespace
} // namespace qx::test
