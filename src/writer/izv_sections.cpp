/*
 * Prints the keyword blocks whose values are stored as texts in the option file. Each value is
 * fetched by section and key, then either checked strictly by number_value or handed straight to
 * read_number. Write_koppx and Write_PICARD catch their failures in an ErrorScope and set
 * Input_Error to -1. Write_Multiple_Continua has no such scope: incomplete settings show a message
 * and set the same mark, but a raised error goes on to the caller.
 */
#include "writer/izv_sections.h"

#include "core/formats/keyword_syntax.h"
#include "core/modelfile/status_table.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <cmath>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::Get_IZV_Data;
using core::state;

void key(TextOut& out, std::string_view k) {
    out.print_line(core::Keyword_Line(k));
}

// The number print form: a blank in place of a plus sign, the short form, one blank after it.
std::string printed(double v) {
    return sign_blank(v) + " ";
}
std::string printed(float v) {
    return sign_blank(v) + " ";
}

// A value of the option file as a number text (blanks and tabs around it dropped, "e" as "E"); a
// text that is not a number (nor empty, with `empty_ok`) raises 13 naming the file, the key and the text.
std::string number_value(const std::string& section, const std::string& k, bool empty_ok) {
    // The untouched text is kept for the error message; only the copy is trimmed and changed.
    const std::string text = Get_IZV_Data(section, k);
    std::string t = text;
    const std::size_t first = t.find_first_not_of(" \t");
    // A text of blanks alone has no first character to cut from and becomes empty. Otherwise "
    // 4.5e-10 " ends as "4.5E-10" after the loop below.
    t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(" \t") - first + 1);
    // Has to precede the number test, so that an allowed empty value is not put to it.
    if (empty_ok && t.empty()) return t;
    for (char& c : t)
        if (c == 'e') c = 'E';
    if (!is_number_text(t))
        raise(13, "The value \"" + text + "\" of " + k + " in [" + section + "] of the option file " +
                      core::Companion_File(".izv") + " is not a number");
    return t;
}

// The full numeric conversion: a text that is not a number raises 13.
double converted(const std::string& section, const std::string& k) {
    return read_number(number_value(section, k, false));
}

// The order is the order of the values on the KOPPX_FIELD line, and the defaults in Write_koppx
// are matched to it by position.
constexpr const char* kKoppxKeys[] = {"Density", "Conduct", "Compress", "Capacity", "Viscosity"};

void incomplete(const std::string& first_line) {
    ui().message_box(first_line + "\n\rCheck settings in Transport/Multiple Continua.", MsgButtons::OK,
                     MsgIcon::Critical, "Incomplete Data");
    state().Input_Error = -1;
}

} // namespace

void Check_koppx() {
    for (const char* k : kKoppxKeys)
        number_value("koppx", k, true);
}

void Write_koppx(TextOut& out) {
    ErrorScope err{"Tervan", "Write_koppx", Trap::Dialog, "[Tervan] Function Write_koppx(FN_NML As Integer)"};
    err.step([&] {
        key(out, "KOPPX_FLAG");
        std::string flags;
        for (int i = 1; i <= 5; ++i)
            flags += " " + std::to_string(Data_Status(11, i));
        out.print_line(flags);
    });
    err.step([&] {
        key(out, "KOPPX_FIELD");
        static constexpr const char* defaults[] = {"998.0", "0.61", "4.5E-10", "4179.0", "8.9E-04"};
        // The stored texts are printed without conversion, so they must pass this check before the
        // line is built.
        Check_koppx();
        std::string line;
        for (int i = 0; i < 5; ++i) {
            // An empty Density gives 998.0 and an empty Viscosity 8.9E-04; a given value is
            // written as it was typed.
            const std::string v = Get_IZV_Data("koppx", kKoppxKeys[i]);
            line += (v.empty() ? std::string(defaults[i]) : v) + " ";
        }
        out.print_line(line);
    });
    if (err.failed()) state().Input_Error = -1;
}

void Write_PICARD(TextOut& out) {
    ErrorScope err{"Tervan", "Write_PICARD", Trap::Dialog,
                   "[Tervan] Function Write_PICARD(FN_NML As Integer)"};
    std::string active;
    // Read on its own because it decides between the two blocks below; without it neither can be
    // written.
    err.step([&] { active = Get_IZV_Data("PICARD", "Active"); });
    if (err.left()) {
        state().Input_Error = -1;
        return;
    }
    auto item = [&](const char* k, const std::string& v) {
        key(out, k);
        out.print_line(v);
    };
    // The other keys of the section are not looked at here, even if they hold values.
    if (active.empty()) {
        item("PICARD", "1");
        item("CHI", " 0.5");
        item("MAXPICARDIT", "5");
        item("ABSPICARDF", " 0.001");
        item("ABSPICARDT", " 0.001");
        item("ABSPICARDS", "0");
        return;
    }
    // Does not go through number_value, so the raise of 13 for a text that is not a number does
    // not apply to these keys, unlike "Active" and "Iteration".
    auto leading = [](const char* k) { return read_number(Get_IZV_Data("PICARD", k)); };
    // The value is converted before item is entered, so a conversion that raises leaves out the
    // key line as well. floor makes a whole number of the setting: 5.9 becomes 5.
    err.step([&] { item("PICARD", printed(std::floor(converted("PICARD", "Active")))); });
    err.step([&] { item("CHI", printed(leading("Chi"))); });
    err.step([&] { item("MAXPICARDIT", printed(std::floor(converted("PICARD", "Iteration")))); });
    err.step([&] { item("ABSPICARDF", printed(leading("FlowLimit"))); });
    err.step([&] { item("ABSPICARDT", printed(leading("HeatLimit"))); });
    err.step([&] { item("ABSPICARDS", printed(leading("TransLimit"))); });
    if (err.failed()) state().Input_Error = -1;
}

std::vector<long long> Multiple_Continua_Zones(std::string_view text) {
    std::vector<long long> zones;
    std::string digits;
    auto end_item = [&] {
        // Tested on the double before the cast, since a long run of digits could exceed what a
        // long long holds. 32767 passes, 32768 raises 6.
        if (!digits.empty() && read_number(digits) > 32767)
            raise(6, "The zone number " + digits + " of the multiple continua is too large");
        if (!digits.empty()) zones.push_back(static_cast<long long>(read_number(digits)));
        digits.clear();
    };
    // "3, 5a,,12" gives 3, 5 and 12. A blank does not separate items, so "1 2" reads as 12. Order
    // and duplicates are kept.
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c == ',')
            end_item();
    }
    // The last item has no comma after it and would be lost without this call.
    end_item();
    return zones;
}

void Write_Multiple_Continua(TextOut& out) {
    // Any other value prints nothing at all, not even the key line.
    if (read_number(Get_IZV_Data("BOX", "active")) != 1) return;
    key(out, "BOX");
    const std::string text = Get_IZV_Data("BOX", "P_Zones");
    // Tested before parsing, because "-" has no digits and would just give an empty list.
    if (text == "-") {
        incomplete("Multiple continua are chosen to be active but no property zone is defined.");
        return;
    }
    const std::vector<long long> zones = Multiple_Continua_Zones(text);
    // Compares the number of listed zones, duplicates included, and not the zone numbers
    // themselves.
    if (zones.size() > static_cast<std::size_t>(state().Max_Zones)) {
        incomplete("Multiple continua are chosen to be active on more property zones than the model has (" +
                   std::to_string(state().Max_Zones) + ").");
        return;
    }
    out.print_line(printed(static_cast<double>(zones.size())));
    std::string line;
    for (long long z : zones)
        line += printed(static_cast<double>(z));
    out.print_line(line);
    // Gives three lines of four values, the first from Dens_A, Dens_B, Dens_C and Dens_D. Each
    // value is narrowed to single precision before printing.
    for (const char* group : {"Dens_", "Apert_", "Tort_"}) {
        std::string values;
        for (const char* system : {"A", "B", "C", "D"})
            values +=
                printed(static_cast<float>(read_number(Get_IZV_Data("BOX", std::string(group) + system))));
        out.print_line(values);
    }
}

} // namespace qx::writer
