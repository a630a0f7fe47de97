#pragma once
// Error traps, step by step. A procedure with a trap opens an ErrorScope with its module and
// procedure names and its style, and runs each statement whose failure it handles as a step:
//
//     ErrorScope err{"Heat", "OK_Click", Trap::Dialog};
//     err.step([&] { read_typ(lines); });
//     err.step([&] { write_mco(zones); });
//     if (err.left()) return;
//
// Styles: Next reports the error (the "Application Error" message, with the error's own text as
// its case text when it carries one) and goes on with the next step; Leave reports it and leaves
// (every later step is skipped); Dialog asks through the error dialog: 0 runs the step again, 1
// goes on, 2 leaves, 3 ends the program (EndProgram); Quiet goes on without a word. A Refusal is
// shown by its text alone (exclamation icon, application title); the Dialog style then leaves.

#include "platform/runtime_error.h"

#include <functional>
#include <optional>
#include <string>

namespace qx {

enum class Trap { Next, Leave, Dialog, Quiet };

// Where the traps report. The error services install their own; the defaults show a plain message
// box through the Ui and take the Ui's answer.
struct ErrorReporters {
    // First style: number, module, procedure, case text.
    std::function<void(int, const std::string&, const std::string&, const std::string&)> show_error;
    // Second style: module, procedure, error; returns 0 retry, 1 next, 2 leave, 3 end.
    std::function<int(const std::string&, const std::string&, const RuntimeError&)> on_error;
    // A procedure of the second style registers on entry ("[module] declaration") and leaves.
    std::function<void(const std::string&)> enter;
    std::function<void()> leave;
};

ErrorReporters& error_reporters();
// Puts the default reporters back (tests).
void reset_error_reporters();

// The default first-style message: "module: M", "function: P", an empty line, "N: text".
std::string application_error_text(int number, const std::string& module, const std::string& procedure,
                                   const std::string& case_text);

// The case text a first-style trap passes on for an error: the error's own text when it says more
// than the catalogue text of its number (which key, which file, which character), else empty.
std::string error_case_text(const RuntimeError& e);

class ErrorScope {
public:
    // `signature` is the procedure's declaration, registered by the Dialog style as
    // "[module] declaration" (the procedure name when empty); a declaration that begins with "["
    // already names its module and is registered as it stands.
    ErrorScope(std::string module, std::string procedure, Trap style, std::string signature = {});
    ~ErrorScope();
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

    template <class F> void step(F&& f) {
        while (!left_) {
            try {
                f();
                return;
            } catch (const EndProgram&) {
                throw;
            } catch (const std::exception& e) {
                if (!handle(as_runtime_error(e), dynamic_cast<const Refusal*>(&e) != nullptr)) return;
            }
        }
    }

    // True once a trap left the procedure: later steps do nothing.
    bool left() const { return left_; }
    // The last error a step raised, if any.
    const std::optional<RuntimeError>& error() const { return error_; }
    bool failed() const { return error_.has_value(); }

private:
    // Reacts to the error; true when the step is to run again.
    bool handle(const RuntimeError& e, bool refusal);

    std::string module_, procedure_;
    Trap style_;
    bool left_ = false;
    bool registered_ = false;
    std::optional<RuntimeError> error_;
};

} // namespace qx
