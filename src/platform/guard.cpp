/*
 * Shows errors that escaped an entry in a message box and ends the process, first calling a
 * replaceable handler kept in one function-local static.
 */
#include "platform/guard.h"

#include "platform/model_lock.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <cstdio>
#include <cstdlib>

namespace qx {

namespace {
std::function<void()>& end_handler() {
    static std::function<void()> h;
    return h;
}
} // namespace

void report_escaped_error(const std::exception* e) {
    // Null stands for a thrown object that is no std::exception, shown as error 51.
    RuntimeError err = e ? as_runtime_error(*e) : RuntimeError(51);
    ui().message_box("Run-time error " + std::to_string(err.number()) + ": " + err.text(), MsgButtons::OK,
                     MsgIcon::Critical);
}

void end_program() {
    if (end_handler()) end_handler()();
    // _Exit flushes no stdio buffers and runs no destructors, so the flush and the lock's release
    // must come before it; a handler that throws skips all three.
    std::fflush(nullptr);
    release_model_lock(); // the open model's lock file goes with the program
    std::_Exit(0);
}

void set_end_program_handler(std::function<void()> handler) {
    end_handler() = std::move(handler);
}

} // namespace qx
