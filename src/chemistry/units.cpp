/*
 * Converts one solution's concentrations between units by walking a one-way cycle of the codes 1
 * to 4, where each step multiplies or divides by the molar weight or the density. Units_Click
 * drives it: it copies the texts into a Unit_Page, has them checked, sets the code in the shared
 * state, converts the copy and writes it back. Code 0 stands outside the cycle, so its values are
 * rounded but not converted. Units_Check and Units_Recalculate walk the same steps and must be
 * kept alike, or a division by zero could go unnoticed.
 */
#include "chemistry/units.h"

#include "chemistry/fluid_input.h"
#include "core/state/state.h"
#include "platform/ui.h"

#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/typed_numbers.h"

#include <array>
#include <cmath>

namespace qx::chemistry {

const char* const kUnitsMolKgWaterText =
    "Units are in mol/kg Water and can't be recalculated. The concentration values don't coincide "
    "now with the choosen unit.";

namespace {

// The index is the unit code, looked up one way by Unit_Name and the other by Units_Change. The
// list of the unit box lacks the first name, so its item 0 is code 1.
const std::array<const char*, 5> kNames{"mol/kg Water", "mmol/L", "mg/L", "ppm", "mmol/kg Sol."};

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// `text` (an optional "-", digits, an optional point and digits; no exponent) rounded to `decimals`
// decimals half away from zero, written with exactly that many decimals and a zero before the point.
std::string round_decimal(const std::string& text, int decimals) {
    std::string s = text;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    std::string whole = s, frac;
    if (const auto p = s.find('.'); p != std::string::npos) {
        whole = s.substr(0, p);
        frac = s.substr(p + 1);
    }
    if (whole.empty()) whole = "0";
    // Has to be settled before the resize below cuts off the deciding digit.
    const bool up = static_cast<int>(frac.size()) > decimals && frac[decimals] >= '5';
    frac.resize(decimals, '0');
    // The digits are rounded as one string without the point, so that a carry can run from the
    // decimals into the whole part. "9.9996" to 3 decimals: "9999" turns into "0000", a 1 goes in
    // front, and the point is set three digits from the end, giving "10.000".
    std::string digits = whole + frac;
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) digits.insert(0, "1");
    }
    const std::size_t w = digits.size() - decimals;
    std::string out = digits.substr(0, w);
    if (decimals > 0) out += "." + digits.substr(w);
    // A value that rounds to zero loses its sign: "-0.00004" to 4 decimals gives "0.0000".
    bool zero = true;
    for (char c : digits)
        if (c != '0') zero = false;
    return (negative && !zero ? "-" : "") + out;
}

// True when the way from `old_code` to `new_code` (1 to 4, forward round the cycle) takes the
// density: mg/L to ppm divides by it, mmol/kg Sol. to mmol/L multiplies by it.
bool uses_density(int old_code, int new_code) {
    // The loop ends on meeting new_code, so a code outside the cycle has to be turned away first.
    if (old_code < 1 || old_code > 4 || new_code < 1 || new_code > 4) return false;
    // From 3 to 2 the way takes the steps 3, 4 and 1 and needs the density at 4; from 3 to 4 it
    // takes step 3 alone and does not.
    for (int u = old_code; u != new_code; u = u % 4 + 1)
        if (u == 2 || u == 4) return true;
    return false;
}

} // namespace

std::string Unit_Name(int code) {
    return code >= 0 && code < 5 ? kNames[code] : std::string{};
}

std::int16_t Units_Change(const std::string& text, std::int16_t old_code) {
    const std::string t = trim(text);
    for (std::size_t c = 0; c < kNames.size(); ++c)
        if (t == kNames[c]) return static_cast<std::int16_t>(c);
    return old_code;
}

std::string Round_Unit_Text(const std::string& general) {
    if (const auto e = general.find('E'); e != std::string::npos) {
        // The mantissa is rounded by itself and the exponent put back: "1.23456E-05" gives
        // "1.235E-05".
        const std::string mantissa = default_text(read_number(general.substr(0, e)));
        return round_decimal(mantissa, 3) + general.substr(e);
    }
    const double x = read_number(general);
    if (x == 0) return "0.";
    const std::string text = default_text(x);
    if (x < 1) return round_decimal(text, 4);
    // The size is judged before rounding, so 9.9996 still gets three decimals and becomes
    // "10.000".
    if (x < 10) return round_decimal(text, 3);
    if (x < 100) return round_decimal(text, 2);
    if (x < 1000) return round_decimal(text, 1);
    // Decimals are cut here, not rounded: 1234.56 gives "1234.". A text without a point is
    // returned unchanged.
    if (const auto p = text.find('.'); p != std::string::npos) return text.substr(0, p + 1);
    return text;
}

std::string Units_Check(int old_code, int new_code, const Unit_Page& page,
                        const std::vector<std::string>& names) {
    if (old_code < 1 || old_code > 4 || new_code < 1 || new_code > 4 || old_code == new_code) return {};
    bool by_density = false, by_weight = false;
    for (int u = old_code; u != new_code; u = u % 4 + 1) {
        // Steps 2 and 3 are the ones that divide; 1 and 4 multiply. The way from 1 to 3 divides by
        // the density, the way from 2 to 4 by both.
        if (u == 2) by_density = true;
        if (u == 3) by_weight = true;
    }
    if (by_density && read_number_ignoring_blanks(page.density) == 0)
        return "The density is zero: the concentrations can't be converted to the chosen unit.";
    if (by_weight)
        for (std::size_t r = 0; r < page.conc.size(); ++r) {
            // A row without an entry is treated like one with an empty molar weight.
            const std::string w = r < page.molar_weight.size() ? page.molar_weight[r] : std::string{};
            if (read_number_ignoring_blanks(w) == 0)
                return "The molar weight of " + (r < names.size() ? trim(names[r]) : std::string{}) +
                       " is zero: the concentrations can't be converted to the chosen unit.";
        }
    return {};
}

void Units_Recalculate(int old_code, int new_code, Unit_Page& page) {
    const double density = read_number_ignoring_blanks(page.density);
    for (std::size_t r = 0; r < page.conc.size(); ++r) {
        double v = read_number_ignoring_blanks(page.conc[r]);
        if (old_code >= 1 && old_code <= 4 && new_code >= 1 && new_code <= 4) {
            const double w = read_number_ignoring_blanks(r < page.molar_weight.size() ? page.molar_weight[r]
                                                                                      : std::string{});
            // From 1 to 4 with molar weight 40 and density 1.25, a value of 2 becomes 80, then 64,
            // then 1.6, and is stored as "1.600".
            for (int u = old_code; u != new_code; u = u % 4 + 1) {
                switch (u) {
                case 1:
                    v *= w;
                    break;
                case 2:
                    v /= density;
                    break;
                case 3:
                    v /= w;
                    break;
                default:
                    v *= density;
                    break;
                }
            }
        }
        // Rounding waits until the last step. The rounded text replaces the earlier one, so
        // converting there and back need not restore the first digits.
        page.conc[r] = Round_Unit_Text(default_text(v));
    }
}

bool Units_Click(Fluid_Input& in, int k, int item) {
    if (item < 0 || item > 3 || k < 0 || k > 5) return false;
    auto& st = core::state();
    const std::int16_t old_code = st.Unit_Code(k);
    const auto new_code = static_cast<std::int16_t>(item + 1);
    // Going on with the unit already set would round the values again without converting them.
    if (new_code == old_code) return false;
    const auto s = static_cast<std::size_t>(k);
    Unit_Page page;
    std::vector<std::string> names;
    for (const Fluid_Row& r : in.rows) {
        page.conc.push_back(r.conc[s]);
        page.molar_weight.push_back(r.molar_weight);
        names.push_back(r.element);
    }
    page.density = in.solution[s].density;
    // Every value is read for the conversion: one the input writer would not take as a number
    // ("12,5" would be read as 12) is refused before anything changes. An empty one is 0.
    std::string refused;
    for (std::size_t r = 0; r < in.rows.size() && refused.empty(); ++r)
        if (!input_number_text(page.conc[r]))
            refused = not_a_number_refusal(
                "The concentration of " + trim(names[r]) + " of " + kSolutionCaptions[s], trim(page.conc[r]));
    // A density text that is no number does not stop a change that has no use for it, such as
    // mmol/L to mg/L.
    if (refused.empty() && uses_density(old_code, new_code) && !input_number_text(page.density))
        refused =
            not_a_number_refusal(std::string("The density of ") + kSolutionCaptions[s], trim(page.density));
    if (const std::string m = refused.empty() ? Units_Check(old_code, new_code, page, names) : refused;
        !m.empty()) {
        ui().beep();
        ui().message_box(m, MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return false;
    }
    // Nothing is refused from here on. The conversion below still needs the former code, which
    // old_code holds as a copy.
    st.Unit_Code(k) = new_code;
    if (old_code == 0) {
        ui().beep();
        ui().message_box(kUnitsMolKgWaterText, MsgButtons::OK, MsgIcon::Exclamation, "Message");
    }
    Units_Recalculate(old_code, new_code, page);
    for (std::size_t r = 0; r < in.rows.size(); ++r)
        in.rows[r].conc[s] = page.conc[r];
    // The solution keeps the unit's name beside the code, so both have to change together.
    in.solution[s].units = Unit_Name(new_code);
    return true;
}

} // namespace qx::chemistry
