// The text zone file ".zon" of Value > Zones: free-format input written back in its fixed form,
// and the files that leave the zone table as it was.

#include "common/zone_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "core/zones/zone_text_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qx;
using namespace qx::core;

struct ZoneTextFile : ::testing::Test {
    void SetUp() override {
        reset_state();
        reset_hooks();
    }
    void TearDown() override {
        reset_hooks();
        reset_state();
    }
};

TEST_F(ZoneTextFile, ZoneFilesFromFreeFormatInputAreWrittenInTheirFixedForm) {
    // The reader goes by the number of values and not by lines: commas, blanks and line ends all
    // separate, and two nodes may share a line. The four numbers after the zone count are read but
    // not kept.
    const std::string input = "KDWIN4000_ASCII_ZONEFILE\r\n2,7,-3,0,1\r\n"
                              "3 2.5\r\n0.5 -0.25 0 0 0 0 0 0 0 0 0 0 9 9 9 9\r\n"
                              "200,200 100,200\r\n100 100\r\n"
                              "3\n0\n1 2 3 4 5 6 7 8 9 10 11 12 0 0 0 0\n0 0 10 0 10 10\n";
    ASSERT_TRUE(Read_Zone_File_Text(input));
    auto& s = state();
    EXPECT_EQ(s.Zone_Count, 2);
    EXPECT_EQ(s.Zone_Table(1).Node_X(1), 100.0f); // normalised: the lowest node first
    EXPECT_EQ(s.Zone_Table(1).Values(15), 200.0f);
    // Numbers that are not negative get a leading blank, .5 has no zero before its point, and
    // lines end in CR LF whatever the input used. The 9 9 9 9 of the first zone comes back as its
    // box 100 100 200 200, since reading normalises each zone.
    const std::string golden = "KDWIN4000_ASCII_ZONEFILE\r\n"
                               " 2  0  0  0  0\r\n"
                               " 3\r\n"
                               " 2.5 \r\n"
                               " .5 -.25  0  0  0  0  0  0  0  0  0  0  100  100  200  200 \r\n"
                               " 100  100\r\n"
                               " 200  200\r\n"
                               " 100  200\r\n"
                               " 3\r\n"
                               " 0 \r\n"
                               " 1  2  3  4  5  6  7  8  9  10  11  12  0  0  10  10 \r\n"
                               " 0  0\r\n"
                               " 10  0\r\n"
                               " 10  10\r\n";
    EXPECT_EQ(Zone_File_Text(), golden);
    // The fixed form has to read back to the same bytes, so saving a file again changes nothing.
    ASSERT_TRUE(Read_Zone_File_Text(golden));
    EXPECT_EQ(Zone_File_Text(), golden);
}

TEST_F(ZoneTextFile, ABadZoneFileLeavesTheTable) {
    const std::string tag = "KDWIN4000_ASCII_ZONEFILE\r\n";
    const std::string one_zone = "3\r\n0\r\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n0 0\r\n1 0\r\n1 1\r\n";
    // All 41 nodes are really there, so this text fails for its node count and not for ending
    // early.
    std::string zone41 = "41\r\n0\r\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    for (int n = 0; n < 41; ++n)
        zone41 += std::to_string(n) + " 0\r\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"lower-case tag", "kdwin4000_ascii_zonefile\r\n1 0 0 0 0\r\n" + one_zone},
        {"21 zones", tag + "21 0 0 0 0\r\n" + one_zone},
        {"41 nodes", tag + "1 0 0 0 0\r\n" + zone41},
        {"ends early", tag + "2 0 0 0 0\r\n" + one_zone},
        {"not a number",
         tag + "1 0 0 0 0\r\n3\r\n0\r\nabc 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n0 0\r\n1 0\r\n1 1\r\n"},
    };
    for (const auto& c : cases) {
        core::Clear_Zones();
        test::set_zone(1, {{0, 0}, {10, 0}, {10, 10}}, 7);
        // Bad text gives false and raises nothing. In "ends early" the first zone is complete and
        // only the second is missing, so the whole text must be read before the table is touched;
        // otherwise the value 7 would be lost.
        EXPECT_FALSE(Read_Zone_File_Text(c.text)) << c.what;
        EXPECT_EQ(state().Zone_Count, 1) << c.what;
        EXPECT_EQ(state().Zone_Table(1).Values(1), 7.0f) << c.what;
    }
    // A count of 0 is valid and empties the table, unlike the refused texts above.
    EXPECT_TRUE(Read_Zone_File_Text(tag + "0 5 5 5 5\r\n"));
    EXPECT_EQ(state().Zone_Count, 0);
}

} // namespace
