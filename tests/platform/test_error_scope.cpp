/*
 * Checks how ErrorScope runs a handler's steps one by one and what each Trap style does when a
 * step raises: report and go on, report and skip the rest, go on silently, or ask and follow the
 * answer. A ScriptedUi records what is shown and supplies the answers, while run() notes the steps
 * executed in ran, which shows the path taken. The last tests cover call-stack reporting and
 * guard_event, which receives errors no scope has caught.
 */
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/scripted_ui.h"

#include <functional>
#include <gtest/gtest.h>

using namespace qx;

namespace {

struct ErrorScopeTest : ::testing::Test {
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};
    std::vector<std::string> ran;
    // The call-stack test installs reporters that refer to its local vector, so they must not
    // outlive the test.
    void TearDown() override { reset_error_reporters(); }

    // Three steps; the second fails the first time it runs.
    void run(Trap style) {
        int tries = 0;
        ErrorScope err{"Handling", "Demo", style};
        err.step([&] { ran.push_back("a"); });
        err.step([&] {
            ran.push_back("b");
            // The step is already noted when this raises, so a retry leaves "b" in ran twice; the
            // second try finds tries at 1 and passes.
            if (tries++ == 0) qx::raise(53);
        });
        err.step([&] { ran.push_back("c"); });
    }
};

TEST_F(ErrorScopeTest, FirstStyleReportsThenGoesOnOrLeaves) {
    run(Trap::Next);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "module: Handling\r\nfunction: Demo\r\n\r\n53: File not found");
    EXPECT_EQ(ui.calls[0].title, "Application Error");
    EXPECT_EQ(ui.calls[0].icon, MsgIcon::Critical);

    ran.clear();
    run(Trap::Leave);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ui.messages().size(), 2u);
}

TEST_F(ErrorScopeTest, FirstStylePassesTheErrorsOwnTextAsCaseText) {
    struct Case {
        std::function<void()> raise;
        std::string message;
        MsgIcon icon;
        std::string title;
    } cases[] = {
        {[] { qx::raise(53); }, "module: M\r\nfunction: P\r\n\r\n53: File not found", MsgIcon::Critical,
         "Application Error"},
        {[] { qx::raise(6, "Overflow ([DIMENSION] NX)"); },
         "module: M\r\nfunction: P\r\n\r\n6: Overflow\r\ncase variable: Overflow ([DIMENSION] NX)",
         MsgIcon::Critical, "Application Error"},
        {[] { throw Refusal(5, "The value of Perm for zone 3 is longer than its field of 20 characters."); },
         "The value of Perm for zone 3 is longer than its field of 20 characters.", MsgIcon::Exclamation, ""},
    };
    for (Trap style : {Trap::Next, Trap::Leave, Trap::Dialog}) {
        for (const Case& c : cases) {
            // Only the Refusal has the exclamation icon, so Dialog is tried with that case alone,
            // where it shows the same plain message as the other styles.
            if (style == Trap::Dialog && c.icon != MsgIcon::Exclamation) continue; // the error dialog's
            ui.calls.clear();
            ErrorScope err{"M", "P", style};
            err.step(c.raise);
            ASSERT_EQ(ui.calls.size(), 1u);
            EXPECT_EQ(ui.calls[0].text, c.message);
            EXPECT_EQ(ui.calls[0].icon, c.icon);
            EXPECT_EQ(ui.calls[0].title, c.title);
        }
    }
}

TEST_F(ErrorScopeTest, QuietStyleGoesOnWithoutAWord) {
    run(Trap::Quiet);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(ErrorScopeTest, SecondStyleFollowsTheAnswer) {
    struct Case {
        int answer;
        std::vector<std::string> ran;
    } cases[] = {{0, {"a", "b", "b", "c"}}, {1, {"a", "b", "c"}}, {2, {"a", "b"}}};
    // Answer 0 runs the failed step again, 1 goes on with the next step, and 2 skips the rest.
    for (const Case& c : cases) {
        ran.clear();
        ui.answer(c.answer);
        run(Trap::Dialog);
        EXPECT_EQ(ran, c.ran) << "answer " << c.answer;
    }
    // The calls add up over the three answers, one dialog each: the retry after answer 0 succeeds
    // and asks nothing more.
    EXPECT_EQ(ui.of_kind("error").size(), 3u);
    EXPECT_EQ(ui.of_kind("error")[0].value, 53);

    // EndProgram must pass out through the scope instead of being reported as a step's error.
    ui.answer(3);
    EXPECT_THROW(run(Trap::Dialog), EndProgram);
}

TEST_F(ErrorScopeTest, SecondStyleRegistersWithTheCallStack) {
    std::vector<std::string> stack;
    error_reporters().enter = [&](const std::string& s) { stack.push_back(s); };
    error_reporters().leave = [&] { stack.push_back("leave"); };
    { ErrorScope err{"frmHeat", "cmdOK_Click", Trap::Dialog, "Private Sub cmdOK_Click()"}; }
    // The scope ran no step: its construction alone reports the entry, and its destruction at the
    // closing brace reports the leaving.
    EXPECT_EQ(stack, (std::vector<std::string>{"[frmHeat] Private Sub cmdOK_Click()", "leave"}));
}

TEST_F(ErrorScopeTest, GuardEventShowsEscapedErrorsAndEndsOnEndProgram) {
    guard_event([] { qx::raise(9); });
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "Run-time error 9: Subscript out of range");

    bool ended = false;
    set_end_program_handler([&] {
        ended = true;
        throw 1; // leaves the ending in place of the process exit
    });
    guard_event([] { throw EndProgram(); });
    // The handler refers to the local flag, so it is taken out before the test returns; TearDown
    // resets only the reporters.
    set_end_program_handler(nullptr);
    EXPECT_TRUE(ended);
}

} // namespace
