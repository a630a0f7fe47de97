/*
 * Moves the lines of the run settings file into the shared state, in the form the keyword writers
 * print. Both entry points go through apply, which first matches the two code words to the model's
 * status table, then splits the coupling coefficients and completes the number texts.
 * Apply_Run_Settings takes a file already read and reports nothing itself, while
 * TervanSteuerzeichen reads the file, reports failures and then checks the numbers.
 */
#include "writer/run_settings_reader.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "writer/text_fields.h"
#include "writer/writer_trap.h"

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

// Characters `from` (1-based) .. from + n - 1 of s, as far as they exist.
std::string mid(const std::string& s, std::size_t from, std::size_t n = std::string::npos) {
    // A start outside the text gives an empty result, where substr would throw for a start past
    // the end. The code words can therefore be shorter than expected.
    if (from < 1 || from > s.size()) return {};
    return s.substr(from - 1, n);
}

std::string left(const std::string& s, std::size_t n) {
    return s.substr(0, std::min(n, s.size()));
}

std::string right(const std::string& s, std::size_t n) {
    return s.size() <= n ? s : s.substr(s.size() - n);
}

void reconcile_key(std::string& key) {
    if (Data_Status(2, 2) != 2) return;
    const std::string t = trim(key);
    // Acts only on a "-" in fourth place: "abc-e" becomes "abcRe", and anything after the fifth
    // character is dropped.
    if (mid(t, 4, 1) == "-") key = left(t, 3) + "R" + mid(t, 5, 1);
}

void reconcile_coupling(std::string& code) {
    // The rules build on one another, so the code is trimmed again before each. For "CXYP", a 0 in
    // (10, 6) gives "-XY-", in (10, 5) "---P", in (10, 7) "C-YP" and in (10, 8) "CX-P".
    if (Data_Status(10, 6) == 0) {
        std::string t = trim(code);
        if (left(t, 1) == "C") code = "-" + mid(t, 2, 3);
        t = trim(code);
        if (right(t, 1) == "P") code = left(t, 3) + "-";
    }
    if (Data_Status(10, 5) == 0) code = "---" + right(trim(code), 1);
    if (Data_Status(10, 7) == 0) {
        const std::string t = trim(code);
        code = left(t, 1) + "-" + right(t, 2);
    }
    if (Data_Status(10, 8) == 0) {
        const std::string t = trim(code);
        code = left(t, 2) + "-" + right(t, 1);
    }
}

// The four coefficients after the code of line 2, separated by "#".
void coupling_values(const std::string& line, Writer_Trap* trap) {
    auto& s = state();
    std::size_t p = line.find('#');
    // With no "#", or with nothing after it, all four coefficients take fixed defaults.
    if (p == std::string::npos || line.size() <= p + 1) {
        s.CMA1 = "750";
        s.CMA2 = "1.8";
        s.CMA3 = "-0.0025";
        s.Coupling_Value_4 = "2400";
        return;
    }
    std::string* targets[] = {&s.CMA1, &s.CMA2, &s.CMA3};
    // Positions from 1 as the line's own counting: p is the position of the last "#".
    std::size_t pos = p + 1;
    for (std::string* target : targets) {
        // Skips the "#" and the blank after it. In "CXYP # 750 # 1.8", pos is 6, start is 8 and
        // the next "#" is at 12, so 12 - 8 - 1 = 3 characters give "750".
        const std::size_t start = pos + 2;
        const std::size_t q = start - 1 <= line.size() ? line.find('#', start - 1) : std::string::npos;
        if (q == std::string::npos) {
            // The value's closing "#" is missing: reported, the value keeps its content, and the
            // search for the next one starts again at position 2.
            if (trap)
                trap->step([&] {
                    raise(5, "Line 2 of the run settings file lacks a \"#\" after " + mid(line, start));
                });
            pos = 0;
            continue;
        }
        const std::size_t q1 = q + 1;
        *target = trim(mid(line, start, q1 - start - 1));
        pos = q1;
    }
    s.Coupling_Value_4 = trim(mid(line, pos + 2));
}

bool contains(const std::string& s, char c) {
    return s.find(c) != std::string::npos;
}

} // namespace

std::string Normalise_Weight(const std::string& s) {
    // Only these two exact texts change; "0.5" or "1.0" is returned as it is.
    if (s == "1") return "1.0";
    if (s == "0") return "0.0";
    return s;
}

std::string Normalise_Point(const std::string& s) {
    if (contains(s, '.')) return s;
    const std::size_t e = s.find('E');
    // The point goes before the exponent: "1E-5" becomes "1.E-5", while "5" becomes "5.0".
    if (e != std::string::npos) return s.substr(0, e) + "." + s.substr(e);
    return s + ".0";
}

std::string Normalise_Point_Upper(const std::string& s) {
    // A text that has a point is returned first, so "1.5e-3" keeps its small "e" while "1e-5"
    // becomes "1.E-5".
    if (contains(s, '.')) return s;
    std::string t = s;
    const std::size_t e = t.find('e');
    if (e != std::string::npos) t[e] = 'E';
    return Normalise_Point(t);
}

namespace {

// The numbers the keyword file takes from the run settings as they stand: a text that is no number
// (a file written elsewhere) is reported, each on its own.
void check_numbers(const core::Typ_File& f, Writer_Trap& trap) {
    auto& s = state();
    auto check = [&](const std::string& text, const std::string& what, bool whole, bool empty_ok = false) {
        std::string t = trim(text);
        if (empty_ok && t.empty()) return;
        for (char& c : t)
            if (c == 'e') c = 'E';
        const std::size_t sign = t.starts_with('-') || t.starts_with('+') ? 1 : 0;
        // A whole number needs at least one digit after its optional sign: "+20" passes, while
        // "+", "1.5" and an empty text are reported.
        const bool ok = whole
                            ? t.size() > sign && t.find_first_not_of("0123456789", sign) == std::string::npos
                            : is_number_text(t);
        if (!ok)
            trap.step([&] {
                raise(13, "The " + what + " \"" + trim(text) + "\" of the run settings file " +
                              core::Companion_File(".typ") + " is not a number");
            });
    };
    // An empty relaxation factor or convergence limit is written ".0", which reads as 0.
    constexpr const char* names[] = {"APARF", "APART", "APARS", "ERRF", "ERRT", "ERRS"};
    for (int n = 0; n < 6; ++n)
        check(f.line(10 + n), std::string(names[n]) + " (line " + std::to_string(10 + n) + ")", false, true);
    check(f.line(16), "MXIT (line 16)", true);
    // The coefficients count only with the thermal coupling: the first three are written as they
    // stand, the fourth is read as a number (empty: 0).
    if (s.KOPLNG.size() >= 4 && s.KOPLNG[3] == 'P') {
        const std::string* coefficients[] = {&s.CMA1, &s.CMA2, &s.CMA3, &s.Coupling_Value_4};
        for (int n = 0; n < 4; ++n)
            check(*coefficients[n], "coupling coefficient " + std::to_string(n + 1) + " (line 2)", false,
                  n == 3);
    }
}

void apply(const core::Typ_File& f, Writer_Trap* trap) {
    auto& s = state();
    s.KEY = f.line(1);
    reconcile_key(s.KEY);
    s.KOPLNG = left(f.line(2), 4);
    reconcile_coupling(s.KOPLNG);
    coupling_values(f.line(2), trap);
    s.IPUTDI = left(f.line(6), 12);
    s.LINFO = right(f.line(6), 1);
    s.Var_OMF = f.line(7);
    s.Var_OMT = f.line(8);
    s.Var_OMS = f.line(9);
    s.Var_APARF = f.line(10);
    s.Var_APART = f.line(11);
    s.Var_APARS = f.line(12);
    s.Var_ERRF = f.line(13);
    s.Var_ERRT = f.line(14);
    s.Var_ERRS = f.line(15);
    s.MXIT = f.line(16);
    s.Typ_Extra_Value = Normalise_Point_Upper(f.line(17));
    s.HPF = Normalise_Point_Upper(f.line(18));
    s.RHOF = f.line(20);
    // The Var_ fields keep the text as read; these copies are the completed forms.
    s.ERRF = Normalise_Point(s.Var_ERRF);
    s.ERRT = Normalise_Point(s.Var_ERRT);
    s.ERRS = Normalise_Point(s.Var_ERRS);
    s.OMF = Normalise_Weight(s.Var_OMF);
    s.OMT = Normalise_Weight(s.Var_OMT);
    s.OMS = Normalise_Weight(s.Var_OMS);
    s.APARF = Normalise_Point(s.Var_APARF);
    s.APART = Normalise_Point(s.Var_APART);
    s.APARS = Normalise_Point(s.Var_APARS);
}

} // namespace

void Apply_Run_Settings(const core::Typ_File& f) {
    apply(f, nullptr);
}

void TervanSteuerzeichen() {
    Writer_Trap trap{"Tervan", "TervanSteuerzeichen"};
    core::Typ_File f;
    // Set before reading, so that a failed read still leaves a density for apply to copy.
    f.line(core::Typ_Line_Count) = core::Typ_Default_Density;
    std::string path;
    trap.step([&] { path = core::Companion_File(".typ"); });
    const bool read = trap.step([&] {
        // The file is stored before the completeness test, so a short file still passes on the
        // lines it has.
        f = core::Read_Typ_File(path);
        if (!f.complete) raise(62, "The run settings file " + path + " ends before its line 19");
    });
    // apply runs even after a failed read, so the state does not keep an earlier model's settings.
    // The number check is left out then, as the empty lines would only add further messages.
    if (trap.step([&] { apply(f, &trap); }) && read) check_numbers(f, trap);
}

} // namespace qx::writer
