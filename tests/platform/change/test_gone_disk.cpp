// A disk that goes away under a change (a USB stick pulled, a FUSE driver ended): every look and
// step answers an error from then on. Each search for a free name ends, at the first name that
// cannot be looked at and after a bounded count of names; the change, the undo, the put-back or the
// opening ends with that error, naming the file, and keeps its record for the next opening.

#include "change_fixture.h"
#include "platform/change/analysis.h"
#include "platform/change/journal_file.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace qx;
using namespace qx::test;

namespace {

// While it lives, every look at a file whose name ends with `tail` (empty: every file) fails with
// `error`, from the `from`th step of a change on (0: from the start).
struct FailedLooks {
    static inline std::string tail;
    static inline int error = 0, from = 0;
    static inline const ChangeStepFaults* steps = nullptr;
    FailedLooks(const std::string& t, int e, const ChangeStepFaults* s = nullptr, int f = 0) {
        tail = t, error = e, steps = s, from = f;
        File_Look_Hook = [](const fs::path& p) {
            if (steps && steps->steps() < from) return 0;
            return p.filename().string().ends_with(tail) ? error : 0;
        };
    }
    ~FailedLooks() {
        File_Look_Hook = nullptr;
        steps = nullptr;
    }
    FailedLooks(const FailedLooks&) = delete;
    FailedLooks& operator=(const FailedLooks&) = delete;
};

// The text of the run-time error `f` raises, with its number; empty when it raises none.
template <class F> std::pair<int, std::string> raised(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return {e.number(), e.text()};
    }
    return {0, {}};
}

bool has_journal(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (const auto w = parse_work_name(e.path().filename().string()); w && w->kind == WorkKind::Journal)
            return true;
    return false;
}

// The free name beside a file is the first of "<file>.kept", "<file>.kept2", ... that is free; a
// name whose look fails ends the search with that error, naming it, and where every name of the
// bounded count is taken the search ends too.
TEST(GoneDisk, AFreeNameIsSoughtAmongABoundedCountOfNamesThatCanBeLookedAt) {
    TempDir dir;
    for (const char* n : {"m.l", "m.l.kept", "m.l.kept2"})
        write_bytes(dir / n, n);
    EXPECT_EQ(free_name_beside(dir / "m.l", {}), dir / "m.l.kept3");
    EXPECT_EQ(free_name_beside(dir / "m.l", {dir / "M.L.KEPT3"}), dir / "m.l.kept4");
    struct Row {
        const char* what;
        int error;
        int number;
    };
    for (const Row& row : {Row{"the disk gone (ENOTCONN)", ENOTCONN, 75}, Row{"a refused look", EACCES, 70},
                           Row{"a failing device", EIO, 57}}) {
        SCOPED_TRACE(row.what);
        const FailedLooks failing(".kept3", row.error);
        const auto [number, text] = raised([&] { free_name_beside(dir / "m.l", {}); });
        EXPECT_EQ(number, row.number);
        EXPECT_EQ(text, std::string(error_text(row.number)) + ": " + (dir / "m.l.kept3").string());
    }
    // Every name of the count taken: no name beyond it is tried.
    std::vector<fs::path> taken;
    for (int n = 1; n <= kFreeNamesSought; ++n)
        taken.push_back(dir / ("m.l.kept" + (n == 1 ? std::string() : std::to_string(n))));
    const auto [number, text] = raised([&] { free_name_beside(dir / "m.l", taken); });
    EXPECT_EQ(number, 75);
    EXPECT_NE(text.find("no free name is left beside " + (dir / "m.l").string()), std::string::npos) << text;
}

// From any step of a change on, every look and every step fails as on a disk gone away: the
// change ends with its error, its record kept where it had one, and once the disk is back the next
// opening gives the model whole.
TEST(GoneDisk, AChangeWhoseDiskGoesAwayAtAnyStepEndsWithItsErrorAndTheNextOpeningIsWhole) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        int failed = 0, recorded = 0;
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 150);
            TempDir dir;
            make(dir.path(), c);
            bool reached = false;
            std::pair<int, std::string> error;
            {
                const ChangeStepFaults faults(step, ENOTCONN, false, true);
                const FailedLooks gone("", ENOTCONN, &faults, step);
                error = raised([&] { c.run(dir.path()); });
                reached = faults.steps() >= step;
            }
            const std::string at = "gone at step " + std::to_string(step) + ": " + error.second;
            failed += error.first != 0;
            recorded += error.first != 0 && has_journal(dir.path());
            const RecoveryReport report = recover_model_files(dir / "m.qx1");
            EXPECT_TRUE(report.left.empty()) << at;
            const Tree got = tree_bytes(dir.path());
            // A change that ended with an error changed nothing for good; one gone in its cleanup
            // ended whole.
            EXPECT_EQ(got, error.first != 0 ? c.old_files : c.new_files) << at << differing(got, c.old_files);
            if (!reached) break;
        }
        EXPECT_GE(failed, 5);
        EXPECT_GE(recorded, 3);
    }
}

// The undo of a failed change meets a file another program saved at a name meanwhile; the free name
// for the earlier version cannot be looked at: the undo stops there with that error, naming the
// name, and the record stays with what it keeps.
TEST(GoneDisk, AnUndoThatCannotLookForAFreeNameStopsThereWithItsRecord) {
    TempDir dir;
    write_bytes(dir / "m.qx1", "model old");
    write_bytes(dir / "m.l", "l old");
    static fs::path saved_at;
    static int renames = 0;
    saved_at = dir / "m.l";
    renames = 0;
    Replace_Step_Hook = [](ChangeStep s) {
        if (s != ChangeStep::Rename) return 0;
        if (++renames == 3) { // the journal's naming, m.l, then m.qx1, which fails
            write_bytes(saved_at, "saved by another program");
            return EIO;
        }
        return 0;
    };
    std::pair<int, std::string> error;
    {
        const FailedLooks failing(".kept", ENOTCONN);
        error = raised([&] {
            replace_files_together({{dir / "m.l", "l new"}, {dir / "m.qx1", "model new"}}, dir / "m.qx1");
        });
    }
    Replace_Step_Hook = nullptr;
    EXPECT_EQ(error, std::make_pair(75, std::string(error_text(75)) + ": " + (dir / "m.l.kept").string()));
    EXPECT_TRUE(has_journal(dir.path()));
    EXPECT_EQ(read_bytes(dir / "m.l"), "saved by another program");
    EXPECT_EQ(read_bytes(dir / "m.qx1"), "model old");
    EXPECT_FALSE(fs::exists(dir / "m.l.kept"));
}

// An opening that needs a free name that cannot be looked at ends with that error, naming it, and
// touches nothing; once the disk answers, the file saved since keeps the model as it was saved.
TEST(GoneDisk, AnOpeningThatCannotLookForAFreeNameEndsWithThatErrorAndTouchesNothing) {
    TempDir dir;
    make_old(dir.path());
    // Killed once every old file has its aside, before the first rename; then ".xy" saved anew.
    ASSERT_TRUE(
        killed_at_step(2 + static_cast<int>(kChanges[0].kept.size()), [&] { replace_model(dir.path()); }));
    write_bytes(dir / "xy.new", "xy saved since");
    fs::rename(dir / "xy.new", dir / "m.xy");
    const Tree stopped = tree_bytes(dir.path());
    std::pair<int, std::string> error;
    {
        const FailedLooks failing(".kept", ENOTCONN);
        error = raised([&] { recover_model_files(dir / "m.qx1"); });
    }
    EXPECT_EQ(error, std::make_pair(75, std::string(error_text(75)) + ": " + (dir / "m.xy.kept").string()));
    EXPECT_EQ(tree_bytes(dir.path()), stopped);
    const RecoveryReport report = recover_model_files(dir / "m.qx1");
    EXPECT_TRUE(report.left.empty());
    ASSERT_EQ(report.settled.size(), 1u);
    EXPECT_EQ(report.settled[0].how, SettledChange::How::AsSaved);
    EXPECT_EQ(read_bytes(dir / "m.xy"), "xy saved since");
}

} // namespace
