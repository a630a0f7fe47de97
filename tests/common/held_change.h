#pragma once
// A change made by another program, held in the middle: `body` runs in a child process, which stops
// just before the first change step at which `hold_at` holds and waits there until the test lets it
// go on (its change then ends as it would) or kills it (a program that stopped there).

#include "platform/change/steps.h"
#include "platform/runtime_error.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace qx::test {

// Holds before the step that follows `n` renames (a change's journal taking its name is the first).
inline std::function<bool(ChangeStep)> after_renames(int n) {
    return [n, renames = 0](ChangeStep s) mutable { return s == ChangeStep::Rename && ++renames == n + 1; };
}

class HeldChange {
public:
    HeldChange(const std::function<bool(ChangeStep)>& hold_at, const std::function<void()>& body) {
        int reached[2], go[2];
        if (::pipe(reached) != 0 || ::pipe(go) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(reached[0]);
            ::close(go[1]);
            static std::function<bool(ChangeStep)> hold;
            static int reached_fd = -1, go_fd = -1;
            static bool done = false;
            hold = hold_at;
            reached_fd = reached[1];
            go_fd = go[0];
            Replace_Step_Hook = [](ChangeStep step) {
                if (done || !hold(step)) return 0;
                done = true;
                char c = 1;
                (void)!::write(reached_fd, &c, 1);
                (void)!::read(go_fd, &c, 1);
                return 0;
            };
            int code = 0;
            try {
                body();
            } catch (const RuntimeError&) {
                code = 1;
            } catch (...) {
                code = 2;
            }
            ::_exit(code);
        }
        ::close(reached[1]);
        ::close(go[0]);
        go_ = go[1];
        // Held, or ended without reaching the step.
        pollfd p{reached[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) == 1) {
            char c = 0;
            held_ = ::read(reached[0], &c, 1) == 1;
        }
        ::close(reached[0]);
    }
    ~HeldChange() {
        if (pid_ > 0 && !ended_) kill();
        if (go_ >= 0) ::close(go_);
    }
    HeldChange(const HeldChange&) = delete;
    HeldChange& operator=(const HeldChange&) = delete;

    // Whether the child stopped before the step.
    bool held() const { return held_; }
    // Lets the child's change go on to its end; whether it ended without an error.
    bool let_go() {
        char c = 1;
        (void)!::write(go_, &c, 1);
        return wait_end() == 0;
    }
    // Kills the child where it is held.
    void kill() {
        ::kill(pid_, SIGKILL);
        wait_end();
    }

private:
    int wait_end() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false, ended_ = false;
};

} // namespace qx::test
