/*
 * Runs the menu commands that act on the whole layer in the cell editor: browsing it as a matrix,
 * resetting it to entered values, and searching it with the hits coloured. Each command takes the
 * cell cursor off the worksheet, does its work and puts the cursor back. Dialogs hand over their
 * outcome through the shared core state, such as Dialog_Cancelled and Entered_Cell_Values. Edited
 * values live in Layer_Data, while some datasets also have a display copy, which must be updated
 * before the layer is redrawn.
 */
#include "mainwin/array_commands.h"

#include "core/display/status_line.h"
#include "core/services/busy_pointer.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/ui.h"
#include "structure/qt/array_browser.h"
#include "structure/qt/trace_dialogs.h"
#include "structure/qt/value_dialogs.h"
#include "structure/trace_table.h"

#include <QLabel>
#include <vector>

#include <algorithm>

namespace qx::mainwin {

namespace {

constexpr int kStatusRow = 0;
constexpr const char* kSearching = "Searching and Modifying Cell Values; Press ESC to Break";

constexpr const char* kCaution =
    "Caution:\r\nAll cell values in the current layer will be replaced by the value specified above.";

// Later calls draw over earlier ones, so their order decides what stays on top.
void redraw_layer() {
    auto& s = core::state();
    display::Draw_Contours(-1);
    Draw_Model_Grid(s.Current_Layer, -1, -1);
    display::Draw_DXF_Map();
}

// The two cursor steps around every command: the cell cursor is erased, then restored.
void erase_cell_cursor() {
    // Erasing and restoring make the same Draw_Cell_Cursor call, so Cell_Cursor_Shown is what
    // tells them apart and has to agree with the screen. When the flag is already 0 nothing is
    // drawn.
    auto& s = core::state();
    if (s.Editor_State != 2 && s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = 0;
    }
}

void restore_cell_cursor() {
    auto& s = core::state();
    if (!s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
}

void focus_worksheet() {
    if (Worksheet* w = main_window().model_worksheet()) w->setFocus();
}

// The layer's first slot into the worksheet's copy of a boundary dataset.
void copy_to_display(core::BoundaryCodes& target) {
    auto& s = core::state();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    // A target that is not dimensioned, or is smaller than the grid, is left wholly untouched
    // rather than partly filled.
    if (!target.dimensioned() || target.ubound(1) < ncol || target.ubound(2) < nrow) return;
    // Grid columns count from 1 and the buffer from 0, so column 1 goes to row[0]. The max keeps a
    // negative column count from turning into a huge size.
    std::vector<float> row(static_cast<std::size_t>(std::max(ncol, 0)));
    for (int r = 1; r <= nrow; ++r) {
        for (int c = 1; c <= ncol; ++c)
            row[static_cast<std::size_t>(c - 1)] = s.Layer_Data(c, r, 1);
        target.write_row(r, 1, row);
    }
}

// Status fields 0 to 3 give way to field 4 with the search's text and the meter at 0, or come back.
void show_search_status(bool searching) {
    auto& h = hooks();
    ui().progress(searching ? 0 : -1, 100);
    for (int i = 0; i < 4; ++i)
        h.set_status_label_visible(kStatusRow, i, !searching);
    // The text is set only at the start; afterwards the field is just hidden.
    if (searching) h.set_status_label_text(kStatusRow, 4, kSearching);
    h.set_status_label_visible(kStatusRow, 4, searching);
    h.repaint_status_bar();
}

// The search of the confirmed trace table over the layer, the meter showing the share of columns
// done; Escape, looked for once a column, ends it.
void search_layer() {
    auto& s = core::state();
    // Columns per percent: 250 columns give a step of 2.5, so column 50 reports 50 / 2.5 = 20
    // percent. A step of 0 would divide by zero, hence the test in the callback.
    const float step = static_cast<float>(s.Model_Header.NCOL) / 100.0f;
    int shown = 0;
    structure::Run_Trace_Search(
        [&](int column) {
            const int progress = step > 0 ? static_cast<int>(round_half_even(column / step)) : 100;
            // Neighbouring columns often round to the same percentage, so the meter is touched
            // only when the number changes.
            if (progress != shown) {
                shown = progress;
                ui().progress(std::min(progress, 100), 100);
            }
            const int key = hooks().Poll_Keyboard ? hooks().Poll_Keyboard() : 0;
            // Returning true stops the search at this column; another key only beeps and the
            // search goes on.
            if (key == 27) return true;
            if (key != 0) ui().beep();
            return false;
        },
        [](int column, int row, std::int32_t color) {
            display::Plot_Filled_Cell(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                                      color);
        });
}

} // namespace

void value_trace_Click() {
    auto& s = core::state();
    erase_cell_cursor();
    structure::Show_TraceCellValue();
    if (!s.Dialog_Cancelled) {
        // Clearing has to precede the search, which paints its hits while it runs.
        display::Clear_Worksheet_Persistent();
        s.Trace_Shown = -1;
        core::BusyPointer busy;
        show_search_status(true);
        search_layer();
        show_search_status(false);
        // The layer's drawing again on top of the colouring.
        display::Draw_Contours(0);
        // These calls pass 0 where redraw_layer passes -1, so that helper is no substitute here.
        Draw_Model_Grid(s.Current_Layer, 0, 0);
        display::Draw_DXF_Map();
        display::Draw_Bores(-1);
        if (s.Show_Digi_Points)
            for (int i = 1; i <= s.Digitize_Count; ++i)
                display::Draw_Point_Marker(s.Digitize_X(i), s.Digitize_Y(i), s.Digitize_Z(i),
                                           s.Digitize_Layer(i), s.Color_Digi_Points, -1, 0);
        display::worksheet().refresh();
    }
    Draw_Zones();
    core::Status_Cell_Value_Text();
    restore_cell_cursor();
}

void value_matrix_browse_Click() {
    auto& s = core::state();
    erase_cell_cursor();
    structure::Show_Matrix();
    static constexpr int kRedrawn[] = {5, 11, 12, 14, 17, 21, 25, 70};
    // Other datasets skip the layer redraw even when the matrix was modified; the zones, cursor
    // and status text below are refreshed either way.
    if (structure::Matrix_Modified() &&
        std::find(std::begin(kRedrawn), std::end(kRedrawn), s.Edit_Dataset) != std::end(kRedrawn)) {
        // The display copy must take the new values first, or the redraw would still use the old
        // ones.
        if (s.Edit_Dataset == 5) copy_to_display(s.Display_Array_1);
        redraw_layer();
        Move_Cell_Cursor(s.Current_Column, s.Current_Row);
    }
    Draw_Zones();
    restore_cell_cursor();
    core::Status_Cell_Value_Text();
    focus_worksheet();
}

void value_matrix_reset_Click() {
    auto& s = core::state();
    const std::int16_t saved_state = s.Editor_State;
    // Set before erase_cell_cursor, which does nothing in state 2; from here to the end of the
    // function the whole command, its redraws included, runs in state 1.
    s.Editor_State = 1;
    // Editor_State comes back however the command ends.
    struct Restore {
        // A reference to the shared field, so the destructor writes the saved value back on a
        // normal return and when an exception unwinds the function.
        std::int16_t& state;
        std::int16_t value;
        ~Restore() { state = value; }
    } restore{s.Editor_State, saved_state};
    erase_cell_cursor();
    // Number of values to ask for, one per slot of Layer_Data: 16 gives 2 and 17 gives 3. Any
    // other kind gives 0, which skips the dialog and the reset.
    const int count = s.Edit_Values_Per_Cell == 1    ? 1
                      : s.Edit_Values_Per_Cell == 16 ? 2
                      : s.Edit_Values_Per_Cell == 17 ? 3
                                                     : 0;
    if (count) {
        structure::Specify_Values dialog(count);
        dialog.load();
        dialog.set_label(kCaution);
        if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label"))) {
            // A label does not paint its own background by default, so without this the yellow set
            // below would not show.
            label->setAutoFillBackground(true);
            QPalette p = label->palette();
            p.setColor(QPalette::Window, QColor(255, 255, 128));
            p.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(p);
        }
        dialog.setWindowTitle(QStringLiteral("Reset Array"));
        exec_modal(dialog);
        if (!s.Dialog_Cancelled) {
            const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
            for (int k = 1; k <= count; ++k) {
                // Entered value k fills slot k of every cell: with count 2 on a grid of 10 by 5,
                // the first value goes to 50 cells of slot 1 and the second to 50 cells of slot 2.
                const float v = s.Entered_Cell_Values(k);
                for (int r = 1; r <= nrow; ++r)
                    for (int c = 1; c <= ncol; ++c)
                        s.Layer_Data(c, r, k) = v;
                s.Copied_Cell_Values(k) = v;
            }
            // Each of these three datasets has its own display copy, filled from slot 1 before the
            // redraw. Dataset 11 is redrawn without such a copy, and the rest are not redrawn
            // here.
            if (count == 1 && (s.Edit_Dataset == 5 || s.Edit_Dataset == 1405 || s.Edit_Dataset == 40)) {
                copy_to_display(s.Edit_Dataset == 5      ? s.Display_Array_1
                                : s.Edit_Dataset == 1405 ? s.Display_Array_2
                                                         : s.Display_Array_3);
                redraw_layer();
            } else if (count == 2 && s.Edit_Dataset == 11) {
                redraw_layer();
            }
        }
        // Reached after a cancelled dialog too, as are the zones below.
        Move_Cell_Cursor(s.Current_Column, s.Current_Row);
        if (s.Edit_Integer_Values) Draw_Zones();
    }
    restore_cell_cursor();
    core::Status_Cell_Value_Text();
    focus_worksheet();
}

// The work is all in Check_Flag_File; unlike the browse and reset commands, this one neither
// redraws the layer nor moves the focus.
void Values_Results_Extractor_Click() {
    erase_cell_cursor();
    Check_Flag_File();
    restore_cell_cursor();
}

// The strings must match the names by which the window knows its menu items.
void Connect_Array_Commands(kdwin& window) {
    window.set_click("value_matrix_browse", [] { value_matrix_browse_Click(); });
    window.set_click("value_matrix_reset", [] { value_matrix_reset_Click(); });
    window.set_click("Values_Results_Extractor", [] { Values_Results_Extractor_Click(); });
    window.set_click("value_trace", [] { value_trace_Click(); });
}

} // namespace qx::mainwin
