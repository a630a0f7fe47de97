/*
 * Drives the MIRTAL and PHREEQC menu commands through the main window and checks the files they
 * put in the model folder, the command line they start and the messages they show. The fixture
 * swaps the process starter and the text viewer for recorders, so a click launches nothing while
 * they are in place, and program_run can write files in the program's stead. Answers are queued
 * before the click that will ask for them. PHREEQC's output is looked for after a delay, so checks
 * on it follow a wait that runs the event loop.
 */
#include "common/fixture_lines.h"
#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "main_window_fixture.h"
#include "mainwin/chemistry_run_commands.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

using namespace qx;
using namespace qx::core;
using qx::test::crlf;
using qx::test::read_bytes;
using qx::test::shipped_data;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace {

struct ChemistryRunCommands : test::MainWindowTest {
    TempDir model, program;
    std::vector<std::string> started; // "program args...|folder"
    std::vector<std::string> viewed;
    // What the started program does in its folder (a stand-in of its writes); nothing when empty.
    std::function<void(const std::filesystem::path&)> program_run;

    // The base window is set up first, then the start values, and the model paths last. The
    // program folder and the model folder are separate temporary folders, so a file found in the
    // model folder must have been installed or written there.
    void SetUp() override {
        MainWindowTest::SetUp();
        Set_Program_Start_Values();
        Init_File_Extensions();
        set_program_folder(program.path());
        set_program_starter([this](const std::string& p, const std::vector<std::string>& args,
                                   const std::filesystem::path& folder) {
            std::string line = p;
            for (const auto& a : args)
                line += " " + a;
            started.push_back(line + "|" + folder.string());
            if (program_run) program_run(folder);
        });
        mainwin::Text_Viewer() = [this](const std::filesystem::path& p) {
            viewed.push_back(p.filename().string());
        };
        // With no delay the look for the output is due as soon as the event loop runs, so a 20 ms
        // wait is enough for it.
        mainwin::Phreeqc_Output_Delay() = 0;
        Set_Model_Paths((model / "Demo.qx1").string());
    }
    // The starter, program folder and delay outlive the fixture, so they are put back here for
    // later tests.
    void TearDown() override {
        set_program_starter(nullptr);
        set_program_folder({});
        mainwin::Phreeqc_Output_Delay() = 3000;
        MainWindowTest::TearDown();
    }
    // Expected start lines use the folder as the state spells it, since the recorder compares
    // plain strings.
    std::string folder() const { return state().Model_Directory; }
};

TEST_F(ChemistryRunCommands, MirtalInstallsWritesAndStarts) {
    std::filesystem::copy_file(shipped_data() / "PHRQPITZ.DAT", program / "PHRQPITZ.DAT");
    write_bytes(program / "pitzer.dat", "coefficients");
    std::vector<std::string> flu = {"F1", "F2", "F3", "F4", "F5", "F6", "pH"};
    std::string units, values, hplus;
    for (int f = 0; f < 6; ++f) {
        // Column of the field, counted from 1: f = 0 gives 1, f = 1 gives 15, f = 2 gives 30. The
        // first is a case of its own because 15 * 0 would make c - 1 wrap round to a huge size and
        // resize would throw.
        const std::size_t c = f == 0 ? 1 : 15 * f;
        units.resize(c - 1, ' ');
        units += "mmol/L";
        values.resize(c - 1, ' ');
        values += "1";
        // These fields are wider: f = 1 pads to 24 characters, so the number begins in column 25,
        // and f = 2 begins in column 50. For f = 0 the formula would give -1, hence the separate
        // zero.
        hplus.resize(f == 0 ? 0 : 25 * f - 1, ' ');
        hplus += "0.0001";
    }
    flu.insert(flu.end(), {units, values, hplus, values, values, "ELEMENTS", "NA   6                  10"});
    write_bytes(model / "Demo.flu", crlf(flu));
    std::vector<std::string> mco(15, "header");
    mco.push_back("          ");
    write_bytes(model / "Demo.mco", crlf(mco));

    // Answering No must leave the model folder alone. The list of starts is not cleared before the
    // Yes run, so the single entry expected there also shows that No started nothing.
    ui_.answer(MsgAnswer::No);
    w().click("mnuMirtal");
    auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].title, "Run MIRTAL?");
    EXPECT_EQ(m[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(std::filesystem::exists(model / "phrqpitz.dat"));

    ui_.answer(MsgAnswer::Yes);
    w().click("mnuMirtal");
    EXPECT_EQ(read_bytes(model / "pitzer.dat"), "coefficients");
    // The source is in capitals and the installed copy in small letters; the bytes must be the
    // same.
    EXPECT_EQ(read_bytes(model / "phrqpitz.dat"), read_bytes(program / "PHRQPITZ.DAT"));
    // One input file for each of the six fluids F1 to F6 named in Demo.flu.
    for (int f = 1; f <= 6; ++f)
        EXPECT_TRUE(std::filesystem::exists(model / ("Fluid" + std::to_string(f) + ".in")));
    EXPECT_EQ(started, std::vector<std::string>{"MIRTAL.exe|" + folder()});

    // A writer that fails starts nothing; a missing pitzer.dat is named and the command goes on.
    started.clear();
    // Clearing the calls makes index 0 the run question and index 1 the note about pitzer.dat.
    ui_.calls.clear();
    std::filesystem::remove(model / "pitzer.dat");
    std::filesystem::remove(program / "pitzer.dat");
    // Without Demo.flu the writer stops with error 53, file not found, before the start is
    // reached.
    std::filesystem::remove(model / "Demo.flu");
    ui_.answer(MsgAnswer::Yes).answer(2);
    w().click("mnuMirtal");
    EXPECT_EQ(ui_.messages()[1], "pitzer.dat is not beside the program; see the README.");
    EXPECT_EQ(ui_.of_kind("error").at(0).value, 53);
    EXPECT_TRUE(started.empty());

    // A program that is not there is reported under the menu item's name.
    set_program_starter(nullptr);
    // The fluids file has to be back, or the command would fail in the writer and not at the
    // start. pitzer.dat is still gone, so the checks below take the last message.
    write_bytes(model / "Demo.flu", crlf(flu));
    ui_.calls.clear();
    ui_.answer(MsgAnswer::Yes);
    w().click("mnuMirtal");
    m = ui_.of_kind("message");
    EXPECT_EQ(m.back().title, "Application Error");
    EXPECT_EQ(m.back().text, "module: qxwin\r\nfunction: mnuMirtal\r\n\r\n53: File not found\r\n"
                             "case variable: MIRTAL is not beside the program; see the README.");
}

TEST_F(ChemistryRunCommands, PhreeqcAsksForTheDatabaseWritesStartsAndShowsTheOutput) {
    // Fluids not defined: refused before the question.
    w().click("mnuPhreeqc");
    ASSERT_EQ(ui_.messages(),
              std::vector<std::string>{"Please define the fluids first in: Reaction|Fluids Composition."});
    EXPECT_EQ(ui_.beeps(), 1);

    // With this entry at 2 the command gets past the refusal tested above.
    Data_Status(10, 12) = 2;
    std::filesystem::copy_file(shipped_data() / "mirtaldh.dat", program / "mirtaldh.dat");
    write_bytes(model / "Demo.dhf",
                "TITLE a\r\nSOLUTION 1 - 9,\r\n\tunits\tmmol/kgw\r\n\tpH\t7\tcharge\r\n\tpe\t4\r\n"
                "\tdensity\t1\r\n\ttemp\t25\r\n\tNa\t10\r\nEND\r\n");
    ui_.calls.clear();
    // Yes runs PHREEQC and No declines the search for a data base; the copy beside the program is
    // then installed in the model folder.
    ui_.answer(MsgAnswer::Yes).answer(MsgAnswer::No);
    w().click("mnuPhreeqc");
    const auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].title, "Run PHREEQC?");
    EXPECT_EQ(m[1].title, "Search for chemical data base file?");
    EXPECT_EQ(read_bytes(model / "mirtaldh.dat"), read_bytes(program / "mirtaldh.dat"));
    // Demo.dhf has no such block, so the writer must have added it just before END.
    EXPECT_NE(read_bytes(model / "dhinput.in").find("EQUILIBRIUM_PHASES\r\nEND"), std::string::npos);
    EXPECT_EQ(started,
              std::vector<std::string>{"phreeqc.exe dhinput.in dhinput.out mirtaldh.dat|" + folder()});

    // The output is not there yet when the wait ends.
    QTest::qWait(20);
    EXPECT_TRUE(viewed.empty());
    EXPECT_EQ(ui_.messages().back(), "PHREEQC has written no output yet (dhinput.out).");

    // The database as spelled on disk; the output the program writes opens in the viewer.
    std::filesystem::rename(model / "mirtaldh.dat", model / "MirtalDH.dat");
    program_run = [](const std::filesystem::path& folder) { write_bytes(folder / "dhinput.out", "output"); };
    started.clear();
    // One answer is enough now: the data base is already in the model folder, so the search
    // question does not come up.
    ui_.answer(MsgAnswer::Yes);
    w().click("mnuPhreeqc");
    EXPECT_EQ(started,
              std::vector<std::string>{"phreeqc.exe dhinput.in dhinput.out MirtalDH.dat|" + folder()});
    QTest::qWait(20);
    EXPECT_EQ(viewed, std::vector<std::string>{"dhinput.out"});

    // A failed writer starts nothing.
    program_run = nullptr;
    started.clear();
    std::filesystem::remove(model / "Demo.dhf");
    ui_.answer(MsgAnswer::Yes).answer(2);
    w().click("mnuPhreeqc");
    EXPECT_TRUE(started.empty());

    // A program that is not there is named in the error's case text.
    write_bytes(model / "Demo.dhf",
                "TITLE a\r\nSOLUTION 1 - 9,\r\n\tunits\tmmol/kgw\r\n\tpH\t7\tcharge\r\n\tpe\t4\r\n"
                "\tdensity\t1\r\n\ttemp\t25\r\n\tNa\t10\r\nEND\r\n");
    set_program_starter(nullptr);
    ui_.calls.clear();
    ui_.answer(MsgAnswer::Yes);
    w().click("mnuPhreeqc");
    EXPECT_EQ(ui_.of_kind("message").back().text,
              "module: qxwin\r\nfunction: mnuPhreeqc\r\n\r\n53: File not found\r\n"
              "case variable: phreeqc is not beside the program; see the README.");
}

// Only what PHREEQC writes is shown, and only a regular file of the folder: an older output (an
// HTML page planted in the folder, any spelling of the name, a link) goes before the program
// starts, and a link in its place afterwards is not handed to the desktop.
TEST_F(ChemistryRunCommands, PhreeqcShowsOnlyTheFileItWrote) {
    Data_Status(10, 12) = 2;
    // Placed straight in the model folder, so that a single Yes carries the command through in
    // every case.
    std::filesystem::copy_file(shipped_data() / "mirtaldh.dat", model / "mirtaldh.dat");
    write_bytes(model / "Demo.dhf",
                "TITLE a\r\nSOLUTION 1 - 9,\r\n\tunits\tmmol/kgw\r\n\tpH\t7\tcharge\r\n\tpe\t4\r\n"
                "\tdensity\t1\r\n\ttemp\t25\r\n\tNa\t10\r\nEND\r\n");
    TempDir outside;
    const std::string page = "<html><script>alert(1)</script></html>";
    write_bytes(outside / "page.html", page);
    const struct Case {
        const char* name;
        std::function<void()> plant;                              // before the command
        std::function<void(const std::filesystem::path&)> writes; // the stand-in program
        // What the viewer must have been given; an empty list also means the message about missing
        // output is expected.
        std::vector<std::string> shown;
    } cases[] = {
        {"a planted page", [&] { write_bytes(model / "dhinput.out", page); }, nullptr, {}},
        {"another spelling", [&] { write_bytes(model / "DhInput.OUT", page); }, nullptr, {}},
        {"a link out",
         [&] { std::filesystem::create_symlink(outside / "page.html", model / "dhinput.out"); },
         nullptr,
         {}},
        {"a link made by the program",
         nullptr,
         [&](const std::filesystem::path& folder) {
             std::filesystem::create_symlink(outside / "page.html", folder / "dhinput.out");
         },
         {}},
        {"a planted page the program overwrites",
         [&] { write_bytes(model / "dhinput.out", page); },
         [](const std::filesystem::path& folder) { write_bytes(folder / "dhinput.out", "output"); },
         {"dhinput.out"}},
    };
    for (const Case& c : cases) {
        // Clears what the case before left under either spelling, as create_symlink throws when
        // the name is taken. Removing a link leaves its target alone, and a name that is absent is
        // no error.
        for (const char* n : {"dhinput.out", "DhInput.OUT"})
            std::filesystem::remove(model / n);
        // Calling an empty std::function throws, so a case that plants nothing is skipped here; an
        // empty c.writes is tested for in the starter in the same way.
        if (c.plant) c.plant();
        program_run = c.writes;
        started.clear();
        viewed.clear();
        ui_.calls.clear();
        ui_.answer(MsgAnswer::Yes);
        w().click("mnuPhreeqc");
        // A planted file or link must not keep the program from starting.
        ASSERT_EQ(started.size(), 1u) << c.name;
        QTest::qWait(20);
        EXPECT_EQ(viewed, c.shown) << c.name;
        if (c.shown.empty()) {
            EXPECT_EQ(ui_.messages().back(), "PHREEQC has written no output yet (dhinput.out).") << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(model / "DhInput.OUT")) << c.name;
        // Clearing away a link must not delete or change the page it points to outside the folder.
        EXPECT_EQ(read_bytes(outside / "page.html"), page) << c.name;
    }
}

} // namespace
