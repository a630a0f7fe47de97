#include "platform/typed_numbers.h"

#include "platform/point_numbers.h"
#include "platform/text_units.h"

namespace qx {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// A "," or "." at `i` with a digit after it.
bool mark_before_digit(std::string_view text, std::size_t i, char mark) {
    return i + 1 < text.size() && text[i] == mark && digit(text[i + 1]);
}

std::string refusal_text(std::string_view caption, std::string_view text) {
    std::size_t end = caption.size();
    while (end > 0 && (caption[end - 1] == ' ' || caption[end - 1] == ':' || caption[end - 1] == '='))
        --end;
    return std::string(caption.substr(0, end)) + ": \"" + std::string(text) + "\" is not a number; " +
           kTypedNumberAdvice + ".";
}

} // namespace

const char* const kTypedNumberAdvice = "use a point as the decimal sign and no thousands separator";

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
    const std::size_t end = leading_number_end(text);
    if (end != std::string_view::npos)
        return mark_before_digit(text, end, ',') || mark_before_digit(text, end, '.');
    // No number before the first mark: a comma in the place of the decimal point.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return mark_before_digit(text, i, ',');
}

std::optional<std::string> typed_number_refusal(std::string_view caption, std::string_view text,
                                                bool blanks_dropped) {
    if (!misread_number(text, blanks_dropped)) return std::nullopt;
    return refusal_text(caption, text);
}

std::optional<std::string> input_number_text(std::string_view typed) {
    std::string t(strip_blanks(typed));
    if (t.empty()) return t;
    for (char& c : t)
        if (c == 'e') c = 'E';
    if (!is_number_text(t)) return std::nullopt;
    return t;
}

std::string not_a_number_refusal(std::string_view where, std::string_view text) {
    return refusal_text(where, text);
}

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

} // namespace qx
