#pragma once
// The file work of the window ConvertFormula (Tools > Convert Results with Formula): a one-line
// formula over whole grid arrays of a result file, evaluated cell by cell strictly from left to
// right and written as the legacy VTK file "-Calc.vtk" beside the result file.
//
// Syntax: items separated by exactly one blank; operands at even places ("GWB", a key such as
// "TEMP", "CONC" or "CONCM" with 1 to 99, "GEOLOGY" with a zone number), operators "+", "-", "*",
// "/" between them. "GEOLOGY<n>" in first place is a zone mask (1 in zone n, else 0); elsewhere it
// enters with its zone numbers. "GWB" replaces each running value by the table entry at its whole
// part (0 outside the table); the operator before it plays no part. A division by zero gives 0.
// The result file is read once, forward: operands must be named in the order of their blocks.

#include "results/vtk_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::results {

// The trimmed formula split at every blank (two adjacent blanks leave an empty item).
std::vector<std::string> Read_Formula(const std::string& formula);

// The first item that makes the formula unusable (an empty item for two adjacent blanks or an empty
// formula); none when it can be used. A missing operand at the end is reported as the operator
// before it.
std::optional<std::string> Formula_Fault(const std::vector<std::string>& items);

// The key searched for an operand: "CONC" or "CONCM" with the number right-aligned to 16 or 17
// characters, "GEOLOGY" for a zone operand, else the operand itself.
std::string Operand_Key(const std::string& sKey);

// Entries 0 to 120 of the GWB lookup table.
const std::array<double, 121>& GWB_Chemistry();

// Evaluates the operands' arrays (each in the file's order, all of one size) into `result`; returns
// the count of divisions by zero.
std::int64_t Calculate_Array(const std::vector<std::string>& items, const std::vector<std::vector<float>>& operands,
                             std::vector<float>& result);

// cmdConvert_Click: the messages for a missing file, no dataset type and the initial formula text,
// the formula check, then the reading, evaluation and writing with the progress window. `dataset`
// empty: no type chosen.
void Convert_Formula(const std::string& file, const std::string& formula, const Vtk_Dataset* dataset);

} // namespace qx::results
