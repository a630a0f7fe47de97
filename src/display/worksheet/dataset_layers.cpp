// The dataset painters of the worksheet: boundary classes, packages and barriers.

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/worksheet/cell_fill.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/row_scan.h"
#include "platform/error_scope.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace qx::display {

namespace {

using core::state;

// A display switch is on only when it holds true (-1).
bool on(std::int16_t sw) {
    return sw == -1;
}

// A plane of cell values read without a check per cell: (col, row) for columns and rows within the
// bounds checked when it is made (9 otherwise).
class Plane {
public:
    Plane(const VbArray<float, 2>& a, int ncol, int nrow) {
        check(a.lbound(1), a.ubound(1), a.lbound(2), a.ubound(2), ncol, nrow);
        p_ = a.data();
    }
    Plane(const VbArray<float, 3>& a, int k, int ncol, int nrow) {
        check(a.lbound(1), a.ubound(1), a.lbound(2), a.ubound(2), ncol, nrow);
        p_ = a.layer(k).data();
    }
    float operator()(int col, int row) const { return p_[(row - lo2_) * stride_ + (col - lo1_)]; }
    // Columns 1 to NCOL of a row.
    std::span<const float> row(int r, int ncol) const {
        return {p_ + (r - lo2_) * stride_ + (1 - lo1_), static_cast<std::size_t>(ncol)};
    }
    // Every value of rows r1 to r2, the columns beyond the grid included.
    std::span<const float> rows(int r1, int r2) const {
        return {p_ + (r1 - lo2_) * stride_, static_cast<std::size_t>(r2 - r1 + 1) * stride_};
    }

private:
    void check(int lo1, int hi1, int lo2, int hi2, int ncol, int nrow) {
        if (lo1 > 1 || hi1 < ncol || lo2 > 1 || hi2 < nrow) raise(9);
        lo1_ = lo1;
        lo2_ = lo2;
        stride_ = hi1 - lo1 + 1;
    }
    const float* p_ = nullptr;
    int lo1_ = 0, lo2_ = 0, stride_ = 0;
};

using Marked = core::BoundaryCodes::Kind;

// Raises 9 unless the grid's edge tables reach the grid's counts.
void grid_checked(int ncol, int nrow) {
    auto& s = state();
    s.Column_Edge_X(0);
    s.Column_Edge_X(ncol);
    s.Row_Edge_Y(0);
    s.Row_Edge_Y(nrow);
}

void boundary_painter(const char* name, const core::BoundaryCodes& codes, Marked marked, std::int16_t sw,
                      std::int32_t color) {
    worksheet().mark(name);
    if (!on(sw)) return;
    auto& s = state();
    ErrorScope err{"qxwin", name, Trap::Quiet};
    err.step([&] { Select_Plot_Color(color); });
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    // The arrays are checked once; the walk itself cannot fail then. Rows without a marked cell are
    // passed over by their summaries.
    err.step([&] {
        grid_checked(ncol, nrow);
        const Plane code(codes.values(), ncol, nrow);
        CellFill fill;
        const auto [c1, c2] = fill.columns();
        const auto [r1, r2] = fill.rows();
        if (codes.total(marked) == 0) return;
        auto is_marked = [marked](float v) { return core::BoundaryCodes::is(marked, v); };
        auto holds_marked = [&](int row) { return c1 <= c2 && codes.count_between(marked, row, c1, c2) > 0; };
        if (const WorldPixels* px = fill.world()) {
            // The turned grid by pixels: held[r] counts the rows 1 to r that hold a marked cell.
            std::vector<int> held(std::size_t(nrow) + 1, 0);
            for (int row = 1; row <= nrow; ++row)
                held[std::size_t(row)] = held[std::size_t(row) - 1] + (codes.count_between(marked, row, 1, ncol) > 0);
            for (int y = px->y0; y <= px->y1; ++y) {
                const int lo = px->centre_low[std::size_t(y)], hi = px->centre_high[std::size_t(y)];
                if (hi < lo || held[std::size_t(hi)] == held[std::size_t(lo) - 1]) continue;
                const std::uint32_t* cells = px->centre.data() + std::size_t(y) * std::size_t(px->width);
                int start = -1;
                for (int x = px->x0; x <= px->x1 + 1; ++x) {
                    bool paint = false;
                    if (x <= px->x1 && cells[x] != 0) {
                        const int row = WorldPixels::row_of(cells[x]);
                        paint = held[std::size_t(row)] != held[std::size_t(row) - 1] &&
                                is_marked(code(WorldPixels::column_of(cells[x]), row));
                    }
                    if (paint && start < 0) start = x;
                    if (!paint && start >= 0) {
                        fill.pixel_run(y, start, x - 1, color);
                        start = -1;
                    }
                }
            }
            fill.flush();
            return;
        }
        if (fill.by_pixel()) {
            const std::vector<int>& under_x = fill.pixel_columns();
            const std::vector<int>& under_y = fill.pixel_rows();
            const int width = int(under_x.size());
            int looked = 0; // the cell row last looked at, and whether it holds a marked cell
            bool holds = false;
            for (int y = 0; y < int(under_y.size()) && c1 <= c2; ++y) {
                const int row = under_y[std::size_t(y)];
                if (row == 0) continue;
                if (row != looked) {
                    looked = row;
                    holds = holds_marked(row);
                }
                if (!holds) continue;
                const float* values = code.row(row, ncol).data() - 1; // values[col], col 1 to NCOL
                int start = -1;
                for (int x = 0; x <= width; ++x) {
                    const int col = x < width ? under_x[std::size_t(x)] : 0;
                    const bool paint = col != 0 && is_marked(values[col]);
                    if (paint && start < 0) start = x;
                    if (!paint && start >= 0) {
                        fill.pixel_run(y, start, x - 1, color);
                        start = -1;
                    }
                }
            }
            fill.flush();
            return;
        }
        for (int row = r1; row <= r2 && c1 <= c2; ++row) {
            if (!holds_marked(row)) continue;
            const std::span<const float> values = code.row(row, ncol).subspan(c1 - 1, c2 - c1 + 1);
            if (marked == Marked::Zero) {
                for (int col = c1; col <= c2; ++col)
                    if (values[col - c1] == 0) fill(col, row, color);
            } else {
                for (int col = c1; col <= c2; ++col)
                    if (values[col - c1] < 0) fill(col, row, color);
            }
        }
        fill.flush();
    });
}

// True when dataset `dataset` is neither being edited nor has a file: its values read as 0 everywhere
// then, so its painter has nothing to mark and need not read. Any doubt (a failing look) is false.
bool nothing_stored(std::int16_t dataset) {
    if (state().Parameter_Array_No(1) == dataset) return false;
    try {
        return !core::existing_dataset_file(dataset);
    } catch (const RuntimeError&) {
        return false;
    }
}

// Value `slot` of a dataset's current layer: from the editor when it is the dataset being edited,
// else from its file (0 where it has none).
void working_values(VbArray<float, 3>& work, std::int16_t dataset, std::int16_t slot, std::int16_t period,
                    std::int16_t edited_slot) {
    auto& s = state();
    if (s.Parameter_Array_No(1) == dataset) {
        for (int row = 1; row <= s.Model_Header.NROW; ++row)
            for (int col = 1; col <= s.Model_Header.NCOL; ++col)
                work(col, row, slot) = s.Layer_Data(col, row, edited_slot);
    } else {
        std::int16_t ok = 0;
        core::read_array(dataset, slot, period, s.Current_Layer, work, 0, ok);
    }
}

std::int32_t package_color(std::int16_t dataset) {
    auto& s = state();
    switch (dataset) {
    case 12:
        return s.Color_Drain;
    case 14:
    case 25:
        return s.Color_River;
    case 21:
        return s.Color_Ghb_Cell;
    case 76:
        return s.Color_Chd;
    case 85:
        return s.Color_Reservoir;
    default:
        return 0;
    }
}

} // namespace

void Draw_Inactive_Cells(std::int32_t Color) {
    auto& s = state();
    boundary_painter("Draw_Inactive_Cells", s.Display_Array_1, Marked::Zero, s.Show_Inactive_Cell, Color);
}
void Draw_Fixed_Head_Cells(std::int32_t Color) {
    auto& s = state();
    boundary_painter("Draw_Fixed_Head_Cells", s.Display_Array_1, Marked::Negative, s.Show_Fixedhead_Cell,
                     Color);
}
void Draw_Fixed_Temperature_Cells(std::int32_t Color) {
    auto& s = state();
    boundary_painter("Draw_Fixed_Temperature_Cells", s.Display_Array_2, Marked::Negative, s.Show_River,
                     Color);
}
void Draw_Fixed_Concentration_Cells(std::int32_t Color) {
    auto& s = state();
    boundary_painter("Draw_Fixed_Concentration_Cells", s.Display_Array_3, Marked::Negative,
                     s.Show_Fixedconc_Cell, Color);
}

void Draw_Package_Layer(std::int16_t Dataset) {
    auto& s = state();
    auto& h = hooks();
    const std::string name = "Draw_Package_Layer " + std::to_string(Dataset);
    worksheet().mark(name.c_str());
    ErrorScope err{"qxwin", "Draw_Package_Layer", Trap::Quiet};
    const bool wells = Dataset == 11;
    if (wells) {
        bool shown = false;
        err.step([&] { shown = s.Parameter_Array_No(1) == 11 || h.menu_checked("packages_wel1"); });
        if (!shown) return;
    }
    std::int32_t color = package_color(Dataset);
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    bool empty = false;
    err.step([&] { empty = nothing_stored(Dataset); });
    VbArray<float, 3> work;
    if (!empty) {
        err.step([&] {
            work.redim({0, ncol}, {0, nrow}, {1, 1});
            working_values(work, Dataset, 1, s.Current_Period, 1);
        });
    }
    err.step([&] { Select_Plot_Color(color); });
    if (empty) return;
    err.step([&] {
        grid_checked(ncol, nrow);
        // Most package layers are empty: one quick look saves the walk, and another each row.
        if (all_zero(work.layer(1))) return;
        const Plane value(work, 1, ncol, nrow), flow(s.Display_Array_1, ncol, nrow);
        CellFill fill;
        // Wells select their plot colour cell by cell, seen or not: with a plot file open they are
        // all walked.
        const bool every_cell = wells && s.Plot_Output_Type;
        const auto [c1, c2] = every_cell ? CellFill::Range{1, ncol} : fill.columns();
        const auto [r1, r2] = every_cell ? CellFill::Range{1, nrow} : fill.rows();
        for (int row = r1; row <= r2 && c1 <= c2; ++row) {
            const std::span<const float> values = value.row(row, ncol).subspan(c1 - 1, c2 - c1 + 1);
            if (all_zero(values)) continue;
            for (int col = c1; col <= c2; ++col) {
                const float v = values[col - c1];
                if (v == 0 || flow(col, row) == 0) continue;
                if (wells) {
                    if (v > 0 && on(s.Show_Recharge_Well))
                        color = s.Color_Recharge_Well;
                    else if (v < 0 && on(s.Show_Discharge_Well))
                        color = s.Color_Discharge_Well;
                    else
                        continue;
                    Select_Plot_Color(color);
                }
                fill(col, row, color);
            }
        }
        fill.flush();
    });
}

void Draw_Barrier_Layer(std::int32_t Color) {
    auto& s = state();
    Canvas& w = worksheet();
    w.mark("Draw_Barrier_Layer");
    if (!on(s.Show_Horizontal_Flow_Barriers)) return;
    const bool saved = w.settings.persistent;
    w.settings.persistent = true;
    ErrorScope err{"qxwin", "Draw_Barrier_Layer", Trap::Quiet};
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    VbArray<float, 3> work;
    // Without barrier sides on file or in the editor there is nothing to draw.
    bool empty = false;
    err.step([&] { empty = nothing_stored(70); });
    err.step([&] {
        if (empty) return;
        work.redim({0, ncol}, {0, nrow}, {1, 2});
        working_values(work, 70, 1, 1, 1);
        if (s.Parameter_Array_No(1) == 70)
            working_values(work, 70, 2, 1, 2);
        else
            working_values(work, 71, 2, 1, 2);
    });
    err.step([&] {
        if (empty || all_zero(work.layer(1))) return;
        const Plane sides(work, 1, ncol, nrow), flow(s.Display_Array_1, ncol, nrow);
        for (int col = 1; col <= ncol; ++col)
            for (int row = 1; row <= nrow; ++row) {
                const float side = sides(col, row);
                if (side != 0 && flow(col, row) != 0)
                    Draw_Barrier_Cell(static_cast<std::int16_t>(col), static_cast<std::int16_t>(row), Color,
                                      side);
            }
    });
    w.settings.persistent = saved;
    err.step([&] { w.refresh(); });
}

void Draw_Barrier_Cell(std::int16_t Col, std::int16_t Row, std::int32_t Color, float Side) {
    auto& s = state();
    ErrorScope err{"qxwin", "Draw_Barrier_Cell", Trap::Quiet};
    err.step([&] {
        const float w = 2 * s.View_Scale;
        const float x0 = s.Column_Edge_X(Col - 1), x1 = s.Column_Edge_X(Col);
        const float y0 = s.Row_Edge_Y(Row - 1), y1 = s.Row_Edge_Y(Row);
        float a = 0, b = 0, c = 0, d = 0; // strip x from a to c, y from b to d
        if (Side == 1) {
            a = x0, b = y0, c = x0 + w, d = y1;
        } else if (Side == 2) {
            a = x1 - w, b = y0, c = x1, d = y1;
        } else if (Side == 3) {
            a = x0, b = y0, c = x1, d = y0 + w;
        } else if (Side == 4) {
            a = x0, b = y1 - w, c = x1, d = y1;
        } else {
            return;
        }
        Select_Plot_Color(Color);
        if (local_view_shown()) Plot_Solid(a, b, c, d, Color);
        if (world_view_shown()) fill_world_rectangle(a, b, c, d, Color);
    });
}

} // namespace qx::display
