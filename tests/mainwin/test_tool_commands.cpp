/*
 * Clicks the tool, chemistry and transport menu items and checks which window, message or program
 * each click leads to. outcome() reduces a click to one string: the name of the window that
 * opened, or the refusal as title and text. Modeless windows leave no such name and are looked for
 * with shown(), which closes them again. Program starter, modal handler, list of openings and
 * loaded viewer are shared by the whole process, so the tests have to put them back.
 */
#include "common/test_support.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "main_window_fixture.h"
#include "mainwin/tool_commands.h"
#include "mainwin/window_stand_ins.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/qt/modal.h"
#include "viewers/qt/parameter_show_view.h"

#include <QApplication>
#include <QDialog>

using namespace qx;
using namespace qx::core;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace {

struct ToolCommands : test::MainWindowTest {
    TempDir dir, program;

    void SetUp() override {
        MainWindowTest::SetUp();
        set_program_folder(program.path());
        // Openings noted by an earlier test would otherwise be taken for those of this one.
        mainwin::Stand_In_Openings().clear();
    }
    void TearDown() override {
        // A test may leave a starter behind that refers to its own local variables. These are gone
        // by now, so it must be removed before anything else can call it.
        set_program_starter(nullptr);
        set_program_folder({});
        MainWindowTest::TearDown();
    }
    // Makes a fresh model on disk. The read finds no model.qx1 in the new folder, so its result is
    // not checked; the defaults are set after it and then written. Three layers are chosen, so
    // checks aimed at one-layer models do not get in the way.
    void open_model() {
        Set_Model_Paths((dir / "model.qx1").string());
        std::int16_t success = 0, check = 0;
        Read_Model_File(success, check);
        Set_Default_Data_Status();
        state().Model_Header.NLAY = 3;
        Write_Model_File();
    }
    // What the click showed: the window opened, else the refusal as "title: text".
    std::string outcome(const char* item) {
        // Both records are emptied first, so the answer below belongs to this click alone.
        mainwin::Stand_In_Openings().clear();
        ui_.calls.clear();
        // Windows already built are shown through exec_modal: their names count as openings.
        set_modal_handler([](QDialog& d) {
            // The handler notes the name and returns at once, so a modal dialog does not block the
            // test waiting for a user.
            mainwin::Stand_In_Openings().push_back(d.objectName().toStdString());
            return 0;
        });
        w().click(item);
        set_modal_handler({});
        // An opening takes precedence over messages, and must come without a beep. A refusal has
        // to beep exactly once and show the exclamation icon.
        if (!mainwin::Stand_In_Openings().empty()) {
            EXPECT_EQ(ui_.beeps(), 0) << item;
            return mainwin::Stand_In_Openings().back();
        }
        const auto m = ui_.of_kind("message");
        // Neither an opening nor a message: the command did nothing visible, or showed a modeless
        // window. The caller tells these apart with shown().
        if (m.empty()) return "";
        EXPECT_EQ(ui_.beeps(), 1) << item;
        EXPECT_EQ(m.back().icon, MsgIcon::Exclamation) << item;
        return m.back().title + ": " + m.back().text;
    }
    // True when the modeless window of that name is shown; it is closed again.
    static bool shown(const char* name) {
        // The search ends at the first visible match and closes it, so a later call does not
        // report the same window again.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) {
                w->close();
                return true;
            }
        return false;
    }
};

// Spelled the way outcome() returns a refusal: title, colon, text.
constexpr const char* kNoModel = "Message: Create or Open a QX-model first.";

TEST_F(ToolCommands, EachCommandChecksThenOpensItsWindow) {
    // The converters and the analysis windows are built: their commands show their own windows.
    const std::pair<const char*, const char*> converters[] = {{"mnuToolsConvertASCII", "ConvertData"},
                                                              {"mnuToolsConvertBinary", "ConvertBinary"},
                                                              {"mnuToolsConvertTecPlot", "tal2plt"},
                                                              {"mnuToolsConvertMayaVi", "ConvertMayaVi"},
                                                              {"mnuToolsConvertInput", "ConvertInput"},
                                                              {"mnuToolsConvertFormula", "ConvertFormula"},
                                                              {"mnuToolsHistogram", "Histogram"},
                                                              {"mnuToolsArea", "CalcArea"},
                                                              {"mnuToolsShowWeighted", "FloWeiPa"}};
    EXPECT_EQ(outcome("mnuToolsShowLog"), kNoModel);
    EXPECT_EQ(outcome("mnuToolsShowView"), kNoModel);
    EXPECT_EQ(outcome("mnuToolsShowTemp"), kNoModel);
    // The refused commands must not have loaded the viewer in passing.
    EXPECT_FALSE(viewers::Parameter_Show_View_Loaded());
    for (const auto& [item, window] : converters) {
        EXPECT_EQ(outcome(item), kNoModel) << item;
        EXPECT_FALSE(shown(window));
    }

    open_model();
    // The conversion to binary refuses without a result file, so one is put there before the loop;
    // its upper-case extension has to be accepted.
    write_bytes(dir / "model.NLO", "results");
    for (const auto& [item, window] : converters) {
        EXPECT_EQ(outcome(item), "") << item;
        EXPECT_TRUE(shown(window)) << item;
    }
    // An unknown window name has to raise an error instead of being passed over.
    EXPECT_THROW(mainwin::Show_Window("NoSuchWindow"), RuntimeError);
}

TEST_F(ToolCommands, TheSpatialViewerOpensOnTheModelsResultFile) {
    open_model();
    // A small consistent result file: the counts 2, 2 and 3 match the repeated widths 2*1, 2*1 and
    // 3*1, and the 3 agrees with the layers set in open_model().
    write_bytes(dir / "model.nlo",
                "# I0\n2\n# J0\n2\n# K0\n3\n# ANZSUBS\n0\n# DELX\n2*1\n# DELY\n2*1\n# DELZ\n3*1\n");
    // Without monitoring files the temporal command loads the viewer hidden and says so.
    EXPECT_EQ(outcome("mnuToolsShowTemp"), "Temporal Development: No Monitoring Files available.");
    ASSERT_TRUE(viewers::Parameter_Show_View_Loaded());
    // Loaded and visible are separate states: the viewer exists after the message but does not
    // show, and the next command has to bring up this loaded viewer.
    EXPECT_FALSE(viewers::Parameter_Show_View_Form().isVisible());
    ui_.calls.clear();
    w().click("mnuToolsShowView");
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_TRUE(shown("Parameter_Show_View"));
    // The viewer would stay loaded after this test, while another test expects to find it not
    // loaded.
    viewers::Unload_Parameter_Show_View();
}

TEST_F(ToolCommands, PermeabilityEstimatorOpensOnceWithAModel) {
    EXPECT_EQ(outcome("mnuToolsPermeabilityEstimation"), kNoModel);
    open_model();
    write_bytes(dir / "model.mco", "Flow\r\nPor       0.25\r\nPerm      1E-12\r\n");
    ui_.calls.clear();
    w().click("mnuToolsPermeabilityEstimation");
    QWidget* estimator = nullptr;
    // The window is modeless, so it is found among the top-level widgets by its object name.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "PermEstimator" && top->isVisible()) estimator = top;
    ASSERT_NE(estimator, nullptr);
    EXPECT_TRUE(ui_.messages().empty());
    w().click("mnuToolsPermeabilityEstimation"); // brought to the front, the same window
    int shown = 0;
    // Hidden windows count here too, so a second estimator would be noticed even if it were not
    // visible.
    for (QWidget* top : QApplication::topLevelWidgets())
        shown += top->objectName() == "PermEstimator" ? 1 : 0;
    EXPECT_EQ(shown, 1);
    estimator->hide();
}

TEST_F(ToolCommands, WellLogsAndBinaryConversionHaveTheirOwnChecks) {
    open_model();
    // One layer is refused for orientation 0 alone. The same single layer passes with orientation
    // 1 or 2, and two layers pass with orientation 0. A row without a refusal text expects the
    // window ReWrite to be shown.
    const struct {
        int orientation, layers;
        const char* expected;
    } logs[] = {
        {0, 1, "Well Logs: For a one layer model a well log doesn't make sense."},
        {0, 2, ""},
        {1, 1, ""}, // a one-layer vertical section
        {2, 1, ""},
    };
    write_bytes(dir / "model.nlo", "# ANZSUBS\n0\n# ANZMINS\n0\n");
    for (const auto& c : logs) {
        Data_Status(2, 5) = static_cast<std::int16_t>(c.orientation);
        state().Model_Header.NLAY = static_cast<std::int16_t>(c.layers);
        EXPECT_EQ(outcome("mnuToolsShowLog"), c.expected) << c.orientation << " " << c.layers;
        // The monitoring-logs window opens modeless.
        EXPECT_EQ(shown("ReWrite"), *c.expected == 0) << c.orientation << " " << c.layers;
    }
    // The result file served the well logs; it has to go for the conversion to meet a project
    // without results.
    std::filesystem::remove(dir / "model.nlo");

    EXPECT_EQ(outcome("mnuToolsConvertBinary"),
              "Convert data to binary: There is no result file of the project yet.");
    write_bytes(dir / "model.Nlo", "results"); // found in any case
    EXPECT_EQ(outcome("mnuToolsConvertBinary"), "");
    EXPECT_TRUE(shown("ConvertBinary"));
}

TEST_F(ToolCommands, ReactionCommandsCheckInOrder) {
    for (const char* item :
         {"mnuChemistryMatrix", "mnuChemistryMatrixIndividual", "mnuChemistryFluid", "mnuChemistryReaction"})
        EXPECT_EQ(outcome(item), kNoModel) << item;
    open_model();
    // The individual composition opens straight away on a new model; the composition by zones
    // below has a condition of its own.
    EXPECT_EQ(outcome("mnuChemistryMatrixIndividual"), "MineralIndividual");

    // Rock composition by zones needs the property zones.
    Data_Status(3, 12) = 0;
    EXPECT_EQ(outcome("mnuChemistryMatrix"),
              "Message: Define the Property Zones first in |Grid|Property Zones.");
    Data_Status(3, 12) = 2;
    EXPECT_EQ(outcome("mnuChemistryMatrix"), "Mineral");

    // Fluids: the chemistry model chooses the editor; the Debye-Hückel models get their database first.
    write_bytes(dir / "mirtaldh.dat", "database");
    const struct {
        int model;
        const char* window;
    } fluids[] = {{0, "Fluids"}, {1, "DHfluids"}, {2, "Fluids"}, {3, "DHfluids"}, {4, "Fluids"}};
    for (const auto& c : fluids) {
        Data_Status(10, 13) = static_cast<std::int16_t>(c.model);
        EXPECT_EQ(outcome("mnuChemistryFluid"), c.window) << c.model;
    }
    // The kinetic model copies its component list from the program folder first.
    Data_Status(10, 13) = 5;
    // Put beside the program and not into the model folder, so finding it there afterwards proves
    // the copy.
    write_bytes(program / "components.dat", "components");
    EXPECT_EQ(outcome("mnuChemistryFluid"), "Fluids");
    EXPECT_TRUE(std::filesystem::exists(dir / "components.dat"));

    // Reactions: rock (M5), fluids (M6), then the internal surface (M7) unless kinetic.
    const std::string m5 = "Message: Please define the rock first in:\n\rReaction|Rock Composition.";
    const std::string m6 = "Message: Please define the fluids first in: Reaction|Fluids Composition.";
    const std::string m7 =
        "Message: Define the Internal Surface first in: |Reaction|Initial Internal Surface.";
    // The rows follow the order of the checks. Rock counts as defined by zones or by cells: 2, 0
    // and 0, 2 both get past the rock and stop at the fluids. With rock and fluids present, the
    // surface is asked for when there are reactions; with 0 reactions the window opens without it.
    // Model 5 skips the surface even with 2 reactions and opens React_Kin.
    const struct {
        int rock_zones, rock_cells, fluids, reactions, surface, model;
        std::string expected;
    } reactions[] = {
        {0, 0, 0, 2, 0, 1, m5},          {2, 0, 0, 2, 0, 1, m6},         {0, 2, 0, 2, 0, 1, m6},
        {2, 0, 2, 2, 0, 1, m7},          {2, 0, 2, 2, 2, 1, "Reaction"}, {2, 0, 2, 0, 0, 1, "Reaction"},
        {2, 0, 2, 2, 0, 5, "React_Kin"},
    };
    for (const auto& c : reactions) {
        Data_Status(10, 11) = static_cast<std::int16_t>(c.rock_zones);
        Data_Status(11, 11) = static_cast<std::int16_t>(c.rock_cells);
        Data_Status(10, 12) = static_cast<std::int16_t>(c.fluids);
        Data_Status(10, 8) = static_cast<std::int16_t>(c.reactions);
        Data_Status(11, 12) = static_cast<std::int16_t>(c.surface);
        Data_Status(10, 13) = static_cast<std::int16_t>(c.model);
        // On a failure the six inputs are printed without separators; the second row reads 200201.
        EXPECT_EQ(outcome("mnuChemistryReaction"), c.expected)
            << c.rock_zones << c.rock_cells << c.fluids << c.reactions << c.surface << c.model;
    }
}

TEST_F(ToolCommands, ReinjectionTogglesAndMarksTheModelEdited) {
    w().click("mnuTransportR");
    EXPECT_EQ(ui_.messages().back(), "Create or Open a QX-model first.");

    open_model();
    // The edited mark is cleared and stored first, so the 1 found later must come from the click.
    Data_Status(1, 2) = 0;
    Write_Model_File();
    // Reads the model file anew at each call, which shows that the click has stored the value and
    // not merely changed the state. A missing entry gives -9, which cannot be mistaken for the 0
    // and 2 expected.
    const auto stored = [&] {
        return ProfileFile((dir / "model.qx1").string()).read_int("MENUSTATE", "MENU_2_2", -9);
    };
    w().click("mnuTransportR");
    // On is stored as 2 and off as 0; state, tick mark and file have to agree.
    EXPECT_EQ(Data_Status(2, 2), 2);
    EXPECT_TRUE(w().ticked("mnuTransportR"));
    EXPECT_EQ(Data_Status(1, 2), 1);
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(ProfileFile((dir / "model.qx1").string()).read_int("MENUSTATE", "MENU_1_2", -9), 1);

    w().click("mnuTransportR");
    EXPECT_EQ(Data_Status(2, 2), 0);
    EXPECT_FALSE(w().ticked("mnuTransportR"));
    // Switching back restores the old setting but not the unedited state: two changes still leave
    // the model marked as edited.
    EXPECT_EQ(Data_Status(1, 2), 1);
    EXPECT_EQ(stored(), 0);
}

TEST_F(ToolCommands, FieldToolsStartWithTheModelAsOneArgument) {
    std::vector<std::string> started;
    set_program_starter(
        [&](const std::string& p, const std::vector<std::string>& args, const std::filesystem::path& folder) {
            // Program, folder and arguments are joined with bars, so an argument split in two
            // would show as one bar too many.
            std::string line = p + "|" + folder.string();
            for (const auto& a : args)
                line += "|" + a;
            started.push_back(line);
        });

    // Not found: the message names the program.
    w().click("run_field_generator");
    w().click("run_field_interpolator");
    ASSERT_EQ(ui_.of_kind("message").size(), 2u);
    EXPECT_EQ(ui_.of_kind("message")[0].text, "Could not find the field generator KDFGN.EXE");
    EXPECT_EQ(ui_.of_kind("message")[0].title, "Run Field Generator");
    EXPECT_EQ(ui_.of_kind("message")[1].text, "Could not find the field interpolator KDDIS.EXE");
    EXPECT_EQ(ui_.of_kind("message")[1].title, "Run Field Interpolator");
    EXPECT_EQ(ui_.beeps(), 2);
    EXPECT_TRUE(started.empty());

    // Found beside the executable as the launcher looks for it (any case, without ".exe").
    write_bytes(program / "kdfgn", "#!/bin/sh\n");
    write_bytes(program / "KDDIS.exe", "#!/bin/sh\n");
    ui_.calls.clear();
    w().click("run_field_generator"); // no model: no argument
    // Spaces in both folder and file name: the path has to arrive whole, as one argument and
    // without added quotes.
    std::filesystem::create_directory(dir / "with space");
    Set_Model_Paths((dir / "with space" / "my model.qx1").string());
    w().click("run_field_interpolator");
    EXPECT_TRUE(ui_.messages().empty());
    ASSERT_EQ(started.size(), 2u);
    // Without a model the generator gets the program folder to work in; with one, the interpolator
    // gets the folder of the model.
    EXPECT_EQ(started[0], "KDFGN.EXE|" + program.path().string());
    EXPECT_EQ(started[1], "KDDIS.EXE|" + (dir / "with space").string() + "/|" +
                              (dir / "with space" / "my model.qx1").string());
}

TEST_F(ToolCommands, AFailedStartIsReportedUnderTheItemName) {
    write_bytes(program / "KDFGN.EXE", "not a program");
    // The file is found, but the missing execute permission makes the start itself fail. No
    // recorder is installed in this test, so the real launcher is used.
    std::filesystem::permissions(program / "KDFGN.EXE", std::filesystem::perms::owner_read);
    w().click("run_field_generator");
    const auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].title, "Application Error");
    // rfind with position 0 tests for a prefix: module, command name and error number are fixed,
    // while the wording after them is left open.
    EXPECT_EQ(m[0].text.rfind("module: qxwin\r\nfunction: run_field_generator\r\n\r\n70: ", 0), 0u)
        << m[0].text;
}

} // namespace
