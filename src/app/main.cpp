// Quorvex: installs the Qt services, connects the core's hooks to the main window and starts.

#include "core/errors/qt/error_reporting.h"
#include "core/services/hooks.h"
#include "mainwin/kdwin.h"
#include "mainwin/main_window_hooks.h"
#include "mainwin/start_up.h"
#include "platform/guard.h"
#include "platform/model_lock.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/screen_fit.h"
#include "writer/kd2qx.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    qx::fit_windows_to_screen();

    qx::QtUi ui;
    qx::set_ui(&ui);
    qx::core::Install_Error_Reporters();
    qx::mainwin::Connect_Main_Window_Hooks();

    qx::mainwin::Start_Up_Options options;
    options.program_folder = QCoreApplication::applicationDirPath().toStdString();
    options.start_folder = QDir::currentPath().toStdString();
    options.qt_ui = &ui;
    for (int i = 1; i < argc; ++i)
        options.arguments.emplace_back(QString::fromLocal8Bit(argv[i]).toStdString());

    qx::guard_event([&] { qx::mainwin::Main(options); });

    const int rc = app.exec();
    qx::mainwin::unload_main_window();
    qx::release_model_lock(); // the open model's lock file goes with the program
    qx::set_ui(nullptr);
    return rc;
}
