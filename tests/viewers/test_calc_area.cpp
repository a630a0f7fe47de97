// The affected-volume window CalcArea: the threshold and the two volumes, the option refusal, the
// tracer block, vertical grids and a failure after the read.

#include "viewer_fixture.h"

#include "viewers/affected_volume.h"
#include "viewers/qt/calc_area.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace qx::test {
namespace {

// One column of 5 m, rows of 4 m and 2 m, layers of 10 m and 20 m.
struct CalcAreaWindow : ResultsFixture {
    std::vector<std::string> captions;

    void SetUp() override {
        ResultsFixture::SetUp();
        core::Set_Model_Paths((dir / "demo.qx1").string());
        column_model(0);
        file("demo.l", "2\r\n0\r\n0\r\n10\r\n20\r\n");
        auto value = std::make_shared<double>(0);
        hooks().show_progress_window = [this](const std::string& c, int, int) { captions.push_back(c); };
        hooks().set_progress_window_value = [value](double v) { *value = v; };
        hooks().progress_window_value = [value] { return *value; };
        hooks().hide_progress_window = [] {};
    }
    void TearDown() override {
        viewers::Unload_CalcArea();
        ResultsFixture::TearDown();
    }
    void column_model(int orientation) {
        grid(1, 2, 2, orientation);
        auto& s = core::state();
        s.Dimension_Geometry(1, 2);
        s.DELR(1) = 5;
        s.DELC(1) = 4;
        s.DELC(2) = 2;
    }
    // Chooses an option (0 temperature, 1 tracer), presses Calculate and returns the label.
    std::string calculate(int option) {
        auto& f = viewers::CalcArea_Form();
        f.show();
        if (option >= 0) f.optParam(option)->setChecked(true);
        f.findChild<QPushButton*>(QStringLiteral("cmdCalculate"))->click();
        return f.lblResult()->text().toStdString();
    }
};

std::string label(const char* above, const char* below) {
    return std::string("Volume of values above mean: ") + above +
           " m^3\n\rVolume of values below mean: " + below + " m^3";
}

TEST_F(CalcAreaWindow, MeasuresAboveAndBelowTheMidpoint) {
    // The file's first layer block is layer 2; its first value is row 2.
    file("demo.nlo", "# TEMP\n30 10\n10 10\n");
    auto& f = viewers::CalcArea_Form();
    EXPECT_EQ(f.windowTitle(), "Calculate affected volume");
    EXPECT_FALSE(f.optParam(0)->isChecked());
    EXPECT_FALSE(f.optParam(1)->isChecked());
    EXPECT_EQ(f.lblResult()->text(), "The affected volume is:");
    EXPECT_EQ(calculate(0), label("200", "700"));
    EXPECT_EQ(captions, std::vector<std::string>{"Reading data from NLO, please wait ..."});
    // Again: the same result; the temperature went to the store under number 1.
    EXPECT_EQ(calculate(0), label("200", "700"));
    EXPECT_EQ(results::RVB_Directory[0], 1.0f);
    EXPECT_TRUE(ui.of_kind("error").empty());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CalcAreaWindow, EqualValuesAndTheRangeMidpoint) {
    const auto measure = [](std::vector<float> values) {
        VbArray<float, 3> a({1, 1}, {1, 2}, {1, 2});
        std::copy(values.begin(), values.end(), a.data());
        return viewers::Measure_Affected_Volume(a, {0, 10, 20});
    };
    // All equal: everything below, the whole volume.
    auto v = measure({7, 7, 7, 7});
    EXPECT_EQ(v.above, 0.0f);
    EXPECT_EQ(v.below, 5 * 4 * 30 + 5 * 2 * 30.0f);
    // 10 to 30: threshold 20 whatever lies between; a value equal to it counts below.
    v = measure({10, 20, 30, 29});
    EXPECT_EQ(v.above, 5 * 4 * 20 + 5 * 2 * 20.0f);
    EXPECT_EQ(v.below, 5 * 2 * 10 + 5 * 4 * 10.0f);
    EXPECT_EQ(viewers::Affected_Volume_Text({0.5f, 12345678.0f}), label(".5", "1.234568E+07"));
}

TEST_F(CalcAreaWindow, TracerMeasuresTheFirstTracerBlockPastTheComponents) {
    // One chemical component (its block comes first), then two tracers.
    file("demo.nlo", "# ANZSUBS\n 3\n# ANZCHEM\n 1\n"
                     "# CONC           1\n4*7\n"
                     "# CONC           2\n10 10\n30 10\n"
                     "# CONC           3\n30 10\n10 10\n");
    // Tracer 1's 30 is in layer 1, row 2: 5 x 2 x 10.
    EXPECT_EQ(calculate(1), label("100", "800"));
    EXPECT_EQ(results::RVB_Directory[0], 10.0f);
}

TEST_F(CalcAreaWindow, RefusalsAndFailures) {
    file("demo.nlo", "# ANZSUBS\n 1\n# ANZCHEM\n 1\n# CONC           1\n4*7\n# TEMP\n30 10\n10 10\n");
    // No option chosen.
    EXPECT_EQ(calculate(-1), "The affected volume is:");
    auto m = ui.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "Choose parameter to be tested.");
    EXPECT_EQ(m[0].title, "Complete input");
    EXPECT_EQ(m[0].icon, MsgIcon::Information);
    // A file without tracers reads nothing.
    EXPECT_EQ(calculate(1), "The affected volume is:");
    EXPECT_EQ(ui.messages().back(), "The result file holds no tracer.");
    EXPECT_TRUE(captions.empty());
    // A missing layer file after the read goes to the error dialog; the window stays.
    std::filesystem::remove(dir / "demo.l");
    ui.answer(2);
    EXPECT_EQ(calculate(0), "The affected volume is:");
    EXPECT_EQ(errors(), std::vector<int>{53});
    EXPECT_TRUE(viewers::CalcArea_Form().isVisible());
    // A read the user leaves measures zeros, not the array of the last calculation.
    file("demo.l", "2\r\n0\r\n0\r\n10\r\n20\r\n");
    EXPECT_EQ(calculate(0), label("200", "700"));
    file("demo.nlo", "# ANZSUBS\n 0\n");
    ui.answer(2);
    EXPECT_EQ(calculate(0), label("0", "900"));
    EXPECT_EQ(errors(), (std::vector<int>{53, 62}));
}

TEST_F(CalcAreaWindow, VerticalSectionsPairTheSecondAxisWithSectionsAndTheThirdWithRows) {
    column_model(1);
    // Blocks by row (2 then 1), in each the sections from the last: the 30 is section 1, row 2.
    file("demo.nlo", "# TEMP\n10 30\n10 10\n");
    EXPECT_EQ(calculate(0), label("100", "800"));
}

} // namespace
} // namespace qx::test
