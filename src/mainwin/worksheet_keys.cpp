// The worksheet's keyboard (cursor, layer, centring, mesh columns and rows with Ctrl) and its
// double click, which marks the cells holding the cursor cell's value.

#include "core/arrays/worksheet_arrays.h"
#include "core/display/grid_coordinates.h"
#include "core/display/status_line.h"
#include "core/modelfile/status_table.h"
#include "core/services/busy_pointer.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/mesh_lines.h"
#include "display/worksheet/redraw.h"
#include "mainwin/cell_editor.h"
#include "mainwin/kdwin.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "platform/ui.h"

#include <QLabel>
#include <QLineEdit>

#include <vector>

namespace qx::mainwin {

namespace {

// Codes as worksheet_key_code returns them. The arrows must remain the unbroken run 37 to 40,
// because is_arrow tests only the two ends.
constexpr int kPageUp = 33, kPageDown = 34, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kF12 = 123;
constexpr int kDelete = 46;
constexpr int kCtrl = 2;
// Index of "set value" in the toolbar table; it must follow any renumbering there.
constexpr int kSetValueButton = 4;
constexpr int kMaxCells = 2000;
constexpr int kMaxRefinement = 10;

// The standard 16-colour palette, packed red + 256 * green + 65536 * blue.
constexpr std::int32_t rgb(int r, int g, int b) {
    // Red is the lowest byte: rgb(0, 0, 128) gives 128 * 65536 = 8388608.
    return r + 256 * g + 65536 * b;
}
constexpr std::int32_t kMarkColors[16] = {
    rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255)};

core::State& st() {
    return core::state();
}

// Mesh-size editing: the layer changes, only the mesh and the layer's markers are redrawn.
void mesh_layer_change(int delta) {
    // The new layer is tested before anything changes: with 5 layers, a step of 1 from layer 5
    // gives 6, which only beeps.
    auto& s = st();
    const int n = s.Current_Layer + delta;
    if (n < 1 || n > s.Model_Header.NLAY) {
        ui().beep();
        return;
    }
    s.Current_Layer = static_cast<std::int16_t>(n);
    main_window().layer_spin_edit()->setText(QString::number(n));
    Clear_Worksheet_Transient();
    display::Draw_Mesh_Lines();
    display::Draw_Bores(0);
    if (s.Show_Digi_Points)
        for (int i = 1; i <= s.Digitize_Count; ++i)
            display::Draw_Point_Marker(s.Digitize_X(i), s.Digitize_Y(i), s.Digitize_Z(i), s.Digitize_Layer(i),
                                       s.Color_Digi_Points, -1, -1);
    // KeyDown has copied the cursor cell into the mouse cell, so the cursor returns to the same
    // column and row on the new layer.
    Move_Cell_Cursor(s.Mouse_Column, s.Mouse_Row);
}

// Cell and zone editing: the layer changes through the layer box, which saves the old one.
void editor_layer_change(int delta) {
    auto& s = st();
    // Layers run from 1 to NLAY; at either end the key beeps and the box is left alone.
    if ((delta < 0 && s.Current_Layer == 1) || (delta > 0 && s.Current_Layer == s.Model_Header.NLAY)) {
        ui().beep();
        return;
    }
    // From the layer shown, not from the box's text: an entry such as "2x" was taken as layer 2.
    QLineEdit* box = main_window().layer_spin_edit();
    box->setText(QString::number(s.Current_Layer + delta));
    // Called directly because the worksheet holds the focus while its keys arrive, so the box does
    // not lose it by itself.
    layer_spin_edit_LostFocus();
}

// Only the coordinate along the key's direction is set; the other relies on KeyDown having copied
// the cursor cell first. At the edge of the grid the key beeps and the cursor is drawn again where
// it was.
void arrow(int key) {
    auto& s = st();
    bool moved = true;
    if (key == kLeft) {
        if (s.Current_Column > 1)
            s.Mouse_Column = static_cast<std::int16_t>(s.Current_Column - 1);
        else
            moved = false;
    } else if (key == kUp) {
        if (s.Current_Row > 1)
            s.Mouse_Row = static_cast<std::int16_t>(s.Current_Row - 1);
        else
            moved = false;
    } else if (key == kRight) {
        if (s.Current_Column < s.Model_Header.NCOL)
            s.Mouse_Column = static_cast<std::int16_t>(s.Current_Column + 1);
        else
            moved = false;
    } else {
        if (s.Current_Row < s.Model_Header.NROW)
            s.Mouse_Row = static_cast<std::int16_t>(s.Current_Row + 1);
        else
            moved = false;
    }
    if (!moved) ui().beep();
    Move_Cell_Cursor(s.Mouse_Column, s.Mouse_Row);
    core::Status_Cell_Value_Text();
}

bool is_arrow(int key) {
    return key >= kLeft && key <= kDown;
}

// Widths of a column or row table after inserting a copy of entry `at` after it, or deleting it.
void insert_or_delete(VbArray<float, 1>& widths, int count, int at, bool insert, std::vector<float>& out) {
    // With widths 10, 20, 30 and entry 2, inserting gives 10, 20, 20, 30 and deleting gives 10,
    // 30. Inserting at 0 matches no entry and yields a plain copy.
    out.clear();
    for (int i = 1; i <= count; ++i) {
        if (!insert && i == at) continue;
        out.push_back(widths(i));
        if (insert && i == at) out.push_back(widths(i));
    }
}

// Puts new widths in force; the order matters. The counts come first, then the arrays are sized to
// them, then the widths go in, and only then can the cell coordinates be worked out. The caller
// passes separate vectors, so resizing the state's arrays cannot disturb the source.
void set_grid(const std::vector<float>& delr, const std::vector<float>& delc) {
    auto& s = st();
    s.Model_Header.NCOL = static_cast<std::int16_t>(delr.size());
    s.Model_Header.NROW = static_cast<std::int16_t>(delc.size());
    s.Dimension_Geometry(s.Model_Header.NCOL, s.Model_Header.NROW);
    for (std::size_t i = 0; i < delr.size(); ++i)
        s.DELR(static_cast<int>(i + 1)) = delr[i];
    for (std::size_t i = 0; i < delc.size(); ++i)
        s.DELC(static_cast<int>(i + 1)) = delc[i];
    core::Calc_Cell_Coordinates();
    // The display arrays follow the new counts.
    core::Load_Display_Arrays();
    // The layer data grows when it is too small for the new counts and is otherwise left as it is,
    // so it may be larger than the grid.
    if (s.Layer_Data.empty() || s.Layer_Data.ubound(1) < s.Model_Header.NCOL ||
        s.Layer_Data.ubound(2) < s.Model_Header.NROW)
        s.Layer_Data.redim({0, s.Model_Header.NCOL}, {0, s.Model_Header.NROW}, {0, 1});
}

// Right and Left raise and lower the factor of the cursor's column, Up and Down that of its row.
// Factors stay between 1 and 10; a key beyond either end leaves the factor alone and beeps.
void refinement_key(int key) {
    auto& s = st();
    auto raise_factor = [&](std::int16_t& f) {
        if (f < kMaxRefinement) {
            ++f;
        } else {
            ui().beep();
            ui().message_box("The maximumm refinement step is 10", MsgButtons::OK, MsgIcon::Exclamation);
        }
    };
    auto lower_factor = [&](std::int16_t& f) {
        if (f > 1)
            --f;
        else
            ui().beep();
    };
    if (key == kRight) raise_factor(s.Refine_Col(s.Current_Column));
    if (key == kUp) raise_factor(s.Refine_Row(s.Current_Row));
    if (key == kLeft) lower_factor(s.Refine_Col(s.Current_Column));
    if (key == kDown) lower_factor(s.Refine_Row(s.Current_Row));
    // The whole grid is redrawn to show the new factor, so the cursor has to be drawn again on top
    // and marked as shown.
    Draw_Model_Grid(s.Current_Layer, -1, -1);
    Draw_Cell_Cursor(6, 2, 0);
    s.Cell_Cursor_Shown = -1;
    core::Status_Cell_Value_Text();
}

// Right and Up insert a copy of the cursor's column or row behind it, Left and Down delete it. The
// copy keeps the full width, so the grid grows rather than the cell being split. Counts stay
// between 1 and 2000.
void column_row_key(int key) {
    auto& s = st();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    const char* refusal = nullptr;
    std::vector<float> delr, delc;
    // Both lists start as plain copies, because set_grid needs both directions although a key
    // alters only one.
    insert_or_delete(s.DELR, ncol, 0, true, delr);
    insert_or_delete(s.DELC, nrow, 0, true, delc);
    bool changed = false;
    if (key == kRight) {
        if (ncol >= kMaxCells)
            refusal = "The maximumm number of columns is 2000";
        else
            insert_or_delete(s.DELR, ncol, s.Current_Column, true, delr), changed = true;
    } else if (key == kUp) {
        if (nrow >= kMaxCells)
            refusal = "The maximumm number of rows is 2000";
        else
            insert_or_delete(s.DELC, nrow, s.Current_Row, true, delc), changed = true;
    } else if (key == kLeft) {
        if (ncol <= 1)
            refusal = "At least one column is required";
        else
            insert_or_delete(s.DELR, ncol, s.Current_Column, false, delr), changed = true;
    } else if (key == kDown) {
        if (nrow <= 1)
            refusal = "At least one row is required";
        else
            insert_or_delete(s.DELC, nrow, s.Current_Row, false, delc), changed = true;
    }
    if (refusal) {
        ui().message_box(refusal, MsgButtons::OK, MsgIcon::Exclamation);
        Clear_Worksheet_Transient();
        Draw_Model_Grid(s.Current_Layer, -1, -1);
        Draw_Cell_Cursor(6, 2, 0);
    } else if (changed) {
        set_grid(delr, delc);
        // Deleting the last column or row would leave the cursor outside: at column 4 of 4 it
        // moves to 3.
        if (s.Current_Column > s.Model_Header.NCOL) s.Current_Column = s.Model_Header.NCOL;
        if (s.Current_Row > s.Model_Header.NROW) s.Current_Row = s.Model_Header.NROW;
        Draw_Model_Grid(s.Current_Layer, -1, -1);
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
    // The factors are indexed by column and row, so the arrays are sized to the present counts and
    // each factor starts again at 1.
    s.Refine_Col.redim({0, s.Model_Header.NCOL});
    s.Refine_Row.redim({0, s.Model_Header.NROW});
    for (int i = 1; i <= s.Model_Header.NCOL; ++i)
        s.Refine_Col(i) = 1;
    for (int i = 1; i <= s.Model_Header.NROW; ++i)
        s.Refine_Row(i) = 1;
}

} // namespace

// Handles keys pressed without modifiers; the Ctrl combinations act on release, in KeyUp.
// Editor_State chooses the meaning: 0 mesh, 1 cells, 2 zones.
void model_worksheet_KeyDown(int KeyCode, int Shift) {
    auto& s = st();
    kdwin& w = main_window();
    if (Shift != 0) return;
    if (KeyCode == kF12 && !w.isMinimized()) {
        core::Center_Window(&w);
        // The flag is cleared along with the transient drawing, so that later code does not take
        // the cursor for still visible.
        s.Cell_Cursor_Shown = 0;
        Clear_Worksheet_Transient();
        if (s.Editor_State == 0) Draw_Model_Grid(s.Current_Layer, -1, -1);
        Draw_Zones();
    }
    if (s.Editor_State == 0 || s.Editor_State == 1) {
        // An arrow key changes just one of these two, so both must start at the cursor's cell.
        s.Mouse_Column = s.Current_Column;
        s.Mouse_Row = s.Current_Row;
        if (KeyCode == kPageUp || KeyCode == kPageDown) {
            const int delta = KeyCode == kPageUp ? -1 : 1;
            if (s.Editor_State == 0)
                mesh_layer_change(delta);
            else
                editor_layer_change(delta);
        } else if (is_arrow(KeyCode)) {
            arrow(KeyCode);
        }
    } else if (s.Editor_State == 2) {
        // In zone editing the arrows do nothing, and the return skips the cell field of the status
        // bar.
        if (KeyCode == kPageUp || KeyCode == kPageDown) editor_layer_change(KeyCode == kPageUp ? -1 : 1);
        if (KeyCode == kDelete) Delete_Current_Zone();
        return;
    } else {
        return;
    }
    // Column 3, row 2, layer 1 reads "3, 2, 1"; a zero column or row means no cell and reads
    // "---".
    const std::string field = s.Current_Column == 0 || s.Current_Row == 0
                                  ? std::string("---")
                                  : std::to_string(s.Current_Column) + ", " + std::to_string(s.Current_Row) +
                                        ", " + std::to_string(s.Current_Layer);
    w.StatusBar_Edit(1)->setText(QString::fromStdString(field));
}

// Changes the mesh on the release of a Ctrl key combination, so holding the key down makes one
// change, not a series: the worksheet drops auto-repeat releases.
void model_worksheet_KeyUp(int KeyCode, int Shift) {
    auto& s = st();
    // Ctrl must be the only modifier: Ctrl with Shift gives 3 and is ignored.
    if (s.Editor_State != 0 || Shift != kCtrl || s.Digitizer_Active) return;
    // Once either status entry is 2, the arrows change refinement factors and leave the number of
    // columns and rows alone.
    if (core::Data_Status(2, 3) == 2 || core::Data_Status(2, 4) == 2) {
        if (is_arrow(KeyCode)) refinement_key(KeyCode);
    } else {
        column_row_key(KeyCode);
    }
    // A message box may have taken the focus; without it the worksheet would get no further keys.
    main_window().model_worksheet()->setFocus();
}

void model_worksheet_DblClick() {
    auto& s = st();
    kdwin& w = main_window();
    if (s.Digitizer_Active || s.Editor_State != 1) return;
    if (w.button_value(kSetValueButton) != 1) {
        ui().beep();
        return;
    }
    // The cursor is taken off before the cells are filled, and the flag is cleared to match.
    if (s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = 0;
    }
    Worksheet* ws = w.model_worksheet();
    // The setting is saved because the marking has to go to the persistent image, while other
    // drawing keeps its own mode.
    const bool persistent = ws->settings.persistent;
    ws->settings.persistent = true;
    // Taken as stored and compared exactly below, so a cell whose value differs only in the last
    // digit is not marked.
    const float v = s.Layer_Data(s.Current_Column, s.Current_Row, 1);
    {
        core::BusyPointer busy(true);
        // Each double click takes the next colour, so successive markings can be told apart: the
        // first uses entry 1, and entry 15 is followed by 0.
        ws->mark_color = ws->mark_color + 1 >= 16 ? 0 : ws->mark_color + 1;
        const std::int32_t color = kMarkColors[ws->mark_color];
        // Cells whose display array entry is 0 are passed over even when their value matches.
        for (std::int16_t c = 1; c <= s.Model_Header.NCOL; ++c)
            for (std::int16_t r = 1; r <= s.Model_Header.NROW; ++r)
                if (s.Layer_Data(c, r, 1) == v && s.Display_Array_1(c, r) != 0)
                    display::Plot_Filled_Cell(c, r, color);
    }
    ws->settings.persistent = persistent;
    ws->refresh();
    // The map, the cursor and the zones are drawn after the fill, which could otherwise cover
    // them.
    display::Draw_DXF_Map();
    Move_Cell_Cursor(s.Current_Column, s.Current_Row);
    core::Status_Cell_Value_Text();
    Draw_Zones();
    ws->setFocus();
}

} // namespace qx::mainwin
