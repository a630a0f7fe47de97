// A model received in an archive and unpacked beside the user's models, with the journal and the
// asides of a change its sender's program was stopped in. After unpacking every file is the user's,
// the journal too, but it was not written by this program under the user's key: it decides nothing
// of the user's files but on the user's word. Its change was made on another machine, so the opening
// asks one question about it: put back, keep the files as they stand, or change nothing (the
// default, which opens nothing).

#include "common/fuse_mount.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/startup/command_line.h"
#include "mainwin/window_stand_ins.h"
#include "model_recovery_fixture.h"
#include "platform/change/fingerprint.h"
#include "platform/change/journal_format.h"
#include "platform/change/trust.h"
#include "platform/work_names.h"
#include "stick_commands_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace qx;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using ReceivedJournals = test::ModelRecoveryTest;

const std::string kSenderHost = "senders_host";

// How the sender's journal records its files.
enum class Form { Earliest, Looks, Unsigned, WrongCode, AnotherKey };
// What it names: the received model's own files, a shared file of the folder, another model's file.
enum class Binds { Own, Shared, OtherModel };

// The regular files of `folder` with their bytes and inode numbers, hidden ones, the models' lock
// files and the log aside.
std::map<std::string, std::pair<std::string, ino_t>> files_with_numbers(const fs::path& folder) {
    std::map<std::string, std::pair<std::string, ino_t>> t;
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st {};
        const std::string name = e.path().filename().string();
        if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || name == "error.log") continue;
        if (name.starts_with(".") && name.ends_with(".qx1.lock")) continue;
        t[name] = {read_bytes(e.path()), st.st_ino};
    }
    return t;
}

std::string looks_fields(const fs::path& p) {
    return file_id_fields(file_id_of(p), '\t');
}

// The journal's text in the form `form`, of entries (target, aside, old file, new file) as they
// stand in `folder`, each recorded file looked at in `looked_in` (the sender's folder, or, for a
// sender who knows the user's files, the user's).
struct Entry {
    std::string target;
    std::optional<fs::path> old_at, new_at; // where the recorded old and new file stand
};
std::string journal_text(Form form, const fs::path& folder, const std::string& id,
                         const std::vector<Entry>& es) {
    std::string text =
        (form == Form::Earliest || form == Form::Looks) ? "Quorvex file replacement journal\n" : "";
    if (!text.empty()) {
        text += "model recv.qx1\nid " + id + "\ndisk " + disk_fields(probe_disk(folder / "recv.qx1"), false) +
                "\n";
        for (const Entry& e : es) {
            const fs::path aside = work_path(folder / e.target, WorkKind::Aside, id);
            text += std::string(e.old_at ? "old " : "new ") + e.target + "\t" + aside.filename().string();
            if (form == Form::Earliest)
                text += "\t" + std::to_string(e.old_at ? file_id_of(*e.old_at).ino : 0) + "\t" +
                        std::to_string(file_id_of(*e.new_at).ino);
            else
                text += "\t" + (e.old_at ? looks_fields(*e.old_at) : file_id_fields(FileId{}, '\t')) + "\t" +
                        looks_fields(*e.new_at);
            text += "\n";
        }
        return text + "end\n";
    }
    std::vector<JournalEntry> entries;
    for (const Entry& e : es)
        entries.push_back(test::recorded_entry(folder / e.target,
                                               work_path(folder / e.target, WorkKind::Aside, id),
                                               e.old_at.value_or(fs::path()), *e.new_at));
    const JournalContents c = test::recorded_journal(folder / "recv.qx1", id, entries);
    return journal_bytes(c, folder);
}

// A sender's archive unpacked into the user's folder of models ("mine" with its own files, "other",
// the folder's "ghe.ini" and "mirtaldh.dat"), its journal in each form and naming each kind of
// file, and the opening of the received model answered each way. One question about the record,
// built from what its files hold: a put-back is offered only where it gives the received model whole
// as before (its own files, bound by their bytes); Cancel (or No where none is offered) opens nothing
// and changes nothing; keeping the files as they stand gives the hidden files names of their own;
// Yes to a put-back puts back the received model's own files, every file that stood in place kept
// under a name of its own. No second question follows. Every file the archive did not hold stays
// byte for byte (and inode for inode) as it was, and no received version is lost.
TEST_F(ReceivedJournals, AnUnpackedJournalDecidesNothingOfTheFilesTheArchiveDidNotHold) {
    enum class Outcome { PutBack, Kept, Nothing };
    struct Row {
        const char* what;
        Form form;
        Binds binds;
        MsgAnswer answer; // to the one question about the record
        bool offered;     // a put-back is offered
        Outcome outcome;
    };
    using A = MsgAnswer;
    using O = Outcome;
    const std::vector<Row> rows = {
        {"today's form without a code, the model's own, put back", Form::Unsigned, Binds::Own, A::Yes, true,
         O::PutBack},
        {"today's form without a code, the model's own, kept as they stand", Form::Unsigned, Binds::Own,
         A::No, true, O::Kept},
        {"today's form without a code, the model's own, nothing changed", Form::Unsigned, Binds::Own,
         A::Cancel, true, O::Nothing},
        {"a wrong code, the model's own, put back", Form::WrongCode, Binds::Own, A::Yes, true, O::PutBack},
        {"a code under another key, the model's own, put back", Form::AnotherKey, Binds::Own, A::Yes, true,
         O::PutBack},
        {"a code under another key, the model's own, kept as they stand", Form::AnotherKey, Binds::Own, A::No,
         true, O::Kept},
        {"ten fields, the model's own, put back", Form::Looks, Binds::Own, A::Yes, true, O::PutBack},
        // Numbers bind nothing in another folder: which file holds which version cannot be told.
        {"the earliest form, the model's own, kept as they stand", Form::Earliest, Binds::Own, A::Yes, false,
         O::Kept},
        {"the earliest form, the model's own, nothing changed", Form::Earliest, Binds::Own, A::No, false,
         O::Nothing},
        // A shared file, or another model's, is never put back on an unkeyed record's account.
        {"today's form, the shared files, kept as they stand", Form::Unsigned, Binds::Shared, A::Yes, false,
         O::Kept},
        {"a code under another key, the shared files, nothing changed", Form::AnotherKey, Binds::Shared,
         A::No, false, O::Nothing},
        {"ten fields, the shared files, kept as they stand", Form::Looks, Binds::Shared, A::Yes, false,
         O::Kept},
        {"the earliest form, the shared files, nothing changed", Form::Earliest, Binds::Shared, A::No, false,
         O::Nothing},
        {"today's form, another model's file, kept as they stand", Form::Unsigned, Binds::OtherModel, A::Yes,
         false, O::Kept},
        {"ten fields, another model's file, kept as they stand", Form::Looks, Binds::OtherModel, A::Yes,
         false, O::Kept},
        {"the earliest form, another model's file, nothing changed", Form::Earliest, Binds::OtherModel, A::No,
         false, O::Nothing},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const fs::path sender = models / ("sender" + std::to_string(r)),
                       mine = models / ("mine" + std::to_string(r));
        // The user's folder.
        copy_demo(mine, "mine");
        copy_demo(mine, "other");
        write_bytes(mine / "ghe.ini", "[GHE]\r\nthe user's settings\r\n");
        write_bytes(mine / "mirtaldh.dat", "the program's own database\r\n");
        // The sender's folder, stopped in a change of another machine.
        copy_demo(sender, "recv");
        const std::string id = kSenderHost + ".4242.1";
        const fs::path model_aside = work_path(sender / "recv.qx1", WorkKind::Aside, id);
        write_bytes(model_aside, read_bytes(sender / "recv.qx1") + "[EARLIER]\r\n");
        write_bytes(sender / "recv.hea", "heads the change made");
        std::vector<Entry> entries;
        switch (row.binds) {
        case Binds::Own:
            entries = {{"recv.qx1", model_aside, sender / "recv.qx1"},
                       {"recv.hea", std::nullopt, sender / "recv.hea"}};
            break;
        case Binds::Shared: {
            // Bound by the looks and bytes of the user's own files (anyone may know them): a new
            // ghe.ini, and mirtaldh.dat replaced, its earlier version the archive's aside.
            const fs::path mirtal_aside = work_path(sender / "mirtaldh.dat", WorkKind::Aside, id);
            write_bytes(mirtal_aside, "the sender's database\r\n");
            entries = {{"recv.qx1", model_aside, sender / "recv.qx1"},
                       {"mirtaldh.dat", mirtal_aside, mine / "mirtaldh.dat"},
                       {"ghe.ini", std::nullopt, mine / "ghe.ini"}};
            break;
        }
        case Binds::OtherModel:
            entries = {{"recv.qx1", model_aside, sender / "recv.qx1"},
                       {"other.hea", std::nullopt, mine / "other.hea"}};
            break;
        }
        std::string text = journal_text(row.form, sender, id, entries);
        const std::string journal_name = ".recv.qx1.journal." + id;
        if (row.form == Form::WrongCode) text += "code " + std::string(64, 'a') + "\n";
        if (row.form == Form::AnotherKey) {
            const char* saved = std::getenv("XDG_CONFIG_HOME");
            const std::string was = saved ? saved : "";
            ::setenv("XDG_CONFIG_HOME", (sender.parent_path() / "senders_settings").c_str(), 1);
            text = test::signed_record(text, journal_name);
            ::setenv("XDG_CONFIG_HOME", was.c_str(), 1);
        }
        write_bytes(sender / journal_name, text);
        const std::string pack = "tar -C '" + sender.string() + "' -cf '" + sender.string() +
                                 ".tar' . && tar -C '" + mine.string() + "' --skip-old-files -xf '" +
                                 sender.string() + ".tar'";
        ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
        const auto users = files_with_numbers(mine);
        Tree received;
        for (const auto& e : fs::directory_iterator(sender))
            received[e.path().filename().string()] = read_bytes(mine / e.path().filename());

        // The opening, its one question answered as the row says.
        const fs::path recv = mine / "recv.qx1";
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(recv.string());
        ui_.answer(row.answer);
        w().click("file_open_model");
        const std::vector<std::string> said = ui_.messages();
        std::string all;
        for (const std::string& m : said)
            all += m + "\n\n";
        int asked = 0;
        for (const auto& c : ui_.calls) {
            if (c.kind != "message" || c.buttons == MsgButtons::OK) continue;
            ++asked;
            EXPECT_NE(c.text.find("on host " + kSenderHost), std::string::npos) << c.text;
            EXPECT_NE(c.text.find("A folder copied or received from there has nothing running here"),
                      std::string::npos)
                << c.text;
            EXPECT_EQ(c.buttons, row.offered ? MsgButtons::YesNoCancel : MsgButtons::YesNo) << c.text;
            EXPECT_EQ(c.default_button, row.offered ? 3 : 2) << "changing nothing is the default: " << c.text;
            EXPECT_EQ(c.text.find("the earlier versions the change kept are put back") != std::string::npos,
                      row.offered)
                << c.text;
            // The user unpacked it: the record's owner is not named as someone else.
            EXPECT_EQ(c.text.find("the owner of the record file"), std::string::npos) << c.text;
        }
        EXPECT_EQ(asked, 1) << all;
        const bool opened = core::state().Model_Path_Name == recv.string();
        EXPECT_EQ(opened, row.outcome != Outcome::Nothing) << all;

        // Every file the archive did not hold is as it was, byte for byte and inode for inode.
        const auto now = files_with_numbers(mine);
        for (const auto& [name, file] : users)
            if (!received.count(name)) {
                ASSERT_TRUE(now.count(name)) << name << " removed\n" << all;
                EXPECT_EQ(now.at(name), file) << name << " changed\n" << all;
            }
        // No received version is lost: each stands in some file of the folder (the record may go).
        std::map<std::string, int> bytes_now;
        for (const auto& e : fs::directory_iterator(mine))
            if (e.is_regular_file()) ++bytes_now[read_bytes(e.path())];
        for (const auto& [name, bytes] : received)
            if (name != journal_name) {
                EXPECT_TRUE(bytes_now.count(bytes)) << name << " lost\n" << all;
            }

        const bool put_back = row.outcome == Outcome::PutBack;
        const bool kept_standing = row.outcome == Outcome::Kept;
        if (put_back) {
            EXPECT_EQ(read_bytes(recv), read_bytes(sender / model_aside.filename()));
            EXPECT_EQ(read_bytes(mine / "recv.qx1.kept"), received.at("recv.qx1"));
            EXPECT_FALSE(fs::exists(mine / "recv.hea"));
            EXPECT_EQ(read_bytes(mine / "recv.hea.kept"), received.at("recv.hea"));
            EXPECT_FALSE(fs::exists(mine / journal_name));
        } else if (kept_standing) {
            // The visible files as received; the record gone, the hidden versions named.
            for (const auto& [name, bytes] : received)
                if (!name.starts_with(".")) {
                    EXPECT_EQ(read_bytes(mine / name), bytes) << name << "\n" << all;
                }
            EXPECT_FALSE(fs::exists(mine / journal_name)) << all;
            EXPECT_FALSE(fs::exists(mine / model_aside.filename())) << all;
            EXPECT_EQ(read_bytes(mine / "recv.qx1.earlier"), received.at(model_aside.filename().string()))
                << all;
        } else {
            for (const auto& [name, bytes] : received)
                EXPECT_EQ(read_bytes(mine / name), bytes) << name << "\n" << all;
            if (opened) {
                EXPECT_NE(all.find("The record " + (mine / journal_name).string()), std::string::npos) << all;
            }
        }
        // The user's other model opens beside the same shared files.
        open(mine / "other.qx1");
        EXPECT_EQ(core::state().Model_Path_Name, (mine / "other.qx1").string());
    }
}

// The names of each regular file of `folder` that it holds under more than one name.
std::vector<std::vector<std::string>> names_of_linked_files(const fs::path& folder) {
    std::map<ino_t, std::vector<std::string>> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
            names[st.st_ino].push_back(e.path().filename().string());
    }
    std::vector<std::vector<std::string>> out;
    for (auto& [ino, list] : names)
        out.push_back(std::move(list));
    return out;
}

// Of each file of `folder` held under more than one name, all but its visible names (those a copy
// that keeps one name of a file keeps where it meets them first).
std::set<std::string> second_hidden_names(const fs::path& folder) {
    std::set<std::string> dropped;
    for (const auto& list : names_of_linked_files(folder))
        for (const std::string& n : list)
            if (n.starts_with(".")) dropped.insert(n);
    return dropped;
}

// Of each file of `folder` held under more than one name and under a hidden one, its visible names,
// which an archive that stores the hidden names first gives as links to them, and a disk that takes no
// links then lacks.
std::set<std::string> visible_second_names(const fs::path& folder) {
    std::set<std::string> dropped;
    for (const auto& list : names_of_linked_files(folder)) {
        const bool hidden =
            std::any_of(list.begin(), list.end(), [](const std::string& n) { return n.starts_with("."); });
        for (const std::string& n : list)
            if (hidden && !n.starts_with(".")) dropped.insert(n);
    }
    return dropped;
}

using ReceivedOnAStick = test::StickCommands;

// A colleague's Layer Type cut short after its first rename, its record under the colleague's key,
// the folder sent in an archive and unpacked onto an exFAT stick, which takes no hard links: copied
// as `cp -r` copies (every name a file of its own, no time kept), or as an archive unpacks there
// (a file of two names arrives under one only, its visible one). The opening asks about the
// record, and its default changes nothing: the model opens as its files stand, every file as it
// was. Once the record is removed by hand, the next opening names the hidden earlier and newer
// versions and keeps them (one whose bytes stand at its file goes); the user's Yes gives them
// names of their own. No opening or answer loses a version.
TEST_F(ReceivedOnAStick, ACutShortChangeUnpackedOntoAStickKeepsEveryVersion) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const test::Command& layer = test::command_named("layer type");
    const fs::path counted = prepared_copy(layer, "counted");
    open(counted);
    const std::vector<ChangeStep> steps = test::change_steps([&] { run(layer); });
    // The journal taking its name is the change's first rename: killed before its third, after the
    // first file took its place.
    const int after_first = test::nth_rename(steps, 3);
    ASSERT_GT(after_first, 0);
    ASSERT_NO_FATAL_FAILURE(mount_stick(test::FuseOptions::exfat_stick()));
    const std::string hidden_words = "Changes of the files of this model left hidden files that may hold the "
                                     "only copy of a version; they are kept:";
    struct Row {
        const char* what;
        bool cp_r;
    };
    const Row rows[] = {{"copied with cp -r", true},
                        {"unpacked as an archive unpacks onto a disk without links", false}};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const fs::path sent = prepared_copy(layer, "sent" + std::to_string(r)),
                       sent_folder = sent.parent_path();
        const Tree old_model = [&] {
            Tree t;
            for (const auto& [name, bytes] : test::tree_bytes(sent_folder))
                if (!name.starts_with(".")) t[name] = bytes;
            return t;
        }();
        const fs::path colleague = models / ("colleague" + std::to_string(r));
        fs::create_directories(colleague);
        open(counted); // none of the sent model's locks held here
        ASSERT_TRUE(test::killed_at_step_after(
            after_first,
            [&] {
                ::setenv("XDG_CONFIG_HOME", colleague.c_str(), 1);
                open(sent);
            },
            [&] { run(layer); }));
        ASSERT_FALSE(entry_of(sent_folder, ".demo.qx1.journal.").empty());
        const fs::path to = stick->point / ("recv" + std::to_string(r));
        if (row.cp_r) {
            ASSERT_TRUE(test::copied_by_cp("-r", sent_folder, to));
        } else {
            const std::set<std::string> dropped = second_hidden_names(sent_folder);
            ASSERT_FALSE(dropped.empty());
            ASSERT_TRUE(test::copy_folder_keeping_times(sent_folder, to, dropped));
        }
        const fs::path model = to / "demo.qx1", journal = entry_of(to, ".demo.qx1.journal.");
        ASSERT_FALSE(journal.empty());
        const Tree received = test::settled_tree_bytes(to);
        test::VersionCensus census(to);

        // The question, answered with its default: nothing changes, and as the files are of two
        // states (the change's demo.l beside the earlier model file), nothing opens.
        open(model);
        int asked = 0;
        for (const auto& c : ui_.calls)
            if (c.kind == "message" &&
                c.text.find("was not written by this program under your key") != std::string::npos) {
                ++asked;
                const int last = c.buttons == MsgButtons::YesNoCancel ? 3 : 2;
                EXPECT_EQ(c.default_button, last) << c.text;
                EXPECT_NE(c.text.find("The model's files are of two states"), std::string::npos) << c.text;
                EXPECT_NE(c.text.find("These files hold the change's version:\n" + (to / "demo.l").string()),
                          std::string::npos)
                    << c.text;
            }
        EXPECT_EQ(asked, 1) << testing::PrintToString(ui_.messages());
        EXPECT_NE(core::state().Model_Path_Name, model.string()) << testing::PrintToString(ui_.messages());
        const auto without_log = [](Tree t) {
            t.erase("error.log");
            return without_locks(t);
        };
        EXPECT_EQ(test::differing(without_log(test::settled_tree_bytes(to)), without_log(received)), "");
        EXPECT_EQ(census.lost(to), "") << "the question answered with its default";

        // Yes in a copy: the put-back is offered where it gives the model before the change whole,
        // and gives it; in another copy with demo.l saved since, none is offered, Yes keeps the files
        // as they stand, and the save stays as it was saved.
        for (const bool saved_since : {false, true}) {
            SCOPED_TRACE(saved_since ? "demo.l saved since" : "as received");
            const fs::path copy =
                stick->point / ("recv" + std::to_string(r) + (saved_since ? "saved" : "yes"));
            ASSERT_TRUE(test::copied_by_cp("-r", to, copy));
            if (saved_since) write_bytes(copy / "demo.l", "demo.l saved since");
            test::VersionCensus copy_census(copy);
            ui_.answers.clear();
            ui_.calls.clear();
            ui_.answer((copy / "demo.qx1").string());
            ui_.answer(MsgAnswer::Yes);
            w().click("file_open_model");
            EXPECT_EQ(core::state().Model_Path_Name, (copy / "demo.qx1").string())
                << testing::PrintToString(ui_.messages());
            int offered = 0;
            for (const auto& c : ui_.calls)
                if (c.kind == "message" &&
                    c.text.find("\nYes puts back the earlier versions it kept") != std::string::npos)
                    ++offered;
            EXPECT_EQ(offered, saved_since ? 0 : 1) << testing::PrintToString(ui_.messages());
            EXPECT_EQ(copy_census.lost(copy), "");
            Tree now;
            for (const auto& [name, bytes] : test::tree_bytes(copy))
                if (!name.starts_with(".") && name.find(".kept") == std::string::npos &&
                    name.find(".earlier") == std::string::npos && name.find(".newer") == std::string::npos &&
                    name != "error.log")
                    now[name] = bytes;
            if (saved_since) {
                EXPECT_EQ(read_bytes(copy / "demo.l"), "demo.l saved since");
            } else {
                EXPECT_EQ(test::differing(now, old_model), "") << "not the model before the change, whole";
            }
            open(counted);
        }

        // The record removed by hand: its hidden versions named and kept.
        open(counted);
        fs::remove(journal);
        const Tree hidden = hidden_tree(to);
        open(model);
        EXPECT_EQ(core::state().Model_Path_Name, model.string()) << testing::PrintToString(ui_.messages());
        std::string named;
        for (const auto& c : ui_.calls)
            if (c.kind == "message" && c.text.starts_with(hidden_words)) {
                named = c.text;
                EXPECT_EQ(c.default_button, 2) << "No keeps them hidden: " << c.text;
            }
        ASSERT_NE(named, "") << testing::PrintToString(ui_.messages());
        int earlier = 0;
        for (const auto& [name, bytes] : hidden) {
            // One whose bytes stand at the file it serves may go; every other is named and stays.
            const auto w = parse_work_name(name);
            ASSERT_TRUE(w) << name;
            if (received.contains(w->base) && received.at(w->base) == bytes) continue;
            earlier += w->kind == WorkKind::Aside;
            EXPECT_NE(named.find(name), std::string::npos) << name << "\n" << named;
            EXPECT_TRUE(fs::exists(to / name) && read_bytes(to / name) == bytes) << name;
        }
        EXPECT_EQ(earlier, 1) << "the earlier demo.l";
        EXPECT_EQ(census.lost(to), "") << "the record removed by hand\n" << named;

        // The user's Yes: names of their own.
        open(counted);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(model.string());
        ui_.answer(MsgAnswer::Yes);
        w().click("file_open_model");
        EXPECT_EQ(core::state().Model_Path_Name, model.string()) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(hidden_tree(to), Tree{}) << testing::PrintToString(ui_.messages());
        ASSERT_TRUE(fs::exists(to / "demo.l.earlier")) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(read_bytes(to / "demo.l.earlier"), old_model.at("demo.l"));
        // The answer's report names where each version is now.
        EXPECT_EQ(messages_with("The hidden files were given names of their own:"), 1)
            << testing::PrintToString(ui_.messages());
        for (const std::string& m : ui_.messages()) {
            if (m.starts_with("The hidden files were given names of their own:")) {
                EXPECT_NE(m.find(" as " + (to / "demo.l.earlier").string()), std::string::npos) << m;
            }
        }
        EXPECT_EQ(census.lost(to), "") << "the hidden versions given names";
        open(counted);
    }
#endif
}

// The section of a question's text that lists the files under `heading`, up to the next line that
// is no file of `folder`.
std::vector<std::string> listed_under(const std::string& text, const std::string& heading,
                                      const fs::path& folder) {
    std::vector<std::string> files;
    const std::size_t at = text.find(heading);
    if (at == std::string::npos) return files;
    std::size_t line = text.find('\n', at);
    while (line != std::string::npos) {
        const std::size_t end = text.find('\n', line + 1);
        const std::string l =
            text.substr(line + 1, end == std::string::npos ? std::string::npos : end - line - 1);
        if (!l.starts_with(folder.string() + "/")) break;
        files.push_back(fs::path(l.substr(0, l.find(' '))).filename().string());
        line = end;
    }
    return files;
}

// A colleague's command cut short inside its change, under the colleague's key, the folder sent in
// an archive that stores each file's hidden names first and unpacked onto an exFAT stick, which takes
// no links: each file that still had its visible name beside a hidden one arrives without it. Such a
// file is missing: the one question names it as missing with the hidden names that hold its versions,
// never as the change's version, and calls the model whole in no state; it offers only what makes the
// model whole (putting back where nothing of the change's end has begun, finishing the change where
// every other file holds the change's version), never keeping the files as they stand, and its
// default changes nothing and opens nothing. Each offered answer, given in a copy, opens the model
// whole (all old for a put-back, all new once finished) and loses no version; the opening after it
// asks nothing and finds the same files.
TEST_F(ReceivedOnAStick, AFileWaitingAtAHiddenNameIsMissingTillAnAnswerMakesTheModelWhole) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    struct Row {
        const char* command;
        bool in_its_end; // killed once its end has begun, else once the first file took its place
        bool put_back, finish;
    };
    const Row rows[] = {{"grid refinement", false, true, true},
                        {"rock composition, a mineral removed", true, false, true},
                        {"property zones", false, true, true}};
    ASSERT_NO_FATAL_FAILURE(mount_stick(test::FuseOptions::exfat_stick()));
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.command);
        const test::Command& c = test::stick_command(row.command);
        const Outcomes o = stick_outcomes(c, "outcomes" + std::to_string(r));
        ASSERT_FALSE(HasFatalFailure());
        const auto model_files = [](Tree t) {
            std::erase_if(t, [](const auto& e) {
                const std::string& n = e.first;
                // The colleague's record that an editing was saved stays with the change that ended it.
                return n.starts_with(".") || n == "error.log" || test::scratch_file(n) ||
                       n.find('/') != std::string::npos || n.ends_with(".kept") || n.ends_with(".earlier") ||
                       n.ends_with(".newer") || n.ends_with(".moved") || n == "demo.{K}";
            });
            return t;
        };
        const fs::path counted = prepared_copy(c, "counted" + std::to_string(r));
        open(counted);
        const std::vector<ChangeStep> steps = test::change_steps([&] { run(c); });
        const int kill_at = row.in_its_end ? test::end_begins(steps) + 1 : test::nth_rename(steps, 3);
        ASSERT_GT(kill_at, 1);
        const fs::path sent = prepared_copy(c, "sent" + std::to_string(r)), sent_folder = sent.parent_path();
        const fs::path colleague = models / ("colleague" + std::to_string(r));
        fs::create_directories(colleague);
        open(counted);
        ASSERT_TRUE(test::killed_at_step_after(
            kill_at,
            [&] {
                ::setenv("XDG_CONFIG_HOME", colleague.c_str(), 1);
                open(sent);
            },
            [&] { run(c); }));
        ASSERT_FALSE(entry_of(sent_folder, ".demo.qx1.journal.").empty());
        const std::set<std::string> dropped = visible_second_names(sent_folder);
        ASSERT_FALSE(dropped.empty()) << "no file of two names";
        const fs::path to = stick->point / ("hidden_first" + std::to_string(r));
        ASSERT_TRUE(test::copy_folder_keeping_times(sent_folder, to, dropped));
        const Tree received = without_locks(test::settled_tree_bytes(to));

        // The default: nothing changes and nothing opens; the question calls each dropped file missing.
        test::VersionCensus census(to);
        open(to / "demo.qx1");
        int asked = 0;
        for (const auto& call : ui_.calls) {
            if (call.kind != "message" ||
                call.text.find("was not written by this program under your key") == std::string::npos)
                continue;
            ++asked;
            const std::string& q = call.text;
            EXPECT_EQ(call.buttons, row.put_back && row.finish ? MsgButtons::YesNoCancel : MsgButtons::YesNo)
                << q;
            EXPECT_EQ(call.default_button, row.put_back && row.finish ? 3 : 2) << q;
            EXPECT_EQ(q.find("Keep the files as they stand?"), std::string::npos) << q;
            EXPECT_EQ(q.find("whole as the change left them."), std::string::npos) << q;
            EXPECT_EQ(q.find("puts back the earlier versions") != std::string::npos, row.put_back) << q;
            EXPECT_EQ(q.find("finishes the change") != std::string::npos, row.finish) << q;
            const std::vector<std::string> missing = listed_under(q, "These are missing", to);
            const std::vector<std::string> changed =
                listed_under(q, "These files hold the change's version:", to);
            for (const std::string& d : dropped) {
                EXPECT_NE(std::find(missing.begin(), missing.end(), d), missing.end())
                    << d << " not missing:\n"
                    << q;
                EXPECT_EQ(std::find(changed.begin(), changed.end(), d), changed.end())
                    << d << " called the change's version:\n"
                    << q;
                // Where its version waits (one the change left as it was: its one version).
                const std::string named = (to / d).string() + " (";
                EXPECT_TRUE(q.find(named + "the change's version waits in .") != std::string::npos ||
                            q.find(named + "its one version, before and after the change, waits in .") !=
                                std::string::npos)
                    << "where " << d << " waits:\n"
                    << q;
            }
        }
        EXPECT_EQ(asked, 1) << testing::PrintToString(ui_.messages());
        EXPECT_NE(core::state().Model_Path_Name, (to / "demo.qx1").string());
        EXPECT_EQ(test::differing(without_locks(test::settled_tree_bytes(to)), received), "");
        EXPECT_EQ(census.lost(to), "") << "the default";

        // Each offered answer, in a copy of its own, to each command that meets the record, and the
        // opening after it. Open Model and the command line open the model. New Model, Save As and
        // Import ask their replace question once the answer has made the model file stand again
        // where it waited at a hidden name (their dialog saw none), else at their dialog only: No
        // writes nothing more and says the model stands again, Yes goes on.
        struct Answer {
            const char* what;
            MsgAnswer answer;
            bool old_files;
        };
        std::vector<Answer> answers;
        if (row.put_back) answers.push_back({"put back", MsgAnswer::Yes, true});
        if (row.finish) answers.push_back({"finished", row.put_back ? MsgAnswer::No : MsgAnswer::Yes, false});
        const bool waits = dropped.contains("demo.qx1");
        EXPECT_EQ(waits, !row.in_its_end) << "the model file at a hidden name only";
        enum class Meets { OpenModel, CommandLine, NewModel, SaveAs, Import };
        struct Meeting {
            const char* what;
            Meets how;
            MsgAnswer replace = MsgAnswer::Yes;
        };
        std::vector<Meeting> meetings = {{"File > Open Model", Meets::OpenModel},
                                         {"the command line", Meets::CommandLine}};
        for (const auto& [what, how] :
             {std::pair{"New Model", Meets::NewModel}, std::pair{"Save As", Meets::SaveAs},
              std::pair{"Import", Meets::Import}})
            for (const MsgAnswer replace : {MsgAnswer::Yes, MsgAnswer::No})
                if (waits || replace == MsgAnswer::Yes) meetings.push_back({what, how, replace});
        const fs::path source = models / "input.NML";
        write_bytes(source, "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n# IDIM\r\n3\r\n# JDIM\r\n2\r\n"
                            "# KDIM\r\n4\r\n# GEOLOGY\r\n24*1\r\n# DELX\r\n3*10.\r\n# DELY\r\n2*20.\r\n"
                            "# DELZ\r\n4*5.\r\n");
        const struct Importer {
            Importer() {
                mainwin::Import_Model() = [](const std::string&, const std::string&) {
                    write_bytes(core::Companion_File(".qx1"),
                                read_bytes(fs::path(QX_TEST_DATA) / ".." / ".." / "examples" / "demo.qx1"));
                    return true;
                };
            }
            ~Importer() { mainwin::Import_Model() = nullptr; }
        } importer;
        for (std::size_t a = 0; a < answers.size(); ++a)
            for (std::size_t m = 0; m < meetings.size(); ++m) {
                const Meeting& meeting = meetings[m];
                SCOPED_TRACE(
                    std::string(answers[a].what) + ", " + meeting.what +
                    (meeting.how >= Meets::NewModel
                         ? std::string(", replaced: ") + (meeting.replace == MsgAnswer::Yes ? "Yes" : "No")
                         : ""));
                open(counted);
                const fs::path copy = stick->point / ("answered" + std::to_string(r) + "_" +
                                                      std::to_string(a) + "_" + std::to_string(m)),
                               model = copy / "demo.qx1";
                // Copied beneath the stick: a copy through the mount meets the numbers FUSE hands out anew.
                ASSERT_TRUE(
                    test::copied_by_cp("-r", stick_source / to.filename(), stick_source / copy.filename()));
                test::VersionCensus copy_census(copy);
                // The record that an editing was saved goes once no backup of that editing is left.
                for (const auto& [name, bytes] : test::tree_bytes(copy))
                    if (name.find("demo.{K}") != std::string::npos) copy_census.allow(bytes);
                const bool writes = meeting.how >= Meets::NewModel;
                const std::string replace_question =
                    meeting.how == Meets::Import
                        ? "The project already exists. Do you want to overwrite all project files?"
                        : model.string() + " already exists. Do you want to replace it?";
                const std::string stands_again =
                    model.string() + " stands again; open it with File > Open Model.";
                ui_.answers.clear();
                ui_.calls.clear();
                // Each question answered as it comes: the record's with the answer, the replace
                // question (at the dialog, or after the recovery) as the row says. The folder as the
                // question after the recovery finds it.
                bool record_asked = false;
                std::optional<Tree> at_replace;
                ui_.while_asked = [&](const ScriptedUi::Call& call) {
                    if (call.text.find("was not written by this program under your key") !=
                        std::string::npos) {
                        if (!record_asked)
                            ui_.answers.emplace_front(std::in_place_type<MsgAnswer>, answers[a].answer);
                        record_asked = true;
                    } else if (call.text.starts_with(model.string() + " already exists.") ||
                               call.text == replace_question) {
                        if (record_asked) at_replace = without_locks(test::settled_tree_bytes(copy));
                        ui_.answers.emplace_front(std::in_place_type<MsgAnswer>, meeting.replace);
                    }
                };
                switch (meeting.how) {
                case Meets::OpenModel:
                    ui_.answer(model.string());
                    w().click("file_open_model");
                    break;
                case Meets::CommandLine:
                    core::Open_Command_Line_Model({model.string()}, "/");
                    break;
                case Meets::NewModel:
                case Meets::SaveAs:
                    ui_.answer((copy / "demo").string());
                    w().click(meeting.how == Meets::NewModel ? "file_new_model" : "file_save_model_as");
                    break;
                case Meets::Import:
                    ui_.answer(source.string()).answer(model.string());
                    w().click("file_import_model");
                    break;
                }
                ui_.while_asked = nullptr;
                const std::string said = testing::PrintToString(ui_.messages());
                // One question about the record. A command that writes the model asks its replace
                // question once: after the record's where the model file waited at a hidden name (its
                // default replacing nothing), else before it, at its dialog.
                int questions = 0, record_question = -1, replace_asked = -1, replace_questions = 0;
                for (std::size_t c = 0; c < ui_.calls.size(); ++c) {
                    const auto& call = ui_.calls[c];
                    if (call.kind != "message" || call.buttons == MsgButtons::OK) continue;
                    ++questions;
                    if (record_question < 0 &&
                        call.text.find("was not written by this program under your key") != std::string::npos)
                        record_question = static_cast<int>(c);
                    if (call.text.starts_with(model.string() + " already exists.") ||
                        call.text == replace_question) {
                        replace_asked = static_cast<int>(c);
                        ++replace_questions;
                        EXPECT_EQ(call.buttons, MsgButtons::YesNo) << call.text;
                        if (record_question >= 0) {
                            EXPECT_EQ(call.text, replace_question);
                            EXPECT_EQ(call.default_button, 2) << "replacing nothing is the default";
                        }
                    }
                }
                EXPECT_GE(record_question, 0) << said;
                EXPECT_EQ(replace_questions, writes ? 1 : 0) << said;
                if (writes) {
                    EXPECT_EQ(replace_asked > record_question, waits) << said;
                }
                const bool kept = writes && meeting.replace == MsgAnswer::No;
                const auto words = ui_.messages();
                EXPECT_EQ(std::count(words.begin(), words.end(), stands_again), kept ? 1 : 0) << said;
                if (writes && !kept) {
                    // The command went on: its model in place of what stood there (whose opening may ask
                    // about what else the folder holds).
                    EXPECT_EQ(core::state().Model_Path_Name, model.string()) << said;
                    continue;
                }
                // An editing its change ended (its backups) follows the answer as the model opens.
                EXPECT_EQ(questions, writes ? 2 : 1) << said;
                if (kept) {
                    // Nothing written after the question, no version lost; the model open before stays
                    // open, and the one that stands again opens.
                    EXPECT_EQ(core::state().Model_Path_Name, counted.string()) << said;
                    ASSERT_TRUE(at_replace) << said;
                    EXPECT_EQ(test::differing(without_locks(test::settled_tree_bytes(copy)), *at_replace), "")
                        << said;
                    EXPECT_EQ(copy_census.lost(copy), "") << said;
                    open(model);
                    EXPECT_EQ(core::state().Model_Path_Name, model.string())
                        << testing::PrintToString(ui_.messages());
                    EXPECT_EQ(copy_census.lost(copy), "") << testing::PrintToString(ui_.messages());
                    continue;
                }
                EXPECT_EQ(core::state().Model_Path_Name, model.string()) << said;
                const Tree whole = answers[a].old_files ? o.old_files : o.new_files;
                EXPECT_EQ(test::differing(model_files(test::settled_tree_bytes(copy)), model_files(whole)),
                          "")
                    << said;
                EXPECT_EQ(hidden_tree(copy), Tree{}) << said;
                EXPECT_EQ(copy_census.lost(copy), "");
                // The opening after it: nothing asked, the same files.
                const Tree answered = model_files(test::settled_tree_bytes(copy));
                open(counted);
                open(model);
                EXPECT_EQ(core::state().Model_Path_Name, model.string());
                for (const auto& call : ui_.calls)
                    EXPECT_FALSE(call.kind == "message" && call.buttons != MsgButtons::OK) << call.text;
                EXPECT_EQ(test::differing(model_files(test::settled_tree_bytes(copy)), answered), "");
            }
        open(counted);
    }
#endif
}

} // namespace
