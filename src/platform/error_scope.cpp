/*
 * Carries out what a trap does with an error that a step raised. ErrorScope::step hands the error
 * to handle, which records it, reports it as the style asks and answers whether the step runs
 * again; left_ makes later steps do nothing. Reports go through one set of replaceable functions
 * shared by all scopes, which at first use ui(). A Dialog scope also registers its procedure for
 * as long as it lives.
 */
#include "platform/error_scope.h"

#include "platform/ui.h"

namespace qx {

std::string application_error_text(int number, const std::string& module, const std::string& procedure,
                                   const std::string& case_text) {
    std::string text = "module: " + module + "\r\nfunction: " + procedure + "\r\n";
    if (number == 0)
        text += "\r\n0: case error";
    else
        text += "\r\n" + std::to_string(number) + ": " + error_text(number);
    if (!case_text.empty()) text += "\r\ncase variable: " + case_text;
    return text;
}

std::string error_case_text(const RuntimeError& e) {
    // The catalogue text already stands in the message beside the number, so repeating it as the
    // case text would show it twice.
    return e.text() == error_text(e.number()) ? std::string() : e.text();
}

namespace {

ErrorReporters defaults() {
    ErrorReporters r;
    r.show_error = [](int number, const std::string& module, const std::string& procedure,
                      const std::string& case_text) {
        ui().message_box(application_error_text(number, module, procedure, case_text), MsgButtons::OK,
                         MsgIcon::Critical, "Application Error");
    };
    r.on_error = [](const std::string& module, const std::string& procedure, const RuntimeError& e) {
        return ui().error_answer(module, procedure, e);
    };
    // Empty functions rather than unset ones, because scopes call them without a test and an unset
    // std::function throws when called.
    r.enter = [](const std::string&) {};
    r.leave = [] {};
    return r;
}

ErrorReporters& reporters() {
    static ErrorReporters r = defaults();
    return r;
}

} // namespace

ErrorReporters& error_reporters() {
    return reporters();
}
void reset_error_reporters() {
    // Assigns into the same object, so references handed out by error_reporters() stay valid.
    reporters() = defaults();
}

ErrorScope::ErrorScope(std::string module, std::string procedure, Trap style, std::string signature)
    : module_(std::move(module)), procedure_(std::move(procedure)), style_(style) {
    if (style_ == Trap::Dialog) {
        // A declaration that already names its module ("[PHREEQC] Function ...") is registered
        // as it stands; a bare one gets "[module] " before it.
        const std::string& declaration = signature.empty() ? procedure_ : signature;
        error_reporters().enter(declaration.starts_with('[') ? declaration
                                                             : "[" + module_ + "] " + declaration);
        // Set only once enter has returned, so leave is called only for a registration that was
        // made.
        registered_ = true;
    }
}

ErrorScope::~ErrorScope() {
    if (registered_) {
        // An exception leaving a destructor would end the program.
        try {
            error_reporters().leave();
        } catch (...) {
        }
    }
}

bool ErrorScope::handle(const RuntimeError& e, bool refusal) {
    // Recorded before any report, so error() and failed() tell of it under Quiet too. A later
    // successful run does not clear it.
    error_ = e;
    auto report = [&] {
        if (refusal)
            ui().message_box(e.text(), MsgButtons::OK, MsgIcon::Exclamation);
        else
            error_reporters().show_error(e.number(), module_, procedure_, error_case_text(e));
    };
    switch (style_) {
    case Trap::Quiet:
        return false;
    case Trap::Next:
        report();
        return false;
    case Trap::Leave:
        report();
        left_ = true;
        return false;
    case Trap::Dialog:
        // A refusal has nothing to retry or pass over: it is shown and the procedure left.
        if (refusal) {
            report();
            left_ = true;
            return false;
        }
        switch (error_reporters().on_error(module_, procedure_, e)) {
        case 0:
            return true;
        case 1:
            return false;
        case 3:
            // Thrown from inside step's handler, so that step does not catch it; an enclosing step
            // passes it on.
            throw EndProgram();
        // Leaving is the answer for 2 and for any number not listed above.
        default:
            left_ = true;
            return false;
        }
    }
    return false;
}

} // namespace qx
