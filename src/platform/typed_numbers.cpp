/*
 * Checks numbers typed by a user before they are read, and words the message when one is refused;
 * an empty optional means there is nothing to refuse. Two kinds of check share the helpers. The
 * lenient one looks only at the number a text begins with and refuses it when a comma or point
 * with a digit behind it shows that reading would stop too early, or when its value is beyond the
 * type. The strict one, number_refusal, wants the whole text to be a number. The cell variants
 * take a comma as the decimal sign as well.
 */
#include "platform/typed_numbers.h"

#include "platform/codepage.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"

namespace qx {

namespace {

// Tests ASCII digits only, so the result depends on no locale and a negative char is no special
// case.
bool digit(char c) {
    return c >= '0' && c <= '9';
}

// A "," or "." at `i` with a digit after it.
bool mark_before_digit(std::string_view text, std::size_t i, char mark) {
    return i + 1 < text.size() && text[i] == mark && digit(text[i + 1]);
}

// A caption without its closing colons, equals signs and blanks.
std::string field_name(std::string_view caption) {
    std::size_t end = caption.size();
    while (end > 0 && (caption[end - 1] == ' ' || caption[end - 1] == ':' || caption[end - 1] == '='))
        --end;
    return std::string(caption.substr(0, end));
}

// Caption "Width:" and text "1,5" give: Width: "1,5" is not a number; followed by the advice and a
// full stop.
std::string refusal_text(std::string_view caption, std::string_view text) {
    return field_name(caption) + ": \"" + std::string(text) + "\" is not a number; " + kTypedNumberAdvice +
           ".";
}

// The numbers of each type, as a refusal names them.
const char* range_text(Number_Type type) {
    switch (type) {
    case Number_Type::Integer:
        return "from -32768 to 32767";
    case Number_Type::Long:
        return "from -2147483648 to 2147483647";
    case Number_Type::Single:
        return "from -3.4E+38 to 3.4E+38";
    case Number_Type::Double:
        break;
    }
    return "from -1.7E+308 to 1.7E+308";
}

// True when the number `number` (a text its reader takes) lies beyond the range of `type`.
bool beyond(std::string_view number, Number_Type type) {
    // The readers raise an error for a number they cannot hold, and any such error counts as too
    // large here. That is why the text must already have the form of a number: another fault would
    // be reported as one of size.
    try {
        switch (type) {
        case Number_Type::Single:
            (void)read_single(number);
            return false;
        case Number_Type::Double:
            (void)read_number(number);
            return false;
        case Number_Type::Integer: {
            const double v = read_number(number);
            // The value is compared before any rounding, so 32767.4 is already beyond Integer.
            return v < -32768 || v > 32767;
        }
        case Number_Type::Long: {
            const double v = read_number(number);
            return v < -2147483648.0 || v > 2147483647.0;
        }
        }
    } catch (const RuntimeError&) {
        return true; // beyond the double range
    }
    return false;
}

std::string too_large_text(std::string_view where, std::string_view text, std::string_view range) {
    return field_name(where) + ": \"" + std::string(strip_blanks(text)) +
           "\" is too large; it takes numbers " + std::string(range) + ".";
}

std::string too_large_text(std::string_view where, std::string_view text, Number_Type type) {
    return too_large_text(where, text, std::string_view(range_text(type)));
}

// The refusal of a leading number beyond the range of `type`: the number read from `read` (blanks
// dropped first with `blanks_dropped`), the text named as `shown`.
std::optional<std::string> size_refusal(std::string_view where, std::string_view read, std::string_view shown,
                                        Number_Type type, bool blanks_dropped) {
    // `text` may point into `kept`, which therefore has to live until the end of the function.
    std::string kept;
    std::string_view text = read;
    if (blanks_dropped) {
        for (char c : read)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') kept += c;
        text = kept;
    }
    // Only the leading number is tested, and a text without one is not refused. For Integer "40
    // 000" passes as 40 when blanks count, but is refused as 40000 when they are dropped.
    const std::size_t end = leading_number_end(text);
    if (end == std::string_view::npos || !beyond(text.substr(0, end), type)) return std::nullopt;
    return too_large_text(where, shown, type);
}

bool whole_type(Number_Type type) {
    return type == Number_Type::Integer || type == Number_Type::Long;
}

// Digits grouped by points in threes after one to three digits, with an optional sign: "20.000",
// "-1.000.000".
bool thousands_grouped(std::string_view t) {
    std::size_t i = t.starts_with('+') || t.starts_with('-') ? 1 : 0;
    std::size_t lead = 0;
    while (i < t.size() && digit(t[i]))
        ++i, ++lead;
    if (lead == 0 || lead > 3 || i == t.size()) return false;
    while (i < t.size()) {
        // The length test comes first; it keeps t[i + 3] inside the text.
        if (t.size() - i < 4 || t[i] != '.' || !digit(t[i + 1]) || !digit(t[i + 2]) || !digit(t[i + 3]))
            return false;
        i += 4;
    }
    return true;
}

} // namespace

const char* const kTypedNumberAdvice = "use a point as the decimal sign and no thousands separator";

// Returns the index after the number, counted from the start of the text with its blanks and sign:
// "  -7 mm" gives 4. Digits on either side of the point are enough, so ".5" is a number while "-"
// and "." give npos.
std::size_t leading_number_end(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && digit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && digit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0) return std::string_view::npos;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        // The exponent is tried with an index of its own and taken only when a digit follows;
        // "2em" therefore ends after the 2, and "1.5E+3x" after the 3.
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && digit(text[j])) {
            while (j < n && digit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

bool misread_number(std::string_view text, bool blanks_dropped) {
    std::string kept;
    if (blanks_dropped) {
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') kept += c;
        text = kept;
    }
    // "1,5" ends at the comma and "1.000.000" at the second point, each with a digit behind it, so
    // both are misread. "1.000" is one complete number and "12, 13" has a blank after the comma,
    // so neither is.
    const std::size_t end = leading_number_end(text);
    if (end != std::string_view::npos)
        return mark_before_digit(text, end, ',') || mark_before_digit(text, end, '.');
    // No number before the first mark: a comma in the place of the decimal point.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // A point needs no test here, because a point with a digit after it would have been taken as a
    // number above. A text such as "abc" is not reported either.
    return mark_before_digit(text, i, ',');
}

std::optional<std::string> typed_number_refusal(std::string_view caption, std::string_view text,
                                                bool blanks_dropped) {
    if (!misread_number(text, blanks_dropped)) return std::nullopt;
    return refusal_text(caption, text);
}

std::optional<std::string> input_number_text(std::string_view typed) {
    std::string t(strip_blanks(typed));
    // An empty text comes back as an empty string, not as nullopt, so callers can tell "nothing
    // typed" from "not a number".
    if (t.empty()) return t;
    // The exponent letter is made a capital before the test, and the caller receives the text in
    // that form.
    for (char& c : t)
        if (c == 'e') c = 'E';
    if (!is_number_text(t)) return std::nullopt;
    return t;
}

std::string not_a_number_refusal(std::string_view where, std::string_view text) {
    return refusal_text(where, text);
}

// With commas turned into points "1,5" becomes "1.5" and is accepted, while "1.000,5" becomes
// "1.000.5" and is refused at its second point.
bool misread_cell_number(std::string_view text, bool blanks_dropped) {
    std::string points(text);
    for (char& c : points)
        if (c == ',') c = '.';
    return misread_number(points, blanks_dropped);
}

std::optional<std::string> cell_number_refusal(std::string_view caption, std::string_view text,
                                               bool blanks_dropped) {
    if (!misread_cell_number(text, blanks_dropped)) return std::nullopt;
    return refusal_text(caption, text);
}

std::optional<std::string> number_refusal(std::string_view where, std::string_view typed, Number_Type type) {
    const std::string_view t = strip_blanks(typed);
    // An empty field is not refused here; a caller that needs a number has empty_number_refusal
    // for it.
    if (t.empty()) return std::nullopt;
    const std::optional<std::string> number = input_number_text(t);
    if (!number) return refusal_text(where, t);
    if (whole_type(type)) {
        const std::size_t sign = number->starts_with('+') || number->starts_with('-') ? 1 : 0;
        // Whole types take an optional sign and digits only, so "1E2" is refused for Integer
        // although its value would fit. The order of the tests picks the message: "20.000" gets
        // the advice about separators, "1E10" the range, and "1.5" the remark that it is not
        // whole.
        if (number->find_first_not_of("0123456789", sign) != std::string::npos) {
            if (thousands_grouped(*number)) return refusal_text(where, t);
            // A fraction or an exponent whose value lies beyond the range ("1e400", "1E10") is too
            // large before it is no whole number.
            if (beyond(*number, type)) return too_large_text(where, t, type);
            return field_name(where) + ": \"" + std::string(t) + "\" is not a whole number.";
        }
    }
    if (beyond(*number, type)) return too_large_text(where, t, type);
    return std::nullopt;
}

std::string empty_number_refusal(std::string_view where) {
    return field_name(where) + " is empty; a number is needed there.";
}

std::optional<std::string> number_size_refusal(std::string_view where, std::string_view typed,
                                               Number_Type type, bool blanks_dropped) {
    return size_refusal(where, typed, typed, type, blanks_dropped);
}

// Makes no comparison: the caller has already found the number outside low to high and only needs
// the message, with limits that belong to no Number_Type.
std::string too_large_refusal(std::string_view where, std::string_view text, long long low, long long high) {
    return too_large_text(where, text, "from " + std::to_string(low) + " to " + std::to_string(high));
}

std::optional<std::string> typed_number_refusal(std::string_view caption, std::string_view text,
                                                Number_Type type, bool blanks_dropped) {
    // The form is checked before the size, so "99999,5" for Integer gets the advice about the
    // decimal sign and not the range.
    if (auto refusal = typed_number_refusal(caption, text, blanks_dropped)) return refusal;
    return number_size_refusal(caption, text, type, blanks_dropped);
}

std::optional<std::string> cell_number_refusal(std::string_view caption, std::string_view text,
                                               Number_Type type, bool blanks_dropped) {
    if (auto refusal = cell_number_refusal(caption, text, blanks_dropped)) return refusal;
    std::string points(text);
    for (char& c : points)
        if (c == ',') c = '.';
    // The number is read from the copy with points but quoted as typed: "40000,5" for Integer is
    // tested as 40000.5 and shown with its comma.
    return size_refusal(caption, points, text, type, blanks_dropped);
}

std::optional<std::string> field_width_refusal(std::string_view where, std::string_view text,
                                               std::size_t width) {
    const std::string_view t = strip_blanks(text);
    // The width is compared with the Windows-1252 length, in which "é" takes one byte and not the
    // two of UTF-8. Outer blanks do not count, and a text of exactly `width` bytes fits.
    if (utf8_to_cp1252(std::string(t)).size() <= width) return std::nullopt;
    return field_name(where) + ": \"" + std::string(t) + "\" is too long; its field of the file takes " +
           std::to_string(width) + " characters.";
}

} // namespace qx
