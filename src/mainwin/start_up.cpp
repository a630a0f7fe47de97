#include "mainwin/start_up.h"

#include "core/arrays/dataset_numbers.h"
#include "core/display/color_palette.h"
#include "core/display/default_settings.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/startup/command_line.h"
#include "core/state/state.h"
#include "display/device/stroke_font.h"
#include "mainwin/kdwin.h"
#include "mainwin/logo.h"
#include "mainwin/main_window_hooks.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace qx::mainwin {

namespace {

// Menu items shown only while Feature_Flag is set, in the order they are set.
constexpr const char* kFeatureItems[] = {"mnuTervanSuite", "mnuToolsConvertFormula", "mnuTimePLU",
                                         "mnuExportZones", "mnuToolsArea"};

struct Pending_Start {
    Start_Up_Options options;
    std::unique_ptr<logo> splash;
    std::unique_ptr<QTimer> timer;
    QElapsedTimer clock;
};

Pending_Start& pending() {
    static Pending_Start p;
    return p;
}

// Steps after the splash: close it, show the main window, open the command line's model.
void finish_start_up() {
    Pending_Start& p = pending();
    // Called from the timer's own tick: the timer goes once its signal has been delivered.
    if (p.timer) {
        p.timer->stop();
        p.timer.release()->deleteLater();
    }
    if (p.splash) {
        p.splash->close();
        p.splash.reset();
    }
    main_window().show();
    core::Open_Command_Line_Model(p.options.arguments, p.options.start_folder);
}

} // namespace

void Main(const Start_Up_Options& options) {
    Pending_Start& p = pending();
    p.options = options;
    auto& s = core::state();

    kdwin& w = main_window();
    if (options.qt_ui) {
        options.qt_ui->set_parent_window(&w);
        options.qt_ui->set_progress_bar(w.Meter());
    }
    Connect_Core_Window_Hooks(&w);

    s.Help_File = (std::filesystem::path(options.program_folder) / "QX.HLP").generic_string();
    core::Init_File_Extensions();
    core::Set_Default_Settings();
    core::Init_Color_Palette();
    display::Load_Vector_Font();
    core::Set_Program_Start_Values();
    for (const char* name : kFeatureItems)
        main_window().item(name)->setVisible(s.Feature_Flag != 0);

    bool shown = false;
    {
        ErrorScope err{"Startup", "Main", Trap::Quiet};
        err.step([&] {
            auto splash = std::make_unique<logo>();
            const auto picture = std::filesystem::path(options.program_folder) / "QXWINTRO.BMP";
            if (!splash->load_picture(QString::fromStdString(picture.string()))) return;
            core::Center_Window(splash.get());
            splash->show();
            p.splash = std::move(splash);
            shown = true;
        });
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!shown) {
        finish_start_up();
        return;
    }
    // The wait runs on the event loop, so the splash keeps being painted; the main window is
    // still hidden and takes no input.
    ui().set_busy(true);
    p.clock.start();
    p.timer = std::make_unique<QTimer>();
    p.timer->setInterval(100);
    QObject::connect(p.timer.get(), &QTimer::timeout,
                     [] { guard_event([] { Splash_Wait_Tick(pending().clock.elapsed()); }); });
    p.timer->start();
}

bool Splash_Wait_Tick(std::int64_t elapsed_ms) {
    Pending_Start& p = pending();
    if (!p.splash) return true;
    if (elapsed_ms < kSplashWaitMs) return false;
    ui().set_busy(false);
    finish_start_up();
    return true;
}

logo* splash_window() {
    return pending().splash.get();
}

} // namespace qx::mainwin
