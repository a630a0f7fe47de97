/*
 * Checks the characters of a typed number and puts the grid type in front of the model
 * description. The two jobs are independent. For the second, one function works out the prefix
 * without changing anything and another stores it.
 */
#include "writer/title_validation.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/ui.h"

#include <string_view>

namespace qx::writer {

bool Value_Validation(const std::string& text, std::int16_t& /*Wrong_Format*/) {
    bool wrong = false;
    ErrorScope err{"Tervan", "Value_Validation", Trap::Leave};
    err.step([&] {
        const std::size_t first = text.find_first_not_of(' ');
        // Empty or all-blank text has nothing to check and counts as correct.
        if (first == std::string::npos) return;
        const std::string_view trimmed =
            std::string_view(text).substr(first, text.find_last_not_of(' ') - first + 1);
        for (const char c : trimmed) {
            const bool allowed =
                c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'e' || c == 'E';
            // The loop goes on after a bad character, so "1a2b" beeps and shows the box twice.
            if (allowed) continue;
            ui().beep();
            ui().message_box("Wrong format. Value has to be a number.", MsgButtons::OK, MsgIcon::Exclamation,
                             "Message");
            wrong = true;
        }
    });
    return wrong;
}

namespace {

struct Orientation_Prefix {
    std::string_view word, prefix;
};

// Indexed by the orientation, so the order of the rows matters.
constexpr Orientation_Prefix kPrefixes[] = {
    {"Horizontal", "Horizontal - "},
    {"Vertical", "Vertical - "},
    {"Cylindrical", "Cylindrical - "},
    {"GHE", "GHE - "},
};

} // namespace

std::string Title_Orientation_Prefix(const std::string& title) {
    const int orientation = core::Data_Status(2, 5);
    if (orientation < 0 || orientation > 3) return {};
    const Orientation_Prefix& p = kPrefixes[orientation];
    // Only the word is compared: "Vertical flow" stays as it is at orientation 1, while "Vertical
    // - A" at orientation 0 becomes "Horizontal - Vertical - A".
    if (std::string_view(title).substr(0, p.word.size()) == p.word) return {};
    return std::string(p.prefix);
}

void Title_Grid_Orientation() {
    ErrorScope err{"Tervan", "Title_Grid_Orientation", Trap::Leave};
    err.step([&] {
        auto& description = core::state().Model_Header.Model_Description;
        const std::string prefix = Title_Orientation_Prefix(description.str());
        if (!prefix.empty()) description = prefix + description.str();
    });
}

} // namespace qx::writer
