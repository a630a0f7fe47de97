#pragma once
// Two changes of one model started together, each in its own process: this process passes its
// first look for a change under way, then the other names its journal, looks, finds none and stops
// before its first move; this one names its own journal and looks again. The other then ends its
// change. `first` runs here, `second` in the other process; the steps are told apart through
// Replace_Step_Hook and marker files in `dir`, which are removed again.

#include "common/test_support.h"
#include "platform/change/steps.h"
#include "platform/runtime_error.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace qx::test {

struct TwoChanges {
    std::string first_error;  // the text this process's change raised; empty when it went ahead
    bool second_done = false; // whether the other process's change ended without an error
};

inline TwoChanges run_two_changes_together(const std::filesystem::path& dir,
                                           const std::function<void()>& first,
                                           const std::function<void()>& second) {
    const std::filesystem::path checked = dir / "b_checked", holds = dir / "a_holds", go = dir / "go";
    const auto wait_for = [](const std::filesystem::path& p) {
        for (int i = 0; i < 2000 && !std::filesystem::exists(p); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    static std::function<void(ChangeStep)> on_step;
    static int steps = 0;
    steps = 0;
    Replace_Step_Hook = [](ChangeStep step) {
        on_step(step);
        return 0;
    };
    const pid_t child = ::fork();
    if (child == 0) {
        on_step = [&](ChangeStep) {
            ++steps;
            if (steps == 1) wait_for(checked); // its journal's naming
            if (steps == 2) {                  // after its second look, before its first move
                write_bytes(holds, "");
                wait_for(go);
            }
        };
        int code = 0;
        try {
            second();
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    on_step = [&](ChangeStep) {
        if (++steps == 1) {
            write_bytes(checked, "");
            wait_for(holds);
        }
    };
    TwoChanges result;
    try {
        first();
    } catch (const RuntimeError& e) {
        result.first_error = e.text();
    }
    Replace_Step_Hook = nullptr;
    write_bytes(go, "");
    int status = 0;
    ::waitpid(child, &status, 0);
    result.second_done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (const std::filesystem::path& p : {checked, holds, go})
        std::filesystem::remove(p);
    return result;
}

} // namespace qx::test
