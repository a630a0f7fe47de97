#pragma once
// The pictures of the geo-referenced raster base map (its scale and extent: base_map_scale.h): its
// placement as the worksheet's background picture, and for a rotated grid in the local view the
// turned picture, prepared once and kept while BaseMap_Shown is true.

#include "display/maps/base_map_scale.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace qx::display {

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
// The raster base map as the worksheet's background picture (Show_Base_Map, layers.h, names the
// step and calls this through the hook show_base_map_picture).
void Show_Base_Map_Picture();
// Empties the holders and forgets the decoded picture (Release_Base_Map_Images, maps_options.h).
void Release_Base_Map_Pictures();
// Loads a picture (BMP or JPEG) through the decoded-picture cache, by path and modification time.
// Raises 481 "Invalid picture" when the file cannot be read as a picture.
QImage Load_Base_Map_Picture(const std::string& path);
// A rectangle of `source` stretched to width x height pixels; a rectangle leaving the picture,
// an empty one or an empty target raises 5.
QImage Clip_Stretch(const QImage& source, int left, int top, int width, int height, int target_width,
                    int target_height);

} // namespace qx::display
