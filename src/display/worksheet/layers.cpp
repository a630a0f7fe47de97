/*
 * Marks the contour step on the worksheet and ignores its argument.
 */
#include "display/worksheet/layers.h"

#include "display/device/plot_device.h"

namespace qx::display {

void Draw_Contours(std::int16_t) {
    worksheet().mark("Draw_Contours");
}

} // namespace qx::display
