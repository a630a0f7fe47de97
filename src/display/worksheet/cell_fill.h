#pragma once
// Filling one grid cell in the view shown: clipped into the local view (and an open plot file), or
// turned into the real-world view on the worksheet only.

#include <cstdint>

namespace qx::display {

// Fills the local rectangle x from x1 to x2, y from y1 to y2 turned into the real-world view, on the
// worksheet only.
void fill_world_rectangle(float x1, float y1, float x2, float y2, std::int32_t color);

// Fills cells; the view buttons are read once, when the filler is made.
class CellFill {
public:
    CellFill();
    void operator()(int col, int row, std::int32_t color) const;

private:
    bool local_, world_;
};

} // namespace qx::display
