#pragma once
// Every entry from the window system into our code (slot, event handler, timer tick) runs through
// guard_event: EndProgram ends the process at once, without saving; any other escaped error is
// shown as "Run-time error N: text" and the program keeps running. No exception reaches Qt. Each
// entry is a command of its own (command_scope.h).

#include "platform/command_scope.h"
#include "platform/runtime_error.h"

#include <exception>
#include <functional>

namespace qx {

// Shows an error that escaped every trap.
void report_escaped_error(const std::exception* e);
// Ends the process at once (the handler installed by tests, else _Exit).
[[noreturn]] void end_program();
// Tests replace the ending (the handler must not return normally: throw to leave).
void set_end_program_handler(std::function<void()> handler);

template <class F> void guard_event(F&& f) noexcept {
    try {
        try {
            const CommandScope command;
            f();
        } catch (const EndProgram&) {
            end_program();
        } catch (const std::exception& e) {
            report_escaped_error(&e);
        } catch (...) {
            report_escaped_error(nullptr);
        }
    } catch (...) {
        // The report itself failed; nothing may reach the window system.
    }
}

} // namespace qx
