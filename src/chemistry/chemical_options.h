#pragma once
// The five options of the chemical module: the switch that lets the module skip a cell whose
// temperature and concentrations changed little (status cell (11,15): 1 off, else on), the two
// thresholds of the skip as mantissa and power of ten, and the reaction computations per transport
// step. The thresholds and the frequency live in the ".izv" (sections "NOCHEM" and "CHEMISTRY").

#include <array>
#include <string>

namespace qx::chemistry {

struct Chemical_Options {
    bool skip = true;                                            // the check box: the thresholds are used
    std::array<std::string, 5> field{"1", "-2", "1", "-3", "1"}; // entries 96 to 100
};

// The stored options of the open model; missing keys give the defaults. A stored thresholds value
// with fewer than four comma-separated parts fills the remaining fields from the last part. Each field
// shows its stored number written back as text; a number beyond the double range ("1e400") is shown
// as it stands in the file, without an error, and OK refuses it as it refuses the same text typed.
Chemical_Options Load_Chemical_Options();

// Empty when the text of field i (0 to 4: entries 96 to 100) is accepted: the text form of a whole
// number without "," or ".", at least 0 for entries 96 and 98 and at least 1 for entry 100;
// otherwise the field's message ("1e400" too, an exponent form), or for a number the 16-bit entry
// cannot hold the refusal of a number too large, naming the field and the numbers it takes
// ("Temperature threshold (mantissa): "40000" is too large; it takes numbers from 0 to 32767.").
std::string Validate_Chemical_Option(int i, const std::string& text);

// The value that replaces a refused entry: IZV_Table(0, 96 + i) as text.
std::string Chemical_Option_Table_Text(int i);

// OK: every field is checked first (a refusal naming the field is shown, titled "Error", the
// field's index goes to `refused_field`, and the result is false with nothing saved); then the two
// ".izv" keys, cell (11,15), and (since the simulator input holds these values) cell (1,2) = 1; then
// the menus and the model file. A failed key write gives false and sets no status cell.
bool Save_Chemical_Options(const Chemical_Options& o, int* refused_field = nullptr);

} // namespace qx::chemistry
