/*
 * Exercises a table of fifty trace rows kept in the shared core state: its text file, typed cell
 * entry, color gradient, level split and the searches that change layer cells. A test writes rows
 * and a small layer straight into the state arrays, calls a free function that works on that
 * state, then reads the arrays back. A search therefore needs its layer, its rows and Trace_Slot
 * set beforehand. The callbacks passed to a search record which cells it hit and can end it early.
 */
#include "structure/structure_fixture.h"

#include "common/boundary_summary.h"
#include "common/test_support.h"
#include "platform/text_file.h"
#include "structure/trace_table.h"

#include <cfloat>

namespace {

using namespace qx;
using namespace qx::structure;
using qx::test::StructureFixture;
using qx::test::write_bytes;

struct TraceTable : StructureFixture {
    // A reference to the live state, so whatever the tested functions write shows up here without
    // fetching it again.
    core::State& s = core::state();

    // The row number is used directly as the index, so the first row is element 1. An active row
    // carries -1, an idle one 0.
    void row(int i, int active, std::int32_t color, float lo, float hi, float value, int option) {
        const auto k = std::size_t(i);
        s.Trace_Active[k] = static_cast<std::int16_t>(active);
        s.Trace_Color[k] = color;
        s.Trace_Minimum[k] = lo;
        s.Trace_Maximum[k] = hi;
        s.Trace_Value[k] = value;
        s.Trace_Option[k] = static_cast<std::int16_t>(option);
    }
    // A layer of ncol x nrow cells with one slot, cell (c, r) holding values(c, r).
    void layer(int ncol, int nrow, const std::function<float(int, int)>& values) {
        s.Model_Header.NCOL = static_cast<std::int16_t>(ncol);
        s.Model_Header.NROW = static_cast<std::int16_t>(nrow);
        s.Data_Layer_Count = 1;
        // The pairs are inclusive bounds. Index 0 exists but is not filled; cells count from 1.
        s.Layer_Data = VbArray<float, 3>({0, ncol}, {0, nrow}, {1, 1});
        // Reaches one cell past the grid on the far sides as well. Grid cells get 1 below, and a
        // test writes 0 to make a cell inactive.
        s.Display_Array_1 = VbArray<float, 2>({0, ncol + 1}, {0, nrow + 1});
        for (int c = 1; c <= ncol; ++c)
            for (int r = 1; r <= nrow; ++r) {
                s.Layer_Data(c, r, 1) = values(c, r);
                s.Display_Array_1(c, r) = 1;
            }
    }
    // Calls within a test share one file name, so a new body replaces the previous one.
    std::string file(const std::string& body) {
        const auto p = dir / "t.trs";
        write_bytes(p, body);
        return p.string();
    }
};

TEST_F(TraceTable, TheFileHoldsTheTagAndFiftyRowsInTheSignBlankForm) {
    row(1, -1, 255, -1.5f, 2, 0.1f, 1);
    row(50, 0, 16777215, 1e-5f, 1e7f, 123456.789f, 3);
    const std::string text = Trace_File_Text();
    const auto lines = read_lines(text);
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(text.substr(0, 21), "KDWIN4000_TRACEFILE\r\n");
    // A positive number has a blank where the minus sign would stand, and a further blank
    // separates fields. That gives two blanks before 255 but one before -1.5.
    EXPECT_EQ(lines[1], "-1  255 -1.5  2  .1  1");
    EXPECT_EQ(lines[2], " 0  0  0  0  0  0");
    // Reals take the digits they need to read back to the same single.
    EXPECT_EQ(lines[50], " 0  16777215  1E-05  1E+07  123456.79  3");

    Write_Trace_File((dir / "a.TRS").string());
    EXPECT_EQ(bytes("a.TRS"), text);
    // A copy by value; s itself changes with the clearing and reading below.
    const core::DisplayState before = s;
    // Cleared first, otherwise the comparison would also pass for a reader that stored nothing.
    s.Trace_Value = {};
    s.Trace_Active = {};
    ASSERT_TRUE(Read_Trace_File((dir / "a.TRS").string()));
    EXPECT_EQ(s.Trace_Value, before.Trace_Value);
    EXPECT_EQ(s.Trace_Active, before.Trace_Active);
}

TEST_F(TraceTable, ReadingChecksTheTagExactlyAndTakesTheNumbersAsAStream) {
    row(3, 0, 7, 1, 2, 3, 2);
    const core::DisplayState before = s;
    // Wrong case, a trailing blank and a different word. The body would turn row 1 active, so an
    // unchanged flag shows that nothing was read past the tag.
    for (const char* tag : {"kdwin4000_tracefile", "KDWIN4000_TRACEFILE ", "OTHER"}) {
        EXPECT_FALSE(Read_Trace_File(file(std::string(tag) + "\r\n-1 1 1 1 1 1\r\n"))) << tag;
        EXPECT_EQ(s.Trace_Active, before.Trace_Active);
    }
    EXPECT_FALSE(Read_Trace_File((dir / "missing.trs").string()));

    // A nonzero mark, so that keeping the old value can be told from storing 0 for "abc".
    s.Trace_Value[2] = 6;
    // Commas and line breaks anywhere; an active flag other than 0 becomes -1; the file ends after
    // two rows and a half, so the rest keep their fields.
    ASSERT_TRUE(Read_Trace_File(file("KDWIN4000_TRACEFILE\n5,255\n,1.5,2.5\r\n4 2\n0 65280 -3 abc")));
    // Rows do not follow the line breaks: in "4 2" the 4 is the option of row 1 and the 2 is the
    // active flag of row 2.
    EXPECT_EQ(s.Trace_Active[1], -1);
    EXPECT_EQ(s.Trace_Color[1], 255);
    EXPECT_EQ(s.Trace_Minimum[1], 0.0f); // the empty field between commas reads 0
    EXPECT_EQ(s.Trace_Maximum[1], 1.5f);
    EXPECT_EQ(s.Trace_Value[1], 2.5f);
    EXPECT_EQ(s.Trace_Option[1], 4);
    EXPECT_EQ(s.Trace_Active[2], -1);
    EXPECT_EQ(s.Trace_Color[2], 0);
    EXPECT_EQ(s.Trace_Minimum[2], 65280.0f);
    EXPECT_EQ(s.Trace_Maximum[2], -3.0f);
    EXPECT_EQ(s.Trace_Value[2], 6.0f) << "a field without a number keeps the value";
    EXPECT_EQ(s.Trace_Color[3], 7) << "rows the file does not reach keep their fields";
    EXPECT_EQ(s.Trace_Option[3], 2);
}

TEST_F(TraceTable, TypedNumbersFollowTheSingleRange) {
    // The flag makes a comma count as a decimal point. Blanks drop out, text without a number
    // gives 0, and a value too small for a single becomes 0, while one too large gives no value.
    const struct {
        const char* text;
        bool commas;
        std::optional<float> value;
    } cases[] = {
        {"1,5", true, 1.5f},
        {"2,5", false, std::nullopt},
        {"abc", true, 0.0f},
        {" 1 2", true, 12.0f},
        {"1e39", true, std::nullopt},
        {"-1e39", true, std::nullopt},
        {"1e-50", true, 0.0f},
        {"-3.402823E38", true, -3.402823E38f},
        {"1e999", true, std::nullopt},
        // Read as another number: a thousands point, with the commas read as points or not.
        {"1.000,5", true, std::nullopt},
        {"1.000.5", false, std::nullopt},
        {",5", true, 0.5f},
        {",5", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Typed_Single(c.text, c.commas), c.value) << c.text;

    // A refused entry returns false and leaves the field at its earlier value, here 0.
    EXPECT_FALSE(Trace_Cell_Entry(4, Trace_Col_Minimum, "1e39"));
    EXPECT_EQ(s.Trace_Minimum[4], 0.0f);
    EXPECT_FALSE(Trace_Cell_Entry(4, Trace_Col_Minimum, "1.000,5"));
    EXPECT_EQ(s.Trace_Minimum[4], 0.0f);
    EXPECT_TRUE(Trace_Cell_Entry(4, Trace_Col_Minimum, "1,5"));
    EXPECT_EQ(s.Trace_Minimum[4], 1.5f);
    EXPECT_TRUE(Trace_Cell_Entry(4, Trace_Col_Active, "-1"));
    // 40000 is above 32767, the largest value the 16-bit option field can hold.
    EXPECT_FALSE(Trace_Cell_Entry(4, Trace_Col_Options, "40000"));
    EXPECT_TRUE(Trace_Cell_Entry(4, Trace_Col_Options, "2"));
    EXPECT_TRUE(Trace_Cell_Entry(4, Trace_Col_Color, "77"));
    EXPECT_EQ(s.Trace_Active[4], -1);
    EXPECT_EQ(s.Trace_Option[4], 2);
    // The color column accepts the entry but does not store it, so 77 never arrives.
    EXPECT_EQ(s.Trace_Color[4], 0);
}

TEST_F(TraceTable, TheGradientSpreadsOverTheActiveRowsOnly) {
    // Colors are packed as red + 256 * green + 65536 * blue.
    s.Color_Min_Trace = 255 * 65536; // blue
    s.Color_Max_Trace = 0;           // black
    for (int i = 1; i <= 50; ++i)
        s.Trace_Color[std::size_t(i)] = 12345;
    auto colors = [&] { return s.Trace_Color; };

    // With fewer than two active rows there is nothing to spread between, and the colors stay as
    // they are.
    Trace_Gradient(); // no active row
    EXPECT_EQ(colors()[1], 12345);
    s.Trace_Active[7] = -1;
    Trace_Gradient(); // one
    EXPECT_EQ(colors()[7], 12345);

    s.Trace_Active[20] = -1;
    Trace_Gradient();
    EXPECT_EQ(colors()[7], 255 * 65536);
    EXPECT_EQ(colors()[20], 0);

    s.Trace_Active[9] = -1;
    // The place among the active rows counts, not the row number: row 9 is second of three, so it
    // gets the midpoint although it lies close to row 7.
    Trace_Gradient();
    EXPECT_EQ(colors()[7], 255 * 65536);
    EXPECT_EQ(colors()[9], 128 * 65536) << "127.5 rounds to the even 128";
    EXPECT_EQ(colors()[20], 0);
    EXPECT_EQ(colors()[8], 12345);

    // Each component runs on its own.
    s.Color_Min_Trace = 10 + 256 * 20 + 65536 * 30;
    s.Color_Max_Trace = 250 + 256 * 0 + 65536 * 130;
    Trace_Gradient();
    // Midpoints: (10 + 250) / 2 = 130, (20 + 0) / 2 = 10, (30 + 130) / 2 = 80.
    EXPECT_EQ(colors()[9], 130 + 256 * 10 + 65536 * 80);
}

TEST_F(TraceTable, TheLevelSplitAndTheSwapTouchActiveRowsOnly) {
    for (int i : {2, 5, 6, 9})
        s.Trace_Active[std::size_t(i)] = -1;
    row(3, 0, 0, 7, 1, 0, 0); // inactive and reversed
    s.Trace_Level_Min = 0;
    s.Trace_Level_Max = 10;
    // Four active rows share 0 to 10, so each band is 2.5 wide and starts where the previous one
    // ends. The gaps in row numbers do not matter.
    Trace_Level_Split();
    const float expected[][2] = {{0, 2.5f}, {2.5f, 5}, {5, 7.5f}, {7.5f, 10}};
    int k = 0;
    for (int i : {2, 5, 6, 9}) {
        EXPECT_EQ(s.Trace_Minimum[std::size_t(i)], expected[k][0]) << i;
        EXPECT_EQ(s.Trace_Maximum[std::size_t(i)], expected[k][1]) << i;
        ++k;
    }
    EXPECT_EQ(s.Trace_Minimum[3], 7.0f);

    row(5, -1, 0, 9, 4, 0, 0);
    row(6, -1, 0, 4, 4, 0, 0);
    Swap_Reversed_Trace_Rows();
    EXPECT_EQ(s.Trace_Minimum[5], 4.0f);
    EXPECT_EQ(s.Trace_Maximum[5], 9.0f);
    EXPECT_EQ(s.Trace_Minimum[3], 7.0f) << "an inactive row stays reversed";
    EXPECT_EQ(s.Trace_Maximum[3], 1.0f);

    s.Trace_Active = {};
    Trace_Level_Split(); // no active row: nothing to divide
    EXPECT_EQ(s.Trace_Minimum[5], 4.0f);
}

TEST_F(TraceTable, TheSearchTakesTheFirstMatchingRowOfEachCell) {
    // Cell (c, r) holds 10 c + r over 4 x 3 cells.
    layer(4, 3, [](int c, int r) { return float(10 * c + r); });
    row(1, 0, 1, 0, 100, 0, 1);    // inactive: never hits
    row(2, -1, 2, 11, 21, 100, 2); // add 100 to 11 .. 21 (bounds included)
    row(3, -1, 3, 0, 200, 0, 0);   // display the rest, and not again what row 2 changed
    row(4, -1, 4, 30, 40, 3, 3);   // hidden behind row 3
    s.Trace_Slot = 1;
    std::vector<std::tuple<int, int, std::int32_t>> fills;
    // Here the colors equal the row numbers, so the third callback value tells which row matched.
    const int columns =
        Run_Trace_Search(nullptr, [&](int c, int r, std::int32_t k) { fills.emplace_back(c, r, k); });
    EXPECT_EQ(columns, 4);
    // 11 + 100 = 111 also lies within row 3's range, yet the cell is not matched again: twelve
    // cells give twelve fills.
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 111.0f);
    EXPECT_EQ(s.Layer_Data(2, 1, 1), 121.0f);
    EXPECT_EQ(s.Layer_Data(2, 2, 1), 22.0f);
    // Row 4 would multiply 31 by 3; row 3 matched first and leaves the value alone.
    EXPECT_EQ(s.Layer_Data(3, 1, 1), 31.0f);
    ASSERT_EQ(fills.size(), 12u);
    EXPECT_EQ(fills[0], std::make_tuple(1, 1, 2));
    EXPECT_EQ(fills[3], std::make_tuple(2, 1, 2)) << "column by column, a row within a column";
    EXPECT_EQ(fills[4], std::make_tuple(2, 2, 3));
}

TEST_F(TraceTable, TheSearchSkipsInactiveCellsLeavesOverflowAndStopsAtEscape) {
    layer(5, 2, [](int, int) { return 1e30f; });
    s.Display_Array_1(2, 1) = 0;
    // Option 3 multiplies, and 1e30 * 1e30 is beyond FLT_MAX.
    row(1, -1, 9, 0, FLT_MAX, 1e30f, 3);
    s.Trace_Slot = 1;
    s.Trace_Ignore_Inactive = -1;
    std::vector<int> asked;
    int fills = 0;
    const int columns = Run_Trace_Search(
        [&](int c) {
            asked.push_back(c);
            return c == 4;
        },
        [&](int, int, std::int32_t) { ++fills; });
    // The stop callback is asked before each column. Answering true at 4 leaves three finished
    // columns, which is the count returned.
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(fills, 5) << "3 columns of 2 cells less the inactive one";
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 1e30f) << "an overflowing product leaves the cell";

    // Inactive cells count again when the switch is off.
    s.Trace_Ignore_Inactive = 0;
    // Option 1 replaces, so even the cell whose display value is 0 now takes 2. Both callbacks may
    // be null.
    row(1, -1, 9, 0, FLT_MAX, 2, 1);
    Run_Trace_Search(nullptr, nullptr);
    EXPECT_EQ(s.Layer_Data(2, 1, 1), 2.0f);
}

TEST_F(TraceTable, TheQuickSearchChangesItsHitsByTheOption) {
    struct Case {
        int option;
        float lo, hi, value;
        float expect_1, expect_5, expect_9; // cells holding 1, 5 and 9 afterwards
    };
    // These option codes are one lower than those in the table rows: replace is 0 here and 1
    // there, add 1 and 2, multiply 2 and 3.
    const Case cases[] = {
        {0, 5, 1, 0, 0, 0, 9},   // replace, reversed range taken in order
        {1, 1, 5, -2, -1, 3, 9}, // add
        {2, 5, 5, 0, 1, 0, 9},   // multiply, one value only
        {3, 0, 10, 7, 1, 5, 9},  // display only
    };
    for (const Case& c : cases) {
        layer(3, 1, [](int col, int) { return float(4 * col - 3); }); // 1, 5, 9
        std::vector<int> hits;
        // The range is put in order before the call, so 5 to 1 is passed as 1 to 5.
        const float lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        Modify_Cell_Values(1, lo, hi, c.value, c.option, 77, [&](int col, int, std::int32_t k) {
            EXPECT_EQ(k, 77);
            hits.push_back(col);
        });
        EXPECT_EQ(s.Layer_Data(1, 1, 1), c.expect_1) << c.option;
        EXPECT_EQ(s.Layer_Data(2, 1, 1), c.expect_5) << c.option;
        EXPECT_EQ(s.Layer_Data(3, 1, 1), c.expect_9) << c.option;
    }
    // Multiply beyond the single range leaves the hit as it was; the flow boundary follows.
    layer(2, 1, [](int col, int) { return col == 1 ? 1e30f : 1.0f; });
    s.Parameter_Array_No(1) = 5;
    // The return value counts hits, including this one whose product could not be stored.
    EXPECT_EQ(Modify_Cell_Values(1, 1e30f, 1e30f, 1e30f, 2, 0, nullptr), 1);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 1e30f);
    Modify_Cell_Values(1, 1, 1, 1, 1, 0, nullptr);
    EXPECT_EQ(s.Layer_Data(2, 1, 1), 2.0f);
    // layer() set this entry to 1; it follows the cell to 1 + 1 = 2.
    EXPECT_EQ(s.Display_Array_1(2, 1), 2.0f);
    EXPECT_TRUE(test::summary_right(s.Display_Array_1));
}

} // namespace
