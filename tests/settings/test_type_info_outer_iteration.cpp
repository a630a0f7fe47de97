/*
 * Tests two settings dialogs, TypeInfo and OutIter, by opening them, driving their controls by
 * object name and checking what they leave behind. A test prepares the stored input, calls open()
 * with a callback that acts on the live dialog, then compares files and cells. Data_Status and the
 * recorded ui calls carry over between openings within a test, so several steps reset them before
 * a check that needs a known start.
 */
#include "settings/settings_fixture.h"

#include "common/typed_number_texts.h"

#include "core/services/settings_files.h"
#include "settings/qt/outer_iteration.h"
#include "settings/qt/type_info.h"
#include "settings/typ_settings.h"

#include <QLabel>
#include <QSlider>

namespace {

using namespace qx;
using namespace qx::settings;
using core::Data_Status;
using qx::test::SettingsFixture;

struct TypeInfoTest : SettingsFixture {
    int open(const std::function<void(TypeInfo&)>& act) {
        return show<TypeInfo>([] { Show_TypeInfo(); }, act);
    }
    void set_line6(const std::string& line) {
        core::Typ_File t = core::Default_Typ_File();
        t.line(6) = line;
        write_typ(t);
    }
};

TEST_F(TypeInfoTest, LineSixRoundTrips) {
    // In the second case the two boxes turn characters 7 and 8 into X and Level0 turns the last
    // character from 1 to 0: 1234567890121 becomes 123456XX90120.
    const struct {
        const char* stored;
        std::vector<const char*> check; // boxes the user then checks
        const char* level;              // option the user then selects
        const char* saved;
    } cases[] = {
        {"1234567890121", {}, nullptr, "1234567890121"},
        {"1234567890121", {"Surfer", "TecPlot2"}, "Level0", "123456XX90120"},
        {"X2345678X0125", {}, nullptr, "X2345678X0125"}, // hidden boxes and the disabled level kept
        {"XX", {}, nullptr, "X234567890121"},            // another length is normalised (no level: level 1)
    };
    for (const auto& c : cases) {
        set_line6(c.stored);
        // Cleared so that the 1 expected after the dialog can come from Save alone.
        Data_Status(1, 2) = 0;
        open([&](TypeInfo& d) {
            for (const char* b : c.check)
                check(d, b);
            // A null level leaves the option as the dialog loaded it.
            if (c.level) check(d, c.level);
            click(d, "TypeInfoSave");
        });
        EXPECT_EQ(typ().line(6), c.saved) << c.stored;
        EXPECT_EQ(Data_Status(10, 3), 2);
        EXPECT_EQ(Data_Status(1, 2), 1);
    }
    // Seven set flags put X at positions 1, 3, 4, 6, 7, 8 and 9; positions 2, 5 and 10 to 12 keep
    // their digits. The result has 12 characters, as the level digit is the 13th of the stored
    // line.
    EXPECT_EQ(Build_IPUTDI({true, true, true, true, true, true, true}), "X2XX5XXXX012");
}

TEST_F(TypeInfoTest, DebyeHueckelOutputSwitch) {
    // Offered for models 1 and 3 only; the click sets the cell at once, Quit keeps it.
    Data_Status(10, 13) = 1;
    // Starts at 0 so that the 1 found after Quit proves the click set it.
    Data_Status(11, 13) = 0;
    open([&](TypeInfo& d) {
        EXPECT_TRUE(child<QWidget>(d, "DHCallOut")->isVisible());
        EXPECT_FALSE(enabled(d, "Level4"));
        check(d, "DHCallOut");
        EXPECT_EQ(ui.of_kind("message").back().title, "Output File DH-Chemistry");
        click(d, "TypeInfoQuit");
    });
    EXPECT_EQ(Data_Status(11, 13), 1);
    // Loading a set switch shows no warning.
    ui.calls.clear();
    // Relies on the first opening having left the switch at 1.
    open([&](TypeInfo& d) {
        EXPECT_TRUE(checked(d, "DHCallOut"));
        click(d, "TypeInfoQuit");
    });
    EXPECT_TRUE(ui.messages().empty());
    Data_Status(10, 13) = 2;
    open([&](TypeInfo& d) {
        EXPECT_FALSE(child<QWidget>(d, "DHCallOut")->isVisible());
        click(d, "TypeInfoQuit");
    });
    // Hiding the box for model 2 does not clear a switch set earlier.
    EXPECT_EQ(Data_Status(11, 13), 1);
}

TEST_F(TypeInfoTest, PartialReadsAreNotWritten) {
    write_typ_lines(19);
    open([&](TypeInfo& d) { click(d, "TypeInfoSave"); });
    EXPECT_EQ(typ().line(20), "998.0");
    write_typ_lines(5);
    const std::string five = bytes("model.typ");
    // Save sets this cell to 2 when it succeeds, so it is zeroed to show that the refused Save
    // leaves it alone.
    Data_Status(10, 3) = 0;
    open([&](TypeInfo& d) {
        // Checked before the click, because Save adds its own message and back() sees just the
        // latest.
        EXPECT_NE(ui.messages().back().find("module: TypeInfo"), std::string::npos);
        click(d, "TypeInfoSave");
        EXPECT_EQ(ui.messages().back(), Typ_Incomplete_Text);
        click(d, "TypeInfoQuit");
    });
    EXPECT_EQ(bytes("model.typ"), five);
    EXPECT_EQ(Data_Status(10, 3), 0);
}

struct OutIterTest : SettingsFixture {
    int open(const std::function<void(OutIter&)>& act) {
        return show<OutIter>([] { Show_OutIter(); }, act);
    }
};

TEST_F(OutIterTest, DefaultsAndStoredValues) {
    Data_Status(1, 2) = 0;
    open([&](OutIter& d) {
        EXPECT_TRUE(checked(d, "chkPicard"));
        EXPECT_EQ(child<QLabel>(d, "lblCoefVal")->text().toStdString(), "= 0.5");
        EXPECT_EQ(text(d, "txtMaxIt"), "5");
        click(d, "cmdOK");
    });
    // Compares the whole file, so key order, the tab before a value and the CRLF line ends are all
    // part of the expected format.
    EXPECT_EQ(bytes("model.izv"),
              "[PICARD]\r\nActive=\t1\r\nChi=\t0.5\r\nIteration=\t5\r\nFlowLimit=\t0.001\r\n"
              "HeatLimit=\t0.001\r\nTransLimit=\t0.001\r\n");
    // OK marks the model edited and stores it, so that Run asks for a new input file.
    EXPECT_EQ(Data_Status(1, 2), 1);
    EXPECT_EQ(model_key("MENUSTATE", "MENU_1_2"), "1");

    core::Save_IZV_Data("PICARD", "Active", "\t0");
    // The slider moves in steps of 0.05: 0.37 is 7.4 steps and lands on 7, shown as 0.35. OK then
    // stores 0.35 although the slider was not touched.
    core::Save_IZV_Data("PICARD", "Chi", "\t0.37");
    open([&](OutIter& d) {
        EXPECT_FALSE(checked(d, "chkPicard"));
        EXPECT_FALSE(enabled(d, "txtFlowLimit"));
        EXPECT_EQ(child<QSlider>(d, "sldProjCoeff")->value(), 7);
        EXPECT_EQ(child<QLabel>(d, "lblCoefVal")->text().toStdString(), "= 0.35");
        // The surrounding blanks are dropped on saving, and the limits are rewritten in the
        // program's own number format, so 2.5e-4 is stored as 0.00025 and 0.00001 as 1E-05.
        set_text(d, "txtMaxIt", " 12 ");
        set_text(d, "txtFlowLimit", "1");
        set_text(d, "txtHeatLimit", "2.5e-4");
        set_text(d, "txtTransLimit", "0.00001");
        click(d, "cmdOK");
    });
    EXPECT_EQ(core::Get_IZV_Data("PICARD", "Chi"), "0.35");
    EXPECT_EQ(core::Get_IZV_Data("PICARD", "Active"), "0");
    EXPECT_EQ(core::Get_IZV_Data("PICARD", "Iteration"), "12");
    EXPECT_EQ(core::Get_IZV_Data("PICARD", "FlowLimit"), "1");
    EXPECT_EQ(core::Get_IZV_Data("PICARD", "HeatLimit"), "0.00025");
    EXPECT_EQ(core::Get_IZV_Data("PICARD", "TransLimit"), "1E-05");

    // Exit writes nothing; a non-numeric "Active" goes to the error dialog.
    core::Save_IZV_Data("PICARD", "Active", "\tyes");
    // Taken after the bad entry is stored, so the comparison covers just what the dialog does.
    const std::string before = bytes("model.izv");
    open([&](OutIter& d) {
        EXPECT_EQ(ui.of_kind("error").size(), 1u);
        click(d, "cmdHelp");
        EXPECT_EQ(ui.messages().back(), "No help for that topic yet.");
        click(d, "cmdExit");
    });
    EXPECT_EQ(bytes("model.izv"), before);
}

// A count or limit that is no number is refused naming its field, as the solver dialogs refuse
// theirs: nothing is saved and the dialog stays open, enabled or not.
TEST_F(OutIterTest, AValueThatIsNoNumberIsRefusedNamingItsField) {
    const std::string count = "Maximum number of outer iterations";
    // The message depends on the field's type: 3000000000 exceeds the 32-bit maximum of
    // 2147483647, while 1e400 gets the integer range in the count box and the double-precision
    // text in a limit box.
    const struct {
        const char* box;
        const char* text;
        std::string message;
    } cases[] = {
        {"txtMaxIt", "five", test::refusal_of(count, "five", test::kNotANumber)},
        {"txtMaxIt", "1.000", test::refusal_of(count, "1.000", test::kNotANumber)},
        {"txtMaxIt", "5.5", test::refusal_of(count, "5.5", "is not a whole number.")},
        {"txtMaxIt", "3000000000",
         test::refusal_of(count, "3000000000",
                          "is too large; it takes numbers from -2147483648 to 2147483647.")},
        {"txtMaxIt", "1e400",
         test::refusal_of(count, "1e400", "is too large; it takes numbers from -2147483648 to 2147483647.")},
        {"txtFlowLimit", "abc", test::refusal_of("Flow convergence limit", "abc", test::kNotANumber)},
        {"txtHeatLimit", "2.5e-4x", test::refusal_of("Heat convergence limit", "2.5e-4x", test::kNotANumber)},
        {"txtHeatLimit", "1e400",
         test::refusal_of("Heat convergence limit", "1e400", test::kTooLargeForDouble)},
        {"txtTransLimit", "", "Transport convergence limit is empty; a number is needed there."},
    };
    // An inactive dialog disables limit fields but OK still checks them, so the nine cases run in
    // both states, 18 openings in total.
    for (const bool active : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.box) + " \"" + c.text + "\"");
            core::Save_IZV_Data("PICARD", "Active", active ? "\t1" : "\t0");
            Data_Status(1, 2) = 0;
            // The snapshot must follow the write of Active above, or that write would look like a
            // change made by the dialog.
            const std::string before = bytes("model.izv");
            const std::string log = error_log();
            ui.calls.clear();
            open([&](OutIter& d) {
                set_text(d, c.box, c.text);
                click(d, "cmdOK");
                EXPECT_TRUE(d.isVisible());
                click(d, "cmdExit");
            });
            // Comparing the whole list also proves that no second message appeared.
            EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message});
            EXPECT_EQ(ui.beeps(), 1);
            EXPECT_FALSE(test::error_trap_shown(ui));
            // A refusal is ordinary input checking, so it must not reach the error trap or add to
            // the log.
            EXPECT_EQ(error_log(), log);
            EXPECT_EQ(bytes("model.izv"), before);
            EXPECT_EQ(Data_Status(1, 2), 0);
        }
}

TEST_F(OutIterTest, AnOptionFileThatCannotBeWrittenMarksNothing) {
    // A non-empty folder under the option file's name makes writing fail, since it can be neither
    // opened as a file nor replaced by one.
    std::filesystem::create_directories(dir / "model.izv" / "inside");
    Data_Status(1, 2) = 0;
    open([&](OutIter& d) {
        click(d, "cmdOK");
        EXPECT_TRUE(d.isVisible());
        click(d, "cmdExit");
    });
    // The edited mark must wait for a successful write; setting it first would leave 1 here.
    EXPECT_EQ(Data_Status(1, 2), 0);
}

} // namespace
