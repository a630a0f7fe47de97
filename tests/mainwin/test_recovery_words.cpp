// What the opening says of a record a stopped change left: the facts its words give (which file is
// missing, which state the files are of, what a name given to a hidden file holds), never a sentence
// that the next one takes back, and one notice for a save that no opening of its own can settle.

#include "common/test_support.h"
#include "core/startup/model_recovery.h"
#include "mainwin/staged_model.h"
#include "platform/change/replace_together.h"
#include "platform/change/steps.h"
#include "platform/work_names.h"
#include "recovery_journals_fixture.h"

#include <cstdlib>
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
using test::read_bytes;
using test::TempDir;
using test::write_bytes;

// Runs `change` in a program of a colleague (another settings folder, so another record key; with
// `host`, on that machine) killed just before its step `step`.
bool colleague_killed_at(int step, const fs::path& settings, const std::function<void()>& change,
                         const std::string& host = {}) {
    return test::killed_at_step(step, [&] {
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        if (!host.empty()) Work_Host_Override = host;
        change();
    });
}

// The messages shown that contain `text`.
std::vector<std::string> with(const std::vector<std::string>& messages, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& m : messages)
        if (m.find(text) != std::string::npos) out.push_back(m);
    return out;
}

// A colleague's change of two files of a model, stopped at a step the row chooses, then the opening
// of the model here answering the question about its record as the row says. The words say what is
// so: an earlier version in no file is never promised back by renaming; a file the change left as it
// was is never called the change's version of a model whole as before; the report of a put-back says
// what the kept and the newer names hold.
TEST_F(RecoveryJournals, TheWordsAboutARecordSayWhatIsSo) {
    // m.per is written with the bytes it holds: the change leaves it as it was.
    const Tree before = {{"m.qx1", "model old"}, {"m.l", "l old"}, {"m.xy", "xy old"}, {"m.per", "per old"}};
    const auto change = [](const fs::path& dir) {
        replace_files_together({{dir / "m.l", "l new"}, {dir / "m.xy", "xy new"}, {dir / "m.per", "per old"}},
                               dir / "m.qx1");
    };
    std::vector<ChangeStep> steps;
    {
        TempDir count;
        for (const auto& [name, bytes] : before)
            write_bytes(count / name, bytes);
        steps = test::change_steps([&] { change(count.path()); });
    }
    struct Row {
        const char* what;
        int step;
        MsgAnswer answer;
        std::function<void(const std::string& question, const std::vector<std::string>& said,
                           const fs::path& dir)>
            check;
    };
    const Row rows[] = {
        {"killed in its end, finished", test::end_begins(steps) + 1, MsgAnswer::Yes,
         [](const std::string& q, const std::vector<std::string>& said, const fs::path& dir) {
             EXPECT_NE(q.find("Its change had reached its end"), std::string::npos) << q;
             const auto report = with(said, "is finished, as you chose");
             ASSERT_EQ(report.size(), 1u) << testing::PrintToString(said);
             // The aside that went holds an earlier version that is in no file now: no renaming is
             // advised, and the words say why.
             EXPECT_FALSE(test::follow_renames(report[0]).advised) << report[0];
             EXPECT_NE(report[0].find("No renaming gives the model's files as they were before the change: the "
                                      "version from before the change of these files stands at no name (or at "
                                      "fewer names than the files that need it):\n" +
                                      (dir / "m.l").string()),
                       std::string::npos)
                 << report[0];
         }},
        {"killed once every file took its place, finished", test::end_begins(steps), MsgAnswer::No,
         [](const std::string& q, const std::vector<std::string>& said, const fs::path& dir) {
             EXPECT_NE(q.find("No finishes the change"), std::string::npos) << q;
             const auto report = with(said, "is finished, as you chose");
             ASSERT_EQ(report.size(), 1u) << testing::PrintToString(said);
             // Followed as written, the renames give the model as it was before the change, and
             // keep the change's versions.
             const test::FollowedRenames f = test::follow_renames(report[0]);
             ASSERT_TRUE(f.advised && f.before) << report[0];
             EXPECT_FALSE(f.failed()) << testing::PrintToString(f.done) << "\n" << report[0];
             EXPECT_EQ(read_bytes(dir / "m.l"), "l old");
             EXPECT_EQ(read_bytes(dir / "m.xy"), "xy old");
             EXPECT_EQ(read_bytes(dir / "m.per"), "per old");
             EXPECT_EQ(read_bytes(dir / "m.l.newer"), "l new");
             EXPECT_EQ(read_bytes(dir / "m.xy.newer"), "xy new");
         }},
        {"killed before a file took its place, nothing changed", test::nth_rename(steps, 2), MsgAnswer::No,
         [](const std::string& q, const std::vector<std::string>&, const fs::path&) {
             EXPECT_NE(q.find("The model's files are whole as they were before the change."),
                       std::string::npos)
                 << q;
             // m.per holds its one version, before and after: nothing of the change's.
             EXPECT_EQ(q.find("These files hold the change's version"), std::string::npos) << q;
         }},
        {"killed once m.l took its place, put back", test::nth_rename(steps, 3), MsgAnswer::Yes,
         [](const std::string& q, const std::vector<std::string>& said, const fs::path& dir) {
             EXPECT_NE(q.find("of two states"), std::string::npos) << q;
             const auto report = with(said, "Their earlier versions were put back");
             ASSERT_EQ(report.size(), 1u) << testing::PrintToString(said);
             EXPECT_NE(report[0].find((dir / "m.l").string() + " as " + (dir / "m.l.kept").string() +
                                      "\nThese hold the files as the change left them"),
                       std::string::npos)
                 << report[0];
             EXPECT_EQ(read_bytes(dir / "m.l.kept"), "l new");
             // Followed as written, the renames give the files as the change left them: the kept
             // file and the newer one alike, every earlier version kept.
             const test::FollowedRenames f = test::follow_renames(report[0]);
             ASSERT_TRUE(f.advised && !f.before) << report[0];
             EXPECT_FALSE(f.failed()) << testing::PrintToString(f.done) << "\n" << report[0];
             EXPECT_EQ(read_bytes(dir / "m.l"), "l new");
             EXPECT_EQ(read_bytes(dir / "m.xy"), "xy new");
             EXPECT_EQ(read_bytes(dir / "m.l.earlier"), "l old");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_GT(row.step, 1);
        TempDir dir, colleague;
        for (const auto& [name, bytes] : before)
            write_bytes(dir / name, bytes);
        ASSERT_TRUE(colleague_killed_at(row.step, colleague / "config", [&] { change(dir.path()); }));
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(row.answer);
        {
            core::Recovery_Messages_Once once;
            core::Recover_Model_Files((dir / "m.qx1").string());
        }
        std::string question;
        for (const auto& c : ui_.calls)
            if (c.kind == "message" && c.buttons != MsgButtons::OK) question = c.text;
        ASSERT_NE(question, "") << testing::PrintToString(ui_.messages());
        row.check(question, ui_.messages(), dir.path());
    }
}

// A save of a new model (the staged commit of Save As, New Model or Import) by a colleague on another
// machine, received with the folder, cut short before its model file took its place. Opened there, the
// question about the colleague's record answered Yes: its staged files get names of their own and its staging
// folder goes, so no later word of the same opening names it as a sign of a mix. Opened as another model of
// the folder: the save is named with the files of it that stand, as no opening of its own model can settle
// it.
TEST_F(RecoveryJournals, ACutSaveOfAColleagueIsNamedAndSettledWithoutItsStagingFolder) {
    const auto save = [](const fs::path& dir) {
        mainwin::Staged_Model staged(dir / "c.qx1");
        for (const char* name : {"c.qx1", "c.typ", "c.per"})
            write_bytes(staged.staged_model().parent_path() / name, std::string("new ") + name);
        staged.commit({});
    };
    std::vector<ChangeStep> steps;
    {
        TempDir count;
        write_bytes(count / "m.qx1", "model");
        steps = test::change_steps([&] { save(count.path()); });
    }
    // Killed before its last rename: the model file is the last to take its place.
    int last_rename = 0;
    for (int n = 1; test::nth_rename(steps, n) > 0; ++n)
        last_rename = test::nth_rename(steps, n);
    ASSERT_GT(last_rename, 0);
    for (const bool opened_there : {false, true}) {
        SCOPED_TRACE(opened_there ? "its own model opened" : "another model of the folder opened");
        TempDir dir, colleague;
        write_bytes(dir / "m.qx1", "model");
        ASSERT_TRUE(colleague_killed_at(
            last_rename, colleague / "config", [&] { save(dir.path()); }, "colleagues_host"));
        ASSERT_FALSE(fs::exists(dir / "c.qx1"));
        ASSERT_TRUE(fs::exists(dir / "c.typ"));
        const fs::path staging = entry_of(dir.path(), ".c.qx1.new.");
        ASSERT_FALSE(staging.empty());
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(MsgAnswer::Yes);
        {
            core::Recovery_Messages_Once once;
            core::Recover_Model_Files((dir / (opened_there ? "c.qx1" : "m.qx1")).string());
        }
        const std::vector<std::string> said = ui_.messages();
        if (!opened_there) {
            const auto named = with(said, "of a save of the model " + (dir / "c.qx1").string());
            ASSERT_EQ(named.size(), 1u) << testing::PrintToString(said);
            EXPECT_NE(named[0].find("they may be only part of it:"), std::string::npos) << named[0];
            EXPECT_NE(named[0].find((dir / "c.typ").string()), std::string::npos) << named[0];
            EXPECT_TRUE(fs::exists(staging));
            continue;
        }
        EXPECT_FALSE(fs::exists(staging)) << "the staging folder stays";
        EXPECT_EQ(with(said, "may be of two states").size(), 0u) << testing::PrintToString(said);
        EXPECT_EQ(with(said, "of a save of the model").size(), 0u) << testing::PrintToString(said);
        EXPECT_EQ(read_bytes(dir / "c.qx1.newer"), "new c.qx1");
    }
}

} // namespace

namespace {

// A colleague's change that writes one file of a model and removes another, stopped once both are
// done and before its end: the question names the removed file as gone, never as holding the
// change's version, and calls the model whole as the change left it.
TEST_F(RecoveryJournals, AFileTheChangeRemovesIsNamedGone) {
    TempDir dir, colleague;
    for (const auto& [name, bytes] : Tree{{"m.qx1", "model old"}, {"m.l", "l old"}, {"m.xy", "xy old"}})
        write_bytes(dir / name, bytes);
    const auto change = [](const fs::path& d) {
        replace_files_together({{d / "m.l", "l new"}}, {}, d / "m.qx1", {}, {}, {d / "m.xy"});
    };
    std::vector<ChangeStep> steps;
    {
        TempDir count;
        for (const auto& [name, bytes] : Tree{{"m.qx1", "model old"}, {"m.l", "l old"}, {"m.xy", "xy old"}})
            write_bytes(count / name, bytes);
        steps = test::change_steps([&] { change(count.path()); });
    }
    ASSERT_TRUE(colleague_killed_at(test::end_begins(steps), colleague / "config", [&] { change(dir.path()); }));
    ASSERT_FALSE(fs::exists(dir / "m.xy"));
    ui_.answers.clear();
    ui_.calls.clear();
    {
        core::Recovery_Messages_Once once;
        core::Recover_Model_Files((dir / "m.qx1").string());
    }
    std::string question;
    for (const auto& c : ui_.calls)
        if (c.kind == "message" && c.buttons != MsgButtons::OK) question = c.text;
    ASSERT_NE(question, "") << testing::PrintToString(ui_.messages());
    EXPECT_NE(question.find("The model's files are whole as the change left them."), std::string::npos) << question;
    EXPECT_NE(question.find("These files, which the change removes, are gone:\n" + (dir / "m.xy").string()),
              std::string::npos)
        << question;
    const std::size_t holds = question.find("These files hold the change's version:");
    ASSERT_NE(holds, std::string::npos) << question;
    const std::string held = question.substr(holds, question.find("\nThese", holds + 1) - holds);
    EXPECT_EQ(held.find("m.xy"), std::string::npos) << question;
    EXPECT_NE(held.find("m.l"), std::string::npos) << question;
}

} // namespace
