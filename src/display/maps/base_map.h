#pragma once
// The geo-referenced raster base map: its scale and extent from the two reference points, its
// placement as the worksheet's background picture, and for a rotated grid in the local view the
// turned picture, prepared once and kept while BaseMap_Shown is true.

#include <QImage>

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

// Turns the picture for a rotated grid and leaves the part under the grid in PC3.
void Place_Base_Map(BaseMap_Reference_Point& Low_Point, BaseMap_Reference_Point& High_Point, float& Scale_X,
                    float& Scale_Y, std::int16_t& Map_Ready);
// Turns Source_Picture into Target_Picture (nearest pixel); pixels whose source lies outside the
// source keep the target's background. Reports its first error in a message and raises it.
void Basmap_rotate(const QImage& Source_Picture, QImage& Target_Picture, float Rotation_Angle);

// The picture holders of the main window: PC1 the picture as loaded, PC2 and PC3 the turned
// picture, Pic1 and Pic2 the surfaces of the turning.
struct BaseMapImages {
    QImage PC1, PC2, PC3, Pic1, Pic2;
    QImage background; // the worksheet's background picture as last set
};
BaseMapImages& base_map_images();
// Release_Base_Map_Images (maps_options.h) empties the holders and forgets the decoded picture.
// Loads a picture (BMP or JPEG) through the decoded-picture cache, by path and modification time.
// Raises 481 "Invalid picture" when the file cannot be read as a picture.
QImage Load_Base_Map_Picture(const std::string& path);
// A rectangle of `source` stretched to width x height pixels; a rectangle leaving the picture,
// an empty one or an empty target raises 5.
QImage Clip_Stretch(const QImage& source, int left, int top, int width, int height, int target_width,
                    int target_height);

} // namespace qx::display
