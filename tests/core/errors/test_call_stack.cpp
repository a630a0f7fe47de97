/*
 * Tests the record of calls that error reports print. New entries go to the front, parameter lines
 * sit directly below their entry, and the list is held at forty lines. List and dialog flag
 * outlive a test, so the fixture clears both before it starts.
 */
#include "core/errors/call_stack.h"

#include <gtest/gtest.h>

#include <regex>

namespace qx::core {
namespace {

struct CallStackTest : ::testing::Test {
    void SetUp() override {
        Clear_Call_Stack();
        Set_Error_Dialog_Shown(false);
    }
    void TearDown() override { Set_Error_Dialog_Shown(false); }
};

TEST_F(CallStackTest, EntryLineCarriesTheTimeAndParametersFollowInDeclarationOrder) {
    CallStack("[About_KDWIN] Public Function GetKeyValue(KeyRoot As Long, KeyName As String)");
    CallStackParam("KeyName", "SOFTWARE");
    // KeyName is registered first but ends up below KeyRoot, because the order comes from the
    // signature text.
    CallStackParam("KeyRoot", 42);
    const auto& lines = Call_Stack_Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"([0-2]\d:[0-5]\d:[0-5]\d \[About_KDWIN\] Public .*)")))
        << lines[0];
    EXPECT_EQ(lines[1], "\tKeyRoot:\t42");
    EXPECT_EQ(lines[2], "\tKeyName:\tSOFTWARE");
}

TEST_F(CallStackTest, KeepsTheNewestFortyLinesCountingParameterLines) {
    // P1 is pushed out by the forty-first entry.
    for (int i = 1; i <= 41; ++i)
        CallStack("[M] Sub P" + std::to_string(i) + "()");
    ASSERT_EQ(Call_Stack_Lines().size(), 40u);
    EXPECT_NE(Call_Stack_Lines().front().find("P41()"), std::string::npos);
    EXPECT_NE(Call_Stack_Lines().back().find("P2()"), std::string::npos);

    // The parameter goes in at index 1, below P41, and costs the oldest line, P2.
    CallStackParam("X", 1);
    ASSERT_EQ(Call_Stack_Lines().size(), 40u);
    EXPECT_EQ(Call_Stack_Lines()[1], "\tX:\t1");
    EXPECT_NE(Call_Stack_Lines().back().find("P3()"), std::string::npos);
}

TEST_F(CallStackTest, ValueTexts) {
    struct Case {
        CallValue value;
        std::string text;
    } cases[] = {
        {CallValue::Empty{}, "[EMPTY]"},
        {CallValue::Null{}, "[NULL]"},
        {CallValue::Array{}, "[ARRAY]"},
        {CallValue::Nothing{}, "[NOTHING]"},
        {CallValue::Object{"TextBox"}, "[OBJECT:TextBox]"},
        {2.5, "2.5"},
        {2.5f, "2.5"},
        {std::int16_t{-3}, "-3"},
        {true, "True"},
        {"c:/models", "c:/models"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.text(), c.text);
}

TEST_F(CallStackTest, RegistrationWhileTheDialogIsShownChangesNothing) {
    CallStack("[M] Sub A()");
    // From here on both kinds of registration are dropped, so the count stays at one.
    Set_Error_Dialog_Shown(true);
    CallStack("[M] Sub B()");
    CallStackParam("X", 1);
    EXPECT_EQ(Call_Stack_Lines().size(), 1u);
}

TEST(LPSTRToVBString, CutsAtTheFirstNul) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs; a plain literal would already end at the first one
    // when turned into a string.
    EXPECT_EQ(LPSTRToVBString("Service Pack 3\0\0junk"s), "Service Pack 3");
    EXPECT_EQ(LPSTRToVBString("\0abc"s), "");
    EXPECT_EQ(LPSTRToVBString("no terminator"), "");
}

} // namespace
} // namespace qx::core
