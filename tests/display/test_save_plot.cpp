// File > Save Plot As: the dialog's presets and checks, the order of a DXF and an HPGL plot with the
// search colouring, the bitmap, and failures that keep the old file.

#include "display_fixture.h"

#include "display/output/qt/save_plot.h"
#include "platform/qt/canvas_widget.h"
#include "platform/qt/modal.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <sstream>

#ifndef QX_PLOT_SAMPLES
#define QX_PLOT_SAMPLES ""
#endif

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

constexpr std::int32_t kRed = 0x0000FF, kBlue = 0xFF0000;

struct SavePlot : DisplayFixture {
    TempDir dir;
    bool world_checked = false;
    std::vector<int> helps;

    void SetUp() override {
        DisplayFixture::SetUp();
        core::Init_Color_Palette();
        Hooks& h = hooks();
        h.menu_checked = [this](const std::string& n) {
            return n == "options_display_mode_global" && world_checked;
        };
        // The worksheet is loaded; each question of the zone painter for it marks where it ran.
        h.worksheet_loaded = [this] {
            surface->mark("Draw_Zones");
            return true;
        };
        h.Call_Help = [this](int n) { helps.push_back(n); };
        // A model of 2 x 2 cells (10 x 5 each): one value a cell, the cell (2, 2) inactive.
        grid({10, 10}, {5, 5});
        local_view(20, 10);
        auto& s = state();
        s.Model_Path_Name = (dir / "Model.qx1").string();
        s.Current_Layer = 1;
        s.Editor_State = 1;
        s.Show_Mesh = -1;
        s.Color_Mesh = 0;
        s.Layer_Data.redim({0, 2}, {0, 2}, {1, 1});
        s.Layer_Data(1, 1, 1) = 1.5f; // both rows hold it: row 1 (red) wins
        s.Layer_Data(2, 1, 1) = 3;    // row 2 only (blue)
        s.Layer_Data(1, 2, 1) = 10;   // no row
        s.Layer_Data(2, 2, 1) = 1;    // row 1, but inactive
        for (int c = 1; c <= 2; ++c)
            for (int r = 1; r <= 2; ++r)
                s.Display_Array_1(c, r) = (c == 2 && r == 2) ? 0 : 1;
        set_row(1, -1, 1, 2, kRed);
        set_row(2, -1, 0, 5, kBlue);
        set_row(3, 0, 0, 100, 0x00FF00); // not active
        s.Trace_Ignore_Inactive = -1;
        s.Trace_Slot = 0;
        s.Trace_Shown = -1;
        // A zone of one edge from (-20, 10) to (20, -10): in the local view the line from (-20, -10)
        // to (20, 10), clipped to (0, 0) to (20, 10); its one node lies outside the view.
        s.Edit_Integer_Values = -1;
        s.Show_Zones = 1;
        s.Zone_Count = 1;
        core::Zone_Record& z = s.Zone_Table(1);
        z.Node_Count = 1;
        z.Node_X(1) = -20;
        z.Node_Y(1) = 10;
        z.Node_X(2) = 20;
        z.Node_Y(2) = -10;
    }
    void TearDown() override {
        set_modal_handler(nullptr);
        DisplayFixture::TearDown();
    }
    static void set_row(int i, std::int16_t active, float lo, float hi, std::int32_t color) {
        auto& s = state();
        s.Trace_Active[std::size_t(i)] = active;
        s.Trace_Minimum[std::size_t(i)] = lo;
        s.Trace_Maximum[std::size_t(i)] = hi;
        s.Trace_Color[std::size_t(i)] = color;
    }

    // Answers the dialog: `act` works on it, then OK is clicked when `ok`.
    void answer_dialog(std::function<void(QDialog&)> act, bool ok = true) {
        set_modal_handler([act, ok](QDialog& d) {
            act(d);
            if (ok) d.findChild<QPushButton*>("SavePlotButton_0")->click();
            return d.result();
        });
    }
    void save_as(const std::string& format_index_and_name, int index = -1) {
        answer_dialog([&](QDialog& d) {
            if (index >= 0) d.findChild<QComboBox*>("save_format")->setCurrentIndex(index);
            d.findChild<QLineEdit*>("Save_file")->setText(QString::fromStdString(format_index_and_name));
        });
        Save_Plot_As();
    }
    static void keep_sample(const std::string& bytes, const char* name) {
        if (!*QX_PLOT_SAMPLES) return;
        std::filesystem::create_directories(QX_PLOT_SAMPLES);
        write_bytes(std::filesystem::path(QX_PLOT_SAMPLES) / name, bytes);
    }
};

// The entity types of a DXF file in order, each with its colour number when it has one.
std::vector<std::string> entities(const std::string& dxf) {
    std::vector<std::string> out;
    std::istringstream in(dxf);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (!code.empty() && code.back() == '\r') code.pop_back();
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (code == "  0") out.push_back(value);
        if (code == " 62" && !out.empty()) out.back() += value;
    }
    return out;
}

TEST_F(SavePlot, DxfHoldsZonesShadedCellsThenTheGridInOrder) {
    const std::string path = (dir / "plot.dxf").string();
    save_as(path, 0);
    const std::string bytes = read_bytes(path);
    keep_sample(bytes, "save_plot.dxf");
    // The zone in black, the cells (1, 1) red (row 1 wins over row 2) and (2, 1) blue, then the mesh
    // lines: three across and three down; (1, 2) matches no row, (2, 2) is inactive.
    const std::vector<std::string> expected = {"SECTION",   "LINE 178 ", "SOLID 10 ", "SOLID 170 ",
                                               "LINE 178 ", "LINE 178 ", "LINE 178 ", "LINE 178 ",
                                               "LINE 178 ", "LINE 178 ", "ENDSEC",    "EOF"};
    EXPECT_EQ(entities(bytes), expected) << bytes;
    // Cell (1, 1) is the rectangle (0, 0) to (10, 5), turned to y up at the grid's top edge.
    EXPECT_NE(bytes.find("SOLID\r\n  8\r\n0\r\n 62\r\n 10 \r\n 10\r\n 0\r\n 20\r\n 0\r\n 30\r\n0\r\n"
                         " 11\r\n 10\r\n 21\r\n 0\r\n 31\r\n0\r\n 12\r\n 0\r\n 22\r\n-5\r\n"),
              std::string::npos);
    auto& s = state();
    EXPECT_EQ(s.Plot_Output_Type, 0);
    EXPECT_EQ(s.Trace_Slot, 1); // 0 counts as the first value
    EXPECT_EQ(s.Plot_File_Name, path);
    // The status line showed the shading's text and came back; the pointer ends as the default.
    const auto has = [&](const std::string& t) {
        return std::find(status.begin(), status.end(), t) != status.end();
    };
    EXPECT_TRUE(has("text 0 4 Saving shaded Cells; Please Wait"));
    EXPECT_EQ(status.back().substr(0, 10), "visible 0 ");
    EXPECT_EQ(busy_pointers().back(), 0);
    // After the file the overlays and zones are drawn again on the worksheet.
    std::vector<std::string> marks;
    for (const auto& c : canvas.calls)
        if (c.rfind("mark Draw_Zones", 0) == 0 || c.rfind("mark Draw_DXF_Map", 0) == 0)
            if (marks.empty() || marks.back() != c) marks.push_back(c);
    EXPECT_EQ(marks, (std::vector<std::string>{"mark Draw_Zones", "mark Draw_DXF_Map", "mark Draw_Zones"}));
}

TEST_F(SavePlot, HpglInTheSameOrderAndWithoutShadingNoCells) {
    const std::string path = (dir / "plot.pgl").string();
    save_as(path, 1);
    const std::string bytes = read_bytes(path);
    keep_sample(bytes, "save_plot.pgl");
    // Plot scale 0.002: the zone in black, the red and the blue cell, the mesh in black, the trailer.
    EXPECT_EQ(bytes, "IN;VS10.0;SP1;\r\nFT 1;IP 0,0, 10000, 5000;\r\n"
                     "SP1;PU0,5000;PD10000,0;"
                     "SP5;PU0,5000;RA5000,2500;"
                     "SP2;PU5000,5000;RA10000,2500;"
                     "SP1;PU0,5000;PD0,0;PU5000,5000;PD5000,0;PU10000,5000;PD10000,0;"
                     "PU0,5000;PD10000,5000;PU0,2500;PD10000,2500;PU0,0;PD10000,0;"
                     "SP1;SP1;SP1;SP1;SP1;SP1;SP1;" // the cell painters choose their colours
                     "PU;SP0;");

    // Without the search colouring shown the file holds no filled cell.
    state().Trace_Shown = 0;
    save_as(path, 1);
    EXPECT_EQ(read_bytes(path).find("RA"), std::string::npos);
}

TEST_F(SavePlot, FirstActiveRowWhoseRangeHoldsTheValueDecides) {
    struct Case {
        float value;
        std::optional<std::int32_t> color;
    };
    const Case cases[] = {{1, kRed},  {2, kRed},     {1.5f, kRed},          {0, kBlue},
                          {5, kBlue}, {2.5f, kBlue}, {-0.1f, std::nullopt}, {5.1f, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(Trace_Cell_Color(c.value), c.color) << c.value;
    set_row(50, -1, 6, 7, 0x123456); // the last row counts too
    EXPECT_EQ(Trace_Cell_Color(6.5f), 0x123456);
}

TEST_F(SavePlot, ProgressMovesInStepsOfFiveUpToAHundred) {
    auto& s = state();
    std::vector<float> widths(333, 1.0f);
    grid(widths, {1});
    s.Layer_Data.redim({0, 333}, {0, 1}, {1, 1});
    s.Trace_Ignore_Inactive = 0;
    Draw_Trace_Cells();
    std::vector<int> values;
    for (const auto& c : ui.of_kind("progress"))
        values.push_back(c.value);
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), -1); // hidden at the end
    for (std::size_t i = 1; i + 1 < values.size(); ++i) {
        EXPECT_GE(values[i], values[i - 1] + 5);
        EXPECT_LE(values[i], 100);
    }
    EXPECT_EQ(values[values.size() - 2], 100);
}

TEST_F(SavePlot, DialogPresetsByViewAndAFormatChangeRebuildsTheName) {
    auto& s = state();
    std::string file_text;
    bool list_enabled = true;
    int index = -1;
    const std::string stem = (dir / "Model").string();

    // Local view: DXF, the model stem with ".dxf"; another format replaces an edited name.
    answer_dialog(
        [&](QDialog& d) {
            auto* format = d.findChild<QComboBox*>("save_format");
            auto* file = d.findChild<QLineEdit*>("Save_file");
            index = format->currentIndex();
            list_enabled = format->isEnabled();
            file_text = file->text().toStdString();
            EXPECT_EQ(s.Plot_Format_Name, "DXF");
            file->setText("edited.txt");
            format->setCurrentIndex(1);
            EXPECT_EQ(file->text().toStdString(), stem + ".pgl");
            EXPECT_EQ(s.Plot_Format_Name, "HPGL");
            d.findChild<QPushButton*>("SavePlotButton_2")->click(); // help
            d.findChild<QPushButton*>("SavePlotButton_1")->click(); // cancel
        },
        false);
    Save_Plot_As();
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(list_enabled);
    EXPECT_EQ(file_text, stem + ".dxf");
    EXPECT_EQ(helps, std::vector<int>{19});
    EXPECT_EQ(s.Dialog_Cancelled, -1);
    EXPECT_FALSE(std::filesystem::exists(stem + ".pgl")); // cancel writes nothing

    // Real-world view: the bitmap only.
    world_checked = true;
    view_button = 15;
    answer_dialog(
        [&](QDialog& d) {
            auto* format = d.findChild<QComboBox*>("save_format");
            index = format->currentIndex();
            list_enabled = format->isEnabled();
            file_text = d.findChild<QLineEdit*>("Save_file")->text().toStdString();
            d.findChild<QPushButton*>("SavePlotButton_1")->click();
        },
        false);
    Save_Plot_As();
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list_enabled);
    EXPECT_EQ(file_text, stem + ".bmp");
    EXPECT_EQ(s.Plot_Format_Name, "BMP");
}

TEST_F(SavePlot, TheFileDialogSetsTheNameAndItsCancelKeepsIt) {
    hooks().Show_Browse = [] {}; // no qx.ini: the preferences are not asked for here
    const std::string chosen = (dir / "chosen.pgl").string();
    ui.answer(chosen).answer(std::string());
    std::vector<std::string> names;
    answer_dialog(
        [&](QDialog& d) {
            d.findChild<QComboBox*>("save_format")->setCurrentIndex(1);
            auto* file = d.findChild<QLineEdit*>("Save_file");
            d.findChild<QPushButton*>("SavePlotAs")->click();
            names.push_back(file->text().toStdString());
            d.findChild<QPushButton*>("SavePlotAs")->click(); // cancelled
            names.push_back(file->text().toStdString());
            d.findChild<QPushButton*>("SavePlotButton_1")->click();
        },
        false);
    Save_Plot_As();
    EXPECT_EQ(names, (std::vector<std::string>{chosen, chosen}));
    const auto saves = ui.of_kind("save");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].text, "Save Plot As");
}

TEST_F(SavePlot, OkRefusesAPathThatCannotBeWrittenAndLeavesAnExistingFile) {
    const std::string bad = (dir / "no" / "such" / "p.dxf").string();
    const std::string good = (dir / "old.dxf").string();
    write_bytes(good, "old");
    std::vector<std::string> after_ok;
    set_modal_handler([&](QDialog& d) {
        auto* file = d.findChild<QLineEdit*>("Save_file");
        file->setText(QString::fromStdString(bad));
        d.findChild<QPushButton*>("SavePlotButton_0")->click();
        after_ok.push_back(d.result() == QDialog::Accepted ? "closed" : "open");
        file->setText(QString::fromStdString(good));
        d.findChild<QPushButton*>("SavePlotButton_0")->click();
        after_ok.push_back(read_bytes(good)); // OK does not empty the file
        return d.result();
    });
    state().Trace_Shown = 0;
    Save_Plot_As();
    EXPECT_EQ(after_ok, (std::vector<std::string>{"open", "old"}));
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"The file " + bad + " cannot be written."});
    EXPECT_EQ(ui.of_kind("message").front().icon, MsgIcon::Exclamation);
    EXPECT_EQ(entities(read_bytes(good)).front(), "SECTION"); // then the plot replaced it
}

TEST_F(SavePlot, AFailedWriteKeepsTheOldFileRestoresTheStatusLineAndIsReported) {
    const std::string path = (dir / "old.dxf").string();
    write_bytes(path, "old plot");
    // Every cell shaded: far more than the size limit lets through.
    auto& s = state();
    std::vector<float> widths(100, 1.0f);
    grid(widths, widths);
    local_view(100, 100);
    s.Layer_Data.redim({0, 100}, {0, 100}, {1, 1});
    s.Trace_Ignore_Inactive = 0;
    set_row(1, -1, -1, 1, kRed);
    answer_dialog(
        [&](QDialog& d) { d.findChild<QLineEdit*>("Save_file")->setText(QString::fromStdString(path)); });
    {
        FileSizeLimit limit(64 * 1024);
        Save_Plot_As();
    }
    EXPECT_EQ(read_bytes(path), "old plot");
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1); // no temporary file is left
    EXPECT_EQ(s.Plot_Output_Type, 0);
    EXPECT_EQ(plot_device().Plot_File_Number, 0);
    // Fields 0 to 3 shown again, field 4 and the meter hidden, the default pointer.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(std::find(status.rbegin(), status.rend(), "visible 0 " + std::to_string(i) + " 1"),
                  status.rend());
    const auto last4 = std::find_if(status.rbegin(), status.rend(),
                                    [](const std::string& t) { return t.rfind("visible 0 4 ", 0) == 0; });
    ASSERT_NE(last4, status.rend());
    EXPECT_EQ(*last4, "visible 0 4 0");
    EXPECT_EQ(ui.of_kind("progress").back().value, -1);
    EXPECT_EQ(busy_pointers().back(), 0);
    // The worksheet is drawn as after a success, then the error is reported.
    const auto last_mark = std::find_if(canvas.calls.rbegin(), canvas.calls.rend(),
                                        [](const std::string& c) { return c.rfind("mark ", 0) == 0; });
    ASSERT_NE(last_mark, canvas.calls.rend());
    EXPECT_EQ(*last_mark, "mark Draw_Zones");
    ASSERT_EQ(ui.messages().size(), 1u);
    const std::string message = ui.messages().front();
    EXPECT_NE(message.find("file_save_plot_as"), std::string::npos) << message;
    EXPECT_NE(message.find("57"), std::string::npos) << message;
}

TEST_F(SavePlot, TheBitmapIsTheWorksheetPictureAtItsSize) {
    CanvasWidget widget;
    widget.resize(120, 80);
    widget.set_scale(0, 0, 20, 10);
    widget.box(0, 0, 10, 5, kRed, true); // persistent
    widget.settings.persistent = false;
    widget.box(10, 5, 20, 10, kBlue, true); // on the screen only: not in the bitmap
    widget.settings.persistent = true;
    surface = &widget;
    world_checked = true;
    const std::string path = (dir / "plot.bmp").string();
    write_bytes(path, "old");
    answer_dialog(
        [&](QDialog& d) { d.findChild<QLineEdit*>("Save_file")->setText(QString::fromStdString(path)); });
    Save_Plot_As();
    QImage bmp;
    ASSERT_TRUE(bmp.load(QString::fromStdString(path), "BMP"));
    EXPECT_EQ(bmp.size(), QSize(120, 80));
    EXPECT_EQ(read_bytes(path).substr(0, 2), "BM");
    EXPECT_EQ(bmp.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(bmp.pixel(110, 70), qRgb(255, 255, 255));
    surface = &canvas;

    // A bitmap that cannot be written is reported with 75 and leaves the old file.
    EXPECT_EQ(error_of([&] { Save_Worksheet_Bitmap((dir / "no" / "x.bmp").string()); }), 75);
}

TEST_F(SavePlot, TheDxfLoadsInAnOutsideReader) {
    const std::string path = (dir / "plot.dxf").string();
    save_as(path, 0);
    const char* script = "import sys\n"
                         "from ezdxf import recover\n"
                         "doc, auditor = recover.readfile(sys.argv[1])\n"
                         "msp = doc.modelspace()\n"
                         "print(len(auditor.errors), len(msp.query('SOLID')), len(msp.query('LINE')))\n";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, QString::fromStdString(path)});
    if (!py.waitForFinished(60000) || py.exitStatus() != QProcess::NormalExit) GTEST_SKIP() << "no python3";
    const std::string err = py.readAllStandardError().toStdString();
    if (err.find("No module named") != std::string::npos) GTEST_SKIP() << "no ezdxf";
    ASSERT_EQ(py.exitCode(), 0) << err;
    EXPECT_EQ(py.readAllStandardOutput().trimmed().toStdString(), "0 2 7");
}

TEST_F(SavePlot, TheHpglRendersInAnOutsideReader) {
    if (!std::filesystem::exists("/usr/bin/hp2xx")) GTEST_SKIP() << "no hp2xx";
    const std::string path = (dir / "plot.pgl").string();
    save_as(path, 1);
    QProcess hp;
    hp.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    hp.start("/usr/bin/hp2xx", {"-q", "-m", "eps", "-f", QString::fromStdString((dir / "plot.eps").string()),
                                QString::fromStdString(path)});
    ASSERT_TRUE(hp.waitForFinished(60000));
    EXPECT_EQ(hp.exitCode(), 0) << hp.readAllStandardError().toStdString();
    EXPECT_GT(std::filesystem::file_size(dir / "plot.eps"), 0u);
}

} // namespace
} // namespace qx::test
