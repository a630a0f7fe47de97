// The cell cursor, the cell copy and the per-cell painters.

#include "core/display/grid_coordinates.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "display/worksheet/zone_drawing.h"

namespace qx::display {

namespace {

using core::state;

constexpr int kSetValueButton = 4;
constexpr int kCellCopyButton = 17;
constexpr std::int32_t kGreen = 0x00FF00;

// Only -1 counts as on; a switch holding 1 is off here.
bool on(std::int16_t sw) {
    return sw == -1;
}

// The outline of the local rectangle, turned into the real-world view when `world`.
void outline(float x1, float y1, float x2, float y2, bool world, std::int32_t color) {
    // The corners run round the rectangle. Each is turned by itself, since a rotated grid makes a
    // tilted outline, and the modulo below joins corner 3 back to corner 0.
    float xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
    if (world)
        for (int i = 0; i < 4; ++i)
            Local_To_World(xs[i], ys[i], xs[i], ys[i]);
    for (int i = 0; i < 4; ++i)
        Plot_Line(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4], color, 0, -1);
}

// Runs a per-cell painter with the persistent mode on.
template <class F> void into_picture(F&& f) {
    // What is painted persistently becomes part of the picture that Worksheet_Picture returns.
    // Calls may nest, as the cursor drawing inside by_sign does, because each level puts back the
    // value it found.
    Canvas& w = worksheet();
    const bool saved = w.settings.persistent;
    w.settings.persistent = true;
    f();
    w.settings.persistent = saved;
}

void outline_cell() {
    // Filling a cell with the background covers its mesh lines, so they are drawn again. The
    // outline goes round Current_Column and Current_Row, not round a cell passed in, so the
    // painters expect to be called for the current cell.
    if (on(state().Show_Mesh)) Draw_Cell_Cursor(13, 1, -1);
}

// The painter of a boundary code by the copied value's sign.
void by_sign(std::int16_t col, std::int16_t row, std::int32_t fixed_color, std::int16_t fixed_shown,
             bool inactive_drawn) {
    auto& s = state();
    // The sign comes from the copied value and not from the arrays, so Copied_Cell_Values(1) must
    // be what the cell has just received. Negative takes the fixed colour, positive the background
    // with its mesh; 0 is painted only if `inactive_drawn`, which Draw_Cell_By_Sign alone passes
    // as true.
    const float v = s.Copied_Cell_Values(1);
    into_picture([&] {
        if (v < 0) {
            if (on(fixed_shown)) Plot_Filled_Cell(col, row, fixed_color);
        } else if (v == 0) {
            if (inactive_drawn && on(s.Show_Inactive_Cell)) Plot_Filled_Cell(col, row, s.Color_Inactive_Cell);
        } else {
            Plot_Filled_Cell(col, row, s.Color_Background);
            outline_cell();
        }
    });
}

} // namespace

// Outlines the current cell according to Editor_State: in 0 its whole column and whole row across
// the grid, in 1 the cell alone in each view that is shown, in other states nothing. Retain other
// than 0 keeps the lines in the persistent picture.
void Draw_Cell_Cursor(std::int16_t DrawMode, std::int16_t DrawWidth, std::int16_t Retain) {
    auto& s = state();
    Canvas& w = worksheet();
    w.mark("Draw_Cell_Cursor");
    const int col = s.Current_Column, row = s.Current_Row;
    // 0 means there is no current cell, and the edge before it would have index -1.
    if (col == 0 || row == 0) return;
    const Canvas::Settings saved = w.settings;
    w.settings.draw_mode = DrawMode;
    w.settings.draw_width = DrawWidth;
    w.settings.persistent = Retain != 0;
    if (s.Editor_State == 0) {
        // The last edges are the full size of the grid. Column 3 lies between edges 2 and 3, hence
        // the `col - 1` below.
        const float width = s.Column_Edge_X(s.Model_Header.NCOL), height = s.Row_Edge_Y(s.Model_Header.NROW);
        outline(s.Column_Edge_X(col - 1), 0, s.Column_Edge_X(col), height, true, s.Color_Mesh);
        outline(0, s.Row_Edge_Y(row - 1), width, s.Row_Edge_Y(row), true, s.Color_Mesh);
    } else if (s.Editor_State == 1) {
        const float x1 = s.Column_Edge_X(col - 1), x2 = s.Column_Edge_X(col);
        const float y1 = s.Row_Edge_Y(row - 1), y2 = s.Row_Edge_Y(row);
        if (local_view_shown()) outline(x1, y1, x2, y2, false, s.Color_Mesh);
        if (world_view_shown()) outline(x1, y1, x2, y2, true, s.Color_Mesh);
    }
    w.settings.draw_mode = saved.draw_mode;
    w.settings.draw_width = saved.draw_width;
    w.settings.persistent = saved.persistent;
}

// Takes the cursor off the old cell, makes the new cell current, pastes the copied sizes or values
// if the copy button is down, and draws the cursor there. Nothing happens in editor states above 1
// or while the set-value button is up.
void Move_Cell_Cursor(std::int16_t Column, std::int16_t Row) {
    auto& s = state();
    auto& h = hooks();
    Canvas& w = worksheet();
    w.mark("Move_Cell_Cursor");
    if (s.Editor_State > 1) return;
    if (h.toolbar_button_value(kSetValueButton) == 0) return;
    const bool saved = w.settings.persistent;
    w.settings.persistent = false;
    // Must come before Current_Column and Current_Row change: erasing repeats the drawing at the
    // old cell.
    if (s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = 0;
    }
    s.Current_Column = Column;
    s.Current_Row = Row;
    if (h.toolbar_button_value(kCellCopyButton) == 1) {
        if (s.Editor_State == 0) {
            // Equal sizes need neither new coordinates nor a new grid drawing.
            if (!(s.DELR(Column) == s.Copied_Column_Width && s.DELC(Row) == s.Copied_Row_Height)) {
                s.DELR(Column) = s.Copied_Column_Width;
                s.DELC(Row) = s.Copied_Row_Height;
                // The grid and the cursor are drawn from the cell edges, so these must be worked
                // out from the new sizes first.
                core::Calc_Cell_Coordinates();
                Draw_Model_Grid(s.Current_Layer, -1, -1);
            }
        } else if (s.Editor_State == 1) {
            const std::int16_t dataset = s.Parameter_Array_No(1);
            const auto& copied = s.Copied_Cell_Values;
            if (s.Edit_Values_Per_Cell == 1) {
                const float v = copied(1);
                s.Layer_Data(Column, Row, 1) = v;
                if (dataset == 5) {
                    // The same value goes into the array that Draw_Trace_Cells reads for inactive
                    // cells, so both stay in step.
                    s.Display_Array_1(Column, Row) = v;
                    Draw_Cell_By_Sign(Column, Row);
                } else if (dataset == 11) {
                    Draw_Well_Cell(Column, Row);
                } else if (dataset == 40) {
                    s.Display_Array_3(Column, Row) = v;
                    Draw_Cell_By_Sign_3(Column, Row);
                } else if (dataset == 1405) {
                    s.Display_Array_2(Column, Row) = v;
                    Draw_Cell_By_Sign_2(Column, Row);
                } else {
                    Draw_Cell_Value_Mark(Column, Row, kGreen);
                }
            } else if (s.Edit_Values_Per_Cell == 16) {
                // Here 16 and 17 are codes and not counts: 16 pastes two values, 17 three.
                s.Layer_Data(Column, Row, 1) = copied(1);
                s.Layer_Data(Column, Row, 2) = copied(2);
                if (dataset == 11)
                    Draw_Well_Cell(Column, Row);
                else
                    Draw_Cell_Value_Mark(Column, Row, kGreen);
            } else if (s.Edit_Values_Per_Cell == 17) {
                for (int k = 1; k <= 3; ++k)
                    s.Layer_Data(Column, Row, k) = copied(k);
                Draw_Cell_Value_Mark(Column, Row, kGreen);
            }
            w.refresh();
            // Follows the painting, so that the zones lie over the newly filled cell.
            Draw_Zones();
        }
    }
    // Drawn last, over the finished cell, and with the arguments used for erasing, so that the
    // next move can take it off by repeating the call.
    Draw_Cell_Cursor(6, 2, 0);
    s.Cell_Cursor_Shown = -1;
    w.settings.persistent = saved;
}

void Draw_Cell_By_Sign(std::int16_t Col, std::int16_t Row) {
    auto& s = state();
    by_sign(Col, Row, s.Color_FixedHead_Cell, s.Show_Fixedhead_Cell, true);
}
void Draw_Cell_By_Sign_2(std::int16_t Col, std::int16_t Row) {
    auto& s = state();
    by_sign(Col, Row, s.Color_River, s.Show_River, false);
}
void Draw_Cell_By_Sign_3(std::int16_t Col, std::int16_t Row) {
    auto& s = state();
    by_sign(Col, Row, s.Color_FixedConc_Cell, s.Show_Fixedconc_Cell, false);
}

void Draw_Well_Cell(std::int16_t Col, std::int16_t Row) {
    auto& s = state();
    // Unlike the painters by sign, this reads the cell's own value, so Layer_Data must be written
    // before the call.
    const float v = s.Layer_Data(Col, Row, 1);
    into_picture([&] {
        if (v < 0) {
            Plot_Filled_Cell(Col, Row, s.Color_Discharge_Well);
        } else if (v == 0) {
            Plot_Filled_Cell(Col, Row, s.Color_Background);
            outline_cell();
        } else {
            Plot_Filled_Cell(Col, Row, s.Color_Recharge_Well);
        }
    });
}

// Paints in the given colour whatever the value is, 0 included; it marks that the cell was pasted.
void Draw_Cell_Value_Mark(std::int16_t Col, std::int16_t Row, std::int32_t Color) {
    into_picture([&] { Plot_Filled_Cell(Col, Row, Color); });
}

} // namespace qx::display
