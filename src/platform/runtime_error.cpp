/*
 * Gives failures one numbered form: a number plus a message. An error raised by number alone takes
 * its text from the table in error_text, while the two-argument forms carry the caller's own text.
 * error_number_for turns system error codes into these numbers, and as_runtime_error does the same
 * for a caught exception.
 */
#include "platform/runtime_error.h"

#include <cerrno>
#include <new>

namespace qx {

const char* error_text(int number) {
    switch (number) {
    case 3:
        return "Return without GoSub";
    case 5:
        return "Invalid procedure call or argument";
    case 6:
        return "Overflow";
    case 7:
        return "Out of memory";
    case 9:
        return "Subscript out of range";
    case 10:
        return "This array is fixed or temporarily locked";
    case 11:
        return "Division by zero";
    case 13:
        return "Type mismatch";
    case 14:
        return "Out of string space";
    case 28:
        return "Out of stack space";
    case 35:
        return "Sub or Function not defined";
    case 48:
        return "Error in loading DLL";
    case 51:
        return "Internal error";
    case 52:
        return "Bad file name or number";
    case 53:
        return "File not found";
    case 54:
        return "Bad file mode";
    case 55:
        return "File already open";
    case 57:
        return "Device I/O error";
    case 58:
        return "File already exists";
    case 59:
        return "Bad record length";
    case 61:
        return "Disk full";
    case 62:
        return "Input past end of file";
    case 63:
        return "Bad record number";
    case 67:
        return "Too many files";
    case 68:
        return "Device unavailable";
    case 70:
        return "Permission denied";
    case 71:
        return "Disk not ready";
    case 74:
        return "Can't rename with different drive";
    case 75:
        return "Path/File access error";
    case 76:
        return "Path not found";
    case 91:
        return "Object variable or With block variable not set";
    case 94:
        return "Invalid use of Null";
    case 481:
        return "Invalid picture";
    default:
        return "Application-defined or object-defined error";
    }
}

RuntimeError::RuntimeError(int number) : number_(number), text_(error_text(number)) {}
RuntimeError::RuntimeError(int number, std::string text) : number_(number), text_(std::move(text)) {}

void raise(int number) {
    throw RuntimeError(number);
}
void raise(int number, std::string text) {
    throw RuntimeError(number, std::move(text));
}

int error_number_for(std::error_code ec, int fallback) {
    // Another category may use the same integers with other meanings, so its value is not compared
    // with the errno constants: an error from a library's own category that happens to equal
    // ENOENT gives the fallback, not 53.
    if (ec.category() != std::generic_category() && ec.category() != std::system_category()) return fallback;
    switch (ec.value()) {
    case ENOENT:
        return 53;
    case ENOTDIR:
        return 76;
    case EACCES:
    case EPERM:
    case EROFS:
        return 70;
    case ENOSPC:
    case EDQUOT:
        return 61;
    case EIO:
        return 57;
    case EMFILE:
    case ENFILE:
        return 67;
    case ENAMETOOLONG:
    case EINVAL:
        return 52;
    default:
        return fallback;
    }
}

RuntimeError as_runtime_error(const std::exception& e) {
    // The copy is a plain RuntimeError. A Refusal keeps its number and text here but loses its
    // type, so a caller that treats refusals differently must test for them before this call.
    if (auto* r = dynamic_cast<const RuntimeError*>(&e)) return *r;
    if (dynamic_cast<const std::bad_alloc*>(&e)) return RuntimeError(7);
    // The text is copied into the result, which therefore stays valid after the caught exception
    // is gone.
    return RuntimeError(5, e.what());
}

} // namespace qx
