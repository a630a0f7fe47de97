/*
 * Drives the flow and thermal rock property dialogs and the two heat prompts against real files in
 * a temporary model directory. SetUp builds a small model with its .mco property file, its .typ
 * run settings and a zone map. Each dialog test passes run() a lambda that works in the form while
 * it is open, then compares the files, the status cells and the recorded messages with what a save
 * or a refusal must leave. Answers to message boxes, file choices and prompts are queued on ui
 * before the step that asks for them.
 */
#include "common/menu_hooks.h"
#include "common/typed_number_texts.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/core_fixture.h"
#include "core/formats/mco_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "platform/qt/unbound_table.h"
#include "properties/qt/heat_form.h"
#include "properties/qt/perm_por_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using namespace qx;
using namespace qx::core;
using namespace qx::properties;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

// Every test starts from freshly written files, so changes made in one test do not reach the next.
// Within a test they add up, and several tests rely on that.
struct RockDialogs : test::CoreFixture {
    std::vector<std::string> shown;

    void SetUp() override {
        CoreFixture::SetUp();
        Set_Program_Start_Values();
        Init_File_Extensions();
        test::ignore_menu_updates();
        open_model(dir / "Rock.qx1");
        std::int16_t success = 0, check = 0;
        Read_Model_File(success, check);
        auto& h = state().Model_Header;
        h.NCOL = 2;
        h.NROW = 1;
        h.NLAY = 1;
        // Flow is switched on here. WithoutFlowTheThermalDialogEditsThePorosity sets this cell
        // back to 0, and the thermal dialog then takes over the porosity row.
        Data_Status(10, 5) = 1;
        Write_Model_File();
        Mco_File f = Fresh_Mco_File(15);
        f.line(7) = Mco_Zone_Line(7, "XANG", {"0.5"});
        f.line(16) = "Calcite   0.1";
        Write_Mco_File(file(".mco"), f);
        Write_Typ_File(file(".typ"), Default_Typ_File());
        // Zone map: cells (1,1,1) and (2,1,1) in zones 1 and 3.
        VbArray<float, 3> v({0, 2}, {0, 1}, {1, 1});
        // Indexes 0 of the first two dimensions stay unused. No cell lies in zone 2, so column 2
        // of a saved array has to show the value of zone 3, not that of the second zone in the
        // grid.
        v(1, 1, 1) = 1;
        v(2, 1, 1) = 3;
        std::int16_t ok = 0;
        Copy_Array_Data(1403, 1, 1, 1, v, ok, 0);
    }
    std::string file(const char* extension) const { return Companion_File(extension); }
    Mco_File mco() const { return Read_Mco_File(file(".mco")); }
    float cell(std::int16_t dataset, std::int16_t column) {
        // Starts at -1, which no test expects, so a read that stores nothing cannot pass for a
        // right value.
        float value = -1;
        std::int16_t ok = 0;
        Read_Array_Header(dataset, 1, column, 1, 1, value, -7, ok);
        return value;
    }
    // Shows a dialog through `show`; `act` works in it while it is open.
    template <class Form> void run(void (*show)(), const std::function<void(Form&)>& act) {
        // The handler takes the place of the modal loop: act does all the user's work, and the
        // dialog's result at that moment is handed back to the code that opened it. The cast is
        // unchecked, so Form must be the class that show really opens. The name is recorded first,
        // which lets a test prove that a dialog never appeared.
        set_modal_handler([&](QDialog& d) {
            shown.push_back(d.objectName().toStdString());
            act(static_cast<Form&>(d));
            return d.result();
        });
        show();
    }
    // Opens the cell as a key press would, then replaces the whole editor text. An empty text
    // still needs some key to open the editor, hence the 'x', which the replacement removes. With
    // commit false the editor stays open, so the caller can check what a button does with a
    // pending edit.
    static void type(UnboundTable& t, int row, int col, const char* text, bool commit = true) {
        ASSERT_TRUE(t.start_edit(row, col, text[0] ? text[0] : 'x'));
        t.set_editor_text(QString::fromUtf8(text));
        if (commit) t.commit_edit();
    }
    // Buttons are found by object name, not by caption. A failed ASSERT_TRUE leaves only this
    // helper; the calling test goes on.
    static void click(QWidget& w, const char* name) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        b->click();
    }
};

TEST_F(RockDialogs, FlowPropertiesLoadAndSave) {
    ui.answer(MsgAnswer::OK); // the arrays' message
    run<PermPor>(&Show_PermPor, [&](PermPor& p) {
        auto& t = p.TDBGrid1();
        EXPECT_EQ(p.windowTitle(), "Fluid Flow Rock Properties");
        // Column 0 holds the names and columns 1 to 15 the zones, so a column index is also the
        // zone number.
        EXPECT_EQ(t.column_count(), 16);
        EXPECT_EQ(t.text(0, 0), "Porosity [-]");
        EXPECT_EQ(t.text(1, 15), "1E-12");
        EXPECT_EQ(t.text(2, 1), "1.");
        // Line 4 holds no zones yet: every zone shows the common compressibility.
        EXPECT_EQ(p.COMPM_Value().text(), "1.0E-10");
        EXPECT_EQ(t.text(4, 7), "1.0E-10");
        EXPECT_FALSE(t.start_edit(0, 0, 'x')); // the names are locked
        // Exactly 20 characters, the widest text the permeability field takes; the refusal test
        // below tries 21.
        type(t, 1, 3, "12345678901234567890");
        type(t, 0, 3, "0.3", false); // still open when OK is pressed
        p.COMPM_Value().setText(" 2E-10 ");
        click(p, "OK");
        EXPECT_EQ(p.result(), QDialog::Accepted);
    });
    EXPECT_EQ(shown, std::vector<std::string>{"PermPor"});
    const Mco_File f = mco();
    EXPECT_EQ(f.lines_read, 35);
    EXPECT_EQ(f.line(1), "Fluid Flow");
    // The label and each zone take 10 characters, so 40 characters cover the label and zones 1 to
    // 3.
    EXPECT_EQ(f.line(2).substr(0, 40), "Por       0.25      0.25      0.3       ");
    // 154 is 10 for the label, 14 * 10 for zones 1 to 14 and 4 for the last value, which is not
    // padded.
    EXPECT_EQ(f.line(2).size(), 154u); // all 15 zones
    EXPECT_EQ(Mco_Field(f, 3, 3), "12345678901234567890");
    EXPECT_EQ(f.line(4).substr(0, 30), "Compress  1.0E-10   1.0E-10   ");
    EXPECT_EQ(f.line(7), Mco_Zone_Line(7, "XANG", {"0.5"}));
    EXPECT_EQ(f.line(16), "Calcite   0.1");
    EXPECT_EQ(Read_Typ_File(file(".typ")).line(19), "2E-10");
    // Column 2 lies in zone 3, so the array written by the save carries the 0.3 typed there.
    EXPECT_EQ(cell(6, 2), 0.3f); // the porosity array of zone 3
    EXPECT_EQ(Data_Status(2, 1), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);

    // Opened again, the zone values of line 4 take over.
    run<PermPor>(&Show_PermPor, [&](PermPor& p) {
        EXPECT_EQ(p.COMPM_Value().text(), "2E-10");
        EXPECT_EQ(p.TDBGrid1().text(4, 1), "1.0E-10");
        EXPECT_EQ(p.TDBGrid1().text(0, 3), "0.3");
        click(p, "Cancel");
    });

    // A run settings line the layout cannot hold (a value typed elsewhere with a decimal comma) is
    // shown as it stands and, left so, goes back as read with every other line; changed to another
    // text with a comma, it is refused naming its box.
    Typ_File typ = Default_Typ_File();
    typ.line(17) = "0,08";
    typ.line(19) = "1,0E-10";
    Write_Typ_File(file(".typ"), typ);
    const std::string held = read_bytes(file(".typ"));
    ui.calls.clear();
    ui.answer(MsgAnswer::OK);
    run<PermPor>(&Show_PermPor, [&](PermPor& p) {
        EXPECT_EQ(p.COMPM_Value().text(), "1,0E-10");
        click(p, "OK");
        EXPECT_EQ(p.result(), QDialog::Accepted);
    });
    EXPECT_EQ(read_bytes(file(".typ")), held);
    ui.calls.clear();
    run<PermPor>(&Show_PermPor, [&](PermPor& p) {
        p.COMPM_Value().setText(QStringLiteral("2,0E-10"));
        click(p, "OK");
        // A refusal leaves the form open with no accepted result; Cancel then closes it as a user
        // would.
        EXPECT_NE(p.result(), QDialog::Accepted);
        click(p, "Cancel");
    });
    EXPECT_EQ(ui.messages(), std::vector<std::string>{test::refusal_of(
                                 "Rock Compressibillity (valid for all available zones) [1/Pa]", "2,0E-10",
                                 test::kNotANumber)});
    EXPECT_EQ(read_bytes(file(".typ")), held);
}

TEST_F(RockDialogs, RefusalsKeepTheDialogOpenAndWriteNothing) {
    // Each case spoils one input and leaves the other valid, so the single message expected can
    // only come from the spoiled one. The last case turns this round: the cell is good and the box
    // is empty.
    struct Case {
        int row, col;
        const char* cell;
        const char* compm;
        const char* message_start;
    } cases[] = {
        {0, 4, "", "1E-10", "Zone 4 of \"Porosity [-]\" is empty."},
        {2, 1, "1,5", "1E-10",
         "Zone 1 of \"Anisotropy x-Direction\": \"1,5\" is not a number; use a point as the decimal sign and "
         "no "
         "thousands separator."},
        {1, 3, "1.000,5", "1E-10", "Zone 3 of \"Permeability"},
        {1, 2, "123456789012345678901", "1E-10",
         "Zone 2 of \"Permeability [m²]\": \"123456789012345678901\" is too long; its field of the file "
         "takes 20 characters."},
        {2, 2, "1.23456789E-10", "1E-10",
         "Zone 2 of \"Anisotropy x-Direction\": \"1.23456789E-10\" is too long; its field of the file takes "
         "10 characters."},
        // The porosity and the permeability become arrays of single precision; the others are read
        // as double.
        {0, 2, "1e39", "1E-10",
         "Zone 2 of \"Porosity [-]\": \"1e39\" is too large; it takes numbers from -3.4E+38"},
        {2, 2, "1e400", "1E-10",
         "Zone 2 of \"Anisotropy x-Direction\": \"1e400\" is too large; it takes numbers from -1.7E+308"},
        {0, 1, "0.2", "",
         "Rock Compressibillity (valid for all available zones) [1/Pa] is empty; a number is needed there."},
    };
    const std::string compm_field = "Rock Compressibillity (valid for all available zones) [1/Pa]";
    // One snapshot serves all cases, because a refused and cancelled dialog must leave both files
    // as they were.
    const std::string mco_before = read_bytes(file(".mco"));
    const std::string typ_before = read_bytes(file(".typ"));
    for (const Case& c : cases) {
        ui.calls.clear();
        run<PermPor>(&Show_PermPor, [&](PermPor& p) {
            // The grid takes the text without complaint; the checks run when OK is pressed.
            type(p.TDBGrid1(), c.row, c.col, c.cell);
            p.COMPM_Value().setText(c.compm);
            click(p, "OK");
            EXPECT_NE(p.result(), QDialog::Accepted) << c.cell;
            click(p, "Cancel");
        });
        ASSERT_EQ(ui.messages().size(), 1u) << c.cell;
        // Only the start is compared, so a case may stop short of the full wording, as the range
        // messages do after their lower limit.
        EXPECT_EQ(ui.messages()[0].substr(0, std::string(c.message_start).size()), c.message_start);
        EXPECT_EQ(read_bytes(file(".mco")), mco_before);
        EXPECT_EQ(read_bytes(file(".typ")), typ_before);
    }
    // The rock compressibility refuses every typed number in the one wording, its label named.
    for (const auto& c : test::kRefusedNumberTexts) {
        ui.calls.clear();
        run<PermPor>(&Show_PermPor, [&](PermPor& p) {
            p.COMPM_Value().setText(c.text);
            click(p, "OK");
            EXPECT_NE(p.result(), QDialog::Accepted) << c.text;
            click(p, "Cancel");
        });
        EXPECT_EQ(ui.messages(), std::vector<std::string>{test::refusal_of(compm_field, c.text, c.why)});
        // The refusal must come from the dialog's own check, not from a conversion error caught
        // further out.
        EXPECT_FALSE(test::error_trap_shown(ui)) << c.text;
        EXPECT_EQ(read_bytes(file(".mco")), mco_before);
        EXPECT_EQ(read_bytes(file(".typ")), typ_before);
    }
}

TEST_F(RockDialogs, TheRunSettingsFileIsRewrittenOnlyAfterAFullRead) {
    // 18 lines: refused, nothing written.
    Typ_File typ = Default_Typ_File();
    std::string text;
    for (int n = 1; n <= 18; ++n)
        text += typ.line(n) + "\r\n";
    write_bytes(file(".typ"), text);
    const std::string mco_before = read_bytes(file(".mco"));
    run<PermPor>(&Show_PermPor, [&](PermPor& p) {
        click(p, "OK");
        EXPECT_NE(p.result(), QDialog::Accepted);
        click(p, "Cancel");
    });
    EXPECT_EQ(read_bytes(file(".typ")), text);
    // The property file must stay untouched too, so the run settings have to be checked before
    // either file is written.
    EXPECT_EQ(read_bytes(file(".mco")), mco_before);
    // 19 lines count as read: line 20 becomes "998.0".
    text += "1.0E-10\r\n";
    write_bytes(file(".typ"), text);
    ui.calls.clear();
    ui.answer(MsgAnswer::OK);
    run<PermPor>(&Show_PermPor, [&](PermPor& p) { click(p, "OK"); });
    EXPECT_EQ(read_bytes(file(".typ")), text + "998.0\r\n");
}

TEST_F(RockDialogs, ADamagedFileIsResetAndTheDialogStaysClosed) {
    std::string text;
    for (int n = 1; n <= 20; ++n)
        text += "Por       0.4\r\n";
    // Twenty lines, each labelled as porosity, give a file that can be read but does not have the
    // layout of a property file.
    write_bytes(file(".mco"), text);
    run<Heat>(&Show_Heat, [](Heat&) {});
    // The handler would have recorded the name of any dialog opened, so an empty list shows that
    // the load failed before the form appeared.
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].substr(0, 60), "The Properties file of the current project is of a wrong for");
    EXPECT_NE(ui.messages()[0].find("Fluid Flow|Permeability/Porosity"), std::string::npos);
    // The damaged lines are replaced by a fresh file: 16 characters cover the title line, its line
    // end and the start of the porosity label.
    EXPECT_EQ(read_bytes(file(".mco")).substr(0, 16), "Fluid Flow\r\nPor ");
    EXPECT_EQ(mco().lines_read, 35);
}

TEST_F(RockDialogs, LoadFromAnotherModel) {
    Mco_File other = Fresh_Mco_File(15);
    other.line(2) = Mco_Zone_Line(2, "Por", {"0.11", "0.22"});
    other.line(4) = Mco_Zone_Line(4, "Compress", {"9E-9"});
    // The minus sign marks geometric weighting, so loading this line has to set the switch as well
    // as the value.
    other.line(11) = Mco_Zone_Line(11, "Cond", {"-1.5", "2"});
    Write_Mco_File((dir / "other.mco").string(), other);
    std::string short_file;
    for (int n = 1; n <= 7; ++n)
        short_file += other.line(n) + "\r\n";
    write_bytes(dir / "short.mco", short_file);

    run<PermPor>(&Show_PermPor, [&](PermPor& p) {
        ui.answer((dir / "short.mco").string());
        click(p, "Load");
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"File has a wrong format."});
        // A refused file must leave the grid alone: zone 1 still shows the model's own 0.25.
        EXPECT_EQ(p.TDBGrid1().text(0, 1), "0.25");
        ui.answer((dir / "other.mco").string());
        click(p, "Load");
        EXPECT_EQ(p.TDBGrid1().text(0, 2), "0.22");
        EXPECT_EQ(p.TDBGrid1().text(4, 1), "1.0E-10"); // compressibility kept
        click(p, "Cancel");
    });
    EXPECT_EQ(ui.of_kind("open")[0].text, "Load Rock Properties");
    run<Heat>(&Show_Heat, [&](Heat& h) {
        // The flow dialog was cancelled, so the values loaded there were not saved, and the
        // model's own positive conductivity still means linear weighting.
        EXPECT_TRUE(h.optPor().isChecked());
        ui.answer((dir / "other.mco").string());
        click(h, "Load");
        // The stored -1.5 is split on loading: the grid shows the magnitude and the sign selects
        // optMean.
        EXPECT_EQ(h.TDBGrid1().text(1, 1), "1.5");
        EXPECT_TRUE(h.optMean().isChecked());
        click(h, "Cancel");
    });
}

TEST_F(RockDialogs, TheWeightingSwitchLivesInTheSignOfZoneOne) {
    // The cases run in order on one file, each loading what the one before it saved. The second,
    // for example, finds -2.9, shows 2.9 and must write -2.9 again, neither doubling the sign nor
    // dropping it.
    struct Case {
        const char* typed; // zone 1's conductivity, empty: as loaded
        bool geometric;
        const char* stored;
    } cases[] = {
        {"", true, "-2.9"}, // the fresh value, switched to geometric
        {"", true, "-2.9"}, // loaded back as 2.9 and geometric
        {"-3", true, "-3"}, // the magnitude is what counts
        {"-3", false, "3"}, // linear is never negative
        {"4.E-1", true, "-4.E-1"},
    };
    for (const Case& c : cases) {
        run<Heat>(&Show_Heat, [&](Heat& h) {
            // Whatever sign the file holds, the grid shows the magnitude only.
            EXPECT_EQ(h.TDBGrid1().text(1, 1).startsWith('-'), false);
            if (*c.typed) type(h.TDBGrid1(), 1, 1, c.typed);
            (c.geometric ? h.optMean() : h.optPor()).setChecked(true);
            click(h, "HeatSave");
            EXPECT_EQ(h.result(), QDialog::Accepted);
        });
        // The typed text is kept and only its sign changes: 4.E-1 becomes -4.E-1 and is not
        // reformatted as a number.
        EXPECT_EQ(Mco_Field(mco(), 11, 1), c.stored) << c.typed;
        EXPECT_EQ(Mco_Field(mco(), 10, 1), "2.06");
    }
    run<Heat>(&Show_Heat, [&](Heat& h) {
        // Reads back the last case: -4.E-1 in the file returns as geometric weighting and 4.E-1 in
        // the grid.
        EXPECT_TRUE(h.optMean().isChecked());
        EXPECT_EQ(h.TDBGrid1().text(1, 1), "4.E-1");
        click(h, "Cancel");
    });
    EXPECT_EQ(Data_Status(10, 14), 2);

    // Geometric weighting needs a conductivity to carry the sign.
    for (const char* zone1 : {"0", "0.0", ""}) {
        ui.calls.clear();
        const std::string before = read_bytes(file(".mco"));
        run<Heat>(&Show_Heat, [&](Heat& h) {
            // Zero has no usable sign and an empty cell has no number at all, so all three texts
            // must end in the same message.
            type(h.TDBGrid1(), 1, 1, zone1);
            h.optMean().setChecked(true);
            click(h, "HeatSave");
            EXPECT_NE(h.result(), QDialog::Accepted);
            click(h, "Cancel");
        });
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>{
                      "The geometric weighting needs a non-zero thermal conductivity in zone 1."});
        EXPECT_EQ(read_bytes(file(".mco")), before);
    }
}

TEST_F(RockDialogs, AConductivityThatFillsItsFieldHasNoRoomForTheGeometricSign) {
    const std::string before = read_bytes(file(".mco"));
    run<Heat>(&Show_Heat, [&](Heat& h) {
        type(h.TDBGrid1(), 1, 1, "1.23456789"); // ten characters, as the field holds
        h.optMean().setChecked(true);
        click(h, "HeatSave");
        // The sign would make eleven characters, so the value is refused although it fits its
        // field as typed.
        EXPECT_NE(h.result(), QDialog::Accepted);
        click(h, "Cancel");
    });
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"The thermal conductivity of zone 1 is longer than its "
                                                      "field of 10 characters with the minus sign that the "
                                                      "geometric weighting adds to it."});
    EXPECT_EQ(read_bytes(file(".mco")), before);
    // Linear weighting adds no sign: the same value is stored as typed.
    run<Heat>(&Show_Heat, [&](Heat& h) {
        type(h.TDBGrid1(), 1, 1, "1.23456789");
        h.optPor().setChecked(true);
        click(h, "HeatSave");
        EXPECT_EQ(h.result(), QDialog::Accepted);
    });
    EXPECT_EQ(Mco_Field(mco(), 11, 1), "1.23456789");
}

TEST_F(RockDialogs, BothRockDialogsEndTheFileWithALineEnd) {
    // The fixture's file has no line end after its last line; a save by either dialog adds it.
    ASSERT_FALSE(read_bytes(file(".mco")).ends_with("\r\n"));
    ui.answer(MsgAnswer::OK); // the arrays' message
    run<PermPor>(&Show_PermPor, [&](PermPor& p) { click(p, "OK"); });
    EXPECT_TRUE(read_bytes(file(".mco")).ends_with(" \r\n"));
    EXPECT_EQ(mco().lines_read, 35);
    // Writes the file again the way SetUp did, without the final line end, so that the thermal
    // dialog has to add it by itself.
    Write_Mco_File(file(".mco"), mco());
    run<Heat>(&Show_Heat, [&](Heat& h) { click(h, "HeatSave"); });
    EXPECT_TRUE(read_bytes(file(".mco")).ends_with(" \r\n"));
    // The added line end must not count as a further, empty line.
    EXPECT_EQ(mco().lines_read, 35);
}

TEST_F(RockDialogs, WithoutFlowTheThermalDialogEditsThePorosity) {
    // Only the status in memory changes; the dialog is expected to follow it without the model
    // being opened again.
    Data_Status(10, 5) = 0;
    const std::string line3 = mco().line(3);
    run<Heat>(&Show_Heat, [&](Heat& h) {
        EXPECT_EQ(h.MaxRow(), 6);
        EXPECT_EQ(h.TDBGrid1().text(0, 0), "Porosity [-]");
        // The porosity takes row 0 here, which moves the conductivity from row 1 to row 2.
        EXPECT_EQ(h.TDBGrid1().text(2, 1), "2.9");
        type(h.TDBGrid1(), 0, 3, "0.35");
        h.optMean().setChecked(true);
        click(h, "HeatSave");
    });
    const Mco_File f = mco();
    EXPECT_EQ(Mco_Field(f, 2, 3), "0.35");
    // The permeability is not offered in this dialog, so its line must come back exactly as it
    // was.
    EXPECT_EQ(f.line(3), line3);
    EXPECT_EQ(Mco_Field(f, 10, 1), "2.06");
    EXPECT_EQ(Mco_Field(f, 11, 1), "-2.9");
    EXPECT_EQ(f.line(16), "Calcite   0.1");
    EXPECT_EQ(cell(6, 2), 0.35f);
}

TEST_F(RockDialogs, ThePromptsRewriteTheirLine) {
    // The default answer accepted.
    ui.answer(std::string("0.0"));
    Read_HPF();
    ASSERT_EQ(ui.of_kind("input").size(), 1u);
    EXPECT_EQ(ui.of_kind("input")[0].title, "Fluid Heat Production");
    EXPECT_EQ(ui.of_kind("input")[0].text, "Enter a constant fluid heat production rate [W/m³]");
    EXPECT_EQ(Read_Typ_File(file(".typ")).line(18), "0.0");
    EXPECT_EQ(Data_Status(11, 9), 2);

    // A 19-line file gains its 20th line.
    Typ_File typ = Default_Typ_File();
    std::string text;
    for (int n = 1; n <= 19; ++n)
        text += typ.line(n) + "\r\n";
    write_bytes(file(".typ"), text);
    ui.answer(std::string(" 0.06 "));
    Read_QBASAL();
    EXPECT_EQ(Read_Typ_File(file(".typ")).line(17), "0.06");
    // The prompts fill in the missing last line just as the flow dialog does.
    EXPECT_EQ(Read_Typ_File(file(".typ")).line(20), "998.0");
    EXPECT_EQ(Data_Status(11, 10), 2);

    // Cancel writes nothing; a text that is no number, also a leading quote the file could not hold,
    // is refused naming the question, and nothing is written.
    const std::string before = read_bytes(file(".typ"));
    ui.answer(std::string(""));
    Read_HPF();
    EXPECT_EQ(read_bytes(file(".typ")), before);
    for (const auto& c : test::kRefusedNumberTexts) {
        ui.answer(std::string(c.text));
        Read_HPF();
        // Messages pile up over the loop because the recorded calls are not cleared, so only the
        // newest one is compared.
        EXPECT_EQ(ui.messages().back(), test::refusal_of("Fluid Heat Production", c.text, c.why));
        EXPECT_EQ(read_bytes(file(".typ")), before) << c.text;
    }
    for (const char* answer : {"\"0.5", "0.08 W"}) {
        ui.answer(std::string(answer));
        Read_QBASAL();
        EXPECT_EQ(ui.messages().back(), test::refusal_of("Basal Heat Flow", answer, test::kNotANumber));
        EXPECT_EQ(read_bytes(file(".typ")), before) << answer;
    }
    // A line the layout cannot hold (a value typed elsewhere with a decimal comma, or in quotes),
    // answered as the question shows it, goes back as read with every other line; changed to another
    // text with a comma, it is refused naming the question.
    typ = Default_Typ_File();
    typ.line(17) = "0,08";
    typ.line(18) = "\"0.5\"";
    typ.line(20) = "998,5";
    Write_Typ_File(file(".typ"), typ);
    const std::string held = read_bytes(file(".typ"));
    // Clears what the earlier answers set, so the 2 expected below proves that an answer left
    // unchanged still marks its value as given.
    Data_Status(11, 9) = Data_Status(11, 10) = 0;
    ui.calls.clear();
    ui.answer(std::string("0,08"));
    Read_QBASAL();
    ui.answer(std::string("\"0.5\""));
    Read_HPF();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(read_bytes(file(".typ")), held);
    EXPECT_EQ(Data_Status(11, 10), 2);
    EXPECT_EQ(Data_Status(11, 9), 2);
    ui.answer(std::string("0,07"));
    Read_QBASAL();
    // The same kind of text passed a moment ago as 0,08 only because it matched the stored line;
    // 0,07 is new and has to be a proper number.
    EXPECT_EQ(ui.messages().back(), test::refusal_of("Basal Heat Flow", "0,07", test::kNotANumber));
    EXPECT_EQ(read_bytes(file(".typ")), held);
    EXPECT_FALSE(test::error_trap_shown(ui));
    write_bytes(file(".typ"), "F----\r\n----\r\n");
    ui.calls.clear();
    Read_HPF();
    EXPECT_EQ(read_bytes(file(".typ")), "F----\r\n----\r\n");
    // The file is checked before the question is asked, so nobody types a value that could not be
    // stored.
    EXPECT_TRUE(ui.of_kind("input").empty());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find("is incomplete"), std::string::npos);
}

} // namespace
