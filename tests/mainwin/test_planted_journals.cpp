// What File > Open Model does with journals planted beside a model by someone else: each is named
// and never acted on, unless it is the user's own and binds the model's own files; however many
// there are, one message names them.

#include "common/test_support.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/work_names.h"
#include "recovery_journals_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace qx;
using qx::test::RecoveryJournals;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using test::differing;
using test::kNotOpened;
using test::kNotThisModels;
using test::read_bytes;
using test::tree_bytes;
using test::write_bytes;

constexpr const char* kModelsRecord = "A change to the files of the model ";

std::string journal_text(const std::string& model, const std::string& id,
                         const std::vector<std::string>& lines) {
    std::string text = "Quorvex file replacement journal\nmodel " + model + "\nid " + id + "\n";
    for (const std::string& l : lines)
        text += l + "\n";
    return text + "end\n";
}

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
    // Named: the model opens as its files stand and the record is named (as one that decides
    // nothing where it is not whole, not ours or not this model's); Refused: named and the model
    // stays closed, as its files may be a mix; Asked: a change of another host, which only the
    // user's word ends (No, the default, here).
    enum class Outcome { Named, Refused, Settled, PutBack, Asked };
    const std::map<std::string, Outcome> outcomes = {
        {"the reviewer's journal", Outcome::Asked},
        {"a target above the folder", Outcome::Named},
        {"an absolute target", Outcome::Named},
        {"a target through a folder link", Outcome::Named},
        {"an aside of another id", Outcome::Named},
        {"an aside outside the folder", Outcome::Named},
        {"an aside folder that is a link", Outcome::Named},
        {"another model's file", Outcome::Named},
        // An aside of the model's own name kept under the id of a record that cannot be trusted.
        {"the journal of another model", Outcome::Named},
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
        {"a target named twice", Outcome::Named},
        {"a file outside through a folder link and \"..\"", Outcome::Named},
        {"another model's own files under this model's journal name", Outcome::Named},
        {"%00 in a name", Outcome::Named},
        {"an inode number beyond any", Outcome::Named},
        {"text after the end", Outcome::Named},
        {"the model's own file", Outcome::PutBack},
        {"the model's own files with their real inode numbers", Outcome::PutBack},
        {"a journal writable by all", Outcome::Named},
        {"a journal writable by its group", Outcome::Named},
        {"a journal of two names", Outcome::Named},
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
        std::string text = journal_text(row.model, row.id, row.lines);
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
        // Written as this user's program writes its journals (text after the end comes after its
        // code): what the table tells is what the opening checks of a record of its own.
        const fs::path journal = folder / (".demo.qx1.journal." + row.id);
        write_bytes(journal, test::signed_record(text, journal.filename().string()) + row.after_end);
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
        if (expect == Outcome::Asked) {
            EXPECT_TRUE(after == before) << differing(after, before);
            EXPECT_EQ(messages_with("The record " + journal.string()), 1)
                << testing::PrintToString(ui_.messages());
            EXPECT_EQ(core::state().Model_Path_Name, open_before);
            continue;
        }
        if (expect == Outcome::Settled) {
            EXPECT_TRUE(ui_.messages().empty()) << testing::PrintToString(ui_.messages());
            Tree expected = before;
            for (const std::string& gone :
                 {journal.filename().string(), ".demo.per.tmp." + row.id, ".demo.qx1.new." + row.id + "/"})
                expected.erase("model/" + gone);
            EXPECT_TRUE(after == expected) << differing(after, expected);
            continue;
        }
        EXPECT_TRUE(after == before) << differing(after, before);
        const auto shown = ui_.messages();
        // (Its staging folder tells a save of the model.)
        EXPECT_EQ(
            std::count_if(shown.begin(), shown.end(),
                          [&](const std::string& m) {
                              return ((m.starts_with(kModelsRecord) || m.starts_with(test::kSaveRecovered)) &&
                                      m.find((folder / "demo.qx1").string()) != std::string::npos &&
                                      m.find(" was interrupted, and its record " + journal.string() + " ") !=
                                          std::string::npos) ||
                                     m.starts_with("The record " + journal.string() +
                                                   " of a change to the files of the model " +
                                                   (folder / "demo.qx1").string() + " ") ||
                                     // The user's own without our code: asked about, the default
                                     // changing nothing.
                                     (m.starts_with("A change of the files of " +
                                                    (folder / "demo.qx1").string() + " was not finished") &&
                                      m.find("; its record " + journal.string() + " ") != std::string::npos);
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
                    test::signed_record(
                        journal_text("demo.qx1", id, {"old other.per\t.other.per.old." + id + "\t1\t2"}),
                        journals.back().filename().string()));
    }
    // 200,000 entries of names that pass, each once.
    const std::string id = prefix + "60";
    std::vector<std::string> lines;
    for (int n = 0; n < 200000; ++n)
        lines.push_back("old demo.e" + std::to_string(n) + "\t.demo.e" + std::to_string(n) + ".old." + id +
                        "\t1\t2");
    journals.push_back(folder / (".demo.qx1.journal." + id));
    write_bytes(journals.back(), test::signed_record(journal_text("demo.qx1", id, lines),
                                                     journals.back().filename().string()));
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

} // namespace
