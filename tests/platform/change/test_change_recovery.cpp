// The opening's recovery of a change a stop left: it settles the user's own journal, leaves one
// whose change is under way, and leaves nothing but the model's own files.

#include "change_fixture.h"
#include "common/version_census.h"
#include "platform/change/analysis.h"
#include "platform/change/keep_visible.h"
#include "platform/change/disk.h"
#include "platform/change/journal_file.h"
#include "platform/change/trust.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

using namespace qx;
using namespace qx::test;

namespace {

// The sweep of what a change left once its journal is gone: the journal's absence proves nothing
// of the change (a hand, a copy or another user removes it too), so a hidden version goes only
// where its bytes stand at the very file it served, and is named otherwise; a temporary goes only
// where it is no newer version of a change (no earlier version of its id beside it).
TEST(ReplaceRecovery, OnlyRedundantLeftoversOfTheModelsOwnDeadProcessesOfThisHostGo) {
    TempDir dir, outside;
    write_bytes(dir / "m.qx1", "model");
    write_bytes(outside / "kept", "outside");
    fs::create_directory(outside / "folder");
    write_bytes(outside / "folder" / "kept", "outside");
    const std::string host = work_host(), dead = std::to_string(test::dead_pid());
    const std::string of_dead = "." + host + "." + dead + ".";
    enum Kind { File, Folder, Link };
    enum Outcome { Goes, Stays, Named };
    const struct {
        std::string name;
        Kind kind;
        Outcome outcome;
        std::string bytes = "left";
    } cases[] = {
        {".m.per.tmp" + of_dead + "1", File, Goes},
        {".M.XY.tmp" + of_dead + "2", File, Goes}, // the model's names compare without regard to case
        {".m.qx1.new" + of_dead + "3", Folder, Goes},
        {".m.per.tmp." + host + ".1.4", File, Stays}, // a process that runs
        {".m.per.tmp.elsewhere." + dead + ".5", File, Stays},
        {".m.per.qx123456", File, Stays}, // names of the earlier form
        {".m.qx1.new." + dead + ".6", Folder, Stays},
        {".m.qx1.old." + dead + ".7", Folder, Stays},
        {".other.per.tmp" + of_dead + "8", File, Stays}, // another model
        {".m.x.per.tmp" + of_dead + "9", File, Stays},   // a stem that differs
        {".m.per.tmp" + of_dead + "10", Link, Stays},    // never what a link names
        {".m.qx1.new" + of_dead + "11", Link, Stays},
        // Earlier versions of every file a change of the model writes (shared files included), and
        // the aside folder of the earlier form by its exact name: named, as they may hold the only
        // copy of a version; one whose bytes stand at its file goes. Another host's is named, what
        // is no file a change of the model writes stays.
        {".m.xy.old" + of_dead + "12", File, Named},
        {".pitzer.dat.old" + of_dead + "12", File, Named},
        {".m.qx1.old" + of_dead + "13", Folder, Named, "the only copy, in a folder"},
        {".ghe.ini.old" + of_dead + "14", File, Named},
        {".thesis.txt.old" + of_dead + "14", File, Stays},
        {".Documents.old" + of_dead + "14", Folder, Stays},
        {".m.per.old.elsewhere." + dead + ".14", File, Named},
        {".m.per.old" + of_dead + "40", File, Goes, "per"},
        // Only the user's own file at the very name vouches: another spelling only where the disk
        // itself folds case, which this one does not.
        {".M.PER.old" + of_dead + "41", File, Named, "per"},
        // A newer version of a change that was never finished, beside an earlier one of its id.
        {".m.l.tmp" + of_dead + "42", File, Named, "l new"},
        {".m.l.old" + of_dead + "42", File, Named, "l old"},
        // The folder's error log and the files its models share, rewritten through temporary
        // files of their own names.
        {".error.log.tmp" + of_dead + "15", File, Goes},
        {".kinetik.dat.tmp" + of_dead + "18", File, Goes},
        {".Components.dat.tmp" + of_dead + "19", File, Goes},
        {".kinetik.dat.tmp." + host + ".1.20", File, Stays},
        {".error.log.tmp." + host + ".1.16", File, Stays},
        {".error.log.old" + of_dead + "17", File, Stays},
        // The model's lock file, moved to a name of its own at its release.
        {"..m.qx1.lock.tmp" + of_dead + "21", File, Goes},
        {"..M.QX1.LOCK.tmp" + of_dead + "22", File, Goes},
        {"..m.qx1.lock.tmp." + host + ".1.23", File, Stays},
        {"..other.qx1.lock.tmp" + of_dead + "24", File, Goes}, // of any model of the folder
        {"..m.qx1.lock.old" + of_dead + "25", File, Stays},
        // The temporary of an opening's look at a journal's owner, of any model of the folder.
        {"..m.qx1.journal" + of_dead + "26.tmp" + of_dead + "27", File, Goes},
        {"..other.qx1.journal" + of_dead + "28.tmp" + of_dead + "29", File, Goes},
        {"..other.qx1.journal" + of_dead + "28.tmp." + host + ".1.29", File, Stays},
        // A name a moved file waited under, its change's journal gone: only a mineral
        // distribution's (the one file a change moves) is acted on; it goes where its own name
        // holds its bytes, and is named otherwise: no record binds it to that name.
        {".m.qx1.moved" + of_dead + "30", File, Stays, "model"},
        {".m.per.moved" + of_dead + "31", File, Stays},
        {".m.sh.moved" + of_dead + "35", File, Stays},
        {".m.desktop.moved" + of_dead + "36", File, Stays},
        {".m.1m.moved" + of_dead + "32", File, Named},
        {".m.5m.moved" + of_dead + "37", File, Goes, "fifth"},
        {".m.2m.moved." + host + ".1.33", File, Stays}, // of a program that runs
        {".m.3m.moved" + of_dead + "34", File, Named},  // another user's (where users can be told)
    };
    for (const auto& c : cases) {
        if (c.kind == File) write_bytes(dir / c.name, c.bytes);
        if (c.kind == Folder) {
            fs::create_directory(dir / c.name);
            write_bytes(dir / c.name / "m.per", c.bytes);
        }
        if (c.kind == Link)
            fs::create_symlink(c.name.find(".new") != std::string::npos ? outside / "folder"
                                                                        : outside / "kept",
                               dir / c.name);
    }
    write_bytes(dir / "m.per", "per");
    write_bytes(dir / "m.5m", "fifth");
    const std::string others = ".m.3m.moved" + of_dead + "34";
    const bool two_users = ::geteuid() == 0 && ::chown((dir / others).c_str(), 1, 1) == 0;
    if (!two_users) fs::remove(dir / others);
    const Tree outside_before = tree_bytes(outside.path());
    VersionCensus census(dir.path());
    const RecoveryReport report = recover_model_files(dir / "m.qx1");
    EXPECT_TRUE(report.settled.empty());
    std::set<fs::path> named;
    for (const HiddenGroup& g : report.hidden)
        for (const fs::path& f : g.files) {
            named.insert(f);
            EXPECT_EQ(g.own, f.filename() != others) << f;
        }
    for (const auto& c : cases) {
        if (!two_users && c.name == others) continue;
        EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), c.outcome != Goes) << c.name;
        EXPECT_EQ(named.count(dir / c.name), c.outcome == Named ? 1u : 0u) << c.name;
    }
    // No waiting name takes a name: none binds it there.
    EXPECT_FALSE(fs::exists(dir / "m.1m"));
    EXPECT_FALSE(fs::exists(dir / "m.2m"));
    EXPECT_FALSE(fs::exists(dir / "m.sh"));
    EXPECT_FALSE(fs::exists(dir / "m.desktop"));
    // Grouped by the file they serve, their kind and their host: one group of earlier versions of
    // m.per of host "elsewhere", one of m.l of this host.
    const auto group = [&](const std::string& file, WorkKind kind, const std::string& of_host) {
        return std::count_if(report.hidden.begin(), report.hidden.end(), [&](const HiddenGroup& g) {
            return g.file == file && g.kind == kind && g.host == of_host;
        });
    };
    EXPECT_EQ(group("m.per", WorkKind::Aside, "elsewhere"), 1);
    EXPECT_EQ(group("m.l", WorkKind::Aside, host), 1);
    EXPECT_EQ(group("m.l", WorkKind::Temporary, host), 1);
    EXPECT_EQ(tree_bytes(outside.path()), outside_before);
    // What went held bytes that stand elsewhere, or was no version: the lone temporaries and the
    // staging folder's file.
    census.allow("left");
    EXPECT_EQ(census.lost(dir.path()), "");
}

// A change is under way while its journal's lock is held, whatever process id its name holds.
TEST(ReplaceRecovery, AChangeIsLeftAloneOnlyWhileItsJournalIsLocked) {
    const struct {
        const char* what;
        long pid;
        bool writer_holds, test_holds;
    } rows[] = {
        {"a running process's id, its writer's lock held", ::getppid(), true, false},
        {"a running process's id, no lock", ::getppid(), false, false},
        {"a dead process's id, a second open description locked", test::dead_pid(), false, true},
    };
    for (const auto& row : rows) {
        TempDir dir;
        make_old(dir.path());
        const std::string id = work_host() + "." + std::to_string(row.pid) + ".1";
        const fs::path aside = work_path(dir / "m.xy", WorkKind::Aside, id);
        write_bytes(aside, "xy older");
        std::optional<ReplaceJournal> journal;
        journal.emplace(
            dir / "m.qx1",
            recorded_journal(dir / "m.qx1", id, {recorded_entry(dir / "m.xy", aside, aside, dir / "m.xy")}));
        const fs::path path = journal->path();
        if (!row.writer_holds) journal.reset(); // the writer died: its lock went with it
        int fd = -1;
        if (row.test_holds) {
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0) << row.what;
        }
        const Tree before = tree_bytes(dir.path());
        const RecoveryReport report = recover_model_files(dir / "m.qx1");
        const bool held = row.writer_holds || row.test_holds;
        if (held) {
            EXPECT_EQ(tree_bytes(dir.path()), before) << row.what;
            EXPECT_EQ(report.running, std::vector<fs::path>{path}) << row.what;
        } else {
            EXPECT_EQ(restored(report), std::vector<fs::path>{dir / "m.xy"}) << row.what;
            EXPECT_EQ(read_bytes(dir / "m.xy"), "xy older") << row.what;
            EXPECT_FALSE(fs::exists(path)) << row.what;
        }
        if (fd >= 0) ::close(fd);
        journal.reset();
        if (held) {
            EXPECT_EQ(restored(recover_model_files(dir / "m.qx1")), std::vector<fs::path>{dir / "m.xy"})
                << row.what;
            EXPECT_FALSE(fs::exists(path)) << row.what;
        }
    }
}

// An old file that moved is put back only from where the entry of the name it took says that it
// waits, bound to that entry's new file: a journal whose moved file no such entry records is not
// ours, and every file it names stays as it is.
TEST(ReplaceRecovery, AMovedFileIsPutBackOnlyAsTheEntryOfItsNewNameRecordsIt) {
    const Change& c = kChanges[1];
    // Killed once the first file has moved: it waits under the temporary name of its new name.
    TempDir dir;
    make(dir.path(), c);
    ASSERT_TRUE(test::killed_at_step(2 + static_cast<int>(c.kept.size()), [&] { c.run(dir.path()); }));
    // It waits as a second name of the file, which keeps its own name meanwhile.
    ASSERT_TRUE(fs::exists(dir / "m.1m"));
    bool waits = false;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (const auto w = parse_work_name(e.path().filename().string()); w && w->kind == WorkKind::Moved)
            waits = true;
    ASSERT_TRUE(waits);
    fs::path journal;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (const auto w = parse_work_name(e.path().filename().string()); w && w->kind == WorkKind::Journal)
            journal = e.path();
    ASSERT_FALSE(journal.empty());
    const std::string signed_text = read_bytes(journal);
    const std::string text(split_record_code(signed_text).body);
    // The entry of "m.2m", whose new file is the old "m.1m", records another inode number.
    const std::size_t at = text.find("old m.2m\t");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find('\n', at);
    std::vector<std::string> fields;
    for (std::size_t from = at;;) {
        const std::size_t tab = std::min(text.find('\t', from), end);
        fields.push_back(text.substr(from, tab - from));
        if (tab == end) break;
        from = tab + 1;
    }
    ASSERT_EQ(fields.size(), 12u);
    std::string line = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i)
        line += "\t" + (i == 6 ? std::to_string(std::stoull(fields[i]) + 1) : fields[i]);
    // Written so by this program (its code checks), yet no change it makes: named, nothing moved.
    write_bytes(journal, signed_record(text.substr(0, at) + line + text.substr(end), journal.filename()));
    const Tree stopped = tree_bytes(dir.path());
    const RecoveryReport report = recover_model_files(dir / "m.qx1");
    EXPECT_TRUE(report.left.empty());
    ASSERT_EQ(report.notices.size(), 1u);
    EXPECT_EQ(report.notices[0].record, journal);
    EXPECT_EQ(report.notices[0].why, RecordNotice::Why::NotWhole);
    EXPECT_EQ(tree_bytes(dir.path()), stopped);
    // Changed by anyone else (its code no longer checks): it decides nothing either.
    write_bytes(journal, text.substr(0, at) + line + text.substr(end) + signed_text.substr(text.size()));
    const RecoveryReport other = recover_model_files(dir / "m.qx1");
    EXPECT_TRUE(other.left.empty());
    ASSERT_EQ(other.notices.size(), 1u);
    EXPECT_EQ(other.notices[0].why, RecordNotice::Why::NotUnderKey);

    // The journal as it was puts every file back.
    write_bytes(journal, signed_text);
    EXPECT_TRUE(recover_model_files(dir / "m.qx1").left.empty());
    EXPECT_EQ(tree_bytes(dir.path()), c.old_files);
}

// A recovery that fails at any one of its steps keeps what it could not put back with its journal
// (an old file that moved with the entry of the name it took), and the next opening puts back the
// rest.
TEST(ReplaceRecovery, ARecoveryThatFailsAStepLeavesTheRestToTheNextOpening) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        // Stopped after the first target has its new file.
        const int stop = 2 + static_cast<int>(c.kept.size()) + 1;
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 150);
            TempDir dir;
            make(dir.path(), c);
            ASSERT_TRUE(test::killed_at_step(stop, [&] { c.run(dir.path()); }));
            bool reached = false;
            {
                test::ChangeStepFaults faults(step);
                recover_model_files(dir / "m.qx1");
                reached = faults.steps() >= step;
            }
            const RecoveryReport report = recover_model_files(dir / "m.qx1");
            EXPECT_EQ(tree_bytes(dir.path()), c.old_files) << "recovery failed at " << step;
            EXPECT_TRUE(report.left.empty()) << step;
            if (!reached) break;
        }
    }
}

// A recovery killed at any of its steps, and run again, gives the old files and names nothing as
// missing: the files back in place already are the recorded old ones.
TEST(ReplaceRecovery, ARecoveryKilledAtAnyStepAndRunAgainGivesTheOldFiles) {
    int kills = 0;
    for (const Change& c : kChanges)
        for (const Disk& disk : kDisks) {
            SCOPED_TRACE(std::string(c.name) + ", " + disk.name);
            const OnDisk on(disk);
            const bool links = disk.links;
            const Tree& kOld = c.old_files;
            const Tree& kNew = c.new_files;
            for (int change_step = 2;; ++change_step) {
                ASSERT_LT(change_step, 150);
                TempDir probe;
                make(probe.path(), c);
                if (!test::killed_at_step(
                        change_step, [&] { c.run(probe.path()); }, !links))
                    break;
                for (int step = 1;; ++step) {
                    ASSERT_LT(step, 150);
                    TempDir dir;
                    make(dir.path(), c);
                    ASSERT_TRUE(test::killed_at_step(
                        change_step, [&] { c.run(dir.path()); }, !links));
                    const Tree stopped = tree_bytes(dir.path());
                    const bool killed = test::killed_at_step(
                        step, [&] { recover_model_files(dir / "m.qx1"); }, !links);
                    kills += killed;
                    const RecoveryReport report = recover_model_files(dir / "m.qx1");
                    const Tree got = tree_bytes(dir.path());
                    EXPECT_TRUE(got == kOld || got == kNew) << "links " << links << ", change killed at "
                                                            << change_step << ", recovery at " << step;
                    EXPECT_TRUE(report.left.empty()) << "links " << links << ", change killed at "
                                                     << change_step << ", recovery at " << step;
                    if (!killed) break;
                }
            }
        }
    RecordProperty("recovery_kills", kills);
    EXPECT_GE(kills, 20);
}

} // namespace

namespace {

// A change stopped before any file took its place, then a file of the model saved anew (by the
// program of another user of a shared folder, say): the model stays as that save left it. The
// earlier version that only the change's aside still holds gets a name of its own; the asides whose
// bytes stand at their files, and the new versions the change never put in place, go with the
// record, as the change is taken back.
TEST(ReplaceRecovery, AFileSavedAfterAChangeStoppedBeforeItsFirstMoveIsKept) {
    TempDir dir;
    make_old(dir.path());
    // Killed once every old file has its aside, before the first rename.
    ASSERT_TRUE(
        killed_at_step(2 + static_cast<int>(kChanges[0].kept.size()), [&] { replace_model(dir.path()); }));
    write_bytes(dir / "xy.new", "xy saved since"); // saved as every writer saves: a new file renamed
    fs::rename(dir / "xy.new", dir / "m.xy");
    VersionCensus census(dir.path());
    for (const auto& [name, bytes] : kNew)
        census.allow(bytes); // the new versions of a change of ours taken back
    const RecoveryReport report = recover_model_files(dir / "m.qx1");
    EXPECT_FALSE(report.unsettled());
    EXPECT_TRUE(report.left.empty());
    ASSERT_EQ(report.settled.size(), 1u);
    EXPECT_EQ(report.settled[0].how, SettledChange::How::AsSaved);
    ASSERT_EQ(report.settled[0].named.size(), 1u);
    EXPECT_EQ(report.settled[0].named[0].second, dir / "m.xy.earlier");
    Tree expected = kOld;
    expected["m.xy"] = "xy saved since";
    expected["m.xy.earlier"] = "xy old";
    EXPECT_EQ(tree_bytes(dir.path()), expected);
    EXPECT_EQ(census.lost(dir.path()), "");
    EXPECT_TRUE(recover_model_files(dir / "m.qx1").settled.empty());
}

// A file left missing at its name by a change whose end had not begun (a copy that kept its aside but
// not its name, or a stop between its move aside and its place where links are refused), and another
// file saved since: the model stays as that save left it, and the missing file takes its version from
// before the change from its aside, by a rename that replaces nothing; where no such version stands,
// it is named missing and the model does not open. Nothing is asked.
TEST(ReplaceRecovery, AFileMissingAtItsNameAfterASaveSinceTakesItsEarlierVersionOrKeepsTheModelClosed) {
    for (const bool aside_there : {true, false}) {
        SCOPED_TRACE(aside_there ? "its earlier version at its aside" : "its earlier version in no file");
        TempDir dir;
        make_old(dir.path());
        ASSERT_TRUE(
            killed_at_step(2 + static_cast<int>(kChanges[0].kept.size()), [&] { replace_model(dir.path()); }));
        fs::remove(dir / "m.l");
        if (!aside_there)
            for (const auto& e : fs::directory_iterator(dir.path()))
                if (const auto w = parse_work_name(e.path().filename().string());
                    w && w->kind == WorkKind::Aside && w->base == "m.l")
                    fs::remove(e.path());
        write_bytes(dir / "qx1.new", "model saved since");
        fs::rename(dir / "qx1.new", dir / "m.qx1");
        VersionCensus census(dir.path());
        for (const auto& [name, bytes] : kNew)
            census.allow(bytes); // the new versions of a change of ours taken back
        const RecoveryReport report = recover_model_files(dir / "m.qx1");
        EXPECT_EQ(read_bytes(dir / "m.qx1"), "model saved since");
        EXPECT_EQ(census.lost(dir.path()), "");
        if (aside_there) {
            ASSERT_EQ(report.settled.size(), 1u);
            const SettledChange& s = report.settled[0];
            EXPECT_EQ(s.how, SettledChange::How::AsSaved);
            EXPECT_EQ(read_bytes(dir / "m.l"), "l old");
            EXPECT_EQ(s.restored, std::vector<fs::path>{dir / "m.l"});
            EXPECT_TRUE(s.absent.empty());
            EXPECT_FALSE(report.unsettled());
        } else {
            // Named missing, whether kept as saved or left with its record (an aside gone reads as
            // an end begun), and the model stays closed.
            EXPECT_FALSE(fs::exists(dir / "m.l"));
            EXPECT_TRUE(report.unsettled());
            const bool named =
                (report.settled.size() == 1 && report.settled[0].absent == std::vector<fs::path>{dir / "m.l"}) ||
                (report.left.size() == 1 &&
                 std::find(report.left[0].state.missing.begin(), report.left[0].state.missing.end(), dir / "m.l") !=
                     report.left[0].state.missing.end());
            std::string seen;
            for (const SettledChange& x : report.settled)
                seen += " settled " + std::to_string(static_cast<int>(x.how)) + " absent " +
                        testing::PrintToString(x.absent);
            for (const JournalFinding& x : report.left)
                seen += " left " + std::to_string(static_cast<int>(x.why)) + " missing " +
                        testing::PrintToString(x.state.missing) + " no_earlier " +
                        testing::PrintToString(x.state.no_earlier);
            EXPECT_TRUE(named) << seen;
        }
    }
}

} // namespace

namespace {

// The way back is checked before it is shown or taken: at every stop of a change before its end
// it writes over and removes nothing whose bytes are nowhere else, and a way that would (an earlier
// version removed before it is in place, a file moved over one that holds the only copy of another,
// a file the change did not record removed on the way though every file ends as it was) fails the
// check. Once its end has begun, the change only goes forward.
TEST(ReplaceRecovery, TheWayBackIsCheckedBeforeItIsShown) {
    const Change& c = kChanges[1];
    int checked = 0, broken = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 150);
        TempDir dir;
        make(dir.path(), c);
        const bool killed = killed_at_step(step, [&] { c.run(dir.path()); });
        fs::path journal;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (const auto w = parse_work_name(e.path().filename().string());
                w && w->kind == WorkKind::Journal)
                journal = e.path();
        if (!journal.empty()) {
            const JournalContents jc = parse_journal(read_bytes(journal), dir.path());
            const ChangeAnalysis a = analyse_change(jc, journal, dir / "m.qx1", {});
            if (a.end_begun) {
                EXPECT_TRUE(a.forward) << "killed at step " << step;
                if (!killed) break;
                continue;
            }
            EXPECT_TRUE(way_back_loses_nothing(a)) << "killed at step " << step;
            EXPECT_TRUE(way_back_whole(a)) << "killed at step " << step;
            ++checked;
            // The same steps with a file the change did not record removed first: every model file
            // still ends as it was, but those bytes are in no file.
            {
                write_bytes(dir / ".m.l.tmp.unrecorded", "not the change's");
                ChangeAnalysis u = a;
                ChangeSlot x;
                x.path = dir / ".m.l.tmp.unrecorded";
                x.role = ChangeSlot::Role::Stray;
                x.look = file_look(x.path);
                x.holds = ChangeSlot::Holds::Other;
                u.names.push_back(x);
                const int at = static_cast<int>(u.names.size()) - 1;
                u.steps.insert(u.steps.begin(), {WayOutStep::Kind::Remove, x.path, {}, at, -1});
                EXPECT_FALSE(way_back_loses_nothing(u)) << "killed at step " << step;
            }
            // The same steps with the first earlier version removed before anything else.
            for (std::size_t i = 0; i < a.steps.size(); ++i) {
                const WayOutStep& s = a.steps[i];
                if (s.kind != WayOutStep::Kind::Move || s.from_slot < 0) continue;
                ChangeAnalysis b = a;
                b.steps.insert(b.steps.begin(), {WayOutStep::Kind::Remove, s.from, {}, s.from_slot, -1});
                EXPECT_FALSE(way_back_loses_nothing(b)) << "killed at step " << step;
                // And the move turned round: the model's file over its earlier version.
                ChangeAnalysis r = a;
                std::swap(r.steps[i].from, r.steps[i].to);
                std::swap(r.steps[i].from_slot, r.steps[i].to_slot);
                EXPECT_FALSE(way_back_loses_nothing(r)) << "killed at step " << step;
                ++broken;
                break;
            }
        }
        if (!killed) break;
    }
    EXPECT_GE(checked, 10);
    EXPECT_GE(broken, 5);
}

} // namespace

namespace {

// Copies the regular files of `from` to `to` with their times, as `cp -a` does, but for `dropped`.
void copy_without(const fs::path& from, const fs::path& to, const std::string& dropped = {}) {
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        if (name == dropped || !e.is_regular_file()) continue;
        fs::copy_file(e.path(), to / name);
        struct stat st {};
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (to / name).c_str(), times, 0), 0);
    }
}

// Gives each regular file of `dir` its modification time cut down to a multiple of `step`
// nanoseconds, as a copy onto (or from) a disk that keeps times in such steps shows it.
void cut_times(const fs::path& dir, std::int64_t step) {
    constexpr std::int64_t kSecond = 1000000000;
    for (const auto& e : fs::directory_iterator(dir)) {
        struct stat st {};
        ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
        if (!S_ISREG(st.st_mode)) continue;
        timespec t = st.st_mtim;
        if (step >= kSecond) {
            t.tv_sec -= t.tv_sec % (step / kSecond);
            t.tv_nsec = 0;
        } else {
            t.tv_nsec -= t.tv_nsec % step;
        }
        const timespec times[2] = {st.st_atim, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, e.path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
}

// A time shown agrees with the one recorded where it equals it, or equals it cut down to a disk's
// step: whole or even seconds, 10 ms, 100 ns, or the step measured on the disk the folder is on
// now; never a time above it, nor one cut otherwise.
TEST(ReplaceRecovery, AShownTimeAgreesWhereItIsTheRecordedOneCutToADisksStep) {
    const FileId recorded(7, 10, 1700000001, 123456789);
    struct Row {
        const char* what;
        std::int64_t s;
        std::uint32_t ns;
        std::int64_t measured;
        bool agrees;
    };
    const Row rows[] = {
        {"whole seconds", 1700000001, 0, 0, true},
        {"even seconds", 1700000000, 0, 0, true},
        {"10 ms", 1700000001, 120000000, 0, true},
        {"100 ns", 1700000001, 123456700, 0, true},
        {"1 us, measured on the disk", 1700000001, 123456000, 1000, true},
        {"1 us, not measured", 1700000001, 123456000, 1, false},
        {"1 ms, where 1 us is measured", 1700000001, 123000000, 1000, false},
        {"above it", 1700000001, 123456790, 0, false},
        {"a second above it", 1700000002, 0, 0, false},
        {"cut otherwise", 1700000001, 123400000, 0, false},
        {"the odd second below", 1699999999, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const FileId shown(8, 10, row.s, row.ns);
        EXPECT_EQ(time_cut_from(shown, recorded, row.measured), row.agrees);
        EXPECT_EQ(looks_agree(shown, recorded, false, true, row.measured), row.agrees);
        EXPECT_FALSE(looks_agree(shown, recorded, false, false, row.measured));
    }
}

// A change stopped at any step on the local disk, its folder then copied keeping the times as a
// disk of coarser times keeps them: cut down to whole seconds, to even seconds (FAT), to 10 ms
// (exFAT) or to 100 ns (NTFS). Every file is whole, so each copy opens all old or all new.
TEST(ReplaceRecovery, ACopyWithItsTimesCutToADisksStepSettles) {
    struct Cut {
        const char* what;
        std::int64_t step;
    };
    const Cut cuts[] = {
        {"whole seconds", 1000000000}, {"even seconds", 2000000000}, {"10 ms", 10000000}, {"100 ns", 100}};
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        std::map<std::string, int> settled;
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 150);
            TempDir dir;
            make(dir.path(), c);
            const bool killed = killed_at_step(step, [&] { c.run(dir.path()); });
            for (const Cut& cut : cuts) {
                const std::string at =
                    "killed at step " + std::to_string(step) + ", times cut to " + cut.what;
                TempDir copy;
                copy_without(dir.path(), copy.path());
                cut_times(copy.path(), cut.step);
                const RecoveryReport report = recover_model_files(copy.path() / "m.qx1");
                const Tree got = tree_bytes(copy.path());
                EXPECT_TRUE(report.left.empty()) << at;
                EXPECT_TRUE(got == c.old_files || got == c.new_files) << at << differing(got, c.old_files);
                settled[cut.what] += !report.settled.empty();
            }
            if (!killed) break;
        }
        for (const Cut& cut : cuts)
            EXPECT_GE(settled[cut.what], 5) << cut.what;
    }
}

// A copy of a folder (times kept) onto a disk that dropped one of its names, a hard link's second
// name or a file the disk had no room for: at every stop of a change, whichever name of the model
// or of the change is missing, the copy opens all old or all new, or its record stays and is named
// with a way out; never a mix opened without a word.
TEST(ReplaceRecovery, ACopyThatLostAnyOneNameOpensWholeOrIsRefused) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        int whole = 0, refused = 0;
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 150);
            TempDir dir;
            make(dir.path(), c);
            const bool killed = killed_at_step(step, [&] { c.run(dir.path()); });
            std::vector<std::string> names;
            bool journal = false;
            for (const auto& e : fs::directory_iterator(dir.path())) {
                const std::string name = e.path().filename().string();
                const auto w = parse_work_name(name);
                if (w && w->kind == WorkKind::Journal)
                    journal = true;
                else if (name.starts_with("m."))
                    names.push_back(name);
                else if (w)
                    names.push_back(name);
            }
            // Without a record there is nothing of the change to tell: a name lost then is lost.
            if (journal)
                for (const std::string& dropped : names) {
                    TempDir copy;
                    copy_without(dir.path(), copy.path(), dropped);
                    const RecoveryReport report = recover_model_files(copy.path() / "m.qx1");
                    const Tree got = tree_bytes(copy.path());
                    if (!report.left.empty()) {
                        ++refused;
                        EXPECT_FALSE(report.left[0].way_out.empty() && report.left[0].files.empty())
                            << "killed at step " << step << ", without " << dropped;
                        continue;
                    }
                    // Opened: every file it has is one version's, nothing of the other's, but for
                    // a file whose earlier version the copy lost, named as not put back.
                    Tree old_files = c.old_files, new_files = c.new_files;
                    old_files.erase(dropped);
                    new_files.erase(dropped);
                    Tree got_files = got;
                    got_files.erase(dropped);
                    std::set<std::string> missing;
                    for (const SettledChange& sc : report.settled)
                        for (const fs::path& m : sc.missing)
                            missing.insert(m.filename().string());
                    missing.erase(dropped); // a copy without it, stopped in the change's end
                    std::set<std::string> not_old;
                    for (const auto& [name, bytes] : got_files)
                        if (!old_files.contains(name) || old_files.at(name) != bytes) not_old.insert(name);
                    for (const auto& [name, bytes] : old_files)
                        if (!got_files.contains(name)) not_old.insert(name);
                    EXPECT_TRUE(got_files == old_files || got_files == new_files || not_old == missing)
                        << "killed at step " << step << ", without " << dropped << ": "
                        << ::testing::PrintToString(got) << "; not old " << ::testing::PrintToString(not_old)
                        << ", named missing " << ::testing::PrintToString(missing);
                    ++whole;
                }
            if (!killed) break;
        }
        RecordProperty(std::string(c.name) + "_whole", whole);
        RecordProperty(std::string(c.name) + "_refused", refused);
        EXPECT_GE(whole, 10);
    }
}

// A new file that takes its free name by a second link, where no rename takes only a free name,
// stopped between the link and the removal of its temporary name, in a copy that lost the file's
// visible name: the file is missing, its version waiting at its temporary. No state calls it the
// change's version or the model whole. A record of ours is taken back (that version was never
// reported saved); a record that is not ours lists the file as missing with where it waits, and
// offers what makes the model whole, putting back and finishing the change, never keeping the files
// as they stand; the default opens nothing.
TEST(ReplaceRecovery, ANewFileWaitingAtItsTemporaryIsMissingTillItStandsAtItsName) {
    const Tree before = {{"m.qx1", "model old"}, {"m.l", "l old"}};
    const auto change = [](const fs::path& dir) {
        replace_files_together({{dir / "m.l", "l new"}, {dir / "m.pol", "pol new"}}, dir / "m.qx1");
    };
    const auto pol_linked = [](const fs::path& dir) {
        if (!fs::exists(dir / "m.pol")) return false;
        for (const auto& e : fs::directory_iterator(dir))
            if (const auto w = parse_work_name(e.path().filename().string());
                w && w->kind == WorkKind::Temporary && w->base == "m.pol")
                return true;
        return false;
    };
    using A = RecordAnswer;
    struct Row {
        const char* what;
        bool ours;
        A answer;
    };
    const Row rows[] = {{"a record of ours", true, A::ChangeNothing},
                        {"not ours, nothing changed", false, A::ChangeNothing},
                        {"not ours, put back", false, A::PutBack},
                        {"not ours, finished", false, A::Finish},
                        {"not ours, kept as they stand", false, A::KeepAsTheyStand}};
    OnDisk links_only(kDisks[1]);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir, copy, home;
        for (const auto& [name, bytes] : before)
            write_bytes(dir / name, bytes);
        {
            std::optional<SettingsAt> colleague;
            if (!row.ours) colleague.emplace(home / "colleague");
            ASSERT_TRUE(killed_when([&] { return pol_linked(dir.path()); }, [&] { change(dir.path()); }));
        }
        copy_without(dir.path(), copy.path(), "m.pol");
        fs::path temporary;
        for (const auto& e : fs::directory_iterator(copy.path()))
            if (const auto w = parse_work_name(e.path().filename().string());
                w && w->kind == WorkKind::Temporary && w->base == "m.pol")
                temporary = e.path();
        ASSERT_FALSE(temporary.empty());
        // Another user's file at the temporary's name, of the very bytes, waits for no name: it is
        // never put in place, whoever's the record is.
        if (row.ours && ::geteuid() == 0) {
            TempDir planted;
            copy_without(copy.path(), planted.path());
            const fs::path theirs = planted / temporary.filename();
            ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
            fs::path journal;
            for (const auto& e : fs::directory_iterator(planted.path()))
                if (const auto w = parse_work_name(e.path().filename().string()); w && w->kind == WorkKind::Journal)
                    journal = e.path();
            const JournalContents c =
                parse_journal(std::string(split_record_code(read_bytes(journal)).body), planted.path());
            const ChangeAnalysis a = analyse_change(c, journal, planted / "m.qx1", {});
            EXPECT_TRUE(a.fills.empty()) << "another user's file fills a name";
            EXPECT_FALSE(a.finishable);
        }
        const Tree stopped = tree_bytes(copy.path());
        VersionCensus census(copy.path());
        // The state the question shows, and the one a settled change reports.
        const auto missing_waiting = [&](const FilesState& st) {
            const auto listed = [&](const std::vector<fs::path>& l) {
                return std::any_of(l.begin(), l.end(),
                                   [](const fs::path& p) { return p.filename() == "m.pol"; });
            };
            EXPECT_TRUE(listed(st.missing)) << "m.pol not named as missing";
            EXPECT_FALSE(listed(st.changed)) << "m.pol called the change's version";
            EXPECT_FALSE(st.one_state) << "a model without m.pol called whole";
            ASSERT_EQ(st.waiting.size(), 1u);
            EXPECT_EQ(st.waiting[0].newer, temporary);
        };
        int asked = 0;
        RecoveryQuestions ask;
        ask.unkeyed = [&](const UnkeyedRecord& q) {
            ++asked;
            missing_waiting(q.state);
            EXPECT_TRUE(q.can_put_back);
            EXPECT_TRUE(q.can_finish) << "m.l holds the change's version and m.pol waits";
            EXPECT_FALSE(q.opens_unanswered());
            return row.answer;
        };
        ask.not_whole = [&](const JournalFinding& f) {
            ADD_FAILURE() << "asked as a change that cannot be put back whole: " << f.journal;
            return A::ChangeNothing;
        };
        const RecoveryReport r = recover_model_files(copy.path() / "m.qx1", ask);
        EXPECT_EQ(asked, row.ours ? 0 : 1);
        const Tree got = tree_bytes(copy.path());
        if (row.ours) {
            // Taken back: the change's versions were never reported saved.
            census.allow("l new");
            census.allow("pol new");
            ASSERT_EQ(r.settled.size(), 1u);
            EXPECT_EQ(r.settled[0].how, SettledChange::How::PutBack);
            missing_waiting(r.settled[0].state);
            EXPECT_EQ(got, before) << differing(got, before);
        } else if (row.answer == A::ChangeNothing || row.answer == A::KeepAsTheyStand) {
            // The default, and an answer not offered: nothing changes, and nothing opens.
            EXPECT_TRUE(r.unsettled());
            EXPECT_EQ(got, stopped) << differing(got, stopped);
        } else {
            EXPECT_FALSE(r.unsettled());
            ASSERT_EQ(r.settled.size(), 1u);
            EXPECT_EQ(r.settled[0].failure, "");
            Tree visible;
            for (const auto& [name, bytes] : got)
                if (!name.starts_with(".")) visible[name] = bytes;
            if (row.answer == A::PutBack) {
                EXPECT_EQ(visible, (Tree{{"m.qx1", "model old"},
                                         {"m.l", "l old"},
                                         {"m.l.kept", "l new"},
                                         {"m.pol.newer", "pol new"}}));
            } else {
                EXPECT_EQ(r.settled[0].how, SettledChange::How::FinishedOnWord);
                EXPECT_EQ(visible, (Tree{{"m.qx1", "model old"},
                                         {"m.l", "l new"},
                                         {"m.l.earlier", "l old"},
                                         {"m.pol", "pol new"}}));
            }
        }
        EXPECT_EQ(census.lost(copy.path()), "");
    }
}

} // namespace

namespace {

// A change stopped once a file took its new name, then that file saved anew with the very bytes
// the change put there (another program of a shared folder, an editor's Save): the file is no
// longer the change's, so the opening writes nothing over it, keeps the model as it was saved, and
// gives the earlier versions names of their own.
TEST(ReplaceRecovery, AFileSavedSinceWithTheChangesOwnBytesIsNeverWrittenOver) {
    int checked = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 150);
        TempDir dir;
        make_old(dir.path());
        const bool killed = killed_at_step(step, [&] { replace_model(dir.path()); });
        bool journal = false;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (const auto w = parse_work_name(e.path().filename().string());
                w && w->kind == WorkKind::Journal)
                journal = true;
        // In a copy with its times, where inode numbers tell nothing, and in the folder itself.
        if (journal && read_bytes(dir / "m.l") == "l new")
            for (const bool copied : {true, false}) {
                TempDir copy;
                const fs::path at = copied ? copy.path() : dir.path();
                if (copied) copy_without(dir.path(), at);
                write_bytes(at / "l.saved", "l new");
                const timespec later[2] = {{::time(nullptr) + 10, 0}, {::time(nullptr) + 10, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, (at / "l.saved").c_str(), later, 0), 0);
                fs::rename(at / "l.saved", at / "m.l");
                VersionCensus census(at);
                census.allow("l new"); // never placed elsewhere: a new version of ours taken back
                for (const auto& [name, bytes] : kNew)
                    census.allow(bytes);
                const RecoveryReport report = recover_model_files(at / "m.qx1");
                EXPECT_EQ(read_bytes(at / "m.l"), "l new")
                    << "killed at step " << step << ", copied " << copied;
                // The model stays as the save left it: nothing is closed, nothing put back, and
                // every earlier version stands in a file.
                EXPECT_TRUE(report.left.empty()) << "killed at step " << step << ", copied " << copied;
                // (Stopped in its end, the change goes forward, keeping the save; once every aside
                // was gone, it is finished: nothing to tell.)
                for (const SettledChange& sc : report.settled)
                    EXPECT_TRUE(sc.how == SettledChange::How::AsSaved || sc.how == SettledChange::How::Forward)
                        << "killed at step " << step;
                EXPECT_EQ(census.lost(at), "") << "killed at step " << step << ", copied " << copied;
                for (const auto& [name, bytes] : tree_bytes(at))
                    EXPECT_FALSE(parse_work_name(name)) << name;
                ++checked;
            }
        if (!killed) break;
    }
    EXPECT_GE(checked, 4);
}

} // namespace

namespace {

// A disk that numbers its files anew whenever it pleases (a FUSE disk that forgot a name): in a
// copy of a stopped change's folder, every look at a file finds it under a new inode number with
// its bytes and times, and the opening puts the change back all the same.
fs::path renumbered_folder;
int renumber(const fs::path& p) {
    struct stat st {};
    if (p.parent_path() != renumbered_folder || ::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    const fs::path again = p.parent_path() / "renumbered";
    fs::copy_file(p, again);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, again.c_str(), times, 0);
    ::rename(again.c_str(), p.c_str());
    return 0;
}

TEST(ReplaceRecovery, FilesNumberedAnewBetweenLooksArePutBack) {
    const Change& c = kChanges[1];
    int settled = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 150);
        TempDir dir, copy;
        make(dir.path(), c);
        const bool killed = killed_at_step(step, [&] { c.run(dir.path()); });
        copy_without(dir.path(), copy.path());
        renumbered_folder = copy.path();
        File_Look_Hook = renumber;
        const RecoveryReport report = recover_model_files(copy.path() / "m.qx1");
        File_Look_Hook = nullptr;
        const Tree got = tree_bytes(copy.path());
        EXPECT_TRUE(got == c.old_files || got == c.new_files) << "killed at step " << step;
        EXPECT_TRUE(report.left.empty()) << "killed at step " << step;
        settled += !report.settled.empty();
        if (!killed) break;
    }
    EXPECT_GE(settled, 5);
}

} // namespace

namespace {

// A change stopped in its end (an aside gone, its record standing), one of its remaining asides then
// holding bytes the change did not record: the finish takes the rest of its work names away as the
// writer's end would, but that one gets a name of its own beside its file; nothing the change did not
// record goes.
TEST(ReplaceRecovery, TheFinishRemovesNothingTheChangeDidNotRecord) {
    std::vector<ChangeStep> kinds;
    {
        TempDir count;
        make_old(count.path());
        kinds = test::change_steps([&] { replace_model(count.path()); });
    }
    const int first = end_begins(kinds);
    ASSERT_GT(first, 1);
    TempDir dir;
    make_old(dir.path());
    ASSERT_TRUE(killed_at_step(first + 1, [&] { replace_model(dir.path()); }));
    fs::path aside;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (const auto w = parse_work_name(e.path().filename().string()); w && w->kind == WorkKind::Aside)
            aside = e.path();
    ASSERT_FALSE(aside.empty());
    write_bytes(aside, "bytes the change did not record");
    VersionCensus census(dir.path());
    for (const auto& [name, bytes] : kOld)
        census.allow(bytes); // the earlier versions of a change of ours that ended
    const RecoveryReport report = recover_model_files(dir / "m.qx1");
    EXPECT_TRUE(report.left.empty());
    EXPECT_EQ(census.lost(dir.path()), "");
    const std::string base = parse_work_name(aside.filename().string())->base;
    EXPECT_EQ(read_bytes(dir / (base + ".earlier")), "bytes the change did not record");
    Tree visible;
    for (const auto& [name, bytes] : tree_bytes(dir.path()))
        if (!name.ends_with(".earlier")) visible[name] = bytes;
    EXPECT_EQ(visible, kNew);
}

// A hidden earlier version of a file whose name is long enough that its work name is cut short: the
// sweep names it after the file's own name, and the name of its own it is given is made from that
// name, never from the cut one. (The stem is cut short whatever the lengths of the host name and
// the process number in its id, and leaves room for the whole name of its own.)
TEST(ReplaceRecovery, AHiddenVersionOfALongNameIsNamedAfterTheFilesOwnName) {
    TempDir dir;
    const std::string stem(245, 'x');
    write_bytes(dir / (stem + ".qx1"), "model");
    write_bytes(dir / (stem + ".l"), "l now");
    const fs::path aside = work_path(dir / (stem + ".l"), WorkKind::Aside, dead_change_id());
    ASSERT_NE(parse_work_name(aside.filename().string())->base, stem + ".l") << "not cut short";
    write_bytes(aside, "l earlier");
    const RecoveryReport r = recover_model_files(dir / (stem + ".qx1"));
    ASSERT_EQ(r.hidden.size(), 1u);
    EXPECT_EQ(r.hidden[0].file, stem + ".l");
    const MadeVisible v = make_visible(r.hidden[0].files);
    EXPECT_EQ(v.failure, "");
    EXPECT_EQ(read_bytes(dir / (stem + ".l.earlier")), "l earlier");
    EXPECT_FALSE(fs::exists(aside));
}

// A moved file stopped at the name it waits under, given a name of its own that a user sees: it is
// named after the file it waits for (the name its waiting name names), never after the name it left.
TEST(ReplaceRecovery, AFileWaitingForAnotherNameIsNamedAfterTheFileItWaitsFor) {
    const Change& c = kChanges[1];
    TempDir dir;
    make(dir.path(), c);
    const auto waiting = [&] {
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (const auto w = parse_work_name(e.path().filename().string()); w && w->kind == WorkKind::Moved)
                return true;
        return false;
    };
    ASSERT_TRUE(killed_when(waiting, [&] { c.run(dir.path()); }));
    fs::path journal;
    std::string id;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (const auto w = parse_work_name(e.path().filename().string()); w && w->kind == WorkKind::Journal) {
            journal = e.path();
            id = w->id;
        }
    ASSERT_FALSE(journal.empty());
    const JournalContents contents =
        parse_journal(std::string(split_record_code(read_bytes(journal)).body), dir.path());
    ASSERT_TRUE(contents.readable);
    ChangeAnalysis a = analyse_change(contents, journal, dir / "m.qx1", {});
    const std::vector<WayOutStep> steps = visible_plan(a, hidden_files_of(dir / "m.qx1", id));
    int moved = 0;
    for (const WayOutStep& st : steps) {
        const auto w = parse_work_name(st.from.filename().string());
        if (!w || w->kind != WorkKind::Moved || st.kind != WayOutStep::Kind::Move) continue;
        ++moved;
        EXPECT_EQ(st.to.filename().string(), w->base + ".moved") << st.from;
    }
    EXPECT_GE(moved, 1);
}

} // namespace
