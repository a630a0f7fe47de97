// What File > Open Model does with the journals a change leaves: one planted by someone else, one
// damaged after a crash, one whose change still runs, and the old files a crash left aside.

#include "common/call_recorder.h"
#include "common/test_support.h"
#include "common/two_changes.h"
#include "core/services/hooks.h"
#include "core/startup/command_line.h"
#include "core/startup/open_model.h"
#include "core/startup/recent_files.h"
#include "mainwin/file_commands.h"
#include "mainwin/staged_model.h"
#include "mainwin/window_stand_ins.h"
#include "model_recovery_fixture.h"
#include "platform/change/journal_file.h"
#include "platform/change/recovery.h"
#include "platform/change/replace_together.h"
#include "platform/model_lock.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

using namespace qx;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using test::read_bytes;
using test::TempDir;
using test::tree_bytes;
using test::write_bytes;

constexpr const char* kModelsRecord = "A change to the files of the model ";
constexpr const char* kNotThisModels = " cannot be read, or was not written by this program.";
constexpr const char* kNotOpened =
    "The model is not opened, so that it is never opened as a mix of its files before and after the change.";
constexpr const char* kNotPutBack = "A change to the files of this model was interrupted, and the earlier";
constexpr const char* kInterruptedRecord =
    "A change to the files of this model was interrupted and its record ";
constexpr const char* kNotBound = " finds files that are not the ones it recorded.";
constexpr const char* kNotOwn = " is not this user's own or cannot be changed here; nothing was put back.";
constexpr const char* kUnderWay = "Another program is changing the files of this model: ";

// The names whose bytes differ between two trees, or that only one holds.
std::string changed_names(const Tree& a, const Tree& b) {
    std::string names;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) names += " " + name;
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) names += " +" + name;
    return names;
}

std::string journal_text(const std::string& model, const std::string& id,
                         const std::vector<std::string>& lines) {
    std::string text = "Quorvex file replacement journal\nmodel " + model + "\nid " + id + "\n";
    for (const std::string& l : lines)
        text += l + "\n";
    return text + "end\n";
}

struct RecoveryJournals : test::ModelRecoveryTest {
    // <root>/old holds the demo, open; <root>/new an older model "copy" whose grid, zones,
    // permeability and wells files the copy replaces.
    void make_demo_models(const fs::path& root) {
        copy_demo(root / "old");
        fs::create_directories(root / "new");
        fs::copy_file(root / "old" / "demo.qx1", root / "new" / "copy.qx1");
        for (const char* ext : {".grd", ".mco", ".per", ".wac", ".wel"})
            write_bytes(root / "new" / ("copy" + std::string(ext)), std::string("older copy") + ext);
        open(root / "old" / "demo.qx1");
    }
    // Save As of the demo onto the older copy, killed once the copy's ".per" is in place: the
    // asides hold the older ".grd", ".mco" and ".per", and ".wac" and ".wel" are the older.
    void kill_save_as_half_way(const fs::path& root) {
        const std::string per = read_bytes(root / "old" / "demo.per");
        const fs::path copy_per = root / "new" / "copy.per";
        ASSERT_TRUE(test::killed_when([&] { return read_bytes(copy_per) == per; },
                                      [&] {
                                          ui_.answer((root / "new" / "copy").string());
                                          ui_.answer(MsgAnswer::Yes);
                                          w().click("file_save_model_as");
                                      }));
        for (const char* ext : {".grd", ".mco", ".per"}) {
            const fs::path aside = aside_of(root / "new", std::string("copy") + ext);
            ASSERT_FALSE(aside.empty()) << ext;
            EXPECT_EQ(read_bytes(aside), std::string("older copy") + ext);
        }
        EXPECT_EQ(read_bytes(root / "new" / "copy.wac"), "older copy.wac");
    }
    // The aside of the file `name` in `folder` (".<name>.old.<id>"), where its earlier version waits.
    static fs::path aside_of(const fs::path& folder, const std::string& name) {
        return entry_of(folder, "." + name + ".old.");
    }
    // The older copy is back whole.
    // (Opening rewrote its ".mco" after the older text.)
    void expect_older_copy(const fs::path& folder) {
        for (const char* ext : {".grd", ".mco", ".per", ".wac", ".wel"})
            EXPECT_TRUE(
                read_bytes(folder / ("copy" + std::string(ext))).starts_with(std::string("older copy") + ext))
                << ext;
        EXPECT_FALSE(fs::exists(folder / "copy.hea"));
        EXPECT_TRUE(entry_of(folder, ".copy.qx1.journal.").empty());
    }
};

// Journals planted beside a model, none of which may change a file: each names something other than
// the model's own files with asides of its own id, and is left with every file it names.
TEST_F(RecoveryJournals, APlantedJournalChangesNothingAndIsNamed) {
    const std::string host = work_host(), id = host + "." + std::to_string(test::dead_pid()) + ".1";
    const std::string other_id = host + "." + std::to_string(test::dead_pid()) + ".2";
    // How a row's journal is taken: named as not this model's, named as bound to other files than
    // those it names, or trusted and undone.
    enum Taken { Foreign, Unbound, Trusted, NotOwn };
    struct Row {
        const char* what;
        std::string model, id;
        std::vector<std::string> lines;
        std::function<void(const fs::path& folder, const fs::path& victim)> plant;
        Taken taken = Foreign;
        std::string after_end = {};
        // What makes the journal another's, once it is written.
        std::function<void(const fs::path& journal, const fs::path& victim)> disown = {};
        // The file of the folder whose look fails (EIO) while the model opens.
        std::string look_fails = {};
        // The file of the folder the message names as not in place.
        std::string named = {};
    };
    // "{ino:name}" in a line stands for the inode number of the file `name` of the folder (a
    // journal of the earlier form); "{id:name}" for its number, size and modification time as the
    // writer records them, "{id+size:name}", "{id+s:name}" and "{id+ns:name}" for the same with
    // one of them another (a number handed out again to another file), "{none}" for no file.
    const std::string wrong = "{ino:payload.txt}";
    const auto aside = [](const fs::path& p) { write_bytes(p, "payload"); };
    // The model's own files with their real inode numbers: the new ".per" goes and the planted
    // aside replaces the ".grd", in a journal of the user's own; in any other, nothing.
    const std::vector<std::string> real_inodes = {"new demo.per\t.demo.per.old." + id + "\t0\t{ino:demo.per}",
                                                  "old demo.grd\t.demo.grd.old." + id +
                                                      "\t{ino:.demo.grd.old." + id + "}\t{ino:demo.grd}"};
    const auto plant_grd = [&](const fs::path& f, const fs::path&) { aside(f / (".demo.grd.old." + id)); };
    const std::vector<std::string> stamped = {"new demo.per\t.demo.per.old." + id + "\t{none}\t{id:demo.per}",
                                              "old demo.grd\t.demo.grd.old." + id + "\t{id:.demo.grd.old." +
                                                  id + "}\t{id:demo.grd}"};
    const std::string per_aside = ".demo.per.old." + id;
    const auto plant_per = [&](const fs::path& f, const fs::path&) { aside(f / per_aside); };
    // A file found under the number of the recorded new ".per", one of its size or time another.
    const auto another_per = [&](const std::string& which) {
        return std::vector<std::string>{"old demo.per\t" + per_aside + "\t{id:" + per_aside + "}\t{" + which +
                                        ":demo.per}"};
    };
    const std::vector<Row> rows = {
        {"the reviewer's journal",
         "demo.qx1",
         "elsewhere.1.1",
         {"new ../victim/rel.txt\tx1", "new @/abs.txt\tx2", "new lnk/via_link.txt\tx3",
          "old ../victim/keep.txt\tpayload.txt"},
         [](const fs::path&, const fs::path&) {}},
        {"a target above the folder",
         "demo.qx1",
         id,
         {"new ../victim/rel.txt\t../victim/.rel.txt.old." + id},
         [&](const fs::path&, const fs::path& v) { aside(v / (".rel.txt.old." + id)); }},
        {"an absolute target",
         "demo.qx1",
         id,
         {"new @/abs.txt\t@/.abs.txt.old." + id},
         [&](const fs::path&, const fs::path& v) { aside(v / (".abs.txt.old." + id)); }},
        {"a target through a folder link",
         "demo.qx1",
         id,
         {"new lnk/via_link.txt\tlnk/.via_link.txt.old." + id},
         [&](const fs::path&, const fs::path& v) { aside(v / (".via_link.txt.old." + id)); }},
        {"an aside of another id",
         "demo.qx1",
         id,
         {"old demo.per\t.demo.per.old." + other_id},
         [&](const fs::path& f, const fs::path&) { aside(f / (".demo.per.old." + other_id)); }},
        {"an aside outside the folder",
         "demo.qx1",
         id,
         {"old demo.per\t../victim/.demo.per.old." + id},
         [&](const fs::path&, const fs::path& v) { aside(v / (".demo.per.old." + id)); }},
        {"an aside folder that is a link",
         "demo.qx1",
         id,
         {"old demo.per\t.demo.qx1.old." + id + "/demo.per"},
         [&](const fs::path& f, const fs::path& v) {
             fs::create_directory(v / "asides");
             aside(v / "asides" / "demo.per");
             fs::create_directory_symlink(v / "asides", f / (".demo.qx1.old." + id));
         }},
        {"another model's file",
         "demo.qx1",
         id,
         {"old other.per\t.other.per.old." + id},
         [&](const fs::path& f, const fs::path&) { aside(f / (".other.per.old." + id)); }},
        {"the journal of another model",
         "other.qx1",
         id,
         {"old demo.per\t.demo.per.old." + id},
         [&](const fs::path& f, const fs::path&) { aside(f / (".demo.per.old." + id)); }},
        {"a model's name linked out of the folder",
         "demo.qx1",
         id,
         {"old @/w.txt\t@/.w.txt.old." + id},
         [&](const fs::path& f, const fs::path& v) {
             fs::remove(f / "demo.wal");
             fs::create_symlink(v / "w.txt", f / "demo.wal");
             aside(v / (".w.txt.old." + id));
         }},
        {"a linked file under its destination's name",
         "demo.qx1",
         id,
         {"old sub/real.wal\tsub/.real.wal.old." + id + "\t{ino:sub/.real.wal.old." + id +
          "}\t{ino:sub/real.wal}"},
         [&](const fs::path& f, const fs::path&) {
             fs::create_directory(f / "sub");
             fs::rename(f / "demo.wal", f / "sub" / "real.wal");
             fs::create_symlink("sub/real.wal", f / "demo.wal");
             aside(f / "sub" / (".real.wal.old." + id));
         }},
        // Names that pass, bound to other files than those found: nothing moves.
        {"the model's own files as new files",
         "demo.qx1",
         id,
         {"new demo.per\t.demo.per.old." + id + "\t0\t" + wrong,
          "new demo.grd\t.demo.grd.old." + id + "\t0\t" + wrong,
          "new demo.qx1\t.demo.qx1.old." + id + "\t0\t" + wrong},
         [](const fs::path&, const fs::path&) {},
         Unbound},
        {"the shared file as a new file",
         "demo.qx1",
         id,
         {"new ghe.ini\t.ghe.ini.old." + id + "\t0\t" + wrong},
         [](const fs::path&, const fs::path&) {},
         Unbound},
        {"a file that goes, with a planted aside",
         "demo.qx1",
         id,
         {"gone demo.per\t.demo.per.old." + id + "\t" + wrong + "\t0"},
         [&](const fs::path& f, const fs::path&) { aside(f / (".demo.per.old." + id)); },
         Unbound},
        {"a replaced file with a planted aside",
         "demo.qx1",
         id,
         {"old demo.per\t.demo.per.old." + id + "\t" + wrong + "\t{ino:demo.per}"},
         [&](const fs::path& f, const fs::path&) { aside(f / (".demo.per.old." + id)); },
         Unbound},
        {"a journal of an earlier version naming a new file only",
         "demo.qx1",
         id,
         {"new demo.zzz\t.demo.zzz.old." + id},
         [](const fs::path&, const fs::path&) {},
         Unbound},
        {"another model's file through a link inside the folder, as a new file",
         "demo.qx1",
         id,
         {"new demo.zzz\t.demo.zzz.old." + id + "\t0\t{ino:other.qx1}"},
         [](const fs::path& f, const fs::path&) {
             write_bytes(f / "other.qx1", "another model");
             fs::create_symlink("other.qx1", f / "demo.zzz");
         },
         Unbound},
        {"a link recorded as a new file",
         "demo.qx1",
         id,
         {"new demo.zzz\t.demo.zzz.old." + id + "\t0\t{ino:demo.zzz}"},
         [](const fs::path& f, const fs::path&) { fs::create_symlink("payload.txt", f / "demo.zzz"); },
         Unbound},
        {"a folder recorded as a new file",
         "demo.qx1",
         id,
         {"new demo.dir\t.demo.dir.old." + id + "\t0\t{ino:demo.dir}"},
         [](const fs::path& f, const fs::path&) { fs::create_directory(f / "demo.dir"); },
         Unbound},
        {"a user's file through a link inside the folder",
         "demo.qx1",
         id,
         {"old demo.ref\t.demo.ref.old." + id + "\t{ino:.demo.ref.old." + id + "}\t" + wrong},
         [&](const fs::path& f, const fs::path&) {
             fs::create_directory(f / "notes");
             write_bytes(f / "notes" / "thesis.txt", "a user's thesis");
             fs::create_symlink("notes/thesis.txt", f / "demo.ref");
             aside(f / (".demo.ref.old." + id));
         },
         Unbound},
        {"a journal of an earlier version, without inodes",
         "demo.qx1",
         id,
         {"old demo.per\t.demo.per.old." + id},
         [&](const fs::path& f, const fs::path&) { aside(f / (".demo.per.old." + id)); },
         Unbound},
        // Bound to the very files, but not of our form or not of this model: only the form protects.
        {"a target named twice",
         "demo.qx1",
         id,
         {"new demo.per\t.demo.per.old." + id + "\t0\t{ino:demo.per}",
          "old demo.per\t.demo.qx1.old." + id + "/demo.per\t{ino:.demo.per.old." + id + "}\t{ino:demo.per}"},
         [&](const fs::path& f, const fs::path&) { aside(f / (".demo.per.old." + id)); }},
        {"a file outside through a folder link and \"..\"",
         "demo.qx1",
         id,
         {"old lnk/../demo.per\tlnk/../.demo.per.old." + id + "\t{ino:lnk/../.demo.per.old." + id +
          "}\t{ino:lnk/../demo.per}"},
         [&](const fs::path&, const fs::path& v) {
             write_bytes(v.parent_path() / "demo.per", "a file beside the victim's folder");
             aside(v.parent_path() / (".demo.per.old." + id));
         }},
        {"another model's own files under this model's journal name",
         "other.qx1",
         id,
         {"old other.per\t.other.per.old." + id + "\t{ino:.other.per.old." + id + "}\t{ino:other.per}"},
         [&](const fs::path& f, const fs::path&) { aside(f / (".other.per.old." + id)); }},
        {"%00 in a name",
         "demo.qx1",
         id,
         {"old demo.per%00\t.demo.qx1.old." + id + "/demo.per%00\t{ino:.demo.qx1.old." + id +
          "/demo.per}\t{ino:demo.per}"},
         [&](const fs::path& f, const fs::path&) {
             fs::create_directory(f / (".demo.qx1.old." + id));
             aside(f / (".demo.qx1.old." + id) / "demo.per");
         }},
        {"an inode number beyond any",
         "demo.qx1",
         id,
         {"old demo.per\t.demo.per.old." + id + "\t99999999999999999999\t{ino:demo.per}"},
         [&](const fs::path& f, const fs::path&) { aside(f / (".demo.per.old." + id)); }},
        {"text after the end",
         "demo.qx1",
         id,
         {"old demo.per\t.demo.per.old." + id + "\t{ino:.demo.per.old." + id + "}\t{ino:demo.per}"},
         [&](const fs::path& f, const fs::path&) { aside(f / (".demo.per.old." + id)); },
         Foreign,
         "more\n"},
        // The same form naming the model's own files, bound to them: trusted and undone.
        {"the model's own file",
         "demo.qx1",
         id,
         {"old demo.per\t.demo.per.old." + id + "\t{ino:.demo.per.old." + id + "}\t{ino:demo.per}"},
         [&](const fs::path& f, const fs::path&) { aside(f / (".demo.per.old." + id)); },
         Trusted},
        {"the model's own files with their real inode numbers", "demo.qx1", id, real_inodes, plant_grd,
         Trusted},
        {"a journal writable by all",
         "demo.qx1",
         id,
         real_inodes,
         plant_grd,
         NotOwn,
         {},
         [](const fs::path& j, const fs::path&) { fs::permissions(j, fs::perms(0666)); }},
        {"a journal writable by its group",
         "demo.qx1",
         id,
         real_inodes,
         plant_grd,
         NotOwn,
         {},
         [](const fs::path& j, const fs::path&) { fs::permissions(j, fs::perms(0664)); }},
        {"a journal of two names",
         "demo.qx1",
         id,
         real_inodes,
         plant_grd,
         NotOwn,
         {},
         [](const fs::path& j, const fs::path& v) { fs::create_hard_link(j, v / "journal"); }},
        {"a journal of another user, its aside his",
         "demo.qx1",
         id,
         real_inodes,
         plant_grd,
         NotOwn,
         {},
         [&](const fs::path& j, const fs::path&) {
             if (::geteuid() != 0) { // only root gives a file away: then its mode tells the same
                 fs::permissions(j, fs::perms(0666));
                 return;
             }
             ASSERT_EQ(::chown(j.c_str(), 12345, 12345), 0);
             ASSERT_EQ(::chown((j.parent_path() / (".demo.grd.old." + id)).c_str(), 12345, 12345), 0);
         }},
        // The writer's form: each file with its number, size and modification time. A file is the
        // one recorded only when all of them agree; a file that cannot be looked at is left.
        {"the model's own files with their numbers, sizes and times", "demo.qx1", id, stamped, plant_grd,
         Trusted},
        {"another file of another size in place of the new file",
         "demo.qx1",
         id,
         another_per("id+size"),
         plant_per,
         Unbound,
         {},
         {},
         {},
         "demo.per"},
        {"another file of another second in place of the new file",
         "demo.qx1",
         id,
         another_per("id+s"),
         plant_per,
         Unbound,
         {},
         {},
         {},
         "demo.per"},
        {"another file of another nanosecond in place of the new file",
         "demo.qx1",
         id,
         another_per("id+ns"),
         plant_per,
         Unbound,
         {},
         {},
         {},
         "demo.per"},
        {"the user's file of another size under a new file's number",
         "demo.qx1",
         id,
         {"new demo.per\t" + per_aside + "\t{none}\t{id+size:demo.per}"},
         [](const fs::path&, const fs::path&) {},
         Unbound},
        {"an aside of another size under the old file's number",
         "demo.qx1",
         id,
         {"old demo.per\t" + per_aside + "\t{id+size:" + per_aside + "}\t{id:demo.per}"},
         plant_per,
         Unbound},
        {"a file in place that cannot be looked at",
         "demo.qx1",
         id,
         stamped,
         plant_grd,
         Unbound,
         {},
         {},
         "demo.per"},
        {"an aside that cannot be looked at",
         "demo.qx1",
         id,
         stamped,
         plant_grd,
         Unbound,
         {},
         {},
         ".demo.grd.old." + id},
        {"a model's name linked inside the folder",
         "demo.qx1",
         id,
         {"old demo.wal\t.demo.wal.old." + id + "\t{ino:.demo.wal.old." + id + "}\t{ino:sub/real.wal}"},
         [&](const fs::path& f, const fs::path&) {
             fs::create_directory(f / "sub");
             fs::rename(f / "demo.wal", f / "sub" / "real.wal");
             fs::create_symlink("sub/real.wal", f / "demo.wal");
             aside(f / (".demo.wal.old." + id));
         },
         Trusted},
    };
    enum class Outcome { Named, Refused, Settled, PutBack };
    const std::map<std::string, Outcome> outcomes = {
        {"the reviewer's journal", Outcome::Named},
        {"a target above the folder", Outcome::Named},
        {"an absolute target", Outcome::Named},
        {"a target through a folder link", Outcome::Named},
        {"an aside of another id", Outcome::Named},
        {"an aside outside the folder", Outcome::Named},
        {"an aside folder that is a link", Outcome::Named},
        {"another model's file", Outcome::Named},
        // An aside of the model's own name kept under the id of a record that cannot be trusted.
        {"the journal of another model", Outcome::Refused},
        {"a model's name linked out of the folder", Outcome::Named},
        {"a linked file under its destination's name", Outcome::Named},
        {"the model's own files as new files", Outcome::Settled},
        {"the shared file as a new file", Outcome::Settled},
        {"a file that goes, with a planted aside", Outcome::Refused},
        {"a replaced file with a planted aside", Outcome::Refused},
        {"a journal of an earlier version naming a new file only", Outcome::Settled},
        {"another model's file through a link inside the folder, as a new file", Outcome::Settled},
        {"a link recorded as a new file", Outcome::Settled},
        {"a folder recorded as a new file", Outcome::Settled},
        {"a user's file through a link inside the folder", Outcome::Refused},
        {"a journal of an earlier version, without inodes", Outcome::Named},
        {"a target named twice", Outcome::Refused},
        {"a file outside through a folder link and \"..\"", Outcome::Named},
        {"another model's own files under this model's journal name", Outcome::Named},
        {"%00 in a name", Outcome::Refused},
        {"an inode number beyond any", Outcome::Refused},
        {"text after the end", Outcome::Refused},
        {"the model's own file", Outcome::PutBack},
        {"the model's own files with their real inode numbers", Outcome::PutBack},
        {"a journal writable by all", Outcome::Refused},
        {"a journal writable by its group", Outcome::Refused},
        {"a journal of two names", Outcome::Refused},
        // Another user's: none of the model's files is his, so nothing of it decides anything.
        {"a journal of another user, its aside his", Outcome::Named},
        {"the model's own files with their numbers, sizes and times", Outcome::PutBack},
        // The change's new ".per" still waits at its temporary name: it never took its place, and
        // the file there is kept as it is (the earlier version only its aside holds is kept too).
        {"another file of another size in place of the new file", Outcome::Named},
        {"another file of another second in place of the new file", Outcome::Named},
        {"another file of another nanosecond in place of the new file", Outcome::Named},
        {"the user's file of another size under a new file's number", Outcome::Settled},
        {"an aside of another size under the old file's number", Outcome::Refused},
        {"a file in place that cannot be looked at", Outcome::Refused},
        {"an aside that cannot be looked at", Outcome::Refused},
        {"a model's name linked inside the folder", Outcome::PutBack},
    };
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const Row& row = rows[n];
        SCOPED_TRACE(row.what);
        const fs::path root = models / ("planted" + std::to_string(n)), folder = root / "model",
                       victim = root / "victim";
        copy_demo(folder);
        write_bytes(folder / "ghe.ini", "settings of the folder");
        write_bytes(folder / "other.per", "another model's file");
        write_bytes(folder / "payload.txt", "payload");
        fs::create_directories(victim);
        for (const char* name : {"rel.txt", "abs.txt", "keep.txt", "w.txt"})
            write_bytes(victim / name, std::string("victim's ") + name);
        write_bytes(victim / "via_link.txt", "victim's via_link.txt");
        fs::create_directory_symlink(victim, folder / "lnk");
        open(folder / "demo.qx1"); // what opening writes by itself is written now

        row.plant(folder, victim);
        std::string text = journal_text(row.model, row.id, row.lines) + row.after_end;
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, victim.string());
        for (std::size_t at; (at = text.find("{none}")) != std::string::npos;)
            text.replace(at, 6, "0\t0\t0\t0");
        for (std::size_t at; (at = text.find("{id")) != std::string::npos;) {
            const std::size_t colon = text.find(':', at), end = text.find('}', at);
            const std::string changed = text.substr(at + 3, colon - at - 3);
            struct stat st {};
            ASSERT_EQ(::lstat((folder / text.substr(colon + 1, end - colon - 1)).c_str(), &st), 0) << text;
            const auto one_more = [&](const std::string& which, long long n) {
                return std::to_string(changed == which ? n + 1 : n);
            };
            text.replace(at, end + 1 - at,
                         std::to_string(st.st_ino) + "\t" + one_more("+size", st.st_size) + "\t" +
                             one_more("+s", st.st_mtim.tv_sec) + "\t" +
                             std::to_string(changed == "+ns" ? (st.st_mtim.tv_nsec + 1) % 1000000000
                                                             : st.st_mtim.tv_nsec));
        }
        for (std::size_t at; (at = text.find("{ino:")) != std::string::npos;) {
            const std::size_t end = text.find('}', at);
            struct stat st {};
            ASSERT_EQ(::lstat((folder / text.substr(at + 5, end - at - 5)).c_str(), &st), 0) << text;
            text.replace(at, end + 1 - at, std::to_string(st.st_ino));
        }
        const fs::path journal = folder / (".demo.qx1.journal." + row.id);
        write_bytes(journal, text);
        if (row.disown) row.disown(journal, victim);
        // Work files of the journal's id, which a dead process of this machine would leave.
        write_bytes(folder / (".demo.per.tmp." + row.id), "temporary");
        fs::create_directory(folder / (".demo.qx1.new." + row.id));
        Tree before = tree_bytes(root);
        before.erase("model/error.log");

        static std::string failing;
        failing = row.look_fails;
        File_Look_Hook = [](const fs::path& p) {
            return !failing.empty() && p.filename() == failing ? EIO : 0;
        };
        const std::string open_before = core::state().Model_Path_Name;
        open(folder / "demo.qx1");
        File_Look_Hook = nullptr;
        Tree after = tree_bytes(root);
        after.erase("model/error.log");
        // What the opening does with it: a journal of the user's own that binds the model's own files
        // is settled (put back, or, where it binds nothing of the model, removed without a word with
        // the work files of its id); any other is named and never acted on, and keeps the model
        // closed only where the model's files may be a mix.
        const Outcome expect = outcomes.at(row.what);
        if (expect == Outcome::PutBack) {
            EXPECT_EQ(messages_with(test::kRecovered), 1);
            EXPECT_FALSE(fs::exists(journal));
            if (row.lines == real_inodes || row.lines == stamped) {
                // Both files named as put back (the opening then writes its own grid file).
                std::string text;
                for (const std::string& m : ui_.messages())
                    if (m.starts_with(test::kRecovered)) text = m;
                EXPECT_NE(text.find((folder / "demo.grd").string()), std::string::npos) << text;
                EXPECT_NE(text.find((folder / "demo.per").string()), std::string::npos) << text;
                continue;
            }
            const fs::path put_back = row.lines[0].find("sub/") != std::string::npos
                                          ? folder / "sub" / "real.wal"
                                          : folder / "demo.per";
            EXPECT_EQ(read_bytes(put_back), "payload");
            EXPECT_TRUE(fs::is_symlink(folder / "lnk"));
            continue;
        }
        if (expect == Outcome::Settled) {
            EXPECT_TRUE(ui_.messages().empty()) << testing::PrintToString(ui_.messages());
            Tree expected = before;
            for (const std::string& gone :
                 {journal.filename().string(), ".demo.per.tmp." + row.id, ".demo.qx1.new." + row.id + "/"})
                expected.erase("model/" + gone);
            EXPECT_TRUE(after == expected) << changed_names(expected, after);
            continue;
        }
        EXPECT_TRUE(after == before) << changed_names(before, after);
        const auto shown = ui_.messages();
        // (Its staging folder tells a save of the model.)
        EXPECT_EQ(
            std::count_if(shown.begin(), shown.end(),
                          [&](const std::string& m) {
                              return (m.starts_with(kModelsRecord) || m.starts_with(test::kSaveRecovered)) &&
                                     m.find((folder / "demo.qx1").string()) != std::string::npos &&
                                     m.find(" was interrupted, and its record " + journal.string() + " ") !=
                                         std::string::npos;
                          }),
            1)
            << testing::PrintToString(ui_.messages());
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                                [](const std::string& m) { return m.find(kNotOpened) != std::string::npos; }),
                  expect == Outcome::Refused ? 1 : 0)
            << testing::PrintToString(ui_.messages());
        EXPECT_EQ(messages_with(test::kRecovered), 0);
        if (!row.named.empty() && expect == Outcome::Refused) {
            const std::string line = "\n" + (folder / row.named).string() + ": ";
            const auto m = ui_.messages();
            EXPECT_EQ(std::count_if(m.begin(), m.end(),
                                    [&](const std::string& t) { return t.find(line) != std::string::npos; }),
                      1)
                << testing::PrintToString(m);
        }
    }
}

// However many journals are left, Open Model names them in one message; a journal far longer than
// any change's is named without being read to its end.
TEST_F(RecoveryJournals, EveryJournalLeftIsNamedInOneMessage) {
    const fs::path folder = models / "many";
    copy_demo(folder);
    write_bytes(folder / "other.per", "another model's file");
    open(folder / "demo.qx1");
    const std::string prefix = work_host() + "." + std::to_string(test::dead_pid()) + ".";
    std::vector<fs::path> journals;
    for (int n = 0; n < 60; ++n) {
        const std::string id = prefix + std::to_string(n);
        journals.push_back(folder / (".demo.qx1.journal." + id));
        write_bytes(journals.back(),
                    journal_text("demo.qx1", id, {"old other.per\t.other.per.old." + id + "\t1\t2"}));
    }
    // 200,000 entries of names that pass, each once.
    const std::string id = prefix + "60";
    std::vector<std::string> lines;
    for (int n = 0; n < 200000; ++n)
        lines.push_back("old demo.e" + std::to_string(n) + "\t.demo.e" + std::to_string(n) + ".old." + id +
                        "\t1\t2");
    journals.push_back(folder / (".demo.qx1.journal." + id));
    write_bytes(journals.back(), journal_text("demo.qx1", id, lines));
    Tree before = tree_bytes(folder);
    before.erase("error.log");

    open(folder / "demo.qx1");
    Tree after = tree_bytes(folder);
    after.erase("error.log");
    // Nothing of their changes waits beside the model: each is named, and goes as the user's own.
    for (const fs::path& j : journals)
        before.erase(j.filename().string());
    after.erase(".demo.qx1.lock");
    before.erase(".demo.qx1.lock");
    EXPECT_EQ(after, before);
    ASSERT_EQ(ui_.messages().size(), 1u) << ui_.messages().size();
    const std::string text = ui_.messages().front();
    for (const fs::path& j : journals)
        EXPECT_NE(text.find(j.string() + kNotThisModels +
                            " Nothing of its change is among the model's files; the "
                            "record was removed."),
                  std::string::npos)
            << j;
    EXPECT_LT(text.size(), 20000u);
}

// A staged commit refuses two entries that change one file before its journal: a name of the
// model linked to another of its files inside the folder.
TEST_F(RecoveryJournals, AStagedCommitOfTwoNamesOfOneFileIsRefused) {
    TempDir dir;
    write_bytes(dir / "m.qx1", "old model");
    write_bytes(dir / "m.typ", "old typ");
    fs::create_symlink("m.typ", dir / "m.mco");
    const Tree before = tree_bytes(dir.path());
    int error = 0;
    {
        mainwin::Staged_Model staged(dir / "m.qx1");
        for (const char* name : {"m.qx1", "m.typ", "m.mco"})
            write_bytes(staged.staged_model().parent_path() / name, std::string("new ") + name);
        error = test::error_of([&] { staged.commit({}); });
    }
    EXPECT_EQ(error, 75);
    EXPECT_EQ(tree_bytes(dir.path()), before);

    // A link to a file of the same name in a subfolder: each file gets its own new version, the
    // link stays, and a kill at any step gives the old or the new files at the next opening.
    TempDir sub_dir;
    const auto make = [](const fs::path& d) {
        fs::create_directory(d / "sub");
        write_bytes(d / "m.qx1", "old model");
        write_bytes(d / "m.typ", "old typ");
        write_bytes(d / "sub" / "m.typ", "old mco");
        fs::create_symlink("sub/m.typ", d / "m.mco");
    };
    const auto commit = [](const fs::path& d) {
        mainwin::Staged_Model staged(d / "m.qx1");
        for (const char* name : {"m.qx1", "m.typ", "m.mco"})
            write_bytes(staged.staged_model().parent_path() / name, std::string("new ") + name);
        staged.commit({});
    };
    make(sub_dir.path());
    const Tree old_files = tree_bytes(sub_dir.path());
    commit(sub_dir.path());
    const Tree new_files = tree_bytes(sub_dir.path());
    EXPECT_EQ(new_files, (Tree{{"m.qx1", "new m.qx1"},
                               {"m.typ", "new m.typ"},
                               {"m.mco", "-> sub/m.typ"},
                               {"sub/", ""},
                               {"sub/m.typ", "new m.mco"}}));
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 40);
        TempDir run;
        make(run.path());
        const bool killed = test::killed_at_step(step, [&] { commit(run.path()); });
        const RecoveryReport report = recover_model_files(run / "m.qx1");
        const Tree got = tree_bytes(run.path());
        EXPECT_TRUE(got == old_files || got == new_files) << "killed at step " << step;
        EXPECT_TRUE(report.left.empty()) << step;
        if (!killed) break;
    }
}

// A journal that a crash left and that was then damaged keeps the old files it guards: the journal
// stays with every work file of its id, and Open Model says where the earlier files wait.
TEST_F(RecoveryJournals, ADamagedJournalKeepsEveryAsideAndSaysWhereTheyWait) {
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> damage;
    } rows[] = {
        {"without its end line", [](const std::string& t) { return t.substr(0, t.size() - 4); }},
        {"cut at 200 bytes", [](const std::string& t) { return t.substr(0, 200); }},
        {"with another header",
         [](const std::string& t) { return "Another record" + t.substr(t.find('\n')); }},
        {"emptied", [](const std::string&) { return std::string(); }},
        {"with a line of no known kind",
         [](const std::string& t) { return t.substr(0, t.size() - 4) + "move copy.per\tx\nend\n"; }},
        {"with an entry without its tab",
         [](const std::string& t) {
             std::string d = t;
             d[d.find('\t')] = ' ';
             return d;
         }},
        {"with another id",
         [](const std::string& t) {
             std::string d = t;
             const std::size_t at = d.find("\nid ") + 4;
             d.replace(at, d.find('\n', at) - at, "elsewhere.1.1");
             return d;
         }},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path root = models / ("damaged" + std::to_string(n++)), folder = root / "new";
        make_demo_models(root);
        kill_save_as_half_way(root);
        const fs::path journal = entry_of(folder, ".copy.qx1.journal.");
        ASSERT_FALSE(journal.empty());
        write_bytes(journal, row.damage(read_bytes(journal)));
        const Tree before = hidden_tree(folder);
        EXPECT_FALSE(entry_of(folder, ".copy.qx1.new.").empty()); // the staging folder of the id

        open(folder / "copy.qx1");
        EXPECT_EQ(hidden_tree(folder), before); // the journal, the asides byte for byte, the staging folder
        EXPECT_EQ(messages_with(test::kSaveRecovered + (folder / "copy.qx1").string() +
                                " (Save As, New Model or Import) was interrupted, and its record " +
                                journal.string() + kNotThisModels + " " + kNotOpened),
                  1)
            << testing::PrintToString(ui_.messages());
        EXPECT_EQ(messages_with(test::kRecovered), 0);
        // Each aside of the model's own files is named as kept, with the file it may be the
        // earlier version of; a file in place is not named, and no step of the way out is over a
        // file of the model.
        const std::string text = ui_.messages().empty() ? std::string() : ui_.messages().back();
        for (const char* ext : {".grd", ".mco", ".per"}) {
            const std::string name = std::string("copy") + ext;
            EXPECT_NE(text.find("\n" + aside_of(folder, name).string() +
                                ": kept by the change; the record cannot tell whether it holds the earlier "
                                "version of " +
                                (folder / name).string()),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find(" to " + (folder / name).string() + "\n"), std::string::npos) << text;
        }
        EXPECT_EQ(text.find((folder / "copy.wac").string()), std::string::npos) << text;
        // Followed word by word, the way out loses nothing: each earlier version under a name of
        // its own beside its file, no work file left, and the model opens as it is.
        const std::vector<std::string> done = test::follow_way_out(text);
        EXPECT_FALSE(done.empty());
        for (const std::string& d : done)
            EXPECT_FALSE(d.starts_with("failed")) << d;
        for (const char* ext : {".grd", ".mco", ".per"})
            EXPECT_EQ(read_bytes(folder / (std::string("copy") + ext + ".kept")),
                      std::string("older copy") + ext);
        open(folder / "copy.qx1");
        EXPECT_EQ(hidden_tree(folder), Tree{}) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(core::state().Model_Path_Name, (folder / "copy.qx1").string());
    }

    // With no aside of its id, a damaged journal is only a leftover: it goes without a word.
    const fs::path folder = models / "damaged_alone";
    copy_demo(folder);
    const fs::path journal =
        folder / (".demo.qx1.journal." + work_host() + "." + std::to_string(test::dead_pid()) + ".3");
    write_bytes(journal, "Quorvex file replacement journal\nmodel demo.qx1\n");
    open(folder / "demo.qx1");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_TRUE(ui_.messages().empty()) << testing::PrintToString(ui_.messages());
}

// The journal's lock tells a change under way from one a crash stopped, whatever its process id.
// A journal replaced by another file of its name between recovery's open and its lock is not the
// one locked: nothing is put back by it, and the next opening finds the new one.
TEST_F(RecoveryJournals, AJournalReplacedBeforeItsLockIsLeft) {
    const fs::path root = models / "swapped", folder = root / "new";
    make_demo_models(root);
    kill_save_as_half_way(root);
    const fs::path journal = entry_of(folder, ".copy.qx1.journal.");
    const std::string per_before = read_bytes(folder / "copy.per");
    static fs::path opened;
    opened.clear();
    Journal_Opened_Hook = [](const fs::path& p) {
        if (!opened.empty()) return;
        opened = p;
        // Another file of the same bytes takes the name; the opened one goes aside.
        const std::string bytes = read_bytes(p);
        fs::rename(p, p.string() + ".opened");
        write_bytes(p, bytes);
    };
    recover_model_files(folder / "copy.qx1");
    Journal_Opened_Hook = nullptr;
    EXPECT_EQ(opened, journal);
    EXPECT_EQ(read_bytes(folder / "copy.per"), per_before); // nothing put back
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_FALSE(aside_of(folder, "copy.per").empty());
}

TEST_F(RecoveryJournals, AJournalIsLeftOnlyWhileItsLockIsHeld) {
    // The change of the killed Save As takes the id of a process that runs.
    const auto take_running_id = [](const fs::path& folder) {
        const fs::path journal = entry_of(folder, ".copy.qx1.journal.");
        const std::string id = parse_work_name(journal.filename().string())->id;
        const std::string running = work_host() + "." + std::to_string(::getppid()) + ".7";
        std::string text = read_bytes(journal);
        for (std::size_t at; (at = text.find(id)) != std::string::npos;)
            text.replace(at, id.size(), running);
        fs::remove(journal);
        for (const auto& e : fs::directory_iterator(folder)) {
            std::string name = e.path().filename().string();
            if (const std::size_t at = name.find(id); at != std::string::npos)
                fs::rename(e.path(), folder / name.replace(at, id.size(), running));
        }
        write_bytes(folder / (".copy.qx1.journal." + running), text);
        return folder / (".copy.qx1.journal." + running);
    };
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "lock held" : "no lock");
        const fs::path root = models / (held ? "held" : "free"), folder = root / "new";
        make_demo_models(root);
        kill_save_as_half_way(root);
        const fs::path journal = take_running_id(folder);
        int fd = -1;
        if (held) {
            // Another open description of the journal, as the program making the change holds.
            fd = ::open(journal.c_str(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
            // Every way of opening the model opens nothing and writes nothing (no log line, no
            // recovery, no file completed); the model open before stays, and the recent files.
            const fs::path copy = folder / "copy.qx1", demo = root / "old" / "demo.qx1";
            core::Update_Recent_Files(copy.string());
            const auto recent = [] {
                std::vector<std::string> tags;
                for (std::int16_t i = 0; i < 4; ++i)
                    tags.push_back(hooks().menu_tag(core::Recent_Item_Name(i)));
                return tags;
            };
            const std::vector<std::string> recent_before = recent();
            // A change a crash stopped lies beside it: nothing is recovered while the other runs.
            const std::string dead_id = work_host() + "." + std::to_string(test::dead_pid()) + ".9";
            const fs::path dead_aside = work_path(folder / "copy.wac", WorkKind::Aside, dead_id);
            write_bytes(dead_aside, "an older wac");
            fs::path dead_journal;
            {
                ReplaceJournal dead(
                    copy, test::recorded_journal(copy, dead_id,
                                                 {test::recorded_entry(folder / "copy.wac", dead_aside,
                                                                       dead_aside, folder / "copy.wac")}));
                dead_journal = dead.path();
            }
            // (The lock file a killed Save As left is taken over and goes again with the opening.)
            const Tree before = without_locks(tree_bytes(root));
            const struct {
                const char* what;
                std::function<void()> open;
            } ways[] = {
                {"Open Model", [&] { open(copy); }},
                {"a recent file", [&] { w().click(core::Recent_Item_Name(0)); }},
                {"the command line", [&] { core::Open_Command_Line_Model({copy.string()}, "/"); }},
            };
            for (const auto& way : ways) {
                ui_.calls.clear();
                ui_.answers.clear();
                way.open();
                EXPECT_TRUE(without_locks(tree_bytes(root)) == before)
                    << way.what << changed_names(before, without_locks(tree_bytes(root)));
                EXPECT_EQ(ui_.messages(), std::vector<std::string>{kUnderWay + journal.string() + "."})
                    << way.what;
                EXPECT_EQ(core::state().Model_Path_Name, demo.string()) << way.what;
                EXPECT_EQ(recent(), recent_before) << way.what;
            }
            fs::remove(dead_journal);
            fs::remove(dead_aside);
            // A change that takes its lock after the opening's first look, before recovery's: the
            // opening still opens nothing.
            ::close(fd);
            static int late = -1;
            Journal_Opened_Hook = [](const fs::path& p) {
                late = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
                struct flock l {};
                l.l_type = F_WRLCK;
                l.l_whence = SEEK_SET;
                ::fcntl(late, F_OFD_SETLK, &l);
            };
            const Tree unlocked = tree_bytes(root);
            open(copy);
            Journal_Opened_Hook = nullptr;
            fd = late;
            EXPECT_TRUE(tree_bytes(root) == unlocked) << changed_names(unlocked, tree_bytes(root));
            EXPECT_EQ(ui_.messages(), std::vector<std::string>{kUnderWay + journal.string() + "."});
            EXPECT_EQ(core::state().Model_Path_Name, demo.string());
            // One file of the half-changed model is replaced meanwhile; then that program ends. The
            // journal is left, naming the file not in place with where its earlier version waits, and
            // once what to do.
            write_bytes(folder / "per.new", "a per of another program");
            fs::rename(folder / "per.new", folder / "copy.per");
            ::close(fd);
            const Tree left = hidden_tree(folder);
            open(copy);
            EXPECT_EQ(hidden_tree(folder), left);
            const std::string head = test::kSaveRecovered + copy.string() +
                                     " (Save As, New Model or Import) was interrupted, and its record " +
                                     journal.string() + kNotBound + " " + kNotOpened;
            ASSERT_EQ(messages_with(head), 1) << testing::PrintToString(ui_.messages());
            std::string text;
            for (const std::string& m : ui_.messages())
                if (m.starts_with(head)) text = m;
            for (const char* ext : {".grd", ".mco"}) {
                const std::string name = std::string("copy") + ext;
                EXPECT_NE(text.find("\n" + (folder / name).string() + ": its earlier version waits in " +
                                    aside_of(folder, name).string() + "\n"),
                          std::string::npos)
                    << text;
            }
            EXPECT_NE(text.find("\n" + (folder / "copy.per").string() +
                                ": is not the file the change made; it is left as it is (its earlier version "
                                "waits in " +
                                aside_of(folder, "copy.per").string() + ")\n"),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find((folder / "copy.wac").string() + ":"), std::string::npos) << text; // in place
            EXPECT_EQ(read_bytes(folder / "copy.per"), "a per of another program");
            // The way out, followed word by word: the older copy whole, the other program's file
            // under a name of its own, no work file left.
            for (const std::string& d : test::follow_way_out(text))
                EXPECT_FALSE(d.starts_with("failed")) << d;
            EXPECT_EQ(read_bytes(folder / "copy.per.kept"), "a per of another program");
            fs::remove(folder / "copy.per.kept");
            open(copy);
            expect_older_copy(folder);
            EXPECT_EQ(hidden_tree(folder), Tree{});
            continue;
        }
        open(folder / "copy.qx1");
        expect_older_copy(folder);
        EXPECT_EQ(messages_with(test::kSaveRecovered + (folder / "copy.qx1").string()), 1)
            << testing::PrintToString(ui_.messages());
        EXPECT_EQ(hidden_tree(folder), Tree{});
    }
}

// An old file whose aside is missing is never reported as put back; a file that goes with no new
// one in its place, and whose turn never came, is not missing.
TEST_F(RecoveryJournals, AMissingOldFileIsNamedAsNotPutBack) {
    const fs::path root = models / "missing", folder = root / "new";
    make_demo_models(root);
    kill_save_as_half_way(root);
    fs::remove(aside_of(folder, "copy.per"));
    open(folder / "copy.qx1");
    EXPECT_EQ(messages_with(
                  test::kSaveRecovered + (folder / "copy.qx1").string() +
                  " (Save As, New Model or Import) was interrupted; its files were taken back to what they "
                  "were before it."),
              1)
        << testing::PrintToString(ui_.messages());
    const auto m = ui_.messages();
    EXPECT_EQ(std::count_if(
                  m.begin(), m.end(),
                  [&](const std::string& t) {
                      return t.find("\nThe earlier versions of these files are in no file; they stay as the "
                                    "change left them:\n" +
                                    (folder / "copy.per").string()) != std::string::npos;
                  }),
              1)
        << testing::PrintToString(m);
    EXPECT_EQ(read_bytes(folder / "copy.per"), read_bytes(root / "old" / "demo.per"));
    for (const char* ext : {".grd", ".mco", ".wac", ".wel"})
        EXPECT_TRUE(
            read_bytes(folder / ("copy" + std::string(ext))).starts_with(std::string("older copy") + ext))
            << ext;
    for (const std::string& m : ui_.messages())
        if (m.starts_with(test::kRecovered)) {
            EXPECT_EQ(m.find((folder / "copy.per").string()), std::string::npos) << m;
        }

    // Save As onto a model of the name in another spelling: its files go with no new file in their
    // place. Killed at each step, the next opening gives the older or the new files, and never names
    // a file that goes as not put back.
    const auto spelled = [&](const fs::path& run) {
        make_models(run);
        for (const auto& e : fs::directory_iterator(run / "new")) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("Copy.")) fs::rename(e.path(), run / "new" / ("COPY" + name.substr(4)));
        }
    };
    const auto save = [&](const fs::path& run) {
        ui_.answer((run / "new" / "Copy").string());
        ui_.answer(MsgAnswer::Yes);
        w().click("file_save_model_as");
    };
    const auto opened = [&](const fs::path& run) {
        open(run / "new" / "Copy.qx1");
        Tree t = tree_bytes(run / "new");
        t.erase("error.log");
        return t;
    };
    spelled(models / "spelling_older");
    const Tree older = opened(models / "spelling_older");
    spelled(models / "spelling_newer");
    save(models / "spelling_newer");
    const Tree newer = opened(models / "spelling_newer");
    ASSERT_NE(older, newer);
    ASSERT_EQ(older.count("COPY.qx1"), 1u);
    int older_seen = 0, newer_seen = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 60);
        const fs::path run = models / ("spelling" + std::to_string(step));
        spelled(run);
        const bool killed = test::killed_at_step(step, [&] { save(run); });
        const Tree got = opened(run);
        EXPECT_EQ(messages_with(kNotPutBack), 0) << step;
        EXPECT_TRUE(got == older || got == newer) << "killed at step " << step << "\n"
                                                  << changed_names(older, got) << "\n"
                                                  << changed_names(newer, got);
        ++(got == older ? older_seen : newer_seen);
        if (!killed) break;
    }
    EXPECT_GE(older_seen, 6);
    EXPECT_GE(newer_seen, 2);
}

// A change stopped after its journal was named and before its first move moved nothing: whatever
// its files are now, the next opening settles it without a word, with its work files.
TEST_F(RecoveryJournals, AChangeThatMovedNothingIsSettledQuietly) {
    const fs::path root = models / "unmoved", folder = root / "new";
    make_demo_models(root);
    ASSERT_TRUE(test::killed_at_step(2, [&] { // before the first link, after the journal's naming
        ui_.answer((folder / "copy").string());
        ui_.answer(MsgAnswer::Yes);
        w().click("file_save_model_as");
    }));
    ASSERT_FALSE(entry_of(folder, ".copy.qx1.journal.").empty());
    // The model file changed meanwhile (another file of its name).
    const std::string changed = read_bytes(folder / "copy.qx1") + "[NOTES]\r\n";
    write_bytes(folder / "qx1.new", changed);
    fs::rename(folder / "qx1.new", folder / "copy.qx1");
    open(folder / "copy.qx1");
    EXPECT_TRUE(ui_.messages().empty()) << testing::PrintToString(ui_.messages());
    EXPECT_EQ(hidden_tree(folder), Tree{});
    EXPECT_TRUE(read_bytes(folder / "copy.qx1").starts_with(changed));
    expect_older_copy(folder);
}

// The staged commit: asides made and flushed before the first rename, everything flushed after the
// last, and after a failed step the put-backs flushed before the journal goes.
TEST_F(RecoveryJournals, TheStagedCommitFlushesItsFoldersInOrder) {
    const auto make = [](const fs::path& d) {
        write_bytes(d / "m.qx1", "old model");
        write_bytes(d / "m.typ", "old typ");
        write_bytes(d / "m.mco", "old mco");
    };
    // New Model's form: the older ".mco" goes, the ".typ" and the model file are replaced, ".pol"
    // is new.
    const auto commit = [](const fs::path& d) {
        mainwin::Staged_Model staged(d / "m.qx1");
        for (const char* name : {"m.qx1", "m.typ", "m.pol"})
            write_bytes(staged.staged_model().parent_path() / name, std::string("new ") + name);
        staged.commit({d / "m.mco"});
    };
    std::vector<std::string> calls;
    {
        TempDir dir;
        make(dir.path());
        test::recording = &calls;
        commit(dir.path());
        test::recording = nullptr;
        EXPECT_EQ(read_bytes(dir / "m.pol"), "new m.pol");
        const std::ptrdiff_t last_link = test::call_at(calls, "link ", true),
                             first_move = test::call_at(calls, "rename m."),
                             last_move = test::call_at(calls, "rename m.qx1", true),
                             removal = test::call_at(calls, "unlink .m.qx1.journal.");
        ASSERT_GE(last_link, 0) << testing::PrintToString(calls);
        EXPECT_LT(last_link, first_move) << testing::PrintToString(calls);
        EXPECT_TRUE(test::flushed_between(calls, last_link, first_move, dir.path().filename().string()))
            << testing::PrintToString(calls);
        EXPECT_TRUE(test::flushed_between(calls, last_move, removal, dir.path().filename().string()))
            << testing::PrintToString(calls);
    }
    // The failed step: the ".typ" (steps: the journal, two links, the ".mco" moved aside, the ".pol").
    TempDir dir;
    make(dir.path());
    const Tree before = tree_bytes(dir.path());
    calls.clear();
    {
        test::ChangeStepFaults fail(6);
        test::recording = &calls;
        EXPECT_EQ(test::error_of([&] { commit(dir.path()); }), 57);
        test::recording = nullptr;
    }
    EXPECT_EQ(tree_bytes(dir.path()), before);
    const std::ptrdiff_t put_back = test::call_at(calls, "rename m.mco", true),
                         removal = test::call_at(calls, "unlink .m.qx1.journal.");
    ASSERT_GT(put_back, test::call_at(calls, "rename .m.mco.old.")) << testing::PrintToString(calls);
    EXPECT_TRUE(test::flushed_between(calls, put_back, removal, dir.path().filename().string()))
        << testing::PrintToString(calls);
}

// A staged commit never takes a name it found free (a file the model did not have, the aside of
// an older file that goes) from a file put there once the commit has looked: it fails, that file
// stays as it is and every file of the model is the old one.
TEST_F(RecoveryJournals, AStagedCommitNeverReplacesAFilePutAtANameItFoundFree) {
    static fs::path folder, planted;
    static bool at_new_file = false;
    for (const bool new_file : {true, false}) {
        SCOPED_TRACE(new_file ? "a new file's name" : "an aside");
        TempDir dir;
        write_bytes(dir / "m.qx1", "old model");
        write_bytes(dir / "m.mco", "old mco");
        const Tree before = tree_bytes(dir.path());
        folder = dir.path();
        planted.clear();
        at_new_file = new_file;
        int error = 0;
        {
            mainwin::Staged_Model staged(dir / "m.qx1");
            for (const char* name : {"m.qx1", "m.pol"})
                write_bytes(staged.staged_model().parent_path() / name, std::string("new ") + name);
            // Put there before the first step after the journal's (the first old file's aside made).
            test::ChangeStepFaults faults(0, 0);
            static int (*counted)(ChangeStep) = nullptr;
            static int count = 0;
            counted = Replace_Step_Hook;
            count = 0;
            Replace_Step_Hook = [](ChangeStep step) {
                if (++count == 2) {
                    // Always a name in the model's folder; none (and so the test fails below) where
                    // the change's staging is not found.
                    if (at_new_file) {
                        planted = folder / "m.pol";
                    } else if (const fs::path staging = entry_of(folder, ".m.qx1.new."); !staging.empty()) {
                        if (const auto work = parse_work_name(staging.filename().string()))
                            planted = work_path(folder / "m.mco", WorkKind::Aside, work->id);
                    }
                    if (!planted.empty()) write_bytes(planted, "put there meanwhile");
                }
                return counted(step);
            };
            error = test::error_of([&] { staged.commit({dir / "m.mco"}); });
        }
        EXPECT_NE(error, 0);
        ASSERT_FALSE(planted.empty());
        EXPECT_EQ(read_bytes(planted), "put there meanwhile");
        Tree after = tree_bytes(dir.path());
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(after[name], bytes) << name;
    }
}

// Two staged commits of one model started together: this one passes its first look, then a second
// process names its journal, looks, finds none and stops before its first move; this one names its
// own, looks again and refuses. The second then ends its change.
TEST_F(RecoveryJournals, TwoStagedCommitsStartedTogetherNeverBothGoAhead) {
    TempDir dir;
    write_bytes(dir / "m.qx1", "old model");
    write_bytes(dir / "m.typ", "old typ");
    const auto commit = [&](const std::string& by) {
        mainwin::Staged_Model staged(dir / "m.qx1");
        for (const char* name : {"m.qx1", "m.typ"})
            write_bytes(staged.staged_model().parent_path() / name, by + " " + name);
        staged.commit({});
    };
    const auto r = test::run_two_changes_together(
        dir.path(), [&] { commit("first"); }, [&] { commit("second"); });
    EXPECT_TRUE(r.first_error.starts_with(kUnderWay)) << r.first_error;
    EXPECT_TRUE(r.second_done);
    EXPECT_EQ(tree_bytes(dir.path()), (Tree{{"m.qx1", "second m.qx1"}, {"m.typ", "second m.typ"}}));
}

// Another user (the test drops to one in a child process; it needs root) sees a change of the
// user's under way by its journal's lock, which he may only read, and changes nothing while it
// runs; a journal that is not his own he never acts on, though he could.
// The journal and the lock file are written under the usual umask and under 077: they are
// readable by all whatever the umask, so that he can test their locks. The model open here is
// refused to him, naming this process.
TEST_F(RecoveryJournals, AnotherUserSeesAChangeUnderWayAndActsOnNoJournalNotHisOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
    for (const mode_t writers_umask : {mode_t(022), mode_t(077)}) {
        SCOPED_TRACE("the writer's umask " + std::to_string(writers_umask));
        const std::string row = std::to_string(writers_umask);
        const fs::path root = models / ("shared" + row), folder = root / "new", others = root / "others";
        make_demo_models(root);
        copy_demo(others);
        // The model opened again under the writer's umask: its lock file made anew.
        open(others / "demo.qx1");
        mode_t umask_before = ::umask(writers_umask);
        open(root / "old" / "demo.qx1");
        ::umask(umask_before);
        write_bytes(models / "input.NML",
                    "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n# IDIM\r\n3\r\n# JDIM\r\n2\r\n"
                    "# KDIM\r\n4\r\n# GEOLOGY\r\n24*1\r\n# DELX\r\n3*10.\r\n# DELY\r\n2*20.\r\n"
                    "# DELZ\r\n4*5.\r\n");
        const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
        // A change of the copy under way: its writer holds the journal's lock.
        const fs::path copy = folder / "copy.qx1",
                       per_aside = work_path(folder / "copy.per", WorkKind::Aside, id);
        write_bytes(per_aside, "older per");
        std::optional<ReplaceJournal> running;
        umask_before = ::umask(writers_umask);
        running.emplace(copy, test::recorded_journal(copy, id,
                                                     {test::recorded_entry(folder / "copy.per", per_aside,
                                                                           per_aside, folder / "copy.per")}));
        const fs::path journal = running->path();
        ::umask(umask_before);
        // A journal of this user's, writable by all and not locked, that would put a planted aside in
        // place of the other model's ".grd".
        const fs::path grd_aside = work_path(others / "demo.grd", WorkKind::Aside, id);
        write_bytes(grd_aside, "payload");
        {
            ReplaceJournal other(
                others / "demo.qx1",
                test::recorded_journal(
                    others / "demo.qx1", id,
                    {test::recorded_entry(others / "demo.grd", grd_aside, grd_aside, others / "demo.grd")}));
            fs::permissions(other.path(), fs::perms(0666));
        }
        // A journal he cannot open at all, of a process of this machine that runs (this one): only
        // its name tells that the change runs.
        const fs::path hidden = models / ("hidden" + row); // beside the folders compared, which he reads
        copy_demo(hidden);
        const fs::path unopenable =
            hidden / (".demo.qx1.journal." + work_host() + "." + std::to_string(::getpid()) + ".1");
        write_bytes(unopenable, "Quorvex file replacement journal\n");
        fs::permissions(unopenable, fs::perms(0600));
        // The file his grouped replace writes is his to write: only the change under way stops it.
        fs::permissions(folder / "copy.per", fs::perms(0666));
        // Every folder open to all, as a shared folder is.
        for (const fs::path& f : {models.path(), root, root / "old", folder, others, hidden})
            fs::permissions(f, fs::perms(0777));
        const Tree before = tree_bytes(root);
        const pid_t child = ::fork();
        if (child == 0) {
            int failed = 0, check = 0;
            const auto expect = [&](bool ok, const std::string& what) {
                ++check;
                if (ok) return;
                std::fprintf(stderr, "check %d failed: %s\n", check, what.c_str());
                if (!failed) failed = check;
            };
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(100);
            const std::string refusal = kUnderWay + journal.string() + ".";
            const auto refused_once = [&](const char* what) {
                expect(messages_with(refusal) == 1,
                       std::string(what) + ": " + testing::PrintToString(ui_.messages()));
                expect(tree_bytes(root) == before,
                       std::string(what) + ":" + changed_names(before, tree_bytes(root)));
                expect(core::state().Model_Path_Name == (root / "old" / "demo.qx1").string(), what);
            };
            open(copy);
            refused_once("Open Model");
            // The model open in the test's own process, by its lock file.
            open(root / "old" / "demo.qx1");
            expect(messages_with((root / "old" / "demo.qx1").string() +
                                 " is open in another program (process " + std::to_string(::getppid()) +
                                 " of this machine); close it there first.") == 1,
                   "the model open in another program: " + testing::PrintToString(ui_.messages()));
            expect(tree_bytes(root) == before, "the model open:" + changed_names(before, tree_bytes(root)));
            // The journal it may only read: its lock tested on that open file.
            const RecoveryReport report = recover_model_files(copy);
            expect(report.running == std::vector<fs::path>{journal}, "recovery: the change runs");
            std::string text;
            try {
                replace_files_together({{folder / "copy.per", "by another user"}}, copy);
            } catch (const RuntimeError& e) {
                text = e.text();
            }
            expect(text == refusal, "grouped replace: " + text);
            ui_.calls.clear();
            ui_.answers.clear();
            ui_.answer((folder / "copy").string());
            ui_.answer(MsgAnswer::Yes);
            w().click("file_save_model_as");
            refused_once("Save As");
            new_model(copy);
            refused_once("New Model");
            mainwin::Import_Model() = [](const std::string&, const std::string&) { return true; };
            ui_.calls.clear();
            ui_.answers.clear();
            ui_.answer((models / "input.NML").string());
            ui_.answer(copy.string());
            ui_.answer(MsgAnswer::Yes);
            w().click("file_import_model");
            refused_once("Import");
            // A journal he cannot open tells nothing of a change under way, whatever process its
            // name holds: it is named, and the model opens.
            const RecoveryReport hidden_report = recover_model_files(hidden / "demo.qx1");
            expect(hidden_report.running.empty() && hidden_report.left.size() == 1 &&
                       hidden_report.left[0].journal == unopenable && !hidden_report.unsettled(),
                   "an unopenable journal named after a running process");
            open(hidden / "demo.qx1");
            expect(core::state().Model_Path_Name == (hidden / "demo.qx1").string(),
                   "the model opens beside it: " + testing::PrintToString(ui_.messages()));
            const std::vector<std::string> said = ui_.messages();
            expect(std::count_if(said.begin(), said.end(),
                                 [&](const std::string& m) {
                                     return m.find(unopenable.string() + " cannot be opened.") !=
                                            std::string::npos;
                                 }) == 1,
                   "the journal named: " + testing::PrintToString(said));
            // The journal not his own is named and never acted on.
            const RecoveryReport other = recover_model_files(others / "demo.qx1");
            expect(other.left.size() == 1 && other.settled.empty() && other.unsettled(),
                   "another's journal is read only");
            expect(tree_bytes(root) == before,
                   "another's journal:" + changed_names(before, tree_bytes(root)));
            ::_exit(failed);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the first check that failed (100: no other user)";
        EXPECT_TRUE(tree_bytes(root) == before) << changed_names(before, tree_bytes(root));
        running.reset();
    }
}

} // namespace

namespace {

// A second program: a child process that opens a model as a user would (`open`), says so and
// waits to be told to go on: to run `then` (opening another model), or to end as the program ends
// (its model's lock released); or it is killed.
struct OtherProgram {
    fs::path ctl; // the folder of the markers that pass between the two
    pid_t pid = -1;
    int step = 0;

    // A marker appears whole: the other side never reads one half written.
    static void mark(const fs::path& p, const std::string& text) {
        write_bytes(p.string() + ".part", text);
        fs::rename(p.string() + ".part", p);
    }
    static void wait_for(const fs::path& p) {
        for (int i = 0; i < 4000 && !fs::exists(p); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    OtherProgram(const fs::path& ctl_folder, const std::function<void()>& open,
                 const std::function<void()>& then = {})
        : ctl(ctl_folder) {
        fs::create_directories(ctl);
        pid = ::fork();
        if (pid == 0) {
            int code = 0;
            try {
                open();
                mark(ctl / "done0", core::state().Model_File);
                wait_for(ctl / "step1");
                if (then) then();
                mark(ctl / "done1", core::state().Model_File);
                wait_for(ctl / "step2");
                release_model_lock(); // as at the program's end
            } catch (...) {
                code = 1;
            }
            ::_exit(code);
        }
        wait_for(ctl / "done0");
    }
    std::string opened() const { return read_bytes(ctl / "done0"); }
    // Runs `then`; what it opened.
    std::string next() {
        mark(ctl / "step1", "");
        wait_for(ctl / "done1");
        return read_bytes(ctl / "done1");
    }
    bool end() {
        mark(ctl / "step1", "");
        mark(ctl / "step2", "");
        return reap();
    }
    void kill() {
        ::kill(pid, SIGKILL);
        reap();
    }
    bool reap() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        fs::remove_all(ctl);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~OtherProgram() {
        if (pid > 0) kill();
    }
};

// The record a program's lock file holds: its host, process and the start time of that process.
std::string lock_record(pid_t pid) {
    return "host " + work_host() + "\nprocess " + std::to_string(pid) + "\nstarted " +
           process_start_time(pid) + "\n";
}

// A process that waits until it is killed: a copy of this program (its comm this program's), or
// `sleep`, another program, once it runs it. With `renamed`, the copy names itself so ("a) b (c"
// holds what the start time's reader must step over) once told through `go`.
struct Waiting {
    pid_t pid = -1;
    int go[2] = {-1, -1};
    explicit Waiting(bool sleep_program = false, const char* renamed = nullptr) {
        if (::pipe(go) != 0) throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            if (sleep_program) {
                ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            char c = 0;
            if (::read(go[0], &c, 1) == 1 && renamed) ::prctl(PR_SET_NAME, renamed);
            for (;;)
                ::pause();
        }
        ::close(go[0]);
        // Until it runs what it is to run.
        for (int i = 0; sleep_program && i < 2000 && program() != "sleep"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string program() const {
        std::string comm = read_bytes("/proc/" + std::to_string(pid) + "/comm");
        if (comm.ends_with('\n')) comm.pop_back();
        return comm;
    }
    void rename() {
        (void)!::write(go[1], "x", 1);
        for (int i = 0; i < 2000 && program().find(')') == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Killed, and left a zombie until it goes.
    void kill_unreaped() {
        ::kill(pid, SIGKILL);
        for (int i = 0; i < 2000 && read_bytes("/proc/" + std::to_string(pid) + "/stat").find(") Z ") ==
                                        std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Waiting() {
        ::close(go[1]);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// A model is open in one program at a time. Another program (a real second process) that has it
// open, by any spelling, refuses its opening here by the dialog, a recent-files entry and the
// command line, and Save As and New Model onto it: the message names that process, both folders
// stay byte for byte as they were (the error log too), and the model open before stays with its
// recent files. Once the other program has ended, opened another model or been killed, the same
// command goes ahead.
TEST_F(RecoveryJournals, AModelOpenInAnotherProgramIsRefusedUntilThatProgramLetsItGo) {
    const fs::path mine = models / "mine" / "demo.qx1", wm = models / "w" / "demo.qx1";
    const fs::path alias = models / "alias"; // the folder w by another spelling
    copy_demo(mine.parent_path());
    copy_demo(wm.parent_path());
    write_bytes(models / "w" / "other.qx1", read_bytes(wm));
    fs::create_directory_symlink("w", alias);
    const fs::path lock = models / "w" / ".demo.qx1.lock";
    enum class Then { End, OpensAnother, Killed };
    const struct Row {
        const char* what;
        fs::path spelled; // the path this program uses
        std::function<void(const fs::path&)> run;
        Then then;
    } rows[] = {
        {"Open Model, the same path", wm, [&](const fs::path& p) { open(p); }, Then::End},
        {"Open Model through a link", alias / "demo.qx1", [&](const fs::path& p) { open(p); },
         Then::OpensAnother},
        {"the command line, another case", alias / "Demo.qx1",
         [&](const fs::path& p) {
             ui_.calls.clear();
             core::Open_Command_Line_Model({p.string()}, "");
         },
         Then::Killed},
        {"a recent-files entry", wm,
         [&](const fs::path& p) {
             ui_.calls.clear();
             core::Update_Recent_Files(p.string());
             core::Update_Recent_Files(mine.string());
             mainwin::RecentUsed_Click(1);
         },
         Then::End},
        {"Save As onto it", wm,
         [&](const fs::path& p) {
             ui_.calls.clear();
             ui_.answer((p.parent_path() / p.stem()).string());
             ui_.answer(MsgAnswer::Yes);
             w().click("file_save_model_as");
         },
         Then::OpensAnother},
        {"New Model onto it", alias / "demo.qx1", [&](const fs::path& p) { new_model(p); }, Then::End},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        open(mine);
        ASSERT_EQ(core::state().Model_File, mine.string());
        OtherProgram other(
            models / "ctl", [&] { open(wm); }, [&] { open(models / "w" / "other.qx1"); });
        ASSERT_EQ(other.opened(), wm.string());
        EXPECT_EQ(read_bytes(lock), lock_record(other.pid));
        std::vector<std::string> recent;
        for (std::int16_t i = 0; i < 4; ++i)
            recent.push_back(hooks().menu_tag(core::Recent_Item_Name(i)));
        if (std::string(r.what) == "a recent-files entry") {
            core::Update_Recent_Files(wm.string());
            core::Update_Recent_Files(mine.string());
            recent.clear();
            for (std::int16_t i = 0; i < 4; ++i)
                recent.push_back(hooks().menu_tag(core::Recent_Item_Name(i)));
        }
        const Tree w_before = tree_bytes(wm.parent_path()), mine_before = tree_bytes(mine.parent_path());
        r.run(r.spelled);
        const std::string refusal = r.spelled.string() + " is open in another program (process " +
                                    std::to_string(other.pid) + " of this machine); close it there first.";
        EXPECT_EQ(messages_with(refusal), 1) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(tree_bytes(wm.parent_path()), w_before)
            << changed_names(w_before, tree_bytes(wm.parent_path()));
        EXPECT_EQ(tree_bytes(mine.parent_path()), mine_before)
            << changed_names(mine_before, tree_bytes(mine.parent_path()));
        EXPECT_EQ(core::state().Model_File, mine.string());
        for (std::int16_t i = 0; i < 4; ++i)
            EXPECT_EQ(hooks().menu_tag(core::Recent_Item_Name(i)), recent[static_cast<std::size_t>(i)]);

        switch (r.then) {
        case Then::End:
            EXPECT_TRUE(other.end());
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // removed at its end
            break;
        case Then::OpensAnother:
            EXPECT_EQ(other.next(), (models / "w" / "other.qx1").string());
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // removed as its model closed
            break;
        case Then::Killed:
            other.kill();
            EXPECT_TRUE(fs::exists(fs::symlink_status(lock))); // left, and taken over
            break;
        }
        ui_.calls.clear();
        ui_.answers.clear();
        if (std::string(r.what) == "a recent-files entry") {
            core::Update_Recent_Files(wm.string());
            core::Update_Recent_Files(mine.string());
            mainwin::RecentUsed_Click(1);
        } else {
            r.run(r.spelled);
        }
        EXPECT_EQ(messages_with(r.spelled.string() + " is open in another program"), 0)
            << testing::PrintToString(ui_.messages());
        EXPECT_EQ(core::state().Model_Path_Name, r.spelled.string())
            << testing::PrintToString(ui_.messages());
        // This program holds the model's lock now, and its record names this process.
        EXPECT_EQ(read_bytes(lock), lock_record(::getpid()));
        EXPECT_EQ(held_model_lock().filename(), lock.filename());
    }
    // The lock goes with the model: another model opened, the lock file removed.
    open(mine);
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
}

// The same program opens its own model again by another spelling, and two models of one folder
// open side by side in two programs; the lock file is no model file: Save As copies none, and
// every spelling of a stem, ".kd5" and ".qx1" alike, meets one lock file.
TEST_F(RecoveryJournals, OneProgramReopensItsModelAndTwoModelsOfOneFolderOpenSideBySide) {
    EXPECT_EQ(model_lock_path("a/Demo.KD5"), fs::path("a/.demo.qx1.lock"));
    EXPECT_EQ(model_lock_path("a/DEMO.qx1"), fs::path("a/.demo.qx1.lock"));
    const fs::path long_lock = model_lock_path("a/" + std::string(250, 'x') + ".qx1");
    EXPECT_LE(long_lock.filename().string().size(), 255u);
    EXPECT_TRUE(long_lock.filename().string().ends_with(".lock"));

    const fs::path wm = models / "w" / "demo.qx1";
    copy_demo(wm.parent_path());
    copy_demo(wm.parent_path(), "second");
    fs::create_directory_symlink("w", models / "alias");
    open(wm);
    const fs::path lock = models / "w" / ".demo.qx1.lock";
    struct stat first {};
    ASSERT_EQ(::stat(lock.c_str(), &first), 0);
    EXPECT_EQ(::stat(lock.c_str(), &first) == 0 ? first.st_mode & 07777 : 0, 0644u);
    open(models / "alias" / "demo.qx1");
    EXPECT_EQ(messages_with(wm.string()), 0) << testing::PrintToString(ui_.messages());
    EXPECT_EQ(core::state().Model_File, (models / "alias" / "demo.qx1").string());
    struct stat again {};
    ASSERT_EQ(::stat(lock.c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, first.st_ino); // the one descriptor kept
    // Save As into another folder takes no lock file along.
    fs::create_directory(models / "copy");
    ui_.calls.clear();
    ui_.answer((models / "copy" / "copy").string());
    w().click("file_save_model_as");
    ASSERT_EQ(core::state().Model_File, (models / "copy" / "copy.qx1").string())
        << testing::PrintToString(ui_.messages());
    for (const auto& e : fs::directory_iterator(models / "copy"))
        EXPECT_FALSE(e.path().filename().string().ends_with(".lock") &&
                     e.path().filename() != ".copy.qx1.lock")
            << e.path();
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // released with the model it was

    // Two models of one folder in two programs.
    OtherProgram other(models / "ctl", [&] { open(wm); });
    ASSERT_EQ(other.opened(), wm.string());
    open(models / "w" / "second.qx1");
    EXPECT_EQ(core::state().Model_File, (models / "w" / "second.qx1").string())
        << testing::PrintToString(ui_.messages());
    EXPECT_TRUE(fs::exists(models / "w" / ".second.qx1.lock"));
    // A holder on another machine is named without a process.
    std::ofstream(lock, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc)
        << "host elsewhere\nprocess 12\n";
    open(wm);
    EXPECT_EQ(messages_with(wm.string() + " is open in another program; close it there first."), 1)
        << testing::PrintToString(ui_.messages());
    EXPECT_EQ(core::state().Model_File, (models / "w" / "second.qx1").string());
    EXPECT_TRUE(other.end());

    // The lock file removed by its holder between this program's open of it and its lock: the lock
    // is taken again on the file the name now names, so that a second program meets it.
    bool removed = false;
    Model_Lock_Open_Hook = [&](const fs::path& opened) {
        if (!removed) removed = fs::remove(opened);
    };
    open(wm);
    Model_Lock_Open_Hook = nullptr;
    ASSERT_EQ(core::state().Model_File, wm.string()) << testing::PrintToString(ui_.messages());
    EXPECT_TRUE(removed);
    OtherProgram second(models / "ctl", [&] {
        open(models / "w" / "second.qx1");
        open(wm);
    });
    EXPECT_EQ(second.opened(), (models / "w" / "second.qx1").string()); // refused: the model before stays
    EXPECT_TRUE(second.end());
}

// Where the kernel's lock cannot see the first program (a FUSE disk that gives each spelling its
// own file, so that both programs "hold" their locks; a file system that refuses locks), the
// record in its lock file refuses a second program of this machine by any spelling, names its
// process and leaves its lock file and its folder as they were; a refused program leaves that
// lock file at its end too, and the first one removes it at its end. The record of a process that
// was killed, that runs another program, that was started at another time (its number used again),
// of another machine, without a start time (an older program's) or of this very process is taken
// over.
TEST_F(RecoveryJournals, TheRecordRefusesASecondProgramWhereTheKernelLockCannotSeeTheFirst) {
    const fs::path mine = models / "mine" / "demo.qx1", wm = models / "w" / "demo.qx1";
    const fs::path spelled = models / "alias" / "DEMO.qx1", lock = models / "w" / ".demo.qx1.lock";
    copy_demo(mine.parent_path());
    copy_demo(wm.parent_path());
    fs::create_directory_symlink("w", models / "alias");
    const auto refusal = [&](const fs::path& model, pid_t pid) {
        return model.string() + " is open in another program (process " + std::to_string(pid) +
               " of this machine); close it there first.";
    };

    // The start time is read past a program name holding blanks and ')'.
    Waiting renamed(false, "a) b (c");
    const std::string started = process_start_time(renamed.pid);
    EXPECT_FALSE(started.empty());
    renamed.rename();
    ASSERT_EQ(renamed.program(), "a) b (c");
    EXPECT_EQ(process_start_time(renamed.pid), started);
    EXPECT_EQ(process_start_time(static_cast<pid_t>(test::dead_pid())), "");

    struct Reset {
        ~Reset() { Model_Lock_Kernel = ModelLockKernel::Real; }
    } reset;
    for (const ModelLockKernel kernel : {ModelLockKernel::Unseen, ModelLockKernel::Refused}) {
        SCOPED_TRACE(kernel == ModelLockKernel::Unseen ? "locks unseen" : "locks refused");
        Model_Lock_Kernel = kernel;
        open(mine);
        ASSERT_EQ(core::state().Model_File, mine.string());
        {
            OtherProgram first(models / "ctl", [&] { open(wm); });
            ASSERT_EQ(first.opened(), wm.string());
            EXPECT_EQ(read_bytes(lock), lock_record(first.pid));
            const Tree w_before = tree_bytes(wm.parent_path());
            open(spelled);
            EXPECT_EQ(messages_with(refusal(spelled, first.pid)), 1)
                << testing::PrintToString(ui_.messages());
            EXPECT_EQ(core::state().Model_File, mine.string());
            EXPECT_EQ(tree_bytes(wm.parent_path()), w_before)
                << changed_names(w_before, tree_bytes(wm.parent_path()));
            // A refused program leaves the first one's lock file at its end.
            OtherProgram second(models / "ctl2", [&] { open(wm); });
            EXPECT_EQ(second.opened(), mine.string()); // refused: the model it had stays
            EXPECT_TRUE(second.end());
            EXPECT_EQ(tree_bytes(wm.parent_path()), w_before)
                << changed_names(w_before, tree_bytes(wm.parent_path()));
            EXPECT_TRUE(first.end());
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // removed by the first at its end
        }
        // A killed program's record is taken over.
        {
            OtherProgram killed(models / "ctl", [&] { open(wm); });
            ASSERT_EQ(killed.opened(), wm.string());
            killed.kill();
            ASSERT_TRUE(fs::exists(fs::symlink_status(lock)));
            open(spelled);
            EXPECT_EQ(core::state().Model_File, spelled.string()) << testing::PrintToString(ui_.messages());
            EXPECT_EQ(read_bytes(lock), lock_record(::getpid()));
            open(mine);
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // its record its own: removed
        }
        // A lock file whose record another program wrote over this one's (one that did not see it
        // either) is that program's: it stays when the model closes here.
        {
            open(wm);
            ASSERT_EQ(read_bytes(lock), lock_record(::getpid()));
            const std::string others = "host " + work_host() + "\nprocess 1\nstarted 1\n";
            std::ofstream(lock, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc) << others;
            open(mine);
            EXPECT_EQ(read_bytes(lock), others);
            fs::remove(lock);
        }
        // Records left by others, alive or not.
        Waiting copy, sleeping(true), zombie;
        ASSERT_EQ(sleeping.program(), "sleep");
        const std::string zombie_record = lock_record(zombie.pid);
        zombie.kill_unreaped();
        const std::string host = "host " + work_host() + "\nprocess ";
        const struct {
            const char* what;
            std::string record;
            bool refuses;
        } rows[] = {
            {"a copy of this program that runs", lock_record(copy.pid), true},
            {"another program that runs", lock_record(sleeping.pid), false},
            {"a copy of this program started at another time",
             host + std::to_string(copy.pid) + "\nstarted " +
                 std::to_string(std::stoull(process_start_time(copy.pid)) + 1) + "\n",
             false},
            {"another machine",
             "host elsewhere\nprocess " + std::to_string(copy.pid) + "\nstarted " +
                 process_start_time(copy.pid) + "\n",
             false},
            {"an older program's, without a start time", host + std::to_string(copy.pid) + "\n", false},
            {"this very process", lock_record(::getpid()), false},
            {"a copy of this program killed, not yet reaped", zombie_record, false},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.what);
            write_bytes(lock, r.record);
            open(wm);
            if (r.refuses) {
                EXPECT_EQ(messages_with(refusal(wm, copy.pid)), 1) << testing::PrintToString(ui_.messages());
                EXPECT_EQ(core::state().Model_File, mine.string());
                EXPECT_EQ(read_bytes(lock), r.record);
                fs::remove(lock);
                continue;
            }
            EXPECT_EQ(core::state().Model_File, wm.string()) << testing::PrintToString(ui_.messages());
            EXPECT_EQ(read_bytes(lock), lock_record(::getpid()));
            open(mine);
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
        }
        // Where locks are refused, a lock file with another name too gets no record of this
        // program's: the model opens without a lock, and the file stays as it was.
        if (kernel == ModelLockKernel::Refused) {
            write_bytes(lock, "host elsewhere\n");
            fs::create_hard_link(lock, models / "w" / "other name");
            open(wm);
            EXPECT_EQ(core::state().Model_File, wm.string()) << testing::PrintToString(ui_.messages());
            EXPECT_EQ(held_model_lock(), fs::path());
            open(mine);
            EXPECT_EQ(read_bytes(lock), "host elsewhere\n");
            fs::remove(lock);
            fs::remove(models / "w" / "other name");
        }
    }
}

// The lock file goes as the model closes only as the very file held: a lock file another program
// put at its name, before the name is taken away or once it was, stays as it is, and nothing else
// is left beside it.
TEST_F(RecoveryJournals, ALockFilePutAtItsNameAsTheModelClosesStays) {
    const fs::path mine = models / "mine" / "demo.qx1", wm = models / "w" / "demo.qx1";
    const fs::path lock = models / "w" / ".demo.qx1.lock";
    copy_demo(mine.parent_path());
    copy_demo(wm.parent_path());
    const std::string others = "host elsewhere\nprocess 1\nstarted 1\n";
    struct Reset {
        ~Reset() { Model_Lock_Release_Hook = nullptr; }
    } reset;
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "once its name was moved" : "before its name is moved");
        open(wm);
        ASSERT_EQ(read_bytes(lock), lock_record(::getpid()));
        int calls = 0;
        Model_Lock_Release_Hook = [&](bool at) {
            if (at != moved) return;
            ++calls;
            write_bytes(models / "w" / "put", others);
            fs::rename(models / "w" / "put", lock);
        };
        open(mine);
        Model_Lock_Release_Hook = nullptr;
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(core::state().Model_File, mine.string());
        EXPECT_EQ(read_bytes(lock), others);
        for (const auto& e : fs::directory_iterator(wm.parent_path()))
            EXPECT_TRUE(e.path() == lock ||
                        e.path().filename().string().find(".qx1.lock") == std::string::npos)
                << e.path();
        fs::remove(lock);
    }
}

// An opening that a caller gives its own words for a folder that is no longer the one found (Save
// As: the copy is made, the folder changed since) uses them for that refusal alone: the model open
// in another program, or any other refusal, keeps its own words.
TEST_F(RecoveryJournals, OnlyTheFolderRefusalOfAnOpeningTakesTheCallersWords) {
    const fs::path mine = models / "mine" / "demo.qx1", wm = models / "w" / "demo.qx1";
    copy_demo(mine.parent_path());
    copy_demo(wm.parent_path());
    open(mine);
    const std::string words = "The caller's words.";
    const auto opening_says = [&](const fs::path& model, UniqueFd folder) {
        ui_.calls.clear();
        core::Model_Opening opening(model.string(), "Open Model", std::move(folder), words);
        EXPECT_TRUE(opening.refused());
        return ui_.messages();
    };
    {
        OtherProgram other(models / "ctl", [&] { open(wm); });
        ASSERT_EQ(other.opened(), wm.string());
        const std::string held = wm.string() + " is open in another program (process " +
                                 std::to_string(other.pid) + " of this machine); close it there first.";
        EXPECT_EQ(opening_says(wm, UniqueFd(::open(wm.parent_path().c_str(), O_PATH | O_DIRECTORY))),
                  std::vector<std::string>{held});
        // Save As onto it says so after its question, and nothing else.
        ui_.calls.clear();
        ui_.answer((models / "w" / "demo").string());
        ui_.answer(MsgAnswer::Yes); // replace the existing model
        w().click("file_save_model_as");
        EXPECT_EQ(ui_.messages(), (std::vector<std::string>{
                                      wm.string() + " already exists.\r\nDo you want to replace it?", held}));
        EXPECT_TRUE(other.end());
    }
    Model_Lock_Open_Hook = [](const fs::path&) { throw Refusal(75, "Another refusal."); };
    EXPECT_EQ(opening_says(wm, {}), std::vector<std::string>{"Another refusal."});
    Model_Lock_Open_Hook = nullptr;
    // The folder found, then another put at its path: the caller's words.
    UniqueFd found(::open(wm.parent_path().c_str(), O_PATH | O_DIRECTORY));
    fs::rename(models / "w", models / "w2");
    copy_demo(models / "w");
    EXPECT_EQ(opening_says(wm, std::move(found)), std::vector<std::string>{words});
    EXPECT_EQ(core::state().Model_File, mine.string());
}

// Another user who may only read the model's folder opens the model without a lock file where
// none is there, and holds one he can only read with a shared lock, which stops this program's
// exclusive one.
TEST_F(RecoveryJournals, ALockFileThatCanOnlyBeReadIsHeldShared) {
    if (::geteuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
    const fs::path ro = models / "ro" / "demo.qx1", lock = models / "ro" / ".demo.qx1.lock";
    copy_demo(ro.parent_path());
    fs::permissions(models.path(), fs::perms(0755));
    fs::permissions(ro.parent_path(), fs::perms(0755));
    fs::create_directory(models / "ctl");
    fs::permissions(models / "ctl", fs::perms(0777));
    const auto as_another_user = [&] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            throw std::runtime_error("no other user");
        open(ro);
    };
    {
        OtherProgram reader(models / "ctl", as_another_user);
        EXPECT_EQ(reader.opened(), ro.string());
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // none could be made
        EXPECT_TRUE(reader.end());
    }
    // Left by a program of another user on this machine that ended: its process is named by no
    // refusal, as the programs holding the file now never wrote it.
    write_bytes(lock, "host " + work_host() + "\nprocess " + std::to_string(test::dead_pid()) + "\n");
    fs::permissions(lock, fs::perms(0644));
    fs::create_directory(models / "ctl");
    fs::permissions(models / "ctl", fs::perms(0777));
    OtherProgram reader(models / "ctl", as_another_user);
    EXPECT_EQ(reader.opened(), ro.string());
    // A second program that can only read the lock file is refused too: one program at a time.
    {
        fs::create_directory(models / "ctl2");
        fs::permissions(models / "ctl2", fs::perms(0777));
        OtherProgram second(models / "ctl2", as_another_user);
        EXPECT_NE(second.opened(), ro.string());
        EXPECT_TRUE(second.end());
    }
    open(ro);
    EXPECT_EQ(messages_with(ro.string() + " is open in another program; close it there first."), 1)
        << testing::PrintToString(ui_.messages());
    EXPECT_NE(core::state().Model_File, ro.string());
    EXPECT_TRUE(reader.end());
    EXPECT_TRUE(fs::exists(lock)); // a shared lock's file stays
    open(ro);
    EXPECT_EQ(core::state().Model_File, ro.string()) << testing::PrintToString(ui_.messages());
}

} // namespace
