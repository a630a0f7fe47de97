#pragma once
// The geo-referenced raster base map without its pictures: the two reference points, the maps
// dialog's working values, and the picture's scale and extent from the points. The pictures (loading,
// turning, placing on the worksheet) are window work (display/maps/qt/base_map.h).

#include <cstdint>
#include <string>

namespace qx::display {

// BaseMap_Reference_Point: a pixel of the picture and its real-world coordinates.
struct BaseMap_Reference_Point {
    std::int32_t Px = 0, Py = 0; // column from the left, row from the top
    float X = 0, Y = 0;          // real-world easting and northing
};

// Working values of the maps dialog, beside the reference record of the model file.
struct BaseMapDialogState {
    std::int16_t Pick_Point = 0;       // the reference point being picked: 0 none, 1, 2
    std::string BaseMap_Previous_File; // BaseMap_File when the maps dialog opened
};
BaseMapDialogState& base_map_dialog_state();

// Scale (pixels per real-world unit) and real-world extent of the whole picture from the stored
// reference points, each coordinate sorted on its own. Scale_Valid false when the points share a
// real x or a real y; the extents are written only when both scales are not 0.
void Base_Map_Scale(BaseMap_Reference_Point& Low_Point, BaseMap_Reference_Point& High_Point, float& Scale_X,
                    float& Scale_Y, float& Map_Left, float& Map_Right, float& Map_Bottom, float& Map_Top,
                    std::int16_t& Picture_Width, std::int16_t& Picture_Height, std::int16_t& Scale_Valid);

} // namespace qx::display
