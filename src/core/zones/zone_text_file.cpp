/*
 * Turns the shared zone table into text and back. Writer and reader follow the same item order, so
 * a change to one needs the same change in the other. Reading parses the whole text into local
 * records and touches the table only once the last item has been accepted.
 */
#include "core/zones/zone_text_file.h"

#include "core/companion/free_format_fields.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <optional>
#include <vector>

namespace qx::core {

namespace {

constexpr char kZoneTextTag[] = "KDWIN4000_ASCII_ZONEFILE";

// The next item as a number; nothing at the end of the text or for an item that is not a number.
std::optional<double> item(FreeFormatFields& f) {
    try {
        return f.number();
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// The next item as a count in 0 to `most`.
std::optional<int> count_item(FreeFormatFields& f, int most) {
    const auto v = item(f);
    if (!v) return std::nullopt;
    // Rounding comes before the range test, so 20.4 passes as 20 for a limit of 20. The negated
    // test also refuses a value that is not a number.
    const double r = round_half_even(*v);
    if (!(r >= 0 && r <= most)) return std::nullopt;
    return static_cast<int>(r);
}

std::optional<float> single_item(FreeFormatFields& f) {
    const auto v = item(f);
    if (!v) return std::nullopt;
    // A number that to_single refuses with an error makes the text invalid and does not raise out
    // of the reader.
    try {
        return to_single(*v);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

} // namespace

std::string Zone_File_Text() {
    const auto& s = state();
    std::string out = std::string(kZoneTextTag) + "\r\n";
    out += sign_blank(s.Zone_Count);
    for (int k = 0; k < 4; ++k)
        out += " " + sign_blank(std::int16_t{0});
    out += "\r\n";
    for (int z = 1; z <= s.Zone_Count && z <= 20; ++z) {
        const Zone_Record& r = s.Zone_Table(z);
        out += sign_blank(r.Node_Count) + "\r\n";
        out += sign_blank(r.Parameter_No) + " \r\n";
        for (int k = 1; k <= 16; ++k)
            out += sign_blank(r.Values(k)) + " ";
        out += "\r\n";
        for (int n = 1; n <= r.Node_Count && n <= 40; ++n)
            out += sign_blank(r.Node_X(n)) + " " + sign_blank(r.Node_Y(n)) + "\r\n";
    }
    return out;
}

bool Read_Zone_File_Text(const std::string& bytes) {
    const std::size_t eol = bytes.find_first_of("\r\n");
    // The first line must equal the tag exactly; even a trailing blank is refused. Without a line
    // end the fields are empty and the count fails.
    if (bytes.substr(0, eol) != kZoneTextTag) return false;
    FreeFormatFields f(eol == std::string::npos ? std::string() : bytes.substr(eol));
    const auto count = count_item(f, 20);
    if (!count) return false;
    // The reserved numbers are not kept, but they must be present and numeric.
    for (int k = 0; k < 4; ++k)
        if (!item(f)) return false;
    std::vector<Zone_Record> zones(static_cast<std::size_t>(*count));
    for (Zone_Record& r : zones) {
        const auto nodes = count_item(f, 40);
        const auto parameter = single_item(f);
        if (!nodes || !parameter) return false;
        r.Node_Count = static_cast<std::int16_t>(*nodes);
        r.Parameter_No = *parameter;
        for (int k = 1; k <= 16; ++k) {
            const auto v = single_item(f);
            if (!v) return false;
            r.Values(k) = *v;
        }
        for (int n = 1; n <= r.Node_Count; ++n) {
            // The declarators are evaluated from left to right, so x takes the first number of the
            // pair.
            const auto x = single_item(f), y = single_item(f);
            if (!x || !y) return false;
            r.Node_X(n) = *x;
            r.Node_Y(n) = *y;
        }
    }
    auto& s = state();
    // Must precede Clear_Zones, which would end the drawing itself and leave nothing for the
    // pointer hook to react to.
    Drop_Zone_Being_Drawn();
    Clear_Zones();
    s.Zone_Count = static_cast<std::int16_t>(*count);
    for (int z = 1; z <= *count; ++z) {
        s.Zone_Table(z) = zones[static_cast<std::size_t>(z - 1)];
        // Replaces values 13 to 16 from the text by the box of the nodes, if the zone has nodes.
        Normalize_Zone(static_cast<std::int16_t>(z));
    }
    return true;
}

} // namespace qx::core
