// The same commands, and the editors' Leave Editor > Yes, with their change failing at every step
// on the stand-ins of an exFAT and a FAT32 stick, every file of the model alike in its second: a
// full disk (ENOSPC) and an I/O error (EIO). Each failure leaves every file of the folder byte for
// byte as it was (but what an open editor wrote in place, named), no work file left, the dialog or
// the editor open, and "nothing was changed" said only where that holds; a failed step after the
// change was in place goes unsaid and the next opening finds the new files. The opening after
// either says nothing.

#include "stick_commands_fixture.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>
#include <tuple>

using namespace qx;
using qx::test::Command;
using qx::test::kStickDisks;
using qx::test::StickCommands;
using qx::test::StickDisk;

namespace {

const std::string kFailedCommands[] = {"layer type", "stress periods", "rock composition individually",
                                       "rock composition, a mineral removed"};
const int kErrors[] = {ENOSPC, EIO};

const char* error_name(int error) {
    return error == ENOSPC ? "a full disk" : "an I/O error";
}

// The name of a test of `name` on `disk` with `error`, in the letters a test's name takes.
std::string row_name(const std::string& name, const StickDisk& disk, int error) {
    std::string row = name + "_on_" + disk.tag + (error == ENOSPC ? "_ENOSPC" : "_EIO");
    for (char& ch : row)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return row;
}

void print_counts(const Command& c, const StickDisk& disk, int error, const std::string& steps,
                  const StickCommands::FailCounts& n) {
    std::printf("%s on %s, %s at every step%s: %d failures, %d whole (%d said nothing was changed); %d after "
                "the change was in place\n",
                c.name, disk.name, error_name(error), steps.c_str(), n.failures, n.whole, n.nothing_said,
                n.after_commit);
}

struct StickCommandFailures : StickCommands,
                              ::testing::WithParamInterface<std::tuple<std::string, StickDisk, int>> {};

TEST_P(StickCommandFailures, LeaveEveryFileAsItWas) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const auto& [name, disk, error] = GetParam();
    const Command& c = test::stick_command(name);
    const Outcomes o = stick_outcomes(c, "ref");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(mount_stick(disk.options));
    const FailCounts n = fail_on_stick(c, o, error);
    print_counts(c, disk, error, "", n);
    EXPECT_TRUE(n.ended);
    EXPECT_EQ(n.whole, n.failures);
    EXPECT_GE(n.failures, 5);
    EXPECT_GE(n.nothing_said, 4);
#endif
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickCommandFailures,
                         ::testing::Combine(::testing::ValuesIn(kFailedCommands),
                                            ::testing::ValuesIn(kStickDisks), ::testing::ValuesIn(kErrors)),
                         [](const auto& info) {
                             return row_name(std::get<0>(info.param), std::get<1>(info.param),
                                             std::get<2>(info.param));
                         });

// The editors' Leave Editor > Yes with its change failing at every step on the stick stand-ins: the
// editor stays open, "nothing was changed" is said only where every file of the model is as before,
// and a dataset the editing wrote in place before its change (Property Zones writes the layer it
// leaves) is named with the backup its earlier values wait in; No then gives every file as it was.
const std::string kFailedEditors[] = {"property zones", "mesh size"};

struct StickEditorFailures : StickCommands,
                             ::testing::WithParamInterface<std::tuple<std::string, StickDisk, int>> {};

TEST_P(StickEditorFailures, SayNothingWasChangedOnlyWhereEveryFileIsAsBefore) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const auto& [name, disk, error] = GetParam();
    const Command& c = test::stick_command(name);
    const Outcomes o = stick_outcomes(c, "ref");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(mount_stick(disk.options));
    const FailCounts n = fail_on_stick(c, o, error);
    print_counts(c, disk, error, "", n);
    std::printf("  %d named the datasets written in place\n", n.named);
    EXPECT_TRUE(n.ended);
    EXPECT_EQ(n.whole + n.named, n.failures);
    EXPECT_GE(n.failures, 5);
    // The zone map's layer is in its dataset before the change: never "nothing was changed".
    if (name == "property zones") {
        EXPECT_EQ(n.named, n.failures);
        EXPECT_EQ(n.nothing_said, 0);
    } else {
        EXPECT_GE(n.nothing_said, 4);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickEditorFailures,
                         ::testing::Combine(::testing::ValuesIn(kFailedEditors),
                                            ::testing::ValuesIn(kStickDisks), ::testing::ValuesIn(kErrors)),
                         [](const auto& info) {
                             return row_name(std::get<0>(info.param), std::get<1>(info.param),
                                             std::get<2>(info.param));
                         });

// The refinement's building takes seconds on a stick before its change begins: its table runs in
// parts of kRefinementPart steps, the last part to the end of the change, a full disk on the exFAT
// stick and an I/O error on the FAT32 one.
constexpr int kRefinementPart = 10;
constexpr int kRefinementParts = 10;

struct RefinementFailure {
    const StickDisk* disk;
    int error;
};
const RefinementFailure kRefinementFailures[] = {{&kStickDisks[0], ENOSPC}, {&kStickDisks[1], EIO}};

struct StickRefinementFailures : StickCommands,
                                 ::testing::WithParamInterface<std::tuple<RefinementFailure, int>> {};

TEST_P(StickRefinementFailures, LeaveEveryFileAsItWas) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const auto& [row, part] = GetParam();
    const Command& c = test::stick_command("grid refinement");
    const Outcomes o = stick_outcomes(c, "ref");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(mount_stick(row.disk->options));
    const test::TablePart p = test::table_part(part, kRefinementPart, kRefinementParts);
    const FailCounts n = fail_on_stick(c, o, row.error, p.first, p.last);
    print_counts(c, *row.disk, row.error, p.words, n);
    EXPECT_EQ(n.whole, n.failures);
    if (part == 0) {
        EXPECT_GE(n.failures, 5);
        EXPECT_GE(n.nothing_said, 4);
    }
    if (p.last == 0) {
        EXPECT_TRUE(n.ended);
    }
#endif
}

void PrintTo(const RefinementFailure& r, std::ostream* os) {
    *os << error_name(r.error) << " on " << r.disk->name;
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickRefinementFailures,
                         ::testing::Combine(::testing::ValuesIn(kRefinementFailures),
                                            ::testing::Range(0, kRefinementParts)),
                         [](const auto& info) {
                             const RefinementFailure& r = std::get<0>(info.param);
                             return row_name("refinement part " + std::to_string(std::get<1>(info.param)),
                                             *r.disk, r.error);
                         });

} // namespace
