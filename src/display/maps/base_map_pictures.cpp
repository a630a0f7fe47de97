#include "display/maps/base_map_pictures.h"

#include "core/services/file_services.h"
#include "display/device/plot_device.h"
#include "display/maps/maps_options.h"
#include "display/worksheet/layers.h"
#include "platform/runtime_error.h"

namespace qx::display {

BaseMapPictures& base_map_pictures() {
    static BaseMapPictures p;
    return p;
}

void Show_Base_Map() {
    worksheet().mark("Show_Base_Map");
    if (const auto& show = base_map_pictures().show) show();
}

void Release_Base_Map_Images() {
    if (const auto& release = base_map_pictures().release) release();
}

void Check_Base_Map_Picture(const std::string& path) {
    if (path.empty()) return;
    if (!core::File_Exists(path)) raise(53, std::string(error_text(53)) + ": " + path);
    if (const auto& load = base_map_pictures().load) load(path);
}

} // namespace qx::display
