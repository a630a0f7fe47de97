#pragma once
// The contour level table's file work and column actions, without a window: the level file
// (".ctr"), the colour spectrum spread over the levels, the default levels and the column-wide
// changes of the level table.
//
// Level file: little-endian, no header: the 16-bit count N, then N + 1 records of 30 bytes (level,
// line colour, fill colour, label switch, label height, label spacing, 8 reserved bytes). Writing
// starts at the beginning of the file and leaves a longer file's tail in place; reading ignores
// anything after the counted records.

#include "core/state/display_file_settings.h"
#include "platform/vb_array.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qx::display {

inline constexpr int kContourRecordBytes = 30;

struct ContourLevelData {
    std::int16_t Count = 0;
    VbArray<core::Contour_Entry, 1> Table;
};

// The bytes of a level file holding `count` and entries 0 to count of `table`.
std::string Contour_File_Bytes(std::int16_t count, const VbArray<core::Contour_Entry, 1>& table);
// Reads a level file's bytes: nothing when they are damaged (negative count, or shorter than
// 2 + 30 (N + 1) bytes).
std::optional<ContourLevelData> Parse_Contour_File(std::string_view bytes);

// Writes Contour_Count and Contour_Table to `path` in place. A file that cannot be opened or written
// raises its error.
void Write_Contour_File(const std::string& path);
// Reads `path` into a temporary table; nothing when the file is damaged. A file that cannot be
// opened or read raises its error (53 when it is missing).
std::optional<ContourLevelData> Read_Contour_File(const std::string& path);

// The model's own level file: the model path less its last four characters, plus ".ctr".
std::string Model_Contour_File();

// The length of the model grid's diagonal, in single precision.
float Grid_Diagonal();

// Recolours all line colours (Which 0) or fill colours (Which 1) from the spectrum's end colours.
void AssignColor(std::int16_t& Which);

// Eleven levels from the smallest to the largest value of Contour_Parameter over the edited layer
// (Contour_Range_Mode as it stands), all labelled, black, label height and spacing from the grid
// diagonal. The caller sets Contour_Parameter first.
void Default_Contour_Levels();

// Fills Contour_Table from the model's level file, or with the default levels when it does not
// exist or is damaged (then says so: the file name and " is not a contour level file.").
// Contour_Parameter must be set for the default levels.
void LoadContourData();

// The message of a damaged level file.
std::string Not_A_Contour_File_Text(const std::string& path);

// "Level": evenly spaced levels from Contour_Min by Contour_Interval up to the rounded count, both
// spectra spread over them. False (and the table unchanged) when the count would pass 32767.
bool Build_Contour_Levels();
// "Label": levels First_Labelled, First_Labelled + Label_Frequency, ... (counted from 1) labelled.
void Label_Contour_Levels();
// "Label Height" and "Label Spacing": one value for every level.
void Set_All_Label_Heights(float value);
void Set_All_Label_Spacings(float value);

} // namespace qx::display
