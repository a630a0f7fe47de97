#pragma once
// Display settings kept in the model file besides the colours and switches: the spectrum colours,
// the contour labels and the geo-referenced base map.

#include <cstdint>
#include <string>

namespace qx::core {

struct DisplayFileSettings {
    // Colour numbers of the contour and fill spectra, held in single precision.
    float Spectrum_Value_1 = 0, Spectrum_Value_2 = 0, Spectrum_Value_3 = 0, Spectrum_Value_4 = 0;

    // Contour labels.
    std::int16_t Label_Format_Kind = 0;   // label style
    std::int16_t Contour_Data_Source = 0; // carried unchanged
    std::int16_t Label_Decimals = 0;      // decimals of contour labels
    std::string Label_Format_1;           // text before a label
    std::string Label_Format_2;           // text after a label
    std::int16_t Contour_Option = 0;      // flag: labels uphill

    // Raster base map and its two reference points (pixel position and world coordinates).
    std::int16_t BaseMap_Mode = 0;
    std::string BaseMap_File;
    std::int32_t BaseMap_Px1 = 0, BaseMap_Py1 = 0, BaseMap_Px2 = 0, BaseMap_Py2 = 0;
    float BaseMap_X1 = 0, BaseMap_Y1 = 0, BaseMap_X2 = 0, BaseMap_Y2 = 0;
};

} // namespace qx::core
