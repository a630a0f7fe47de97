#include "display/worksheet/mesh_lines.h"

#include "core/display/clip_line.h"
#include "core/display/value_range.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/worksheet/cell_fill.h"
#include "platform/runtime_error.h"

#include <utility>
#include <vector>

namespace qx::display {

namespace {

using core::state;

constexpr int kDotted = 2;

// Draws segments given in local coordinates, in the coordinates of the view shown, clipped. An open
// plot file receives each line as it comes; the worksheet's lines are gathered and drawn in batches.
class MeshPen {
public:
    MeshPen() : s_(state()), local_(local_view_shown()), world_(world_view_shown()) {}
    ~MeshPen() { flush(); }
    MeshPen(const MeshPen&) = delete;
    MeshPen& operator=(const MeshPen&) = delete;

    void segment(float x1, float y1, float x2, float y2) {
        if (local_) clipped(x1, y1, x2, y2);
        if (world_) {
            float X1, Y1, X2, Y2;
            Local_To_World(x1, y1, X1, Y1);
            Local_To_World(x2, y2, X2, Y2);
            clipped(X1, Y1, X2, Y2);
        }
    }
    bool world() const { return world_; }
    void flush() {
        if (s_.Show_Mesh) Plot_Lines_Screen(lines_, s_.Color_Mesh);
        lines_.clear();
    }

private:
    static constexpr std::size_t kBatch = 8192;
    void clipped(float x1, float y1, float x2, float y2) {
        std::int16_t visible = 0;
        core::Clip_Line(visible, x1, y1, x2, y2, s_.Clip_X1, s_.Clip_Y1, s_.Clip_X2, s_.Clip_Y2);
        if (!visible) return;
        lines_.push_back({x1, y1, x2, y2});
        if (s_.Plot_Output_Type) Plot_Line_File(x1, y1, x2, y2, s_.Plot_Output_Type);
        if (lines_.size() >= kBatch) flush();
    }
    core::State& s_;
    bool local_, world_;
    std::vector<Canvas::Rect> lines_;
};

// The flow boundary codes of the shown layer, columns 0 To NCOL + 1 and rows 0 To NROW + 1, read
// without a check per cell once their bounds are checked.
class Codes {
public:
    Codes(const core::State& s, int ncol, int nrow) : a_(s.Display_Array_1) {
        const auto& a = a_;
        a(0, 0);
        a(ncol + 1, nrow + 1);
        if (a.lbound(1) != 0 || a.lbound(2) != 0) raise(9);
        data_ = a.data();
        stride_ = a.ubound(1) + 1;
    }
    bool active(int col, int row) const { return data_[row * stride_ + col] != 0; }
    // True when every cell of the row (columns 1 to ncol) is active, as the row's summary tells.
    bool all_active(int row, int ncol) const {
        return a_.count_between(core::BoundaryCodes::Kind::Zero, row, 1, ncol) == 0;
    }

private:
    const core::BoundaryCodes& a_;
    const float* data_ = nullptr;
    int stride_ = 0;
};

// The mesh of the turned grid by pixels, where its cells are smaller than a pixel: a pixel whose
// corners lie in different cells has a cell edge through it, and is drawn when one of those cells is
// active (every cell, for the whole mesh; none off the grid).
void mesh_pixels(const WorldPixels& px, const Codes* codes, int ncol, int nrow, std::int32_t color) {
    // whole[r]: the rows 1 to r whose cells are all active.
    std::vector<int> whole(std::size_t(nrow) + 1, 0);
    if (codes)
        for (int row = 1; row <= nrow; ++row)
            whole[std::size_t(row)] = whole[std::size_t(row) - 1] + codes->all_active(row, ncol);
    auto active = [codes](std::uint32_t c) {
        return c != 0 && codes->active(WorldPixels::column_of(c), WorldPixels::row_of(c));
    };
    static std::vector<Canvas::PixelRun> runs; // kept from one redraw to the next
    runs.clear();
    const std::size_t stride = std::size_t(px.width) + 1;
    for (int y = px.y0; y <= px.y1; ++y) {
        const std::size_t i = std::size_t(y);
        const int lo = px.corner_low[i], hi = px.corner_high[i];
        if (!codes || hi < lo || whole[std::size_t(hi)] - whole[std::size_t(lo) - 1] == hi - lo + 1) {
            runs.insert(runs.end(), px.edge_runs[i].begin(), px.edge_runs[i].end());
            continue;
        }
        const std::uint32_t* top = px.corner.data() + i * stride;
        const std::uint32_t* bottom = top + stride;
        int start = -1;
        for (int x = px.x0; x <= px.x1 + 1; ++x) {
            bool on = false;
            if (x <= px.x1) {
                const std::uint32_t a = top[x], b = top[x + 1], c = bottom[x], d = bottom[x + 1];
                on = !(a == b && a == c && a == d) && (active(a) || active(b) || active(c) || active(d));
            }
            if (on && start < 0) start = x;
            if (!on && start >= 0) {
                runs.push_back({y, start, x - 1});
                start = -1;
            }
        }
    }
    Plot_Pixel_Runs_Screen(runs, color);
}

} // namespace

void Draw_Mesh_Lines() {
    auto& s = state();
    worksheet().mark("Draw_Mesh_Lines");
    if (!s.Show_Mesh) return;
    core::Update_Zoom_Window();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    const bool whole = s.Editor_State == 0 || !hooks().menu_checked("grid_ibound");
    MeshPen pen;
    Select_Plot_Color(s.Color_Mesh);
    const float width = s.Column_Edge_X(ncol), height = s.Row_Edge_Y(nrow);

    const WorldPixels* px = pen.world() ? world_pixels() : nullptr;
    if (px && !whole) {
        const Codes codes(s, ncol, nrow);
        mesh_pixels(*px, &codes, ncol, nrow, s.Color_Mesh);
        return;
    }
    if (whole) {
        if (px) {
            mesh_pixels(*px, nullptr, ncol, nrow, s.Color_Mesh);
        } else {
            for (int col = 0; col <= ncol; ++col) {
                const float x = s.Column_Edge_X(col);
                pen.segment(x, 0, x, height);
            }
            for (int row = 0; row <= nrow; ++row) {
                const float y = s.Row_Edge_Y(row);
                pen.segment(0, y, width, y);
            }
        }
        if (pen.world() && (core::Data_Status(2, 3) == 2 || core::Data_Status(2, 4) == 2)) {
            pen.flush();
            Canvas& w = worksheet();
            w.settings.draw_style = kDotted;
            for (int col = 1; col <= ncol; ++col) {
                const int n = s.Refine_Col(col);
                for (int k = 1; k <= n - 1; ++k) {
                    const float x = s.Column_Edge_X(col - 1) + s.DELR(col) / n * k;
                    pen.segment(x, 0, x, height);
                }
            }
            for (int row = 1; row <= nrow; ++row) {
                const int m = s.Refine_Row(row);
                for (int k = 1; k <= m - 1; ++k) {
                    const float y = s.Row_Edge_Y(row - 1) + s.DELC(row) / m * k;
                    pen.segment(0, y, width, y);
                }
            }
            pen.flush();
            w.settings.draw_style = 0;
        }
        return;
    }

    // Broken lines: runs along the edge where at least one neighbouring cell is active. Rows whose
    // cells are all active break no line, so only the other rows are looked at cell by cell. The
    // column lines' runs are found row by row (the codes lie row after row in memory) and drawn
    // line by line afterwards; a run over rows a to b goes from Row_Edge_Y(a - 1) to Row_Edge_Y(b).
    const Codes codes(s, ncol, nrow);
    const float* ex = &s.Column_Edge_X(0);
    const float* ey = &s.Row_Edge_Y(0);
    s.Column_Edge_X(ncol);
    s.Row_Edge_Y(nrow);
    std::vector<unsigned char> whole_row(static_cast<std::size_t>(nrow) + 2, 0);
    if (ncol >= 1)
        for (int row = 1; row <= nrow; ++row)
            whole_row[row] = codes.all_active(row, ncol);
    std::vector<int> since(static_cast<std::size_t>(ncol) + 1, 1); // first row of the open run
    std::vector<unsigned char> open(static_cast<std::size_t>(ncol) + 1, 0);
    int closed = ncol + 1;
    std::vector<std::vector<std::pair<float, float>>> done(static_cast<std::size_t>(ncol) + 1);
    for (int row = 1; row <= nrow; ++row) {
        if (whole_row[row]) {
            for (int col = 0; closed > 0 && col <= ncol; ++col)
                if (!open[col]) {
                    open[col] = 1;
                    since[col] = row;
                    --closed;
                }
            continue;
        }
        for (int col = 0; col <= ncol; ++col) {
            if (codes.active(col, row) || codes.active(col + 1, row)) {
                if (!open[col]) {
                    open[col] = 1;
                    since[col] = row;
                    --closed;
                }
            } else if (open[col]) {
                done[col].emplace_back(ey[since[col] - 1], ey[row - 1]);
                open[col] = 0;
                ++closed;
            }
        }
    }
    for (int col = 0; col <= ncol; ++col) {
        for (const auto& [start, end] : done[col])
            pen.segment(ex[col], start, ex[col], end);
        if (open[col]) pen.segment(ex[col], ey[since[col] - 1], ex[col], ey[nrow]);
    }
    for (int row = 0; row <= nrow; ++row) {
        const float y = ey[row];
        if (whole_row[row] || (row < nrow && whole_row[row + 1])) {
            pen.segment(ex[0], y, ex[ncol], y);
            continue;
        }
        float start = ex[0], end = start;
        bool open_run = false;
        for (int col = 1; col <= ncol; ++col) {
            if (codes.active(col, row) || codes.active(col, row + 1)) {
                end = ex[col];
                open_run = true;
            } else {
                if (open_run) pen.segment(start, y, end, y);
                open_run = false;
                start = ex[col];
            }
        }
        if (open_run) pen.segment(start, y, end, y);
    }
}

} // namespace qx::display
