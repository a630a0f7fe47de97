/*
 * Rewrites a Tecplot point file with renamed and recalculated columns. Rewrite_Tecplot gathers the
 * quoted variable names from the header, applies the form's renames, and turns the form's settings
 * into a list of rules once. It then reads the data as one stream of numbers, groups them into
 * points, runs the rules over each point and writes one tab-separated line per point. The number
 * of names found in the header fixes the column count, and with it the point size and the rules
 * that can apply.
 */
#include "results/tal2plt.h"

#include "core/services/hooks.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/stream_out.h"
#include "platform/text_stream.h"
#include "platform/text_units.h"

#include <cmath>
#include <vector>

namespace qx::results {

namespace {

constexpr int kMaxNames = 50;

[[noreturn]] void refuse(int number, const std::string& text) {
    throw Refusal(number, text);
}

std::string at_line(const std::string& file, std::uint64_t line) {
    return "line " + std::to_string(line) + " of " + file;
}

// Get_Parameter: the quoted texts of one header line, appended to `names`.
void Get_Parameter(const std::string& Line, std::vector<std::string>& names, const std::string& file,
                   std::uint64_t line) {
    // Text outside the quotes is ignored: a line with "X","Y" adds X and Y. An empty pair adds an
    // empty name, which still counts as a column.
    std::size_t begin = Line.find('"');
    while (begin != std::string::npos) {
        const std::size_t end = Line.find('"', begin + 1);
        if (end == std::string::npos)
            refuse(5, "The header " + at_line(file, line) + " holds a quote without its partner.");
        // The test comes before the append, so the 50th name is accepted and the 51st refused.
        if (names.size() == kMaxNames)
            refuse(9, "The header of " + file + " names more than " + std::to_string(kMaxNames) +
                          " variables (" + at_line(file, line) + ").");
        names.push_back(Line.substr(begin + 1, end - begin - 1));
        begin = Line.find('"', end + 1);
    }
}

// Edit_Parameter: the renames of the column map, for the columns the file has.
void Edit_Parameter(const Tal2plt_Form& f, std::vector<std::string>& names) {
    // Columns count from 1, and a rename beyond the last column is dropped. A file of 10 columns
    // takes the name for column 8 but not the one for 13.
    auto set = [&](std::size_t column, const std::string& name) {
        if (column <= names.size()) names[column - 1] = name;
    };
    if (f.Check[6]) {
        set(1, f.Text[12]);
        set(2, f.Text[13]);
        set(3, f.Text[14]);
    }
    set(8, "Temperature");
    set(13, "Porosity");
    if (f.Check[2]) set(7, f.Text[17]);
    if (f.Check[3]) set(12, f.Text[18]);
    // Text[3] to Text[11] name columns 14 to 22.
    if (f.Check[5])
        for (int c = 0; c < 9; ++c)
            set(14 + static_cast<std::size_t>(c), f.Text[3 + static_cast<std::size_t>(c)]);
    if (f.Check[1]) {
        set(23, f.Text[1]);
        set(24, f.Text[2]);
    }
}

// One recalculation of a column.
struct Rule {
    // Operation uses index and w, Mineral uses w alone, and PH uses neither.
    enum Kind { Operation, Mineral, PH } kind;
    std::size_t column;
    int index = 0;
    double w = 0;
};

// The rules of Recalculate_Values in their order, for the columns the file has.
std::vector<Rule> rules_of(const Tal2plt_Form& f, std::size_t count) {
    std::vector<Rule> r;
    // Placeholder text and zero add no rule, so a column is never multiplied or divided by 0
    // through this list.
    auto op = [&](std::size_t column, int index, const std::string& value) {
        if (Holds_Value(value, "Value")) r.push_back({Rule::Operation, column, index, read_number(value)});
    };
    if (f.Check[6]) {
        op(1, f.comX, f.txtValueX);
        op(2, f.comY, f.txtValueY);
        op(3, f.comZ, f.txtValueZ);
    }
    if (f.Check[1]) {
        if (Holds_Value(f.Text[15], "Molar Weight")) r.push_back({Rule::Mineral, 23, 0, read_number(f.Text[15])});
        if (Holds_Value(f.Text[16], "Molar Weight")) r.push_back({Rule::Mineral, 24, 0, read_number(f.Text[16])});
    }
    if (f.Check[3]) op(12, f.comPerm, f.txtValuePerm);
    if (f.Check[2]) op(7, f.comH, f.txtValueH);
    if (f.Check[5] && Holds_Value(f.txtValueElements, "Value")) {
        // Column 14 takes its name from Text[3]. When that is one of these three spellings, the
        // column gets the logarithm and the element operation starts at 15 instead of 14.
        const bool ph = f.Text[3] == "pH" || f.Text[3] == "PH" || f.Text[3] == "ph";
        if (ph) r.push_back({Rule::PH, 14});
        for (std::size_t c = ph ? 15 : 14; c <= 22; ++c)
            op(c, f.comElements, f.txtValueElements);
    }
    // Dropping rules beyond the last column here is what lets Recalculate_Values index the point
    // without a check.
    std::erase_if(r, [&](const Rule& x) { return x.column > count; });
    return r;
}

// Recalculate_Values of one point.
void Recalculate_Values(const std::vector<Rule>& rules, std::vector<float>& Point_Values) {
    // Rules run in list order and change the point in place, so a second rule on a column would
    // see the first one's result.
    for (const Rule& x : rules) {
        float& v = Point_Values[x.column - 1];
        switch (x.kind) {
        case Rule::Operation: v = static_cast<float>(Calculate(x.index, v, x.w)); break;
        // A value of 260 with weight 100 gives 260 x 100 / 1000 / 2600 x 100 = 1.
        case Rule::Mineral: v = static_cast<float>(static_cast<double>(v) * x.w / 1000 / 2600 * 100); break;
        case Rule::PH:
            // Zero stays zero because its logarithm is infinite; 0.0001 becomes 7. A negative
            // value yields NaN, which the writer turns into 0 and counts.
            if (v != 0) v = static_cast<float>(-std::log10(static_cast<double>(v) / 1000));
            break;
        }
    }
}

// A data field: a decimal number, with an optional exponent after E or D, and nothing else.
bool is_number_field(std::string_view t) {
    std::size_t i = 0, digits = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // Characters left over, as in "1.5x", make the field invalid.
    return i == t.size();
}

ByteSet data_delimiters() {
    ByteSet d{};
    // The unsigned loop variable keeps the table index from being negative.
    for (unsigned char c : {' ', '\t', ',', '\r', '\n'})
        d[c] = true;
    return d;
}

// The progress window, moving with the bytes read (per mille).
class Byte_Progress {
public:
    Byte_Progress(const std::string& caption, std::uint64_t size) : size_(size) {
        if (hooks().show_progress_window) hooks().show_progress_window(caption, 0, 1000);
    }
    // Hiding the window in the destructor also covers the refusals thrown while points are read.
    ~Byte_Progress() {
        if (hooks().hide_progress_window) hooks().hide_progress_window();
    }
    void at(std::uint64_t offset) {
        // Offset 1500 of 6000 bytes gives 250; an empty size counts as finished.
        const int value = size_ == 0 ? 1000 : static_cast<int>(offset * 1000 / size_);
        // Most points do not move the per mille value, so the window is called only when it
        // changes.
        if (value == shown_ || !hooks().set_progress_window_value) return;
        shown_ = value;
        hooks().set_progress_window_value(value);
    }

private:
    std::uint64_t size_;
    int shown_ = 0;
};

} // namespace

// "run.tal" gives "run.plt", while "run.plt" gives "run_1.plt", so the output name differs from
// the input. The last four characters are cut whatever they are; a shorter name leaves an empty
// stem.
std::string Tal2plt_Output_Name(const std::string& input) {
    const std::string stem = input.size() >= 4 ? input.substr(0, input.size() - 4) : std::string();
    const bool plt = input.size() >= 3 && equal_nocase(input.substr(input.size() - 3), "plt");
    return stem + (plt ? "_1.plt" : ".plt");
}

// `initial` is the field's placeholder text. A typed zero counts as no value, just like the
// placeholder.
bool Holds_Value(const std::string& text, const std::string& initial) {
    return text != initial && read_number_ignoring_blanks(text) != 0;
}

// An index outside -1 to 3 leaves the value unchanged. Division does not test w; rules_of passes
// on only values other than zero.
double Calculate(int Index, double v, double w) {
    switch (Index) {
    case -1:
    case 0: return v + w;
    case 1: return v - w;
    case 2: return v * w;
    case 3: return v / w;
    default: return v;
    }
}

Tal2plt_Result Rewrite_Tecplot(const Tal2plt_Form& form) {
    const std::string& file = form.Input;
    TextStream in(file);
    if (in.eof()) refuse(62, "The file " + file + " is empty.");
    const std::string title = in.line_input();
    // The header: line 2 always, then every line up to the first one holding "ZONE".
    std::vector<std::string> names;
    if (in.eof()) refuse(62, "The file " + file + " has no line holding ZONE.");
    std::uint64_t line = in.line();
    Get_Parameter(in.line_input(), names, file, line);
    std::string zone;
    for (;;) {
        if (in.eof()) refuse(62, "The file " + file + " has no line holding ZONE.");
        line = in.line();
        std::string l = in.line_input();
        if (l.find("ZONE") != std::string::npos) {
            zone = std::move(l);
            break;
        }
        Get_Parameter(l, names, file, line);
    }
    if (names.empty()) refuse(5, "The header of " + file + " names no variable.");
    Edit_Parameter(form, names);
    const std::vector<Rule> rules = rules_of(form, names.size());

    Byte_Progress progress("Rewriting " + file + ", patience ...", in.size());
    // The output is opened after the header has passed its checks, so a refused header does not
    // touch it.
    StreamOut out(form.Output);
    out.print_line(title);
    std::string variables = "VARIABLES = ";
    for (std::size_t n = 0; n < names.size(); ++n)
        variables += (n ? ",\"" : "\"") + names[n] + "\"";
    out.print_line(variables);
    out.print_line(zone);

    Tal2plt_Result result;
    const ByteSet delimiters = data_delimiters();
    std::vector<float> Point_Values(names.size());
    std::size_t filled = 0;
    std::uint64_t point_line = 0;
    for (;;) {
        // Line ends are delimiters like blanks, so points are formed by counting values: with 5
        // names, a point may spread over several lines.
        const std::string_view token = in.next_token(delimiters);
        if (token.empty()) break;
        // The form is checked before conversion, so a misspelt number is refused here and not
        // taken for one out of range below.
        if (!is_number_field(token))
            refuse(13, "The value \"" + std::string(token) + "\" in " + at_line(file, in.token_line()) +
                           " is not a number.");
        // Kept for the message about an incomplete last point.
        if (filled == 0) point_line = in.token_line();
        double d = 0;
        try {
            d = read_number_ed(token);
        } catch (const RuntimeError&) {
            // The infinity passes through the rules and is normally caught by the finite check
            // when written.
            d = HUGE_VAL; // beyond the double range: not formed
        }
        Point_Values[filled++] = static_cast<float>(d);
        if (filled < Point_Values.size()) continue;
        filled = 0;
        Recalculate_Values(rules, Point_Values);
        for (float v : Point_Values) {
            // Infinite and NaN results are written as 0 and counted one by one, so the columns
            // stay aligned and the caller can report how many were replaced.
            if (!std::isfinite(v)) {
                v = 0;
                ++result.Not_Formed;
            }
            if (v == 0) v = 0; // no "-0"
            char buf[kNumberTextMax + 2];
            // The tab goes before each value, so every data line begins with one.
            buf[0] = '\t';
            out.print_ascii({buf, static_cast<std::size_t>(write_plain_text(buf + 1, v) - buf)});
        }
        out.line();
        ++result.Points;
        progress.at(in.tell().offset);
    }
    // Values left over mean the file ended inside a point; the complete points before it have
    // already been passed to the output.
    if (filled != 0)
        refuse(62, "The last point of " + file + ", from line " + std::to_string(point_line) + ", holds " +
                       std::to_string(filled) + " of " + std::to_string(Point_Values.size()) + " values.");
    out.close();
    return result;
}

} // namespace qx::results
