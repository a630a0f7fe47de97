#include "platform/typed_numbers.h"

namespace qx {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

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

bool has_decimal_comma(std::string_view text, bool blanks_dropped) {
    std::string kept;
    if (blanks_dropped) {
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') kept += c;
        text = kept;
    }
    const std::size_t i = leading_number_end(text);
    return i != std::string_view::npos && i + 1 < text.size() && text[i] == ',' && digit(text[i + 1]);
}

std::optional<std::string> decimal_comma_refusal(std::string_view caption, std::string_view text,
                                                 bool blanks_dropped) {
    if (!has_decimal_comma(text, blanks_dropped)) return std::nullopt;
    std::size_t end = caption.size();
    while (end > 0 && (caption[end - 1] == ' ' || caption[end - 1] == ':' || caption[end - 1] == '='))
        --end;
    return std::string(caption.substr(0, end)) + ": \"" + std::string(text) +
           "\" is not a number; use a point as the decimal sign.";
}

} // namespace qx
