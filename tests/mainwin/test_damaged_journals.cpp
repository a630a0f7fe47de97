// What File > Open Model does with the journal of a change a crash stopped that was damaged since,
// or whose aside went missing, and with one whose change moved nothing.

#include "common/kill_loop.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/state/state.h"
#include "platform/work_names.h"
#include "recovery_journals_fixture.h"

#include <algorithm>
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
using test::kNotOpened;
using test::kNotThisModels;
using test::read_bytes;
using test::tree_bytes;
using test::write_bytes;

constexpr const char* kNotPutBack = "A change to the files of this model was interrupted, and the earlier";

// A journal that a crash left and that was then damaged no longer carries the code this program
// gave it: it decides nothing. Asked about, its default changes nothing and, as what its files hold
// cannot be told while it left hidden files, opens nothing; the question names the record and every
// file it left, and the files it left go only with the record.
TEST_F(RecoveryJournals, ADamagedJournalDecidesNothingAndNamesWhatItLeft) {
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
         [](const std::string& t) { return t.substr(0, t.find("\nend\n")) + "\nmove copy.per\tx\nend\n"; }},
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
        const Tree before = without_locks(tree_bytes(folder)), hidden = hidden_tree(folder);
        EXPECT_FALSE(entry_of(folder, ".copy.qx1.new.").empty()); // the staging folder of the id

        open(folder / "copy.qx1");
        // Every file there was stays byte for byte (the opening adds the files a model lacks).
        const Tree after = tree_bytes(folder);
        for (const auto& [name, bytes] : before) {
            ASSERT_TRUE(after.contains(name)) << name;
            EXPECT_EQ(after.at(name), bytes) << name;
        }
        // Its change left hidden files, and which of the files it changed cannot be told: the
        // default opens nothing.
        EXPECT_NE(core::state().Model_Path_Name, (folder / "copy.qx1").string());
        EXPECT_EQ(messages_with(test::kRecovered), 0);
        const auto said = ui_.messages();
        ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
        // Asked about once, the default changing nothing; the hidden files it left are named as
        // what they are, and no word invites their removal.
        const std::string& text = said.front();
        EXPECT_TRUE(text.starts_with("A change of the files of " + (folder / "copy.qx1").string() +
                                     " was not finished"))
            << text;
        EXPECT_NE(
            text.find("; its record " + journal.string() + " was not written by this program under your key"),
            std::string::npos)
            << text;
        for (const auto& [name, bytes] : hidden)
            if (name.find('/') == std::string::npos && name != journal.filename().string() &&
                parse_work_name(name)->kind == WorkKind::Aside) {
                EXPECT_NE(text.find("\n" + (folder / name).string() + "\n"), std::string::npos)
                    << name << "\n"
                    << text;
            }
        EXPECT_EQ(text.find("Removing"), std::string::npos) << text;
        // The record removed by hand all the same: its journal's absence proves nothing of its
        // change, so the next opening keeps every hidden file it left, named once; nothing is lost.
        test::VersionCensus census(folder);
        fs::remove(journal);
        open(folder / "copy.qx1");
        EXPECT_EQ(core::state().Model_Path_Name, (folder / "copy.qx1").string());
        // (An aside whose bytes stand at its file goes: that loses nothing.)
        EXPECT_EQ(census.lost(folder), "");
        EXPECT_EQ(
            messages_with("Changes of the files of this model left hidden files that may hold the only copy "
                          "of a version; they are kept:"),
            1)
            << testing::PrintToString(ui_.messages());
    }

    // With no aside of its id, a damaged journal is named all the same: it proves no writer, and
    // only the user removes it.
    const fs::path folder = models / "damaged_alone";
    copy_demo(folder);
    const fs::path journal =
        folder / (".demo.qx1.journal." + work_host() + "." + std::to_string(test::dead_pid()) + ".3");
    write_bytes(journal, "Quorvex file replacement journal\nmodel demo.qx1\n");
    open(folder / "demo.qx1");
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_EQ(core::state().Model_Path_Name, (folder / "demo.qx1").string());
    EXPECT_EQ(
        messages_with("A change of the files of " + (folder / "demo.qx1").string() + " was not finished"), 1)
        << testing::PrintToString(ui_.messages());
}

// An old file whose aside is missing is never reported as put back; a file that goes with no new
// one in its place, and whose turn never came, is not missing.
TEST_F(RecoveryJournals, AMissingOldFileIsNamedAsNotPutBack) {
    const fs::path root = models / "missing", folder = root / "new";
    make_demo_models(root);
    kill_save_as_half_way(root);
    fs::remove(aside_of(folder, "copy.per"));
    const Tree stopped = without_locks(tree_bytes(folder));
    // Its way back cannot give the model whole: no put-back is offered or taken. The refusal says
    // which file's earlier version is in no file and offers to keep the files as they stand; the
    // default changes nothing and opens nothing.
    open(folder / "copy.qx1");
    EXPECT_NE(core::state().Model_Path_Name, (folder / "copy.qx1").string());
    EXPECT_EQ(messages_with(test::kSaveRecovered + (folder / "copy.qx1").string() +
                            " (Save As, New Model or Import) was interrupted; its files were taken back"),
              0);
    std::string asked;
    for (const auto& c : ui_.calls)
        if (c.kind == "message" && c.text.find("Keep the files as they stand?") != std::string::npos) {
            asked = c.text;
            EXPECT_EQ(c.buttons, MsgButtons::YesNo);
            EXPECT_EQ(c.default_button, 2) << "No changes nothing";
        }
    ASSERT_NE(asked, "") << testing::PrintToString(ui_.messages());
    EXPECT_NE(asked.find("the earlier versions of these files are in no file:\n" + (folder / "copy.per").string()),
              std::string::npos)
        << asked;
    EXPECT_NE(asked.find("The model's files are of two states"), std::string::npos) << asked;
    EXPECT_EQ(without_locks(tree_bytes(folder)), stopped);
    // Yes: the model opens as its files stand; the record goes and the earlier versions its asides
    // kept get names of their own.
    test::VersionCensus census(folder);
    ui_.answers.clear();
    ui_.calls.clear();
    ui_.answer((folder / "copy.qx1").string());
    ui_.answer(MsgAnswer::Yes);
    w().click("file_open_model");
    EXPECT_EQ(core::state().Model_Path_Name, (folder / "copy.qx1").string()) << testing::PrintToString(ui_.messages());
    EXPECT_EQ(census.lost(folder), "");
    EXPECT_TRUE(entry_of(folder, ".copy.qx1.journal.").empty());
    for (const char* ext : {".grd", ".mco"})
        EXPECT_TRUE(read_bytes(folder / ("copy" + std::string(ext) + ".earlier")).starts_with(std::string("older copy") + ext))
            << ext;
    const auto said = ui_.messages();
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& m) {
                                return m.find(" are kept as they stand, and the record of the change that was not "
                                              "finished is removed") != std::string::npos;
                            }),
              1)
        << testing::PrintToString(said);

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
    const test::KillCounts n =
        test::kill_at_every_step(older, newer, {.most = 60}, [&](int step, test::KillRun<Tree>& r) {
            const fs::path run = models / ("spelling" + std::to_string(step));
            spelled(run);
            r.killed = test::killed_at_step(step, [&] { save(run); });
            r.files = opened(run);
            EXPECT_EQ(messages_with(kNotPutBack), 0) << step;
        });
    EXPECT_GE(n.old_seen, 6);
    EXPECT_GE(n.new_seen, 2);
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

} // namespace
