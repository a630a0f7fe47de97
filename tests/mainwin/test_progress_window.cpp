/*
 * Drives the progress window only through the application hooks, from showing through stepping to
 * unloading, and checks the Qt bar behind it.
 */
#include "common/test_support.h"
#include "main_window_fixture.h"
#include "mainwin/progress_window.h"

#include <QProgressBar>

using namespace qx;

namespace {

using ProgressWindow = test::MainWindowTest;

TEST_F(ProgressWindow, ShownSteppedAndUnloadedThroughTheHooks) {
    hooks().show_progress_window("Creating Input Files, please wait ...", 0, 150);
    mainwin::ProgressBar* w = mainwin::loaded_progress_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Creating Input Files, please wait ...");
    QProgressBar* bar = w->findChild<QProgressBar*>("pbrDataLoad");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 150);
    EXPECT_EQ(bar->value(), 0);
    hooks().set_progress_window_value(hooks().progress_window_value() + 1);
    EXPECT_EQ(bar->value(), 1);
    // 151 is one past the maximum of 150, so the hook raises error 380; QProgressBar alone would
    // silently ignore the value.
    EXPECT_EQ(test::error_of([] { hooks().set_progress_window_value(151); }), 380);
    hooks().hide_progress_window();
    EXPECT_EQ(mainwin::loaded_progress_window(), nullptr);
}

} // namespace
