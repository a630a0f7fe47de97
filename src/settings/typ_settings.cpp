/*
 * Loads the run settings file for the dialogs, reports refusals, and checks typed numbers before
 * they are written. Load_Typ returns true only for a complete read.
 */
#include "settings/typ_settings.h"

#include "core/errors/error_log.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

namespace qx::settings {

std::string Typ_Path() {
    return core::Companion_File(".typ");
}

bool Load_Typ(core::Typ_File& typ, const std::string& module, const std::string& procedure,
              bool dialog_style) {
    // Cleared first, so a read that fails leaves no values from an earlier load.
    typ = core::Typ_File{};
    typ.complete = false;
    ErrorScope err{module, procedure, dialog_style ? Trap::Dialog : Trap::Next};
    bool read = false;
    err.step([&] {
        typ = core::Read_Typ_File(Typ_Path());
        read = true;
        // Raised inside the step, so a short file is reported through the same trap as a read
        // error, while `typ` keeps the lines already read.
        if (!typ.complete) raise(62);
    });
    if (!read) typ.complete = false;
    return read && typ.complete;
}

void Refuse_Incomplete_Typ() {
    ui().beep();
    ui().message_box(Typ_Incomplete_Text, MsgButtons::OK, MsgIcon::Exclamation, "Message");
}

bool Typ_Numbers_Valid(const std::vector<Typ_Number>& fields) {
    for (const Typ_Number& f : fields) {
        if (f.kept) continue;
        std::optional<std::string> refusal = number_refusal(f.field, f.text, f.type);
        // Runs only when number_refusal had no objection, so its message takes precedence over the
        // one for an empty box.
        if (!refusal && !f.empty_ok && trimmed(f.text).empty()) refusal = empty_number_refusal(f.field);
        if (!refusal) continue;
        if (!f.hint.empty()) *refusal += " " + f.hint;
        ui().beep();
        ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return false;
    }
    return true;
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // For " 12 " the first and last kept positions are 1 and 2, so two characters are taken.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string number_text(double v) {
    return plain_text(v);
}

} // namespace qx::settings
