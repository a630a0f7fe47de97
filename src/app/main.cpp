// Quorvex: starts the Qt services, fills the hooks and shows the main window.

#include "core/services/hooks.h"
#include "core/services/qt/core_services.h"
#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "platform/guard.h"
#include "platform/qt/qt_ui.h"
#include "properties/perm_por.h"
#include "writer/kd2qx.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));

    qx::QtUi ui;
    qx::set_ui(&ui);
    qx::core::Set_Program_Start_Values();

    qx::mainwin::kdwin window;
    ui.set_parent_window(&window);
    ui.set_progress_bar(window.Meter());
    qx::core::Install_Core_Services(&window);
    qx::hooks().set_caption = [&window](const std::string& text) {
        window.setWindowTitle(QString::fromStdString(text));
    };
    qx::hooks().KD2QX = [] { qx::writer::KD2QX(); };
    qx::hooks().Write_Perm_Por = [](const std::string& arg) { qx::properties::Write_Perm_Por(arg); };

    window.show();
    int rc = app.exec();
    qx::set_ui(nullptr);
    return rc;
}
