#pragma once
// Texts a user types into a number box: those a reader of the leading number would take for another
// number (a decimal comma, a comma before any digit, a point grouping thousands) are refused; the
// others are read as they were before.

#include "platform/scripted_ui.h"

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

// Texts a box, table or question refuses wherever it reads one number as typed, and how the refusal
// goes on after the field and the text: a decimal comma, a thousands separator, both with an
// exponent, a word, and a number beyond the double range.
struct Refused_Number_Text {
    const char* text;
    const char* why;
};

inline constexpr const char* kNotANumber =
    "is not a number; use a point as the decimal sign and no thousands separator.";
inline constexpr const char* kTooLargeForDouble =
    "is too large; it takes numbers from -1.7E+308 to 1.7E+308.";
inline constexpr const char* kTooLargeForSingle = "is too large; it takes numbers from -3.4E+38 to 3.4E+38.";

inline constexpr Refused_Number_Text kRefusedNumberTexts[] = {
    {"12,5", kNotANumber}, {"1.000,5", kNotANumber}, {"1,0E-18", kNotANumber},
    {"abc", kNotANumber},  {"2.650,5", kNotANumber}, {"1e400", kTooLargeForDouble},
};

// A number too long for a field of ten characters of a file, though the very number typed.
inline constexpr const char* kOverLongNumber = "0.000012345678";

// The refusal of `text` by `field`: <field>: "<text>" <why>
inline std::string refusal_of(const std::string& field, const std::string& text, const std::string& why) {
    return field + ": \"" + text + "\" " + why;
}

// True when an error trap spoke: the error dialog, an application error or an escaped run-time error.
inline bool error_trap_shown(const ScriptedUi& ui) {
    for (const ScriptedUi::Call& c : ui.calls)
        if (c.kind == "error" || c.title == "Application Error" || c.text.rfind("Run-time error", 0) == 0)
            return true;
    return false;
}

} // namespace qx::test
