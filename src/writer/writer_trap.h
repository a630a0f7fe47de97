#pragma once
// The error traps of the simulator input writers. Every error a writer reports marks the current
// generation run as failed (Input_Error), so a run never ends as a success after an error.

#include "platform/error_scope.h"

#include <string>
#include <vector>

namespace qx::writer {

// Reports the error with Show_Error_Message (its own text, when it has one beyond the standard
// text, as the case text) and sets Input_Error.
void Report_Input_Error(const RuntimeError& e, const std::string& module, const std::string& procedure);

// An error trap that reports a failing step and goes on with the next one (or leaves, for
// Trap::Leave), setting Input_Error for every report.
class Writer_Trap {
public:
    Writer_Trap(std::string module, std::string procedure, Trap style = Trap::Next)
        : module_(std::move(module)), procedure_(std::move(procedure)), style_(style) {}

    // Runs `f`; true when it ended normally.
    template <class F> bool step(F&& f) {
        if (left_) return false;
        try {
            f();
            return true;
        } catch (const EndProgram&) {
            throw;
        } catch (const std::exception& e) {
            Report_Input_Error(as_runtime_error(e), module_, procedure_);
            failed_ = true;
            if (style_ == Trap::Leave) left_ = true;
            return false;
        }
    }
    bool left() const { return left_; }
    bool failed() const { return failed_; }

private:
    std::string module_, procedure_;
    Trap style_;
    bool left_ = false;
    bool failed_ = false;
};

// While it lives, every error report made through the error reporters marks the generation run
// as failed, also the reports of the database readers' own traps, which know nothing of the run.
class Reports_Fail_Run {
public:
    Reports_Fail_Run();
    ~Reports_Fail_Run();
    Reports_Fail_Run(const Reports_Fail_Run&) = delete;
    Reports_Fail_Run& operator=(const Reports_Fail_Run&) = delete;

private:
    ErrorReporters saved_;
};

// Sections of the keyword file whose writers are not built yet. A stand-in writes its key lines and
// records "<key> is not written yet" (in error.log too) and sets Input_Error, so an incomplete file
// is never reported as created.
void Report_Not_Written(const std::string& key, const std::string& procedure);
// The reports of the current run, in order; cleared when a run starts.
std::vector<std::string>& Not_Written_Reports();
// Tests only: while off, the stand-ins write their key lines without a report, so that a test
// reaches the outcome of a complete run. On by default.
void Set_Stand_In_Reports(bool on);

} // namespace qx::writer
