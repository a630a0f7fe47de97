#include "common/call_recorder.h"
#include "common/test_support.h"
#include "common/two_changes.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/replace_journal.h"
#include "platform/replace_recovery.h"
#include "platform/replace_together.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

using namespace qx;
using qx::test::error_of;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::tree_bytes;
using qx::test::write_bytes;

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// A model whose ".l", ".xy" and model file change together with its ".per", whose new version
// is built beforehand as a file of its own, and whose ".pol" is new.
const Tree kOld = {{"m.qx1", "model old"},
                   {"m.l", "l old"},
                   {"m.xy", "xy old"},
                   {"m.per", "per old"},
                   {"other.txt", "other"}};
const Tree kNew = {{"m.qx1", "model new"}, {"m.l", "l new"},     {"m.pol", "pol new"},
                   {"m.xy", "xy new"},     {"m.per", "per new"}, {"other.txt", "other"}};

void make_old(const fs::path& dir) {
    for (const auto& [name, bytes] : kOld)
        write_bytes(dir / name, bytes);
}

void replace_model(const fs::path& dir) {
    const std::string id = new_work_id();
    const fs::path per = create_built_file(dir / "m.per", id);
    write_bytes(per, "per new");
    replace_files_together({{dir / "m.l", "l new"},
                            {dir / "m.pol", "pol new"},
                            {dir / "m.xy", "xy new"},
                            {dir / "m.qx1", "model new"}},
                           {{dir / "m.per", per}}, dir / "m.qx1", id);
}

// The same change with files that trade names (".1m" and ".2m"), one that takes the name of
// another whose old version goes (".3m" as ".4m") and one that goes (".6m"), all as they stand.
Tree with_datasets(Tree t, std::initializer_list<std::pair<const std::string, std::string>> datasets) {
    t.insert(datasets);
    return t;
}
const Tree kOldMoving = with_datasets(
    kOld, {{"m.1m", "first"}, {"m.2m", "second"}, {"m.3m", "third"}, {"m.4m", "stale"}, {"m.6m", "gone"}});
const Tree kNewMoving = with_datasets(kNew, {{"m.1m", "second"}, {"m.2m", "first"}, {"m.4m", "third"}});

void replace_moving_as(const fs::path& dir, const std::string& id) {
    const fs::path per = create_built_file(dir / "m.per", id);
    write_bytes(per, "per new");
    replace_files_together(
        {{dir / "m.l", "l new"},
         {dir / "m.pol", "pol new"},
         {dir / "m.xy", "xy new"},
         {dir / "m.qx1", "model new"}},
        {{dir / "m.per", per}}, dir / "m.qx1", id,
        {{dir / "m.1m", dir / "m.2m"}, {dir / "m.2m", dir / "m.1m"}, {dir / "m.3m", dir / "m.4m"}},
        {dir / "m.6m", dir / "m.7m"});
}

void replace_moving(const fs::path& dir) {
    replace_moving_as(dir, new_work_id());
}

// The changes the tests below stop and break: the old files, the new ones, the change, and the
// old files kept aside in the order of their steps, which follow the journal's.
struct Change {
    const char* name;
    const Tree& old_files;
    const Tree& new_files;
    void (*run)(const fs::path& dir);
    std::vector<const char*> asides;
    int moved; // the files moved to their new names' temporary names after the asides
};
const Change kChanges[] = {
    {"replace", kOld, kNew, replace_model, {"m.l", "m.xy", "m.qx1", "m.per"}, 0},
    {"moves", kOldMoving, kNewMoving, replace_moving, {"m.l", "m.xy", "m.qx1", "m.per", "m.4m"}, 3},
};

void make(const fs::path& dir, const Change& c) {
    for (const auto& [name, bytes] : c.old_files)
        write_bytes(dir / name, bytes);
}

// The file systems the changes meet: hard links taken or not, and renameat2's RENAME_NOREPLACE
// taken or not (a name taken for free is then taken by a link, or, where neither is, looked at just
// before the rename).
struct Disk {
    const char* name;
    bool links, noreplace;
};
const Disk kDisks[] = {
    {"links and RENAME_NOREPLACE", true, true},
    {"links only", true, false},
    {"RENAME_NOREPLACE only", false, true},
    {"neither", false, false},
};

// While it lives, RENAME_NOREPLACE answers EINVAL unless `disk` takes it.
struct OnDisk {
    explicit OnDisk(const Disk& disk) { Rename_Noreplace_Refused = !disk.noreplace; }
    ~OnDisk() { Rename_Noreplace_Refused = false; }
    OnDisk(const OnDisk&) = delete;
    OnDisk& operator=(const OnDisk&) = delete;
};

TEST(ReplaceTogether, AKillAtAnyStepGivesTheOldOrTheNewFilesAtTheNextOpening) {
    for (const Change& c : kChanges)
        for (const Disk& disk : kDisks) {
            SCOPED_TRACE(std::string(c.name) + ", " + disk.name);
            const OnDisk on(disk);
            const bool links = disk.links;
            const Tree& kOld = c.old_files;
            const Tree& kNew = c.new_files;
            int old_seen = 0, new_seen = 0;
            for (int step = 1;; ++step) {
                ASSERT_LT(step, 50);
                TempDir dir;
                make(dir.path(), c);
                const bool killed = test::killed_at_step(
                    step, [&] { c.run(dir.path()); }, !links);
                if (links) {
                    // With hard links no file is ever missing, not even before the recovery.
                    for (const char* name : {"m.qx1", "m.l", "m.xy"}) {
                        const std::string bytes = read_bytes(dir / name);
                        EXPECT_TRUE(bytes == kOld.at(name) || bytes == kNew.at(name))
                            << name << " at step " << step;
                    }
                }
                const RecoveryReport report = recover_model_files(dir / "m.qx1");
                const Tree got = tree_bytes(dir.path());
                EXPECT_TRUE(got == kOld || got == kNew) << "links " << links << ", killed at step " << step;
                EXPECT_TRUE(report.not_restored.empty());
                ++(got == kOld ? old_seen : new_seen);
                if (!killed) break;
            }
            // Kills before the journal went give the old files, the later ones and a full run the new.
            EXPECT_GE(old_seen, 5) << links;
            EXPECT_GE(new_seen, 2) << links;
        }
}

TEST(ReplaceTogether, AFailedStepPutsEveryFileBack) {
    for (const Change& c : kChanges)
        for (const Disk& disk : kDisks) {
            SCOPED_TRACE(std::string(c.name) + ", " + disk.name);
            const OnDisk on(disk);
            const bool links = disk.links;
            const Tree& kOld = c.old_files;
            const Tree& kNew = c.new_files;
            for (int step = 1;; ++step) {
                ASSERT_LT(step, 50);
                TempDir dir;
                make(dir.path(), c);
                int error = 0;
                std::string text;
                bool reached = false;
                {
                    test::ChangeStepFaults faults(step, EIO, !links);
                    try {
                        c.run(dir.path());
                    } catch (const RuntimeError& e) {
                        error = e.number();
                        text = e.text();
                    }
                    reached = faults.steps() >= step;
                }
                // After the journal, the next steps keep the old files aside (a link, or where the
                // file system takes none a move): a failure there says so, with the system's own error.
                const bool aside = step >= 2 && step < 2 + static_cast<int>(c.asides.size());
                if (aside) {
                    const std::string file = (dir / c.asides[static_cast<std::size_t>(step - 2)]).string();
                    EXPECT_EQ(text.rfind("Could not keep the old file " + file + " aside as ", 0), 0U)
                        << text;
                }
                if (error) {
                    // A failed link or rename says what failed (EIO: 57 Device I/O error); only a
                    // journal that could not go is named with 75.
                    const bool journal_stayed = text.find(".journal.") != std::string::npos && !aside;
                    EXPECT_EQ(error, journal_stayed ? 75 : 57) << step << " " << text;
                    EXPECT_EQ(tree_bytes(dir.path()), kOld) << "links " << links << ", step " << step;
                } else {
                    // Done; an aside copy that could not be removed goes at the next opening.
                    recover_model_files(dir / "m.qx1");
                    EXPECT_EQ(tree_bytes(dir.path()), kNew) << "links " << links << ", step " << step;
                }
                if (!reached) break;
            }
        }
}

// A name the change takes for free (the temporary name a moved file waits under, the aside of a
// file that goes or of one that steps aside where no links are taken, a new file's name) is never
// taken from a file put there once the change has looked: that step fails, the file stays as it is
// and every file of the model is the old one.
fs::path planted;

TEST(ReplaceTogether, AFileAtANameTheChangeTakesForFreeIsNeverReplaced) {
    const struct {
        const char* name;
        fs::path (*at)(const fs::path& dir, const std::string& id);
    } names[] = {
        {"the name a moved file waits under",
         [](const fs::path& dir, const std::string& id) { return moving_path(dir / "m.2m", id); }},
        {"the aside of a file that goes",
         [](const fs::path& dir, const std::string& id) {
             return work_path(dir / "m.6m", WorkKind::Aside, id);
         }},
        {"the aside of a file kept",
         [](const fs::path& dir, const std::string& id) {
             return work_path(dir / "m.xy", WorkKind::Aside, id);
         }},
        {"a new file's name", [](const fs::path& dir, const std::string&) { return dir / "m.pol"; }},
    };
    for (const auto& n : names)
        for (const Disk& disk : kDisks) {
            SCOPED_TRACE(std::string(n.name) + ", " + disk.name);
            const OnDisk on(disk);
            TempDir dir;
            make(dir.path(), kChanges[1]);
            const std::string id = new_work_id();
            planted = n.at(dir.path(), id);
            // Put there before the first step after the journal's: the first old file's aside.
            int error = 0;
            {
                test::ChangeStepFaults faults(0, 0, !disk.links); // links refused as the disk refuses them
                static int (*disk_steps)(ChangeStep) = nullptr;
                static int count = 0;
                disk_steps = Replace_Step_Hook;
                count = 0;
                Replace_Step_Hook = [](ChangeStep step) {
                    const int e = disk_steps(step);
                    if (e == 0 && step != ChangeStep::Probe && ++count == 2)
                        write_bytes(planted, "put there meanwhile");
                    return e;
                };
                error = error_of([&] { replace_moving_as(dir.path(), id); });
            }
            EXPECT_NE(error, 0);
            EXPECT_EQ(read_bytes(planted), "put there meanwhile");
            for (const auto& [name, bytes] : kOldMoving)
                if (name != planted.filename()) EXPECT_EQ(read_bytes(dir / name), bytes) << name;
        }
    planted.clear();
}

TEST(ReplaceTogether, OldFilesThatCannotBePutBackWaitWithTheJournalForTheNextOpening) {
    for (const bool links : {true, false}) {
        TempDir dir;
        make_old(dir.path());
        std::string text;
        {
            test::ChangeStepFaults faults(links ? 8 : 11, EIO, !links, true); // that step and every later one
            try {
                replace_model(dir.path());
            } catch (const RuntimeError& e) {
                text = e.text();
            }
        }
        EXPECT_NE(text.find("could not be put back"), std::string::npos) << text;
        EXPECT_NE(tree_bytes(dir.path()), kOld);
        const RecoveryReport report = recover_model_files(dir / "m.qx1");
        EXPECT_FALSE(report.restored.empty());
        EXPECT_TRUE(report.not_restored.empty()); // what never moved is not missing
        EXPECT_EQ(tree_bytes(dir.path()), kOld) << links;
    }
}

TEST(ReplaceTogether, AFileNamedTwiceIsRefusedAndNothingIsTouched) {
    TempDir dir;
    write_bytes(dir / "m.one", "one");
    write_bytes(dir / "m.two", "two");
    fs::create_directory(dir / "sub");
    fs::create_symlink("m.one", dir / "m.lone");
    fs::create_hard_link(dir / "m.one", dir / "m.hone");
    const Tree before = tree_bytes(dir.path());
    const struct {
        std::vector<std::string> names;
    } cases[] = {
        {{"m.one", "m.two", "m.one"}}, {{"m.one", "./m.one"}},          {{"m.one", "m.lone"}},
        {{"m.hone", "m.one"}},         {{"m.new", "m.two", "./m.new"}}, {{"sub/../m.one", "m.two", "m.one"}},
        {{"sub/../m.new", "m.new"}},
    };
    for (const auto& c : cases) {
        std::vector<FileReplacement> files;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            files.push_back({dir / c.names[i], "new " + std::to_string(i)});
        EXPECT_EQ(error_of([&] { replace_files_together(files, dir / "m.qx1"); }), 75) << c.names.back();
        EXPECT_EQ(tree_bytes(dir.path()), before) << c.names.back();
    }
    // A file moved or gone: it leaves its name once, is no target as well, and is moved as the
    // regular file it is (never what a link names, never a file that is not there).
    const struct {
        const char* name;
        std::vector<std::string> written;
        std::vector<std::pair<std::string, std::string>> moved;
        std::vector<std::string> gone;
    } leaving[] = {
        {"moved twice", {}, {{"m.one", "m.a"}, {"m.one", "m.b"}}, {}},
        {"moved twice, another spelling", {}, {{"m.one", "m.a"}, {"M.ONE", "m.b"}}, {}},
        {"onto itself", {}, {{"m.one", "m.one"}}, {}},
        {"onto a file written", {"m.two"}, {{"m.one", "m.two"}}, {}},
        {"two onto one", {}, {{"m.one", "m.a"}, {"m.two", "m.a"}}, {}},
        {"a link", {}, {{"m.lone", "m.a"}}, {}},
        {"a second name of a file written", {"m.one"}, {{"m.hone", "m.a"}}, {}},
        {"not there", {}, {{"m.none", "m.a"}}, {}},
        {"a folder", {}, {{"sub", "m.a"}}, {}},
        {"moved and gone", {}, {{"m.one", "m.a"}}, {"m.one"}},
        {"written and gone", {"m.two"}, {}, {"m.two"}},
        {"a new name that goes", {}, {{"m.one", "m.a"}}, {"m.a"}},
        {"gone in a subfolder", {}, {}, {"sub/m.x"}},
    };
    write_bytes(dir / "sub" / "m.x", "x");
    write_bytes(dir / "m.a", "a");
    const Tree with_sub = tree_bytes(dir.path());
    for (const auto& c : leaving) {
        std::vector<FileReplacement> files;
        for (const std::string& n : c.written)
            files.push_back({dir / n, "new"});
        std::vector<FileMove> moves;
        for (const auto& [from, to] : c.moved)
            moves.push_back({dir / from, dir / to});
        std::vector<fs::path> gone;
        for (const std::string& n : c.gone)
            gone.push_back(dir / n);
        EXPECT_EQ(error_of([&] { replace_files_together(files, {}, dir / "m.qx1", {}, moves, gone); }), 75)
            << c.name;
        EXPECT_EQ(tree_bytes(dir.path()), with_sub) << c.name;
    }
    fs::remove(dir / "sub" / "m.x");
    fs::remove(dir / "m.a");
    replace_files_together({{dir / "m.one", "new one"}, {dir / "m.two", "new two"}, {dir / "m.new", "n"}},
                           dir / "m.qx1");
    EXPECT_EQ(read_bytes(dir / "m.one"), "new one");
    EXPECT_EQ(read_bytes(dir / "m.new"), "n");
}

// On a disk that tells case apart a name differing from a file's in case only is another file:
// the change that moves "x.1M" to "x.2m" and "x.2m" to "x.1m" binds "x.1M" in its journal, so a
// failed step or a kill at any step gives every file back, and a full run the new names.
TEST(ReplaceTogether, ANameDifferingInCaseOnlyIsAnotherFileWhereTheDiskTellsCaseApart) {
    {
        TempDir probe;
        write_bytes(probe / "a", "a");
        if (fs::exists(probe / "A")) GTEST_SKIP() << "the temporary folder ignores case";
    }
    const Tree old_files = {{"x.qx1", "model"}, {"x.1M", "one"}, {"x.2m", "two"}};
    const Tree new_files = {{"x.qx1", "model"}, {"x.2m", "one"}, {"x.1m", "two"}};
    const auto run = [](const fs::path& dir) {
        replace_files_together({}, {}, dir / "x.qx1", {},
                               {{dir / "x.1M", dir / "x.2m"}, {dir / "x.2m", dir / "x.1m"}});
    };
    const auto make_old = [&](const fs::path& dir) {
        for (const auto& [name, bytes] : old_files)
            write_bytes(dir / name, bytes);
    };
    for (const bool kill : {false, true})
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 30);
            SCOPED_TRACE((kill ? "killed before step " : "failed step ") + std::to_string(step));
            TempDir dir;
            make_old(dir.path());
            bool reached = false;
            int error = 0;
            if (kill) {
                reached = test::killed_at_step(step, [&] { run(dir.path()); });
            } else {
                test::ChangeStepFaults faults(step, EIO);
                error = error_of([&] { run(dir.path()); });
                reached = faults.steps() >= step;
            }
            if (error) {
                // EIO as the failed move met it (57), or the journal's naming or removal (75).
                EXPECT_TRUE(error == 57 || error == 75) << error;
                EXPECT_EQ(tree_bytes(dir.path()), old_files);
            } else {
                recover_model_files(dir / "x.qx1");
                const Tree got = tree_bytes(dir.path());
                EXPECT_TRUE(got == new_files || (kill && reached && got == old_files))
                    << testing::PrintToString(got);
            }
            if (!reached) break;
        }
}

// A file built beforehand goes in place as it stands (the very file, never a copy), with only the
// permission bits of the file it replaces; one that is not its change's own regular file of one
// name, under the name the change gives it, is refused with nothing touched and nothing left.
TEST(ReplaceTogether, ABuiltFileGoesInPlaceAsItStandsWithItsTargetsPermissionBits) {
    TempDir dir;
    make_old(dir.path());
    ASSERT_EQ(::chmod((dir / "m.per").c_str(), 06751), 0); // set-user-ID and set-group-ID too
    std::string id = new_work_id();
    fs::path built = create_built_file(dir / "m.per", id);
    EXPECT_EQ(built, built_path(dir / "m.per", id));
    EXPECT_EQ(built.parent_path(), dir.path());
    EXPECT_NE(error_of([&] { create_built_file(dir / "m.per", id); }), 0); // never over a file
    write_bytes(built, "per new");
    const std::uint64_t inode = file_id_of(built).ino;
    replace_files_together({}, {{dir / "m.per", built}}, dir / "m.qx1", id);
    EXPECT_EQ(file_id_of(dir / "m.per").ino, inode);
    EXPECT_EQ(read_bytes(dir / "m.per"), "per new");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "m.per").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(tree_bytes(dir.path()).size(), kOld.size()); // no work file left

    enum class Fault { OtherName, TwoNames, Link, NoId };
    for (const Fault fault : {Fault::OtherName, Fault::TwoNames, Fault::Link, Fault::NoId}) {
        id = new_work_id();
        built = create_built_file(dir / "m.per", id);
        write_bytes(built, "per newer");
        fs::path given = built;
        if (fault == Fault::OtherName) {
            given = dir / ".m.per.built";
            fs::rename(built, given);
        } else if (fault == Fault::TwoNames) {
            fs::create_hard_link(built, dir / "m.per2");
        } else if (fault == Fault::Link) {
            fs::rename(built, dir / "m.per2");
            fs::create_symlink("m.per2", built);
        }
        const Tree before = tree_bytes(dir.path());
        EXPECT_EQ(error_of([&] {
                      replace_files_together({{dir / "m.xy", "xy newer"}}, {{dir / "m.per", given}},
                                             dir / "m.qx1", fault == Fault::NoId ? std::string() : id);
                  }),
                  fault == Fault::NoId ? 5 : 75);
        Tree after = before;
        after.erase(given.filename().string()); // the change's own from the call on
        EXPECT_EQ(tree_bytes(dir.path()), after) << static_cast<int>(fault);
        fs::remove(dir / "m.per2");
    }
}

// Only the files that a change of the model writes: its model file, the files of its stem, its
// kept observation file and the folder's shared files, directly in its folder.
TEST(ReplaceTogether, AFileThatIsNotTheModelsIsRefusedAndNothingIsTouched) {
    TempDir dir, outside;
    fs::create_directory(dir / "sub");
    write_bytes(dir / "M.XY", "xy");
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {"m.qx1", true},      {"M.XY", true},        {"m.pol.bak", true}, {"ghe.ini", true},
        {"PITZER.DAT", true}, {"other.per", false},  {"m.x.per", false},  {"m.per.bak", false},
        {"m", false},         {"sub/m.per", false},  {"../m.per", false}, {"mm.per", false},
        {"error.log", false}, {".m.per.tmp", false},
    };
    for (const auto& c : cases) {
        const Tree before = tree_bytes(dir.path()), outside_before = tree_bytes(outside.path());
        const int error = error_of([&] {
            replace_files_together({{dir / c.name, "new " + c.name}}, dir / "m.qx1");
        });
        EXPECT_EQ(error, c.taken ? 0 : 75) << c.name;
        if (c.taken)
            EXPECT_EQ(read_bytes(dir / c.name), "new " + c.name);
        else
            EXPECT_EQ(tree_bytes(dir.path()), before) << c.name;
        EXPECT_EQ(tree_bytes(outside.path()), outside_before) << c.name;
    }
    // An absolute path into another folder, though its name is the model's.
    EXPECT_EQ(error_of([&] { replace_files_together({{outside / "m.per", "x"}}, dir / "m.qx1"); }), 75);
    EXPECT_FALSE(fs::exists(outside / "m.per"));

    // A name of the model linked to a file inside makes only that file one the change writes.
    write_bytes(dir / "sub" / "real.wal", "wal");
    write_bytes(dir / "sub" / "other.per", "other");
    fs::create_symlink("sub/real.wal", dir / "m.wal");
    const Tree before = tree_bytes(dir.path());
    EXPECT_EQ(error_of([&] {
                  replace_files_together({{dir / "sub" / "other.per", "x"}}, dir / "m.qx1");
              }),
              75);
    EXPECT_EQ(tree_bytes(dir.path()), before);
    EXPECT_TRUE(change_target(dir / "sub" / "real.wal", dir / "m.qx1"));
    EXPECT_FALSE(change_target(dir / "sub" / "other.per", dir / "m.qx1"));
    replace_files_together({{dir / "m.wal", "new wal"}}, dir / "m.qx1");
    EXPECT_EQ(read_bytes(dir / "sub" / "real.wal"), "new wal");
    EXPECT_TRUE(fs::is_symlink(dir / "m.wal"));
}

// A path lies in a folder part by part, whatever form the two are given in.
TEST(Files, APathLiesWithinAFolderPartByPart) {
    const struct {
        const char *path, *folder;
        bool within;
    } cases[] = {
        {"/x/model/a.per", "/x/model", true},
        {"/x/model", "/x/model", true},
        {"/x/model2/a.per", "/x/model", false},
        {"/x/model/a.per", "/x/model/", true},
        {"/x/model/a.per", "/x/model/.", true},
        {"/x/model/../other/a.per", "/x/model", false},
        {"/x/model/./a.per", "/x/sub/../model", true},
        {"/x/mod", "/x/model", false},
        {"/x/model/a.per", "", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lies_within(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

// The writers that replace a whole file, each writing `bytes` to `p`.
const struct Writer {
    const char* name;
    void (*write)(const fs::path& p, const std::string& bytes);
} kWriters[] = {
    {"atomic_write", [](const fs::path& p, const std::string& bytes) { atomic_write(p, bytes); }},
    {"ReplacingFile",
     [](const fs::path& p, const std::string& bytes) {
         ReplacingFile f(p);
         f.write(bytes);
         f.commit();
     }},
    {"replace_files_together",
     [](const fs::path& p, const std::string& bytes) {
         replace_files_together({{p, bytes}}, p.parent_path() / (p.stem().string() + ".qx1"));
     }},
};

// A link into its own folder; links that lead out are replaced (LinkWrites in the core tests).
TEST(ReplaceTogether, AWriteThroughALinkIntoItsFolderChangesTheLinkedFileAndKeepsTheLink) {
    TempDir dir;
    fs::create_directories(dir / "model" / "shared");
    const fs::path linked = dir / "model" / "shared" / "data.dat";
    const struct {
        const char* link;
        fs::path holds;
    } links[] = {
        {"abs.dat", linked},
        {"rel.dat", "shared/data.dat"}, // read from the link's folder, not the current one
        {"chain.dat", "rel.dat"},
    };
    for (const auto& l : links)
        fs::create_symlink(l.holds, dir / "model" / l.link);
    for (const Writer& w : kWriters) {
        for (const auto& l : links) {
            write_bytes(linked, "old");
            ::chmod(linked.c_str(), 0640);
            const Tree before = tree_bytes(dir.path());
            const std::string bytes = std::string("new through ") + l.link + " by " + w.name;
            w.write(dir / "model" / l.link, bytes);
            Tree expected = before;
            expected["model/shared/data.dat"] = bytes;
            EXPECT_EQ(tree_bytes(dir.path()), expected)
                << w.name << " " << l.link; // links kept, nothing left
            EXPECT_EQ(fs::status(linked).permissions() & fs::perms::all, fs::perms(0640)) << w.name;
        }
        // A link whose way leaves its folder, even to come back to the same file, is replaced.
        write_bytes(linked, "old");
        fs::create_symlink("../model/shared/data.dat", dir / "model" / "parent.dat");
        const Tree before = tree_bytes(dir.path());
        w.write(dir / "model" / "parent.dat", "new");
        Tree expected = before;
        expected["model/parent.dat"] = "new";
        EXPECT_EQ(tree_bytes(dir.path()), expected) << w.name;
        fs::remove(dir / "model" / "parent.dat");
    }
}

TEST(Files, AFailedReplaceThroughALinkNamesTheLinkedFileAndKeepsTheLink) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    fs::create_directories(dir / "model" / "ro");
    write_bytes(dir / "model" / "ro" / "data.dat", "old");
    fs::create_symlink("ro/data.dat", dir / "model" / "ro.dat");
    ::chmod((dir / "model" / "ro").c_str(), 0555);
    const Tree before = tree_bytes(dir.path());
    for (const Writer& w : kWriters) {
        std::string text;
        try {
            w.write(dir / "model" / "ro.dat", "new");
        } catch (const RuntimeError& e) {
            text = e.text();
        }
        EXPECT_NE(text.find(fs::canonical(dir / "model" / "ro" / "data.dat").string()), std::string::npos)
            << w.name << ": " << text;
        EXPECT_EQ(tree_bytes(dir.path()), before) << w.name;
    }
    ::chmod((dir / "model" / "ro").c_str(), 0755);
}

TEST(ReplaceRecovery, OnlyTheModelsOwnLeftoversOfDeadProcessesOfThisHostGo) {
    TempDir dir, outside;
    write_bytes(dir / "m.qx1", "model");
    write_bytes(outside / "kept", "outside");
    fs::create_directory(outside / "folder");
    write_bytes(outside / "folder" / "kept", "outside");
    const std::string host = work_host(), dead = std::to_string(test::dead_pid());
    const std::string of_dead = "." + host + "." + dead + ".";
    enum Kind { File, Folder, Link };
    const struct {
        std::string name;
        Kind kind;
        bool goes;
    } cases[] = {
        {".m.per.tmp" + of_dead + "1", File, true},
        {".M.XY.tmp" + of_dead + "2", File, true}, // the model's names compare without regard to case
        {".m.qx1.new" + of_dead + "3", Folder, true},
        {".m.per.tmp." + host + ".1.4", File, false}, // a process that runs
        {".m.per.tmp.elsewhere." + dead + ".5", File, false},
        {".m.per.qx123456", File, false}, // names of the earlier form
        {".m.qx1.new." + dead + ".6", Folder, false},
        {".m.qx1.old." + dead + ".7", Folder, false},
        {".other.per.tmp" + of_dead + "8", File, false}, // another model
        {".m.x.per.tmp" + of_dead + "9", File, false},   // a stem that differs
        {".m.per.tmp" + of_dead + "10", Link, false},    // never what a link names
        {".m.qx1.new" + of_dead + "11", Link, false},
        // Aside copies of a change whose journal is gone: the whole call's, shared files included.
        {".m.xy.old" + of_dead + "12", File, true},
        {".pitzer.dat.old" + of_dead + "12", File, true},
        {".m.qx1.old" + of_dead + "13", Folder, true},
        {".ghe.ini.old" + of_dead + "14", File, false}, // no file of this model in that call
        // The folder's error log and the files its models share, rewritten through temporary
        // files of their own names.
        {".error.log.tmp" + of_dead + "15", File, true},
        {".kinetik.dat.tmp" + of_dead + "18", File, true},
        {".Components.dat.tmp" + of_dead + "19", File, true},
        {".kinetik.dat.tmp." + host + ".1.20", File, false},
        {".error.log.tmp." + host + ".1.16", File, false},
        {".error.log.old" + of_dead + "17", File, false},
        // The model's lock file, moved to a name of its own at its release.
        {"..m.qx1.lock.tmp" + of_dead + "21", File, true},
        {"..M.QX1.LOCK.tmp" + of_dead + "22", File, true},
        {"..m.qx1.lock.tmp." + host + ".1.23", File, false},
        {"..other.qx1.lock.tmp" + of_dead + "24", File, false},
        {"..m.qx1.lock.old" + of_dead + "25", File, false},
    };
    for (const auto& c : cases) {
        if (c.kind == File) write_bytes(dir / c.name, "left");
        if (c.kind == Folder) {
            fs::create_directory(dir / c.name);
            write_bytes(dir / c.name / "m.per", "left");
        }
        if (c.kind == Link)
            fs::create_symlink(c.name.find(".new") != std::string::npos ? outside / "folder"
                                                                        : outside / "kept",
                               dir / c.name);
    }
    const Tree outside_before = tree_bytes(outside.path());
    const RecoveryReport report = recover_model_files(dir / "m.qx1");
    EXPECT_TRUE(report.restored.empty());
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.goes) << c.name;
    EXPECT_EQ(tree_bytes(outside.path()), outside_before);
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
        journal.emplace(dir / "m.qx1", id,
                        std::vector<JournalEntry>{
                            {dir / "m.xy", aside, true, false, file_id_of(aside), file_id_of(dir / "m.xy")}});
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
            EXPECT_EQ(report.restored, std::vector<fs::path>{dir / "m.xy"}) << row.what;
            EXPECT_EQ(read_bytes(dir / "m.xy"), "xy older") << row.what;
            EXPECT_FALSE(fs::exists(path)) << row.what;
        }
        if (fd >= 0) ::close(fd);
        journal.reset();
        if (held) {
            EXPECT_EQ(recover_model_files(dir / "m.qx1").restored, std::vector<fs::path>{dir / "m.xy"})
                << row.what;
            EXPECT_FALSE(fs::exists(path)) << row.what;
        }
    }
}

// What cannot be put back is named with where its old version waits: the hidden file beside it.
// An aside that stays is tried again at the next opening, one that is missing never is; the
// journal that stays keeps its form: the writer's, or the earlier one of inode numbers only.
TEST(ReplaceRecovery, FilesNotPutBackAreNamedWithWhereTheyWait) {
    for (const bool numbers_only : {false, true}) {
        SCOPED_TRACE(numbers_only ? "a journal of inode numbers only" : "a journal of the writer's form");
        TempDir dir;
        make_old(dir.path());
        const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
        const fs::path xy_aside = work_path(dir / "m.xy", WorkKind::Aside, id),
                       l_aside = work_path(dir / "m.l", WorkKind::Aside, id);
        write_bytes(xy_aside, "xy older");
        // The old ".l" is lost: neither in place nor aside.
        std::vector<JournalEntry> entries = {
            {dir / "m.xy", xy_aside, true, false, file_id_of(xy_aside), file_id_of(dir / "m.xy")},
            {dir / "m.l", l_aside, true, false, FileId{1}, file_id_of(dir / "m.l")}};
        for (JournalEntry& e : entries)
            e.numbers_only = numbers_only;
        { ReplaceJournal journal(dir / "m.qx1", id, entries); }
        const fs::path journal = work_path(dir / "m.qx1", WorkKind::Journal, id);
        RecoveryReport report;
        {
            test::ChangeStepFaults faults(1, EIO); // the first rename fails
            report = recover_model_files(dir / "m.qx1");
        }
        ASSERT_EQ(report.not_restored.size(), 2u);
        EXPECT_EQ(report.not_restored[0].file, dir / "m.l");
        EXPECT_EQ(report.not_restored[0].waits_in, l_aside);
        EXPECT_TRUE(report.not_restored[0].missing);
        EXPECT_EQ(report.not_restored[1].file, dir / "m.xy");
        EXPECT_EQ(report.not_restored[1].waits_in, xy_aside);
        EXPECT_FALSE(report.not_restored[1].missing);
        EXPECT_EQ(read_bytes(xy_aside), "xy older");
        const JournalContents left = parse_journal(read_bytes(journal), dir.path());
        ASSERT_EQ(left.entries.size(), 1u);
        EXPECT_EQ(left.entries[0].numbers_only, numbers_only);
        EXPECT_EQ(left.entries[0].old_file,
                  numbers_only ? FileId{entries[0].old_file.ino} : entries[0].old_file);
        EXPECT_EQ(left.entries[0].new_file,
                  numbers_only ? FileId{entries[0].new_file.ino} : entries[0].new_file);

        // The journal stays for the file that waits, and only for that one.
        report = recover_model_files(dir / "m.qx1");
        EXPECT_EQ(report.restored, std::vector<fs::path>{dir / "m.xy"});
        EXPECT_TRUE(report.not_restored.empty());
        Tree expected = kOld;
        expected["m.xy"] = "xy older";
        EXPECT_EQ(tree_bytes(dir.path()), expected); // no journal, aside or temporary file left
    }
}

// The journal's form is the writer's own: anything else is not one of ours, and reading stops at
// the first entry that shows it.
TEST(ReplaceJournalForm, AJournalOfAnyOtherFormIsNotOurs) {
    const std::string head = "Quorvex file replacement journal\nmodel m.qx1\nid h.1.2\n";
    const std::string per = "old m.per\t.m.per.old.h.1.2\t11\t12\n";
    // Each file with its inode number, size and modification time.
    const std::string stamped =
        "old m.per\t.m.per.old.h.1.2\t11\t100\t1700000000\t5\t12\t200\t1700000001\t999999999\n";
    const std::string none = "0\t0\t0\t0";
    const auto stamped_new = [&](const std::string& file) {
        return head + "new m.l\t.m.l.old.h.1.2\t" + none + "\t" + file + "\nend\n";
    };
    const struct {
        const char* what;
        std::string text;
        bool readable, ours, bound;
    } rows[] = {
        {"the writer's form",
         head + stamped + "new m.l\t.m.l.old.h.1.2\t" + none +
             "\t13\t7\t-3\t0\ngone m.xy\t.m.xy.old.h.1.2\t14\t1\t2\t3\t" + none + "\nend\n",
         true, true, true},
        {"an earlier version's, inode numbers only",
         head + per + "new m.l\t.m.l.old.h.1.2\t0\t13\ngone m.xy\t.m.xy.old.h.1.2\t14\t0\nend\n", true, true,
         true},
        {"an earlier version's, without inodes", head + "old m.per\t.m.per.old.h.1.2\nend\n", true, true,
         false},
        {"both forms in one journal", head + stamped + "new m.l\t.m.l.old.h.1.2\t0\t13\nend\n", true, false,
         true},
        {"the earlier form, then the writer's",
         head + per + "new m.l\t.m.l.old.h.1.2\t" + none + "\t13\t7\t1\t0\nend\n", true, false, true},
        {"a whole second of nanoseconds", stamped_new("13\t7\t1\t1000000000"), true, false, true},
        {"a size that is no number", stamped_new("13\t-7\t1\t0"), true, false, true},
        {"seconds with a plus", stamped_new("13\t7\t+1\t0"), true, false, true},
        {"seconds beyond any", stamped_new("13\t7\t99999999999999999999\t0"), true, false, true},
        {"a time of no file", head + "new m.l\t.m.l.old.h.1.2\t0\t0\t5\t0\t13\t7\t1\t0\nend\n", true, false,
         true},
        {"a new file recorded without its number", stamped_new("0\t7\t1\t0"), true, false, true},
        {"nine fields", head + "new m.l\t.m.l.old.h.1.2\t" + none + "\t13\t7\t1\nend\n", false, true, true},
        {"a target named twice", head + per + "new m.per\t.m.per.old.h.1.3\t0\t13\nend\n", true, false, true},
        {"a target named twice in another case", head + per + "old M.PER\tx\t11\t2\nend\n", true, false,
         true},
        {"two files whose names differ in case only",
         head + stamped + "gone M.PER\t.M.PER.old.h.1.2\t13\t101\t1700000000\t5\t" + none + "\nend\n", true,
         true, true},
        {"two spellings of one size and time, inode numbers made up per name",
         head + stamped + "gone M.PER\t.M.PER.old.h.1.2\t13\t100\t1700000000\t5\t" + none + "\nend\n", true,
         false, true},
        {"two spellings recorded by inode numbers only",
         head + per + "gone M.PER\t.M.PER.old.h.1.2\t13\t0\nend\n", true, false, true},
        {"an aside named twice", head + per + "old m.l\t.m.per.old.h.1.2\t1\t2\nend\n", true, false, true},
        {"text after the end", head + per + "end\nmore\n", true, false, true},
        {"a second model line", head + "model m.qx1\n" + per + "end\n", true, false, true},
        {"a second id line", head + "id h.1.2\n" + per + "end\n", true, false, true},
        {"an entry before the id line",
         "Quorvex file replacement journal\nmodel m.qx1\n" + per + "id h.1.2\nend\n", true, false, true},
        {"%00 in a name", head + "old m%00.per\tx\t1\t2\nend\n", true, false, true},
        {"a lone %", head + "old m%.per\tx\t1\t2\nend\n", true, false, true},
        {"a lowercase code", head + "old m%0a.per\tx\t1\t2\nend\n", true, false, true},
        {"% at the end of a name", head + "old m.per%\tx\t1\t2\nend\n", true, false, true},
        {"an inode that is no number", head + "old m.per\tx\t1\t-2\nend\n", true, false, true},
        {"a new file with an old inode", head + "new m.per\tx\t1\t2\nend\n", true, false, true},
        {"three fields", head + "old m.per\tx\t1\nend\n", false, true, true},
        {"no end", head + per, false, true, true},
    };
    for (const auto& row : rows) {
        const JournalContents c = parse_journal(row.text, "/f");
        EXPECT_EQ(c.readable, row.readable) << row.what;
        if (!row.readable) continue;
        EXPECT_EQ(c.ours, row.ours) << row.what;
        if (row.ours) {
            EXPECT_EQ(c.bound, row.bound) << row.what;
        }
    }
    const JournalContents c = parse_journal(rows[0].text, "/f");
    ASSERT_EQ(c.entries.size(), 3u);
    EXPECT_EQ(c.entries[0].target, fs::path("/f/m.per"));
    EXPECT_EQ(c.entries[0].old_file, (FileId{11, 100, 1700000000, 5}));
    EXPECT_EQ(c.entries[0].new_file, (FileId{12, 200, 1700000001, 999999999}));
    EXPECT_EQ(c.entries[1].new_file, (FileId{13, 7, -3, 0}));
    EXPECT_TRUE(c.entries[2].gone);
    EXPECT_FALSE(c.entries[2].numbers_only);
    // The earlier form is read as numbers only, and written again in that form.
    const JournalContents earlier = parse_journal(rows[1].text, "/f");
    ASSERT_EQ(earlier.entries.size(), 3u);
    EXPECT_EQ(earlier.entries[0].old_file, FileId{11});
    EXPECT_EQ(earlier.entries[0].new_file, FileId{12});
    EXPECT_TRUE(earlier.entries[0].numbers_only);

    // 200,000 entries: the one refused, or the one repeated, is the last read.
    std::string big = head;
    for (int i = 0; i < 200000; ++i)
        big += "old m.e" + std::to_string(i % 3 == 2 ? 0 : i) + "\t.m.e" + std::to_string(i) +
               ".old.h.1.2\t1\t2\n";
    big += "end\n";
    int read = 0;
    EXPECT_FALSE(parse_journal(big, "/f", [&](const JournalContents&, const JournalEntry&) {
                     return ++read < 2;
                 }).ours);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(parse_journal(big, "/f").entries.size(), 3u); // the third names m.e0 again
}

// The writer holds its journal's lock from before the journal has its name until after it is
// removed: another open description meets it at both ends.
TEST(ReplaceJournal, TheWritersLockIsHeldFromBeforeItsNameUntilAfterItsRemoval) {
    static fs::path folder;
    static std::vector<std::string> seen;
    TempDir dir;
    make_old(dir.path());
    folder = dir.path();
    seen.clear();
    Replace_Step_Hook = [](ChangeStep step) {
        // The journal before its naming (a temporary file of the model), and before its removal.
        for (const auto& e : fs::directory_iterator(folder)) {
            const auto w = parse_work_name(e.path().filename().string());
            const bool naming = step == ChangeStep::Rename && w && w->kind == WorkKind::Temporary &&
                                read_bytes(e.path()).starts_with("Quorvex file replacement journal");
            const bool removal = step == ChangeStep::Remove && w && w->kind == WorkKind::Journal;
            if (!naming && !removal) continue;
            const int fd = ::open(e.path().c_str(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const bool refused = ::fcntl(fd, F_OFD_SETLK, &lock) != 0 && errno == EAGAIN;
            ::close(fd);
            seen.push_back(std::string(naming ? "naming" : "removal") + (refused ? " locked" : " free"));
        }
        return 0;
    };
    replace_model(dir.path());
    Replace_Step_Hook = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"naming locked", "removal locked"}));
    EXPECT_EQ(tree_bytes(dir.path()), kNew);
}

// An old file that moved is put back only from where the entry of the name it took says that it
// waits, bound to that entry's new file: a journal whose moved file no such entry records is not
// ours, and every file it names stays as it is.
TEST(ReplaceRecovery, AMovedFileIsPutBackOnlyAsTheEntryOfItsNewNameRecordsIt) {
    const Change& c = kChanges[1];
    // Killed once the first file has moved: it waits under the temporary name of its new name.
    TempDir dir;
    make(dir.path(), c);
    ASSERT_TRUE(test::killed_at_step(2 + static_cast<int>(c.asides.size()) + 1, [&] { c.run(dir.path()); }));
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
    const std::string text = read_bytes(journal);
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
    ASSERT_EQ(fields.size(), 10u);
    std::string line = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i)
        line += "\t" + (i == 6 ? std::to_string(std::stoull(fields[i]) + 1) : fields[i]);
    write_bytes(journal, text.substr(0, at) + line + text.substr(end));
    const Tree stopped = tree_bytes(dir.path());
    const RecoveryReport report = recover_model_files(dir / "m.qx1");
    ASSERT_EQ(report.foreign.size(), 1u);
    EXPECT_EQ(report.foreign[0].journal, journal);
    EXPECT_EQ(tree_bytes(dir.path()), stopped);

    // The journal as it was puts every file back.
    write_bytes(journal, text);
    EXPECT_TRUE(recover_model_files(dir / "m.qx1").foreign.empty());
    EXPECT_EQ(tree_bytes(dir.path()), c.old_files);
}

// A recovery that fails at any one of its steps keeps what it could not put back with its journal
// (an old file that moved with the entry of the name it took), and the next opening puts back the
// rest.
TEST(ReplaceRecovery, ARecoveryThatFailsAStepLeavesTheRestToTheNextOpening) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        // Stopped after the first target has its new file.
        const int stop = 2 + static_cast<int>(c.asides.size()) + c.moved + 1;
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 50);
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
            EXPECT_TRUE(report.not_restored.empty()) << step;
            EXPECT_TRUE(report.foreign.empty()) << step;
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
                ASSERT_LT(change_step, 50);
                TempDir probe;
                make(probe.path(), c);
                if (!test::killed_at_step(
                        change_step, [&] { c.run(probe.path()); }, !links))
                    break;
                for (int step = 1;; ++step) {
                    ASSERT_LT(step, 50);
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
                    EXPECT_TRUE(report.not_restored.empty()) << "links " << links << ", change killed at "
                                                             << change_step << ", recovery at " << step;
                    if (!killed) break;
                }
            }
        }
    RecordProperty("recovery_kills", kills);
    EXPECT_GE(kills, 20);
}

} // namespace

using qx::test::call_at;
using qx::test::flushed_between;
using qx::test::recording;

namespace {

// A change is on the disk before its journal goes, and a whole-file write before it returns. The
// asides are on the disk before the first rename; a failed change's put-backs before its journal
// goes; recovery's put-backs, in the folder a link leads to as well, before the journal goes.
TEST(ReplaceTogether, EveryFolderIsFlushedAfterTheLastRenameAndBeforeTheJournalGoes) {
    TempDir dir;
    make_old(dir.path());
    std::vector<std::string> calls;
    recording = &calls;
    replace_model(dir.path());
    recording = nullptr;
    const std::ptrdiff_t last_rename = call_at(calls, "rename m.qx1", true),
                         removal = call_at(calls, "unlink .m.qx1.journal.");
    ASSERT_GE(last_rename, 0) << testing::PrintToString(calls);
    ASSERT_GT(removal, last_rename) << testing::PrintToString(calls);
    EXPECT_TRUE(flushed_between(calls, last_rename, removal)) << testing::PrintToString(calls);
    // Every aside is made, then flushed, before the first file is replaced.
    const std::ptrdiff_t last_link = call_at(calls, "link ", true),
                         first_rename = call_at(calls, "rename m.");
    ASSERT_GE(last_link, 0) << testing::PrintToString(calls);
    EXPECT_LT(last_link, first_rename) << testing::PrintToString(calls);
    EXPECT_TRUE(flushed_between(calls, last_link, first_rename)) << testing::PrintToString(calls);

    // A step that fails once some files are replaced: the put-backs are flushed before the
    // journal goes.
    for (const int step : {7, 8}) {
        TempDir failing;
        make_old(failing.path());
        calls.clear();
        {
            test::ChangeStepFaults fail(step);
            recording = &calls;
            EXPECT_EQ(error_of([&] { replace_model(failing.path()); }), 57); // EIO
            recording = nullptr;
        }
        EXPECT_EQ(tree_bytes(failing.path()), kOld) << step;
        const std::ptrdiff_t put_back = call_at(calls, "rename m.l", true),
                             gone = call_at(calls, "unlink .m.qx1.journal.");
        ASSERT_GT(put_back, call_at(calls, "rename m.l")) << step << testing::PrintToString(calls);
        EXPECT_TRUE(flushed_between(calls, put_back, gone)) << step << testing::PrintToString(calls);
    }

    // Recovery's undo of a file reached through a link into a subfolder flushes that subfolder.
    TempDir linked;
    fs::create_directory(linked / "sub");
    write_bytes(linked / "m.qx1", "model");
    write_bytes(linked / "sub" / "real.xy", "xy new");
    fs::create_symlink("sub/real.xy", linked / "m.xy");
    const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
    const fs::path aside = work_path(linked / "m.xy", WorkKind::Aside, id);
    write_bytes(aside, "xy older");
    {
        ReplaceJournal journal(linked / "m.qx1", id,
                               {{linked / "m.xy", aside, true, false, file_id_of(aside),
                                 file_id_of(linked / "sub" / "real.xy")}});
    }
    calls.clear();
    recording = &calls;
    const RecoveryReport report = recover_model_files(linked / "m.qx1");
    recording = nullptr;
    EXPECT_EQ(read_bytes(linked / "sub" / "real.xy"), "xy older");
    EXPECT_EQ(report.restored, std::vector<fs::path>{linked / "m.xy"});
    EXPECT_TRUE(flushed_between(calls, call_at(calls, "rename real.xy"),
                                call_at(calls, "unlink .m.qx1.journal."), "sub"))
        << testing::PrintToString(calls);

    for (const Writer& w : kWriters) {
        calls.clear();
        recording = &calls;
        w.write(dir / "m.l", std::string("by ") + w.name);
        recording = nullptr;
        const auto renamed = std::find(calls.begin(), calls.end(), "rename m.l");
        ASSERT_NE(renamed, calls.end()) << w.name;
        EXPECT_NE(std::find_if(renamed, calls.end(),
                               [](const std::string& c) { return c.starts_with("flush folder"); }),
                  calls.end())
            << w.name << ": " << testing::PrintToString(calls);
    }
}

// One change of a model runs at a time: while another change's journal is locked, a grouped
// replace refuses before anything moves; two started together never both go ahead.
TEST(ReplaceTogether, AChangeRefusesWhileAnotherChangeOfTheModelIsUnderWay) {
    TempDir dir;
    make_old(dir.path());
    const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
    const fs::path aside = work_path(dir / "m.xy", WorkKind::Aside, id);
    {
        ReplaceJournal journal(dir / "m.qx1", id,
                               {{dir / "m.xy", aside, true, false, file_id_of(dir / "m.xy"), FileId{1}}});
    }
    const fs::path journal = work_path(dir / "m.qx1", WorkKind::Journal, id);
    const int fd = ::open(journal.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    const Tree before = tree_bytes(dir.path());
    std::string text;
    try {
        replace_model(dir.path());
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 75);
        text = e.text();
    }
    EXPECT_EQ(text, "Another program is changing the files of this model: " + journal.string() + ".");
    EXPECT_EQ(tree_bytes(dir.path()), before);
    EXPECT_EQ(changes_under_way(dir / "m.qx1"), std::vector<fs::path>{journal});
    ::close(fd);
    EXPECT_TRUE(changes_under_way(dir / "m.qx1").empty());
    fs::remove(journal);

    // Two changes: this process passes its first look, then a second process names its journal,
    // looks, finds none and stops before its first move; this one names its own, looks again and
    // refuses. The second then ends its change.
    const auto r = test::run_two_changes_together(
        dir.path(),
        [&] {
            replace_files_together({{dir / "m.l", "l other"}}, dir / "m.qx1");
        },
        [&] { replace_model(dir.path()); });
    EXPECT_TRUE(r.first_error.starts_with("Another program is changing the files of this model: "))
        << r.first_error;
    EXPECT_TRUE(r.second_done);
    EXPECT_EQ(tree_bytes(dir.path()), kNew);
}

TEST(WorkNames, NamesOfThisFormOnlyAreRead) {
    const std::string id = new_work_id();
    EXPECT_NE(id, new_work_id()); // unique to each call
    const auto w = parse_work_name(work_path("/x/m.pol.bak", WorkKind::Temporary, id).filename().string());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->base, "m.pol.bak");
    EXPECT_EQ(w->kind, WorkKind::Temporary);
    EXPECT_EQ(w->host, work_host());
    EXPECT_EQ(w->pid, ::getpid());
    EXPECT_EQ(w->id, id);
    EXPECT_EQ(work_host().find('.'), std::string::npos);
    for (const char* other : {".m.per.qx123456", ".m.qx1.new.123.4", ".m.qx1.old.123.4", "m.per.tmp.h.1.2",
                              ".tmp.h.1.2", ".m.per.tmp.h.1.", ".m.per.tmp.h.x.2", ".m.per.bak.h.1.2"})
        EXPECT_FALSE(parse_work_name(other)) << other;
}

// A work name that would pass the 255 bytes of a file name is cut short, and still read as the
// work of its file: recovery and the cleaning of leftovers take it for the model's.
TEST(WorkNames, ALongNameIsShortenedToFitAndStillServesItsFile) {
    TempDir dir;
    const std::string stem(235, 'a'), dead_id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
    const std::string model = stem + ".qx1";
    for (const WorkKind kind : {WorkKind::Temporary, WorkKind::Staging, WorkKind::Aside, WorkKind::Journal}) {
        for (const std::string& name : {model, stem + ".per", stem + ".pol.bak", std::string("ghe.ini")}) {
            const fs::path p = work_path(dir / name, kind, new_work_id());
            const std::string file = p.filename().string();
            EXPECT_LE(file.size(), 255u) << file;
            const auto w = parse_work_name(file);
            ASSERT_TRUE(w) << file;
            EXPECT_EQ(w->kind, kind);
            EXPECT_TRUE(work_base_serves(w->base, name)) << file;
            EXPECT_TRUE(work_base_serves(w->base, fold_case(name))) << file; // without regard to case
            EXPECT_FALSE(work_base_serves(w->base, stem + ".por")) << file;
            EXPECT_FALSE(work_base_serves(w->base, std::string(234, 'a') + "b.per")) << file;
        }
    }
    // A model of that stem saves, and what a dead process left of it goes.
    write_bytes(dir / model, "model");
    replace_files_together({{dir / (stem + ".per"), "per"}, {dir / model, "new model"}}, dir / model);
    EXPECT_EQ(read_bytes(dir / model), "new model");
    const fs::path temp = work_path(dir / (stem + ".per"), WorkKind::Temporary, dead_id);
    const fs::path other = work_path(dir / (std::string(234, 'a') + "b.per"), WorkKind::Temporary, dead_id);
    write_bytes(temp, "left");
    write_bytes(other, "another model's");
    const fs::path aside = work_path(dir / (stem + ".per"), WorkKind::Aside, dead_id);
    write_bytes(aside, "aside of a change that was done");
    recover_model_files(dir / model);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(fs::exists(other));

    // A change killed at its fifth step (its ".per" in place) is undone through its shortened journal
    // and aside.
    const bool killed = test::killed_at_step(5, [&] {
        replace_files_together({{dir / (stem + ".per"), "newer per"}, {dir / model, "newer model"}},
                               dir / model);
    });
    EXPECT_TRUE(killed);
    EXPECT_EQ(read_bytes(dir / (stem + ".per")), "newer per");
    const RecoveryReport report = recover_model_files(dir / model);
    EXPECT_EQ(report.restored, std::vector<fs::path>{dir / (stem + ".per")});
    EXPECT_EQ(read_bytes(dir / (stem + ".per")), "per");
    EXPECT_EQ(
        tree_bytes(dir.path()),
        (Tree{{model, "new model"}, {stem + ".per", "per"}, {other.filename().string(), "another model's"}}));
}

} // namespace
