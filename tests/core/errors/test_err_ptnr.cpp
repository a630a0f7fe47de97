/*
 * Drives the error dialog without a user. A modal handler runs while the dialog is up, clicks
 * buttons found by object name and hands back the dialog's result, which OnError returns as the
 * number of the chosen button. The tests compare that answer with the report log, message boxes,
 * clipboard and printed file. The last two tests enter through ErrorScope, whose steps reach the
 * dialog or the plain error message once the reporters are installed.
 */
#include "core/errors/qt/err_ptnr.h"

#include "core/core_fixture.h"
#include "core/errors/error_log.h"
#include "core/errors/qt/error_reporting.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace qx::core {
namespace {

using test::read_bytes;

struct ErrPtnrTest : test::CoreFixture {
    ErrPtnr& form = ErrPtnr_Form();
    int modal_calls = 0;

    // findChild gives null for an unknown name, and the callers use the result unchecked, so the
    // names here must match the object names in the form.
    QPushButton* button(const char* name) { return form.findChild<QPushButton*>(name); }

    // Answers the dialog with `act`, which runs while it is on display.
    void answer_with(std::function<void(QDialog&)> act) {
        // act is copied into the handler, but what it captures by reference must still exist when
        // the dialog opens. The result is read after act returns, so act has to click or close
        // something first. Buttons are looked up in form while the result comes from d, so both
        // must be the same dialog.
        set_modal_handler([this, act](QDialog& d) {
            ++modal_calls;
            act(d);
            return d.result();
        });
    }
    void answer_button(const char* name) {
        answer_with([this, name](QDialog&) { button(name)->click(); });
    }
    std::string log() { return read_bytes(Error_Report_Log_Path()); }
    int reports_in_log() {
        // Works on one copy of the log, so the positions stay valid during the search. The heading
        // "E R R O R P R O T O K O L L" contains the pattern once, so one report counts as one.
        const std::string l = log();
        int n = 0;
        for (auto p = l.find("E R R O R"); p != std::string::npos; p = l.find("E R R O R", p + 1))
            ++n;
        return n;
    }
};

TEST_F(ErrPtnrTest, ShowsTheErrorLogsTheReportAndReturnsTheChoice) {
    // The folder has to exist before the report is written, because with a model open the log goes
    // next to the model.
    std::filesystem::create_directories(dir / "m");
    open_model(dir / "m" / "a.qx1");
    CallStack("[Rights] Private Sub OK_Click()");
    std::string caption, number, module, procedure, line;
    // -1 separates a handler that never ran from a log with no reports.
    int logged_before_display = -1;
    answer_with([&](QDialog& d) {
        caption = d.windowTitle().toStdString();
        number = d.findChild<QLabel*>("lblError_0")->text().toStdString();
        module = d.findChild<QLabel*>("lblError_1")->text().toStdString();
        procedure = d.findChild<QLabel*>("lblError_2")->text().toStdString();
        line = d.findChild<QLabel*>("lblError_3")->text().toStdString();
        // Counted before the click, so the 1 expected below means the report is already on disk
        // while the user is still deciding.
        logged_before_display = reports_in_log();
        button("cmdContinue_1")->click();
    });
    // 255 has the bits of the four buttons set, and the answer 1 is the index in cmdContinue_1.
    EXPECT_EQ(OnError("Rights", "OK_Click", 255, RuntimeError(5)), 1);
    EXPECT_EQ(caption, Program_Name() + "  V4.4.0 - Error Report");
    EXPECT_EQ(number, "5 (Invalid procedure call or argument)");
    EXPECT_EQ(module, "Rights");
    EXPECT_EQ(procedure, "OK_Click");
    EXPECT_EQ(line, "0");
    EXPECT_EQ(logged_before_display, 1);
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_FALSE(Error_Dialog_Shown());
    EXPECT_NE(log().find("[Rights] Private Sub OK_Click()"), std::string::npos);

    // Every report is logged, also when the user ends the program.
    answer_button("cmdContinue_3");
    EXPECT_EQ(OnError("Rights", "OK_Click", 255, RuntimeError(5)), 3);
    EXPECT_EQ(reports_in_log(), 2);
}

TEST_F(ErrPtnrTest, ButtonSetFollowsTheMaskAndHiddenButtonsLeaveGaps) {
    form.Arrange_Error_Dialog(255);
    // isVisible is false for a child of a hidden window, so the form must be shown, and the events
    // processed, before visibility and positions mean anything.
    form.show();
    QApplication::processEvents();
    // Taken with the four buttons shown; the same position is expected later with button 1 hidden,
    // so the layout must not close the gap.
    const int leave_x = button("cmdContinue_2")->x();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(button(("cmdContinue_" + std::to_string(i)).c_str())->isVisible()) << i;
    EXPECT_FALSE(form.findChild<QGroupBox*>("framCallStack")->isVisible());
    EXPECT_FALSE(button("cmdProtocol_3")->isVisible());
    EXPECT_TRUE(button("cmdProtocol_2")->isVisible());

    // 5 is binary 0101: bits 0 and 2 show buttons 0 and 2, while 1 and 3 are hidden.
    form.Arrange_Error_Dialog(5);
    QApplication::processEvents();
    const bool expected[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(button(("cmdContinue_" + std::to_string(i)).c_str())->isVisible(), expected[i]) << i;
    EXPECT_EQ(button("cmdContinue_2")->x(), leave_x);
    form.hide();
}

TEST_F(ErrPtnrTest, WindowCloseAnswersLeave) {
    // No button is clicked, yet the answer is 2, the same as for cmdContinue_2.
    answer_with([](QDialog& d) { d.close(); });
    EXPECT_EQ(OnError("M", "P", 255, RuntimeError(9)), 2);
}

TEST_F(ErrPtnrTest, AReportDuringTheDialogIsLoggedAndAnsweredLeave) {
    int nested = -1;
    std::size_t stack_during = 0;
    answer_with([&](QDialog&) {
        // Dropped because the dialog is up, so the stack still has no lines.
        CallStack("[M] Sub Ignored()");
        stack_during = Call_Stack_Lines().size();
        // The nested report opens no second dialog: modal_calls stays at 1 and the answer is 2 at
        // once. It is still logged, which makes two reports.
        nested = OnError("Other", "Nested", 255, RuntimeError(11));
        button("cmdContinue_0")->click();
    });
    EXPECT_EQ(OnError("M", "P", 255, RuntimeError(9)), 0);
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(stack_during, 0u);
    EXPECT_EQ(modal_calls, 1);
    EXPECT_EQ(reports_in_log(), 2);
    EXPECT_NE(log().find("11 (Division by zero)"), std::string::npos);
}

TEST_F(ErrPtnrTest, SaveAsksBeforeOverwritingAndConfirms) {
    const auto path = Error_Report_Save_Path();
    // The existing file is what triggers the overwrite question.
    test::write_bytes(path, "old");
    // After No the file keeps "old" and no confirmation follows, so the question is the single
    // message.
    ui.answer(MsgAnswer::No);
    answer_with([this](QDialog&) {
        button("cmdProtocol_1")->click();
        button("cmdContinue_1")->click();
    });
    OnError("M", "P", 255, RuntimeError(53));
    EXPECT_EQ(read_bytes(path), "old");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "File exist '" + path.string() + "' overwrite ?");
    EXPECT_EQ(ui.calls.back().buttons, MsgButtons::YesNo);

    // Clearing the calls restarts the message count, so the second run gives exactly two: question
    // and confirmation. The handler from above is used again.
    ui.calls.clear();
    ui.answer(MsgAnswer::Yes);
    OnError("M", "P", 255, RuntimeError(53));
    // rfind with position 0 can match at the very start only, so this is a starts-with test.
    EXPECT_EQ(read_bytes(path).rfind(std::string(70, '-') + "\r\nE R R O R", 0), 0u);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1], "The error protocol has been written in file '" + path.string() + "' !");
}

TEST_F(ErrPtnrTest, AFailedSaveSaysSoAndTheDialogGoesOn) {
    // The missing program folder sends the save path to the per-user folder, which the changed
    // variable then makes unusable.
    set_program_folder(dir / "missing");
    test::write_bytes(dir / "blocker", "x");
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir / "blocker").c_str(), 1); // below a file: nothing can be written
    answer_with([this](QDialog&) {
        button("cmdProtocol_1")->click();
        button("cmdContinue_2")->click();
    });
    const int answer = OnError("M", "P", 255, RuntimeError(53));
    // Restored before the checks, since a failing ASSERT leaves the test at once.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    EXPECT_EQ(answer, 2);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].rfind("The error protocol could not be written in file '", 0), 0u);
}

TEST_F(ErrPtnrTest, MailPutsTheReportOnTheClipboardAndOpensTheMailAddress) {
    std::vector<std::string> opened;
    // Records the address instead of starting a mail program; true reports success.
    set_url_opener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    answer_with([this](QDialog&) {
        button("cmdProtocol_2")->click();
        button("cmdContinue_1")->click();
    });
    OnError("M", "P", 255, RuntimeError(53));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], Error_Mail_Text());
    EXPECT_EQ(opened, std::vector<std::string>{"mailto:support@example.org"});
    const std::string clip = QGuiApplication::clipboard()->text().toStdString();
    // The clipboard holds the report itself, from its first separator line down to the error text
    // checked next.
    EXPECT_EQ(clip.rfind(std::string(70, '-'), 0), 0u);
    EXPECT_NE(clip.find("53 (File not found)"), std::string::npos);
}

TEST_F(ErrPtnrTest, PrintsToThePrinterAndReportsAFailure) {
    const auto pdf = dir / "report.pdf";
    // Redirects the print to a PDF file, so no printer is needed and the file size shows that
    // something was printed.
    ErrPtnr::set_printer_setup([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf.string()));
    });
    answer_with([this](QDialog&) {
        button("cmdProtocol_0")->click();
        button("cmdContinue_1")->click();
    });
    OnError("M", "P", 255, RuntimeError(53));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    EXPECT_TRUE(ui.messages().empty());

    // The target folder does not exist, so printing fails; the dialog must say so and still return
    // the user's answer.
    ErrPtnr::set_printer_setup([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString((dir / "missing" / "r.pdf").string()));
    });
    EXPECT_EQ(OnError("M", "P", 255, RuntimeError(53)), 1);
    // The setup is static and refers to locals of this test, so it is cleared before the test can
    // end, ahead of the ASSERT below.
    ErrPtnr::set_printer_setup(nullptr);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "The error report could not be printed.");
}

TEST_F(ErrPtnrTest, GuardedStepsReportThroughTheInstalledStyles) {
    Install_Error_Reporters();
    std::vector<std::string> ran;
    // Second style: registers, asks the dialog and follows its answer (retry, then next).
    const char* answers[] = {"cmdContinue_0", "cmdContinue_1"};
    int asked = 0;
    // One answer is used up for each opening. The step fails, answer 0 runs it again, it fails
    // again, and answer 1 moves on, which gives "step", "step", "after".
    answer_with([&](QDialog&) { button(answers[asked++])->click(); });
    {
        ErrorScope err{"Rights", "OK_Click", Trap::Dialog, "Private Sub OK_Click()"};
        err.step([&] {
            ran.push_back("step");
            qx::raise(53);
        });
        err.step([&] { ran.push_back("after"); });
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"step", "step", "after"}));
    EXPECT_EQ(asked, 2);
    ASSERT_FALSE(Call_Stack_Lines().empty());
    EXPECT_NE(Call_Stack_Lines()[0].find(" [Rights] Private Sub OK_Click()"), std::string::npos);

    // "&End QX" ends the program.
    answer_button("cmdContinue_3");
    // The lambda keeps the commas of the braced initializer out of EXPECT_THROW, where they would
    // separate macro arguments.
    auto end_run = [] {
        ErrorScope err{"Rights", "OK_Click", Trap::Dialog, "Private Sub OK_Click()"};
        err.step([] { qx::raise(53); });
    };
    // The end of the program arrives as an exception that leaves the scope, not as a process exit.
    EXPECT_THROW(end_run(), EndProgram);

    // First style: the application error message and its log line.
    {
        ErrorScope err{"GLO", "SaveModelPath", Trap::Next};
        err.step([] { qx::raise(75); });
    }
    // The count of one covers the whole test: the dialog runs above produced no message box.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.calls.back().title, "Application Error");
    // No model is open here, so the line lands in the per-user folder.
    EXPECT_EQ(read_bytes(user_data_folder() / "error.log"), Error_Log_Line(75, "GLO", "SaveModelPath", ""));
}

// A registration names its module once in the report's call stack, whether its declaration
// carries the module or not.
TEST_F(ErrPtnrTest, AReportsCallStackLineNamesItsModuleOnce) {
    std::filesystem::create_directories(dir / "m");
    open_model(dir / "m" / "a.qx1");
    Install_Error_Reporters();
    answer_button("cmdContinue_2");
    for (const char* signature : {"[PHREEQC] Function WritePHREEQCInput()", "Function WritePHREEQCInput()"}) {
        SCOPED_TRACE(signature);
        Clear_Call_Stack();
        // The log grows from pass to pass; cutting at the old size isolates the report of this
        // signature.
        const auto before = log().size();
        {
            ErrorScope err{"PHREEQC", "WritePHREEQCInput", Trap::Dialog, signature};
            err.step([] { qx::raise(53); });
        }
        const std::string report = log().substr(before);
        // The entry must stand on a line of its own: ten blanks, the time, then the module in
        // brackets once.
        const std::regex entry(
            R"(\r\n {10}[0-2]\d:[0-5]\d:[0-5]\d \[PHREEQC\] Function WritePHREEQCInput\(\)\r\n)");
        EXPECT_TRUE(std::regex_search(report, entry)) << report;
        EXPECT_EQ(report.find("[PHREEQC] ["), std::string::npos) << report;
    }
}

} // namespace
} // namespace qx::core
