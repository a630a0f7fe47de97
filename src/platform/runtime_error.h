#pragma once
// Run-time errors as the original run time raised them: a number and its message text.

#include <exception>
#include <string>
#include <system_error>

namespace qx {

// The standard message text of a run-time error number ("Application-defined or object-defined
// error" for numbers outside the catalogue).
const char* error_text(int number);

class RuntimeError : public std::exception {
public:
    explicit RuntimeError(int number);
    RuntimeError(int number, std::string text);

    int number() const noexcept { return number_; }
    const std::string& text() const noexcept { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    int number_;
    std::string text_;
};

// A refusal worded for the user ("The value of Perm for zone 3 is longer than its field of 20
// characters."): a trap that reports shows its text alone, with the exclamation icon and the
// application's title, in place of the application error message.
class Refusal : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

// Thrown when the user chooses to end the program from the error dialog; ends the process at the
// next entry from the window system, without saving anything.
class EndProgram : public std::exception {
public:
    const char* what() const noexcept override { return "End program"; }
};

[[noreturn]] void raise(int number);
[[noreturn]] void raise(int number, std::string text);

// Maps a system error to the run-time error the original statement would have raised:
// missing file 53, missing folder 76, no permission 70, disk full 61; anything else `fallback`.
int error_number_for(std::error_code ec, int fallback = 75);

// The run-time error an escaped exception stands for (RuntimeError as is, bad_alloc 7, others 5).
RuntimeError as_runtime_error(const std::exception& e);

} // namespace qx
