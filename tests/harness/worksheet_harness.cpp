// A small harness that shows the worksheet of a model with the cell-by-cell editor state, until
// the cell editor lands:   qx_worksheet_harness MODEL.qx1 [local|world] [editor]
// With "editor" the main window first enters the dataset editor's mode (menus Value and Options).
// It starts the program as usual (without the splash), opens the model, sets Editor_State 1, loads
// the boundary codes of the shown layer, and presses the view button, which runs Redraw_Worksheet.

#include "core/arrays/worksheet_arrays.h"
#include "core/errors/qt/error_reporting.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/worksheet/redraw.h"
#include "mainwin/kdwin.h"
#include "mainwin/main_window_hooks.h"
#include "mainwin/start_up.h"
#include "mainwin/worksheet.h"
#include "platform/guard.h"
#include "platform/qt/qt_ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    if (argc < 2) return 2;
    const bool world = argc > 2 && std::strcmp(argv[2], "world") == 0;
    const bool editor = argc > 3 && std::strcmp(argv[3], "editor") == 0;

    qx::QtUi ui;
    qx::set_ui(&ui);
    qx::core::Install_Error_Reporters();
    qx::mainwin::Connect_Main_Window_Hooks();

    qx::mainwin::Start_Up_Options options;
    // A program folder with the stroke font but without the splash picture.
    QTemporaryDir program;
    QFile::copy(QStringLiteral(QX_DATA_DIR "/SCREEN.FON"), program.filePath(QStringLiteral("SCREEN.FON")));
    options.program_folder = program.path().toStdString();
    options.start_folder = QDir::currentPath().toStdString();
    options.arguments.emplace_back(argv[1]);
    qx::guard_event([&] { qx::mainwin::Main(options); });
    auto* w = qx::mainwin::loaded_main_window();
    if (!w) return 1;
    ui.set_parent_window(w);
    ui.set_progress_bar(w->Meter());
    qx::mainwin::Connect_Core_Window_Hooks(w);

    auto redraw = [w, world, editor] {
        qx::guard_event([w, world, editor] {
            auto& s = qx::core::state();
            if (editor) w->Set_Main_Mode(3);
            s.Editor_State = 1;
            if (s.Current_Layer < 1) s.Current_Layer = 1;
            if (s.Current_Period < 1) s.Current_Period = 1;
            qx::core::Load_Display_Arrays(); // as the editor's entry does
            const int button = world ? 15 : 14;
            w->set_button_value(button, 1);
            w->Toolbar1_ButtonClick(button);
            if (qEnvironmentVariableIsSet("QX_HARNESS_PROBE")) {
                auto* ws = w->model_worksheet();
                qInfo("view %g %g %g %g scale %g ncol %d sheet %d,%d %dx%d vis %d mesh %d", s.View_X1,
                      s.View_Y1, s.View_X2, s.View_Y2, s.View_Scale, s.Model_Header.NCOL, ws->x(), ws->y(),
                      ws->width(), ws->height(), ws->isVisible(), s.Show_Mesh);
            }
        });
    };
    QTimer::singleShot(1500, redraw);
    const int rc = app.exec();
    qx::mainwin::unload_main_window();
    qx::set_ui(nullptr);
    return rc;
}
