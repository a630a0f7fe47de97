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
    bool by_pixel() const { return by_pixel_; }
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
    std::vector<int> pixel_columns_, pixel_rows_;
    std::vector<Canvas::PixelRun> runs_;
};

} // namespace qx::display
