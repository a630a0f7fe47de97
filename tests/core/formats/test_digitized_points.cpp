/*
 * Checks how the table of digitized points in the shared state is written to "Model.{d}" and read
 * back. The file holds a count line and then one line per point with layer, X, Y and Z. Writing
 * depends on the dataset number in Parameter_Array_No(1), while reading has to cope with counts
 * that disagree with the lines that follow.
 */
#include "common/digitized_points.h"
#include "common/test_support.h"
#include "core/formats/digitized_points.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

using namespace qx;
using namespace qx::core;
using qx::test::add_digitized_point;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

struct DigitizedPoints : ::testing::Test {
    qx::test::TempDir dir;
    void SetUp() override {
        reset_state();
        Set_Model_Paths((dir / "Model.qx1").string());
    }
    void TearDown() override { reset_state(); }
};

TEST_F(DigitizedPoints, TheFileTextAndItsRoundTrip) {
    auto& s = state();
    add_digitized_point(1, 100.5f, -20, 3);
    add_digitized_point(12, 1234567, 0.25f, -1e-7f);
    // The write takes place with 97 here; with 5, as in the next test, no file appears.
    s.Parameter_Array_No(1) = 97;
    Write_Digitized_Points();
    // Columns 1, 15, 29 and 43.
    EXPECT_EQ(read_bytes(dir / "Model.{d}"), " 2 \r\n"
                                             " 1             100.5        -20            3\r\n"
                                             " 12            1234567       .25          -1E-07\r\n");
    const auto saved = s.Digitize_X;
    s.Digitize_Count = 0;
    // Count and first X are spoiled in memory, so the values compared below must come from the
    // file.
    s.Digitize_X(1) = 9;
    Read_Digitized_Points();
    EXPECT_EQ(s.Digitize_Count, 2);
    EXPECT_EQ(s.Digitize_X(1), 100.5f);
    EXPECT_EQ(s.Digitize_Layer(2), 12);
    EXPECT_EQ(s.Digitize_Y(2), 0.25f);
    EXPECT_EQ(s.Digitize_Z(2), -1e-7f);
}

TEST_F(DigitizedPoints, AnotherDatasetWritesNothing) {
    add_digitized_point(1, 1, 2, 3);
    state().Parameter_Array_No(1) = 5;
    Write_Digitized_Points();
    EXPECT_FALSE(std::filesystem::exists(dir / "Model.{d}"));
}

TEST_F(DigitizedPoints, DamagedCountsLoadTheCompletePointsOnly) {
    auto& s = state();
    struct Case {
        std::string text;
        int count;
    };
    // The stated count is an upper limit, and reading stops at the first point that is incomplete
    // or out of range. In the second case 5 is stated but the third line has two of its four
    // values, so 2 points remain. Commas separate values as blanks do.
    const Case cases[] = {
        {" 3 \r\n 1 10 20 30\r\n 2,11,21,31\r\n 1 12 22 32\r\n", 3},
        {" 5 \r\n 1 10 20 30\r\n 2 11 21 31\r\n 1 12", 2}, // fewer points than stated
        {"-4\r\n 1 10 20 30\r\n", 0},                      // negative count
        {" 2 \r\n 1 10 20 30\r\n 99999 1 2 3\r\n", 1},     // a layer beyond 16 bits
        {"", 0},
    };
    for (const Case& c : cases) {
        // An earlier table of five points.
        s.Digitize_Count = 0;
        // Five points of layer 7 fill slots 1 to 5, so anything a read leaves behind shows up.
        // With a count of 2, slots 3 to 5 must have their layer back at 0.
        for (int i = 0; i < 5; ++i)
            add_digitized_point(7, 70, 70, 70);
        write_bytes(dir / "Model.{d}", c.text);
        Read_Digitized_Points();
        EXPECT_EQ(s.Digitize_Count, c.count) << c.text;
        if (c.count > 0) {
            EXPECT_EQ(s.Digitize_X(1), 10);
        }
        for (int i = c.count + 1; i <= 5; ++i)
            EXPECT_EQ(s.Digitize_Layer(i), 0) << "stale point " << i;
    }
    // More than 10000 stated: only 10000 are read.
    std::string many = " 10002 \r\n";
    // All 10002 lines are present, so it is the limit and not the end of the file that stops the
    // reading.
    for (int i = 0; i < 10002; ++i)
        many += " 1 1 2 3\r\n";
    write_bytes(dir / "Model.{d}", many);
    Read_Digitized_Points();
    EXPECT_EQ(s.Digitize_Count, 10000);
    // No file: no points.
    std::filesystem::remove(dir / "Model.{d}");
    Read_Digitized_Points();
    EXPECT_EQ(s.Digitize_Count, 0);
}

} // namespace
