#pragma once
// Values and whole-grid arrays of the keyword input file: the token printer, the dataset loaders,
// the boundary marking and the array writers of horizontal and vertical-section models.

#include "platform/text_file.h"
#include "platform/vb_array.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace qx::writer {

// How a model's grid lies on the simulator's axes: a horizontal model keeps rows and layers, every
// other orientation exchanges them.
enum class Grid_Axes { Horizontal, Vertical };

// The module name of a writer's error reports: "Tervan" or "TervanVertical".
const char* Writer_Module(Grid_Axes axes);

// ---- Tokens ----------------------------------------------------------------------------------
// One token and a blank: the value's text with a decimal point (point_numbers.h), preceded by the
// count and "*" when `count` is not 1. No line end.
void Format_Print(TextOut& out, float value, std::int32_t count);
void Format_Print(TextOut& out, double value, std::int32_t count);
// A value given as text: written when it is a well-formed number (a zero as "0."); any other text
// is reported (error 13 naming it), sets Input_Error and is written as "0.".
void Format_Print(TextOut& out, std::string_view value, std::int32_t count);
// The integer form: the value's plain text unchanged (3.0 is "3").
void Format_Print_Integer(TextOut& out, double value, std::int32_t count);

// ---- Dataset arrays --------------------------------------------------------------------------
// Reads the first data block of the dataset array file `path` (found without regard to case) into
// `values` (NCOL x NROW x NLAY, column fastest). A missing file reads as zeros. A file shorter than
// its tables and first block raises 62 naming the file, with `values` left as zeros.
void Load_First_Block(const std::filesystem::path& path, std::span<float> values);

// Work_Array dimensioned 1 To NCOL, 1 To NROW, 1 To NLAY, all zeros.
void Size_Work_Array();

// Sizes Work_Array and loads stem + extension into it; a failure is reported (module "Tervan",
// procedure "Distribution"; "TervanVertical", "Verteilung") and leaves zeros.
void Distribution(const std::string& extension);
void Verteilung(const std::string& extension);

// Makes negative every value of Work_Array whose cell holds the code -1 in the boundary dataset
// file `boundary_path`; a missing file marks nothing.
void Constant_Parameter(const std::string& boundary_path, Grid_Axes axes);

// Loads the dataset file `file` (a full path, or "NoFile" for the constant 0.1), marks the cells
// that its boundary file fixes (".per" by ".ibd", ".por" by ".hbo", "NoFile" by ".tic") and writes
// the whole-grid array line. Failures are reported and the line is still written.
void Tervan_time_independent_Parameter(const std::string& file, TextOut& out);
void time_independent_parameter(const std::string& file, TextOut& out);
void Write_Array_Parameter(const std::string& file, TextOut& out, Grid_Axes axes);

// The whole-grid line of `values` (1 To NCOL, 1 To NROW, 1 To NLAY): the cells in the axes'
// order, equal neighbours joined into runs across row and layer ends, then a line end. A grid of
// one cell is written in the real form whatever `integer_form` says.
void Write_Grid_Line(TextOut& out, const VbArray<float, 3>& values, Grid_Axes axes, bool integer_form);

// ---- Non-finite values -----------------------------------------------------------------------
// The simulator reads no infinity and no NaN. Every such value of `values` (column fastest, `ncol`
// columns and `nrow` rows a layer) becomes 0, so that it is written "0." inside its run and the
// array's counts stay whole; then the first one raises 6 naming `array` and its cell, once.
void Zero_Non_Finite(std::span<float> values, std::int64_t ncol, std::int64_t nrow, std::string_view array);
// Raises 6: `array` holds a value that is no finite number at `place` ("cell (2, 1, 1)"), written as 0.
[[noreturn]] void Raise_Non_Finite(std::string_view array, std::string_view place);

} // namespace qx::writer
