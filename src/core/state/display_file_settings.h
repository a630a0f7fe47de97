#pragma once
// Display settings kept in the model file besides the colours and switches: the spectrum colours,
// the contour labels and the geo-referenced base map.

#include <array>
#include <cstdint>
#include <string>

#include "platform/vb_array.h"

namespace qx::core {

// One contour level: its value, line and fill colours, label switch and label size and spacing.
// The reserved bytes are carried through the level file unchanged.
struct Contour_Entry {
    float Level = 0;
    std::int32_t Line_Color = 0;
    std::int32_t Fill_Color = 0;
    std::int16_t Label_On = 0; // non-zero: the lines of this level carry labels
    float Label_Height = 0;
    float Label_Spacing = 0;
    std::array<std::uint8_t, 8> Reserved{};
    friend bool operator==(const Contour_Entry&, const Contour_Entry&) = default;
};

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

    // Contour levels: entries 0 To Contour_Count, in drawing order.
    VbArray<Contour_Entry, 1> Contour_Table;
    std::int16_t Contour_Count = 0;

    // Raster base map and its two reference points (pixel position and world coordinates).
    std::int16_t BaseMap_Mode = 0;
    std::string BaseMap_File;
    std::int32_t BaseMap_Px1 = 0, BaseMap_Py1 = 0, BaseMap_Px2 = 0, BaseMap_Py2 = 0;
    float BaseMap_X1 = 0, BaseMap_Y1 = 0, BaseMap_X2 = 0, BaseMap_Y2 = 0;
};

} // namespace qx::core
