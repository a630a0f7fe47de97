/*
 * Parses a property zone list and computes the report on the multiple continua, handing back text
 * instead of showing it. The two use an empty result in opposite ways: for the zone list it means
 * nothing is wrong, for the report it means refused. The yes/no check of a zone list goes through
 * the refusal text, so there is one parser to change.
 */
#include "properties/transport_checks.h"

#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "properties/transport_helpers.h"

namespace qx::properties {

using namespace transport;

bool Valid_Zone_List(const std::string& text) {
    return Zone_List_Refusal(text).empty();
}

std::string Zone_List_Refusal(const std::string& text) {
    const std::string t = trim(text);
    if (t == "-") return {};
    const std::string numbers = "Property zones must be whole numbers from 1 to 15, separated by commas.";
    if (t.empty()) return numbers;
    std::size_t from = 0;
    // Counts entries, not distinct zones: "3,3" passes as two, and a sixteenth entry is refused
    // even if it repeats an earlier one.
    int count = 0;
    while (true) {
        const std::size_t comma = t.find(',', from);
        const std::string item =
            trim(t.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        // An empty item comes from "1,,2" or a trailing comma. The limit of two characters keeps z
        // at 99 or less; "07" passes as 7, "007" does not.
        if (item.empty() || item.size() > 2) return numbers;
        int z = 0;
        for (char c : item) {
            if (c < '0' || c > '9') return numbers;
            z = z * 10 + (c - '0');
        }
        if (z < 1 || z > 15) return numbers;
        // The simulator's list has room for one number per property zone.
        if (++count > 15) return "At most 15 property zones can be named.";
        if (comma == std::string::npos) return {};
        from = comma + 1;
    }
}

std::string Boxmodel_Check_Text(const std::array<double, 4>& N, const std::array<double, 4>& b,
                                const std::array<double, 4>& t, std::string& refusal) {
    refusal.clear();
    for (int i = 0; i < 4; ++i)
        if (t[static_cast<std::size_t>(i)] == 0) {
            refusal = std::string("The tortuosity of System ") + Box_Systems[i] + " must not be 0.";
            return {};
        }
    std::array<float, 4> por{}, perm{};
    for (std::size_t i = 0; i < 4; ++i) {
        por[i] = static_cast<float>(b[i] * N[i]);
        // The porosity enters already rounded to single precision. With N = 2, b = 0.5 and t = 1
        // the porosity is 1 and the permeability 0.25 * 1 / 8 = 0.03125.
        perm[i] =
            static_cast<float>((b[i] / t[i]) * (b[i] / t[i]) * static_cast<double>(por[i]) / (t[i] * 8));
    }
    // System A's permeability divides all three exchange parameters below. A 0 in B, C or D only
    // makes its own parameter 0.
    if (perm[0] == 0) {
        refusal = "The permeability of System A is 0: its fracture density and aperture must not be 0.";
        return {};
    }
    const float ab = static_cast<float>(static_cast<double>(perm[1]) / perm[0] * N[0]);
    const float bc = static_cast<float>(static_cast<double>(perm[2]) / perm[0] * N[1]);
    const float cd = static_cast<float>(static_cast<double>(perm[3]) / perm[0] * N[2]);
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        text += std::string("System ") + Box_Systems[i] + "\n\r";
        text += "Porosity = " + plain_text(por[i]) + "\tPermeability = " + exp_form_text(perm[i], 2);
        text += "\n\r\r";
    }
    text += "Exchange coefficients calculated based on\n\rand unity cell length.\n\r\r";
    text += "Exchange parameter A-B (m\xC2\xB2) = " + plain_text(ab) + "\n\r";
    text += "Exchange parameter B-C (m\xC2\xB2) = " + plain_text(bc) + "\n\r";
    text += "Exchange parameter C-D (m\xC2\xB2) = " + plain_text(cd) + "\n\r";
    return text;
}

} // namespace qx::properties
