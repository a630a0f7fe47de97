// What a kill leaves beside the models of a folder that no change of the model opened would see:
// the temporary of the opening's own look at a journal's owner, the temporary of a lock file let go
// of, and a Save As onto a new name of the folder cut short. The next opening of a model of that
// folder removes the temporaries, and settles or names the save.

#include "common/fuse_mount.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/startup/command_line.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "model_recovery_fixture.h"
#include "platform/change/journal_file.h"
#include "platform/change/journal_format.h"
#include "platform/folder_root.h"
#include "platform/model_lock.h"
#include "platform/work_names.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace qx;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using KilledLeftovers = test::ModelRecoveryTest;

// Whether `name` is a temporary of the look at a journal's owner: "..<model>.journal.<id>.tmp.<id>".
bool probe_name(const std::string& name) {
    const auto w = parse_work_name(name);
    if (!w || w->kind != WorkKind::Temporary) return false;
    const auto inner = parse_work_name(w->base);
    return inner && inner->kind == WorkKind::Journal;
}

// The probe temporaries in `folder`.
std::vector<std::string> probes_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (probe_name(e.path().filename().string())) found.push_back(e.path().filename().string());
    return found;
}

// The names of `a` and of `b`, for a failure's text.
std::string names_of(const Tree& a, const Tree& b) {
    std::string names;
    for (const Tree* t : {&a, &b})
        for (const auto& [name, bytes] : *t)
            names += " " + name;
    return names;
}

// Runs `body` in a child process that is killed (SIGKILL) once the look at a journal's owner has
// made its temporary, as it is about to remove it. True when it was killed there.
bool killed_in_probe(const std::function<void()>& body) {
    return test::killed_in_child([&] {
        Root_Open_Hook = [](const fs::path& p) {
            struct stat st {};
            if (probe_name(p.filename().string()) && ::lstat(p.c_str(), &st) == 0)
                ::kill(::getpid(), SIGKILL);
        };
        body();
    });
}

// On a disk that shows every file 0777 (exFAT through FUSE), a journal of the user's own shows
// others' write bits, and the opening looks whether the disk keeps a file's bits with a temporary
// of the journal's name. A program killed in that look leaves its temporary; the next opening of
// the model removes it and settles the journal, with no work name left: a journal of the model's
// own change, and the journal of a Save As onto another model of the folder cut short, which any
// opening of a model of the folder settles.
TEST_F(KilledLeftovers, TheTemporaryOfAKilledLookAtAJournalsOwnerGoesAtTheNextOpening) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const fs::path source = models / "disk";
    fs::create_directories(source);
    test::FuseMount mount(source, models / "mnt", test::FuseOptions{.all_modes = true});
    ASSERT_EQ(mount.failure, "");
    struct Row {
        const char* what;
        const char* journal_of; // the model whose change it records
    };
    const Row rows[] = {{"the model's own change", "demo.qx1"},
                        {"a Save As onto another model", "other.qx1"}};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const fs::path folder = mount.point / ("m" + std::to_string(r)), model = folder / "demo.qx1";
        copy_demo(folder);
        const std::string per = read_bytes(folder / "demo.per");
        const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
        const fs::path of = folder / row.journal_of;
        {
            JournalContents c;
            if (of == model) {
                // The model's ".per" replaced, its earlier version aside.
                const fs::path aside = work_path(folder / "demo.per", WorkKind::Aside, id);
                write_bytes(aside, "the earlier per");
                c = test::recorded_journal(
                    model, id,
                    {test::recorded_entry(folder / "demo.per", aside, aside, folder / "demo.per")});
            } else {
                // A new model's file put in place, of a save that put it in place whole.
                write_bytes(of, read_bytes(model));
                c = test::recorded_journal(
                    of, id, {test::recorded_entry(of, work_path(of, WorkKind::Aside, id), {}, of)});
                c.staged = true;
            }
            ReplaceJournal journal(of, c);
            fs::permissions(journal.path(), fs::perms(0666));
        }
        ASSERT_TRUE(killed_in_probe([&] { open(model); }));
        const std::vector<std::string> left = probes_in(folder);
        ASSERT_EQ(left.size(), 1u) << "no temporary of the look was left";

        open(model);
        EXPECT_EQ(core::state().Model_Path_Name, model.string()) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(probes_in(folder), std::vector<std::string>{}) << left[0];
        if (of != model) {
            // Another model's change is left to that model's opening: named, nothing of it acted on.
            const fs::path journal = work_path(of, WorkKind::Journal, id);
            EXPECT_EQ(hidden_tree(folder), (Tree{{journal.filename().string(), read_bytes(journal)}}));
            EXPECT_EQ(read_bytes(folder / "demo.per"), per);
            EXPECT_EQ(read_bytes(of), read_bytes(model));
            EXPECT_EQ(messages_with(test::kSaveRecovered + of.string()), 1)
                << testing::PrintToString(ui_.messages());
            const auto m = ui_.messages();
            EXPECT_EQ(std::count_if(m.begin(), m.end(),
                                    [&](const std::string& t) {
                                        return t.ends_with(" Opening " + of.string() +
                                                           " settles it; nothing of it was acted on here.");
                                    }),
                      1)
                << testing::PrintToString(m);
            continue;
        }
        EXPECT_EQ(hidden_tree(folder), Tree{});
        if (of == model) {
            EXPECT_EQ(read_bytes(folder / "demo.per"), "the earlier per");
            EXPECT_EQ(messages_with(test::kRecovered), 1) << testing::PrintToString(ui_.messages());
        } else {
            EXPECT_EQ(read_bytes(folder / "demo.per"), per);
            EXPECT_FALSE(fs::exists(of));
            EXPECT_EQ(messages_with(test::kSaveRecovered + of.string()), 1)
                << testing::PrintToString(ui_.messages());
        }
    }
#endif
}

// The lock temporaries ("..<model>.qx1.lock.tmp.<id>") in `folder`.
std::vector<std::string> lock_temporaries_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const auto w = parse_work_name(e.path().filename().string());
        if (w && w->kind == WorkKind::Temporary && w->base.ends_with(".qx1.lock"))
            found.push_back(e.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A Save As killed as it lets go of the lock of the model it saved, the lock file moved to a
// temporary name of its own and not yet removed, leaves "..demo.qx1.lock.tmp.<id>": the next
// opening of any model of the folder removes it, as it removes a journal's temporary; the copy the
// save opened, or another model. One of a process that still runs, or of another host, stays.
TEST_F(KilledLeftovers, TheLockTemporaryOfASaveAsKilledAtItsLockStepGoesAtAnOpeningOfAnyModelOfTheFolder) {
    struct Row {
        const char* what;
        const char* opened; // the model opened after the kill
    };
    const Row rows[] = {{"the copy the save opened", "copy.qx1"},
                        {"another model of the folder", "other.qx1"}};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const fs::path folder = models / ("lock" + std::to_string(r)), model = folder / "demo.qx1";
        copy_demo(folder);
        copy_demo(folder, "other");
        const pid_t child = ::fork();
        if (child == 0) {
            open(model);
            Model_Lock_Release_Hook = [](bool moved) {
                if (moved) ::kill(::getpid(), SIGKILL);
            };
            ui_.answer((folder / "copy").string());
            w().click("file_save_model_as");
            ::_exit(0);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at the lock step";
        const std::vector<std::string> left = lock_temporaries_in(folder);
        ASSERT_EQ(left.size(), 1u) << "no temporary of the lock file was left";
        EXPECT_TRUE(left[0].starts_with("..demo.qx1.lock.tmp.")) << left[0];
        ASSERT_TRUE(fs::exists(folder / "copy.qx1"));
        // Beside it, the same temporaries of a process that runs and of another host.
        const std::string running =
            "..demo.qx1.lock.tmp." + work_host() + "." + std::to_string(::getppid()) + ".1";
        const std::string elsewhere =
            "..demo.qx1.lock.tmp.otherhost." + std::to_string(test::dead_pid()) + ".1";
        write_bytes(folder / running, "host x\n");
        write_bytes(folder / elsewhere, "host otherhost\n");

        open(folder / row.opened);
        EXPECT_EQ(core::state().Model_Path_Name, (folder / row.opened).string())
            << testing::PrintToString(ui_.messages());
        std::vector<std::string> staying{running, elsewhere};
        std::sort(staying.begin(), staying.end());
        EXPECT_EQ(lock_temporaries_in(folder), staying) << left[0];
        fs::remove(folder / running);
        fs::remove(folder / elsewhere);
    }
}

// Save As of the open model onto a new name "fresh" in a folder of another model, killed before
// each step of its change in turn (and while its files are built, before any), and then that other
// model opened: the cut-short save is taken back wherever its way back is whole and touches nothing
// but the files of its own name (there is no "fresh.qx1" to open until its model file is in place),
// naming the files it made; else named with its record, and with what settles it. It is never left
// beside the model without a word, and the opened model's files stay byte for byte as they were.
TEST_F(KilledLeftovers, ASaveAsOntoANewNameCutShortIsSettledOrNamedByAnOpeningOfAnotherModel) {
    const fs::path source = models / "source" / "demo.qx1";
    copy_demo(source.parent_path());
    // Onto a new name, and onto the name of a model of the folder (whose earlier files it replaces).
    for (const std::string target : {"fresh", "other"}) {
        SCOPED_TRACE(target);
        const bool existing = target == "other";
        const auto save_as = [&](const fs::path& folder) {
            ui_.answers.clear();
            ui_.calls.clear();
            ui_.answer((folder / target).string());
            ui_.answer(MsgAnswer::Yes);
            w().click("file_save_model_as");
        };
        const auto of_target = [&](const fs::path& folder) {
            Tree t;
            for (const auto& [name, bytes] : test::tree_bytes(folder))
                if (name.starts_with(target + ".")) t[name] = bytes;
            return t;
        };
        // A model of its own at the name: its files differ from those the save writes.
        const auto make_other = [&](const fs::path& folder) {
            copy_demo(folder, target);
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().starts_with(target + ".") && e.is_regular_file())
                    write_bytes(e.path(), read_bytes(e.path()) + "\nthe other model's own");
        };
        // The save run to its end.
        const fs::path reference = models / ("reference_" + target);
        copy_demo(reference, "mine");
        if (existing) make_other(reference);
        open(source);
        save_as(reference);
        const Tree whole = of_target(reference);
        ASSERT_TRUE(whole.contains(target + ".qx1"));

        int removed = 0, quiet = 0, named = 0, completed = 0, kills = 0;
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 120);
            const fs::path folder = models / ("cut_" + target + std::to_string(step)), mine = folder / "mine.qx1";
            copy_demo(folder, "mine");
            if (existing) make_other(folder);
            const Tree mine_before = test::tree_bytes(folder);
            Tree earlier;
            for (const auto& [name, bytes] : mine_before)
                if (name.starts_with(target + ".")) earlier[name] = bytes;
            const bool killed =
                test::killed_at_step_after(step, [&] { open(source); }, [&] { save_as(folder); });
            const Tree target_before = of_target(folder);

            open(mine);
            const std::string at = "killed at step " + std::to_string(step);
            EXPECT_EQ(core::state().Model_Path_Name, mine.string()) << at;
            for (const auto& [name, bytes] : mine_before)
                if (!name.starts_with(target + ".")) {
                    EXPECT_EQ(read_bytes(folder / name), bytes) << at << ": " << name;
                }
            std::string said;
            for (const std::string& m : ui_.messages())
                said += m + "\n\n";
            const Tree target_after = of_target(folder);
            const Tree work_after = hidden_tree(folder);
            const fs::path model = folder / (target + ".qx1");
            const bool words = said.find(model.string()) != std::string::npos;
            if (!killed || (target_after == whole && work_after.empty() && !words)) {
                // The save had ended.
                EXPECT_EQ(target_after, whole) << at;
                ++completed;
            } else if (target_after == earlier && work_after.empty()) {
                // Taken back, the earlier model whole again: named where it had put files in place.
                if (target_before == earlier) {
                    ++quiet;
                } else {
                    ++removed;
                    EXPECT_NE(said.find(test::kSaveRecovered + model.string() +
                                        " (Save As, New Model or Import) was interrupted; its files were taken back"),
                              std::string::npos)
                        << at << "\n"
                        << said;
                    for (const auto& [name, bytes] : target_before)
                        if (!earlier.contains(name) || earlier.at(name) != bytes) {
                            EXPECT_NE(said.find("\n" + (folder / name).string()), std::string::npos)
                                << at << ": " << name << " changed without a word\n"
                                << said;
                        }
                }
            } else {
                // Left: named with its record, and with what settles it; never an opening of a
                // model file that is not there.
                ++named;
                EXPECT_TRUE(words) << at << ", left without a word:" << names_of(target_after, work_after) << "\n"
                                   << said;
                if (!fs::exists(model)) {
                    EXPECT_EQ(said.find("Opening " + model.string() + " settles it"), std::string::npos)
                        << at << "\n"
                        << said;
                }
            }
            if (!killed) break;
            ++kills;
        }
        std::printf("Save As onto %s cut short, another model opened: %d kills; %d taken back and named, "
                    "%d taken back before any file was in place, %d named, %d ended\n",
                    target.c_str(), kills, removed, quiet, named, completed);
        EXPECT_GE(removed, 10);
        EXPECT_GE(kills, 10);
    }
}

// A Save As onto a new name cut short with every file of it in place, its record not yet gone, and
// the name saved to opened each way a model opens: File > Open Model, the recent list and the
// command line (which reaches Open_Model itself, its file found there before the opening). The
// opening takes the save back and opens no model in place of the model file it removed: it says so
// once, after the save's own notice, with no other word, and no file of the name is written; the
// model open before stays open.
TEST_F(KilledLeftovers, AnOpeningThatTakesBackTheSaveMakingItsModelOpensNoModel) {
    const fs::path open_before = models / "before" / "demo.qx1";
    copy_demo(open_before.parent_path());
    const struct {
        const char* what;
        std::function<void(const fs::path&)> open;
    } ways[] = {{"File > Open Model", [&](const fs::path& model) { open(model); }},
                {"the recent list",
                 [&](const fs::path& model) {
                     core::Update_Recent_Files(model.string());
                     ui_.calls.clear();
                     w().click(core::Recent_Item_Name(0));
                 }},
                {"the command line", [&](const fs::path& model) {
                     ui_.calls.clear();
                     core::Open_Command_Line_Model({model.string()}, "/");
                 }}};
    for (std::size_t n = 0; n < std::size(ways); ++n) {
        SCOPED_TRACE(ways[n].what);
        open(open_before);
        ASSERT_EQ(core::state().Model_Path_Name, open_before.string());
        const fs::path folder = models / ("way" + std::to_string(n)), copy = folder / "copy.qx1";
        copy_demo(folder, "copy");
        const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
        {
            std::vector<JournalEntry> entries;
            for (const auto& e : fs::directory_iterator(folder))
                entries.push_back(
                    test::recorded_entry(e.path(), work_path(e.path(), WorkKind::Aside, id), {}, e.path()));
            JournalContents c = test::recorded_journal(copy, id, entries);
            c.staged = true;
            ReplaceJournal journal(copy, c);
        }
        ways[n].open(copy);
        const auto shown = ui_.of_kind("message");
        ASSERT_FALSE(shown.empty()) << "nothing was said";
        EXPECT_EQ(shown.size(), 2u) << testing::PrintToString(ui_.messages());
        EXPECT_TRUE(shown.front().text.starts_with(test::kSaveRecovered + copy.string()))
            << shown.front().text;
        EXPECT_EQ(shown.back().text,
                  "There is no model copy.qx1: the save that was making it was interrupted and "
                  "taken back; the model it was saved from is as it was.");
        EXPECT_EQ(shown.back().title, "Open Model");
        EXPECT_EQ(core::state().Model_Path_Name, open_before.string());
        std::string left;
        for (const auto& [name, bytes] : without_locks(test::tree_bytes(folder)))
            left += " " + name;
        EXPECT_EQ(left, "") << "files in the folder of the name after the opening";
    }
}

// Files of this machine's changes that waited for another name (a distribution taking the number
// of another), unpacked from an archive beside the user's own model without the record of their
// change: no record of ours binds them, so the opening never gives one its name, not even where
// that name is free. Each is named and kept, but one whose bytes stand at its name, which goes; the
// user's Yes to the offer gives the others names of their own. A hidden folder beside them is named
// and kept, never offered. No opening or answer loses a version.
TEST_F(KilledLeftovers, WaitingNamesUnpackedWithoutTheirRecordAreNamedAndNeverPutInPlace) {
    const fs::path folder = models / "waiting", model = folder / "demo.qx1", sender = models / "sender";
    copy_demo(folder);
    write_bytes(folder / "demo.6m", "the user's distribution 6");
    write_bytes(folder / "demo.7z", "zones 7");
    fs::create_directories(sender);
    const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
    struct Waiting {
        const char* file; // the name it waited for
        std::string bytes;
        bool stays; // its bytes stand nowhere else
    };
    const Waiting waiting[] = {
        {"demo.5m", "distribution 5 on its way", true}, // the name it waited for is free
        {"demo.6m", "distribution 6 on its way", true}, // it holds another file
        {"demo.7z", "zones 7", false},                  // it holds these very bytes
    };
    for (const Waiting& w : waiting)
        write_bytes(work_path(sender / w.file, WorkKind::Moved, id), w.bytes);
    // And an aside folder of the earlier form holding the only copy of an earlier demo.per: named at
    // every opening, never offered, as no name of its own can be given to a folder.
    const fs::path aside_folder = work_path(sender / "demo.qx1", WorkKind::Aside, id);
    fs::create_directories(aside_folder);
    write_bytes(aside_folder / "demo.per", "per of an earlier change");
    const std::string unpack = "tar -C '" + sender.string() + "' -cf '" + sender.string() +
                               ".tar' . && tar -C '" + folder.string() + "' -xf '" + sender.string() +
                               ".tar'";
    ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;
    test::VersionCensus census(folder);
    const std::string hidden_words = "Changes of the files of this model left hidden files that may hold the "
                                     "only copy of a version; they are kept:";
    const std::string folder_name = aside_folder.filename().string();
    Tree in_folder = hidden_tree(folder);
    std::erase_if(in_folder, [&](const auto& e) { return !e.first.starts_with(folder_name); });
    ASSERT_FALSE(in_folder.empty());

    // The opening, its offer answered with its default (No).
    open(model);
    EXPECT_EQ(core::state().Model_Path_Name, model.string()) << testing::PrintToString(ui_.messages());
    std::string named;
    for (const auto& c : ui_.calls)
        if (c.kind == "message" && c.text.starts_with(hidden_words)) {
            named = c.text;
            EXPECT_EQ(c.buttons, MsgButtons::YesNo) << c.text;
            EXPECT_EQ(c.default_button, 2) << c.text;
        }
    ASSERT_NE(named, "") << testing::PrintToString(ui_.messages());
    EXPECT_FALSE(fs::exists(folder / "demo.5m"));
    EXPECT_EQ(read_bytes(folder / "demo.6m"), "the user's distribution 6");
    EXPECT_EQ(read_bytes(folder / "demo.7z"), "zones 7");
    for (const Waiting& w : waiting) {
        const fs::path at = work_path(folder / w.file, WorkKind::Moved, id);
        EXPECT_EQ(fs::exists(at), w.stays) << at;
        EXPECT_EQ(named.find(at.filename().string()) != std::string::npos, w.stays) << at << "\n" << named;
        if (w.stays) {
            EXPECT_NE(named.find("file that waited for another name of " + std::string(w.file)),
                      std::string::npos)
                << named;
            EXPECT_EQ(read_bytes(at), w.bytes);
        }
    }
    EXPECT_EQ(census.lost(folder), "") << "the opening\n" << named;

    // Opened again, the offer taken: names of their own beside the files they waited for.
    ui_.answers.clear();
    ui_.calls.clear();
    ui_.answer(model.string());
    ui_.answer(MsgAnswer::Yes);
    w().click("file_open_model");
    EXPECT_EQ(core::state().Model_Path_Name, model.string()) << testing::PrintToString(ui_.messages());
    EXPECT_FALSE(fs::exists(folder / "demo.5m"));
    EXPECT_EQ(read_bytes(folder / "demo.6m"), "the user's distribution 6");
    EXPECT_EQ(read_bytes(folder / "demo.5m.moved"), "distribution 5 on its way");
    EXPECT_EQ(read_bytes(folder / "demo.6m.moved"), "distribution 6 on its way");
    EXPECT_EQ(hidden_tree(folder), in_folder) << testing::PrintToString(ui_.messages());
    EXPECT_EQ(census.lost(folder), "") << "the offer taken";
    for (const std::string& m : ui_.messages())
        EXPECT_EQ(m.starts_with("The hidden files were given names of their own:") &&
                      m.find(folder_name) != std::string::npos,
                  false)
            << m;

    // Opened again: the folder alone is left, named, with nothing to answer.
    open(model);
    EXPECT_EQ(core::state().Model_Path_Name, model.string()) << testing::PrintToString(ui_.messages());
    int told = 0;
    for (const auto& c : ui_.calls)
        if (c.kind == "message" && c.text.starts_with(hidden_words)) {
            ++told;
            EXPECT_EQ(c.buttons, MsgButtons::OK) << c.text;
            EXPECT_NE(c.text.find(folder_name), std::string::npos) << c.text;
        }
    EXPECT_EQ(told, 1) << testing::PrintToString(ui_.messages());
    EXPECT_EQ(hidden_tree(folder), in_folder);
}

} // namespace
