// The log and balance chart View1D: log mode over a monitoring log ".cal" (points, parameters, the
// counts of line 2), balance mode over ".fwp" (the three modes), its titles, size and menu.

#include "viewer_fixture.h"

#include "core/state/state.h"
#include "platform/qt/modal.h"
#include "platform/qt/printer.h"
#include "platform/qt_charts/chart2d.h"
#include "viewers/qt/rewrite_window.h"
#include "viewers/qt/view1d.h"

#include <QAction>
#include <QDialog>

#include <filesystem>

namespace qx::test {
namespace {

struct Opened {
    std::string title;
    charts::Chart2D_Record chart;
    QSize size;
};

struct View1DChart : ResultsFixture {
    std::vector<Opened> opened;
    std::function<void(QDialog&)> act; // what the user does in the open chart

    void SetUp() override {
        ResultsFixture::SetUp();
        core::Set_Model_Paths((dir / "demo.qx1").string());
        viewers::ReWrite_Form(); // the log's caller, whose result file names the log
        ui.calls.clear();
        set_modal_handler([this](QDialog& d) {
            if (act) act(d);
            opened.push_back({d.windowTitle().toStdString(),
                              d.findChild<charts::Chart2D*>("Chart2D1")->record(), d.size()});
            return 0;
        });
    }
    void TearDown() override {
        set_modal_handler({});
        viewers::Unload_ReWrite();
        ResultsFixture::TearDown();
    }

    // A log of `points` points of `rows` data lines: field f of point p is 100p + f, the depth
    // (field 3) is the row number; `fields` values per line after `counts` on line 2.
    void log(int points, int rows, int fields, const std::string& counts) {
        std::string t = (dir / "demo").string() +
                        "\r\n12/13/26      23:00:00 I0, J0, Depth, Perm, Por, Density, "
                        "Head, Temp, Vx, Vy, Vz, Pres" +
                        counts + "\r\n";
        for (int p = 1; p <= points; ++p) {
            t += "Monitoring Point: P" + std::to_string(p) + "      \r\n";
            for (int r = 1; r <= rows; ++r) {
                t += " ";
                for (int f = 1; f <= fields; ++f)
                    t += " " + std::to_string(f == 3 ? r : 100 * p + f);
                t += "\r\n";
            }
        }
        file("demo.cal", t);
        for (int p = 1; p <= points; ++p)
            core::state().Monitor_Record(p) = "P" + std::to_string(p) + "      ";
    }
    const Opened& show_log(int point, int parameter) {
        core::state().Graph_Point = static_cast<std::int16_t>(point);
        core::state().Graph_Parameter = static_cast<std::int16_t>(parameter);
        viewers::Show_View1D(nullptr);
        return opened.back();
    }
    const Opened& show_balance(const viewers::View1D_Balance& b) {
        core::state().Graph_Parameter = -1;
        viewers::Show_View1D(nullptr, &b);
        return opened.back();
    }
};

std::vector<QPointF> points(const Opened& o) {
    return o.chart.series.empty() ? std::vector<QPointF>{} : o.chart.series[0].points;
}

TEST_F(View1DChart, LogModeDrawsTheChosenPointsParameterAgainstDepth) {
    log(3, 10, 15, ", 2*CONC, 1*MIN");
    struct Case {
        int parameter;
        const char* title;
        int field;
    };
    const Case cases[] = {{0, "Temperature [°C]", 8},
                          {2, "Pressure [MPa]", 12},
                          {5, "Permeability [m2]", 4},
                          {10, "Solute [mmol/L]", 14},
                          {11, "Mineral [mol/m3]", 15}};
    for (const Case& c : cases) {
        const Opened& o = show_log(2, c.parameter);
        EXPECT_EQ(o.title, "Parameter versus Depth");
        EXPECT_EQ(o.chart.header_text, "Monitoring Point: P2");
        EXPECT_EQ(o.chart.header_size, 11);
        EXPECT_EQ(o.chart.x_title, c.title);
        EXPECT_EQ(o.chart.y1_title, "Altitude [m]");
        EXPECT_EQ(o.chart.x_font, "Arial");
        EXPECT_EQ(o.chart.legend_size, 8);
        ASSERT_EQ(o.chart.series.size(), 1u);
        EXPECT_EQ(o.chart.series[0].name, "Parameter 1");
        std::vector<QPointF> expected;
        for (int r = 1; r <= 10; ++r)
            expected.emplace_back(200 + c.field, r);
        EXPECT_EQ(points(o), expected) << c.parameter;
    }
    EXPECT_EQ(opened.back().size, QSize(400, 466)); // 6000 x 7000 twips
    // The last point's last line ends the file.
    EXPECT_EQ(points(show_log(3, 0)).back(), QPointF(308, 10));
    EXPECT_TRUE(errors().empty());
}

TEST_F(View1DChart, LogCountsComeFromTheLogsSecondLine) {
    // 13 substances: 25 values per line, substance 13 is field 25.
    log(2, 4, 25, ", 13*CONC");
    const Opened& many = show_log(1, 9 + 12);
    EXPECT_EQ(many.chart.x_title, "Solute [mmol/L]");
    EXPECT_EQ(points(many).front(), QPointF(125, 1));
    // Without "*CONC" the values past the twelfth are minerals.
    log(1, 3, 14, "");
    const Opened& minerals = show_log(1, 10);
    EXPECT_EQ(minerals.chart.x_title, "Mineral [mol/m3]");
    EXPECT_EQ(points(minerals).front(), QPointF(114, 1));
    EXPECT_EQ(viewers::Read_Log_Counts(" I0, Pres, 2*CONC, 11*MIN").minerals, 11);
    EXPECT_TRUE(errors().empty());
}

TEST_F(View1DChart, LogFailuresGoToTheErrorDialog) {
    // A point without a heading runs past the end; a first point without data lines has none; a
    // line short of its counts fails.
    log(1, 2, 15, ", 2*CONC, 1*MIN");
    core::state().Monitor_Record(2) = "P9      ";
    show_log(2, 0);
    log(1, 0, 15, ", 2*CONC, 1*MIN");
    show_log(1, 0);
    log(1, 2, 14, ", 2*CONC, 1*MIN");
    show_log(1, 0);
    std::filesystem::remove(dir / "demo.cal");
    show_log(1, 0);
    EXPECT_EQ(errors(), (std::vector<int>{62, 9, 62, 53}));
    EXPECT_EQ(ui.of_kind("error")[0].title, "View1D.Get_Array");
    EXPECT_EQ(opened.size(), 4u); // the chart opens empty
    EXPECT_TRUE(points(opened.back()).empty());
}

TEST_F(View1DChart, BalanceModesAndTitles) {
    std::string t = "x\r\n001,\r\nY - axis->t,dt,q,H+,Na,";
    for (int r = 1; r <= 40; ++r)
        t += "\r\n " + std::to_string(r) + "  2  8  4  " + std::to_string(r);
    file("demo.fwp", t);
    struct Case {
        int parameter, mode;
        const char* mode_text;
        double first, last; // value at t = 1 and t = 40
    };
    const Case cases[] = {{0, 0, "[mmol/L]", 0.5, 0.5},
                          {0, 1, "[mol]", 4, 4},
                          {1, 1, "[mol]", 1, 40},
                          {1, 2, "[m³/day]", 4, 4}};
    for (const Case& c : cases) {
        const Opened& o =
            show_balance({c.parameter == 0 ? "H+" : "Na", c.parameter, "  Y - axis ", c.mode, c.mode_text});
        EXPECT_EQ(o.title, "Mass Balance Boundary");
        EXPECT_EQ(o.chart.header_text, "Mass Balance in direction of Y - axis");
        EXPECT_EQ(o.chart.x_title, "Time [days]");
        EXPECT_EQ(o.chart.y1_title.toStdString(),
                  std::string(c.parameter == 0 ? "H+ " : "Na ") + c.mode_text);
        const auto p = points(o);
        ASSERT_EQ(p.size(), 40u);
        EXPECT_EQ(p.front(), QPointF(1, c.first));
        EXPECT_EQ(p.back(), QPointF(40, c.last));
    }
    EXPECT_TRUE(errors().empty());
    // "Water" in moles has no column; a balance of its header alone has no points.
    show_balance({"Water", 2, "Y - axis", 1, "[mol]"});
    file("demo.fwp", "x\r\n001,\r\nY - axis->t,dt,q,");
    show_balance({"Water", 0, "Y - axis", 2, "[m³/day]"});
    EXPECT_EQ(errors(), (std::vector<int>{9, 9}));
    EXPECT_EQ(ui.of_kind("error")[0].title, "View1D.Get_MB_Array");
}

TEST_F(View1DChart, MenuPrintsAndExits) {
    log(1, 3, 15, ", 2*CONC, 1*MIN");
    // Without a printer the log goes into the model's "_log.pdf", whatever was printed before.
    auto pdf = dir / "chart.pdf";
    printer().set_output_file(QString::fromStdString(pdf.string()));
    if (!Printer::has_printer()) pdf = dir / "demo_log.pdf";
    int result = -1;
    act = [&](QDialog& d) {
        d.findChild<QAction*>("mnuPrint")->trigger();
        d.findChild<QAction*>("mnuExit")->trigger();
        result = d.result();
    };
    const Opened& o = show_log(1, 0);
    printer().set_output_file({});
    EXPECT_EQ(o.chart.prints, 1);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(errors().empty());
}

} // namespace
} // namespace qx::test
