#pragma once
// The raster base map's pictures are window work (display/maps/qt/base_map.h: the picture file
// decoded, turned for a rotated grid and placed as the worksheet's background). The redraw and the
// maps dialog's file work reach them through these, which the program fills at start-up
// (Install_Map_Window_Services); left empty, as without windows, there is no picture to show, hold
// or read.

#include <functional>
#include <string>

namespace qx::display {

struct BaseMapPictures {
    std::function<void()> show;                   // places the picture on the worksheet
    std::function<void()> release;                // empties the held pictures
    std::function<void(const std::string&)> load; // reads a picture file; raises 481 when it is none
};
BaseMapPictures& base_map_pictures();

} // namespace qx::display
