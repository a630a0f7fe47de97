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
    typ = core::Typ_File{};
    typ.complete = false;
    ErrorScope err{module, procedure, dialog_style ? Trap::Dialog : Trap::Next};
    bool read = false;
    err.step([&] {
        typ = core::Read_Typ_File(Typ_Path());
        read = true;
        if (!typ.complete) raise(62);
    });
    if (!read) typ.complete = false;
    return read && typ.complete;
}

void Refuse_Incomplete_Typ() {
    ui().beep();
    ui().message_box(Typ_Incomplete_Text, MsgButtons::OK, MsgIcon::Exclamation, "Message");
}

bool Typ_Values_Writable(const std::vector<std::pair<std::string, std::string>>& fields) {
    for (const auto& [caption, text] : fields) {
        const std::string t = trimmed(text);
        if (t.find(',') != std::string::npos || (!t.empty() && t.front() == '"')) {
            ui().beep();
            ui().message_box("The value of '" + caption +
                                 "' must not contain a comma or begin with a double quote.",
                             MsgButtons::OK, MsgIcon::Exclamation, "Message");
            return false;
        }
    }
    return true;
}

bool Typ_Number_Text(const std::string& text, bool whole) {
    std::string t = trimmed(text);
    if (whole) {
        const std::size_t digits = t.starts_with('+') || t.starts_with('-') ? 1 : 0;
        return t.size() > digits && t.find_first_not_of("0123456789", digits) == std::string::npos;
    }
    for (char& c : t)
        if (c == 'e') c = 'E';
    return is_number_text(t);
}

bool Typ_Numbers_Valid(const std::vector<std::pair<std::string, std::string>>& fields, bool whole,
                       bool empty_ok, bool advice) {
    for (const auto& [caption, text] : fields) {
        if (Typ_Number_Text(text, whole) || (empty_ok && trimmed(text).empty())) continue;
        ui().beep();
        const std::string kind = whole ? "' is not a whole number" : "' is not a number";
        ui().message_box("The value of '" + caption + kind +
                             (advice ? std::string("; ") + kTypedNumberAdvice + "." : std::string(".")),
                         MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return false;
    }
    return true;
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string number_text(double v) {
    return plain_text(v);
}

} // namespace qx::settings
