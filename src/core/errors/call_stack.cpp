#include "core/errors/call_stack.h"

#include "platform/numbers.h"

#include <ctime>
#include <deque>
#include <utility>

namespace qx::core {

namespace {

// Lines oldest first, so that a registration (every call of a registered procedure) adds and drops
// lines at the ends only; the newest-first list is built when it is asked for.
struct CallStackState {
    std::deque<std::string> lines;
    std::vector<std::string> newest_first;
    bool shown = false;
};

CallStackState& stack() {
    static CallStackState s;
    return s;
}

std::string clock_text() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    auto two = [](int v) {
        return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    };
    return two(local.tm_hour) + ":" + two(local.tm_min) + ":" + two(local.tm_sec);
}

void cap(std::deque<std::string>& lines) {
    while (lines.size() > kCallStackLines)
        lines.pop_front();
}

} // namespace

std::string CallValue::text() const {
    struct Visit {
        std::string operator()(Empty) const { return "[EMPTY]"; }
        std::string operator()(Null) const { return "[NULL]"; }
        std::string operator()(Array) const { return "[ARRAY]"; }
        std::string operator()(Nothing) const { return "[NOTHING]"; }
        std::string operator()(const Object& o) const { return "[OBJECT:" + o.type_name + "]"; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::int64_t i) const { return short_text(i); }
        std::string operator()(float f) const { return short_text(f); }
        std::string operator()(double d) const { return short_text(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visit{}, v_);
}

void CallStack(const std::string& ProcSignature) {
    CallStackState& s = stack();
    if (s.shown) return;
    s.lines.push_back(clock_text() + " " + ProcSignature);
    cap(s.lines);
}

void CallStackParam(const std::string& ParamName, const CallValue& Value) {
    CallStackState& s = stack();
    if (s.shown) return;
    std::string line = "\t" + ParamName + ":\t" + Value.text();
    s.lines.insert(s.lines.end() - (s.lines.empty() ? 0 : 1), std::move(line));
    cap(s.lines);
}

const std::vector<std::string>& Call_Stack_Lines() {
    CallStackState& s = stack();
    s.newest_first.assign(s.lines.rbegin(), s.lines.rend());
    return s.newest_first;
}

void Clear_Call_Stack() {
    stack().lines.clear();
}

bool Error_Dialog_Shown() {
    return stack().shown;
}

void Set_Error_Dialog_Shown(bool shown) {
    stack().shown = shown;
}

std::string LPSTRToVBString(std::string_view Buffer) {
    const auto nul = Buffer.find('\0');
    if (nul == std::string_view::npos) return {};
    return std::string(Buffer.substr(0, nul));
}

} // namespace qx::core
