// The histogram's field reader (key line, tokens, repeats, values per day) and its count.

#include "viewer_fixture.h"

#include "core/state/state.h"

#include "viewers/histogram_field.h"

#include <cmath>
#include <vector>

namespace qx::test {
namespace {

struct HistogramField : ResultsFixture {
    // The cells of a read field in the reader's order (layer from the top down, rows and columns up).
    static std::vector<float> cells(const VbArray<float, 3>& a) {
        std::vector<float> v;
        for (int k = a.ubound(3); k >= 1; --k)
            for (const float x : a.layer(k))
                v.push_back(x);
        return v;
    }
    std::optional<VbArray<float, 3>> read(const std::string& text, int index, const char* shown, int ncol,
                                          int nrow, int nlay) {
        const std::string path = file("r.nlo", text);
        return viewers::Get_Matrix_from_NLO(path, static_cast<std::int16_t>(index), shown,
                                            static_cast<std::int16_t>(ncol), static_cast<std::int16_t>(nrow),
                                            static_cast<std::int16_t>(nlay));
    }
};

TEST_F(HistogramField, RepeatsSeparatorsAndLineEndsFillTheCellsInFileOrder) {
    const struct {
        const char* values;
        std::vector<float> expected;
    } cases[] = {
        {"3*0.25 1.5", {0.25f, 0.25f, 0.25f, 1.5f}},
        {"4*2", {2, 2, 2, 2}},
        {"1,2,3,4", {1, 2, 3, 4}},
        {"1   2\t3\t\t4", {1, 2, 3, 4}},
        {"1\r\n2\r\n3\r\n4\r\n", {1, 2, 3, 4}},
        {"1\n2\n3\n4\n", {1, 2, 3, 4}},
        // A lone CR ends a line and takes nothing after it.
        {"1.5\r2.5\r3.5\r4.5", {1.5f, 2.5f, 3.5f, 4.5f}},
        {"0.15D+02 abc 1*7 1E+01 99", {15, 0, 7, 10}}, // values past the last cell stay unread
    };
    for (const auto& c : cases) {
        const auto a = read(std::string("# TEMP\r\n") + c.values, 8, "Temperature", 2, 2, 1);
        ASSERT_TRUE(a) << c.values;
        EXPECT_EQ(cells(*a), c.expected) << c.values;
    }
    EXPECT_TRUE(ui.calls.empty());

    // A repeat runs on across rows and layers; the top layer comes first.
    const auto a = read("# PRES\n1 2 3 4 5*6\n7 8 9\n", 0, "Pressure", 3, 2, 2);
    ASSERT_TRUE(a);
    EXPECT_EQ(cells(*a), (std::vector<float>{1, 2, 3, 4, 6, 6, 6, 6, 6, 7, 8, 9}));
    EXPECT_EQ((*a)(1, 1, 2), 1);
    EXPECT_EQ((*a)(3, 2, 2), 6);
    EXPECT_EQ((*a)(1, 1, 1), 6);
    EXPECT_EQ((*a)(3, 2, 1), 9);
}

TEST_F(HistogramField, TheKeyIsTheWholeTrimmedLine) {
    const std::string text = "# PORX\n9 9\n # POR\n8 8\n# POR\t\n7 7\n# POR   \n1 2\n# POR\n5 5\n";
    const auto a = read(text, 1, "Porosity", 2, 1, 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(cells(*a), (std::vector<float>{1, 2}));

    auto in = TextStream::from_bytes("# TEMPERATURE\n1\n#  TEMP\n2\n");
    EXPECT_FALSE(viewers::JumpToPos(in, "# TEMP"));
    EXPECT_TRUE(in.eof());
}

TEST_F(HistogramField, VelocitiesAreCountedPerDayByTheShownText) {
    const std::string text = "# VX\n1.0E-05 2*1.0E-05 -2E-05\n";
    const auto vx = read(text, 5, "VX", 4, 1, 1);
    ASSERT_TRUE(vx);
    const float per_day[] = {0.864f, 0.864f, 0.864f, -1.728f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(cells(*vx)[i], per_day[i]) << i;
    // The key follows the index, the conversion the text shown.
    const auto plain = read(text, 5, "Pressure", 4, 1, 1);
    ASSERT_TRUE(plain);
    EXPECT_FLOAT_EQ(cells(*plain)[0], 1.0E-05f);
}

TEST_F(HistogramField, AMissingKeyIsNamedAndAShortFileGoesToTheErrorDialog) {
    EXPECT_FALSE(read("# PRES\n1 2 3 4\n", 8, "Temperature", 2, 2, 1));
    ASSERT_EQ(ui.messages(), std::vector<std::string>{"Error in output file structure: Can't find # TEMP"});
    EXPECT_EQ(ui.calls.back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.calls.back().title, ""); // the application title
    EXPECT_TRUE(errors().empty());

    ui.calls.clear();
    EXPECT_FALSE(read("# TEMP\n1 2 3\n", 8, "Temperature", 2, 2, 1));
    EXPECT_EQ(errors(), std::vector<int>{62});
    EXPECT_EQ(ui.of_kind("error")[0].title, "Histogram.Get_Matrix_from_NLO");

    ui.calls.clear();
    EXPECT_FALSE(viewers::Get_Matrix_from_NLO((dir / "none.nlo").string(), 8, "Temperature", 2, 2, 1));
    EXPECT_EQ(errors(), std::vector<int>{53});

    ui.calls.clear();
    EXPECT_FALSE(read("# TEMP\n1 1E+39 3 4\n", 8, "Temperature", 2, 2, 1));
    EXPECT_EQ(errors(), std::vector<int>{6});

    // A browsed file of another grid is refused before anything is read.
    ui.calls.clear();
    auto& h = core::state().Model_Header;
    h.NCOL = 2, h.NROW = 2, h.NLAY = 1;
    EXPECT_FALSE(read("# I0\n3\n# J0\n2\n# K0\n1\n# TEMP\n6*1\n", 8, "Temperature", 2, 2, 1));
    ASSERT_FALSE(ui.calls.empty());
    EXPECT_NE(ui.calls.back().text.find("holds a grid of 3 x 2 x 1 cells; the open model has 2 x 2 x 1 cells."),
              std::string::npos);
    EXPECT_TRUE(read("# I0\n2\n# J0\n2\n# K0\n1\n# TEMP\n4*1\n", 8, "Temperature", 2, 2, 1));
}

TEST_F(HistogramField, ProgressIsPreparedOnceAndSteppedPerCell) {
    const std::string path = file("p.nlo", "# TEMP\n6*1\n");
    std::string caption;
    std::int64_t maximum = 0, steps = 0;
    viewers::Field_Progress p;
    p.prepare = [&](const std::string& c, std::int64_t m) { caption = c, maximum = m; };
    p.step = [&] { ++steps; };
    ASSERT_TRUE(viewers::Get_Matrix_from_NLO(path, 8, "Temperature", 3, 2, 1, p));
    EXPECT_EQ(caption, "Count Parameter Frequency");
    EXPECT_EQ(maximum, 6);
    EXPECT_EQ(steps, 6);
}

TEST_F(HistogramField, CountsInTheFirstClassAtOrAboveAndTakesStatisticsOverAllCells) {
    VbArray<float, 3> field{{1, 8}, {1, 1}, {1, 1}};
    const float values[] = {2, 4, 4, 4, 5, 5, 7, 9};
    std::copy(std::begin(values), std::end(values), field.data());
    const struct {
        std::vector<float> bounds;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {{4, 6}, {4, 2}},    // 7 and 9 in no class; 4 counted in its own bound's class
        {{10, 5}, {8, 0}},   // bounds that fall: everything up to 10 in the first
        {{0, 4.5f}, {0, 4}}, // an empty class cell is the bound 0
        {{1}, {0}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> frequency;
        const auto s = viewers::Get_Frequency(field, c.bounds, frequency);
        EXPECT_EQ(frequency, c.expected);
        EXPECT_EQ(s.Mean_Value, 5);
        EXPECT_EQ(s.Variance_Value, 4); // population variance
        EXPECT_EQ(s.Std_Deviation, 2);
    }
    std::vector<std::int32_t> frequency{7};
    EXPECT_THROW(viewers::Get_Frequency(field, {}, frequency), RuntimeError);
    EXPECT_EQ(frequency, std::vector<std::int32_t>{7});
}

TEST_F(HistogramField, TheSumsAreKeptInSinglePrecision) {
    // 2^24 + 1 is lost in a single-precision sum: the mean shows it.
    VbArray<float, 3> field{{1, 3}, {1, 1}, {1, 1}};
    field(1, 1, 1) = 16777216.0f;
    field(2, 1, 1) = 1;
    field(3, 1, 1) = 1;
    std::vector<std::int32_t> frequency;
    const auto s = viewers::Get_Frequency(field, std::vector<float>{1e9f}, frequency);
    EXPECT_EQ(s.Mean_Value, static_cast<float>(16777216.0 / 3));
}

} // namespace
} // namespace qx::test
