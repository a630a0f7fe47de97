#pragma once
// Filling grid cells in the view shown: clipped into the local view (and an open plot file), or
// turned into the real-world view on the worksheet only.

#include "display/device/plot_device.h"

#include <cstdint>
#include <vector>

namespace qx::display {

// Fills the local rectangle x from x1 to x2, y from y1 to y2 turned into the real-world view, on the
// worksheet only.
void fill_world_rectangle(float x1, float y1, float x2, float y2, std::int32_t color);

// The cells under the pixels of the real-world view (the grid turned) when its cells are smaller
// than a pixel: each pixel is painted by the cell under its centre, and its corners tell whether a
// cell edge passes through it. Cells are given as row * 65536 + column, 0 where no cell is (off
// the grid). Only pixels x0 to x1 of rows y0 to y1 have their centres in the clip rectangle.
struct WorldPixels {
    int width = 0, height = 0;
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    std::vector<std::uint32_t> centre; // width * height, row by row
    std::vector<std::uint32_t> corner; // (width + 1) * (height + 1): the corner at the top left of pixel (x, y) first
    // Per pixel row: the least and greatest cell row under its centres, and under its corners
    // (greatest below least when none).
    std::vector<int> centre_low, centre_high, corner_low, corner_high;
    // Per pixel row: the runs of pixels whose corners lie in different cells.
    std::vector<std::vector<Canvas::PixelRun>> edge_runs;
    static std::uint32_t cell(int col, int row) { return std::uint32_t(row) << 16 | std::uint32_t(col); }
    static int column_of(std::uint32_t c) { return int(c & 0xFFFF); }
    static int row_of(std::uint32_t c) { return int(c >> 16); }
};

// The pixels of the real-world view shown alone, with no plot file open, when its narrowest cell
// is less than a pixel across; nullptr otherwise. They are kept from one redraw to the next while
// the view, the grid and the worksheet's size stay the same.
const WorldPixels* world_pixels();

// Fills cells, gathering the worksheet's fills of one colour into batches (an open plot file
// receives each cell at once). The view buttons, clip rectangle and grid edges are read when the filler is
// made; the grid's edge tables must reach its counts (raises 9 otherwise). What is gathered is
// drawn by flush(), at a change of colour, and at the end.
class CellFill {
public:
    CellFill();
    ~CellFill();
    CellFill(const CellFill&) = delete;
    CellFill& operator=(const CellFill&) = delete;

    void operator()(int col, int row, std::int32_t color);
    void flush();

    // The columns and rows (first, last) of the cells that can be drawn: in the local view alone,
    // those that meet the clip rectangle (a cell outside it is never drawn there); else all.
    struct Range {
        int first, last;
    };
    Range columns() const { return range(ex_, ncol_, clip_x1_, clip_x2_); }
    Range rows() const { return range(ey_, nrow_, clip_y1_, clip_y2_); }

    // Cells smaller than a pixel (in the local view alone, with no plot file open) are painted one
    // pixel at a time: each pixel whose centre lies in the clip rectangle takes the colour of the
    // cell under its centre. by_pixel() says whether that is the case; the cell column under the
    // centre of each pixel column and the cell row under that of each pixel row are then given
    // (0 where no cell is), and pixel_run() paints pixels x1 to x2 of pixel row y.
    // In the real-world view alone, world() gives the pixels instead (by_pixel() stays false).
    bool by_pixel() const { return by_pixel_; }
    const WorldPixels* world() const { return world_pixels_; }
    const std::vector<int>& pixel_columns() const { return pixel_columns_; }
    const std::vector<int>& pixel_rows() const { return pixel_rows_; }
    void pixel_run(int y, int x1, int x2, std::int32_t color);

private:
    void choose_pixels();
    Range range(const float* edges, int count, float low, float high) const;
    int ncol_, nrow_;
    bool local_, world_, file_ = false;
    const float* ex_;
    const float* ey_;
    float clip_x1_, clip_y1_, clip_x2_, clip_y2_;
    std::int32_t color_ = 0;
    std::vector<Canvas::Rect> boxes_;
    std::vector<PolygonCorners> corners_;
    bool by_pixel_ = false;
    const WorldPixels* world_pixels_ = nullptr;
    std::vector<int> pixel_columns_, pixel_rows_;
    std::vector<Canvas::PixelRun> runs_;
};

} // namespace qx::display
