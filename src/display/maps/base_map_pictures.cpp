// The raster base map's pictures are window work (display/maps/qt/base_map.h: the picture file
// decoded, turned for a rotated grid and placed as the worksheet's background). The redraw and the
// maps dialog's file work reach them through the map window hooks.

#include "core/services/file_services.h"
#include "core/services/hooks.h"
#include "display/device/plot_device.h"
#include "display/maps/maps_options.h"
#include "display/worksheet/layers.h"
#include "platform/runtime_error.h"

namespace qx::display {

void Show_Base_Map() {
    worksheet().mark("Show_Base_Map");
    hooks().show_base_map_picture();
}

void Release_Base_Map_Images() {
    hooks().release_base_map_pictures();
}

void Check_Base_Map_Picture(const std::string& path) {
    if (path.empty()) return;
    if (!core::File_Exists(path)) raise(53, std::string(error_text(53)) + ": " + path);
    hooks().load_base_map_picture(path);
}

} // namespace qx::display
