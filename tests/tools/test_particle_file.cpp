// The particle-size file ".psd" and the checks of its classes.
#include "common/typed_number_texts.h"
#include "tools/particle_file.h"
#include "tools_fixture.h"

using namespace qx;
using namespace qx::tools;
using namespace qx::test;

// Storing one zone rewrites the file with a line for each of the 15 zones, each number followed by
// a comma and a blank. The tail lengths tell the two endings apart: 11 characters when zone 15 was
// stored last, 13 once storing zone 2 has added the line end.
TEST_F(ToolsFixture, StoringZoneOneCreatesTheFileAndZoneFifteenEndsWithoutLineEnd) {
    const std::vector<Particle_Class> two = {{10.0, 30.0, 0.4}, {30.0, 100.0, 0.6}};
    Store_Data(path("Demo.psd"), Read_Classes(path("Demo.psd"), 15), 1, two);
    EXPECT_EQ(bytes("Demo.psd"), "10, 30, 0.4, 30, 100, 0.6, \r\n" + crlf(std::vector<std::string>(14)));

    Store_Data(path("Demo.psd"), Read_Classes(path("Demo.psd"), 15), 15, {{std::string("1"), 2.0, 1.0}});
    const std::string b = bytes("Demo.psd");
    EXPECT_EQ(b.substr(b.size() - 11), "\r\n1, 2, 1, ");
    Store_Data(path("Demo.psd"), Read_Classes(path("Demo.psd"), 15), 2, {});
    const std::string again = bytes("Demo.psd");
    EXPECT_EQ(again.substr(again.size() - 13), "\r\n1, 2, 1, \r\n");
    const auto lines = Read_Classes(path("Demo.psd"), 15);
    EXPECT_EQ(lines[0], "10, 30, 0.4, 30, 100, 0.6, ");
    EXPECT_EQ(lines[1], "");
}

// The number of classes is the number of commas divided by three and rounded: 4 / 3 gives 1, 5 / 3
// gives 2. Blanks within a number are dropped, so "4 5" reads as 45.
TEST_F(ToolsFixture, ClassesAreCountedByCommasAndReadInOrder) {
    EXPECT_EQ(Get_Number_of_Classes("1, 2, 3, 4, "), 1);   // 4 / 3
    EXPECT_EQ(Get_Number_of_Classes("1,2,3,4,5,"), 2);     // 5 / 3
    EXPECT_EQ(Get_Number_of_Classes("1,2,3,4,5,6,7,"), 2); // 7 / 3
    EXPECT_EQ(Get_Number_of_Classes(""), 0);
    const auto c = Read_Data_of_Zone("1, 2, 0.5, 3, 4 5, 0.5, 9,", 2);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(cell_value(c[1][1]), 45);
    EXPECT_EQ(cell_value(c[1][2]), 0.5);
    // A missing file, or a file without the zone's line, gives empty lines.
    EXPECT_EQ(Read_Classes(path("none.psd"), 15), std::vector<std::string>(15));
}

TEST(ParticleChecks, RefusalsInTheirOrder) {
    // Ten times 0.1 does not add up to exactly 1 in binary arithmetic, so the sum needs its
    // tolerance.
    std::vector<Particle_Class> tenths(10, Particle_Class{1.0, 2.0, 0.1});
    EXPECT_EQ(Check_Classes(tenths), ""); // within 1E-9 of 1
    EXPECT_EQ(Check_Classes({{1.0, 2.0, 0.1}, {1.0, 2.0, 0.2}, {1.0, 2.0, 0.3}, {1.0, 2.0, 0.4}}), "");
    EXPECT_EQ(Check_Classes({}), "Sum of shares of the class populations must be '1'.");
    EXPECT_EQ(Check_Classes({{1.0, 2.0, 0.5}}), "Sum of shares of the class populations must be '1'.");
    // The shares add up to 1 here, so that the check of the radii is reached. An empty radius
    // counts as zero.
    EXPECT_EQ(Check_Classes({{0.0, 2.0, 1.0}}), "Radii must be greater than zero.");
    EXPECT_EQ(Check_Classes({{3.0, Cell{}, 1.0}}), "Radii must be greater than zero.");
    EXPECT_EQ(Check_Classes({{30.0, 2.0, 1.0}}), ""); // lower above upper is accepted
    EXPECT_EQ(Check_Classes({{1.0, 2.0, 0.5}, {1.0, std::string("1,5"), 0.5}}),
              test::refusal_of("Upper particle radius of class [nm] in class 2", "1,5", test::kNotANumber));
}
