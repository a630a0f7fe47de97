#pragma once
// The grid arrays of the keyword file built from a short table and a distribution dataset: CONC of
// each chemical component (by the fluid distribution ".fds"), CONC of each tracer (by ".itr"),
// CONCM of each active mineral (by the zone map ".mds") and TEMP of a model that simulates
// reactions alone (the fluids' temperatures by ".fds").

#include "platform/text_file.h"
#include "writer/keyword_values.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx::writer {

// The lookup table of the array being written: entry i (from `first`) is the text of the cells
// whose dataset value rounds to i.
struct Fluid_Table {
    int first = 1;
    std::vector<std::string> entries;
    int last() const { return first + static_cast<int>(entries.size()) - 1; }
    // The entry of a dataset value; a value outside the table raises 9 naming it.
    const std::string& at(double cell_value) const;
};
Fluid_Table& Fluid_Conc_Table();

// One key line and one array per component (kind "CONC", selector 1), tracer ("CONC", selector
// 2) or mineral ("CONCM"; the selector is set to 0). The horizontal writer stops at the first
// failure; the vertical one goes on with the next item.
void Chemical_Distribution(TextOut& out, const std::string& kind, std::int16_t& selector);
void Chemical_Vertical(TextOut& out, const std::string& kind, std::int16_t& selector);

// Fills Fluid_Conc_Table for component, tracer or mineral k.
void Composition(int k, const std::string& kind, std::int16_t selector);

// Converts `value` (a number text in unit `unit`) to unit `target` with the fluid's density and the
// element's molar weight: mmol/L to mg/L (x weight), mg/L to ppm (/ density), ppm to mmol/kg Sol.
// (/ weight), mmol/kg Sol. to mmol/L (x density). The result has four decimals ("1.0000"; no
// grouping), or three before an exponent ("2.500E-06"). Unit 0 ("mol/kg Water") is refused with its
// message and Input_Error, giving the negated value unformatted. A zero density or weight raises 11
// through the trap (module "Tervan", procedure "Conc_Recalculate"), which sets Input_Error.
std::string Conc_Recalculate(std::int16_t unit, std::int16_t target, const std::string& value, double density,
                             double weight);

// The array of Fluid_Conc_Table entries chosen by Work_Array, equal neighbours in runs, then a
// line end; horizontal or vertical-section traversal.
void Write_Fluid_Array(TextOut& out);
void Vert_Write_Fluid_Array(TextOut& out);

// Loads ".fds" and fills Fluid_Conc_Table (1 to 6) with the fluids' temperatures: ".flu" or ".nkf"
// line 9, or for the Debye-Hückel family the "temp" lines of ".dhf". Failures set Input_Error.
void Temp_MIRTAL();
void Vertical_Temp_MIRTAL();

// The element rows of ".flu" plus one; a file whose line 13 is not "ELEMENTS" sets Input_Error and
// gives 0.
std::int16_t Read_FLU_Datfile();

} // namespace qx::writer
