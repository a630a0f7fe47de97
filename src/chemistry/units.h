#pragma once
// Concentration units of the fluid compositions: the unit codes, the lookup of a unit box's text,
// the conversion of a page's concentrations round the cycle mmol/L -> mg/L -> ppm -> mmol/kg Sol.
// -> mmol/L, and the rounding of the converted values.

#include <cstdint>
#include <string>
#include <vector>

namespace qx::chemistry {

struct Fluid_Input;

// The unit name of a code (0 "mol/kg Water", 1 "mmol/L", 2 "mg/L", 3 "ppm", 4 "mmol/kg Sol."); an
// empty text for any other code.
std::string Unit_Name(int code);

// The code of a unit text (blanks trimmed, compared exactly); `old_code` when the text names no unit.
std::int16_t Units_Change(const std::string& text, std::int16_t old_code);

// The rounded text of a converted value: an exponent form keeps its exponent and gets three
// decimals in its mantissa; otherwise 0 is "0.", below 1 four decimals, below 10 three, below 100
// two, below 1000 one, and from 1000 up the digits before the point and the point. Decimals are
// rounded half away from zero on the value's decimal text.
std::string Round_Unit_Text(const std::string& general_text);

// One page's concentrations with the molar weights of their rows (g/mol) and the page's density
// text (kg/L).
struct Unit_Page {
    std::vector<std::string> conc;
    std::vector<std::string> molar_weight;
    std::string density;
};

// Empty when the way from `old_code` to `new_code` (1 to 4, forward round the cycle) divides by
// nothing that is zero; otherwise the message naming the zero divisor (the density, or the first
// element whose molar weight is zero, by its name from `names`). From code 0 nothing is divided.
std::string Units_Check(int old_code, int new_code, const Unit_Page& page,
                        const std::vector<std::string>& names);

// Converts page.conc from `old_code` to `new_code` and rounds every value. From code 0 the values
// are rounded only (the caller has shown the message). Call Units_Check first: a zero divisor here
// gives an infinite value.
void Units_Recalculate(int old_code, int new_code, Unit_Page& page);

// A pick of list item `item` (0 "mmol/L", 1 "mg/L", 2 "ppm", 3 "mmol/kg Sol."; -1 none) in the unit
// box of solution k, after the grid edit is committed: converts the solution's concentrations from
// Unit_Code(k) to the picked unit and sets the code. From "mol/kg Water" the values are only
// rounded, after the message. A concentration of the page that the input writer would not take as a
// number ("12,5", "1.000,5"), or such a density where the way takes the density, is refused naming
// element, solution and text; so is a zero density or molar weight on the way. A refusal beeps,
// shows its message and changes nothing (code and values stay). True when the code changed.
bool Units_Click(Fluid_Input& in, int k, int item);

// The message of a pick on a page whose unit is "mol/kg Water".
extern const char* const kUnitsMolKgWaterText;

} // namespace qx::chemistry
