/*
 * Tests the About form through its labels and buttons, which are found by object name. Each test
 * calls load() first and then clicks buttons or sends keys. Help, modal dialogs and program starts
 * go through replaceable handlers, so a test records what was asked for and no dialog waits for a
 * user.
 */
#include "core/services/qt/about_kdwin.h"

#include "core/core_fixture.h"
#include "core/errors/qt/error_reporting.h"
#include "core/services/program_info.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace qx::core {
namespace {

struct AboutTest : test::CoreFixture {
    // The fixture only refers to the form and does not own it.
    About_KDWIN& about = About_Form();
    // PATH is copied before a test can change it, since the pointer from getenv may not survive a
    // later setenv. TearDown puts it back because the variable belongs to the whole process.
    std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        CoreFixture::TearDown();
    }
    // The name must belong to an existing label, as the result of the search is used without a
    // test for null.
    std::string label(QWidget& w, const char* name) {
        return w.findChild<QLabel*>(name)->text().toStdString();
    }
    QPushButton* button(const char* name) { return about.findChild<QPushButton*>(name); }
};

TEST_F(AboutTest, LoadShowsTheVersionsAndAuthors) {
    about.load();
    EXPECT_EQ(about.windowTitle(), "About Quorvex");
    EXPECT_EQ(label(about, "ReleaseName"), "Version 4.4.0");
    EXPECT_EQ(label(about, "Label5"), "Version 8.0");
    EXPECT_EQ(label(about, "lblAuthors"), "Authors:\n" + std::string(kSimulatorAuthors) + "\n");
    EXPECT_FALSE(about.findChild<QLabel*>("Image2")->pixmap().isNull());
    EXPECT_TRUE(button("Help")->isDefault());
}

TEST_F(AboutTest, MoreCallsHelpWithContext2) {
    int context = 0;
    hooks().Call_Help = [&](int c) { context = c; };
    about.load();
    button("Help")->click();
    EXPECT_EQ(context, 2);
}

TEST_F(AboutTest, EnterAnswersMoreWhereverTheFocusIs) {
    int context = 0;
    hooks().Call_Help = [&](int c) { context = c; };
    about.load();
    about.show();
    // Return has to reach the default button Help even when another button has the focus. If the
    // focused button acted instead, OK would close the form and the context would stay 0.
    for (const char* name : {"OK", "Help", "Notice", "System"}) {
        context = 0;
        QTest::keyClick(button(name), Qt::Key_Return);
        EXPECT_EQ(context, 2) << name;
        EXPECT_TRUE(about.isVisible()) << name;
    }
    // An empty list shows that Return on System did not run that button's own search, which
    // reports a failure by message.
    EXPECT_TRUE(ui.messages().empty());
    // The push button does not use Escape itself, so the key passes on to the dialog, which
    // closes.
    QTest::keyClick(button("OK"), Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutTest, NoticeShowsTheTermsAndRegistersItsProcedures) {
    Install_Error_Reporters();
    std::string caption, text;
    // The handler runs in place of the dialog's own event loop: it reads the texts, clicks OK and
    // hands back the result, so the click on Notice below returns without a user.
    set_modal_handler([&](QDialog& d) {
        caption = d.windowTitle().toStdString();
        text = d.findChild<QLabel*>("Label1")->text().toStdString();
        d.findChild<QPushButton*>("OK")->click();
        return d.result();
    });
    about.load();
    button("Notice")->click();
    EXPECT_EQ(caption, "User Rights Notice");
    const auto& texts = Terms_Texts();
    // Only the beginning is compared: the first two texts, each followed by a blank line.
    EXPECT_EQ(text.rfind(texts[0] + "\n\n" + texts[1] + "\n\n", 0), 0u);
    ASSERT_EQ(Call_Stack_Lines().size(), 2u);
    // The newest entry comes first, so the click on OK stands before the load of the form. The
    // assertion above keeps both indexes within the list.
    EXPECT_NE(Call_Stack_Lines()[0].find(" [Rights] Private Sub OK_Click()"), std::string::npos);
    EXPECT_NE(Call_Stack_Lines()[1].find(" [Rights] Private Sub Form_Load()"), std::string::npos);
}

TEST_F(AboutTest, SystemStartsTheFirstSystemInformationProgramFound) {
    std::vector<std::string> started;
    set_program_starter([&](const std::string& p, const std::vector<std::string>&,
                            const std::filesystem::path&) { started.push_back(p); });
    // PATH now names only the test's folder, which holds none of the programs yet, so the first
    // click must end in the message.
    setenv("PATH", dir.path().c_str(), 1);
    about.load();
    button("System")->click();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "System Information Is Unavailable At This Time");

    // The second program of the list is created and the first stays missing, so the search has to
    // go past a name it cannot find.
    const auto program = dir / System_Information_Programs()[1];
    test::write_bytes(program, "#!/bin/sh\n");
    // write_bytes creates an ordinary file; this adds the execute permission a program needs.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    button("System")->click();
    // Exactly one entry is expected, with its full path: the first click started nothing and the
    // second started one program.
    EXPECT_EQ(started, std::vector<std::string>{program.string()});
}

} // namespace
} // namespace qx::core
