// Events of the main window itself: load, resize and its one-shot redraw, the hot corner, close
// and Exit, About, the option switches and the steps around its modal dialogs.

#include "chemistry/qt/secret_dialog.h"
#include "core/services/qt/about_kdwin.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "mainwin/array_commands.h"
#include "mainwin/cell_editor.h"
#include "mainwin/chemistry_run_commands.h"
#include "mainwin/dataset_commands.h"
#include "mainwin/environment_command.h"
#include "mainwin/file_commands.h"
#include "mainwin/kdwin.h"
#include "mainwin/maps_command.h"
#include "mainwin/model_check_commands.h"
#include "mainwin/model_copy_commands.h"
#include "mainwin/plot_commands.h"
#include "mainwin/monitoring_command.h"
#include "mainwin/prerequisite_checks.h"
#include "mainwin/property_commands.h"
#include "mainwin/settings_commands.h"
#include "mainwin/structure_commands.h"
#include "mainwin/suite_commands.h"
#include "mainwin/tervan_commands.h"
#include "mainwin/tool_commands.h"
#include "mainwin/transport_commands.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "mainwin/zone_text_files.h"
#include "platform/error_scope.h"
#include "platform/guard.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace qx::mainwin {

namespace {

// One handler for the whole process, independent of the window, so it can be set before the window
// exists and stays when the window is destroyed. An empty one means the normal quit.
std::function<void()>& end_handler() {
    static std::function<void()> end;
    return end;
}

// The hot corner of the window's client area, in twips.
constexpr double kHotCornerX = 11800;
// At 15 twips per pixel the corner begins 480 pixels below the menu bar and, with 11800 twips
// across, at about pixel 787.
constexpr double kHotCornerY = 7200;
constexpr int kRightButton = 2;
constexpr int kShiftOnly = 1;

} // namespace

void kdwin::set_end_program(std::function<void()> end) {
    end_handler() = std::move(end);
}

void kdwin::end_program() {
    if (end_handler())
        end_handler()();
    else
        QCoreApplication::quit();
}

// There are 1440 twips to the inch, so 96 dots per inch give 15 and 120 give 12. With no screen,
// or a reported density not above 0, 96 is assumed, which also avoids dividing by zero.
double kdwin::twips_per_pixel() const {
    const QScreen* sc = screen();
    const double dpi = sc ? sc->logicalDotsPerInch() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

// Runs inside the constructor, when main_window has no stored instance yet, so the connecting
// procedures must work on the window passed to them. set_click replaces an earlier procedure of
// the same name, so for an item connected twice the later call here wins.
void kdwin::connect_clicks() {
    Connect_Model_Check_Commands(*this);
    Connect_Dataset_Commands(*this);
    Connect_Cell_Editor(*this);
    Connect_Structure_Commands(*this);
    Connect_Property_Commands(*this);
    Connect_Transport_Commands(*this);
    Connect_Settings_Commands(*this);
    Connect_Maps_Command(*this);
    Connect_Environment_Command(*this);
    set_click("file_exit", [this] { file_exit_Click(); });
    set_click("help_about", [this] { help_about_Click(); });
    set_click("help_contents", [this] { help_contents_Click(); });
    set_click("help_search_for_help_on", [this] { help_search_for_help_on_Click(); });
    set_click("options_display_mode_global", [this] { options_display_mode_global_Click(); });
    set_click("options_display_mode_local", [this] { options_display_mode_local_Click(); });
    set_click("options_input_method_zones", [this] { options_input_method_zones_Click(); });
    set_click("options_input_method_CBC", [this] { options_input_method_CBC_Click(); });
    Connect_File_Commands(*this);
    Connect_Tervan_Commands(*this);
    Connect_Suite_Commands(*this);
    Connect_Tool_Commands(*this);
    Connect_Model_Copy_Commands(*this);
    Connect_Chemistry_Run_Commands(*this);
    Connect_Zone_Commands(*this);
    Connect_Array_Commands(*this);
    Connect_Plot_Commands(*this);
    Connect_Monitoring_Commands(*this);
}

// ---- Resize and the one-shot redraw ----

void kdwin::Form_Resize() {
    auto& s = core::state();
    // While the user drags the border, each resize restarts the one-second count, so the redraw
    // comes once, a second after the last change. With the flag nonzero, as load sets it, the call
    // only clears it.
    if (!s.Resize_Pending) {
        timer1_->stop();
        timer1_->start();
        s.BaseMap_Shown = 0;
    }
    s.Resize_Pending = 0;
}

void kdwin::Timer1_Timer() {
    auto& s = core::state();
    // Nothing is drawn while the window is minimised or Editor_State is -1. The timer is stopped
    // all the same, so a skipped redraw waits for a later timer start.
    if (!isMinimized() && s.Editor_State != -1) {
        Redraw_Worksheet(0);
        // Comes after the redraw, so that the cursor is placed at the stored column and row on the
        // new picture.
        Move_Cell_Cursor(s.Current_Column, s.Current_Row);
    }
    timer1_->stop();
}

void kdwin::CSForm1_Event11() {
    erase_cell_cursor();
}

void kdwin::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    guard_event([this] {
        Form_Resize();
        CSForm1_Event11();
    });
}

// ---- Hot corner ----

void kdwin::Form_MouseDown(int Button, int Shift, double X, double Y) {
    ErrorScope err{"qxwin", "Form_MouseDown", Trap::Leave};
    err.step([&] {
        // Shift must equal 1 exactly: Shift with Ctrl arrives as 3 and is refused. The corner has
        // no outer limit, so a larger window has a larger corner.
        if (Button != kRightButton || Shift != kShiftOnly || X < kHotCornerX || Y < kHotCornerY) return;
        if (!Check_Model_Open()) return;
        chemistry::Show_Secret(this);
    });
}

// Qt passes a press here only when the child widget under the mouse has not accepted it.
void kdwin::mousePressEvent(QMouseEvent* e) {
    QMainWindow::mousePressEvent(e);
    guard_event([&] {
        // The button codes are 1, 2 and 4 for left, right and middle; another button stays 0. The
        // modifiers add up in the same way, Shift 1, Ctrl 2 and Alt 4.
        int button = 0;
        if (e->button() == Qt::LeftButton) button = 1;
        if (e->button() == Qt::RightButton) button = 2;
        if (e->button() == Qt::MiddleButton) button = 4;
        const Qt::KeyboardModifiers m = e->modifiers();
        const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                          (m & Qt::AltModifier ? 4 : 0);
        const double tpp = twips_per_pixel();
        const QPointF p = e->position();
        // The event's position counts from the top of the window, menu bar included, while
        // Form_MouseDown expects it from below the bar. With a bar of 22 pixels and 15 twips per
        // pixel, a click at y 502 gives (502 - 22) * 15 = 7200, just inside the corner.
        const double top = menuBar() ? menuBar()->height() : 0;
        Form_MouseDown(button, shift, p.x() * tpp, (p.y() - top) * tpp);
    });
}

// ---- Close and Exit ----

bool kdwin::Form_Unload() {
    auto& s = core::state();
    // An editor still open is left first. If that is cancelled, the method returns before the
    // settings are saved or the program ended, and closeEvent ignores the close.
    if (s.Editor_State >= 0) {
        File_Leave_Editor_Click();
        if (s.Leave_Cancelled) return true;
    }
    core::Save_Window_Settings(-1);
    end_program();
    return false;
}

void kdwin::closeEvent(QCloseEvent* e) {
    // A failure while the editor is left keeps the window open: nothing is lost unsaved.
    bool cancel = true;
    guard_event([&] { cancel = Form_Unload(); });
    if (cancel)
        e->ignore();
    else
        e->accept();
}

void kdwin::file_exit_Click() {
    core::Save_Window_Settings(-1);
    end_program();
}

// ---- About and the modal-dialog bracket ----

void kdwin::erase_cell_cursor() {
    auto& s = core::state();
    if (s.Editor_State != 2 && s.Cell_Cursor_Shown) {
        // The same call erases here and draws in After_Modal_Dialog, so Cell_Cursor_Shown is what
        // tells the two apart. It must be changed together with each call. In Editor_State 2 the
        // cursor is left as it is.
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = 0;
    }
}

void kdwin::restore_cell_cursor() {
    auto& s = core::state();
    if (!s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
}

void kdwin::Before_Modal_Dialog() {
    erase_cell_cursor();
}

void kdwin::After_Modal_Dialog() {
    auto& s = core::state();
    Clear_Worksheet_Transient();
    // The order builds the picture up: transient drawing is cleared, then come the grid, only in
    // Editor_State 0, and the zones, and the cursor last. The cursor returns only while button 4
    // is down and the flag says it is not shown.
    if (s.Editor_State == 0) Draw_Model_Grid(s.Current_Layer, -1, -1);
    Draw_Zones();
    if (button_value(4) == 1 && !s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
}

void kdwin::help_about_Click() {
    Before_Modal_Dialog();
    core::Show_About();
    After_Modal_Dialog();
}

// ---- Display mode and input method ----

void kdwin::option_switch(const char* item_name, int button_index) {
    // Choosing the mode already in use does nothing. Otherwise the button is pressed first, as it
    // would be after a user's click, and its action is then called directly, because
    // set_button_value does not run it.
    if (ticked(item_name)) return;
    set_button_value(button_index, 1);
    Toolbar1_ButtonClick(button_index);
}

// The numbers in these four procedures are toolbar indices and must match the toolbar table; if a
// button moves there, the item would press a different one.
void kdwin::options_display_mode_global_Click() {
    option_switch("options_display_mode_global", 15);
}
void kdwin::options_display_mode_local_Click() {
    option_switch("options_display_mode_local", 14);
}
void kdwin::options_input_method_zones_Click() {
    option_switch("options_input_method_zones", 10);
}
void kdwin::options_input_method_CBC_Click() {
    option_switch("options_input_method_CBC", 9);
}

} // namespace qx::mainwin
