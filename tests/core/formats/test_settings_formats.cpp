/*
 * Checks the layout of the ".mco" settings file, its extension from six zones to fifteen, and the
 * reading of a short ".typ" file. An ".mco" is held as 35 numbered lines: the first 15 carry
 * headings and zone values, the other 20 the minerals. Values are found by column, so most checks
 * here are about widths and about what happens when a value does not fit.
 */
#include "common/test_support.h"
#include "core/formats/mco_file.h"
#include "core/formats/typ_file.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

using namespace qx::core;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace {

TEST(McoFile, FreshFileLayout) {
    TempDir dir;
    Write_Mco_File((dir / "m.mco").string(), Fresh_Mco_File(15));
    const std::string bytes = read_bytes(dir / "m.mco");
    EXPECT_NE(bytes.substr(bytes.size() - 2), "\r\n"); // the last row has no line end

    // Written as "m.mco" and read as "M.MCO": the case of the name does not matter.
    const Mco_File f = Read_Mco_File((dir / "M.MCO").string());
    EXPECT_EQ(f.line(1), "Fluid Flow");
    EXPECT_EQ(f.line(2).size(), 154u);
    EXPECT_EQ(f.line(2).substr(0, 25), "Por       0.25      0.25 ");
    EXPECT_EQ(f.line(3).size(), 295u);
    EXPECT_EQ(f.line(3).substr(10, 25), "1E-12               1E-12");
    EXPECT_EQ(f.line(4), "Anisotropy");
    EXPECT_EQ(f.line(6).substr(0, 6), "ANIOSJ");
    EXPECT_EQ(f.line(10).substr(0, 5), "RhoCm");
    EXPECT_EQ(f.line(15), "LOOK MIN");
    EXPECT_EQ(f.line(35), std::string(221, ' '));
    for (int z = 1; z <= 15; ++z) {
        EXPECT_EQ(Mco_Field(f, 3, z), "1E-12");
        EXPECT_EQ(Mco_Field(f, 11, z), "2.9");
    }
    // Extend_Mco_File changes its argument, so it works on a copy. A file that already has all
    // zones is reported as Complete.
    Mco_File same = f;
    EXPECT_EQ(Extend_Mco_File(same, 15), Mco_Extension::Complete);
}

// Zone lines end up as in a fresh file. A mineral row gets nine fields of "0." between its sixth
// zone and its tail, while a row starting with a blank names no mineral and is left alone.
TEST(McoFile, SixZonesAreExtendedToFifteen) {
    Mco_File f = Fresh_Mco_File(6);
    EXPECT_EQ(f.line(2).size(), 64u);
    const std::string fields6 = "0.1       0.2       0.3       0.4       0.5       0.6       ";
    f.line(16) = "Calcite   " + fields6 + "tail data";
    f.line(17) = " blank row stays";
    ASSERT_EQ(Extend_Mco_File(f, 15), Mco_Extension::Extended);
    const Mco_File fresh = Fresh_Mco_File(15);
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(f.line(n), fresh.line(n)) << "line " << n;
    std::string nine;
    for (int k = 0; k < 9; ++k)
        nine += "0.        ";
    EXPECT_EQ(f.line(16), "Calcite   " + fields6 + nine + "tail data");
    EXPECT_EQ(f.line(17), " blank row stays");
    EXPECT_EQ(f.line(18), std::string(131, ' ')); // a blank row of the six-zone file is kept
}

TEST(McoFile, EmptyFileGetsEveryZoneAndFieldRows) {
    Mco_File f;
    ASSERT_EQ(Extend_Mco_File(f, 15), Mco_Extension::Extended);
    EXPECT_EQ(f.line(1), "");
    EXPECT_EQ(f.line(2), std::string(10, ' ') + Fresh_Mco_File(15).line(2).substr(10));
    std::string fifteen;
    for (int k = 0; k < 15; ++k)
        fifteen += "0.        ";
    EXPECT_EQ(f.line(16), fifteen);
    EXPECT_EQ(f.line(35), fifteen);
}

TEST(McoFile, AWideValueRefusesTheExtension) {
    Mco_File f = Fresh_Mco_File(6);
    f.line(5) += "1.23456789012"; // runs into the seventh zone's column
    // A refusal must leave no line half changed, so the whole file is compared with this copy.
    const Mco_File before = f;
    int line = 0;
    EXPECT_EQ(Extend_Mco_File(f, 15, &line), Mco_Extension::Refused);
    EXPECT_EQ(line, 5);
    EXPECT_EQ(f.lines, before.lines);
}

TEST(McoFile, ValuesMustFitTheirFields) {
    // Exactly 20 characters, the full width of a Perm field, so the next value follows without a
    // gap. The same text is too wide for Por, whose fields have 10.
    const std::string twenty = "1.23456789012345E-12";
    EXPECT_EQ(Mco_Zone_Line(3, "Perm", {twenty, "1E-12"}), "Perm      " + twenty + "1E-12");
    try {
        Mco_Zone_Line(2, "Por", {"0.1", twenty});
        FAIL() << "no error";
    } catch (const qx::RuntimeError& e) {
        EXPECT_EQ(e.text(), "The value of Por for zone 2 is longer than its field of 10 characters.");
    }
    Mco_File f;
    f.line(2) = "Por       0.3";
    EXPECT_EQ(Mco_Field(f, 2, 1), "0.3");
    EXPECT_EQ(Mco_Field(f, 2, 2), "");
}

// The new model's ".typ" is checked against its golden copy with the other default files.
TEST(TypFile, AShortFileReadsEmptyLines) {
    TempDir dir;
    write_bytes(dir / "short.typ", "F----\nCO-P # 1 # 2\n");
    const Typ_File t = Read_Typ_File((dir / "short.typ").string());
    EXPECT_EQ(t.line(2), "CO-P # 1 # 2");
    EXPECT_EQ(t.line(3), "");
    EXPECT_EQ(t.line(20), "998.0");
    EXPECT_FALSE(t.complete);
}

} // namespace
