/*
 * Checks two helpers for text the user enters: the character check of a number field and the
 * orientation prefix of the model title. Both work on plain text and shared state, so no model
 * files are needed.
 */
#include "core/core_fixture.h"

#include "core/modelfile/status_table.h"
#include "writer/title_validation.h"

namespace {

using namespace qx;
using namespace qx::writer;
using TitleValidation = qx::test::CoreFixture;

// Only the characters are checked, not the form of the number, so "1.2.3", "--" and an empty text
// pass. Blanks are accepted at the ends but not inside.
TEST_F(TitleValidation, ValueValidationWarnsOncePerWrongCharacter) {
    const struct {
        const char* text;
        int messages;
    } cases[] = {
        {"12.5", 0}, {"  -3  ", 0}, {"1e-5", 0}, {"+.5E3", 0}, {"1.2.3", 0}, {"--", 0},  {"e", 0},
        {"", 0},     {"   ", 0},    {"3,5", 1},  {"1 000", 1}, {"abc", 3},   {"1d5", 1},
    };
    for (const auto& c : cases) {
        ui.calls.clear();
        // An arbitrary value that shows the flag is left as it was.
        std::int16_t flag = 7;
        EXPECT_EQ(Value_Validation(c.text, flag), c.messages > 0) << c.text;
        EXPECT_EQ(flag, 7);
        ASSERT_EQ(static_cast<int>(ui.messages().size()), c.messages) << c.text;
        EXPECT_EQ(ui.beeps(), c.messages);
        if (c.messages) {
            EXPECT_EQ(ui.messages()[0], "Wrong format. Value has to be a number.");
            EXPECT_EQ(ui.of_kind("message")[0].title, "Message");
            EXPECT_EQ(ui.of_kind("message")[0].icon, MsgIcon::Exclamation);
        }
    }
}

TEST_F(TitleValidation, TitleGetsTheOrientationsPrefixOnce) {
    auto& d = core::state().Model_Header.Model_Description;
    // Drops the padding of the fixed-length title. An all-blank title gives an empty text, because
    // npos + 1 wraps to 0.
    auto title = [&] { return d.str().substr(0, d.str().find_last_not_of(' ') + 1); };
    // A title that already starts with the orientation's word is left alone, even without the
    // dash, but case matters. Another orientation's prefix is kept behind the new one.
    const struct {
        int orientation;
        const char* before;
        const char* after;
    } cases[] = {
        {0, "Horizontal model A", "Horizontal model A"},
        {0, "Model A", "Horizontal - Model A"},
        {1, "Horizontal - Model A", "Vertical - Horizontal - Model A"},
        {0, "horizontal model", "Horizontal - horizontal model"},
        {2, "x", "Cylindrical - x"},
        {3, "GHEX field", "GHEX field"},
        {3, "Field", "GHE - Field"},
        {4, "Field", "Field"},
        {-1, "Field", "Field"},
    };
    for (const auto& c : cases) {
        core::Data_Status(2, 5) = static_cast<std::int16_t>(c.orientation);
        d = c.before;
        Title_Grid_Orientation();
        EXPECT_EQ(title(), c.after) << c.before;
        EXPECT_EQ(d.str().size(), 132u);
    }
    core::Data_Status(2, 5) = 0;
    d = std::string(132, 'x');
    Title_Grid_Orientation();
    // The prefix takes 13 of the 132 characters, so the last 13 of the old title are cut off.
    EXPECT_EQ(d.str(), "Horizontal - " + std::string(119, 'x'));
}

} // namespace
