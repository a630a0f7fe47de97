#pragma once
// A change killed before each of its steps in turn, its files opened after every kill: each opening
// must find them all old or all new.

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <type_traits>

namespace qx::test {

// Which steps a kill loop kills before: `first`, then every `every`th after it, until the change
// ends before the step it would be killed at, or up to `last` where that is not 0. Reaching step
// `most` fails the test.
struct KillSteps {
    int first = 1, last = 0, every = 1, most = 150;
};

// What one run of the change and the opening after it left.
template <class Files> struct KillRun {
    bool killed = false;        // whether the run was killed before its step
    std::optional<Files> files; // what the opening found; none where it refused (the caller says so)
};

// What the openings of a kill loop found.
struct KillCounts {
    int kills = 0;                      // the runs killed
    int old_seen = 0, new_seen = 0;     // the openings that found all old, all new files
    int old_killed = 0, new_killed = 0; // the same, of the runs killed only
    bool ended = false;                 // the last run ended before the step it would be killed at
};

// Kills a change at the steps `at` gives. `run(step, r)` runs the change on fresh files in a program
// killed before that step, opens them and fills `r`; every opening that gives files must give
// `old_files` or `new_files`. A fatal failure in `run` ends the loop.
template <class Files, class Run>
KillCounts kill_at_every_step(const Files& old_files, const Files& new_files, const KillSteps& at,
                              Run&& run) {
    KillCounts n;
    for (int step = at.first; at.last == 0 || step <= at.last; step += at.every) {
        if (step >= at.most) {
            ADD_FAILURE() << "no end of the change's steps";
            break;
        }
        KillRun<Files> r;
        run(step, r);
        if (::testing::Test::HasFatalFailure()) break;
        if (r.files) {
            const Files& got = *r.files;
            const bool is_old = got == old_files, is_new = !is_old && got == new_files;
            if constexpr (std::is_same_v<Files, std::map<std::string, std::string>>)
                EXPECT_TRUE(is_old || is_new)
                    << "killed at step " << step << ", a mix of the old files:" << differing(got, old_files)
                    << "\nand the new:" << differing(got, new_files);
            else
                EXPECT_TRUE(is_old || is_new)
                    << "killed at step " << step << ": " << ::testing::PrintToString(got);
            n.old_seen += is_old;
            n.new_seen += is_new;
            n.old_killed += is_old && r.killed;
            n.new_killed += is_new && r.killed;
        }
        if (!r.killed) {
            n.ended = true;
            break;
        }
        ++n.kills;
    }
    return n;
}

} // namespace qx::test
