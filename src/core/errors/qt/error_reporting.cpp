#include "core/errors/qt/error_reporting.h"

#include "core/errors/call_stack.h"
#include "core/errors/error_log.h"
#include "core/errors/qt/err_ptnr.h"
#include "platform/error_scope.h"

namespace qx::core {

void Install_Error_Reporters() {
    ErrorReporters& r = error_reporters();
    r.show_error = [](int number, const std::string& module, const std::string& procedure,
                      const std::string& case_text) {
        Show_Error_Message(number, module, procedure, case_text);
    };
    r.on_error = [](const std::string& module, const std::string& procedure, const RuntimeError& e) {
        return OnError(module, procedure, 255, e);
    };
    r.enter = [](const std::string& signature) { CallStack(signature); };
    // The call stack is a record of calls, not a stack that unwinds: leaving removes nothing.
    r.leave = [] {};
}

} // namespace qx::core
