// The mass-balance boundary window FloWeiPa: its table and lists, the restore from ".fwp", the face
// areas of the boundary cells, the heading question, the import's refusals and the import itself.

#include "viewer_fixture.h"

#include "core/companion/observation_file.h"
#include "core/formats/ttc_file.h"
#include "platform/qt/unbound_table.h"
#include "platform/text_file.h"
#include "viewers/balance_boundary.h"
#include "viewers/qt/flo_wei_pa.h"

#include <QComboBox>
#include <QPalette>
#include <QPushButton>

namespace qx::test {
namespace {

// A 3 x 2 grid of two layers (1 m and 3 m); points 1, 3 and 4 active, 2 not.
struct FloWeiPaWindow : ResultsFixture {
    void SetUp() override {
        ResultsFixture::SetUp();
        core::Set_Model_Paths((dir / "demo.qx1").string());
        grid(3, 2, 2);
        auto& s = core::state();
        s.Dimension_Geometry(3, 2);
        const float delr[] = {10, 20, 30}, delc[] = {4, 6};
        for (int c = 1; c <= 3; ++c)
            s.DELR(c) = delr[c - 1];
        for (int r = 1; r <= 2; ++r)
            s.DELC(r) = delc[r - 1];
        s.Grid_Left = 0;
        s.Grid_Top = 100;
        point(1, 25, 95, 1, true, "P1");
        point(2, 5, 95, 1, false, "P2");
        point(3, 5, 93, 2, true, "P3");
        point(4, 35, 91, 2, true, "P4");
        core::Write_Observation_File();
        file("demo.l", "2\r\n0\r\n0\r\n1\r\n3\r\n");
        hooks().show_progress_window = [](const std::string&, int, int) {};
        hooks().set_progress_window_value = [](double) {};
        hooks().progress_window_value = [] { return 0.0; };
        hooks().hide_progress_window = [] {};
    }
    void TearDown() override {
        viewers::Unload_FloWeiPa();
        ResultsFixture::TearDown();
    }
    void point(int n, float x, float y, int layer, bool active = true, const std::string& name = "") {
        monitoring_point(n, x, y, layer, active, name);
    }
    std::vector<std::string> row(viewers::FloWeiPa& f, int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < 10; ++c)
            cells.push_back(f.cell(r, c).toStdString());
        return cells;
    }
    std::vector<bool> ticks(viewers::FloWeiPa& f) {
        return {f.used(0), f.used(1), f.used(2), f.used(3), f.used(4)};
    }
    // A monitoring file of three headers and the given records.
    void monitoring(const std::string& number, const std::vector<std::string>& records) {
        std::string t = "h1\r\nh2\r\nh3";
        for (const auto& r : records)
            t += "\r\n" + r;
        file("demo." + number, t);
    }
};

TEST_F(FloWeiPaWindow, ListsThePointsAndStartsWithoutAChoice) {
    viewers::Show_FloWeiPa();
    auto& f = viewers::FloWeiPa_Form();
    EXPECT_EQ(f.windowTitle(), "Mass Balance Boundary");
    EXPECT_FALSE(f.isModal());
    EXPECT_EQ(&f, &viewers::FloWeiPa_Form());
    using V = std::vector<std::string>;
    EXPECT_EQ(row(f, 0), (V{"0", "P1      ", "1", "2", "2", "1", "25", "95", "xxx", "001"}));
    EXPECT_EQ(row(f, 1), (V{"0", "P2      ", "0", "1", "2", "1", "5", "95", "xxx", "-"}));
    EXPECT_EQ(row(f, 2), (V{"0", "P3      ", "1", "1", "2", "2", "5", "93", "xxx", "002"}));
    EXPECT_EQ(f.table()->column(3).background, QColor(0, 255, 255));
    EXPECT_EQ(f.table()->column(6).background, QColor(255, 192, 128));
    EXPECT_EQ(f.table()->column(0).kind, UnboundTable::Kind::Flag);
    // Only "Use" changes: a click ticks it, other cells open no editor.
    EXPECT_FALSE(f.table()->start_edit(0, 1, 'x'));
    f.table()->click_cell(2, 0);
    EXPECT_EQ(ticks(f), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(f.cell(2, 0), "-1");
    // No ".fwp": no chart, no direction; the mode list starts at "[mmol/L]".
    EXPECT_FALSE(f.ViewGraph()->isEnabled());
    EXPECT_EQ(f.ChParameter(1)->currentIndex(), -1);
    EXPECT_EQ(f.ChParameter(1)->placeholderText(), "Choose");
    // "Choose" is drawn in the list's own text colour, as a list with no pick yet, not greyed.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QPalette& p = f.ChParameter(1)->palette();
        EXPECT_EQ(p.color(group, QPalette::PlaceholderText), p.color(group, QPalette::ButtonText));
    }
    EXPECT_EQ(f.ChParameter(0)->currentIndex(), -1);
    EXPECT_EQ(f.ChParameter(2)->currentText(), "[mmol/L]");
    EXPECT_EQ(core::state().Graph_Parameter, -1);
    // Without transport the parameter list holds "Water" alone; choosing it selects the flow mode.
    ASSERT_EQ(f.ChParameter(0)->count(), 1);
    f.ChParameter(0)->setCurrentIndex(0);
    EXPECT_EQ(f.ChParameter(2)->currentText().toStdString(), "[m³/day]");
}

TEST_F(FloWeiPaWindow, TracersAreOfferedWheneverTransportIsOn) {
    core::Data_Status(10, 7) = 2; // not 0 and not 1
    core::Tracer_Table table{};
    table[0].Active = table[2].Active = -1;
    core::Write_Ttc_File(dir / "demo.ttc", table);
    auto& f = viewers::FloWeiPa_Form();
    QStringList items;
    for (int i = 0; i < f.ChParameter(0)->count(); ++i)
        items << f.ChParameter(0)->itemText(i);
    EXPECT_EQ(items, (QStringList{"Tracer 1", "Tracer 3", "Water"}));
    f.ChParameter(2)->setCurrentIndex(1);
    f.ChParameter(0)->setCurrentIndex(1); // a tracer leaves the mode alone
    EXPECT_EQ(f.ChParameter(2)->currentText(), "[mol]");
    f.ChParameter(0)->setCurrentIndex(2);
    EXPECT_EQ(f.ChParameter(2)->currentIndex(), 2);
}

TEST_F(FloWeiPaWindow, RestoresTheBoundaryAndTheDirectionFromTheBalanceFile) {
    file("demo.fwp", (dir / "demo").string() + "\r\n002,003,\r\nY - axis->t,dt,q,\r\n 1  .5  2 ");
    auto& f = viewers::FloWeiPa_Form();
    EXPECT_EQ(ticks(f), (std::vector<bool>{false, false, true, true, false}));
    EXPECT_EQ(f.ChParameter(1)->currentText(), "Y - axis");
    EXPECT_EQ(f.ChParameter(0)->currentIndex(), -1); // not restored
    EXPECT_TRUE(f.ViewGraph()->isEnabled());
    EXPECT_EQ(core::state().Graph_Parameter, -1);

    // A data line short of its values: the error dialog, nothing restored.
    viewers::Unload_FloWeiPa();
    file("demo.fwp", (dir / "demo").string() + "\r\n002,\r\nX - axis->t,dt,q,\r\n 1 ");
    auto& g = viewers::FloWeiPa_Form();
    EXPECT_EQ(errors(), std::vector<int>{62});
    EXPECT_EQ(ticks(g), std::vector<bool>(5, false));
    EXPECT_EQ(g.ChParameter(1)->currentIndex(), -1);
}

TEST_F(FloWeiPaWindow, FaceAreasOnBothGridKinds) {
    // Cell (2, 1, 2): DELR 20, DELC 4, thickness of layer (section) 2 is 3.
    const std::vector<float> t{0, 1, 3};
    const struct {
        int orientation, direction;
        double area;
    } cases[] = {
        {0, 0, 4 * 3},  {0, 1, 20 * 3}, {0, 2, 20 * 4}, // horizontal: dy DELC, dz thickness
        {1, 0, 4 * 3},  {1, 1, 20 * 4}, {1, 2, 20 * 3}, // vertical section: dy thickness, dz DELC
        {2, 1, 20 * 4},                                 // cylindrical as vertical
    };
    for (const auto& c : cases) {
        core::Data_Status(2, 5) = static_cast<std::int16_t>(c.orientation);
        EXPECT_EQ(viewers::Face_Area(2, 1, 2, c.direction, t), c.area) << c.orientation << " " << c.direction;
    }
    EXPECT_EQ(error_of([&] { viewers::Face_Area(2, 1, 3, 0, t); }), 9);

    // The boundary from ticked rows, in row order, the layer file read once.
    core::Data_Status(2, 5) = 0;
    core::state().Balance_Points.redim({1, 100});
    const std::vector<viewers::Boundary_Row> rows{
        {false, "A", 1, 1, 1, "001"}, {true, "B", 3, 2, 1, "002"}, {true, "C", 2, 1, 2, "003"}};
    EXPECT_EQ(viewers::Get_Balance_Boundary(rows, 1), 2);
    const auto& p = core::state().Balance_Points;
    EXPECT_EQ(p(1).Point_Name, "B");
    EXPECT_EQ(p(1).File_No, "002");
    EXPECT_EQ(p(1).Cell_I, 3);
    EXPECT_EQ(p(1).Face_Area, 30.0 * 1);
    EXPECT_EQ(p(2).Face_Area, 20.0 * 3);
}

TEST_F(FloWeiPaWindow, HeadingQuestionTicksTheActivePointsOrClearsAll) {
    auto& f = viewers::FloWeiPa_Form();
    f.table()->click_cell(1, 0); // point 2, inactive, ticked
    ui.answer(MsgAnswer::Yes);
    f.table()->click_header(0);
    EXPECT_EQ(ticks(f), (std::vector<bool>{true, true, true, true, false}));
    const auto m = ui.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "You want to check (Yes) / uncheck (No) all 'active' Monitoring Points?");
    EXPECT_EQ(m[0].title, "Use Monitoring Points");
    EXPECT_EQ(m[0].buttons, MsgButtons::YesNoCancel);
    ui.answer(MsgAnswer::Cancel);
    f.table()->click_header(0);
    EXPECT_EQ(ticks(f), (std::vector<bool>{true, true, true, true, false}));
    ui.answer(MsgAnswer::No);
    f.table()->click_header(0);
    EXPECT_EQ(ticks(f), (std::vector<bool>(5, false)));
    // Other headings ask nothing.
    f.table()->click_header(3);
    EXPECT_EQ(ui.of_kind("message").size(), 3u);
}

TEST_F(FloWeiPaWindow, ImportAndChartRefusals) {
    auto& f = viewers::FloWeiPa_Form();
    const auto last = [&] {
        const auto m = ui.of_kind("message");
        return m.empty() ? std::string() : m.back().title + ": " + m.back().text;
    };
    f.Import_Click();
    EXPECT_EQ(last(), "Import Simulation Data: Choose Direction for Mass Balance Calculation");
    f.ChParameter(1)->setCurrentIndex(1);
    f.Import_Click();
    EXPECT_EQ(last(), "Import Simulation Data: Choose Monitoring Points for Mass Balance Calculation");
    // Point 1 has its file, point 3 (002) has none.
    monitoring("001", {"1 0 0 0 1 0 0 0 0 0 0"});
    f.table()->click_cell(0, 0);
    f.table()->click_cell(2, 0);
    f.Import_Click();
    EXPECT_EQ(last(),
              "Import Simulation Data: Chosen Monitoring File demo.002 not available.\n\rCheck table again");
    // A ticked point without monitoring file names "-".
    f.table()->click_cell(2, 0);
    f.table()->click_cell(1, 0);
    f.Import_Click();
    EXPECT_EQ(last(),
              "Import Simulation Data: Chosen Monitoring File demo.- not available.\n\rCheck table again");
    EXPECT_EQ(ui.beeps(), 4);
    EXPECT_FALSE(std::filesystem::exists(dir / "demo.fwp"));
    for (const auto& m : ui.of_kind("message"))
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);

    f.ViewGraph_Click();
    EXPECT_EQ(last(), "Show Mass Balance: Choose a parameter for which you want to see the data.");
    f.ChParameter(0)->setCurrentIndex(0);
    f.ChParameter(2)->setCurrentIndex(-1);
    f.ViewGraph_Click();
    EXPECT_EQ(last(), "Show Mass Balance: Choose a mode with which you want to see the data.");

    // A text written to "Use" as the table writes it: a decimal comma is refused, named, and the
    // cell keeps what it held.
    struct Written {
        const char* text;
        const char* stored; // nullptr: refused
    };
    const Written cases[] = {
        {"1,5", nullptr}, {" -1 ,25", nullptr}, {"1.5", "1.5"}, {"12.5 m", "12.5"}, {"0", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string before = row(f, 3)[0];
        const std::size_t shown = ui.of_kind("message").size();
        UnboundTable::UpdateRequest r{3, 0, QString::fromUtf8(c.text)};
        f.table()->before_update(r);
        if (!r.cancel) f.table()->after_update(r.row, r.col, r.text);
        if (c.stored) {
            EXPECT_FALSE(r.cancel);
            EXPECT_EQ(row(f, 3)[0], c.stored);
            EXPECT_EQ(ui.of_kind("message").size(), shown);
        } else {
            EXPECT_TRUE(r.cancel && r.revert);
            EXPECT_EQ(row(f, 3)[0], before);
            EXPECT_EQ(last(),
                      std::string("Message: Use: \"") + c.text +
                          "\" is not a number; use a point as the decimal sign and no thousands separator.");
        }
    }
}

// An active point outside the grid has a file number and may have its file, but no cell: it is
// refused like a missing file, and nothing is imported.
TEST_F(FloWeiPaWindow, ATickedPointWithoutACellIsRefused) {
    point(5, 500, 95, 1, true, "OUT");
    core::Write_Observation_File();
    auto& f = viewers::FloWeiPa_Form();
    ASSERT_EQ(row(f, 4)[3], "0");
    const std::string file_no = row(f, 4)[9];
    ASSERT_NE(file_no, "-");
    monitoring(file_no, {"1 0 0 0 1 0 0 0 0 0 0"});
    monitoring("001", {"1 0 0 0 1 0 0 0 0 0 0"});
    f.ChParameter(1)->setCurrentIndex(0);
    f.table()->click_cell(0, 0);
    f.table()->click_cell(4, 0);
    f.Import_Click();
    const auto m = ui.of_kind("message");
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().text,
              "Chosen Monitoring File demo." + file_no + " not available.\n\rCheck table again");
    EXPECT_TRUE(ui.of_kind("error").empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "demo.fwp"));
}

TEST_F(FloWeiPaWindow, ImportWritesTheBalanceAndHoldsACloseUntilItEnds) {
    auto& f = viewers::FloWeiPa_Form();
    monitoring("001", {"1 0 0 0 2 0 0 0 0 0 0", "2 0 0 0 2 0 0 0 0 0 0"});
    monitoring("002", {"1 0 0 0 1 0 0 0 0 0 0", "2 0 0 0 1 0 0 0 0 0 0"});
    f.table()->click_cell(0, 0);
    f.table()->click_cell(2, 0);
    f.ChParameter(1)->setCurrentIndex(1);
    // A close asked for while the import runs waits for its end.
    bool asked = false, disabled = false;
    hooks().set_progress_window_value = [&](double) {
        if (asked) return;
        asked = true;
        disabled = !f.Import()->isEnabled();
        f.Exit_Click();
        EXPECT_TRUE(viewers::FloWeiPa_Loaded());
    };
    f.Import_Click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(f.Boundary_Count, 2);
    ASSERT_TRUE(std::filesystem::exists(dir / "demo.fwp"));
    const auto lines = read_lines(read_bytes(dir / "demo.fwp"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "001,002,");
    EXPECT_EQ(lines[2], "Y - axis->t,dt,q,");
    // Closed once the import ended; the boundary list went with it.
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(core::state().Balance_Points.ubound(), 1);
}

} // namespace
} // namespace qx::test
