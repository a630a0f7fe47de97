#include "common/table_keys.h"
#include "platform/qt/unbound_table.h"
#include "platform/scripted_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qx::UnboundTable;

// A table over three arrays: a number (text), a choice (value list) and a mark (flag).
struct UnboundTableTest : ::testing::Test {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    UnboundTable t;
    std::vector<std::string> value{"1", "2", "3"};
    std::vector<std::string> choice{"a", "b", "a"};
    std::vector<int> mark{0, -1, 0};
    std::vector<std::string> events;
    bool refuse_edit = false, refuse_update = false, revert = false;
    bool focus_out = false; // the refusal's message takes the focus from the editor

    void SetUp() override {
        t.set_columns({{"Value", UnboundTable::Kind::Text, {}},
                       {"Choice", UnboundTable::Kind::ValueList, {"a", "b"}},
                       {"Mark", UnboundTable::Kind::Flag, {}}});
        t.cell_text = [this](int r, int c) {
            if (c == 0) return QString::fromStdString(value[r]);
            if (c == 1) return QString::fromStdString(choice[r]);
            return QString::number(mark[r]);
        };
        t.before_edit = [this](int r, int c, int key, bool& cancel) {
            events.push_back("before_edit " + std::to_string(r) + "," + std::to_string(c) + " " +
                             std::to_string(key));
            cancel = refuse_edit;
        };
        t.before_update = [this](UnboundTable::UpdateRequest& q) {
            events.push_back("before_update " + q.text.toStdString());
            if (focus_out) {
                QWidget* editor = t.findChild<QWidget*>("cell_editor");
                emit t.itemDelegate()->commitData(editor);
                emit t.itemDelegate()->closeEditor(editor);
            }
            q.cancel = refuse_update;
            q.revert = revert;
        };
        t.after_update = [this](int r, int c, const QString& text) {
            events.push_back("after_update " + text.toStdString());
            if (c == 0) value[r] = text.toStdString();
            if (c == 1) choice[r] = text.toStdString();
            if (c == 2) mark[r] = text.toInt();
        };
        t.after_edit = [this](int r, int c) {
            events.push_back("after_edit " + std::to_string(r) + "," + std::to_string(c));
        };
        t.set_row_count(3);
        t.show();
    }
    using Events = std::vector<std::string>;
};

TEST_F(UnboundTableTest, ATypedCellEditRunsTheFourEventsInOrder) {
    ASSERT_TRUE(t.start_edit(1, 0, '7'));
    EXPECT_EQ(t.editor_text(), "7");
    t.set_editor_text("75");
    EXPECT_EQ(t.text(1, 0), "75");
    EXPECT_TRUE(t.commit_edit());
    EXPECT_EQ(events,
              (Events{"before_edit 1,0 55", "before_update 75", "after_update 75", "after_edit 1,0"}));
    EXPECT_EQ(value[1], "75");
    EXPECT_FALSE(t.editing());

    // A refused edit opens nothing; a refused update keeps the editor with its text.
    events.clear();
    refuse_edit = true;
    EXPECT_FALSE(t.start_edit(0, 0, 0));
    refuse_edit = false;
    ASSERT_TRUE(t.start_edit(0, 0, 0));
    t.set_editor_text("9");
    refuse_update = true;
    EXPECT_FALSE(t.commit_edit());
    EXPECT_TRUE(t.editing());
    EXPECT_EQ(t.editor_text(), "9");
    EXPECT_EQ(value[0], "1");
    // With revert the edit ends and the stored text shows again; after-edit still runs.
    revert = true;
    EXPECT_TRUE(t.commit_edit());
    EXPECT_FALSE(t.editing());
    EXPECT_EQ(t.text(0, 0), "1");
    EXPECT_EQ(events, (Events{"before_edit 0,0 0", "before_edit 0,0 0", "before_update 9", "before_update 9",
                              "after_edit 0,0"}));
}

TEST_F(UnboundTableTest, TypedKeysStartTextEditsOnlyAndFlagsSwitchWithoutAnEditor) {
    t.setCurrentIndex(t.model()->index(2, 0));
    t.press_key('4');
    ASSERT_TRUE(t.editing());
    EXPECT_EQ(t.editor_text(), "4");
    EXPECT_TRUE(t.commit_edit());
    EXPECT_EQ(value[2], "4");

    // A key in a value list beeps and opens nothing.
    events.clear();
    t.setCurrentIndex(t.model()->index(2, 1));
    t.press_key('b');
    EXPECT_FALSE(t.editing());
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(t.start_edit(2, 1, 'b'));

    // Space and a click switch a flag; another key beeps.
    t.setCurrentIndex(t.model()->index(0, 2));
    t.press_key(' ');
    EXPECT_EQ(mark[0], -1);
    EXPECT_FALSE(t.editing());
    t.click_cell(0, 2);
    EXPECT_EQ(mark[0], 0);
    t.press_key('x');
    EXPECT_EQ(ui.beeps(), 3);
    EXPECT_EQ(mark[0], 0);
    EXPECT_EQ(events, (Events{"before_edit 0,2 32", "before_update -1", "after_update -1", "after_edit 0,2",
                              "before_edit 0,2 0", "before_update 0", "after_update 0", "after_edit 0,2"}));
    // A refused switch stores nothing.
    refuse_update = true;
    t.click_cell(1, 2);
    EXPECT_EQ(mark[1], -1);
}

TEST_F(UnboundTableTest, AValueListOpensByMouseAndARefusedChoiceKeepsTheOldText) {
    t.click_cell(0, 1);
    ASSERT_TRUE(t.editing());
    auto* combo = t.findChild<QComboBox*>("cell_editor");
    ASSERT_NE(combo, nullptr);
    combo->hidePopup();
    refuse_update = true;
    t.set_editor_text("b");
    EXPECT_TRUE(t.commit_edit());
    EXPECT_FALSE(t.editing());
    EXPECT_EQ(t.text(0, 1), "a");
    EXPECT_EQ(events.back(), "after_edit 0,1");

    refuse_update = false;
    t.click_cell(0, 1);
    t.set_editor_text("b");
    EXPECT_TRUE(t.commit_edit());
    EXPECT_EQ(choice[0], "b");
}

TEST_F(UnboundTableTest, AFocusOutDuringARefusalLeavesTheDecisionToTheCommit) {
    focus_out = true;
    refuse_update = true;
    ASSERT_TRUE(t.start_edit(0, 0, '8'));
    EXPECT_FALSE(t.commit_edit());
    EXPECT_TRUE(t.editing());
    EXPECT_EQ(t.editor_text(), "8");
    refuse_update = false;
    EXPECT_TRUE(t.commit_edit());
    EXPECT_FALSE(t.editing());
    EXPECT_EQ(value[0], "8");
    // A value list refused meanwhile closes once, without a second close of a dead editor.
    refuse_update = true;
    t.click_cell(1, 1);
    auto* combo = t.findChild<QComboBox*>("cell_editor");
    ASSERT_NE(combo, nullptr);
    combo->hidePopup();
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_FALSE(t.editing());
    EXPECT_EQ(choice[1], "b");
    // The next edit opens and closes normally.
    focus_out = refuse_update = false;
    ASSERT_TRUE(t.start_edit(2, 0, '6'));
    EXPECT_TRUE(t.commit_edit());
    EXPECT_EQ(value[2], "6");
}

TEST_F(UnboundTableTest, HeaderClicksCommitAPendingEditFirst) {
    std::vector<int> heads;
    t.head_click = [&](int c) { heads.push_back(c); };
    ASSERT_TRUE(t.start_edit(0, 0, '5'));
    t.click_header(0);
    EXPECT_EQ(value[0], "5");
    EXPECT_EQ(heads, std::vector<int>{0});
    ASSERT_TRUE(t.start_edit(0, 0, '6'));
    refuse_update = true;
    t.click_header(2);
    EXPECT_EQ(heads, std::vector<int>{0}); // the edit stays open, the header does nothing
    EXPECT_TRUE(t.editing());
}

TEST_F(UnboundTableTest, TabAndShiftTabStoreTheEditAndMoveOn) {
    t.setCurrentIndex(t.model()->index(0, 0));
    qx::test::type_in_table(t, "365\t");
    EXPECT_EQ(value[0], "365");
    EXPECT_FALSE(t.editing());
    EXPECT_EQ(t.currentIndex(), t.model()->index(0, 1));
    // From the first cell of a row back to the last cell of the row above.
    t.setCurrentIndex(t.model()->index(1, 0));
    qx::test::type_in_table(t, "10\b");
    EXPECT_EQ(value[1], "10");
    EXPECT_EQ(t.currentIndex(), t.model()->index(0, 2));
    EXPECT_EQ(events.back(), "after_edit 1,0");
    // A refused entry keeps its editor and its cell.
    refuse_update = true;
    t.setCurrentIndex(t.model()->index(2, 0));
    qx::test::type_in_table(t, "9\t");
    EXPECT_TRUE(t.editing());
    EXPECT_EQ(t.currentIndex(), t.model()->index(2, 0));
    EXPECT_EQ(value[2], "3");
}

TEST_F(UnboundTableTest, OneLineCellsWidenTheirColumnsInsteadOfWrapping) {
    EXPECT_TRUE(t.wordWrap()); // a table's own choice until it asks
    choice = {"a", "a", "a"};
    t.set_columns(
        {t.column(0), {"Choice", UnboundTable::Kind::ValueList, {"a", "a much longer choice"}}, t.column(2)});
    t.keep_cells_on_one_line();
    t.set_row_count(3);
    EXPECT_FALSE(t.wordWrap());
    const QFontMetrics fm(t.font());
    // A column sized to its contents holds its list's longest text, chosen or not.
    t.resizeColumnsToContents();
    EXPECT_GT(t.columnWidth(1), fm.horizontalAdvance("a much longer choice"));
    // A longer text shown later widens its column; a shorter one narrows nothing.
    const int narrow = t.columnWidth(0);
    value[1] = "1.1574074E-05";
    t.refresh();
    EXPECT_GT(t.columnWidth(0), fm.horizontalAdvance("1.1574074E-05"));
    EXPECT_GT(t.columnWidth(0), narrow);
    const int wide = t.columnWidth(0);
    value[1] = "1";
    t.refresh();
    EXPECT_EQ(t.columnWidth(0), wide);
}

} // namespace

TEST_F(UnboundTableTest, ATypedValueListTakesAKeyAsItsText) {
    EXPECT_FALSE(t.start_edit(0, 1, 'x')); // a plain value list beeps
    EXPECT_EQ(ui.beeps(), 1);
    UnboundTable::Column typed = t.column(1);
    typed.typed = true;
    t.set_columns({t.column(0), typed, t.column(2)});
    t.set_row_count(3);
    ASSERT_TRUE(t.start_edit(2, 1, '7'));
    EXPECT_EQ(t.editor_text(), "7");
    EXPECT_TRUE(t.commit_edit());
    EXPECT_EQ(choice[2], "7");
    // A list text chosen by the mouse still comes through.
    t.click_cell(0, 1);
    auto* combo = t.findChild<QComboBox*>("cell_editor");
    ASSERT_NE(combo, nullptr);
    combo->hidePopup();
    t.set_editor_text("b");
    EXPECT_TRUE(t.commit_edit());
    EXPECT_EQ(choice[0], "b");
}
