/*
 * Checks which viewer a help call starts, with which argument and folder, and which message
 * appears when the help file or its viewer is absent. The fixture makes a temporary folder the
 * program folder and replaces the process starter with one that records the request, so no viewer
 * is run. A test puts small files into that folder, points the Help_File state at one of the
 * formats, and calls Call_Help, the core's hook or a menu item. It then compares the recorded
 * starts or the message shown. Starter and folder are settings of the whole process, so teardown
 * clears them.
 */
#include "main_window_fixture.h"

#include "common/test_support.h"
#include "mainwin/help_access.h"
#include "platform/process.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qx::MsgIcon;
using qx::test::MainWindowTest;
using qx::test::TempDir;
using qx::test::write_bytes;
using namespace qx::mainwin;

struct Start {
    std::string program;
    std::vector<std::string> arguments;
    fs::path folder;
};

struct HelpAccess : MainWindowTest {
    TempDir dir;
    // Initialised from dir, which therefore has to stay declared above it: members are initialised
    // in the order of their declaration.
    fs::path prog = dir.path();
    std::vector<Start> starts;

    void SetUp() override {
        MainWindowTest::SetUp();
        qx::set_program_folder(prog);
        qx::set_program_starter(
            [this](const std::string& p, const std::vector<std::string>& a, const fs::path& f) {
                // The braces fill Start by position, so the order of its fields has to match p, a,
                // f.
                starts.push_back({p, a, f});
            });
    }
    // The starter holds this fixture's address, so it is removed before the fixture is destroyed.
    // The base's teardown comes last, the reverse of SetUp.
    void TearDown() override {
        qx::set_program_starter(nullptr);
        qx::set_program_folder({});
        MainWindowTest::TearDown();
    }
    void use_format(const char* file) { qx::core::state().Help_File = (prog / file).generic_string(); }
    // Gives the text of the message shown, or an empty text if there was none, so that a missing
    // message fails the caller's comparison instead of indexing an empty list.
    std::string info() {
        const auto m = ui_.of_kind("message");
        if (m.empty()) return "";
        EXPECT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].icon, MsgIcon::Information);
        EXPECT_EQ(m[0].title, "");
        EXPECT_EQ(ui_.beeps(), 0);
        return m[0].text;
    }
};

TEST_F(HelpAccess, MissingFileOrViewerIsSaidNotSwallowed) {
    struct Case {
        const char* help_file;
        const char* present; // help file and viewer put beside the program
        const char* viewer;
        std::string message;
    };
    const std::string p = prog.generic_string();
    // The second case has a viewer but no help file, and the missing file is what gets reported.
    // The third finds the file under another spelling, and the message names the spelling on disk.
    // In the fourth the viewer present belongs to the other format and does not count.
    const Case cases[] = {
        {"QX.HLP", nullptr, nullptr, "Help is not available: " + p + "/QX.HLP was not found."},
        {"QX.CHM", nullptr, "hh", "Help is not available: " + p + "/QX.CHM was not found."},
        {"QX.HLP", "qx.hlp", nullptr, "No viewer for " + p + "/qx.hlp is installed."},
        {"QX.CHM", "QX.CHM", "winhlp32.exe", "No viewer for " + p + "/QX.CHM is installed."},
    };
    for (const Case& c : cases) {
        // The folder is emptied and made again so that a file from the case before cannot be found
        // in this one.
        fs::remove_all(prog);
        fs::create_directory(prog);
        if (c.present) write_bytes(prog / c.present, "help");
        if (c.viewer) write_bytes(prog / c.viewer, "");
        use_format(c.help_file);
        ui_.calls.clear();
        EXPECT_EQ(Call_Help(7), 0);
        EXPECT_EQ(info(), c.message) << c.help_file;
        EXPECT_TRUE(starts.empty());
    }
}

TEST_F(HelpAccess, ViewerGetsTheFoundPathAsItsOneArgument) {
    write_bytes(prog / "QX.HLP", "help");
    write_bytes(prog / "qx.chm", "help");
    write_bytes(prog / "hh.exe", "");
    write_bytes(prog / "winhlp32", "");
    const std::string p = prog.generic_string();

    use_format("QX.CHM");
    // Three different context numbers lead to the same single argument: the number is not handed
    // to the viewer.
    for (int context : {0, 85, 32000})
        Call_Help(static_cast<std::int16_t>(context));
    ASSERT_EQ(starts.size(), 3u);
    for (const Start& s : starts) {
        EXPECT_EQ(s.program, "hh.exe");
        EXPECT_EQ(s.arguments, std::vector<std::string>{p + "/qx.chm"});
        EXPECT_EQ(s.folder, prog);
    }

    starts.clear();
    use_format("QX.HLP");
    Call_Help(0);
    ASSERT_EQ(starts.size(), 1u);
    // The file beside the program is winhlp32 without an ending, yet the start asks for
    // winhlp32.exe: the file's presence decides, and the name started is fixed.
    EXPECT_EQ(starts[0].program, "winhlp32.exe");
    EXPECT_EQ(starts[0].arguments, std::vector<std::string>{p + "/QX.HLP"});

    // Any other ending (compared as it is) shows nothing.
    starts.clear();
    for (const char* other : {"qx.hlp", "QX.TXT", ""}) {
        qx::core::state().Help_File = other;
        ui_.calls.clear();
        Call_Help(1);
        EXPECT_TRUE(ui_.calls.empty()) << other;
    }
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(ui_.calls.empty());
}

TEST_F(HelpAccess, LinuxViewersOnThePathAfterTheOneBesideTheProgram) {
    TempDir bin;
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.path().c_str(), 1);
    const auto program_on_path = [&](const char* name) {
        write_bytes(bin / name, "#!/bin/sh\n");
        fs::permissions(bin / name, fs::perms::owner_all);
    };
    write_bytes(prog / "QX.CHM", "help");
    write_bytes(prog / "QX.HLP", "help");
    const std::vector<std::string> chm{prog.generic_string() + "/QX.CHM"};

    use_format("QX.CHM");
    // The viewers are added one at a time and none is removed, so each later call has the earlier
    // choices still available and shows which one is preferred.
    program_on_path("kchmviewer");
    Call_Help(2);
    program_on_path("xchm"); // the first of the list wins
    Call_Help(2);
    write_bytes(prog / "hh", ""); // one beside the program comes first
    Call_Help(2);
    ASSERT_EQ(starts.size(), 3u);
    // A viewer from PATH is started by its full path, one beside the program by its bare name.
    EXPECT_EQ(starts[0].program, (bin / "kchmviewer").string());
    EXPECT_EQ(starts[1].program, (bin / "xchm").string());
    EXPECT_EQ(starts[2].program, "hh.exe");
    for (const Start& s : starts)
        EXPECT_EQ(s.arguments, chm);

    // No Linux viewer reads the WinHelp format.
    starts.clear();
    // Both viewers on PATH and the hh beside the program are still there, so the message shows
    // that none of them is taken for this format.
    use_format("QX.HLP");
    Call_Help(2);
    setenv("PATH", saved_path.c_str(), 1);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(info(), "No viewer for " + prog.generic_string() + "/QX.HLP is installed.");
}

TEST_F(HelpAccess, HelpMenuAndTheCoresHelpButtons) {
    write_bytes(prog / "QX.HLP", "help");
    write_bytes(prog / "QX.CHM", "help");
    write_bytes(prog / "hh", "");
    write_bytes(prog / "winhlp32.exe", "");
    const std::string p = prog.generic_string();

    use_format("QX.CHM");
    item("help_contents")->trigger();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, "hh.exe");
    EXPECT_EQ(starts[0].arguments, std::vector<std::string>{p + "/QX.CHM"});

    // Search goes back to the WinHelp file for the rest of the run: a Help button now opens it.
    item("help_search_for_help_on")->trigger();
    EXPECT_EQ(qx::core::state().Help_File, p + "/QX.HLP");
    qx::hooks().Call_Help(85);
    item("help_contents")->trigger();
    // One start from before the search, then three more: the search itself, the core's hook and
    // Contents again.
    ASSERT_EQ(starts.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(starts[i].program, "winhlp32.exe") << i;
        EXPECT_EQ(starts[i].arguments, std::vector<std::string>{p + "/QX.HLP"}) << i;
    }
    EXPECT_TRUE(ui_.messages().empty());
}

} // namespace
