#include "core/errors/call_stack.h"

#include "platform/numbers.h"

#include <array>
#include <ctime>

namespace qx::core {

namespace {

// Lines oldest first in a ring of kCallStackLines slots, so that a registration (every call of a
// registered procedure) drops the oldest line by moving the ring's start, and writes its line into
// a slot whose text it replaces: once the ring has gone round, a registration allocates nothing.
// The newest-first list is built when it is asked for.
struct CallStackState {
    std::array<std::string, kCallStackLines> ring;
    std::size_t first = 0, count = 0;
    std::vector<std::string> newest_first;
    bool shown = false;
    // The entry lines' time text, kept for the second it was made in.
    std::time_t clock_time = -1;
    std::string clock;

    std::size_t slot(std::size_t i) const { return (first + i) % ring.size(); }
    // The slot of a new newest line; the oldest line gives up its slot when the ring is full.
    std::string& push() {
        if (count == ring.size()) {
            first = slot(1);
            return ring[slot(count - 1)];
        }
        ++count;
        return ring[slot(count - 1)];
    }
};

CallStackState& stack() {
    static CallStackState s;
    return s;
}

const std::string& clock_text(CallStackState& s) {
    const std::time_t t = std::time(nullptr);
    if (t == s.clock_time) return s.clock;
    std::tm local{};
    localtime_r(&t, &local);
    auto two = [](int v) {
        return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    };
    s.clock = two(local.tm_hour) + ":" + two(local.tm_min) + ":" + two(local.tm_sec);
    s.clock_time = t;
    return s.clock;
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
    const std::string& clock = clock_text(s);
    std::string& line = s.push();
    line.assign(clock);
    line += ' ';
    line += ProcSignature;
}

void CallStackParam(const std::string& ParamName, const CallValue& Value) {
    CallStackState& s = stack();
    if (s.shown) return;
    std::string& line = s.push();
    line.assign(1, '\t');
    line += ParamName;
    line += ":\t";
    line += Value.text();
    // Directly below the top line: the new line changes places with it.
    if (s.count > 1) line.swap(s.ring[s.slot(s.count - 2)]);
}

const std::vector<std::string>& Call_Stack_Lines() {
    CallStackState& s = stack();
    s.newest_first.resize(s.count);
    for (std::size_t i = 0; i < s.count; ++i)
        s.newest_first[i] = s.ring[s.slot(s.count - 1 - i)];
    return s.newest_first;
}

void Clear_Call_Stack() {
    CallStackState& s = stack();
    s.first = 0;
    s.count = 0;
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
