/*
 * Exercises the menu commands that create the TERVAN input and run the simulator, from their
 * refusals to a real child process. Most runs go to a recording program starter that notes program
 * and folder instead of launching anything. Two tests remove the recorder, so that programs are
 * looked for in a temporary program folder and shell scripts stand in for the simulator. Starter
 * and program folder outlive a single test, so SetUp installs them and TearDown takes them away
 * again.
 */
#include "chemdb/database_stand_ins.h"
#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/status_table.h"
#include "main_window_fixture.h"
#include "mainwin/tervan_commands.h"
#include "platform/process.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace {

struct TervanCommands : test::MainWindowTest {
    TempDir model, program;
    std::vector<std::string> started; // "program|folder"

    void SetUp() override {
        MainWindowTest::SetUp();
        Set_Program_Start_Values();
        Init_File_Extensions();
        // The list of calls is shared by the tests of the process, so entries of an earlier test
        // would break the checks that it is empty.
        chemdb::Stand_In_Calls().clear();
        set_program_folder(program.path());
        // The recorder holds a pointer to this fixture and must not be called once the fixture is
        // gone; TearDown removes it. The simulator and the tool are expected to be started without
        // arguments.
        set_program_starter([this](const std::string& p, const std::vector<std::string>& args,
                                   const std::filesystem::path& folder) {
            EXPECT_TRUE(args.empty());
            started.push_back(p + "|" + folder.string());
        });
    }
    void TearDown() override {
        set_program_starter(nullptr);
        set_program_folder({});
        MainWindowTest::TearDown();
    }
    // Gives a run what it asks for: the input file, a database in the model folder and the run
    // settings. Level "1" is set directly, so the settings file is not consulted and the time tool
    // is not started.
    void open_model_with_input() {
        Set_Model_Paths((model / "Run.qx1").string());
        write_bytes(model / "Run.nml", "# TITLE\r\n");
        write_bytes(model / "mirtaldh.dat", "SOLUTION_MASTER_SPECIES\r\n");
        Write_Typ_File((model / "Run.typ").string(), Default_Typ_File());
        state().LINFO = "1";
    }
    // Taken from the program state, so the expected text has the folder spelled exactly as the
    // starter receives it.
    std::string folder() const { return state().Model_Directory; }
};

TEST_F(TervanCommands, RunRefusesWithoutModelInputOrAfterAnEdit) {
    w().click("mnuTervanRun");
    EXPECT_EQ(ui_.messages().back(), "Create or Open a QX-model first.");

    // Each step removes the obstacle of the step before: first there is no model, then a model
    // without input file, then an input file with a model marked as edited.
    Set_Model_Paths((model / "Run.qx1").string());
    w().click("mnuTervanRun");
    auto m = ui_.of_kind("message").back();
    EXPECT_EQ(m.text, "Creat the input file first in: |Models|Create TERVAN Inputfile");
    EXPECT_EQ(m.title, "Message");
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);

    write_bytes(model / "RUN.NML", "# TITLE\r\n"); // found without regard to case
    // Marks the model as edited, which makes the existing input file out of date.
    Data_Status(1, 2) = 1;
    w().click("mnuTervanRun");
    m = ui_.of_kind("message").back();
    EXPECT_EQ(m.text, "You have either edited the model or creation of the input file was not successfull.");
    EXPECT_EQ(m.title, "Create a new input file");
    // One beep per refusal; none of the three clicks may have reached the starter.
    EXPECT_EQ(ui_.beeps(), 3);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(chemdb::Stand_In_Calls().empty());
}

TEST_F(TervanCommands, RunStartsTheSimulatorInTheModelFolder) {
    open_model_with_input();
    w().click("mnuTervanRun");
    EXPECT_EQ(started, std::vector<std::string>{"tervan.exe|" + folder()});
    EXPECT_TRUE(chemdb::Stand_In_Calls().empty());
    EXPECT_TRUE(ui_.messages().empty());

    // Level 5 starts the time-information tool too; the batch file while the feature flag is set.
    started.clear();
    state().LINFO = "5";
    state().Feature_Flag = -1;
    // Called directly instead of through the menu item; the outcome has to follow from the state
    // alone.
    mainwin::mnuTervanRun_Click();
    EXPECT_EQ(started, (std::vector<std::string>{"tervan.bat|" + folder(), "TimeInfo.exe|" + folder()}));

    // An empty level is read from the run settings file first.
    started.clear();
    state().Feature_Flag = 0;
    // The level has to be emptied here, as the "1" or "5" of the earlier runs would otherwise be
    // used and Run.typ not read.
    state().LINFO.clear();
    Typ_File typ = Default_Typ_File();
    typ.line(6) = "123456789015";
    typ.line(6) += "5";
    Write_Typ_File((model / "Run.typ").string(), typ);
    w().click("mnuTervanRun");
    EXPECT_EQ(state().LINFO, "5");
    EXPECT_EQ(started, (std::vector<std::string>{"tervan.exe|" + folder(), "TimeInfo.exe|" + folder()}));
}

TEST_F(TervanCommands, RunCopiesTheSolubilityFileOrStartsNothing) {
    open_model_with_input();
    // A row without a file has to start the simulator at once. The last two rows differ in the
    // reactions alone: model 4 needs quarz.dat with 2 reactions and no file with 0.
    const struct {
        int reactions, model;
        const char* file; // the solubility file the run needs
    } cases[] = {
        {0, 1, nullptr},     {1, 1, nullptr},     {2, 3, nullptr},
        {1, 2, "caso4.dat"}, {2, 4, "quarz.dat"}, {0, 4, nullptr},
    };
    for (const auto& c : cases) {
        Data_Status(10, 8) = static_cast<std::int16_t>(c.reactions);
        Data_Status(10, 13) = static_cast<std::int16_t>(c.model);
        started.clear();
        // Messages pile up over the rows, so their number before the click marks where those of
        // this row begin.
        const std::size_t reports = ui_.of_kind("message").size();
        w().click("mnuTervanRun");
        if (!c.file) {
            EXPECT_EQ(started.size(), 1u) << c.model;
            continue;
        }
        // Missing beside the program: named, and the simulator is not started.
        EXPECT_TRUE(started.empty()) << c.model;
        // (the Pitzer databases the run also looks for are missing here too, and said so)
        const auto m = ui_.of_kind("message");
        const std::string wanted = (program.path() / c.file).string();
        // One and the same message has to hold both the full path of the missing file and the name
        // of the command.
        const bool named =
            std::any_of(m.begin() + static_cast<std::ptrdiff_t>(reports), m.end(), [&](const auto& x) {
                return x.text.find(wanted) != std::string::npos &&
                       x.text.find("mnuTervanRun") != std::string::npos;
            });
        EXPECT_TRUE(named) << c.model;
        // Beside the program: copied into the model folder, then the run starts.
        write_bytes(program.path() / c.file, "solubility data");
        w().click("mnuTervanRun");
        EXPECT_EQ(read_bytes(std::filesystem::path(folder()) / c.file), "solubility data");
        // The list was empty after the first click, so the single entry comes from the second one.
        EXPECT_EQ(started.size(), 1u) << c.model;
    }
}

TEST_F(TervanCommands, AMissingSimulatorOrTimeToolIsNamedAsTheReadmeNamesIt) {
    open_model_with_input();
    // Without the recorder the real launcher looks into the program folder, which is still empty.
    set_program_starter(nullptr);
    state().LINFO = "5";
    w().click("mnuTervanRun");
    auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 1u); // the time tool is not looked for
    EXPECT_EQ(m[0].text, "tervan is not beside the program; see the README.");
    EXPECT_EQ(m[0].title, "Message");
    EXPECT_EQ(m[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui_.beeps(), 1);
    // A missing program is an ordinary message to the user and leaves no entry in the error log.
    EXPECT_FALSE(std::filesystem::exists(model / "error.log"));

    // The simulator there, the time tool not: the simulator runs and the tool is named.
    write_bytes(program / "tervan", "#!/bin/sh\n");
    // The launcher starts the script as a program, so it needs the execute permission.
    chmod((program / "tervan").c_str(), 0755);
    ui_.calls.clear();
    w().click("mnuTervanRun");
    m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "TimeInfo is not beside the program; see the README.");
}

TEST_F(TervanCommands, TheSimulatorRunsWithoutItsExtension) {
    open_model_with_input();
    set_program_starter(nullptr);
    // The script writes under a temporary name and renames the file when it is complete. The loop
    // below therefore cannot find ran.txt while it is still empty.
    write_bytes(program / "tervan", "#!/bin/sh\npwd > ran.tmp\nmv ran.tmp ran.txt\n");
    chmod((program / "tervan").c_str(), 0755);
    w().click("mnuTervanRun");
    const auto done = model / "ran.txt";
    // The script runs in a process of its own, so the result is waited for: at most 500 steps of
    // 10 ms, about 5 seconds, and less as soon as the file is there.
    for (int i = 0; i < 500 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(done));
    // The temporary path may contain symbolic links; canonical() resolves them to compare the real
    // folder with the one the script reports.
    EXPECT_EQ(read_bytes(done), std::filesystem::canonical(model.path()).string() + "\n");
    EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(TervanCommands, CreateChecksTheModelThenWritesUnderTheHourglass) {
    w().click("mnuTervanCreate");
    EXPECT_EQ(ui_.messages().back(), "Create or Open a QX-model first.");
    EXPECT_TRUE(ui_.of_kind("busy").empty());

    Set_Model_Paths((model / "Run.qx1").string());
    // A model of a single cell, in a folder without a grid file, counts as having no grid yet.
    state().Model_Header.NCOL = state().Model_Header.NROW = state().Model_Header.NLAY = 1;
    w().click("mnuTervanCreate");
    EXPECT_EQ(ui_.messages().back(), "Define the model grid first in: |Grid|Mesh Size.");
    const auto busy = ui_.of_kind("busy");
    // This refusal comes after the hourglass is switched on, so it has to be switched off again on
    // the way out. The refusal without a model comes earlier and does not touch it.
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_EQ(busy[0].value, 1);
    EXPECT_EQ(busy[1].value, 0);
    EXPECT_FALSE(std::filesystem::exists(model / "tervan.ctl"));
}

} // namespace
