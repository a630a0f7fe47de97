#include "core/companion/companion_fixture.h"

#include "core/companion/grid_dimension.h"

#include <sys/stat.h>

#include <cmath>

namespace {

using qx::test::error_of;

using namespace qx::core;

// `text` right-aligned in a 14-column field.
std::string col(const std::string& text) {
    return std::string(14 - text.size(), ' ') + text;
}

class GridDimension : public qx::test::CompanionFixture {
protected:
    // A grid with every geometry array dimensioned as the model reader does.
    static void grid(std::int16_t ncol, std::int16_t nrow, std::int16_t nlay) {
        auto& s = state();
        s.Model_Header.NCOL = ncol;
        s.Model_Header.NROW = nrow;
        s.Model_Header.NLAY = nlay;
        s.Dimension_Geometry(ncol, nrow);
    }
};

TEST_F(GridDimension, WritesTheGridFileAndTheModelFileKeys) {
    grid(3, 2, 5);
    auto& s = state();
    s.DELR(1) = 0.5f;
    s.DELR(2) = 10;
    s.DELR(3) = 2.25f;
    s.DELC(1) = 100;
    s.DELC(2) = -0.25f;
    put("model.qx1", "[DIMENSION]\r\nNX=1\r\n");
    Write_Grid_Dimension();
    const std::string zone_pad(11, ' ');
    EXPECT_EQ(bytes("model.xy"),
              " 3 " + zone_pad + " 2 " + zone_pad + " 5 \r\n .5\r\n 10\r\n 2.25\r\n 100\r\n-.25\r\n");
    EXPECT_EQ(bytes("model.qx1"), "[DIMENSION]\r\nNX=3\r\nNY=2\r\nNZ=5\r\n");

    // An existing file of another case is rewritten under its own name.
    std::filesystem::remove(file("model.xy"));
    put("model.XY", "old");
    Write_Grid_Dimension();
    EXPECT_FALSE(exists("model.xy"));
    EXPECT_EQ(bytes("model.XY").substr(0, 14), " 3 " + zone_pad);
}

TEST_F(GridDimension, ReadsTheGridFileThenThePositionAndWritesTheExport) {
    grid(3, 2, 5);
    auto& s = state();
    s.Grid_Left = 1000; // the position held when the file is read
    s.Grid_Rad = 0.5f;
    s.Grid_Sin = 7;
    put("model.xy", "3,2\r\n5\n0.5 , 10,2.25\r\n100\r\n 4junk\r\n");
    put("model.qx1", "[GRIDPOSITION]\r\nLEFT=12abc\r\nTOP=  -7.5e1 \r\n");
    Read_Grid_Position();
    EXPECT_EQ(s.DELR(3), 2.25f);
    EXPECT_EQ(s.DELC(2), 4.0f);
    EXPECT_EQ(s.Column_Edge_X(3), 12.75f);
    EXPECT_NEAR(s.Cell_World_X(1, 1), 1000 + std::cos(0.5) * 0.25 + std::sin(0.5) * 50, 1e-3);
    EXPECT_EQ(s.Grid_Left, 12.0f);
    EXPECT_EQ(s.Grid_Top, -75.0f);
    EXPECT_EQ(s.Grid_Angle, 0.0f);
    EXPECT_EQ(s.Grid_Rad, 0.5f);
    EXPECT_EQ(s.Grid_Sin, static_cast<float>(std::sin(0.5))); // from the coordinate tables only
    const std::string grd = " 2  3\r\n 12 -75  0\r\n" + col("0.5") + col("10") + col("2.25") + "\r\n" +
                            col("100") + col("4") + "\r\n";
    EXPECT_EQ(bytes("model.grd"), grd);

    // The export's bytes come from the grid held now, nothing written; an export of another case is
    // replaced under its own name.
    std::filesystem::remove(file("model.grd"));
    EXPECT_EQ(Grid_Export_Bytes(), grd);
    EXPECT_FALSE(exists("model.grd"));
    put("model.GRD", "old");
    Read_Grid_Position();
    EXPECT_FALSE(exists("model.grd"));
    EXPECT_EQ(bytes("model.GRD"), grd);

    // An export that holds those bytes already is left as it is, its time and number too: an
    // opening writes no file it would not change.
    struct stat before {}, after {};
    ASSERT_EQ(::stat(file("model.GRD").c_str(), &before), 0);
    Read_Grid_Position();
    ASSERT_EQ(::stat(file("model.GRD").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(GridDimension, WidthsWrapTwentyToALine) {
    grid(25, 1, 1);
    for (int i = 1; i <= 25; ++i)
        state().DELR(i) = 1;
    state().DELC(1) = 1;
    Write_Grid_Dimension();
    Read_Grid_Position();
    std::string twenty, five;
    for (int i = 0; i < 20; ++i)
        twenty += col("1");
    for (int i = 0; i < 5; ++i)
        five += col("1");
    EXPECT_EQ(twenty.size(), 280u);
    EXPECT_EQ(bytes("model.grd"),
              " 1  25\r\n 0  0  0\r\n" + twenty + "\r\n" + five + "\r\n" + col("1") + "\r\n");
}

TEST_F(GridDimension, DamagedGridFilesChangeNothing) {
    grid(3, 2, 5);
    auto& s = state();
    for (int i = 1; i <= 3; ++i)
        s.DELR(i) = 7;
    const auto before = s.DELR;
    struct Case {
        const char* xy;
        int error;
    };
    for (const Case& c : {Case{"4 2 5 1 1 1 1 1 1", 5},       // more columns than the grid
                          Case{"3 2 6 1 1 1 1 1", 5},         // other layer count
                          Case{"0 2 5", 5},                   // outside 1 to 32767
                          Case{"70000 2 5", 5},               //
                          Case{"3 2 5 1 1 1 1", 62},          // ends before the last row width
                          Case{"3 2 5 1 1e39 1 1 1", 6},      // a width beyond single precision
                          Case{"3 2 5 1 abc 1 1 1", 13},      // a width without a number
                          Case{"\x01\xff\x80garbage", 13}}) { // not a grid file
        put("model.xy", c.xy);
        EXPECT_EQ(error_of([] { Read_Grid_Position(); }), c.error) << c.xy;
        EXPECT_TRUE(s.DELR == before) << c.xy;
        EXPECT_EQ(s.Model_Header.NCOL, 3);
        EXPECT_FALSE(exists("model.grd"));
    }

    // Widths that the arrays have no room for are never read.
    s.DELC.redim({0, 1});
    put("model.xy", "3 2 5 1 1 1 1 1");
    EXPECT_EQ(error_of([] { Read_Grid_Position(); }), 9);

    // Without a grid file nothing happens.
    std::filesystem::remove(file("model.xy"));
    Read_Grid_Position();
    EXPECT_TRUE(s.DELR == before);
    EXPECT_FALSE(exists("model.grd"));
}

} // namespace
