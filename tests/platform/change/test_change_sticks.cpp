// Changes on the disks of USB sticks (the tests' FUSE file system acting as their drivers: no
// links, times in whole seconds or two, a change of the modification time ignored, modes not
// kept), with files that look alike: datasets of one size and one second, a file saved twice
// within one second. A change stopped at any step opens all old or all new; one that fails at any
// step leaves every file byte for byte as it was; no file's time is changed by a change that does
// not write it.

#include "change_fixture.h"
#include "common/fuse_mount.h"
#include "common/kill_loop.h"
#include "platform/change/fingerprint.h"
#include "platform/change/journal_file.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

using namespace qx;
using namespace qx::test;

namespace {

// Bytes of `n`, `size` of them: those of odd numbers alike, those of even numbers alike (as two
// distributions of one value are), odd and even ones different.
std::string dataset_bytes(int n, std::size_t size = 600) {
    std::string b(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(n) * 13) % 26);
    return b;
}

// Gives every file of `names` in `dir` the modification time `t` (whole seconds), as a copy onto a
// stick, a Save As or a refinement leaves a grid's datasets.
void same_time(const fs::path& dir, const std::vector<std::string>& names, std::time_t t) {
    for (const std::string& n : names) {
        const timespec times[2] = {{t, 0}, {t, 0}};
        ::utimensat(AT_FDCWD, (dir / n).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

struct StickChange {
    const char* name;
    Tree old_files, new_files;
    std::function<void(const fs::path& dir)> run;
    std::vector<std::string> alike; // files given one time before the change
};

// Rock composition > Set individually > Save with the first mineral removed: each distribution
// takes the number below it and the last one goes, with the model file and ".mco".
StickChange removal() {
    StickChange c{"a mineral removed", {}, {}, {}, {"m.1m", "m.2m", "m.3m", "m.4m"}};
    c.old_files = {{"m.qx1", "model old"}, {"m.mco", "mco old"}};
    for (int i = 1; i <= 4; ++i)
        c.old_files["m." + std::to_string(i) + "m"] = dataset_bytes(i);
    c.new_files = {{"m.qx1", "model new"}, {"m.mco", "mco new, longer"}};
    for (int i = 1; i <= 3; ++i)
        c.new_files["m." + std::to_string(i) + "m"] = dataset_bytes(i + 1);
    c.run = [](const fs::path& dir) {
        replace_files_together(
            {{dir / "m.mco", "mco new, longer"}, {dir / "m.qx1", "model new"}}, {}, dir / "m.qx1", {},
            {{dir / "m.2m", dir / "m.1m"}, {dir / "m.3m", dir / "m.2m"}, {dir / "m.4m", dir / "m.3m"}});
    };
    return c;
}

// The same dialog with a mineral added back: two distributions trade their numbers, a new one is
// built, one goes.
StickChange addition() {
    StickChange c{"a mineral added", {}, {}, {}, {"m.1m", "m.2m", "m.3m"}};
    c.old_files = {{"m.qx1", "model old"}, {"m.mco", "mco old"}};
    for (int i = 1; i <= 3; ++i)
        c.old_files["m." + std::to_string(i) + "m"] = dataset_bytes(i);
    c.new_files = {{"m.qx1", "model new"}, {"m.mco", "mco old"}};
    c.new_files["m.1m"] = dataset_bytes(2);
    c.new_files["m.2m"] = dataset_bytes(1);
    c.new_files["m.5m"] = dataset_bytes(5);
    c.run = [](const fs::path& dir) {
        const std::string id = new_work_id();
        const fs::path built = create_built_file(dir / "m.5m", id);
        write_bytes(built, dataset_bytes(5));
        replace_files_together({{dir / "m.qx1", "model new"}}, {{dir / "m.5m", built}}, dir / "m.qx1", id,
                               {{dir / "m.1m", dir / "m.2m"}, {dir / "m.2m", dir / "m.1m"}}, {dir / "m.3m"});
    };
    return c;
}

// A file saved twice within one second: its old and new version of one size and one time.
StickChange saved_twice() {
    StickChange c{"a file saved twice within a second", {}, {}, {}, {}};
    c.old_files = {{"m.qx1", "model old"}, {"m.TRN", "periods A"}};
    c.new_files = {{"m.qx1", "model new"}, {"m.TRN", "periods B"}};
    c.run = [](const fs::path& dir) {
        replace_files_together({{dir / "m.TRN", "periods B"}, {dir / "m.qx1", "model new"}}, dir / "m.qx1");
    };
    return c;
}

// Every distribution holding the same bytes: nothing tells them apart, and nothing need.
StickChange same_bytes() {
    StickChange c = removal();
    c.name = "every distribution the same bytes";
    for (auto* t : {&c.old_files, &c.new_files})
        for (auto& [name, bytes] : *t)
            if (name.ends_with("m") && name != "m.qx1") bytes = dataset_bytes(0);
    return c;
}

struct StickDisk {
    const char* name;
    FuseOptions options;
};
const StickDisk kSticks[] = {{"an exFAT stick", FuseOptions::exfat_stick()},
                             {"a FAT32 stick", FuseOptions::fat32_stick()}};

// A stick mounted for a test, its source in a temporary folder.
struct Stick {
    TempDir source;
    std::optional<FuseMount> mount;
    TempDir point;
    explicit Stick(const FuseOptions& o) {
#ifdef QX_PASSTHROUGH_FS
        mount.emplace(source.path(), point.path() / "mnt", o);
#else
        (void)o;
#endif
    }
    fs::path at() const {
        return mount->point;
    }
};

// A fresh copy of the change's old files in <source>/<name>, the alike ones given one time (the
// current second, so that the change's new files share it where it runs at once).
fs::path fresh(const Stick& s, const StickChange& c, const std::string& name) {
    const fs::path dir = s.source.path() / name;
    fs::create_directories(dir);
    for (const auto& [n, bytes] : c.old_files)
        write_bytes(dir / n, bytes);
    std::vector<std::string> alike = c.alike;
    for (const auto& [n, bytes] : c.old_files)
        if (c.new_files.contains(n) && c.new_files.at(n).size() == bytes.size()) alike.push_back(n);
    same_time(dir, alike, std::time(nullptr));
    return dir;
}

TEST(ChangesOnSticks, AKillAtAnyStepOpensAllOldOrAllNewWithoutARefusal) {
    if (const std::string why = fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    for (const StickDisk& disk : kSticks) {
        Stick stick(disk.options);
        ASSERT_EQ(stick.mount->failure, "");
        int row = 0;
        for (const StickChange& c : {removal(), addition(), saved_twice(), same_bytes()}) {
            SCOPED_TRACE(std::string(c.name) + " on " + disk.name);
            int refused = 0;
            const KillCounts n =
                kill_at_every_step(c.old_files, c.new_files, {}, [&](int step, KillRun<Tree>& r) {
                    const std::string name = "k" + std::to_string(++row);
                    const fs::path dir = fresh(stick, c, name);
                    r.killed = killed_at_step(step, [&] { c.run(stick.at() / name); });
                    // The stick pulled and put back: every file a new made-up number.
                    ASSERT_TRUE(stick.mount->remount()) << stick.mount->failure;
                    const RecoveryReport report = recover_model_files(stick.at() / name / "m.qx1");
                    r.files = settled_tree_bytes(dir);
                    if (!report.left.empty()) {
                        ++refused;
                        ADD_FAILURE() << "killed at step " << step << ": a journal left";
                    }
                });
            std::printf("%s on %s: %d kills, %d opened old, %d opened new, %d refused\n", c.name, disk.name,
                        n.kills, n.old_seen, n.new_seen - 1, refused);
            EXPECT_GE(n.old_seen, 3);
            EXPECT_GE(n.new_seen, 2);
        }
    }
#endif
}

TEST(ChangesOnSticks, AStepThatFailsLeavesEveryFileAsItWas) {
    if (const std::string why = fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    for (const StickDisk& disk : kSticks) {
        Stick stick(disk.options);
        ASSERT_EQ(stick.mount->failure, "");
        int row = 0;
        for (const StickChange& c : {removal(), addition(), saved_twice()})
            for (const int error : {ENOSPC, EIO}) {
                SCOPED_TRACE(std::string(c.name) + " on " + disk.name +
                             (error == EIO ? ", an I/O error" : ", a full disk"));
                int failures = 0, whole = 0;
                for (int step = 1;; ++step) {
                    ASSERT_LT(step, 150);
                    const std::string name = "f" + std::to_string(++row);
                    const fs::path dir = fresh(stick, c, name);
                    std::string text;
                    bool reached = false;
                    {
                        ChangeStepFaults faults(step, error);
                        try {
                            c.run(stick.at() / name);
                        } catch (const RuntimeError& e) {
                            text = e.text();
                        }
                        reached = faults.steps() >= step;
                    }
                    if (!text.empty()) {
                        ++failures;
                        const Tree got = settled_tree_bytes(dir);
                        if (got == c.old_files) ++whole;
                        EXPECT_EQ(differing(got, c.old_files), "")
                            << "failed at step " << step << ": " << text;
                        // Said so only where it holds.
                        EXPECT_TRUE(text.ends_with("nothing was changed.") || step == 1) << text;
                    } else {
                        recover_model_files(stick.at() / name / "m.qx1"); // asides left by a failed removal
                        EXPECT_EQ(differing(settled_tree_bytes(dir), c.new_files), "") << "step " << step;
                    }
                    if (!reached) break;
                }
                std::printf("%s on %s, %s at every step: %d failures, %d whole\n", c.name, disk.name,
                            error == EIO ? "an I/O error" : "a full disk", failures, whole);
                EXPECT_GE(failures, 5);
            }
    }
#endif
}

// A stick that is full for real: the copies that keep the old files where no links are taken do
// not fit. Every file stays as it was, byte for byte, and the message says that nothing changed.
TEST(ChangesOnSticks, AFullStickLeavesEveryDistributionWhereItWas) {
    if (const std::string why = fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const StickChange c = removal();
    int failed = 0, aside_failed = 0;
    for (int room_kib = 4; room_kib <= 40; room_kib += 4) {
        SCOPED_TRACE(std::to_string(room_kib) + " KiB left");
        TempDir base;
        SmallTmpfs tmpfs(base / "tmpfs", 64 * 1024);
        ASSERT_EQ(tmpfs.failure, "");
        fs::create_directories(base / "tmpfs" / "m");
        for (const auto& [n, bytes] : c.old_files)
            write_bytes(base / "tmpfs" / "m" / n, bytes);
        same_time(base / "tmpfs" / "m", c.alike, std::time(nullptr));
        // Filled but for the room left.
        struct statvfs st {};
        ASSERT_EQ(::statvfs((base / "tmpfs").c_str(), &st), 0);
        const long long free_bytes =
            static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
        const long long fill = free_bytes - room_kib * 1024LL;
        if (fill > 0)
            write_bytes(base / "tmpfs" / "filler", std::string(static_cast<std::size_t>(fill), 'x'));
        FuseMount mount(base / "tmpfs", base / "mnt", FuseOptions::exfat_stick());
        ASSERT_EQ(mount.failure, "");
        std::string text;
        try {
            c.run(mount.point / "m");
        } catch (const RuntimeError& e) {
            text = e.text();
        }
        const Tree got = settled_tree_bytes(base / "tmpfs" / "m");
        if (text.empty()) {
            EXPECT_EQ(differing(got, c.new_files), "");
            continue;
        }
        ++failed;
        EXPECT_EQ(differing(got, c.old_files), "") << text;
        EXPECT_NE(text.find("Disk full"), std::string::npos) << text;
        // Once its journal is written, the change says that nothing changed.
        if (text.find(" aside as ") != std::string::npos) {
            ++aside_failed;
            EXPECT_TRUE(text.ends_with("; nothing was changed.")) << text;
        }
    }
    EXPECT_GE(failed, 3);
    EXPECT_GE(aside_failed, 2);
#endif
}

// The opening's own put-back, stopped at any of its steps after a change with alike files was
// stopped, and the model opened again: the old files, nothing lost. The files are saved this
// second, or a minute before: then a copy the change or its put-back makes where the stick takes no
// link (an aside of the model file, an earlier version two distributions held) has a time of its
// own, which is no save made since.
TEST(ChangesOnSticks, APutBackStoppedAtAnyStepGivesTheOldFilesAtTheNextOpening) {
    if (const std::string why = fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    Stick stick(FuseOptions::exfat_stick());
    ASSERT_EQ(stick.mount->failure, "");
    const StickChange c = removal();
    // The change's steps, counted on a run that is not stopped.
    std::vector<ChangeStep> kinds;
    {
        const fs::path dir = fresh(stick, c, "count");
        kinds = change_steps([&] { c.run(stick.at() / "count"); });
        (void)dir;
    }
    const int steps = static_cast<int>(kinds.size());
    int row = 0, kills = 0;
    // Stopped once every file is in place, before its end (every aside standing), and half-way.
    const int last = end_begins(kinds);
    ASSERT_GT(last, 1);
    std::vector<std::string> old_names;
    for (const auto& [n, bytes] : c.old_files)
        old_names.push_back(n);
    for (const int age : {0, 60})
        for (const int change_step : {last, steps / 2}) {
            // A put-back, killed or not, gives the old files alone.
            SCOPED_TRACE("files saved " + std::to_string(age) + " s before, change stopped at " +
                         std::to_string(change_step) + ", the put-back:");
            kill_at_every_step(c.old_files, c.old_files, {}, [&](int step, KillRun<Tree>& r) {
                const std::string name = "p" + std::to_string(++row);
                const fs::path dir = fresh(stick, c, name);
                if (age > 0) same_time(dir, old_names, std::time(nullptr) - age);
                ASSERT_TRUE(killed_at_step(change_step, [&] { c.run(stick.at() / name); }));
                ASSERT_TRUE(stick.mount->remount());
                r.killed = killed_at_step(step, [&] { recover_model_files(stick.at() / name / "m.qx1"); });
                kills += r.killed;
                ASSERT_TRUE(stick.mount->remount());
                const RecoveryReport report = recover_model_files(stick.at() / name / "m.qx1");
                EXPECT_TRUE(report.left.empty())
                    << "change stopped at " << change_step << ", put-back at " << step;
                r.files = settled_tree_bytes(dir);
            });
        }
    std::printf("put-backs stopped on an exFAT stick: %d kills\n", kills);
    EXPECT_GE(kills, 20);
#endif
}

// A change stopped once every file is in place, before its end; then another program saves one of
// its files with the change's own bytes, one or two seconds later on a stick that keeps no time
// set on a file (exFAT), two or three on one of two-second times (FAT32). The save stands: the model stays as
// it was saved, the change's earlier versions under names of their own, named, and nothing is put back over
// the save.
TEST(ChangesOnSticks, ALaterSaveWithTheChangesOwnBytesIsKeptAndNamed) {
    if (const std::string why = fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const StickChange c = saved_twice();
    for (const StickDisk& disk : kSticks) {
        Stick stick(disk.options);
        ASSERT_EQ(stick.mount->failure, "");
        std::vector<ChangeStep> kinds;
        {
            const fs::path dir = fresh(stick, c, "count");
            kinds = change_steps([&] { c.run(stick.at() / "count"); });
            (void)dir;
        }
        const int last = end_begins(kinds);
        ASSERT_GT(last, 1);
        // A save within the two-second step of a FAT time is told by no time: there it is one
        // step later at least.
        const bool fat = disk.options.fat_times;
        // The old files written just before the change, or saved a minute before it: then every copy
        // the change made (its asides, where the disk takes no links) has a time of its own, and only
        // the model's files tell the save.
        for (const int age : {0, 60})
        for (const int later : fat ? std::vector<int>{2, 3} : std::vector<int>{1, 2}) {
            SCOPED_TRACE(std::string(disk.name) + ", files saved " + std::to_string(age) + " s before, saved " +
                         std::to_string(later) + " s later");
            const std::string name = "s" + std::to_string(age) + "_" + std::to_string(later);
            const fs::path dir = fresh(stick, c, name), at = stick.at() / name;
            if (age > 0) same_time(dir, {"m.qx1", "m.TRN"}, std::time(nullptr) - age);
            ASSERT_TRUE(killed_at_step(last, [&] { c.run(at); }));
            ASSERT_EQ(read_bytes(dir / "m.TRN"), c.new_files.at("m.TRN"));
            ::sleep(static_cast<unsigned>(later));
            write_bytes(at / "m.TRN", c.new_files.at("m.TRN")); // another program's save
            ASSERT_TRUE(stick.mount->remount()) << stick.mount->failure;
            const RecoveryReport report = recover_model_files(at / "m.qx1");
            EXPECT_TRUE(report.left.empty());
            ASSERT_EQ(report.settled.size(), 1u);
            EXPECT_EQ(report.settled[0].how, SettledChange::How::AsSaved);
            ASSERT_EQ(report.settled[0].saved_since.size(), 1u);
            EXPECT_EQ(report.settled[0].saved_since[0].first.filename(), "m.TRN");
            EXPECT_EQ(settled_tree_bytes(dir), (Tree{{"m.qx1", "model new"},
                                                     {"m.TRN", "periods B"},
                                                     {"m.qx1.earlier", "model old"},
                                                     {"m.TRN.earlier", "periods A"}}));
            EXPECT_EQ(report.settled[0].named.size(), 2u);
        }
    }
#endif
}

// The step of the times a disk keeps is measured by the probe of its folder: every nanosecond on
// the local disk, whole seconds on a disk that cuts them so; none where a time set does not stay.
TEST(ChangesOnSticks, TheProbeMeasuresTheStepOfTheTimesADiskKeeps) {
    TempDir local;
    write_bytes(local / "m.qx1", "model");
    EXPECT_EQ(time_step_in(local / "m.qx1"), 1);
    if (const std::string why = fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    struct Row {
        const char* what;
        FuseOptions options;
        std::int64_t step;
    };
    const Row rows[] = {{"whole seconds", {.whole_seconds = true}, 1000000000},
                        {"FAT times", {.fat_times = true}, 1000000000},
                        {"an exFAT stick, which keeps no time set", FuseOptions::exfat_stick(), 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Stick stick(row.options);
        ASSERT_EQ(stick.mount->failure, "");
        EXPECT_EQ(time_step_in(stick.at() / "m.qx1"), row.step);
    }
#endif
}

// A hard link of a model's file outside its folder (cp -al) keeps its bytes and its time through
// every change: no change sets a time to tell files apart.
TEST(ChangesOnSticks, AChangeAltersTheTimeOfNoFileItDoesNotWrite) {
    TempDir dir, outside;
    const StickChange c = removal();
    for (const auto& [n, bytes] : c.old_files)
        write_bytes(dir / n, bytes);
    same_time(dir.path(), c.alike, 1700000000);
    std::map<std::string, timespec> before;
    for (const auto& [n, bytes] : c.old_files) {
        fs::create_hard_link(dir / n, outside / n);
        struct stat st {};
        ::stat((outside / n).c_str(), &st);
        before[n] = st.st_mtim;
    }
    c.run(dir.path());
    EXPECT_EQ(tree_bytes(dir.path()), c.new_files);
    for (const auto& [n, bytes] : c.old_files) {
        EXPECT_EQ(read_bytes(outside / n), bytes) << n;
        struct stat st {};
        ::stat((outside / n).c_str(), &st);
        EXPECT_EQ(st.st_mtim.tv_sec, before[n].tv_sec) << n;
        EXPECT_EQ(st.st_mtim.tv_nsec, before[n].tv_nsec) << n;
    }
}

// A journal of an earlier version (ten fields an entry, no prints, no code) is the user's own
// without a code under the user's key: it is never taken silently. Without the user's word it moves
// nothing and is named; on the user's Yes each earlier version its aside holds takes its name again,
// and each file that stood there is kept under a name of its own: also on a disk that takes no
// links, where the change cut short left its temporaries holding its new versions (a copy stands in
// for each link, under a name of its own). Where a free name cannot be looked at (the disk gone), no
// put-back is offered (it cannot be checked whole), the question says why, nothing is done and the
// record is kept; the next opening's Yes ends it.
TEST(ChangesOnSticks, AJournalOfAnEarlierVersionIsPutBackOnlyOnTheUsersWord) {
    struct Row {
        const char* what;
        bool yes;
        bool refuse_links = false;    // every link refused, as on exFAT
        bool temporaries = false;     // the change's temporaries hold its new versions
        bool free_names_gone = false; // looks at the free names fail first (ENOTCONN)
    };
    const Row rows[] = {
        {"not answered", false},
        {"answered Yes", true},
        {"answered Yes on a disk without links, the temporaries holding the new versions", true, true, true},
        {"answered Yes while the free names cannot be looked at", true, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        write_bytes(dir / "m.qx1", "model new");
        write_bytes(dir / "m.TRN", "periods new");
        const std::string id = dead_change_id();
        const fs::path model_aside = work_path(dir / "m.qx1", WorkKind::Aside, id),
                       trn_aside = work_path(dir / "m.TRN", WorkKind::Aside, id);
        write_bytes(model_aside, "model old");
        write_bytes(trn_aside, "periods old");
        if (row.temporaries) {
            write_bytes(work_path(dir / "m.qx1", WorkKind::Temporary, id), "model new");
            write_bytes(work_path(dir / "m.TRN", WorkKind::Temporary, id), "periods new");
        }
        const auto fields = [](const fs::path& p) { return file_id_fields(file_id_of(p), '\t'); };
        const std::string text = "Quorvex file replacement journal\nmodel m.qx1\nid " + id + "\ndisk " +
                                 disk_fields(probe_disk(dir / "m.qx1"), false) + "\nold m.TRN\t" +
                                 trn_aside.filename().string() + "\t" + fields(trn_aside) + "\t" +
                                 fields(dir / "m.TRN") + "\nold m.qx1\t" + model_aside.filename().string() +
                                 "\t" + fields(model_aside) + "\t" + fields(dir / "m.qx1") + "\nend\n";
        const fs::path journal = work_path(dir / "m.qx1", WorkKind::Journal, id);
        write_bytes(journal, text);
        fs::permissions(journal, fs::perms(0644));
        const Tree stopped = tree_bytes(dir.path());
        int asked = 0;
        RecoveryQuestions ask;
        std::string cannot_plan;
        ask.unkeyed = [&](const UnkeyedRecord& r) {
            ++asked;
            EXPECT_EQ(r.record, journal);
            cannot_plan = r.cannot_plan;
            EXPECT_EQ(r.can_put_back, cannot_plan.empty());
            return row.yes ? RecordAnswer::PutBack : RecordAnswer::ChangeNothing;
        };
        if (row.free_names_gone) {
            // Its put-back cannot be planned: it is not offered, the question says why, and an
            // answer asking for it all the same does nothing.
            static const auto kept_gone = [](const fs::path& p) {
                return p.filename().string().find(".kept") != std::string::npos ? ENOTCONN : 0;
            };
            File_Look_Hook = +kept_gone;
            const RecoveryReport report = recover_model_files(dir / "m.qx1", ask);
            File_Look_Hook = nullptr;
            EXPECT_TRUE(cannot_plan == (dir / "m.TRN").string() + " could not be kept under a name of its own: " +
                                           error_text(75) + ": " + (dir / "m.TRN.kept").string() ||
                        cannot_plan == (dir / "m.qx1").string() + " could not be kept under a name of its own: " +
                                           error_text(75) + ": " + (dir / "m.qx1.kept").string())
                << cannot_plan;
            ASSERT_EQ(report.settled.size(), 1u);
            EXPECT_EQ(report.settled[0].how, SettledChange::How::Changed);
            EXPECT_EQ(tree_bytes(dir.path()), stopped);
            EXPECT_TRUE(fs::exists(journal));
            asked = 0;
        }
        std::optional<ChangeStepFaults> no_links;
        if (row.refuse_links) no_links.emplace(0, EIO, true);
        const RecoveryReport report = recover_model_files(dir / "m.qx1", ask);
        no_links.reset();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(report.left.empty());
        if (!row.yes) {
            EXPECT_TRUE(report.notices.empty());
            EXPECT_EQ(tree_bytes(dir.path()), stopped);
            continue;
        }
        EXPECT_TRUE(report.notices.empty());
        ASSERT_EQ(report.settled.size(), 1u);
        EXPECT_EQ(report.settled[0].failure, "");
        std::vector<fs::path> put = restored(report);
        std::sort(put.begin(), put.end());
        EXPECT_EQ(put, (std::vector<fs::path>{dir / "m.TRN", dir / "m.qx1"}));
        EXPECT_EQ(tree_bytes(dir.path()), (Tree{{"m.qx1", "model old"},
                                                {"m.TRN", "periods old"},
                                                {"m.qx1.kept", "model new"},
                                                {"m.TRN.kept", "periods new"}}));
    }
}

} // namespace
