// The array browser and the array import as dialogs: opening, editing in place, slot switching,
// OK and Cancel, and the import over the shown slot.

#include "structure/qt/array_browser.h"
#include "structure/qt/array_import.h"
#include "structure_fixture.h"

#include "common/typed_number_texts.h"
#include "core/state/state.h"
#include "platform/qt/modal.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace qx::test {
namespace {

using structure::Browse_Buffer;
using structure::Browse_Slot;
using structure::Browse_Values;
using structure::Matrix;
using structure::Matrix_Modified;

struct ArrayBrowser : StructureFixture {
    // A layer of 3 x 2 cells with two values: slot k holds 10 k + column + row / 10, and cell (1, 1)
    // of slot 1 a value whose seven-digit text reads back as another single.
    const float odd = std::nextafter(1.0F / 3.0F, 1.0F);

    void SetUp() override {
        StructureFixture::SetUp();
        auto& s = core::state();
        s.Model_Header.NCOL = 3;
        s.Model_Header.NROW = 2;
        s.Data_Layer_Count = 2;
        s.Layer_Data = VbArray<float, 3>({0, 3}, {0, 2}, {1, 2});
        for (int k = 1; k <= 2; ++k)
            for (int r = 1; r <= 2; ++r)
                for (int c = 1; c <= 3; ++c)
                    s.Layer_Data(c, r, k) = static_cast<float>(10 * k + c) + r / 10.0F;
        s.Layer_Data(1, 1, 1) = odd;
        s.Edit_Values_Per_Cell = 16;
        s.Parameter_Array_No(1) = 11;
        s.Edit_Parameter_Title = "Wells";
        s.Edit_Value_Label_2 = "Temperature of Recharged Water [°C]:";
        s.Current_Column = 2;
        s.Current_Row = 2;
    }

    static std::string text(Matrix& m, int c, int r) { return m.model().text(c, r); }
    // Types `typed` into cell (c, r) through the grid's keys; `end` ends the edit (0: left open).
    static void type(Matrix& m, int c, int r, const QString& typed, int end = Qt::Key_Return) {
        m.grid()->setCurrentIndex(m.model().index(r - 1, c - 1));
        QTest::keyClick(m.grid(), typed.at(0).toLatin1());
        QTest::keyClicks(m.edit_box(), typed.mid(1));
        if (end) QTest::keyClick(m.edit_box(), static_cast<Qt::Key>(end));
    }
    // Opens the edit box on cell (c, r) and puts `typed` in it, left open.
    static void enter(Matrix& m, int c, int r, const char* typed) {
        m.grid()->setCurrentIndex(m.model().index(r - 1, c - 1));
        m.grid_key(32);
        m.edit_box()->setText(QString::fromUtf8(typed));
    }
    static bool editing(Matrix& m) { return m.edit_box()->isVisibleTo(m.grid()->viewport()); }
    // The focus comes back to the grid, as at the end of a message.
    static void focus_grid(Matrix& m) {
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(m.grid(), &in);
    }
};

TEST_F(ArrayBrowser, OpensOnSlotOneAtTheCursorCell) {
    Matrix m;
    m.load();
    EXPECT_EQ(m.windowTitle(), "Browse Array");
    EXPECT_EQ(Matrix_Modified(), 0);
    auto* list = child<QComboBox>(m, "Browse_Parameter");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), "Temperature of Recharged Water ");
    EXPECT_EQ(child<QComboBox>(m, "ColumnWidth")->currentIndex(), 10);
    EXPECT_EQ(text(m, 2, 2), "12.2");
    EXPECT_EQ(m.grid()->currentIndex(), m.model().index(1, 1));
    EXPECT_EQ(m.model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "3");
    // The boundary datasets open with four zeros a column.
    auto& s = core::state();
    s.Edit_Values_Per_Cell = 1;
    s.Parameter_Array_No(1) = 5;
    Matrix b;
    b.load();
    EXPECT_EQ(child<QComboBox>(b, "ColumnWidth")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(b, "Browse_Parameter")->count(), 1);
}

TEST_F(ArrayBrowser, OpensLargeEnoughForEightColumnsAndTheGridFollowsTheWindow) {
    auto& s = core::state();
    s.Model_Header.NCOL = 20;
    s.Model_Header.NROW = 15;
    s.Layer_Data = VbArray<float, 3>({0, 20}, {0, 15}, {1, 2});
    Matrix m;
    m.load();
    m.show();
    QApplication::processEvents();
    const int column = m.grid()->horizontalHeader()->defaultSectionSize();
    const QRect screen = m.screen()->availableGeometry();
    // Eight columns, or as many as the screen's width allows.
    EXPECT_TRUE(m.grid()->viewport()->width() >= 8 * column ||
                m.frameGeometry().width() >= screen.width() - 16)
        << m.grid()->viewport()->width() << " of " << screen.width();
    EXPECT_TRUE(m.grid()->viewport()->height() >= 15 * m.grid()->verticalHeader()->defaultSectionSize() ||
                m.frameGeometry().height() >= screen.height() - 48);
    EXPECT_LE(m.frameGeometry().width(), screen.width());
    EXPECT_LE(m.frameGeometry().height(), screen.height());
    // Resizable, with the grid taking the new room.
    const int before = m.grid()->viewport()->width();
    m.resize(m.width() - 2 * column, m.height());
    QApplication::processEvents();
    EXPECT_EQ(m.grid()->viewport()->width(), before - 2 * column);
    m.hide();
}

TEST_F(ArrayBrowser, NumberHeadersMeasureAsAPlainGridsAndFollowTheFont) {
    // The same numbers in a plain grid of the same font, measured section by section.
    for (const int n : {9, 10, 100, 1000}) {
        auto& s = core::state();
        s.Model_Header.NCOL = n;
        s.Model_Header.NROW = n;
        s.Layer_Data = VbArray<float, 3>({0, n}, {0, n}, {1, 2});
        Matrix m;
        m.load();
        QStandardItemModel numbers(n, n);
        auto same = [&](const QFont& font, const char* when) {
            QTableView plain;
            plain.setFont(font);
            plain.setModel(&numbers);
            EXPECT_EQ(m.grid()->horizontalHeader()->sizeHint(), plain.horizontalHeader()->sizeHint())
                << n << when;
            EXPECT_EQ(m.grid()->verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint())
                << n << when;
        };
        same(m.font(), " at first");
        QFont larger = m.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        m.setFont(larger);
        same(larger, " in a larger font");
    }
}

TEST_F(ArrayBrowser, TypedValuesSurviveSwitchingAndOKKeepsUntouchedBits) {
    auto& s = core::state();
    Matrix m;
    m.load();
    type(m, 2, 1, "1,5");
    EXPECT_EQ(text(m, 2, 1), "1,5") << "typed text stays until stored";
    type(m, 3, 1, "abc");
    type(m, 1, 2, "1 000", Qt::Key_Down); // Down commits too
    EXPECT_EQ(m.grid()->currentIndex().row(), 1);
    type(m, 3, 2, "99", Qt::Key_Escape); // Escape drops
    EXPECT_EQ(text(m, 3, 2), "13.2");
    child<QComboBox>(m, "Browse_Parameter")->setCurrentIndex(1);
    EXPECT_EQ(Browse_Slot(), 2);
    EXPECT_EQ(text(m, 2, 1), "22.1");
    type(m, 1, 1, "7");
    child<QComboBox>(m, "Browse_Parameter")->setCurrentIndex(0);
    EXPECT_EQ(text(m, 2, 1), "1.5");
    EXPECT_EQ(text(m, 3, 1), "0");
    EXPECT_EQ(text(m, 1, 2), "1000");
    type(m, 2, 2, "-4", 0); // still open when OK is pressed
    click(m, "OK");
    EXPECT_EQ(Matrix_Modified(), -1);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), odd) << "an untouched cell keeps its bits";
    EXPECT_EQ(s.Layer_Data(2, 1, 1), 1.5F);
    EXPECT_EQ(s.Layer_Data(3, 1, 1), 0.0F);
    EXPECT_EQ(s.Layer_Data(1, 2, 1), 1000.0F);
    EXPECT_EQ(s.Layer_Data(2, 2, 1), -4.0F);
    EXPECT_EQ(s.Layer_Data(3, 2, 1), 13.2F);
    EXPECT_EQ(s.Layer_Data(1, 1, 2), 7.0F);
    EXPECT_EQ(s.Layer_Data(2, 1, 2), 22.1F);
    EXPECT_FALSE(Browse_Buffer().dimensioned());
}

// The cells read "," as "." (",5" is 0.5); a text they would still read as another number than the
// one typed ("1.000,5" as 1) is refused naming the cell, however the edit ends: one message, the
// edited cell current again with its box open on the text, and the layer as it was.
TEST_F(ArrayBrowser, ATypedTextIsTakenAsTypedOrRefusedNamingTheCell) {
    auto& s = core::state();
    // The typed-number texts as these cells read them, and two texts read as before.
    const std::map<std::string, float> comma_read = {{",5", 0.5F}, {"-,5", -0.5F}, {"50,5", 50.5F}};
    std::vector<Typed_Number_Text> texts;
    for (Typed_Number_Text t : kTypedNumberTexts) {
        if (comma_read.count(t.text)) t.value = comma_read.at(t.text);
        texts.push_back(t);
    }
    texts.push_back({"1.000", 1.0F});
    texts.push_back({"abc", 0.0F});
    const struct {
        const char* name;
        std::function<void(Matrix&)> end;
    } ends[] = {
        {"Return", [](Matrix& m) { QTest::keyClick(m.edit_box(), Qt::Key_Return); }},
        {"a cell move", [](Matrix& m) { m.grid()->setCurrentIndex(m.model().index(1, 2)); }},
        {"OK", [](Matrix& m) { click(m, "OK"); }},
    };
    const float before = s.Layer_Data(2, 1, 1);
    for (const auto& end : ends) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(end.name) + " \"" + t.text + "\"");
            Matrix m;
            m.load();
            enter(m, 2, 1, t.text);
            ui.calls.clear();
            end.end(m);
            if (t.value) {
                EXPECT_TRUE(ui.messages().empty());
                if (m.result() != QDialog::Accepted) click(m, "OK");
                EXPECT_EQ(s.Layer_Data(2, 1, 1), *t.value);
                s.Layer_Data(2, 1, 1) = before;
                continue;
            }
            const std::vector<std::string> refusal{typed_number_message("Column 2, Row 1", t.text)};
            EXPECT_EQ(ui.messages(), refusal);
            EXPECT_EQ(ui.of_kind("message").at(0).icon, MsgIcon::Exclamation);
            EXPECT_EQ(ui.beeps(), 1);
            EXPECT_TRUE(editing(m));
            EXPECT_EQ(m.edit_box()->text().toStdString(), t.text);
            EXPECT_EQ(m.grid()->currentIndex(), m.model().index(0, 1));
            EXPECT_EQ(text(m, 2, 1), "12.1");
            EXPECT_EQ(Matrix_Modified(), 0);
            focus_grid(m);
            EXPECT_EQ(ui.messages(), refusal) << "the focus back in the grid adds no message";
            EXPECT_TRUE(editing(m));
            // Dropped by Escape, the text leaves the layer as it was.
            QTest::keyClick(m.edit_box(), Qt::Key_Escape);
            click(m, "OK");
            EXPECT_EQ(Matrix_Modified(), -1);
            EXPECT_EQ(s.Layer_Data(2, 1, 1), before);
        }
    }
}

// While a refused text stays in its box, Load, Save and a switch of the shown value stop with the
// same message, and the focus coming back to the grid during it adds none; the text corrected,
// the switch goes on.
TEST_F(ArrayBrowser, ARefusedTextStopsLoadSaveAndTheSwitchOfValues) {
    auto& s = core::state();
    int dialogs = 0;
    set_modal_handler([&dialogs](QDialog&) {
        ++dialogs;
        return 0;
    });
    Matrix m;
    m.load();
    auto* list = child<QComboBox>(m, "Browse_Parameter");
    enter(m, 2, 1, "1.000.000");
    ui.while_asked = [&m](const ScriptedUi::Call&) { focus_grid(m); };
    ui.calls.clear();
    click(m, "Load");
    click(m, "Save");
    list->setCurrentIndex(1);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>(3, typed_number_message("Column 2, Row 1", "1.000.000")));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(ui.of_kind("save").empty());
    EXPECT_EQ(Browse_Slot(), 1);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_TRUE(editing(m));
    EXPECT_EQ(m.edit_box()->text(), "1.000.000");
    EXPECT_EQ(text(m, 2, 1), "12.1");
    m.edit_box()->setText("1000");
    list->setCurrentIndex(1);
    EXPECT_EQ(Browse_Slot(), 2);
    EXPECT_EQ(Browse_Values()(2, 1, 1), 1000.0F);
    click(m, "Cancel");
    EXPECT_EQ(s.Layer_Data(2, 1, 1), 12.1F);
}

// Keys as the user presses them: each goes to the widget that has the focus.
TEST_F(ArrayBrowser, KeysFollowTheFocus) {
    Matrix m;
    m.load();
    m.show();
    QApplication::setActiveWindow(&m);
    m.grid()->setCurrentIndex(m.model().index(0, 0));
    m.grid()->setFocus();
    QApplication::processEvents();
    auto press = [](int key) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, static_cast<Qt::Key>(key));
        QApplication::processEvents();
    };
    for (int key : {int{'5'}, int{'5'}, int{Qt::Key_Return}})
        press(key);
    EXPECT_EQ(text(m, 1, 1), "55");
    EXPECT_EQ(m.grid()->currentIndex(), m.model().index(0, 0)) << "Enter stays in the cell";
    for (int key : {int{'8'}, int{Qt::Key_Down}})
        press(key);
    EXPECT_EQ(text(m, 1, 1), "8");
    EXPECT_EQ(m.grid()->currentIndex(), m.model().index(1, 0));
    for (int key : {int{'9'}, int{Qt::Key_Escape}})
        press(key);
    EXPECT_EQ(text(m, 1, 2), "11.2");
    EXPECT_TRUE(m.isVisible()) << "Escape in the edit box does not close the browser";
    EXPECT_EQ(m.grid()->currentIndex(), m.model().index(1, 0));
}

// A click on another cell with a refused text in the box: one message, and the edited cell stays
// current and selected with its box open, the text and the focus; the focus given back to the grid
// returns to the box without a word. Corrected, the text goes in and the click moves on.
TEST_F(ArrayBrowser, AClickElsewhereKeepsARefusedTextInItsCell) {
    Matrix m;
    m.load();
    m.show();
    QApplication::setActiveWindow(&m);
    m.grid()->setCurrentIndex(m.model().index(0, 1));
    m.grid()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(m.grid(), '1');
    ASSERT_EQ(QApplication::focusWidget(), m.edit_box());
    QTest::keyClicks(m.edit_box(), ".000,5");
    const QModelIndex edited = m.model().index(0, 1), other = m.model().index(1, 2);
    const auto click_other = [&] {
        QTest::mouseClick(m.grid()->viewport(), Qt::LeftButton, {}, m.grid()->visualRect(other).center());
        QApplication::processEvents();
    };
    ui.calls.clear();
    click_other();
    EXPECT_EQ(ui.messages(), std::vector<std::string>{typed_number_message("Column 2, Row 1", "1.000,5")});
    EXPECT_EQ(m.grid()->currentIndex(), edited);
    EXPECT_EQ(m.grid()->selectionModel()->selectedIndexes(), QModelIndexList{edited});
    EXPECT_TRUE(editing(m));
    EXPECT_EQ(m.edit_box()->text(), "1.000,5");
    EXPECT_EQ(m.edit_box()->geometry(), m.grid()->visualRect(edited));
    EXPECT_EQ(QApplication::focusWidget(), m.edit_box());
    m.grid()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ui.messages().size(), 1U);
    EXPECT_EQ(QApplication::focusWidget(), m.edit_box());
    m.edit_box()->setText("1000,5");
    click_other();
    EXPECT_EQ(ui.messages().size(), 1U);
    EXPECT_EQ(m.grid()->currentIndex(), other);
    EXPECT_FALSE(editing(m));
    EXPECT_EQ(text(m, 2, 1), "1000,5");
    m.hide();
}

TEST_F(ArrayBrowser, CancelAndTheCloseBoxLeaveTheLayer) {
    auto& s = core::state();
    const VbArray<float, 3> before = s.Layer_Data;
    set_modal_handler([](QDialog& d) {
        auto& m = static_cast<Matrix&>(d);
        type(m, 1, 1, "5");
        click(m, "Cancel");
        return d.result();
    });
    structure::Show_Matrix();
    EXPECT_EQ(s.Layer_Data, before);
    EXPECT_EQ(Matrix_Modified(), 0);
    set_modal_handler([](QDialog& d) {
        type(static_cast<Matrix&>(d), 1, 1, "5");
        d.close();
        return 0;
    });
    Matrix_Modified() = -1;
    structure::Show_Matrix();
    EXPECT_EQ(s.Layer_Data, before);
    EXPECT_EQ(Matrix_Modified(), 0) << "the opening clears the flag; the close box leaves it";
    EXPECT_FALSE(Browse_Buffer().dimensioned());
}

TEST_F(ArrayBrowser, TheLayerIsCopiedOnlyByAChangeAndCancelDropsTheCopy) {
    auto& s = core::state();
    const VbArray<float, 3> before = s.Layer_Data;
    // Opened and left unchanged: the browser shows the layer itself; OK leaves it as it was.
    set_modal_handler([&s](QDialog& d) {
        EXPECT_EQ(&Browse_Values(), &s.Layer_Data);
        click(d, "OK");
        return d.result();
    });
    structure::Show_Matrix();
    EXPECT_EQ(s.Layer_Data, before);
    EXPECT_EQ(Matrix_Modified(), -1);
    // A change stored by a switch of slots goes to the copy; Cancel drops it with the copy.
    set_modal_handler([&s, &before](QDialog& d) {
        auto& m = static_cast<Matrix&>(d);
        type(m, 1, 1, "5");
        child<QComboBox>(m, "Browse_Parameter")->setCurrentIndex(1);
        EXPECT_NE(&Browse_Values(), &s.Layer_Data);
        EXPECT_EQ(Browse_Values()(1, 1, 1), 5.0F);
        EXPECT_EQ(s.Layer_Data, before) << "the layer waits for OK";
        click(m, "Cancel");
        return d.result();
    });
    structure::Show_Matrix();
    EXPECT_EQ(s.Layer_Data, before);
    EXPECT_EQ(Matrix_Modified(), 0);
    EXPECT_FALSE(Browse_Buffer().dimensioned());
    // A change typed and taken by OK goes into the layer, the rest of it as it was.
    set_modal_handler([&s](QDialog& d) {
        auto& m = static_cast<Matrix&>(d);
        type(m, 2, 1, "6");
        EXPECT_EQ(&Browse_Values(), &s.Layer_Data);
        click(m, "OK");
        return d.result();
    });
    structure::Show_Matrix();
    VbArray<float, 3> expected = before;
    expected(2, 1, 1) = 6.0F;
    EXPECT_EQ(s.Layer_Data, expected);
    EXPECT_EQ(Matrix_Modified(), -1);
}

struct ArrayLoad : ArrayBrowser {
    std::function<void(QDialog&)> act;
    void SetUp() override {
        ArrayBrowser::SetUp();
        structure::Load_File_Type() = 0;
        set_modal_handler([this](QDialog& d) {
            act(d);
            return d.result();
        });
    }
    // The import with a file name, start texts and an option, confirmed once.
    void fill(const std::string& file, const char* col, const char* row, int option) {
        act = [=](QDialog& d) {
            set_text(d, "Text1", file.c_str());
            set_text(d, "StartCol", col);
            set_text(d, "StartRow", row);
            child<QRadioButton>(d, ("LoadOption_" + std::to_string(option)).c_str())->setChecked(true);
            click(d, "OK");
            if (d.result() == 0) click(d, "Cancel");
        };
    }
};

TEST_F(ArrayLoad, AddsToTypedValuesOfTheShownSlot) {
    const auto file = (dir / "a.dat").string();
    write_bytes(file, "2 1\r\n1 2\r\n");
    Matrix m;
    m.load();
    type(m, 3, 2, "1,5");
    type(m, 2, 2, "8", 0);     // still open
    fill(file, "2.5", "2", 1); // 2.5 rounds to column 2
    click(m, "Load");
    EXPECT_EQ(text(m, 2, 2), "9");
    EXPECT_EQ(text(m, 3, 2), "3.5");
    EXPECT_EQ(text(m, 1, 2), "11.2");
    EXPECT_EQ(Matrix_Modified(), -1);
    EXPECT_EQ(m.grid()->currentIndex(), m.model().index(0, 0));
    EXPECT_EQ(core::state().Current_Column, 2);
    click(m, "Cancel");
    EXPECT_EQ(Matrix_Modified(), 0);
    EXPECT_EQ(core::state().Layer_Data(2, 2, 1), 12.2F);
}

TEST_F(ArrayLoad, RefusalsKeepTheDialogOpenAndTheValues) {
    const auto file = (dir / "a.dat").string();
    write_bytes(file, "2 2\r\n1 2 3\r\n");
    const std::pair<std::array<std::string, 3>, std::string> cases[] = {
        {{"", "1", "1"}, "The file  does not exist."},
        {{file, "abc", "1"}, "Valid range is 1 to 3"},
        {{file, "3.5", "1"}, "Valid range is 1 to 3"},
        // A decimal comma would be read as the whole number before it.
        {{file, "1", "1,5"},
         "Row ( I ): \"1,5\" is not a number; use a point as the decimal sign and no thousands separator."},
        {{file, "1", "0"}, "Valid range is 1 to 2"},
        {{file, "1", "1"}, "The file " + file + " ends before all values were read."},
    };
    Matrix m;
    m.load();
    for (const auto& [fields, message] : cases) {
        ui.calls.clear();
        fill(fields[0], fields[1].c_str(), fields[2].c_str(), 0);
        click(m, "Load");
        EXPECT_EQ(ui.messages(), std::vector<std::string>{message});
        EXPECT_EQ(ui.of_kind("message").at(0).icon, MsgIcon::Exclamation);
        EXPECT_EQ(Matrix_Modified(), 0);
        EXPECT_EQ(text(m, 2, 1), "12.1") << message;
    }
}

} // namespace
} // namespace qx::test
