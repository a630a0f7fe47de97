// An editing and the command that ends it are one: where the opening puts back the change of an
// editing's Leave Editor > Yes, the editing is put back with it, without a question, and its edited
// values stay at "<file>.kept"; and a failed Yes says "nothing was changed" only where every file of
// the model is as before.

#include "command_changes_fixture.h"
#include "common/fuse_mount.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "platform/scripted_ui.h"
#include "platform/work_names.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

using namespace qx;
using qx::test::Command;
using qx::test::CommandChanges;
using qx::test::differing;
using qx::test::Editing;
using qx::test::kEditings;
using qx::test::read_bytes;

namespace fs = std::filesystem;

namespace {

// Said where the opening put the change of an editing's Yes back, and the editing with it.
const char* const kEditingPutBack =
    "The change ended an editing, which is put back with it from its backups; each dataset it edited whose "
    "edited values stand in no other file is first kept as <file>.kept, named once it is.";

// How the model is opened after the kill.
struct Opening {
    const char* what;
    bool another_key;     // under another settings folder: a second account, a received copy
    bool another_machine; // the killed program ran on another machine, with the model on a shared disk
    MsgAnswer answer;     // to every question
    bool kept_refused;    // on a disk that refuses the name "<file>.kept" (a full stick)
};
const Opening kOpenings[] = {
    {"under its own key, No at every question", false, false, MsgAnswer::No, false},
    {"under another settings folder, Yes at every question", true, false, MsgAnswer::Yes, false},
    {"on this machine after a program of another machine, Yes at every question", true, true, MsgAnswer::Yes,
     false},
    {"under its own key on a disk that cannot make the name <file>.kept, Yes at every question", false, false,
     MsgAnswer::Yes, true},
};

// Property Zones and Flow Boundaries, a cell changed, Leave Editor > Yes killed before each step of
// its change, and the model opened as each row of kOpenings says. After every opening the edited
// values stand in some file, and every file of the model is old or every file new:
// - under its own key (every question No): the change put back and the editing with it, without a
//   question and with a word, the edited dataset kept as "<file>.kept" and named; or the change
//   done, nothing to ask about. Killed before the change's journal has its name, nothing of the
//   change was made: an editing cut short before its command, asked about as any, whose No keeps
//   the present values beside the model's other files as they were;
// - under another settings folder (every question Yes), the record asked about: where Yes puts the
//   change back, its question says that the editing goes back with it, naming the dataset kept as
//   "<file>.kept", and the put-back keeps it so and names it; where nothing of the change is in
//   place the files are kept as they stand and the editing's backups asked about, Yes keeping the
//   present values as "<file>.kept"; where the change's end had begun it goes forward;
// - where the name "<file>.kept" cannot be made (a full stick), a put-back of the editing (with its
//   change, or on the Yes to the question about its backups) writes nothing over the dataset: it
//   keeps its edited values, its backup stays and is named, and the model is not opened. Only a
//   change whose end had begun opens, new.
TEST_F(CommandChanges, AnEditingKilledInTheChangeOfItsYesIsPutBackWithIt) {
    for (const Editing& ed : kEditings) {
        const Command& c = test::command_named(ed.command);
        SCOPED_TRACE(c.name);
        const std::string stem = std::string(c.name).substr(0, 4);
        const Outcomes o = outcomes(c, "w" + stem);
        ASSERT_FALSE(HasFatalFailure());
        const std::string edited = o.new_files.at(ed.file), earlier = o.old_files.at(ed.file);
        ASSERT_NE(edited, earlier);
        Tree edited_only = o.old_files;
        edited_only[ed.file] = edited;
        int row = 0;
        for (const Opening& how : kOpenings) {
            SCOPED_TRACE(how.what);
            const std::string tag = stem + std::to_string(++row);
#ifdef QX_PASSTHROUGH_FS
            std::optional<test::FuseMount> stick;
#endif
            fs::path on = models.path();
            if (how.kept_refused) {
                if (!test::fuse_unavailable().empty()) continue;
#ifdef QX_PASSTHROUGH_FS
                test::FuseOptions full;
                full.full_for = ".kept";
                fs::create_directories(models / ("src" + tag));
                stick.emplace(models / ("src" + tag), models / ("mnt" + tag), full);
                ASSERT_EQ(stick->failure, "");
                on = stick->point;
#endif
            }
            int questions = 0;
            ui_.while_asked = [&](const ScriptedUi::Call& call) {
                if (call.buttons == MsgButtons::OK || call.text.starts_with("Save changes to")) return;
                ++questions;
                ui_.answers.push_front(how.answer);
            };
            int kills = 0, old_seen = 0, new_seen = 0, put_back = 0, before_change = 0, refused = 0;
            for (int step = 1;; ++step) {
                ASSERT_LT(step, 100) << "no end of the change's steps";
                const std::string name = "w" + tag + "_" + std::to_string(step);
                const fs::path copy = prepared_copy(c, how.kept_refused ? "src" + tag + "/" + name : name);
                const fs::path model = on / name / copy.filename();
                const fs::path folder = model.parent_path();
                int counted = 0;
                bool armed = false;
                const bool killed = test::killed_when([&] { return armed && ++counted == step; },
                                                      [&] {
                                                          if (how.another_machine)
                                                              Work_Host_Override = "another_machine";
                                                          open(model);
                                                          armed = true;
                                                          run(c);
                                                      });
                // The edited values must stand in some file after the opening.
                const test::VersionCensus census = edited_values(model);
                if (killed) {
                    // Killed within its change: the dataset holds the edited values, its backup the
                    // earlier ones.
                    ASSERT_TRUE(read_bytes(folder / ed.file) == edited &&
                                read_bytes(folder / ed.backup) == earlier)
                        << "killed at step " << step;
                }
                std::optional<test::SettingsAt> elsewhere;
                if (how.another_key) elsewhere.emplace(models / ("settings_" + name));
                questions = 0;
                const Tree got = opened(model);
                elsewhere.reset();
                const std::string at = "killed at step " + std::to_string(step) + "; said " +
                                       testing::PrintToString(ui_.messages());
                EXPECT_EQ(census.lost(folder), "") << at;
                // Killed before its journal had its name, a change of another machine leaves hidden
                // files that no record binds: they stay, and are named.
                const bool journal_named = said("did not end, or its backups") == 0;
                const bool not_opened = core::state().Model_Path_Name != model.string();
                // A put-back that stopped keeps the change's record for the next opening.
                if ((!how.another_machine || journal_named) && !(not_opened && journal_named)) {
                    EXPECT_EQ(leftovers(files_of(model)), "") << at;
                }
                const std::string kept = std::string(ed.file) + ".kept";
                const bool settled = said(test::kRecovered) > 0;
                if (not_opened) {
                    // Not opened: only where the kept name cannot be made, the editing's backup
                    // standing and named, its dataset as edited.
                    ++refused;
                    EXPECT_TRUE(how.kept_refused) << at;
                    EXPECT_TRUE(read_bytes(folder / ed.file) == edited) << at;
                    EXPECT_TRUE(fs::exists(folder / ed.backup) && read_bytes(folder / ed.backup) == earlier)
                        << at;
                    EXPECT_FALSE(fs::exists(folder / kept)) << at;
                    EXPECT_EQ(said((folder / ed.file).string() + " cannot be kept as " +
                                   (folder / kept).string() + ": Disk full"),
                              1)
                        << at;
                    if (journal_named) {
                        // Within its change: the change is put back with its editing or not at all;
                        // its record stays, saying where it stopped, and the next opening, where that
                        // name can be made (the disk's folder itself), puts both back, nothing asked,
                        // keeping the edited values.
                        EXPECT_EQ(said("\nIt stopped at: " + (folder / ed.file).string() +
                                       " cannot be put back as it was"),
                                  1)
                            << at;
                        const Tree then = opened(copy);
                        EXPECT_EQ(core::state().Model_Path_Name, copy.string()) << at;
                        EXPECT_EQ(said(kEditingPutBack), 1) << at;
                        EXPECT_EQ(said("did not end, or its backups"), 0) << at;
                        EXPECT_TRUE(then.contains(kept) && then.at(kept) == edited) << at;
                    } else {
                        EXPECT_EQ(said("The model is not opened; these backups stay, and the next opening "
                                       "asks about them:\n" +
                                       (folder / ed.backup).string()),
                                  1)
                            << at;
                        // The next opening, where that name can be made (the disk's folder itself),
                        // asks about them, and Yes keeps the edited values.
                        const Tree then = opened(copy);
                        EXPECT_EQ(core::state().Model_Path_Name, copy.string()) << at;
                        EXPECT_EQ(said("did not end, or its backups"), 1) << at;
                        EXPECT_TRUE(then.contains(kept) && then.at(kept) == edited) << at;
                    }
                    if (!killed) break;
                    ++kills;
                    continue;
                }
                // The model's files, without the names of their own that versions were given.
                Tree model_files = got;
                std::erase_if(model_files, [&](const auto& e) {
                    for (const char* own : {".kept", ".earlier", ".newer", ".moved"})
                        if (e.first.ends_with(own)) return true;
                    return !journal_named && e.first.starts_with(".") && !e.first.ends_with(".lock");
                });
                put_back += settled;
                // A change put back names its files and says that the editing went with it.
                EXPECT_EQ(said(kEditingPutBack), settled ? 1 : 0) << at;
                if (said("did not end, or its backups") > 0) {
                    // Nothing of the change in place: its backups asked about, as of any editing cut
                    // short (under another key, after its record).
                    ++before_change;
                    EXPECT_FALSE(settled) << at;
                    if (!how.another_key) {
                        EXPECT_EQ(questions, 1) << at;
                    }
                    if (how.answer == MsgAnswer::No) {
                        EXPECT_EQ(differing(got, edited_only), "") << at;
                    } else {
                        EXPECT_EQ(differing(model_files, o.old_files), "") << at;
                        EXPECT_TRUE(got.contains(kept) && got.at(kept) == edited) << at;
                        EXPECT_EQ(said("The present values were kept under names of their own:\n" +
                                       (folder / ed.file).string() + " as " + (folder / kept).string()),
                                  1)
                            << at;
                    }
                } else if (model_files == o.old_files) {
                    // Put back with its change: every file old, the edited values kept and named.
                    ++old_seen;
                    EXPECT_TRUE(settled) << at;
                    EXPECT_TRUE(got.contains(kept) && got.at(kept) == edited) << at;
                    EXPECT_EQ(said("The edited values were kept under names of their own:\n" +
                                   (folder / ed.file).string() + " as " + (folder / kept).string()),
                              1)
                        << at;
                    EXPECT_EQ(core::Data_Status(1, 2), o.old_mark) << at;
                    if (how.another_key) {
                        // Its question said so before Yes.
                        EXPECT_EQ(said("\nThe change ended an editing, which is put back with it from its "
                                       "backups; each of these files as edited is first kept as <name>.kept, "
                                       "unless its edited values stand in another file:\n" +
                                       (folder / ed.file).string() + "\n"),
                                  1)
                            << at;
                    } else {
                        EXPECT_EQ(questions, 0) << at;
                        Tree without_kept = got;
                        without_kept.erase(kept);
                        EXPECT_EQ(differing(without_kept, o.old_files), "") << at;
                    }
                } else {
                    ++new_seen;
                    EXPECT_FALSE(settled) << at;
                    EXPECT_EQ(differing(model_files, o.new_files), "")
                        << at << "; against the old files:" << differing(model_files, o.old_files);
                    EXPECT_EQ(core::Data_Status(1, 2), 1) << at;
                    if (!how.another_key) {
                        EXPECT_EQ(questions, 0) << at;
                        EXPECT_EQ(got, model_files) << at;
                    }
                }
                if (!killed) break;
                ++kills;
            }
            ui_.while_asked = nullptr;
            std::printf(
                "%s, Leave Editor > Yes killed at every step, opened %s: %d kills; %d before the change "
                "began (asked), %d old (%d put back with the editing), %d new, %d not opened\n",
                c.name, how.what, kills, before_change, old_seen, put_back, new_seen - 1, refused);
            if (how.kept_refused) {
                // Before the change began (its backups asked about) and while it was under way.
                EXPECT_GE(refused, 2);
            } else {
                // Under its own key only before the journal's naming, the change's first step.
                if (!how.another_key) {
                    EXPECT_EQ(before_change, 1);
                }
                EXPECT_GE(before_change, 1);
                EXPECT_GE(old_seen, how.another_key ? 2 : 3);
                EXPECT_EQ(refused, 0);
            }
            EXPECT_GE(new_seen, 2);
        }
    }
}

} // namespace

namespace {

// How a folder whose editing's Leave Editor > Yes was stopped is opened where its record proves
// nothing by itself: a copy of it (cp -a) under another settings folder, the record not under the
// user's key; a copy opened on this machine after the program of another machine, the record of ours
// on the user's word about that machine; and a copy that kept no times (cp -r), of another machine's
// program or of this one's under its own key, whose record of ours the files' times cannot prove.
struct Elsewhere {
    const char* what;
    bool another_machine, another_key, without_times;
};
const Elsewhere kElsewhere[] = {
    {"copied, under another settings folder", false, true, false},
    {"copied, after a program of another machine", true, false, false},
    {"copied without times, after a program of another machine", true, false, true},
    {"copied without times, under its own key", false, false, true}};

} // namespace

// An editing's datasets are files of the change that ends it. Property Zones and Flow Boundaries,
// a cell changed, Leave Editor > Yes stopped before each step, opened away from the stopped
// program's key with every answer of the one question about its record (the default, Yes, No):
// - no edited value and no version of a file is in no file after the opening;
// - an opening that opens leaves every file of the model at its name, all old or all new, the
//   dataset counted with the others (its earlier version its backup);
// - one that opens nothing changes nothing;
// - stopped after the dataset holds the edited values and before the change's first rename (the
//   model's other files as before it), the question says the files are of two states, offers a
//   put-back and does not offer keeping them as they stand; the default and No open nothing; Yes puts
//   the change back with the editing, the edited values kept at "<file>.kept";
// - where the change's record stands, no second question asks about the editing's backups.
TEST_F(CommandChanges, AnEditingStoppedInTheChangeOfItsYesIsOfTwoStatesWhereverItIsOpened) {
    for (const Editing& ed : kEditings) {
        const Command& c = test::command_named(ed.command);
        SCOPED_TRACE(c.name);
        const std::string stem = std::string(c.name).substr(0, 4);
        const Outcomes o = outcomes(c, "e" + stem);
        ASSERT_FALSE(HasFatalFailure());
        // The model's files: no hidden work name, no name of its own a version was given, and none of
        // the editing's own files (its backup, its working copies, its record that it was saved),
        // which go with its end.
        const auto model_files = [&ed](Tree t) {
            std::erase_if(t, [&ed](const auto& e) {
                for (const char* own : {".kept", ".earlier", ".newer", ".moved", ".{K}", ".{Z}", ".{P}"})
                    if (e.first.ends_with(own)) return true;
                return e.first.starts_with(".") || e.first == ed.backup;
            });
            return t;
        };
        const Tree old_files = model_files(o.old_files), new_files = model_files(o.new_files);
        const std::string edited = new_files.at(ed.file);
        Tree edited_only = old_files;
        edited_only[ed.file] = edited;
        const std::string kept = std::string(ed.file) + ".kept";
        for (const Elsewhere& how : kElsewhere) {
            SCOPED_TRACE(how.what);
            int two_states = 0, old_seen = 0, new_seen = 0;
            for (int step = 1;; ++step) {
                ASSERT_LT(step, 100) << "no end of the change's steps";
                const std::string name = "e" + stem + (how.another_machine ? "m" : "k") +
                                         (how.without_times ? "r" : "a") + std::to_string(step);
                const fs::path master = prepared_copy(c, name);
                int counted = 0;
                bool armed = false;
                const bool killed = test::killed_when([&] { return armed && ++counted == step; },
                                                      [&] {
                                                          if (how.another_machine)
                                                              Work_Host_Override = "another_machine";
                                                          open(master);
                                                          armed = true;
                                                          run(c);
                                                      });
                if (!killed) break;
                const Tree stopped = files_of(master);
                const bool journal = !entry_of(master.parent_path(), ".demo.qx1.journal.").empty();
                // Between the dataset's edit and the change's first rename: of two states.
                Tree stopped_files;
                for (const auto& [file, bytes] : edited_only)
                    if (stopped.contains(file)) stopped_files[file] = stopped.at(file);
                const bool mixed = journal && stopped_files == edited_only;
                two_states += mixed;
                for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Yes, MsgAnswer::No}) {
                    const std::string tag = name + "_" + std::to_string(static_cast<int>(answer));
                    const fs::path folder = models / tag;
                    ASSERT_TRUE(
                        test::copied_by_cp(how.without_times ? "-r" : "-a", master.parent_path(), folder));
                    const fs::path model = folder / master.filename();
                    const Tree before = files_of(model);
                    // A record not under the key is acted on only by the user's word, keeping every
                    // version the folder holds; so is one of ours whose times a copy lost, wherever it is
                    // asked about. One of ours may drop the new versions of a change taken back and the
                    // earlier ones of one that ended; stopped before its record had its name, the
                    // editing is one cut short, whose backups the user may drop: only the edited values
                    // count then.
                    test::VersionCensus every_version(folder), edited_only_census = edited_values(model);
                    // The record that the editing was saved holds no version: it goes with the editing's
                    // last backup.
                    for (const auto& [file, bytes] : before)
                        if (file.ends_with(".{K}") || file.find(".{K}.") != std::string::npos) {
                            every_version.allow(bytes);
                            edited_only_census.allow(bytes);
                        }
                    std::string question;
                    ui_.while_asked = [&](const ScriptedUi::Call& call) {
                        if (call.buttons == MsgButtons::OK) return;
                        if (question.empty()) question = call.text;
                        if (answer != MsgAnswer::Cancel) ui_.answers.push_front(answer);
                    };
                    std::optional<test::SettingsAt> elsewhere;
                    if (how.another_key) elsewhere.emplace(models / ("settings_" + tag));
                    const Tree got = opened(model);
                    elsewhere.reset();
                    ui_.while_asked = nullptr;
                    const std::string at = "stopped before step " + std::to_string(step) + ", answered " +
                                           std::to_string(static_cast<int>(answer)) + "; said " +
                                           testing::PrintToString(ui_.messages());
                    const bool keeps_every_version =
                        journal && (how.another_key ||
                                    (how.without_times && (how.another_machine || !question.empty())));
                    EXPECT_EQ((keeps_every_version ? every_version : edited_only_census).lost(folder), "")
                        << at;
                    if (journal) {
                        EXPECT_EQ(said("did not end, or its backups"), 0) << at;
                    }
                    const bool opens = core::state().Model_Path_Name == model.string();
                    if (!opens) {
                        EXPECT_EQ(differing(files_of(model), before), "") << at;
                    } else if (!journal) {
                        // Stopped before its record had its name: an editing cut short, whose backups
                        // are asked about as any (its other tests).
                    } else if (model_files(got) == old_files) {
                        ++old_seen;
                    } else {
                        ++new_seen;
                        EXPECT_EQ(differing(model_files(got), new_files), "")
                            << at << "; against the old files:" << differing(model_files(got), old_files);
                    }
                    if (!mixed) continue;
                    EXPECT_NE(question.find("of two states"), std::string::npos) << at;
                    // Under its own key a record the files' times cannot prove is asked about, as one
                    // not ours is.
                    if (how.without_times && !how.another_machine) {
                        EXPECT_NE(question.find(kTimesUnproven), std::string::npos) << at;
                    }
                    EXPECT_EQ(question.find("Keep the files as they stand?"), std::string::npos) << at;
                    EXPECT_EQ(question.find("the files are kept as they stand"), std::string::npos) << at;
                    // Nor does it say what an answer it does not offer would do with the editing.
                    EXPECT_EQ(question.find("keeping the files as they stand"), std::string::npos) << at;
                    if (answer == MsgAnswer::Yes) {
                        EXPECT_TRUE(opens) << at;
                        EXPECT_EQ(differing(model_files(got), old_files), "") << at;
                        EXPECT_TRUE(got.contains(kept) && got.at(kept) == edited) << at;
                        EXPECT_FALSE(got.contains(ed.backup)) << at;
                    } else {
                        EXPECT_FALSE(opens) << at;
                    }
                }
            }
            std::printf("%s, Leave Editor > Yes stopped at every step, opened %s: %d stops of two states, "
                        "%d openings old, %d new\n",
                        c.name, how.what, two_states, old_seen, new_seen);
            EXPECT_GE(two_states, 2);
            EXPECT_GE(old_seen, 2);
            EXPECT_GE(new_seen, 2);
        }
    }
}

namespace {

// An opening that put an edited dataset back from its backup and stopped before its record went (the
// dataset holds its earlier values, its backup is gone, its edited values at "<file>.kept"): the next
// opening finishes the put-back with the change, nothing asked, every file old.
TEST_F(CommandChanges, AnEditingPutBackBeforeItsRecordWentIsFinishedByTheNextOpening) {
    const Editing& ed = kEditings[0];
    const Command& c = test::command_named(ed.command);
    const Outcomes o = outcomes(c, "pb");
    ASSERT_FALSE(HasFatalFailure());
    const std::string edited = o.new_files.at(ed.file), earlier = o.old_files.at(ed.file);
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 100) << "no stop of two states";
        const fs::path model = prepared_copy(c, "pb" + std::to_string(step));
        const fs::path folder = model.parent_path();
        int counted = 0;
        bool armed = false;
        ASSERT_TRUE(test::killed_when([&] { return armed && ++counted == step; },
                                      [&] {
                                          open(model);
                                          armed = true;
                                          run(c);
                                      }));
        const bool journal = !entry_of(folder, ".demo.qx1.journal.").empty();
        if (!journal || read_bytes(folder / "demo.qx1") != o.old_files.at("demo.qx1") ||
            read_bytes(folder / ed.file) != edited)
            continue;
        // The dataset put back as the opening's put-back puts it, its record left.
        fs::rename(folder / ed.file, folder / (std::string(ed.file) + ".kept"));
        test::write_bytes(folder / ed.file, earlier);
        fs::remove(folder / ed.backup);
        const Tree got = opened(model);
        const std::string at = "stopped before step " + std::to_string(step) + "; said " +
                               testing::PrintToString(ui_.messages());
        EXPECT_EQ(core::state().Model_Path_Name, model.string()) << at;
        for (const ScriptedUi::Call& call : ui_.calls)
            EXPECT_EQ(call.buttons, MsgButtons::OK) << at << call.text;
        Tree model_files = got;
        model_files.erase(std::string(ed.file) + ".kept");
        EXPECT_EQ(differing(model_files, o.old_files), "") << at;
        EXPECT_EQ(got.at(std::string(ed.file) + ".kept"), edited) << at;
        EXPECT_EQ(leftovers(files_of(model)), "") << at;
        break;
    }
}

} // namespace

namespace {

// A Leave Editor > Yes stopped after its record that the editing was saved took its name, before the
// change's end or in it, then a file of the change saved over by another program: the opening keeps
// the files as saved (or the change goes forward), and the editing stays saved with them; the values
// from before it, in its backup, take a name of their own as the change's earlier versions do, never
// dropped at the record's word.
TEST_F(CommandChanges, AnEditingSavedWithAChangeSavedOverSinceKeepsItsEarlierValues) {
    const Editing& ed = kEditings[0];
    const Command& c = test::command_named(ed.command);
    const Outcomes o = outcomes(c, "ss");
    ASSERT_FALSE(HasFatalFailure());
    const std::string earlier = o.old_files.at(ed.file);
    int seen = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 100) << "no end of the change's steps";
        const fs::path model = prepared_copy(c, "ss" + std::to_string(step));
        const fs::path folder = model.parent_path();
        int counted = 0;
        bool armed = false;
        if (!test::killed_when([&] { return armed && ++counted == step; },
                               [&] {
                                   open(model);
                                   armed = true;
                                   run(c);
                               }))
            break;
        const Tree stopped = files_of(model);
        const bool journal = !entry_of(folder, ".demo.qx1.journal.").empty();
        // The model file's earlier version still aside.
        if (!journal || !stopped.contains("demo.{K}") || !stopped.contains(ed.backup) ||
            entry_of(folder, ".demo.qx1.old.").empty())
            continue;
        // Another program saves the model's permeabilities: new bytes, a new file.
        test::write_bytes(folder / "demo.per.saved", std::string(o.old_files.at("demo.per").size(), 'S'));
        fs::rename(folder / "demo.per.saved", folder / "demo.per");
        ++seen;
        const Tree got = opened(model);
        const std::string at = "stopped before step " + std::to_string(step) + "; said " +
                               testing::PrintToString(ui_.messages());
        EXPECT_EQ(core::state().Model_Path_Name, model.string()) << at;
        bool kept = false;
        for (const auto& [file, bytes] : got)
            kept = kept || bytes == earlier;
        EXPECT_TRUE(kept) << at;
        EXPECT_TRUE(got.contains(std::string(ed.file) + ".earlier")) << at;
        std::printf("stopped before step %d, saved over: %s\n", step,
                    entry_of(folder, ".demo.qx1.journal.").empty() ? "settled" : "record left");
    }
    EXPECT_GE(seen, 2);
}

} // namespace
