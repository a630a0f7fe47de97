// The worksheet's mouse: the press (cell picking, value entry, the modifier clicks, the starts of the
// zoom box and of the grid rotation and shift), pointer tracking with its status fields, and the
// release that applies a zoom, a rotation or a shift.

#include "core/display/grid_coordinates.h"
#include "core/display/status_line.h"
#include "core/state/state.h"
#include "display/worksheet/digitized_points.h"
#include "display/worksheet/drag_feedback.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "display/worksheet/status_bar.h"
#include "mainwin/cell_editor.h"
#include "mainwin/kdwin.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "mainwin/zone_editor.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "structure/qt/digitize_dialogs.h"
#include "structure/qt/small_dialogs.h"
#include "structure/qt/value_dialogs.h"

#include <QCoreApplication>
#include <QLabel>

#include <cmath>
#include <utility>

namespace qx::mainwin {

namespace {

// Button numbers as the handlers receive them in Button. They are compared with ==, so a handler
// sees one button at a time, not a mask of several.
constexpr int kLeft = 1, kRight = 2, kMiddle = 4;
// Values of the Shift argument, also compared with ==. A Shift of 3 is therefore neither Shift nor
// Ctrl, and modifier_click answers it with a beep.
constexpr int kShiftKey = 1, kCtrlKey = 2;
// Indexes of the main window's tool buttons, read through down(). The handlers ask them afresh on
// each event, so the pressed tool decides what a press, move or release means.
constexpr int kSetValue = 4, kZoomIn = 6, kRotateGrid = 11, kShiftGrid = 12, kModelGrid = 14,
              kFullExtent = 15;
constexpr int kCellCopy = 17;
// Reads as the same green whether the bytes are taken as RGB or BGR.
constexpr std::int32_t kGreen = 0x00FF00;

core::State& st() {
    return core::state();
}

// A press or release the worksheet ignores: while a layer text is being edited, or while another
// button is held (the middle one against the left and right ones, the left one against the others).
bool ignored_button(const core::State& s, int Button) {
    if (s.Layer_Text_Changed) return true;
    if (Button == kLeft && s.Middle_Button_Held) return true;
    // No flag records a held right button, so a left or middle press made while the right one is
    // down still goes through.
    if (Button == kRight && (s.Left_Button_Held || s.Middle_Button_Held)) return true;
    if (Button == kMiddle && s.Left_Button_Held) return true;
    return false;
}

// A tool button counts as pressed at value 1 and at no other value.
bool down(int button) {
    return main_window().button_value(button) == 1;
}

// Dereferences the worksheet without a test, so it may be used only while the main window and its
// worksheet exist. Abandon_Worksheet_Drag checks loaded_main_window() first for that reason.
Worksheet& sheet() {
    return *main_window().model_worksheet();
}

// The world point of a worksheet point.
void world_point(float X, float Y, float& xw, float& yw) {
    const auto& s = st();
    xw = X;
    yw = Y;
    // In the model grid view X and Y run along the turned grid, with Y counted down from its top,
    // so the point is rotated about the grid origin and Y is subtracted. With Grid_Left 100,
    // Grid_Top 500, Grid_Cos 1 and Grid_Sin 0, the point (30, 20) becomes (130, 480).
    if (down(kModelGrid)) {
        xw = s.Grid_Left + s.Grid_Cos * X + s.Grid_Sin * Y;
        yw = s.Grid_Top + s.Grid_Sin * X - s.Grid_Cos * Y;
    }
    // The full extent button wins over the model grid button: its worksheet points are already
    // world points.
    if (down(kFullExtent)) {
        xw = X;
        yw = Y;
    }
}

// The grab sends mouse events to the worksheet even when the pointer leaves it, so the release
// that ends a drag still arrives here. Each grab needs a release_pointer() on the way out.
void confine_pointer() {
    sheet().grabMouse();
}

// Lets go only when the worksheet is the grabber, so it can be called with no grab held and does
// not take one from another widget.
void release_pointer() {
    if (QWidget::mouseGrabber() == &sheet()) sheet().releaseMouse();
}

// Drawing and erasing are the same call, so a second draw over a shown cursor would wipe it out.
// This function does not test Cell_Cursor_Shown; its callers do that before they call.
void draw_cursor() {
    auto& s = st();
    Draw_Cell_Cursor(6, 2, 0);
    s.Cell_Cursor_Shown = -1;
}

// Does nothing when the cursor is not shown, which keeps the flag and the picture in step.
void erase_cursor() {
    auto& s = st();
    if (s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = 0;
    }
}

// Ctrl or Shift click in cell editing, at (X, Y) of the worksheet.
void modifier_click(int Shift, float X, float Y) {
    auto& s = st();
    if (Shift == kCtrlKey) {
        erase_cursor();
        // The dialog starts from the clicked cell's value; the pointer's cell is not tracked while a
        // modifier is held.
        std::int16_t column = 0, row = 0;
        core::Locate_Cell(X, Y, column, row);
        // The form is a hook that may be unset; the click then goes on without a dialog.
        if (editor_stand_ins().Modify_cell_value_form) editor_stand_ins().Modify_cell_value_form(column, row);
        if (down(kCellCopy))
            for (int k = 1; k <= s.Data_Layer_Count; ++k)
                s.Copied_Cell_Values(k) = s.Layer_Data(s.Current_Column, s.Current_Row, k);
        // The flag is tested again because the form may have put the cursor back itself; drawing
        // it twice would remove it.
        if (!s.Cell_Cursor_Shown) draw_cursor();
    } else if (Shift == kShiftKey) {
        erase_cursor();
        structure::Show_Cell_Info();
        if (!s.Cell_Cursor_Shown) draw_cursor();
    } else {
        ui().beep();
    }
}

// Moves the cell cursor to the cell last found by pointer tracking; the press itself locates
// nothing. Ctrl can get here only in editor state 0, since state 1 sends modifier clicks to
// modifier_click.
void pick_cell(int Shift) {
    auto& s = st();
    if (Shift == kCtrlKey) return;
    // A zero column or row stands for no cell, and a press on the current cell leaves the cursor
    // where it is.
    if (s.Mouse_Column != 0 && s.Mouse_Row != 0 &&
        (s.Mouse_Column != s.Current_Column || s.Mouse_Row != s.Current_Row))
        Move_Cell_Cursor(s.Mouse_Column, s.Mouse_Row);
}

// The right press on the grid: takes the cell cursor off, runs the dialog that suits the editor
// state, redraws what changed and puts the cursor back last.
void value_entry() {
    auto& s = st();
    if (s.Editor_State != 2 && s.Cell_Cursor_Shown) erase_cursor();
    if (s.Editor_State == 0) {
        structure::Show_GridSize(structure::GridSize_Label());
        Draw_Model_Grid(s.Current_Layer, -1, -1);
    } else if (s.Editor_State == 1) {
        // The number of values to ask for: 1 gives one, 16 gives two, 17 gives three. With other
        // settings count is 0 and the dialog is skipped, though the refresh below still runs.
        const int count = s.Edit_Values_Per_Cell == 1    ? 1
                          : s.Edit_Values_Per_Cell == 16 ? 2
                          : s.Edit_Values_Per_Cell == 17 ? 3
                                                         : 0;
        if (count) {
            structure::Show_Specify_Values(count, structure::Position_Line());
            core::Status_Cell_Value_Text();
            // A cancelled dialog leaves the cell's drawing as it was.
            if (!s.Dialog_Cancelled) {
                const std::int16_t c = s.Current_Column, r = s.Current_Row;
                // The first parameter array picks the cell's drawing. The special forms need both
                // the array number and the matching value count; other combinations get the plain
                // green mark.
                const std::int16_t n = s.Parameter_Array_No(1);
                if (count == 1 && n == 5)
                    display::Draw_Cell_By_Sign(c, r);
                else if (count == 1 && n == 1405)
                    display::Draw_Cell_By_Sign_2(c, r);
                else if (count == 1 && n == 40)
                    display::Draw_Cell_By_Sign_3(c, r);
                else if (count == 2 && n == 11)
                    display::Draw_Well_Cell(c, r);
                else
                    display::Draw_Cell_Value_Mark(c, r, kGreen);
            }
        }
        Draw_Zones();
        sheet().refresh();
    }
    if (!s.Cell_Cursor_Shown && s.Editor_State != 2) {
        // Pending events, repaints among them, are handled before the cursor goes on, so that they
        // do not paint over it. User input stays queued, so no new press can enter these handlers
        // halfway through.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        draw_cursor();
    }
}

// The general text of a coordinate, right-aligned in 9 characters, or "0.000E+00" when longer.
std::string position_text(float v) {
    const std::string t = sign_blank(v);
    return t.size() > 9 ? exp_form_text(v) : right_aligned(t, 9);
}

std::string cell_number(int n) {
    return digits_or_empty(n);
}

// Contours go first and the grid second, so that the grid lines lie over them.
void redraw_after_grid_change() {
    auto& s = st();
    display::Draw_Contours(-1);
    Draw_Model_Grid(s.Current_Layer, -1, -1);
}

// A digitizer left press: takes hold of the point under the pointer, or erases it with Ctrl.
void digitizer_left_press(int Shift, float xw, float yw) {
    auto& s = st();
    // MouseDown has just set this flag. A point drag is followed through Point_Drag_Active
    // instead, and with the flag clear ignored_button does not block the other buttons during the
    // drag.
    s.Left_Button_Held = 0;
    s.Point_Drag_Active = -1;
    s.Point_Moved = 0;
    std::int16_t found = 0, n = 0;
    display::Find_Digitized_Point(xw, yw, found, n);
    // Zero means that no point is held. The drag stays active all the same, and the release then
    // adds a new point.
    s.Grabbed_Point = 0;
    if (!found) return;
    if (Shift == kCtrlKey) {
        display::Delete_Digitized_Point(n);
        // Ends the drag at once, so that the release does not put a new point where one was just
        // deleted.
        s.Point_Drag_Active = 0;
        return;
    }
    s.Grabbed_Point = n;
    // The starting place and layer are kept because dragging overwrites the point's coordinates,
    // and the release has to paint out the marker at its old place.
    s.Grabbed_Point_X = s.Digitize_X(n);
    s.Grabbed_Point_Y = s.Digitize_Y(n);
    s.Grabbed_Point_Layer = s.Digitize_Layer(n);
}

// A digitizer right press: the value dialog of the point under the pointer.
void digitizer_right_press() {
    auto& s = st();
    // The index comes from pointer tracking, which looks for a point at each move while
    // digitizing; 0 or an index past the count gives a beep.
    const std::int16_t n = s.Digitize_Index;
    if (n < 1 || n > s.Digitize_Count) {
        ui().beep();
        return;
    }
    // The old value is read before the dialog can change it. The marker is first drawn with it in
    // the background colour, which paints it out, and then with the new value in the point colour.
    const float old = s.Digitize_Z(n);
    structure::Show_Digitize_Value();
    if (!s.Dialog_Cancelled) {
        display::Draw_Point_Marker(s.Digitize_X(n), s.Digitize_Y(n), old, s.Digitize_Layer(n),
                                   sheet().BackColor(), -1, 0);
        display::Draw_Point_Marker(s.Digitize_X(n), s.Digitize_Y(n), s.Digitize_Z(n), s.Digitize_Layer(n),
                                   s.Color_Digi_Points, -1, 0);
    }
}

// A held point follows the pointer, drawn inverting.
void digitizer_drag(float xw, float yw) {
    auto& s = st();
    const std::int16_t k = s.Grabbed_Point;
    // Covers both no held point (0) and an index beyond the present count.
    if (k < 1 || k > s.Digitize_Count) return;
    // The first step has to take off the marker that was there before the drag, so it passes -1 as
    // the ordinary marker draws do. Later steps take off the drag's own marker and pass the 0 it
    // was drawn with.
    const bool first = !s.Point_Moved;
    s.Point_Moved = -1;
    const int mode = sheet().settings.draw_mode;
    sheet().settings.draw_mode = 6;
    // In the inverting mode a second draw at the same place removes the first, so this must run
    // before the coordinates change.
    display::Draw_Point_Marker(s.Digitize_X(k), s.Digitize_Y(k), s.Digitize_Z(k), s.Digitize_Layer(k),
                               s.Color_Digi_Points, first ? -1 : 0, 0);
    s.Digitize_X(k) = xw;
    s.Digitize_Y(k) = yw;
    display::Draw_Point_Marker(xw, yw, s.Digitize_Z(k), s.Digitize_Layer(k), s.Color_Digi_Points, 0, 0);
    // The former mode goes back, since the worksheet's other drawing shares this setting.
    sheet().settings.draw_mode = mode;
}

// The release of a digitizer press: moves the held point there, or adds a new point.
void digitizer_release(float xw, float yw) {
    auto& s = st();
    s.Point_Drag_Active = 0;
    const std::int16_t k = s.Grabbed_Point;
    if (s.Point_Moved && k >= 1 && k <= s.Digitize_Count) {
        // Paints out the marker at the place where the drag began, from the values saved at the
        // press, since Digitize_X and Digitize_Y already follow the pointer.
        display::Draw_Point_Marker(s.Grabbed_Point_X, s.Grabbed_Point_Y, s.Digitize_Z(k),
                                   s.Grabbed_Point_Layer, sheet().BackColor(), -1, 0);
        s.Digitize_X(k) = xw;
        s.Digitize_Y(k) = yw;
        display::Draw_Point_Marker(xw, yw, s.Digitize_Z(k), s.Digitize_Layer(k), s.Color_Digi_Points, -1, 0);
        s.Point_Moved = 0;
        return;
    }
    // Tested before the count goes up: at 9999 point 10000 is still added, and the next one is
    // refused.
    if (s.Digitize_Count >= 10000) {
        ui().beep();
        ui().message_box("The maximum number of digitize points is 10000.", MsgButtons::OK,
                         MsgIcon::Exclamation);
        return;
    }
    // Points count from 1, so the raised count is the new point's index. It takes the current
    // digitize value and layer.
    const std::int16_t n = ++s.Digitize_Count;
    s.Digitize_X(n) = xw;
    s.Digitize_Y(n) = yw;
    s.Digitize_Z(n) = s.Digitize_Value;
    s.Digitize_Layer(n) = s.Current_Layer;
    display::Draw_Point_Marker(xw, yw, s.Digitize_Value, s.Current_Layer, s.Color_Digi_Points, -1, 0);
}

} // namespace

// Sorts a press by modifier, button and pressed tool. Drags are only started here: the state set
// now is carried on by MouseMove and applied by MouseUp or dropped by Abandon_Worksheet_Drag.
void model_worksheet_MouseDown(int Button, int Shift, float X, float Y) {
    auto& s = st();
    if (ignored_button(s, Button)) return;
    // Cleared at the press and set by tracking, so the release can tell a click from a drag.
    s.Pointer_Moved = 0;
    s.Node_Grabbed = 0;
    float xw = 0, yw = 0;
    world_point(X, Y, xw, yw);
    // Modifier clicks leave before the switch, so they set no held flag and start no drag.
    if (!s.Digitizer_Active && Shift != 0 && s.Editor_State == 1) {
        modifier_click(Shift, X, Y);
        return;
    }
    switch (Button) {
    case kLeft:
        s.Left_Button_Held = -1;
        if (down(kRotateGrid)) {
            s.Grid_Drag_Active = -1;
            // The grid origin is the pivot and the pressed point gives the direction, so the
            // outline turns to the pointer at the press already. Grid_Angle keeps the old angle in
            // degrees until the release, which lets an abandoned drag go back to it.
            s.Drag_X1 = s.Grid_Left;
            s.Drag_Y1 = s.Grid_Top;
            float degrees = 0, radians = 0;
            display::Get_Line_Angle(s.Drag_X1, s.Drag_Y1, X, Y, degrees, radians);
            display::Draw_Grid_Outline_Feedback(s.Drag_X1, s.Drag_Y1, s.Drag_X1, s.Drag_Y1, radians);
            // Must hold the angle of the outline just drawn: the next move draws with it once more
            // to take that outline off.
            s.Grid_Rad = radians;
            s.Grid_Cos = std::cos(radians);
            s.Grid_Sin = std::sin(radians);
            confine_pointer();
        }
        if (down(kShiftGrid)) {
            s.Grid_Drag_Active = -1;
            // Both ends start at the pressed point, so a release without a move shifts the grid by
            // zero.
            s.Drag_X1 = s.Drag_X2 = X;
            s.Drag_Y1 = s.Drag_Y2 = Y;
            display::Draw_Grid_Outline_Feedback(s.Drag_X1, s.Drag_Y1, s.Drag_X2, s.Drag_Y2, s.Grid_Rad);
            sheet().setCursor(Qt::SizeAllCursor);
            confine_pointer();
        }
        if (down(kZoomIn)) {
            s.Zoom_Drag_Active = -1;
            s.Zoom_X1 = s.Zoom_X2 = X;
            s.Zoom_Y1 = s.Zoom_Y2 = Y;
            confine_pointer();
            // A zoom press ends here, so it does not also pick a cell or take hold of a point or
            // node.
            return;
        }
        if (s.Digitizer_Active) digitizer_left_press(Shift, xw, yw);
        if (!s.Digitizer_Active && down(kSetValue) && (s.Editor_State == 0 || s.Editor_State == 1))
            pick_cell(Shift);
        if (!s.Digitizer_Active && down(kSetValue) && s.Editor_State == 2) Zone_Left_Press(Shift, xw, yw);
        break;
    case kRight:
        // No value dialog while a point is being dragged with the left button.
        if (s.Digitizer_Active && !s.Point_Drag_Active) digitizer_right_press();
        if (down(kSetValue) && (s.Editor_State == 0 || s.Editor_State == 1)) value_entry();
        if (down(kSetValue) && s.Editor_State == 2) Zone_Right_Press();
        break;
    case kMiddle:
        s.Middle_Button_Held = -1;
        break;
    default:
        ui().beep();
        break;
    }
    core::Status_Cell_Value_Text();
}

// Moves on whatever drag is active, then finds the cell under the pointer and fills the status
// fields. With a modifier held it does nothing, so the drag feedback and the tracked cell stay at
// their last state.
void model_worksheet_MouseMove(int Button, int Shift, float X, float Y) {
    auto& s = st();
    kdwin& w = main_window();
    if (s.Layer_Text_Changed || Shift != 0) return;
    s.Pointer_Moved = -1;
    // Turns false while the grid is being rotated or shifted, and the cell field then shows "---".
    bool cell_valid = true;
    if (s.Digitizer_Active && sheet().cursor().shape() != Qt::CrossCursor) sheet().setCursor(Qt::CrossCursor);
    float xw = 0, yw = 0;
    world_point(X, Y, xw, yw);
    if (Button == 0 && down(kSetValue) && s.Editor_State == 2) Track_Zone_Pointer(X, Y, true);
    if (Button == kLeft && down(kSetValue) && s.Editor_State == 2 && !s.Zone_Digitizing && s.Node_Grabbed)
        Zone_Node_Drag(xw, yw);
    if (Button == kLeft && down(kSetValue) && (s.Editor_State == 0 || s.Editor_State == 1) &&
        !s.Digitizer_Active && s.Left_Button_Held) {
        // Mouse_Column and Mouse_Row still hold the cell of the previous move here, because
        // Locate_Cell runs further down. The cursor moves only when the cell differs from the
        // current one.
        if (s.Mouse_Column != 0 && s.Mouse_Row != 0 &&
            (s.Mouse_Column != s.Current_Column || s.Mouse_Row != s.Current_Row)) {
            Move_Cell_Cursor(s.Mouse_Column, s.Mouse_Row);
            core::Status_Cell_Value_Text();
        }
    }
    if (down(kZoomIn) && s.Zoom_Drag_Active) {
        // The box carries the fixed corner and the corner last drawn; its moving corner is read
        // back afterwards so that the next move starts from it.
        float box[4] = {s.Zoom_X1, s.Zoom_Y1, s.Zoom_X2, s.Zoom_Y2};
        display::Draw_Rubber_Band(box, X, Y, true);
        s.Zoom_X2 = box[2];
        s.Zoom_Y2 = box[3];
    }
    if (s.Grid_Drag_Active) {
        if (down(kRotateGrid)) {
            // The same outline with the stored angle takes the last one off; only then is the new
            // angle worked out, drawn and stored.
            display::Draw_Grid_Outline_Feedback(s.Drag_X1, s.Drag_Y1, s.Drag_X1, s.Drag_Y1, s.Grid_Rad);
            float degrees = 0, radians = 0;
            display::Get_Line_Angle(s.Drag_X1, s.Drag_Y1, X, Y, degrees, radians);
            display::Draw_Grid_Outline_Feedback(s.Drag_X1, s.Drag_Y1, s.Drag_X1, s.Drag_Y1, radians);
            s.Grid_Rad = radians;
            s.Grid_Cos = std::cos(radians);
            s.Grid_Sin = std::sin(radians);
            cell_valid = false;
        }
        if (down(kShiftGrid)) {
            // Takes off the outline at the old end point before Drag_X2 and Drag_Y2 change. The
            // grid origin itself stays put until the release.
            display::Draw_Grid_Outline_Feedback(s.Drag_X1, s.Drag_Y1, s.Drag_X2, s.Drag_Y2, s.Grid_Rad);
            s.Drag_X2 = X;
            s.Drag_Y2 = Y;
            display::Draw_Grid_Outline_Feedback(s.Drag_X1, s.Drag_Y1, s.Drag_X2, s.Drag_Y2, s.Grid_Rad);
            cell_valid = false;
        }
    }
    if (s.Digitizer_Active && s.Point_Drag_Active && s.Grabbed_Point != 0) digitizer_drag(xw, yw);
    // While digitizing, the tracked cell keeps its last value.
    if (!s.Digitizer_Active) core::Locate_Cell(X, Y, s.Mouse_Column, s.Mouse_Row);
    w.StatusBar_Edit(0)->setText(QString::fromStdString(position_text(xw) + ", " + position_text(yw)));
    if (s.Editor_State == 0 || (s.Editor_State == 1 && !s.Digitizer_Active)) {
        std::string field = "---";
        // The field shows the current cell, not the one under the pointer. In state 1 column 12,
        // row 7 and layer 3 read "12, 7, 3"; state 0 leaves out the layer.
        if (cell_valid && s.Current_Column != 0 && s.Current_Row != 0) {
            field = cell_number(s.Current_Column) + ", " + cell_number(s.Current_Row);
            if (s.Editor_State == 1) field += ", " + cell_number(s.Current_Layer);
        }
        w.StatusBar_Edit(1)->setText(QString::fromStdString(field));
    } else if (s.Editor_State == 1) {
        std::int16_t found = 0;
        // Besides filling the fields, this sets the Digitize_Index that a right press then works
        // on.
        display::Find_Digitized_Point(xw, yw, found, s.Digitize_Index);
        const bool shown = found && s.Digitize_Index >= 1;
        w.StatusBar_Edit(1)->setText(QString::fromStdString(shown ? short_text(s.Digitize_Index) : "---"));
        w.Value_Display(0)->setText(
            QString::fromStdString(shown ? short_text(s.Digitize_Z(s.Digitize_Index)) : "---"));
    }
}

void model_worksheet_MouseUp(int Button, int Shift, float X, float Y) {
    auto& s = st();
    if (ignored_button(s, Button)) return;
    // The held flags are cleared before the modifier test, so a release with Shift or Ctrl does
    // not leave a button marked as held and block later presses.
    if (Button == kLeft) s.Left_Button_Held = 0;
    if (Button == kMiddle) s.Middle_Button_Held = 0;
    // A release with Shift, Ctrl or Alt keeps the drag (and the grab) until a plain release.
    if (Shift != 0) return;
    if (Button == kLeft) {
        if (down(kSetValue) && s.Editor_State == 2) {
            float xw = 0, yw = 0;
            world_point(X, Y, xw, yw);
            Zone_Left_Release(X, Y, xw, yw);
        }
        if (down(kZoomIn) && s.Zoom_Drag_Active) {
            s.Zoom_Drag_Active = 0;
            release_pointer();
            sheet().settings.draw_mode = 13;
            s.Zoom_X2 = X;
            s.Zoom_Y2 = Y;
            // Copied before the swaps, so the box keeps the corners in the order of the drag for
            // taking the band off, while the state's corners are sorted for the new view.
            float box[4] = {s.Zoom_X1, s.Zoom_Y1, s.Zoom_X2, s.Zoom_Y2};
            // A box may be dragged in any direction; after the swaps corner 1 holds the smaller
            // values and the width and height are not negative.
            if (s.Zoom_X1 > s.Zoom_X2) std::swap(s.Zoom_X1, s.Zoom_X2);
            if (s.Zoom_Y1 > s.Zoom_Y2) std::swap(s.Zoom_Y1, s.Zoom_Y2);
            const float width = s.Zoom_X2 - s.Zoom_X1, height = s.Zoom_Y2 - s.Zoom_Y1;
            const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
            // Both sides must exceed 10 after division by the scale. At a scale of 2 a width of 30
            // gives 15 and passes, while 20 gives exactly 10 and fails. The first test also keeps
            // a zero scale out of the division.
            const bool big_enough =
                s.View_Scale > 0 && width / s.View_Scale > 10 && height / s.View_Scale > 10;
            // Limits how far one can zoom in: with the last column edge at 5000 the box must be
            // wider than 50. A model without columns or rows fails too.
            const bool not_too_small = ncol > 0 && nrow > 0 && s.Column_Edge_X(ncol) < 100 * width &&
                                       s.Row_Edge_Y(nrow) < 100 * height;
            if (big_enough && not_too_small) {
                s.Trace_Shown = 0;
                // The new view is stored whole before the clearing and redrawing start.
                s.View_X1 = s.Zoom_X1;
                s.View_Y1 = s.Zoom_Y1;
                s.View_X2 = s.Zoom_X2;
                s.View_Y2 = s.Zoom_Y2;
                s.View_Width = width;
                s.View_Height = height;
                display::Clear_Worksheet_Persistent();
                display::Update_Status_Bar();
                display::Show_Base_Map();
                // The order sets what lies on top: in state 0 the grid covers the DXF map, in the
                // others the map comes last, over contours and grid.
                if (s.Editor_State == 0) {
                    display::Draw_DXF_Map();
                    Draw_Model_Grid(s.Current_Layer, -1, -1);
                } else {
                    display::Draw_Contours(-1);
                    Draw_Model_Grid(s.Current_Layer, -1, -1);
                    display::Draw_DXF_Map();
                }
                Draw_Zones();
                sheet().setFocus();
            } else {
                // A refused box only loses its band; the view stays as it was.
                display::Draw_Rubber_Band(box, X, Y, false);
            }
        }
        if (s.Digitizer_Active && s.Point_Drag_Active) {
            float xw = 0, yw = 0;
            world_point(X, Y, xw, yw);
            digitizer_release(xw, yw);
        }
        if (down(kRotateGrid) && s.Grid_Drag_Active) {
            s.Grid_Drag_Active = 0;
            release_pointer();
            redraw_after_grid_change();
            // The press and the moves have already set Grid_Rad, Grid_Cos and Grid_Sin, so only
            // the angle in degrees is left to store. Cell coordinates are worked out after that,
            // from the final angle.
            s.Grid_Angle = static_cast<float>(s.Grid_Rad * 180.0 / M_PI);
            core::Calc_Cell_Coordinates();
        }
        // A finished rotation has cleared Grid_Drag_Active above, so one release does not apply
        // both.
        if (down(kShiftGrid) && s.Grid_Drag_Active) {
            // The origin moves by the way from the press to the last tracked point: from (10, 20)
            // to (40, 15) adds 30 to Grid_Left and -5 to Grid_Top.
            s.Grid_Left += s.Drag_X2 - s.Drag_X1;
            s.Grid_Top += s.Drag_Y2 - s.Drag_Y1;
            s.Grid_Drag_Active = 0;
            release_pointer();
            redraw_after_grid_change();
            sheet().unsetCursor();
            core::Calc_Cell_Coordinates();
        }
    }
    core::Status_Cell_Value_Text();
}

// Ends a zoom, rotation or shift without applying it: takes the feedback off, restores the angle
// and lets go of the pointer. A release that comes later finds no active drag and changes nothing
// of the view or grid.
void Abandon_Worksheet_Drag() {
    auto& s = st();
    // Also called while the window goes away: then there is nothing to draw on.
    if (!loaded_main_window()) return;
    if (s.Zoom_Drag_Active) {
        float box[4] = {s.Zoom_X1, s.Zoom_Y1, s.Zoom_X2, s.Zoom_Y2};
        display::Draw_Rubber_Band(box, s.Zoom_X2, s.Zoom_Y2, false);
    }
    if (s.Grid_Drag_Active) {
        if (down(kRotateGrid)) {
            display::Draw_Grid_Outline_Feedback(s.Drag_X1, s.Drag_Y1, s.Drag_X1, s.Drag_Y1, s.Grid_Rad);
            // The angle of the press and the moves is not applied: back to the grid's own angle.
            s.Grid_Rad = static_cast<float>(s.Grid_Angle * M_PI / 180.0);
            s.Grid_Cos = std::cos(s.Grid_Rad);
            s.Grid_Sin = std::sin(s.Grid_Rad);
        } else {
            // A shift has changed only the drag points so far, so taking off the outline is enough
            // to undo it.
            display::Draw_Grid_Outline_Feedback(s.Drag_X1, s.Drag_Y1, s.Drag_X2, s.Drag_Y2, s.Grid_Rad);
        }
        sheet().unsetCursor();
    }
    // Cleared after the drawing above, which needs the flags to know what is on the worksheet.
    s.Zoom_Drag_Active = s.Grid_Drag_Active = 0;
    s.Left_Button_Held = s.Middle_Button_Held = 0;
    release_pointer();
}

} // namespace qx::mainwin
