#pragma once
// The call stack of the error dialog: procedures of the dialogs register on entry, and the newest
// lines go into every error report. At most 40 lines, entry lines and parameter lines together;
// index 0 is the newest. While the error dialog is shown, registration changes nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace qx::core {

inline constexpr std::size_t kCallStackLines = 40;

// A parameter value as the call stack shows it.
class CallValue {
public:
    struct Empty {};
    struct Null {};
    struct Array {};
    struct Nothing {};
    struct Object {
        std::string type_name;
    };

    CallValue() : v_(Empty{}) {}
    CallValue(Empty) : v_(Empty{}) {}
    CallValue(Null) : v_(Null{}) {}
    CallValue(Array) : v_(Array{}) {}
    CallValue(Nothing) : v_(Nothing{}) {}
    CallValue(Object o) : v_(std::move(o)) {}
    CallValue(bool b) : v_(b) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) CallValue(T i)
        : v_(static_cast<std::int64_t>(i)) {}
    CallValue(float f) : v_(f) {}
    CallValue(double d) : v_(d) {}
    CallValue(std::string s) : v_(std::move(s)) {}
    CallValue(const char* s) : v_(std::string(s)) {}
    CallValue(std::string_view s) : v_(std::string(s)) {}

    // "[ARRAY]", "[NULL]", "[EMPTY]", "[OBJECT:<type>]", "[NOTHING]", or the value's text form
    // (numbers in the program's number form, booleans "True" and "False").
    std::string text() const;

private:
    std::variant<Empty, Null, Array, Nothing, Object, bool, std::int64_t, float, double, std::string> v_;
};

// Adds an entry line at the top: the time (hh:mm:ss), a blank and the signature
// ("[" + module + "] " + the procedure's declaration).
void CallStack(const std::string& ProcSignature);

// Adds the line TAB + name + ":" + TAB + value text directly below the top line. A procedure
// registers its parameters from the last to the first, so they show in declaration order.
void CallStackParam(const std::string& ParamName, const CallValue& Value);

// The lines, newest first, as they stand at this call.
const std::vector<std::string>& Call_Stack_Lines();
void Clear_Call_Stack();

// True while the error dialog is shown.
bool Error_Dialog_Shown();
void Set_Error_Dialog_Shown(bool shown);

// The text before the first NUL character; an empty text when the buffer holds no NUL.
std::string LPSTRToVBString(std::string_view Buffer);

} // namespace qx::core
