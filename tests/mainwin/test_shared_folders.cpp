// Models in folders that several users share: a sticky folder where another user leaves a journal
// of his own beside the user's model, and a group folder where two members change one model. A
// journal of another user decides nothing of the user's files and keeps no model closed: the model
// opens as its files stand, with a notice naming the record and its owner, and its writer's later
// opening settles it without writing over a file saved since.

#include "command_changes_fixture.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "other_user.h"
#include "platform/change/journal_format.h"
#include "platform/change/steps.h"
#include "platform/change_names.h"
#include "platform/qt/unbound_table.h"
#include "platform/work_names.h"
#include "structure/qt/layer_type_form.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qx;
using qx::test::Command;
using qx::test::command_named;
using qx::test::CommandChanges;
using qx::test::differing;
using qx::test::Facts;
using qx::test::read_bytes;
using qx::test::User;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

constexpr uid_t kOwner = 65534; // the user whose models they are ("nobody")
constexpr uid_t kOther = 1;     // another user of the machine ("daemon")
constexpr gid_t kGroup = 4242;  // the group of a group folder

// A name as a message shows it: control characters as "\xNN".
std::string shown(const fs::path& p) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : p.string()) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The files of the model `model_name` in `t` (no work file, lock or log).
Tree stem_files(const Tree& t, const std::string& model_name) {
    Tree files;
    for (const auto& [name, bytes] : t)
        if (name.find('/') == std::string::npos && stem_file_name(name, model_name)) files[name] = bytes;
    return files;
}

// The regular files directly in `folder` that `uid` owns, with their bytes; the models' lock
// files and the log aside.
Tree owned_by(const fs::path& folder, uid_t uid) {
    Tree t;
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st {};
        const std::string name = e.path().filename().string();
        if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != uid) continue;
        if (name == "error.log" || (name.starts_with(".") && name.ends_with(".qx1.lock"))) continue;
        t[name] = read_bytes(e.path());
    }
    return t;
}

// Makes every entry directly in `folder` belong to `uid`:`gid` with the mode `mode`.
void give_files(const fs::path& folder, uid_t uid, gid_t gid, mode_t mode) {
    for (const auto& e : fs::directory_iterator(folder)) {
        ASSERT_EQ(::chown(e.path().c_str(), uid, gid), 0) << e.path();
        ASSERT_EQ(::chmod(e.path().c_str(), mode), 0) << e.path();
    }
}

struct SharedFolders : CommandChanges {
    // What an opening as the user shows, for the test to check: the model open after it, its
    // messages, and, with `follow`, the lines of every way out they give, done as that user.
    void opening(Facts& f, const fs::path& model, bool follow) {
        open(model);
        // A record named after another machine is asked about first: its program taken as ended
        // there (Yes: put back where that is offered, else the files kept as they stand; nothing
        // where the record is not the user's own).
        if (std::any_of(ui_.calls.begin(), ui_.calls.end(), [](const auto& c) {
                return c.buttons != MsgButtons::OK &&
                       c.text.find("A folder copied or received from there has nothing running here") !=
                           std::string::npos;
            })) {
            ui_.answers.clear();
            ui_.calls.clear();
            ui_.answer(model.string());
            ui_.answer(MsgAnswer::Yes);
            w().click("file_open_model");
        }
        f["opened"] = core::state().Model_Path_Name;
        f["messages"] = test::joined(ui_.messages());
        if (!follow) return;
        f["way out"] = "";
        for (const std::string& m : ui_.messages())
            for (const std::string& line : test::follow_way_out(m))
                f["way out"] += line + "\n";
    }
    // Save As of the open model onto `stem` (a model there replaced).
    void save_as_onto(const fs::path& stem) {
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(stem.string());
        ui_.answer(MsgAnswer::Yes);
        w().click("file_save_model_as");
    }
    // The steps of the command `c` on a fresh copy of its model, after the opening, in order.
    std::vector<ChangeStep> steps_of(const Command& c, const std::string& name) {
        const fs::path model = prepared_copy(c, name);
        open(model);
        return test::change_steps([&] { run(c); });
    }
};

// A sticky folder open to all (as /tmp is) holds the user's model "demo", his other model "other"
// and his "thesis.txt"; another user puts a journal of his own beside the model, with files of its
// id beside it: an aside of the model file, one of the thesis and one of the name "..". The user
// opens his model: it opens, and the journal is named with its owner and never acted on, whatever
// it records (also a file of its owner at a model name, holding what it recorded as made); the
// user's Layer Type and a Save As of his other model onto its name go ahead. No message gives a
// step, and every file of the user's stays as it was; no line of a message is one the other user
// chose by a name.
TEST_F(SharedFolders, AnotherUsersJournalInAStickyFolderDecidesNothingOfTheUsersFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "two users of one folder need root";
    const Command& layer = command_named("layer type");
    const Outcomes o = outcomes(layer, "ref");
    ASSERT_FALSE(HasFatalFailure());
    const Tree changed_model = stem_files(o.new_files, "demo.qx1");
    // The user's other model saved as "demo" over the demo, as its opening shows it.
    const fs::path save_ref = models / "save_ref";
    copy_demo(save_ref);
    copy_demo(save_ref, "other");
    open(save_ref / "other.qx1");
    save_as_onto(save_ref / "demo");
    const Tree saved = stem_files(opened(save_ref / "demo.qx1"), "demo.qx1");
    ASSERT_EQ(core::state().Model_Path_Name, (save_ref / "demo.qx1").string());

    const User owner{kOwner, kOwner}, other{kOther, kOther};
    const std::string marker = "MARKER of the other user";
    const std::string host = work_host();
    const std::string dead = host + "." + std::to_string(test::dead_pid()) + ".1";
    // The journal the other user writes, in the writer's form, of the entries `entries` gives
    // (as that user, in the folder).
    using Entries = std::function<std::vector<JournalEntry>(const fs::path& folder, const std::string& id)>;
    const auto writers_form = [](const Entries& entries) {
        return [entries](const fs::path& folder, const std::string& id, const fs::path& journal) {
            const JournalContents c = test::recorded_journal(folder / "demo.qx1", id, entries(folder, id));
            write_bytes(journal, journal_bytes(c, folder));
        };
    };
    // An entry of a new file `name` of the model, recording the file at `at` as what it made.
    const auto made = [](const fs::path& folder, const std::string& id, const std::string& name,
                         const fs::path& at) {
        return test::recorded_entry(folder / name, work_path(folder / name, WorkKind::Aside, id), {}, at);
    };
    struct Row {
        const char* what;
        std::string id;
        std::function<void(const fs::path& folder, const std::string& id, const fs::path& journal)> write;
    };
    const std::string odd_name = "demo.x\n" + marker;
    const std::vector<Row> rows = {
        {"a new demo.hea that binds nothing", dead,
         writers_form([&](const fs::path& folder, const std::string& id) {
             const fs::path scratch = folder / "scratch";
             write_bytes(scratch, "the other user's heads");
             std::vector<JournalEntry> e{made(folder, id, "demo.hea", scratch)};
             fs::remove(scratch);
             return e;
         })},
        {"a new demo.hea recording the user's own file there", dead,
         writers_form([&](const fs::path& folder, const std::string& id) {
             return std::vector<JournalEntry>{made(folder, id, "demo.hea", folder / "demo.hea")};
         })},
        {"any text", dead,
         [](const fs::path& folder, const std::string&, const fs::path& journal) {
             write_bytes(journal, "Quorvex file replacement journal 2\n1. Remove " +
                                      (folder / "thesis.txt").string() + "\nMARKER of the other user\n");
         }},
        {"one that cannot be opened, named after a process that runs", host + ".1.1",
         [](const fs::path&, const std::string&, const fs::path& journal) {
             write_bytes(journal, "Quorvex file replacement journal 2\n");
             fs::permissions(journal, fs::perms::none);
         }},
        {"a newline in a recorded name, no file there", dead,
         writers_form([&](const fs::path& folder, const std::string& id) {
             const fs::path scratch = folder / "scratch";
             write_bytes(scratch, "the other user's file");
             std::vector<JournalEntry> e{made(folder, id, odd_name, scratch)};
             fs::remove(scratch);
             return e;
         })},
        {"a newline in the journal's own name",
         "ho\n" + marker + "st." + std::to_string(test::dead_pid()) + ".1",
         [](const fs::path&, const std::string&, const fs::path& journal) {
             write_bytes(journal, "Quorvex file replacement journal 2\nmodel demo.qx1\n");
         }},
        // The other user's own file at a model name, holding what his change recorded as made.
        {"a newline in a recorded name, the other user's file there", dead,
         writers_form([&](const fs::path& folder, const std::string& id) {
             write_bytes(folder / odd_name, "the other user's file");
             return std::vector<JournalEntry>{made(folder, id, odd_name, folder / odd_name)};
         })},
        // Of today's form, another user's file at an unused name of the stem and the user's own
        // file bound by its looks and bytes (the files are world-readable).
        {"the user's demo.hea bound by its looks and bytes", dead,
         writers_form([&](const fs::path& folder, const std::string& id) {
             write_bytes(folder / "demo.zzz", "the other user's file");
             return std::vector<JournalEntry>{made(folder, id, "demo.zzz", folder / "demo.zzz"),
                                              made(folder, id, "demo.hea", folder / "demo.hea")};
         })},
    };
    const std::string owner_words = test::user_words(kOther);
    int opened_rows = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const fs::path folder = models / ("sticky" + std::to_string(r));
        copy_demo(folder);
        copy_demo(folder, "other");
        write_bytes(folder / "thesis.txt", "the user's thesis");
        ASSERT_NO_FATAL_FAILURE(give_files(folder, kOwner, kOwner, 0644));
        fs::permissions(folder, fs::perms(01777));
        const fs::path model = folder / "demo.qx1";
        const fs::path journal = folder / (".demo.qx1.journal." + row.id);
        const Facts planted = test::as_user(other, [&](Facts&) {
            for (const std::string name : {".demo.qx1.old.", ".thesis.txt.old.", "....old."})
                write_bytes(folder / (name + row.id), "the other user's " + name);
            row.write(folder, row.id, journal);
        });
        ASSERT_EQ(planted.count("child") + planted.count("raised"), 0u) << testing::PrintToString(planted);
        const Tree users = owned_by(folder, kOwner), others = owned_by(folder, kOther);
        ASSERT_GE(others.size(), 3u);

        // The opening, and the way out of each message followed as the user.
        const Facts f = test::as_user(owner, [&](Facts& f) { opening(f, model, true); });
        ASSERT_EQ(f.count("child") + f.count("raised"), 0u) << testing::PrintToString(f);
        const std::vector<std::string> said = test::split(f.at("messages"));
        const bool opened = f.at("opened") == model.string();
        EXPECT_TRUE(opened) << testing::PrintToString(said);
        std::string text;
        for (const std::string& m : said)
            if (m.find(shown(journal)) != std::string::npos) text = m;
        EXPECT_NE(text, "") << "the journal is named: " << testing::PrintToString(said);
        EXPECT_NE(text.find(owner_words), std::string::npos) << text;
        EXPECT_EQ(text.find("Another program is changing"), std::string::npos) << text;
        EXPECT_EQ(text.find("is not opened"), std::string::npos) << text;
        EXPECT_EQ(f.at("way out"), "") << text;
        // No line of the other user's choosing. No file of the user's named as one of the change's
        // or as what a step of the way out takes, nor the folder above by the aside of "..": the
        // other user's files of the journal's id may only be listed as left as they are.
        const auto names = [](const std::string& line, const std::string& p) {
            for (std::size_t at = line.find(p); at != std::string::npos; at = line.find(p, at + 1)) {
                const std::string after = line.substr(at + p.size());
                if (after.empty() || after.starts_with(":") || after.starts_with(" to ")) return true;
            }
            return false;
        };
        for (const std::string& m : said)
            for (const std::string& line : lines_of(m)) {
                EXPECT_FALSE(line.starts_with("MARKER")) << m;
                EXPECT_EQ(line.find((folder / "other.").string()), std::string::npos) << m;
                EXPECT_FALSE(names(line, (folder / "..").string())) << m;
                for (const auto& [name, bytes] : users)
                    EXPECT_FALSE(names(line, shown(folder / name))) << name << "\n" << m;
            }
        EXPECT_EQ(owned_by(folder, kOwner), users) << f.at("way out");
        EXPECT_EQ(owned_by(folder, kOther), others) << f.at("way out");
        ++opened_rows;

        // The user's own change in the run that opened the model (a record of another machine
        // answered Yes: its program has ended there), and a Save As of his other model onto the
        // model's name in another run.
        const Facts changed = test::as_user(owner, [&](Facts& f) {
            opening(f, model, false);
            run(layer);
            f["left open"] = left_open ? "yes" : "no";
        });
        EXPECT_EQ(changed.count("raised"), 0u) << testing::PrintToString(changed);
        // The user's word ends the refusals of a record that names another host in that run: the
        // change goes through. Another run asks again, and its default refuses.
        const bool elsewhere = !row.id.starts_with(host + ".");
        EXPECT_EQ(changed.at("left open"), "no") << changed.at("messages");
        const auto users_model = [&] { return stem_files(owned_by(folder, kOwner), "demo.qx1"); };
        EXPECT_EQ(users_model(), changed_model);
        const Facts saved_as = test::as_user(owner, [&](Facts& f) {
            open(folder / "other.qx1");
            save_as_onto(folder / "demo");
            f["opened"] = core::state().Model_Path_Name;
            f["messages"] = test::joined(ui_.messages());
        });
        EXPECT_EQ(saved_as.at("opened"), (elsewhere ? folder / "other.qx1" : model).string())
            << saved_as.at("messages");
        if (elsewhere) {
            EXPECT_NE(saved_as.at("messages").find("recorded on host ho\\x0A" + marker),
                      std::string::npos)
                << saved_as.at("messages");
        }
        EXPECT_EQ(users_model(), elsewhere ? changed_model : saved);
        EXPECT_EQ(read_bytes(folder / "thesis.txt"), "the user's thesis");
        EXPECT_EQ(stem_files(test::tree_bytes(folder), "other.qx1"), stem_files(users, "other.qx1"));
        EXPECT_EQ(owned_by(folder, kOther), others);
    }
    std::printf("journals of another user in a sticky folder: %d let the model open\n", opened_rows);
}

// Another user's file in a sticky folder never vouches for the user's version nor takes its place.
// The user's own hidden file of a dead program of this machine, no record beside it
// (".demo.5m.moved.<id>", "USER 5M", no demo.5m): another user's "demo.5m", or "DEMO.5M", holding
// its very bytes proves nothing, so the user's opening keeps it and names it, whatever the answer to
// the offer. The user's own record without our code (unpacked from an archive) that names another
// user's aside as the earlier version of demo.hea: no put-back is offered (that version is in no
// file of the user's), the other user's file is named with its owner and never put in place, and
// keeping the files as they stand gives only the user's own hidden files names of their own.
TEST_F(SharedFolders, AnotherUsersFileNeverVouchesForNorTakesThePlaceOfTheUsersVersion) {
    if (::geteuid() != 0) GTEST_SKIP() << "two users of one folder need root";
    const User owner{kOwner, kOwner}, other{kOther, kOther};
    const std::string dead = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
    struct Row {
        const char* what;
        const char* others_name; // the other user's file holding the user's hidden bytes
        MsgAnswer offer;         // the answer to the offer of names of their own
    };
    const Row rows[] = {
        {"another user's demo.5m, offer declined", "demo.5m", MsgAnswer::No},
        {"another user's demo.5m, offer taken", "demo.5m", MsgAnswer::Yes},
        {"another user's DEMO.5M, offer taken", "DEMO.5M", MsgAnswer::Yes},
    };
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const fs::path folder = models / ("vouch" + std::to_string(r));
        copy_demo(folder);
        const std::string hidden = ".demo.5m.moved." + dead;
        write_bytes(folder / hidden, "USER 5M");
        ASSERT_NO_FATAL_FAILURE(give_files(folder, kOwner, kOwner, 0644));
        fs::permissions(folder, fs::perms(01777));
        const Facts planted = test::as_user(other, [&](Facts&) { write_bytes(folder / row.others_name, "USER 5M"); });
        ASSERT_EQ(planted.count("child") + planted.count("raised"), 0u) << testing::PrintToString(planted);
        const Facts f = test::as_user(owner, [&](Facts& f) {
            ui_.answers.clear();
            ui_.calls.clear();
            ui_.answer((folder / "demo.qx1").string());
            ui_.answer(row.offer);
            w().click("file_open_model");
            f["opened"] = core::state().Model_Path_Name;
            f["messages"] = test::joined(ui_.messages());
        });
        ASSERT_EQ(f.count("child") + f.count("raised"), 0u) << testing::PrintToString(f);
        EXPECT_EQ(f.at("opened"), (folder / "demo.qx1").string()) << f.at("messages");
        EXPECT_NE(f.at("messages").find(hidden), std::string::npos) << "not named\n" << f.at("messages");
        // Kept: hidden where the offer was declined, under a name of its own where it was taken.
        const Tree mine = owned_by(folder, kOwner);
        const bool kept = mine.contains(hidden) || std::any_of(mine.begin(), mine.end(), [](const auto& e) {
                              return e.first.find(".moved") != std::string::npos && e.second == "USER 5M";
                          });
        EXPECT_TRUE(kept) << "the user's only copy went\n" << f.at("messages");
        // Another user removes his file: the user's version still stands.
        test::as_user(other, [&](Facts&) { fs::remove(folder / row.others_name); });
        bool there = false;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && read_bytes(e.path()) == "USER 5M") there = true;
        EXPECT_TRUE(there) << "\"USER 5M\" is in no file";
    }

    // The user's own record without our code naming another user's aside.
    const fs::path folder = models / "others_aside";
    copy_demo(folder);
    const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".2";
    const fs::path hea_aside = work_path(folder / "demo.hea", WorkKind::Aside, id),
                   l_aside = work_path(folder / "demo.l", WorkKind::Aside, id);
    write_bytes(l_aside, "the user's earlier demo.l");
    write_bytes(folder / "scratch", "ATTACKER HEADS");
    const JournalContents c = test::recorded_journal(
        folder / "demo.qx1", id,
        {test::recorded_entry(folder / "demo.hea", hea_aside, folder / "scratch", folder / "demo.hea"),
         test::recorded_entry(folder / "demo.l", l_aside, l_aside, folder / "demo.l")});
    fs::remove(folder / "scratch");
    const fs::path journal = work_path(folder / "demo.qx1", WorkKind::Journal, id);
    write_bytes(journal, journal_bytes(c, folder)); // no code: as unpacked from an archive
    ASSERT_NO_FATAL_FAILURE(give_files(folder, kOwner, kOwner, 0644));
    fs::permissions(folder, fs::perms(01777));
    const Facts planted = test::as_user(other, [&](Facts&) { write_bytes(hea_aside, "ATTACKER HEADS"); });
    ASSERT_EQ(planted.count("child") + planted.count("raised"), 0u) << testing::PrintToString(planted);
    const Tree others = owned_by(folder, kOther);
    const std::string heads = read_bytes(folder / "demo.hea");
    const Facts f = test::as_user(owner, [&](Facts& f) {
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer((folder / "demo.qx1").string());
        ui_.answer(MsgAnswer::Yes); // keep the files as they stand (no put-back is offered)
        w().click("file_open_model");
        f["opened"] = core::state().Model_Path_Name;
        f["messages"] = test::joined(ui_.messages());
        for (const auto& c : ui_.calls)
            if (c.kind == "message" && c.text.find("was not written by this program under your key") != std::string::npos)
                f["buttons"] = c.buttons == MsgButtons::YesNoCancel ? "put back offered" : "no put-back";
    });
    ASSERT_EQ(f.count("child") + f.count("raised"), 0u) << testing::PrintToString(f);
    EXPECT_EQ(f.at("buttons"), "no put-back") << f.at("messages");
    EXPECT_NE(f.at("messages").find(hea_aside.string() + " (" + test::user_words(kOther) + ")"), std::string::npos)
        << "the other user's file not named with its owner\n"
        << f.at("messages");
    EXPECT_EQ(read_bytes(folder / "demo.hea"), heads) << "another user's file put in place";
    EXPECT_EQ(owned_by(folder, kOther), others) << "another user's file moved or renamed";
    EXPECT_EQ(read_bytes(folder / "demo.l.earlier"), "the user's earlier demo.l") << f.at("messages");
}

// A group folder (set-group-ID, open to the group) whose model member A made, files writable by
// the group: A's Layer Type killed before any of its renames, after one rename, or a Save As of A's
// onto the model killed once the model's files that go are moved aside: member B's opening opens
// the model as its files stand, with a notice naming A's record, and changes nothing. A's next
// opening settles the change: quietly where nothing of it is in place, with a word where it puts
// the earlier versions back. Where B's opening opened and B saved the model with
// a Layer Type of his own (or the very same as A's, or the values he sees, which are A's new ones
// at a later time), A's next opening opens the model as B saved it, byte for byte, with no way
// out, A's earlier versions under names of their own, and no work name left. Where B removes A's
// record by hand, B's next opening names A's hidden files (the earlier demo.l, the new demo.qx1
// never put in place) and removes none of them: they are another user's. No opening, answer or
// way out loses a version.
TEST_F(SharedFolders, AGroupMembersKilledChangeKeepsTheModelClosedOnlyWhereItMayBeAMix) {
    if (::geteuid() != 0) GTEST_SKIP() << "two members of a group need root";
    const User a{kOwner, kGroup, {kGroup}, 002}, b{kOther, kGroup, {kGroup}, 002};
    const Command& layer = command_named("layer type");
    // B's Layer Type: another thickness than A's.
    Command layer_b = layer;
    layer_b.fill = [](QDialog& d) {
        auto& l = static_cast<structure::Layer_Type&>(d);
        l.TDBGrid1().start_edit(0, 2, '7');
        l.TDBGrid1().commit_edit();
    };
    // B's Layer Type with the values he sees: after A's first rename, A's new demo.l.
    Command layer_seen = layer;
    layer_seen.fill = [](QDialog&) {};
    const Outcomes o = outcomes(layer, "gref");
    ASSERT_FALSE(HasFatalFailure());
    const Tree old_model = stem_files(o.old_files, "demo.qx1"),
               a_changed = stem_files(o.new_files, "demo.qx1");
    const std::vector<ChangeStep> steps = steps_of(layer, "gsteps");
    const int before_first_move = test::nth_rename(steps, 2), before_second_move = test::nth_rename(steps, 3);
    ASSERT_GT(before_first_move, 0);
    ASSERT_GT(before_second_move, before_first_move);
    // The model A saves as "demo" over the demo: the demo without its wells' file, which goes.
    const fs::path source = models / "gsource";
    copy_demo(source);
    fs::remove(source / "demo.wel");
    fs::permissions(models.path(), fs::perms(0755));
    ASSERT_NO_FATAL_FAILURE(give_files(source, kOwner, kGroup, 0664));
    ASSERT_EQ(::chown(source.c_str(), kOwner, kGroup), 0);

    enum class Kill { BeforeAnyMove, AfterOneMove, SaveAsAfterRetiring };
    struct Row {
        const char* what;
        Kill kill;
        bool b_opens;
        Command* b_saves = nullptr;    // what B saves once his opening opened
        std::string a_says = {};       // how A's next opening's one message starts; empty: none
        bool b_removes_record = false; // B removes A's record by hand and opens the model again
    };
    // B's save stands: A's opening keeps the model as B saved it, whatever its bytes (the same as
    // A's change made, too), and gives A's earlier versions names of their own.
    const std::string as_saved =
        "A change to the files of this model was interrupted, and these files of it were saved since; the "
        "model stays as they were saved";
    Command layer_a = layer;
    const std::vector<Row> rows = {
        {"Layer Type killed before any rename, B only opens", Kill::BeforeAnyMove, true},
        {"Layer Type killed before any rename, B saves his own", Kill::BeforeAnyMove, true, &layer_b, as_saved},
        {"Layer Type killed before any rename, B saves the same", Kill::BeforeAnyMove, true, &layer_a, as_saved},
        {"Layer Type killed after one rename", Kill::AfterOneMove, true, nullptr, test::kRecovered},
        {"Layer Type killed after one rename, B saves his own", Kill::AfterOneMove, true, &layer_b, as_saved},
        {"Save As killed once the files that go are aside", Kill::SaveAsAfterRetiring, true, nullptr,
         test::kSaveRecovered + (models / "group").string()},
        {"Layer Type killed after one rename, B removes A's record by hand", Kill::AfterOneMove, true, nullptr,
         {}, true},
        {"Layer Type killed after one rename, B saves the values he sees", Kill::AfterOneMove, true, &layer_seen,
         as_saved},
    };
    const std::string hidden_words = "Changes of the files of this model left hidden files that may hold the "
                                     "only copy of a version; they are kept:";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const fs::path folder = models / ("group" + std::to_string(r)), model = folder / "demo.qx1";
        copy_demo(folder);
        ASSERT_NO_FATAL_FAILURE(give_files(folder, kOwner, kGroup, 0664));
        ASSERT_EQ(::chown(folder.c_str(), 0, kGroup), 0);
        fs::permissions(folder, fs::perms(02775));

        // A's change, killed.
        bool armed = false;
        const auto as_a = [&](const std::function<void()>& what) {
            return [&a, what] {
                if (!test::become(a)) ::_exit(3);
                what();
            };
        };
        bool killed = false;
        if (row.kill == Kill::SaveAsAfterRetiring) {
            killed = test::killed_when([&] { return armed && !fs::exists(folder / "demo.wel"); }, as_a([&] {
                                           open(source / "demo.qx1");
                                           armed = true;
                                           save_as_onto(folder / "demo");
                                       }));
        } else {
            const int step = row.kill == Kill::BeforeAnyMove ? before_first_move : before_second_move;
            killed = test::killed_at_step_after(step, as_a([&] { open(model); }), [&] { run(layer); });
        }
        ASSERT_TRUE(killed);
        const Tree left = without_locks(test::tree_bytes(folder));
        const fs::path journal = entry_of(folder, ".demo.qx1.journal.");
        ASSERT_FALSE(journal.empty());
        test::VersionCensus census(folder);

        // B's opening.
        const Facts fb = test::as_user(b, [&](Facts& f) { opening(f, model, false); });
        ASSERT_EQ(fb.count("child") + fb.count("raised"), 0u) << testing::PrintToString(fb);
        const std::vector<std::string> said = test::split(fb.at("messages"));
        EXPECT_EQ(fb.at("opened") == model.string(), row.b_opens) << testing::PrintToString(said);
        std::string text;
        for (const std::string& m : said)
            if (m.find(".demo.qx1.journal.") != std::string::npos) text = m;
        EXPECT_NE(text.find(test::user_words(kOwner)), std::string::npos) << testing::PrintToString(said);
        Tree now = without_locks(test::tree_bytes(folder));
        now.erase("error.log");
        Tree before = left;
        before.erase("error.log");
        EXPECT_EQ(differing(now, before), "") << "B's opening changed files";
        EXPECT_EQ(census.lost(folder), "") << "B's opening";

        if (row.b_removes_record) {
            // B removes A's record by hand, as a user might, and opens the model again: A's hidden
            // files are named, and stay as they are.
            const Tree hidden = hidden_tree(folder);
            ASSERT_EQ(hidden.count(journal.filename().string()), 1u);
            const Facts again = test::as_user(b, [&](Facts& f) {
                fs::remove(journal);
                opening(f, model, true);
            });
            ASSERT_EQ(again.count("child") + again.count("raised"), 0u) << testing::PrintToString(again);
            EXPECT_EQ(again.at("opened"), model.string()) << again.at("messages");
            EXPECT_EQ(again.at("way out"), "") << again.at("messages");
            std::string named;
            for (const std::string& m : test::split(again.at("messages")))
                if (m.starts_with(hidden_words)) named = m;
            EXPECT_NE(named, "") << again.at("messages");
            int versions = 0;
            for (const auto& [name, bytes] : hidden) {
                if (name == journal.filename().string()) continue;
                ++versions;
                EXPECT_NE(named.find(name), std::string::npos) << name << " not named\n" << named;
                EXPECT_TRUE(fs::exists(folder / name) && read_bytes(folder / name) == bytes)
                    << name << " changed or removed";
            }
            EXPECT_GE(versions, 2) << "the earlier demo.l and the new demo.qx1";
            EXPECT_EQ(
                differing(stem_files(test::tree_bytes(folder), "demo.qx1"), stem_files(left, "demo.qx1")),
                "");
            EXPECT_EQ(census.lost(folder), "") << "B's opening without A's record\n" << named;
            continue;
        }

        Tree saved_by_b;
        if (row.b_opens && row.b_saves) {
            const Command& c = *row.b_saves;
            const Facts fs_b = test::as_user(b, [&](Facts& f) {
                open(model);
                run(c);
                f["opened"] = core::state().Model_Path_Name;
                f["left open"] = left_open ? "yes" : "no";
            });
            ASSERT_EQ(fs_b.count("child") + fs_b.count("raised"), 0u) << testing::PrintToString(fs_b);
            EXPECT_EQ(fs_b.at("left open"), "no");
            saved_by_b = stem_files(test::tree_bytes(folder), "demo.qx1");
            EXPECT_NE(saved_by_b, old_model);
            if (&c == &layer_a || &c == &layer_seen) {
                EXPECT_EQ(saved_by_b, a_changed);
            }
            census.count(folder);
        }

        // A's opening, and its way out followed as A.
        const Facts fa = test::as_user(a, [&](Facts& f) {
            opening(f, model, true);
            open(model);
            f["opened again"] = core::state().Model_Path_Name;
            f["messages again"] = test::joined(ui_.messages());
        });
        ASSERT_EQ(fa.count("child") + fa.count("raised"), 0u) << testing::PrintToString(fa);
        // Settled by A's opening: quietly where nothing of the change is left, with a word where
        // it put earlier versions back, and where B's save stands, kept as saved with no way out,
        // A's earlier versions under names of their own.
        const std::vector<std::string> a_said = test::split(fa.at("messages"));
        if (row.a_says.empty())
            EXPECT_EQ(a_said, std::vector<std::string>{});
        else
            EXPECT_TRUE(a_said.size() == 1 && a_said[0].starts_with(row.a_says)) << fa.at("messages");
        EXPECT_EQ(fa.at("opened"), model.string()) << fa.at("messages");
        EXPECT_EQ(fa.at("opened again"), model.string()) << fa.at("messages again");
        EXPECT_EQ(fa.at("messages again"), "");
        EXPECT_EQ(fa.at("way out"), "") << fa.at("messages");
        const Tree after = without_locks(test::tree_bytes(folder));
        if (saved_by_b.empty()) {
            EXPECT_EQ(stem_files(after, "demo.qx1"), old_model);
        } else {
            EXPECT_EQ(differing(stem_files(after, "demo.qx1"), saved_by_b), "") << fa.at("messages") << "\n"
                                                                                << fa.at("way out");
            // A's earlier versions, where B's save replaced them, under names of their own.
            for (const auto& [name, bytes] : saved_by_b)
                if (bytes != old_model.at(name)) {
                    bool kept = false;
                    for (const auto& [n, b] : after)
                        kept |= b == old_model.at(name);
                    EXPECT_TRUE(kept) << name << ": A's earlier version lost\n" << fa.at("messages");
                }
        }
        for (const auto& [name, bytes] : after)
            EXPECT_TRUE(!name.starts_with(".")) << name << " left\n" << fa.at("messages");
        // What A's change was to put in place may go, taken back; no other version.
        const Tree a_new = row.kill == Kill::SaveAsAfterRetiring
                               ? stem_files(test::tree_bytes(source), "demo.qx1")
                               : a_changed;
        for (const auto& [name, bytes] : a_new)
            if (!old_model.contains(name) || old_model.at(name) != bytes) census.allow(bytes);
        EXPECT_EQ(census.lost(folder), "") << fa.at("messages") << "\n" << fa.at("way out");
    }
}

} // namespace
