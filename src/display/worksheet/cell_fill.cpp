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
    if (world_ && !local_ && !file_) world_pixels_ = world_pixels();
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

namespace {

// The cell i (0 to count + 1) whose edges hold x, edges[i - 1] <= x < edges[i] (0 before the first
// edge, count + 1 from the last on), walked to from cell `from`.
inline int walk(const float* edges, int count, float x, int from) {
    int c = from;
    while (c <= count && !(x < edges[c]))
        ++c;
    while (c > 0 && x < edges[c - 1])
        --c;
    return c;
}

struct WorldKey {
    int w = 0, h = 0, ncol = 0, nrow = 0;
    float left = 0, top = 0, sw = 0, sh = 0, gl = 0, gt = 0, gc = 0, gs = 0, cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    std::vector<float> ex, ey;
    bool operator==(const WorldKey&) const = default;
};

// The cells under the points (left + (x + dx) * sw / w, top + (y + dy) * sh / h) of the real-world
// view, x from 0 to nx - 1 and y from 0 to ny - 1, turned back into the grid's local coordinates;
// the least and greatest cell row of each point row into low and high.
void cells_at(const WorldKey& k, float dx, float dy, int nx, int ny, std::vector<std::uint32_t>& out,
              std::vector<int>& low, std::vector<int>& high) {
    out.assign(std::size_t(nx) * std::size_t(ny), 0);
    low.assign(std::size_t(ny), 1);
    high.assign(std::size_t(ny), 0);
    const float* ex = k.ex.data();
    const float* ey = k.ey.data();
    int col = 0, row = 0;
    for (int y = 0; y < ny; ++y) {
        const float Y = k.top + (y + dy) * k.sh / k.h;
        std::uint32_t* o = out.data() + std::size_t(y) * std::size_t(nx);
        int lo = k.nrow + 1, hi = 0;
        for (int x = 0; x < nx; ++x) {
            const float X = k.left + (x + dx) * k.sw / k.w;
            // As World_To_Local turns it.
            const float lx = (X - k.gl) * k.gc + (Y - k.gt) * k.gs;
            const float ly = (X - k.gl) * k.gs - (Y - k.gt) * k.gc;
            col = walk(ex, k.ncol, lx, col);
            row = walk(ey, k.nrow, ly, row);
            if (col >= 1 && col <= k.ncol && row >= 1 && row <= k.nrow) {
                o[x] = WorldPixels::cell(col, row);
                lo = std::min(lo, row);
                hi = std::max(hi, row);
            }
        }
        if (hi >= lo) {
            low[std::size_t(y)] = lo;
            high[std::size_t(y)] = hi;
        }
    }
}

} // namespace

const WorldPixels* world_pixels() {
    auto& s = core::state();
    if (!world_view_shown() || local_view_shown() || s.Plot_Output_Type != 0) return nullptr;
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    if (ncol < 1 || nrow < 1) return nullptr;
    const float* ex = &s.Column_Edge_X(0);
    const float* ey = &s.Row_Edge_Y(0);
    s.Column_Edge_X(ncol);
    s.Row_Edge_Y(nrow);
    for (int i = 0; i < ncol; ++i)
        if (!(ex[i] <= ex[i + 1])) return nullptr;
    for (int i = 0; i < nrow; ++i)
        if (!(ey[i] <= ey[i + 1])) return nullptr;
    const Canvas& w = worksheet();
    const int pw = w.pixel_width(), ph = w.pixel_height();
    if (pw < 1 || ph < 1 || w.scale_width == 0 || w.scale_height == 0) return nullptr;
    const double per_unit = std::min(pw / std::abs(double(w.scale_width)), ph / std::abs(double(w.scale_height)));
    if (narrowest(ex, {1, ncol}, per_unit) >= 1 && narrowest(ey, {1, nrow}, per_unit) >= 1) return nullptr;

    // Kept from one redraw to the next.
    static WorldKey kept;
    static WorldPixels pixels;
    static bool made = false;
    WorldKey k;
    k.w = pw, k.h = ph, k.ncol = ncol, k.nrow = nrow;
    k.left = w.scale_left, k.top = w.scale_top, k.sw = w.scale_width, k.sh = w.scale_height;
    k.gl = s.Grid_Left, k.gt = s.Grid_Top, k.gc = s.Grid_Cos, k.gs = s.Grid_Sin;
    k.cx1 = s.Clip_X1, k.cy1 = s.Clip_Y1, k.cx2 = s.Clip_X2, k.cy2 = s.Clip_Y2;
    k.ex.assign(ex, ex + ncol + 1);
    k.ey.assign(ey, ey + nrow + 1);
    if (made && k == kept) return &pixels;
    made = false;
    WorldPixels& p = pixels;
    p.width = pw;
    p.height = ph;
    // The pixels whose centres lie in the clip rectangle.
    const float xlo = std::min(k.cx1, k.cx2), xhi = std::max(k.cx1, k.cx2);
    const float ylo = std::min(k.cy1, k.cy2), yhi = std::max(k.cy1, k.cy2);
    p.x0 = pw, p.x1 = -1, p.y0 = ph, p.y1 = -1;
    for (int x = 0; x < pw; ++x) {
        const float X = k.left + (x + 0.5f) * k.sw / pw;
        if (xlo <= X && X <= xhi) p.x0 = std::min(p.x0, x), p.x1 = std::max(p.x1, x);
    }
    for (int y = 0; y < ph; ++y) {
        const float Y = k.top + (y + 0.5f) * k.sh / ph;
        if (ylo <= Y && Y <= yhi) p.y0 = std::min(p.y0, y), p.y1 = std::max(p.y1, y);
    }
    cells_at(k, 0.5f, 0.5f, pw, ph, p.centre, p.centre_low, p.centre_high);
    std::vector<int> low, high;
    cells_at(k, 0.0f, 0.0f, pw + 1, ph + 1, p.corner, low, high);
    p.corner_low.assign(std::size_t(ph), 1);
    p.corner_high.assign(std::size_t(ph), 0);
    p.edge_runs.assign(std::size_t(ph), {});
    const std::size_t stride = std::size_t(pw) + 1;
    for (int y = 0; y < ph; ++y) {
        const std::size_t i = std::size_t(y);
        if (high[i] >= low[i] || high[i + 1] >= low[i + 1]) {
            p.corner_low[i] = std::min(high[i] >= low[i] ? low[i] : nrow, high[i + 1] >= low[i + 1] ? low[i + 1] : nrow);
            p.corner_high[i] = std::max(high[i] >= low[i] ? high[i] : 1, high[i + 1] >= low[i + 1] ? high[i + 1] : 1);
        }
        if (y < p.y0 || y > p.y1) continue;
        const std::uint32_t* top = p.corner.data() + i * stride;
        const std::uint32_t* bottom = top + stride;
        int start = -1;
        for (int x = p.x0; x <= p.x1 + 1; ++x) {
            const bool edge = x <= p.x1 && !(top[x] == top[x + 1] && top[x] == bottom[x] && top[x] == bottom[x + 1]);
            if (edge && start < 0) start = x;
            if (!edge && start >= 0) {
                p.edge_runs[i].push_back({y, start, x - 1});
                start = -1;
            }
        }
    }
    kept = std::move(k);
    made = true;
    return &pixels;
}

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
