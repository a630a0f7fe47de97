/*
 * Marks the run as failed through Input_Error when an error is reported. Writer_Trap's steps come
 * here through Report_Input_Error, while Reports_Fail_Run wraps the shared reporters to cover
 * other traps. Report_Not_Written sets the same flag and also fills a list and the log.
 */
#include "writer/writer_trap.h"

#include "core/errors/error_log.h"
#include "core/state/state.h"

namespace qx::writer {

void Report_Input_Error(const RuntimeError& e, const std::string& module, const std::string& procedure) {
    // The standard text is dropped, so only wording that adds to the error number is passed on.
    const std::string own = e.text() == error_text(e.number()) ? std::string() : e.text();
    error_reporters().show_error(e.number(), module, procedure, own);
    core::state().Input_Error = -1;
}

Reports_Fail_Run::Reports_Fail_Run() : saved_(error_reporters()) {
    ErrorReporters& r = error_reporters();
    // Calls the captured copy of the old handler; going through error_reporters() here would call
    // this wrapper again without end.
    r.show_error = [show = saved_.show_error](int number, const std::string& module,
                                              const std::string& procedure, const std::string& case_text) {
        core::state().Input_Error = -1;
        show(number, module, procedure, case_text);
    };
    r.on_error = [ask = saved_.on_error](const std::string& module, const std::string& procedure,
                                         const RuntimeError& e) {
        core::state().Input_Error = -1;
        return ask(module, procedure, e);
    };
}

Reports_Fail_Run::~Reports_Fail_Run() {
    // Puts back the whole set, so nested objects must end in reverse order.
    error_reporters() = saved_;
}

std::vector<std::string>& Not_Written_Reports() {
    static std::vector<std::string> reports;
    return reports;
}

namespace {
bool& stand_in_reports() {
    static bool on = true;
    return on;
}
} // namespace

void Set_Stand_In_Reports(bool on) {
    stand_in_reports() = on;
}

void Report_Not_Written(const std::string& key, const std::string& procedure) {
    if (!stand_in_reports()) return;
    const std::string text = key + " is not written yet";
    Not_Written_Reports().push_back(text);
    core::state().Input_Error = -1;
    // The list and the flag are already set, so a failed log write does not undo the report.
    try {
        core::Write_Log_Safely(core::Error_Log_Folder(), "error.log",
                               core::Error_Log_Line(0, "Tervan", procedure, text), false);
    } catch (const std::exception&) {
    }
}

} // namespace qx::writer
