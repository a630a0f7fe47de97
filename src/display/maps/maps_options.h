#pragma once
// The file work of the maps dialog, without its window: the checks of OK, what OK stores in the
// overlay list and the base-map state, its key-by-key writes of "DXF_MAPS" and "GeoReference", and
// the base map read back from the model file when the dialog is left without OK.

#include <array>
#include <cstdint>
#include <string>

namespace qx::display {

// The dialog's fields as OK reads them.
struct Maps_Form {
    struct Row {
        std::string File, Shift_X, Shift_Y, Factor; // field texts
        std::int32_t Color = 0;                     // the colour button's face
        bool Shown = false;                         // the check box
    };
    std::array<Row, 8> rows;                   // entries 1 to 8
    std::array<std::string, 4> values;         // X and Y of point 1, X and Y of point 2
    std::string raster_file;                   // RasterFile
    bool raster_visible = false;               // "Raster Graphic Visible"
    int picture_width = 0, picture_height = 0; // the picture view's image
};

// OK of the maps dialog. Returns -1 when it completed, the row (0 to 7) of an overlay whose shift
// or factor would be read as another number or of a shown overlay whose file is missing (its message shown),
// or 8 when a point's coordinate would be read as another number, a geo-reference check or the extent
// question stopped it. Nothing is stored before every check passed. Failures of the writes and of the picture
// file are reported (module "Maps", procedure "ok") and the work goes on.
int Maps_OK(const Maps_Form& form);

// The base-map state read back from section "GeoReference" of the model file (after Cancel).
void Restore_Base_Map_State();

// Empties the main window's held base-map pictures, and reads the picture file once to report one
// that cannot be read (error 53 or 481).
void Release_Base_Map_Images();
void Check_Base_Map_Picture(const std::string& path);

// A number typed into a field: the leading number, blanks ignored, "." as decimal separator; a
// text without one (or beyond the range) reads 0.
double read_field_number(const std::string& text);
float read_field_single(const std::string& text);

} // namespace qx::display
