#include "structure/structure_fixture.h"

#include "common/table_keys.h"
#include "common/typed_number_texts.h"

#include "core/companion/layer_file.h"
#include "platform/qt/unbound_table.h"
#include "structure/layer_options.h"
#include "structure/qt/layer_type_form.h"
#include "structure/qt/small_dialogs.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

using namespace qx;
using namespace qx::structure;
using qx::test::StructureFixture;

struct LayerOptions : StructureFixture {
    void SetUp() override {
        StructureFixture::SetUp();
        auto& s = core::state();
        s.Model_Header.NLAY = 3;
        s.Model_Header.NROW = 20;
        core::Data_Status(1, 1) = 1;
    }
    // Shows the dialog; `act` works in it. Column value dialogs opened meanwhile are answered by
    // `one_value` (the text typed; empty: Cancel).
    void show(const std::function<void(Layer_Type&)>& act, const std::string& one_value = {}) {
        set_modal_handler([&](QDialog& d) {
            if (auto* o = qobject_cast<OneValue*>(&d)) {
                if (one_value.empty()) {
                    click(*o, "Command1_1");
                } else {
                    set_text(*o, "Text1", one_value.c_str());
                    click(*o, "Command1_0");
                }
                return d.result();
            }
            auto& l = static_cast<Layer_Type&>(d);
            l.show();
            act(l);
            l.hide();
            return d.result();
        });
        Show_Layer_Type();
    }
    static void pick(UnboundTable& t, int row, int col, const char* text) {
        t.click_cell(row, col);
        t.set_editor_text(text);
        t.commit_edit();
    }
    static void type(UnboundTable& t, int row, int col, const char* text) {
        ASSERT_TRUE(t.start_edit(row, col, text[0]));
        t.set_editor_text(text);
        t.commit_edit();
    }
};

TEST_F(LayerOptions, TypeRulesKeepUnconfinedLayersAboveConfinedOnes) {
    auto& s = core::state();
    show([&](Layer_Type& l) {
        auto& t = l.TDBGrid1();
        ASSERT_EQ(t.row_count(), 3);
        EXPECT_EQ(t.text(0, 1), "0: Confined");
        EXPECT_EQ(t.text(0, 2), "1");
        EXPECT_EQ(t.text(2, 3), "Calculated");
        EXPECT_EQ(t.text(2, 6), "0");
        // Layers 1 and 2 confined: layer 3 cannot become unconfined; the old text stays.
        pick(t, 2, 1, "1: Unconfined");
        EXPECT_EQ(s.Layer_Type_Array(2), 0);
        EXPECT_EQ(t.text(2, 1), "0: Confined");
        // Layer 1 unconfined is accepted; then layer 2 and 3 may follow.
        pick(t, 0, 1, "1: Unconfined");
        EXPECT_EQ(s.Layer_Type_Array(0), 1);
        // A confined layer above an unconfined one is refused as well.
        s.Layer_Type_Array(1) = 2;
        pick(t, 2, 1, "1: Unconfined");
        EXPECT_EQ(s.Layer_Type_Array(2), 1); // type 2 above does not count as confined
        pick(t, 1, 1, "0: Confined");
        EXPECT_EQ(s.Layer_Type_Array(1), 2);
        // A typed key in a value list beeps.
        const int beeps = ui.beeps();
        EXPECT_FALSE(t.start_edit(0, 3, 'x'));
        EXPECT_EQ(ui.beeps(), beeps + 1);
        pick(t, 0, 3, "User Specified");
        EXPECT_EQ(s.Layer_Transmissivity_Option(0), 0);
        click(l, "Cancel");
    });
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"Unconfined layers below confined layers are not allowed!",
                                        "Unconfined layers below confined layers are not allowed!"}));
    EXPECT_EQ(ui.of_kind("message")[0].title, "Wrong Data Input");
    EXPECT_EQ(core::state().Dialog_Cancelled, -1);
    EXPECT_TRUE(Confined_Unconfined_Check(2) == false); // layer 1 unconfined now
}

TEST_F(LayerOptions, TabMovesBetweenCellsAndATypeShowsOnOneLine) {
    auto& s = core::state();
    show([&](Layer_Type& l) {
        auto& t = l.TDBGrid1();
        const auto at = [&](int row, int col) { return t.model()->index(row, col); };
        EXPECT_FALSE(t.wordWrap());
        EXPECT_GT(t.columnWidth(1), QFontMetrics(t.font()).horizontalAdvance("1: Unconfined"));
        t.setCurrentIndex(at(0, 2));
        test::type_in_table(t, "7\t");
        EXPECT_EQ(s.Layer_Real_Array(0), 7.0f);
        EXPECT_FALSE(t.editing());
        EXPECT_EQ(t.currentIndex(), at(0, 3));
        t.setCurrentIndex(at(1, 2));
        test::type_in_table(t, "8\b");
        EXPECT_EQ(s.Layer_Real_Array(1), 8.0f);
        EXPECT_EQ(t.currentIndex(), at(1, 1));
        click(l, "Cancel");
    });
}

TEST_F(LayerOptions, ThicknessMarksAndOkWriteTheLayerFile) {
    auto& s = core::state();
    const auto error_log = [&] {
        return std::filesystem::exists(dir / "error.log") ? bytes("error.log") : std::string();
    };
    const std::string log = error_log();
    s.MODFLOW_ASCII_FLAGS_BCF = 1;
    show(
        [&](Layer_Type& l) {
            auto& t = l.TDBGrid1();
            type(t, 0, 2, "2,5");
            EXPECT_EQ(s.Layer_Real_Array(0), 2.5f);
            type(t, 1, 2, "-3"); // refused: the editor stays open with the text
            EXPECT_TRUE(t.editing());
            EXPECT_EQ(s.Layer_Real_Array(1), 1.0f);
            // "," is read as "."; "1.000,5" would still be read as 1: refused naming the column.
            t.set_editor_text("1.000,5");
            EXPECT_FALSE(t.commit_edit());
            EXPECT_TRUE(t.editing());
            EXPECT_EQ(s.Layer_Real_Array(1), 1.0f);
            // A thickness beyond the single range is too large, also written with a comma.
            for (const char* typed : {"1e400", "1,5e39"}) {
                t.set_editor_text(typed);
                EXPECT_FALSE(t.commit_edit()) << typed;
                EXPECT_TRUE(t.editing()) << typed;
                EXPECT_EQ(s.Layer_Real_Array(1), 1.0f) << typed;
            }
            t.set_editor_text("4");
            EXPECT_TRUE(t.commit_edit());
            EXPECT_EQ(s.Layer_Real_Array(1), 4.0f);
            // Density on an unconfined layer warns and keeps the mark; Space switches interbed.
            s.Layer_Type_Array(2) = 1;
            t.click_cell(2, 7);
            EXPECT_EQ(s.Layer_Density_Flag(2), -1);
            t.setCurrentIndex(t.model()->index(1, 6));
            t.press_key(' ');
            EXPECT_EQ(s.Layer_Interbed_Flag(1), -1);
            t.click_cell(0, 7); // type 0: silent
            // Through the header: 0 is refused, then 7 for every layer.
            t.click_header(2);
            EXPECT_EQ(s.Layer_Real_Array(2), 1.0f);
            t.click_header(3); // beeps
            // A pending edit is committed before OK.
            ASSERT_TRUE(t.start_edit(2, 2, '9'));
            click(l, "Help_button");
            click(l, "OK");
        },
        "0");
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{
                                 "Please enter a positive value.",
                                 "Thickness [m]: \"1.000,5\" is not a number; use a point as the decimal "
                                 "sign and no thousands separator.",
                                 "Thickness [m]: \"1e400\" is too large; it takes numbers from -3.4E+38 to "
                                 "3.4E+38.",
                                 "Thickness [m]: \"1,5e39\" is too large; it takes numbers from -3.4E+38 to "
                                 "3.4E+38.",
                                 "Warning: the layer type of a density-layer must be 0 or 2!",
                                 "Please enter a positive value."}));
    // The dialog's own refusals share the title of its type refusal; the density warning has none.
    std::vector<std::string> titles;
    for (const auto& m : ui.of_kind("message"))
        titles.push_back(m.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Wrong Data Input", "Wrong Data Input", "Wrong Data Input",
                                                "Wrong Data Input", "", "Wrong Data Input"}));
    EXPECT_FALSE(test::error_trap_shown(ui));
    EXPECT_EQ(error_log(), log);
    EXPECT_EQ(s.Dialog_Cancelled, 0);
    EXPECT_EQ(s.Layer_Real_Array(2), 9.0f);
    EXPECT_EQ(help, std::vector<int>{95});
    EXPECT_EQ(core::Data_Status(2, 7), 2);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    EXPECT_EQ(s.MODFLOW_ASCII_FLAGS_BCF, 0);
    EXPECT_EQ(model_key("MODFLOW_ASCII_FLAGS", "BCF"), "0");
    EXPECT_EQ(bytes("model.l"), " 3 \r\n 0 \r\n 0 \r\n 1 \r\n 2.5\r\n 4\r\n 9\r\n"
                                " 0 -1 -1 -1 -1  0  0\r\n-1 -1 -1 -1  0  0  0\r\n 0 -1 -1 -1 -1  0  0\r\n");

    // The header value reaches every layer; Cancel then leaves the file, and the opener reads it.
    show(
        [&](Layer_Type& l) {
            l.TDBGrid1().click_header(2);
            EXPECT_EQ(s.Layer_Real_Array(1), 7.0f);
            click(l, "Cancel");
        },
        "7");
    std::int16_t ok = 0;
    core::Read_L_File(ok);
    EXPECT_EQ(s.Layer_Real_Array(1), 4.0f);
}

TEST_F(LayerOptions, CrossSectionsAskForTheUnconfinedCount) {
    core::Data_Status(2, 5) = 1;
    core::Data_Status(2, 10) = 2;
    show([&](Layer_Type& l) {
        EXPECT_EQ(l.windowTitle(), "Cross Section Options");
        EXPECT_TRUE(l.TDBGrid1().isColumnHidden(1));
        EXPECT_EQ(l.TDBGrid1().model()->headerData(0, Qt::Horizontal).toString(), "Cross Section");
        EXPECT_TRUE(child<QLabel>(l, "lblUnconf")->isVisible());
        auto* nfree = child<QLineEdit>(l, "txtNFREE");
        EXPECT_EQ(nfree->text(), "2");
        nfree->setText("21");
        EXPECT_EQ(nfree->text(), "0");
        nfree->setText("-1");
        EXPECT_EQ(nfree->text(), "0");
        nfree->setText("20");
        EXPECT_EQ(nfree->text(), "20");
        // A decimal comma would be read as the whole number before it, and a number beyond the
        // 16-bit cell is too large: refused, the dialog stays and nothing is written.
        const auto files = folder();
        for (const char* typed : {"2,7", "1e400"}) {
            nfree->setText(QString::fromLatin1(typed));
            click(l, "OK");
            EXPECT_NE(l.result(), QDialog::Accepted) << typed;
        }
        EXPECT_EQ(folder(), files);
        nfree->setText("2.7");
        click(l, "OK");
    });
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{
                                 "Too many unconfined layer defined!\n\rValue will be reset to none.",
                                 "The number of unconfined layers cannot be negative.",
                                 "Number of unconfined layers at top of model: \"2,7\" is not a number; "
                                 "use a point as the decimal sign and no thousands separator.",
                                 "Number of unconfined layers at top of model: \"1e400\" is too large; it "
                                 "takes numbers from -32768 to 32767."}));
    EXPECT_EQ(ui.of_kind("message")[1].title, "Input Error");
    EXPECT_EQ(ui.of_kind("message")[2].title, "Wrong Data Input");
    EXPECT_EQ(ui.of_kind("message")[3].title, "Wrong Data Input");
    EXPECT_EQ(ui.beeps(), 4);
    EXPECT_FALSE(test::error_trap_shown(ui));
    EXPECT_EQ(core::Data_Status(2, 10), 2);
}

TEST_F(LayerOptions, AFailedLayerFileKeepsTheDialogOpen) {
    core::state().Model_Header.NLAY = 1001; // more than the table holds
    show([&](Layer_Type& l) {
        EXPECT_EQ(l.TDBGrid1().row_count(), 1000);
        click(l, "OK");
        EXPECT_TRUE(l.isVisible());
        click(l, "Cancel");
    });
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Subscript out of range"});
    EXPECT_EQ(core::state().Dialog_Cancelled, -1);
    EXPECT_NE(core::Data_Status(2, 7), 2);
}

} // namespace
