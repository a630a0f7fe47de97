#include "chemistry/chemical_options.h"

#include "core/modelfile/model_change.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <optional>

namespace qx::chemistry {

namespace {

std::string number_text(double v) {
    return short_text(v);
}

// A stored field as the dialog shows it: its number written back as text, or, for a number beyond
// the double range ("1e400"), the number as it stands in the file, which OK then refuses as it
// refuses the same text typed.
std::string loaded_text(std::string_view stored_text) {
    try {
        return number_text(read_number(stored_text));
    } catch (const RuntimeError&) {
        const std::size_t end = leading_number_end(stored_text);
        return std::string(strip_blanks(stored_text.substr(0, end)));
    }
}

// The field as stored: a blank before a value that is not negative.
std::string stored(const std::string& text) {
    return sign_blank(read_number(text));
}

// The fields as OK names them; the field's own message; the least number each takes (the most is
// 32767 for all: the entries of IZV_Table are 16-bit).
constexpr std::array<const char*, 5> kNames{
    "Temperature threshold (mantissa)", "Temperature threshold (power of ten)",
    "Concentration threshold (mantissa)", "Concentration threshold (power of ten)",
    "Frequency of Chemical Reaction Modeling per Transport step"};
constexpr std::array<const char*, 5> kMessages{
    "Value must be an integer (>= 0).", "Value must be an integer.", "Value must be an integer (>= 0).",
    "Value must be an integer.", "Value must be an integer (>= 1)."};
constexpr std::array<long long, 5> kLeast{0, -32768, 0, -32768, 1};
constexpr long long kMost = 32767;

// The text form of a whole number: an optional "-", then "0" alone or digits that do not begin with
// "0". Blanks, "+", ",", ".", an exponent form ("1e400" too), "05" and "-0" differ from the text
// form of their own value.
bool whole_number_form(const std::string& t) {
    const std::size_t first = t.starts_with('-') ? 1 : 0;
    if (first == t.size() || t.find_first_not_of("0123456789", first) != std::string::npos) return false;
    return t[first] != '0' || t == "0";
}

// A refused field's text, and whether it names the field already.
struct Option_Refusal {
    std::string text;
    bool named = false;
};

// The check of field i (0 to 4): the field's own message for a text that is not the text form of a
// whole number or whose number is below the field's bound; the refusal of a number too large for the
// entry (digits beyond 32767, or below -32768 for the powers of ten), naming the field and its range.
std::optional<Option_Refusal> option_refusal(int i, const std::string& text) {
    const auto k = static_cast<std::size_t>(i);
    if (!whole_number_form(text)) return Option_Refusal{kMessages[k]};
    const bool negative = text.starts_with('-');
    // More than five digits lie beyond every entry; fewer are read exactly.
    const bool beyond = text.size() - (negative ? 1 : 0) > 5;
    const double v = beyond ? 0 : read_number(text);
    if ((beyond && !negative) || v > kMost)
        return Option_Refusal{too_large_refusal(kNames[k], text, kLeast[k], kMost), true};
    if ((beyond && negative) || v < kLeast[k]) {
        if (kLeast[k] < 0) return Option_Refusal{too_large_refusal(kNames[k], text, kLeast[k], kMost), true};
        return Option_Refusal{kMessages[k]};
    }
    return std::nullopt;
}

} // namespace

Chemical_Options Load_Chemical_Options() {
    Chemical_Options o;
    std::string t = core::Get_IZV_Data("NOCHEM", "THRESHOLDS");
    if (!t.empty())
        for (int i = 0; i < 4; ++i) {
            o.field[static_cast<std::size_t>(i)] = loaded_text(t);
            if (const auto c = t.find(','); c != std::string::npos) t.erase(0, c + 1);
        }
    const std::string f = core::Get_IZV_Data("CHEMISTRY", "FREQUENCY");
    if (!f.empty()) o.field[4] = loaded_text(f);
    o.skip = core::Data_Status(11, 15) != 1;
    return o;
}

std::string Validate_Chemical_Option(int i, const std::string& text) {
    const auto refusal = option_refusal(i, text);
    return refusal ? refusal->text : std::string();
}

std::string Chemical_Option_Table_Text(int i) {
    return number_text(core::state().IZV_Table(0, 96 + i));
}

bool Save_Chemical_Options(const Chemical_Options& o, int* refused_field) {
    // OK names the field it refuses: a field that was never left has not been checked by itself.
    if (refused_field) *refused_field = -1;
    for (int i = 0; i < 5; ++i)
        if (const auto r = option_refusal(i, o.field[static_cast<std::size_t>(i)])) {
            ui().beep();
            ui().message_box(r->named ? r->text
                                      : std::string(kNames[static_cast<std::size_t>(i)]) + ": " + r->text,
                             MsgButtons::OK, MsgIcon::Exclamation, "Error");
            if (refused_field) *refused_field = i;
            return false;
        }
    const std::string thresholds =
        stored(o.field[0]) + "," + stored(o.field[1]) + "," + stored(o.field[2]) + "," + stored(o.field[3]);
    // Both keys of ".izv" and the model file, marked as changed, go in place as one change; a
    // failure is reported and leaves both files as they were.
    ErrorScope err{"GLO", "Save_IZV_Data", Trap::Next};
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            ProfileFile izv = core::IZV_Profile();
            izv.write_text("NOCHEM", "THRESHOLDS", thresholds);
            izv.write_text("CHEMISTRY", "FREQUENCY", stored(o.field[4]));
            change.add(izv);
            core::Data_Status(11, 15) = o.skip ? 0 : 1;
            core::Data_Status(1, 2) = 1;
        });
    });
    return !err.failed();
}

} // namespace qx::chemistry
