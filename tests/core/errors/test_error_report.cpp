/*
 * Covers the error report as text and as files. Build_Error_Protocol turns an ErrorReportInput
 * into text with CRLF line ends, Report_Print_Lines breaks such text into printer lines, and the
 * file functions append it to the log or save it, adding one more CRLF. The text tests use fixed
 * input, so the output can be compared character by character.
 */
#include "core/errors/error_report.h"

#include "core/core_fixture.h"

#include <gtest/gtest.h>

namespace qx::core {
namespace {

using test::read_bytes;

ErrorReportInput sample_input(std::vector<std::string> stack) {
    ErrorReportInput in;
    in.caption = "quorvex  V4.4.0 - Error Report";
    in.values = Error_Values(RuntimeError(5), "Rights", "OK_Click");
    in.call_stack = std::move(stack);
    // tm counts years from 1900 and months from 0, so 124, 2 and 7 appear as 03-07-2024 in the
    // report.
    in.when.tm_year = 2024 - 1900;
    in.when.tm_mon = 2;
    in.when.tm_mday = 7;
    in.when.tm_hour = 9;
    in.when.tm_min = 5;
    in.when.tm_sec = 3;
    in.system = {"Debian GNU/Linux", "12", "6.1.0-18-amd64"};
    return in;
}

TEST(ErrorReport, TextLayout) {
    const std::string sep(70, '-');
    const std::string ind(10, ' ');
    const std::string expected =
        sep + "\r\n" + "E R R O R P R O T O K O L L from Quorvex\r\n" + sep + "\r\n" +
        "quorvex  V4.4.0 - Error Report\r\n" + sep + "\r\n" + "ERROR DESCRIPTION:\r\n" + ind +
        "Error-No.:\t5 (Invalid procedure call or argument)\r\n" + ind + "Module:\tRights\r\n" + ind +
        "Procedure:\tOK_Click\r\n" + ind + "Line-No.:\t0\r\n" + ind +
        "Datum/Uhrzeit:\t03-07-2024 / 09:05:03\r\n" + sep + "\r\n" + "CALLSTACK:\r\n" + ind +
        "09:05:01 [Rights] Sub A()\r\n" + ind + "\tX:\t1\r\n" + sep + "\r\n" + "SYSTEMINFO:\r\n" + ind +
        "Plattform:\tDebian GNU/Linux\r\n" + ind + "Version:\t12\r\n" + ind + "Build:\t6.1.0-18-amd64\r\n" +
        sep + "\r\n";
    // Stack lines are indented by ten blanks like the other details; a parameter line keeps its
    // own tab after them.
    EXPECT_EQ(Build_Error_Protocol(sample_input({"09:05:01 [Rights] Sub A()", "\tX:\t1"})), expected);

    // An empty call stack: the heading is followed directly by a separator.
    const std::string empty = Build_Error_Protocol(sample_input({}));
    EXPECT_NE(empty.find("CALLSTACK:\r\n" + sep + "\r\n"), std::string::npos);
}

TEST(ErrorReport, SystemFactsFromOsRelease) {
    // The platform comes from NAME, not from PRETTY_NAME or ID, and the quotes are removed.
    const auto f =
        System_Facts_From("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                          "VERSION_ID=\"12\"\nID=debian\n",
                          "Linux", "6.1.0-18-amd64");
    EXPECT_EQ(f.platform, "Debian GNU/Linux");
    EXPECT_EQ(f.version, "12");
    EXPECT_EQ(f.build, "6.1.0-18-amd64");
    // Without a NAME entry the second argument serves as the platform, and the version stays
    // empty.
    const auto bare = System_Facts_From("", "Linux", "6.8.0");
    EXPECT_EQ(bare.platform, "Linux");
    EXPECT_EQ(bare.version, "");
}

TEST(ErrorReport, PrintWrapsAfter73Columns) {
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += std::string(7, static_cast<char>('a' + i)) + " ";
    ASSERT_EQ(ten.size(), 80u);
    const auto lines = Report_Print_Lines(ten + "\r\n" + std::string(80, 'x') + "\r\n\r\n");
    ASSERT_GE(lines.size(), 4u);
    // Nine words of seven letters, with their blanks, fill 72 columns; the tenth would run to
    // column 79 and moves to the next line.
    EXPECT_EQ(lines[0], ten.substr(0, 72));
    // Continuation lines start with 20 blanks. The two blanks at the end are the text's own and
    // one added behind it.
    EXPECT_EQ(lines[1], std::string(20, ' ') + "jjjjjjj  ");
    // A single word longer than the line is printed unbroken.
    EXPECT_EQ(lines[2], std::string(20, ' ') + std::string(80, 'x') + " ");
    // An empty report line prints as one blank.
    EXPECT_EQ(lines[3], " ");
}

TEST(ErrorReport, TabsStayInsideWords) {
    const auto lines = Report_Print_Lines(std::string(10, ' ') + "Module:\tRights");
    ASSERT_FALSE(lines.empty());
    // The tab is no place to break and is kept as it is; one blank is added at the end.
    EXPECT_EQ(lines[0], std::string(10, ' ') + "Module:\tRights ");
}

struct ErrorReportFiles : test::CoreFixture {};

TEST_F(ErrorReportFiles, ReportLogGrowsByOneReportPerCall) {
    const std::string report = Build_Error_Protocol(sample_input({}));
    // No model is open yet, so this report goes to the per-user folder and is not part of the
    // model's log checked below.
    Append_Error_Log(report);
    const auto no_model_log = user_data_folder() / (Program_Name() + ".EPT");
    EXPECT_EQ(read_bytes(no_model_log), report + "\r\n");

    std::filesystem::create_directories(dir / "m");
    open_model(dir / "m" / "a.qx1");
    Append_Error_Log(report);
    Append_Error_Log(report);
    EXPECT_EQ(Error_Report_Log_Path(), dir / "m" / (Program_Name() + ".EPT"));
    EXPECT_EQ(read_bytes(Error_Report_Log_Path()), report + "\r\n" + report + "\r\n");
}

TEST_F(ErrorReportFiles, SavedReportGoesToTheProgramFolderOrPerUser) {
    EXPECT_EQ(Error_Report_Save_Path(), program / (Program_Name() + ".ERR"));
    // A program folder that does not exist moves the save path to the per-user folder.
    set_program_folder(dir / "missing");
    EXPECT_EQ(Error_Report_Save_Path(), user_data_folder() / (Program_Name() + ".ERR"));
    Save_Error_Report(Error_Report_Save_Path(), "report\r\n");
    EXPECT_EQ(read_bytes(Error_Report_Save_Path()), "report\r\n\r\n");
}

TEST_F(ErrorReportFiles, ProgramInformationDefaultsOnce) {
    EXPECT_EQ(Prog_Info(), "");
    Fill_Prog_Info();
    EXPECT_EQ(Prog_Info(), Program_Name() + "  V4.4.0");
    SetProgInfo("Custom");
    // The text is no longer empty, so this second call must leave "Custom" alone; the caption is
    // then built from it.
    Fill_Prog_Info();
    EXPECT_EQ(Error_Report_Caption(), "Custom - Error Report");
}

} // namespace
} // namespace qx::core
