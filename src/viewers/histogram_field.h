#pragma once
// The histogram's own reader of one result field and its count: the key line of the chosen
// parameter in a result file, one value per grid cell after it (repeats "n*v" expanded), the cells
// sorted into the user's classes, and mean, standard deviation and variance over every cell.
// Qt-free; the histogram window drives it.

#include "platform/text_stream.h"
#include "platform/vb_array.h"
#include "results/read_nlo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx::viewers {

// One entry of the parameter list: the list text and the key line of its field. The velocity
// components are counted per day (their values times 86400).
struct Histogram_Parameter {
    const char* text;
    const char* key;
};
inline constexpr std::array<Histogram_Parameter, 9> Histogram_Parameters{{
    {"Pressure", "# PRES"},
    {"Porosity", "# POR"},
    {"Density", "# DICHTE"},
    {"Permeability", "# PERM"},
    {"Head", "# PHI"},
    {"VX", "# VX"},
    {"VY", "# VY"},
    {"VZ", "# VZ"},
    {"Temperature", "# TEMP"},
}};
inline constexpr float kSecondsPerDay = 86400;

// True when the parameter box's text asks for values per day ("VX", "VY", "VZ").
bool Per_Day(std::string_view shown_text);

// Reads whole lines from the stream's position until one is the key line: with blanks trimmed at
// both ends it is exactly as long as the key, and it begins with the key (case-sensitive). So a
// key line with trailing blanks matches; one with a leading blank, a trailing tab or more text
// after the key does not. True when found; the position is then just after that line.
bool JumpToPos(TextStream& in, std::string_view sSearchWord);

// JumpToPos, and when the key line is missing the message "Error in output file structure: Can't
// find " and the key. True when found (the count stops otherwise).
bool LookForString(TextStream& in, const std::string& sSearchWord);

// The next token of the result file (the keyword files' token rule: a lone CR ends a line like
// CR LF and LF, and takes nothing after it).
using results::InputNumber;

// What the reader asks of the progress window: its caption and maximum once, then one step per cell.
struct Field_Progress {
    std::function<void(const std::string& caption, std::int64_t maximum)> prepare;
    std::function<void()> step;
};

// Reads the field of `Parameter_Index` (0 to 8; any other index reads from the start of the file)
// from `Result_File` into an array (1 To ncol, 1 To nrow, 1 To nlay), the cells in the order layer
// nlay down to 1, row 1 up to nrow, column 1 up to ncol. With `shown_text` "VX", "VY" or "VZ" each
// value is stored times 86400. Registers with the error dialog (module "Histogram"); nothing when
// the key line is missing (after its message) or when a failure (missing file, a file that ends
// inside the field, a value beyond the single range) was not retried to success.
std::optional<VbArray<float, 3>> Get_Matrix_from_NLO(const std::string& Result_File,
                                                     std::int16_t Parameter_Index,
                                                     std::string_view shown_text, std::int16_t ncol,
                                                     std::int16_t nrow, std::int16_t nlay,
                                                     const Field_Progress& progress = {});

struct Histogram_Statistics {
    float Mean_Value = 0, Std_Deviation = 0, Variance_Value = 0;
};

// Counts every cell of `field` in the first class r whose bound is at or above it (none when the
// value lies above every bound) and computes the statistics over all cells: the sums kept in single
// precision, the squares in double, the variance divided by the cell count (population variance),
// the standard deviation its square root. `Class_Frequency` gets one count per bound. No class
// raises 9.
Histogram_Statistics Get_Frequency(const VbArray<float, 3>& field, std::span<const float> Class_Bound,
                                   std::vector<std::int32_t>& Class_Frequency);

} // namespace qx::viewers
