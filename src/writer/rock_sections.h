#pragma once
// The zoned rock property sections of the keyword file and their neighbouring rock and transport
// constants: per-cell arrays built from the zone map ".mds" and the property-zone file ".mco",
// the rock compressibility, the diffusion and dispersion constants of ".tma" and the fractal
// porosity-permeability exponents of ".typ".

#include "platform/text_file.h"
#include "writer/keyword_values.h"

#include <string>
#include <string_view>

namespace qx::writer {

// The ".mco" line a zoned key is read from: ANISOI 5, ANISOJ 6, XANG 7, YANG 8, RHOCM 10, WLFM0 11,
// HPR 12, WLXANI 13, WLYANI 14, COMP3D 4 (POR 2, PERM 3); 0 for any other key.
int Matrix_Line(std::string_view key);

// The token a zone's text is written as: the text trimmed, with a decimal point made sure (before
// its exponent: "1E-10" gives "1.E-10"); an empty text gives "0.". For RHOCM, whose values are in
// units of 1E6, a plain decimal gets "E6" appended ("2.06" gives "2.06E6") and a text with an
// exponent is written as its value times 1E6. A text that is no number raises 13 naming it.
std::string Zone_Token(std::string_view key, std::string_view text);

// "# <key>" and the array of the key's zone values over the grid: every cell takes the value of
// its zone in the zone map (the nearest integer), cells in the axes' order, equal neighbours joined
// into runs. For WLFM0 a negative zone-1 value switches to geometric weighting: the zone's cells
// take its magnitude and the first cell written carries the minus sign. A model of one cell gets
// its zone's token alone. Failures are reported (module "Tervan"/"TervanVertical", procedure
// "Matrix_Parameter"/"Matrix_Vertical"), set Input_Error, and the array is still written.
void Matrix_Parameter(TextOut& out, std::string_view key);
void Matrix_Vertical(TextOut& out, std::string_view key);

// The rock compressibility: "# COMP3D" with the zoned array when line 4 of ".mco" begins with
// "Compress", otherwise "# COMPM" and line 19 of ".typ" unchanged.
void COMPM(TextOut& out, Grid_Axes axes);

// The six keys of molecular diffusion and dispersion: fixed values while species transport is not
// simulated, otherwise from the three fields of ".tma" (the first, in units of 1E-8, must be a
// plain decimal: it gets "E-08" appended).
void Transport_Properties(TextOut& out);

// The three value lines of "# FRACEXP" from lines 2 to 5 of ".typ".
void FRACEXP(TextOut& out);

} // namespace qx::writer
