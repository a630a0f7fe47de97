#include "chemistry/chemical_options.h"

#include "core/modelfile/model_change.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/ui.h"

#include <cmath>

namespace qx::chemistry {

namespace {

std::string number_text(double v) {
    return short_text(v);
}

// The field as stored: a blank before a value that is not negative.
std::string stored(const std::string& text) {
    return sign_blank(read_number(text));
}

} // namespace

Chemical_Options Load_Chemical_Options() {
    Chemical_Options o;
    std::string t = core::Get_IZV_Data("NOCHEM", "THRESHOLDS");
    if (!t.empty())
        for (int i = 0; i < 4; ++i) {
            o.field[static_cast<std::size_t>(i)] = number_text(read_number(t));
            if (const auto c = t.find(','); c != std::string::npos) t.erase(0, c + 1);
        }
    const std::string f = core::Get_IZV_Data("CHEMISTRY", "FREQUENCY");
    if (!f.empty()) o.field[4] = number_text(read_number(f));
    o.skip = core::Data_Status(11, 15) != 1;
    return o;
}

std::string Validate_Chemical_Option(int i, const std::string& text) {
    static const std::array<const char*, 5> messages{
        "Value must be an integer (>= 0).", "Value must be an integer.", "Value must be an integer (>= 0).",
        "Value must be an integer.", "Value must be an integer (>= 1)."};
    const std::string refused = messages[static_cast<std::size_t>(i)];
    if (text.find_first_of(",.") != std::string::npos || !begins_with_number(text)) return refused;
    const double v = read_number(text);
    if (number_text(v) != text || v != std::floor(v) || std::fabs(v) > 32767) return refused;
    if ((i == 0 || i == 2) && v < 0) return refused;
    if (i == 4 && v < 1) return refused;
    return {};
}

std::string Chemical_Option_Table_Text(int i) {
    return number_text(core::state().IZV_Table(0, 96 + i));
}

bool Save_Chemical_Options(const Chemical_Options& o, int* refused_field) {
    // OK names the field it refuses: a field that was never left has not been checked by itself.
    static const std::array<const char*, 5> names{
        "Temperature threshold (mantissa)", "Temperature threshold (power of ten)",
        "Concentration threshold (mantissa)", "Concentration threshold (power of ten)",
        "Frequency of Chemical Reaction Modeling per Transport step"};
    if (refused_field) *refused_field = -1;
    for (int i = 0; i < 5; ++i)
        if (const std::string m = Validate_Chemical_Option(i, o.field[static_cast<std::size_t>(i)]);
            !m.empty()) {
            ui().beep();
            ui().message_box(std::string(names[static_cast<std::size_t>(i)]) + ": " + m, MsgButtons::OK,
                             MsgIcon::Exclamation, "Error");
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
