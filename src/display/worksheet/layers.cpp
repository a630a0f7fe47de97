#include "display/worksheet/layers.h"

#include "display/device/plot_device.h"

namespace qx::display {

void Draw_Contours(std::int16_t) {
    worksheet().mark("Draw_Contours");
}
void Show_Base_Map() {
    worksheet().mark("Show_Base_Map");
}
void Draw_DXF_Map() {
    worksheet().mark("Draw_DXF_Map");
}

} // namespace qx::display
