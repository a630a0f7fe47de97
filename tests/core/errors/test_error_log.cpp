/*
 * Checks the plain error path. Error_Log_Line lays out an error in fixed columns, and
 * Show_Error_Message displays the error and appends that line to error.log. The file tests look at
 * where the log lands: in the model's folder, or in the per-user data folder when there is no
 * model or its folder cannot be written. Log_Model_Opened begins the file anew.
 */
#include "core/errors/error_log.h"

#include "core/core_fixture.h"

#include <gtest/gtest.h>

namespace qx::core {
namespace {

using test::read_bytes;

struct ErrorLogTest : test::CoreFixture {};

TEST(ErrorLogLine, FieldsStartAtTheirColumns) {
    // Counting from 1, the module starts at column 11, the procedure at 31, the case text at 51
    // and the error text at 61. GetModelPath ends in column 42, so 8 blanks lead to 50; the empty
    // case text still takes one blank.
    EXPECT_EQ(Error_Log_Line(5, "GLO", "GetModelPath", ""),
              " 5 " + std::string(7, ' ') + "GLO" + std::string(17, ' ') + "GetModelPath" +
                  std::string(8, ' ') + " " + std::string(9, ' ') + "Invalid procedure call or argument\r\n");

    // In the last row the minus sign takes the place of the leading blank, so GLO still starts at
    // column 11.
    struct Case {
        int number;
        std::string module, procedure, case_text;
        std::string expected_start; // the line up to the procedure's first letter
    } cases[] = {
        // A 20-character module ends in column 30: the procedure follows without a blank.
        {53, "ABCDEFGHIJKLMNOPQRST", "Proc", "", " 53       ABCDEFGHIJKLMNOPQRSTProc"},
        // A 25-character module passes column 31: the procedure starts on a new line at column 31.
        {53, "ABCDEFGHIJKLMNOPQRSTUVWXY", "Proc", "",
         " 53       ABCDEFGHIJKLMNOPQRSTUVWXY\r\n" + std::string(30, ' ') + "Proc"},
        {-1, "GLO", "Proc", "", "-1        GLO                 Proc"},
    };
    for (const Case& c : cases) {
        const std::string line = Error_Log_Line(c.number, c.module, c.procedure, c.case_text);
        EXPECT_EQ(line.substr(0, c.expected_start.size()), c.expected_start) << c.module;
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    }
}

TEST(ErrorLogLine, CaseErrorCarriesItsCaseTextAtColumn51) {
    const std::string line = Error_Log_Line(0, "qxwin", "mnuMode_Click", "Mode = 7");
    // find counts from 0, so 50 is column 51. Number 0 stands for a case error and gets the text
    // "case error".
    EXPECT_EQ(line.find("Mode = 7"), 50u);
    EXPECT_EQ(line.find("case error"), 60u);

    // A long procedure name pushes the case column to the next line.
    const std::string wrapped = Error_Log_Line(0, "qxwin", std::string(25, 'p'), "Mode = 7");
    // The 25 letters run from column 31 to 55, past column 51, so the line breaks there. The
    // second line has 50 blanks and the 8 characters of the case text, 58 in all.
    const auto second = wrapped.find("\r\n") + 2;
    EXPECT_EQ(wrapped.substr(second, 58), std::string(50, ' ') + "Mode = 7");
}

TEST_F(ErrorLogTest, MessageNamesModuleProcedureAndError) {
    open_model(dir / "m" / "a.qx1");
    // Must come before the first message, which writes the log into this folder.
    std::filesystem::create_directories(dir / "m");
    Show_Error_Message(53, "qxwin", "file_SetDir", "");
    Show_Error_Message(0, "GLO", "Pick", "Kind = 3");
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0], "module: qxwin\r\nfunction: file_SetDir\r\n\r\n53: File not found");
    EXPECT_EQ(ui.messages()[1],
              "module: GLO\r\nfunction: Pick\r\n\r\n0: case error\r\ncase variable: Kind = 3");
    EXPECT_EQ(ui.calls[0].title, "Application Error");
    EXPECT_EQ(ui.calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(read_bytes(dir / "m" / "error.log"),
              Error_Log_Line(53, "qxwin", "file_SetDir", "") + Error_Log_Line(0, "GLO", "Pick", "Kind = 3"));
}

TEST_F(ErrorLogTest, WithoutAModelTheLogLandsInThePerUserDataFolder) {
    Show_Error_Message(5, "GLO", "Get_IZV_Data", "");
    EXPECT_EQ(read_bytes(user_data_folder() / "error.log"), Error_Log_Line(5, "GLO", "Get_IZV_Data", ""));
}

TEST_F(ErrorLogTest, AnUnwritableModelFolderStillShowsTheErrorAndLogsPerUser) {
    test::write_bytes(dir / "blocker", "x");
    state().Model_Directory = (dir / "blocker" / "sub/").string(); // below a file: nothing can be written
    Show_Error_Message(70, "Browse", "OK", "");
    // The failed write adds no message of its own.
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(read_bytes(user_data_folder() / "error.log"), Error_Log_Line(70, "Browse", "OK", ""));
}

TEST_F(ErrorLogTest, OpeningAModelStartsAFreshLogInItsFolder) {
    const auto folder = dir / "models";
    std::filesystem::create_directories(folder);
    Log_Model_Opened((folder / "a.qx1").string());
    open_model(folder / "a.qx1");
    Show_Error_Message(9, "GLO", "First", "");
    // Both models share the folder, so this opening replaces the log and the line for "First" is
    // lost.
    Log_Model_Opened((folder / "b.qx1").string());
    Show_Error_Message(9, "GLO", "Second", "");

    const std::string log = read_bytes(folder / "error.log");
    ASSERT_EQ(log.rfind("Model opened: ", 0), 0u);
    const auto first_end = log.find("\r\n");
    // "Model opened: " is 14 characters long, so a line end beyond 14 means more text follows it.
    EXPECT_GT(first_end, 14u); // a date and time follow
    EXPECT_EQ(log.substr(first_end + 2), Error_Log_Line(9, "GLO", "Second", ""));
    EXPECT_FALSE(std::filesystem::exists(user_data_folder() / "error.log"));
}

} // namespace
} // namespace qx::core
