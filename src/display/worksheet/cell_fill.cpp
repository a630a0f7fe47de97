#include "display/worksheet/cell_fill.h"

#include "core/state/state.h"

#include <algorithm>
#include <cmath>

namespace qx::display {

namespace {

constexpr std::size_t kBatch = 4096;

void world_corners(float x1, float y1, float x2, float y2, PolygonCorners& c) {
    c.xs[0] = c.ys[0] = 0;
    const float lx[4] = {x1, x2, x2, x1}, ly[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i)
        Local_To_World(lx[i], ly[i], c.xs[i + 1], c.ys[i + 1]);
}

} // namespace

void fill_world_rectangle(float x1, float y1, float x2, float y2, std::int32_t color) {
    PolygonCorners c;
    world_corners(x1, y1, x2, y2, c);
    Fill_Polygon_Screen(c.xs, c.ys, color);
}

CellFill::CellFill() : local_(local_view_shown()), world_(world_view_shown()) {
    auto& s = core::state();
    const int ncol = ncol_ = s.Model_Header.NCOL, nrow = nrow_ = s.Model_Header.NROW;
    ex_ = &s.Column_Edge_X(0);
    ey_ = &s.Row_Edge_Y(0);
    s.Column_Edge_X(ncol);
    s.Row_Edge_Y(nrow);
    clip_x1_ = s.Clip_X1;
    clip_y1_ = s.Clip_Y1;
    clip_x2_ = s.Clip_X2;
    clip_y2_ = s.Clip_Y2;
    file_ = s.Plot_Output_Type != 0;
    choose_pixels();
}

namespace {

// The cell (1 to count) under each pixel's centre along one axis of `pixels` pixels spanning `span`
// units from `origin`, 0 where the centre is off the grid or outside low..high.
std::vector<int> cells_under(const float* edges, int count, int pixels, double origin, double span, float low,
                             float high) {
    std::vector<int> out(static_cast<std::size_t>(pixels), 0);
    // The centres grow with the pixels when span > 0: the cell found last is where the next search
    // starts (the first edge beyond the centre, as upper_bound gives it).
    int cell = 0;
    for (int p = 0; p < pixels; ++p) {
        const double at = origin + (p + 0.5) * span / pixels;
        if (!(low <= at && at <= high)) continue;
        const float x = float(at);
        if (span > 0) {
            while (cell <= count && !(x < edges[cell]))
                ++cell;
        } else {
            cell = int(std::upper_bound(edges, edges + count + 1, x) - edges);
        }
        if (cell >= 1 && cell <= count) out[std::size_t(p)] = cell;
    }
    return out;
}

// The smallest width above 0 of cells first to last, in pixels of `per_unit` each unit.
double narrowest(const float* edges, CellFill::Range r, double per_unit) {
    double least = 1e30;
    for (int i = r.first; i <= r.last; ++i) {
        const double w = double(edges[i]) - edges[i - 1];
        if (w > 0) least = std::min(least, w * per_unit);
    }
    return least;
}

} // namespace

void CellFill::choose_pixels() {
    if (!local_ || world_ || file_ || ncol_ < 1 || nrow_ < 1) return;
    for (int i = 0; i < ncol_; ++i)
        if (!(ex_[i] <= ex_[i + 1])) return;
    for (int i = 0; i < nrow_; ++i)
        if (!(ey_[i] <= ey_[i + 1])) return;
    const Canvas& w = worksheet();
    const int pw = w.pixel_width(), ph = w.pixel_height();
    if (pw < 1 || ph < 1 || w.scale_width == 0 || w.scale_height == 0) return;
    const Range cols = columns(), rws = rows();
    if (cols.first > cols.last || rws.first > rws.last) return;
    if (narrowest(ex_, cols, pw / std::abs(double(w.scale_width))) >= 1 &&
        narrowest(ey_, rws, ph / std::abs(double(w.scale_height))) >= 1)
        return;
    by_pixel_ = true;
    pixel_columns_ = cells_under(ex_, ncol_, pw, w.scale_left, w.scale_width, std::min(clip_x1_, clip_x2_),
                                 std::max(clip_x1_, clip_x2_));
    pixel_rows_ = cells_under(ey_, nrow_, ph, w.scale_top, w.scale_height, std::min(clip_y1_, clip_y2_),
                              std::max(clip_y1_, clip_y2_));
}

void CellFill::pixel_run(int y, int x1, int x2, std::int32_t color) {
    if (color != color_) {
        flush();
        color_ = color;
    }
    runs_.push_back({y, x1, x2});
    if (runs_.size() >= kBatch) flush();
}

// The cells i (1 to count) that meet low..high, bounds included, found by halving when the edges
// never fall (the edges of a grid of widths 0 or more).
CellFill::Range CellFill::range(const float* edges, int count, float low, float high) const {
    const Range all{1, count};
    if (!local_ || world_ || count < 1 || !(low <= high)) return all;
    for (int i = 0; i < count; ++i)
        if (!(edges[i] <= edges[i + 1])) return all;
    // First cell whose far edge reaches low; last cell whose near edge is not beyond high.
    const int first = int(std::lower_bound(edges + 1, edges + count + 1, low) - edges);
    const int last = int(std::upper_bound(edges, edges + count, high) - edges);
    return {first, last};
}

CellFill::~CellFill() {
    flush();
}

void CellFill::flush() {
    if (!corners_.empty()) Fill_Polygons_Screen(corners_, color_);
    if (!boxes_.empty()) Plot_Solids_Screen(boxes_, color_);
    if (!runs_.empty()) Plot_Pixel_Runs_Screen(runs_, color_);
    corners_.clear();
    boxes_.clear();
    runs_.clear();
}

void CellFill::operator()(int col, int row, std::int32_t color) {
    if (color != color_) {
        flush();
        color_ = color;
    }
    float x1 = ex_[col - 1], y1 = ey_[row - 1];
    float x2 = ex_[col], y2 = ey_[row];
    if (world_) {
        corners_.emplace_back();
        world_corners(x1, y1, x2, y2, corners_.back());
    }
    if (local_) {
        std::int16_t visible = 0;
        Clip_Rectangle(visible, x1, y1, x2, y2, clip_x1_, clip_y1_, clip_x2_, clip_y2_);
        if (visible) {
            boxes_.push_back({x1, y1, x2, y2});
            if (file_) Plot_Solid_File(x1, y1, x2, y2);
        }
    }
    // With both views shown each cell is drawn in turn, the real-world view first.
    if ((local_ && world_) || boxes_.size() >= kBatch || corners_.size() >= kBatch) flush();
}

} // namespace qx::display
