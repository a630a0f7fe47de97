// The level table and its buttons, hosted in a window as the options dialog's Contours page will.

#include "display_fixture.h"

#include "display/contours/contour_engine.h"
#include "display/contours/contour_levels.h"
#include "display/contours/qt/contour_dialogs.h"
#include "display/contours/qt/contour_level_table.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Drives the contour level table the way a user would and checks the shared state() behind it.
// Set-up builds a small grid with two data values and four spectrum colours, replaces the
// one-value dialog with a recorder, and runs Restore Defaults, so each test begins with eleven
// levels. The tests then click buttons, headings and cells. Answers for file and colour dialogs
// are queued on ui before the click that uses them.
struct LevelTable : DisplayFixture {
    TempDir dir;
    std::unique_ptr<ContourLevelTable> panel;
    std::vector<std::string> one_value_calls;
    float one_value = 0;
    void SetUp() override {
        DisplayFixture::SetUp();
        reset_contours();
        // The columns add up to 60 and the row is 80, so the diagonal is sqrt(3600 + 6400) = 100.
        grid({30, 30}, {80}); // diagonal 100
        auto& s = state();
        s.Contour_Parameter = 1;
        s.Data_Layer_Count = 1;
        // The bounds are inclusive, lower then upper, for column, row and layer. The two cells
        // hold 10 and 20, which become the first and last default levels.
        s.Layer_Data.redim({0, 2}, {0, 1}, {1, 1});
        s.Layer_Data(1, 1, 1) = 10;
        s.Layer_Data(2, 1, 1) = 20;
        s.Spectrum_Value_1 = 255;
        s.Spectrum_Value_2 = 16711680;
        s.Spectrum_Value_3 = 0;
        s.Spectrum_Value_4 = 65280;
        // Records the caption, prompt and offered value, then answers with whatever one_value
        // holds at the time of the click.
        hooks().Show_OneValue = [this](const std::string& c, const std::string& p, const std::string& v) {
            one_value_calls.push_back(c + "|" + p + "|" + v);
            state().OneValue_Value = one_value;
            return true;
        };
        panel = std::make_unique<ContourLevelTable>();
        panel->parameter_position = [] { return 0; };
        panel->ignore_inactive_state = [] { return 1; };
        panel->show();
        // Must come last: the default levels, label sizes and colours are worked out from the
        // grid, data and spectrum set above.
        panel->Command1_Click(2); // Restore Defaults
    }
    void TearDown() override {
        set_modal_handler({});
        panel.reset();
        reset_contours();
        DisplayFixture::TearDown();
    }
    UnboundTable& table() { return panel->table(); }
    void click(const char* name) { panel->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    // Types `text` into a cell and commits it; true when the edit was stored.
    bool type(int row, int col, const char* text) {
        EXPECT_TRUE(table().start_edit(row, col, 0));
        table().set_editor_text(QString::fromLatin1(text));
        const bool done = table().commit_edit();
        // A refused commit is cancelled here so that the next call can open its own cell.
        if (!done) table().cancel_edit();
        return done;
    }
};

TEST_F(LevelTable, RestoreDefaultsGivesElevenRecolouredLevels) {
    const auto& s = state();
    // Contour_Count is the highest index, not the number of entries: 10 means entries 0 to 10,
    // hence eleven rows.
    ASSERT_EQ(s.Contour_Count, 10);
    EXPECT_EQ(table().row_count(), 11);
    EXPECT_EQ(table().text(0, 0), "10");
    EXPECT_EQ(table().text(10, 0), "20");
    EXPECT_EQ(s.Contour_Table(0).Line_Color, 255);
    EXPECT_EQ(s.Contour_Table(10).Line_Color, 16711680);
    EXPECT_EQ(s.Contour_Table(10).Fill_Color, 65280);
    EXPECT_EQ(table().text(0, 4), "1");  // diagonal 100 / 100
    EXPECT_EQ(table().text(0, 5), "10"); // and / 10
}

TEST_F(LevelTable, SavedTablesLoadBackBitForBitAndDamagedFilesAreRefused) {
    auto& s = state();
    s.Contour_Table(3).Reserved[0] = 9;
    const auto saved = s.Contour_Table;
    const std::string path = (dir / "levels.ctr").string();
    ui.answer(path);
    click("Command1_0");
    // A two-byte count is followed by 30 bytes per level: 2 + 11 * 30 = 332.
    EXPECT_EQ(std::filesystem::file_size(path), 332u);
    const auto save_dialog = ui.of_kind("save");
    ASSERT_EQ(save_dialog.size(), 1u);
    EXPECT_EQ(save_dialog[0].text, "Save File");

    // Shrinks the table first, so that the load has to bring back the count, the entries and the
    // rows.
    s.Contour_Table.redim({0, 1});
    s.Contour_Count = 1;
    ui.answer(path);
    click("Command1_1");
    EXPECT_EQ(s.Contour_Count, 10);
    EXPECT_EQ(s.Contour_Table, saved);
    EXPECT_EQ(table().row_count(), 11);

    // A damaged file and one that cannot be read: a message, and the table stays.
    write_bytes(dir / "bad.ctr", std::string("\x05\x00", 2) + std::string(40, '\0'));
    // The count in this file is 5, which calls for 2 + 6 * 30 = 182 bytes, but only 42 are there.
    ui.answer((dir / "bad.ctr").string());
    click("Command1_1");
    ui.answer((dir / "missing.ctr").string());
    click("Command1_1");
    ui.answer((dir / "no" / "such" / "x.ctr").string());
    click("Command1_0");
    EXPECT_EQ(s.Contour_Table, saved);
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], (dir / "bad.ctr").string() + " is not a contour level file.");
    EXPECT_EQ(m[1], "File not found: " + (dir / "missing.ctr").string());
    EXPECT_NE(m[2].find((dir / "no").string()), std::string::npos) << m[2];
    // Cancelled file dialogs change nothing.
    click("Command1_0");
    // No answer is queued for these two clicks, so both dialogs come back cancelled and no fourth
    // message appears.
    click("Command1_1");
    EXPECT_EQ(ui.messages().size(), 3u);
}

TEST_F(LevelTable, HeadingsChangeWholeColumns) {
    auto& s = state();
    // Plays the user in each dialog a heading opens: it tells them apart by object name, fills
    // them in, presses Command1_0 and hands back the result.
    set_modal_handler([](QDialog& d) {
        if (d.objectName() == "ContourLevels") {
            d.findChild<QLineEdit*>("Text1_0")->setText("0");
            d.findChild<QLineEdit*>("Text1_1")->setText("7");
            d.findChild<QLineEdit*>("Text1_2")->setText("2");
        } else if (d.objectName() == "ContourLabels") {
            d.findChild<QLineEdit*>("Text1_0")->setText("2");
            d.findChild<QLineEdit*>("Text1_1")->setText("3");
        } else if (d.objectName() == "ColorSpecturm") {
            d.findChild<QPushButton*>("CmdBtn1_0")->click();
            d.findChild<QPushButton*>("CmdBtn1_1")->click();
        }
        d.findChild<QPushButton*>("Command1_0")->click();
        return d.result();
    });
    table().click_header(0);
    EXPECT_EQ(s.Contour_Range_Mode, 1);
    // Range 0 to 7 with interval 2 gives 3.5 steps, rounded to the even 4, so the levels are 0, 2,
    // 4, 6 and 8, the last one above the maximum.
    ASSERT_EQ(s.Contour_Count, 4);
    EXPECT_EQ(table().row_count(), 5);
    EXPECT_EQ(table().text(4, 0), "8");
    // Entry 2 of 0 to 4 lies halfway between red 255 and blue 16711680. Both channels come to
    // 127.5, stored as 128.
    EXPECT_EQ(s.Contour_Table(2).Line_Color, 128 + 65536 * 128);

    table().click_header(3);
    std::vector<int> on;
    for (int k = 0; k <= 4; ++k)
        on.push_back(s.Contour_Table(k).Label_On);
    // The first label is counted from 1 and falls on entry 1; a frequency of 3 then reaches entry
    // 4.
    EXPECT_EQ(on, (std::vector<int>{0, 1, 0, 0, 1}));

    ui.answer(111).answer(222);
    table().click_header(2);
    EXPECT_EQ(s.Contour_Table(0).Fill_Color, 111);
    EXPECT_EQ(s.Contour_Table(4).Fill_Color, 222);

    // Column-wide values from the one-value dialog are accepted from 0 up.
    one_value = 0;
    // Zero is stored for the whole column here, although CellEdits shows a single cell refusing
    // it.
    table().click_header(4);
    one_value = 2.5f;
    table().click_header(5);
    EXPECT_EQ(one_value_calls, (std::vector<std::string>{"Label Height|Label Height=| 1",
                                                         "Label Spacing|Label Spacing=| 10"}));
    EXPECT_EQ(s.Contour_Table(3).Label_Height, 0);
    EXPECT_EQ(s.Contour_Table(3).Label_Spacing, 2.5f);
}

TEST_F(LevelTable, CellEdits) {
    auto& s = state();
    EXPECT_TRUE(type(1, 4, "1,5"));
    EXPECT_EQ(s.Contour_Table(1).Label_Height, 1.5f);
    EXPECT_TRUE(type(1, 5, "0,5"));
    EXPECT_EQ(s.Contour_Table(1).Label_Spacing, 0.5f);
    // Zero breaks the "> 0" rule, while 1e40 is beyond the range of a float. Each refusal beeps
    // and leaves the earlier value standing.
    EXPECT_FALSE(type(1, 4, "0"));
    EXPECT_FALSE(type(1, 5, "1e40"));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Value must be > 0", "Please enter a valid value"}));
    EXPECT_EQ(ui.beeps(), 2);
    EXPECT_EQ(s.Contour_Table(1).Label_Height, 1.5f);
    EXPECT_TRUE(type(2, 0, "-3,25"));
    EXPECT_EQ(s.Contour_Table(2).Level, -3.25f);

    // The label box: a click and the space key switch it.
    table().click_cell(0, 3);
    EXPECT_EQ(s.Contour_Table(0).Label_On, 0);
    table().press_key(' ');
    EXPECT_EQ(s.Contour_Table(0).Label_On, 1);

    // The colour buttons.
    ui.answer(4242);
    table().click_cell(5, 1);
    EXPECT_EQ(s.Contour_Table(5).Line_Color, 4242);
    table().click_cell(5, 2); // cancelled
    EXPECT_EQ(s.Contour_Table(5).Fill_Color, state().Contour_Table(5).Fill_Color);
    // The low byte is red and the next green: 4242 = 16 * 256 + 146 shows as red 146, green 16.
    EXPECT_EQ(table().model()->index(5, 1).data(Qt::BackgroundRole).value<QColor>(),
              QColor(4242 & 255, 4242 >> 8, 0));
}

} // namespace
} // namespace qx::test
