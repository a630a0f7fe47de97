#pragma once
// Texts a user types into a number box: those a reader of the leading number would take for another
// number (a decimal comma, a comma before any digit, a point grouping thousands) are refused; the
// others are read as they were before.

#include <optional>
#include <string>

namespace qx::test {

struct Typed_Number_Text {
    const char* text;
    std::optional<float> value; // nothing: refused with the typed-number message
};

inline constexpr Typed_Number_Text kTypedNumberTexts[] = {
    {",5", std::nullopt},
    {"-,5", std::nullopt},
    {"1.000.5", std::nullopt},
    {"1.000.000", std::nullopt},
    {"50,5", std::nullopt},
    {"1.000,5", std::nullopt},
    {"0.5", 0.5f},
    {"-0.5", -0.5f},
    {"1e3", 1000.0f},
    {"1O", 1.0f},
    {".5", 0.5f},
    {"-.5", -0.5f},
    {" 7 ", 7.0f},
    {"12.5", 12.5f},
    {"1e-3", 0.001f},
};

// The refusal of `text` in the box `caption` (its closing colon dropped).
inline std::string typed_number_message(const std::string& caption, const std::string& text) {
    return caption + ": \"" + text +
           "\" is not a number; use a point as the decimal sign and no thousands separator.";
}

} // namespace qx::test
