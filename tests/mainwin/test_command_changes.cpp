// Commands whose one answer writes several files of a model: each puts them in place as one
// change. A program killed before any step of the change leaves, at the next opening, every file
// of the command old or every file new; a failed change leaves every file as it was and the
// dialog or the editor open.

#include "command_changes_fixture.h"
#include "common/ghe_example.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "other_user.h"
#include "platform/change/steps.h"
#include "platform/change_names.h"
#include "platform/work_names.h"

#include <QDialog>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace qx;
using qx::test::Command;
using qx::test::CommandChanges;
using qx::test::differing;
using qx::test::kCommands;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

TEST_F(CommandChanges, AKilledCommandLeavesItsFilesAllOldOrAllNew) {
    int row = 0;
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.name);
        // The folders of each row: the row's number keeps rows of the same start apart.
        const std::string stem = std::to_string(++row) + std::string(c.name).substr(0, 6);
        const Outcomes o = outcomes(c, stem);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GE(o.changed.size(), c.files);
        for (const std::string& f : c.changes)
            EXPECT_NE(std::find(o.changed.begin(), o.changed.end(), f), o.changed.end()) << f;

        // A failed change: every file as it was, the settings too, and the dialog open.
        {
            const fs::path model = prepared_copy(c, stem + "_fail");
            open(model);
            const Tree before = files_of(model);
            {
                test::ChangeStepFaults fault(3);
                run(c);
            }
            // A command without a dialog has none to leave open; an editor stays open.
            EXPECT_EQ(left_open, c.edit || *c.ok != '\0');
            if (c.edit) {
                EXPECT_EQ(differing(opened(model), o.old_files), "");
            } else {
                EXPECT_EQ(differing(files_of(model), before), "");
                EXPECT_EQ(core::Data_Status(1, 2), 0);
            }
        }

        // Where the change's end begins: its removals after its last rename.
        const fs::path counted = prepared_copy(c, stem + "_steps");
        open(counted);
        const int end = test::end_begins(test::change_steps([&] { run(c); }));
        ASSERT_GT(end, 1);
        const KillCounts n = kill_at_every_step(
            c, o,
            {.model = [&](int step) { return prepared_copy(c, stem + std::to_string(step)); },
             .end_begins = end});
        RecordProperty(std::string(c.name) + " kills", n.kills);
        std::printf("%s: %zu files, %d kills, %d old, %d new, %d within its end\n", c.name, o.changed.size(),
                    n.kills, n.old_seen, n.new_seen, n.in_the_end);
        EXPECT_GE(n.old_seen, 2);
        EXPECT_GE(n.new_seen, 1);
        EXPECT_GE(n.in_the_end, 1);
    }
}

// A zone map whose arrays cannot be built is not saved: Yes says why, with the build's own text,
// and keeps the editor open with the zones, the arrays and the model file as they were.
TEST_F(CommandChanges, AZoneMapWhoseArraysCannotBeBuiltStaysInTheEditor) {
    const fs::path demo = demo_copy("unbuilt");
    const fs::path folder = demo.parent_path();
    const std::string mco = read_bytes(folder / "demo.mco");
    write_bytes(folder / "demo.mco", mco.substr(0, mco.find("\r\nPerm"))); // no permeability line
    open(demo);
    const Tree before = files_of(demo);
    w().click("mnuChemistryMineral");
    auto& s = core::state();
    s.Layer_Data(1, 1, 1) = s.Layer_Data(1, 1, 1) == 2 ? 1 : 2;
    ui_.calls.clear();
    ui_.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    mainwin::File_Leave_Editor_Click();
    EXPECT_EQ(s.Editor_State, 1); // still open
    ASSERT_EQ(ui_.messages().size(), 2u);
    EXPECT_EQ(ui_.messages()[1].rfind("The values of Property Zones were not saved: ", 0), 0u)
        << ui_.messages()[1];
    EXPECT_NE(ui_.messages()[1].find("has no line 3 (Perm)."), std::string::npos) << ui_.messages()[1];
    for (const char* name : {"demo.per", "demo.por", "demo.mco", "demo.qx1"})
        EXPECT_EQ(read_bytes(folder / name), before.at(name)) << name;
    EXPECT_EQ(leftovers(files_of(demo)), ""); // no array built for the change is left
    ui_.answer(MsgAnswer::No);
    mainwin::File_Leave_Editor_Click();
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(read_bytes(folder / "demo.mds"), before.at("demo.mds"));
}

// The files of the model `model_name` in `t` (no work file, lock or log, no visible name a version
// was given).
std::map<std::string, std::string> stem_files(const std::map<std::string, std::string>& t,
                                              const std::string& model_name) {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : t)
        if (name.find('/') == std::string::npos && stem_file_name(name, model_name)) files[name] = bytes;
    return files;
}

// A change killed once files of it are in place, then files of it saved by another change before
// the model is opened again: another model of the folder saves the shared ghe.ini over what the
// killed Time > Stress Periods of an exchanger model put there, or another program of the user
// (its records under a key of its own, so that the killed change's record is not its to settle)
// saves Time > Stress Periods over a Layer Type killed after its last rename. The next opening is
// not refused and puts no earlier version over the save: a shared file saved since stays as it
// was saved, its earlier version at <file>.kept, the model's own files settled all old or all new;
// the model's own files saved since keep the whole model as that save left it, the change's
// earlier versions at <file>.earlier. No hidden file stays, and no version is lost but the new
// ones of the killed change it takes back.
TEST_F(CommandChanges, AKilledChangeWhoseFilesWereSavedSinceKeepsTheSave) {
    const Command& periods = test::command_named("exchanger periods");
    const Command& layer = test::command_named("layer type");
    const Command& stress = test::command_named("stress periods");
    // The exchanger periods of the folder's other model, with rows and a total time of its own.
    const auto other_periods = [&](const fs::path& other, std::array<const char*, 3> row, const char* total) {
        Command c = periods;
        c.fill = [row, total](QDialog& d) {
            test::type_period_rows(d, {row});
            d.findChild<QLineEdit*>("txtTotalTime")->setText(total);
        };
        open(other);
        run(c);
        EXPECT_FALSE(left_open);
    };
    struct Row {
        const char* what;
        const Command& killed;
        // Gets the folder ready (beside the model), before the model's files are taken as old.
        std::function<void(const fs::path& model)> prepare;
        // The step of the change before which its program is killed (after `open` in the child);
        // given the model file, a look that holds there.
        std::function<std::function<bool()>(const fs::path& model)> kill_when;
        std::function<void(const fs::path& model)> save_since;
        // The file saved since is one the models of the folder share: the change is taken back,
        // its new versions dropped by right.
        bool shared;
    };
    const std::string ghe_before = "ghe.ini of the folder's other model, first";
    const std::vector<Row> rows = {
        {"an exchanger's periods killed after ghe.ini's rename, then another model saves ghe.ini", periods,
         [&](const fs::path& model) {
             const fs::path folder = model.parent_path(), other = folder / "other.qx1";
             copy_demo(folder, "other");
             fs::copy_file(model, other, fs::copy_options::overwrite_existing);
             fs::copy_file(folder / "demo.ghe", folder / "other.ghe");
             other_periods(other, {"12", "3", "5"}, "6");
         },
         [&](const fs::path& model) -> std::function<bool()> {
             const std::string before = read_bytes(model.parent_path() / "ghe.ini");
             return [ini = model.parent_path() / "ghe.ini", before] { return read_bytes(ini) != before; };
         },
         [&](const fs::path& model) {
             other_periods(model.parent_path() / "other.qx1", {"48", "1.5", "20"}, "24");
         },
         true},
        {"a Layer Type killed after its last rename, then another program saves Time > Stress Periods", layer,
         [](const fs::path&) {},
         [&](const fs::path&) -> std::function<bool()> {
             // Killed as its end begins: every file in place, every aside standing.
             const fs::path counted = prepared_copy(layer, "counted");
             open(counted);
             const int end = test::end_begins(test::change_steps([&] { run(layer); }));
             EXPECT_GT(end, 1);
             return [end, n = 0]() mutable { return ++n == end; };
         },
         [&](const fs::path& model) {
             // The same user's program with settings, and so a key, of its own: the record is not
             // its program's, and its question's default changes nothing.
             const test::Facts f = test::as_user({::geteuid(), ::getegid()}, [&](test::Facts& f) {
                 open(model);
                 f["opened"] = core::state().Model_Path_Name;
                 f["messages"] = test::joined(ui_.messages());
                 run(stress);
                 f["left open"] = left_open ? "yes" : "no";
             });
             ASSERT_EQ(f.count("child") + f.count("raised"), 0u) << testing::PrintToString(f);
             EXPECT_EQ(f.at("opened"), model.string()) << f.at("messages");
             EXPECT_EQ(f.at("left open"), "no");
         },
         false},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const fs::path model = prepared_copy(row.killed, "since" + std::to_string(r)),
                       folder = model.parent_path();
        row.prepare(model);
        if (HasFatalFailure()) return;
        const Tree old_model = stem_files(opened(model), "demo.qx1");
        const std::string old_ghe = fs::exists(folder / "ghe.ini") ? read_bytes(folder / "ghe.ini") : "";
        const std::function<bool()> at = row.kill_when(model);
        open(prepared_copy(row.killed, "away" + std::to_string(r))); // the model's lock let go
        bool armed = false;
        ASSERT_TRUE(test::killed_when([&] { return armed && at(); },
                                      [&] {
                                          open(model);
                                          armed = true;
                                          run(row.killed);
                                      }));
        const fs::path journal = entry_of(folder, ".demo.qx1.journal.");
        ASSERT_FALSE(journal.empty());
        const std::string id = parse_work_name(journal.filename().string())->id;
        const Tree killed = without_locks(test::tree_bytes(folder));
        // The versions the change was to put in place: those it placed, and its temporaries.
        std::vector<std::string> change_new;
        for (const auto& [name, bytes] : stem_files(killed, "demo.qx1"))
            if (!old_model.contains(name) || old_model.at(name) != bytes) change_new.push_back(bytes);
        for (const auto& [name, bytes] : killed) {
            const auto w = parse_work_name(name);
            if (w && w->id == id && w->kind == WorkKind::Temporary) change_new.push_back(bytes);
        }
        if (row.shared) {
            ASSERT_NE(killed.at("ghe.ini"), old_ghe);
        }

        row.save_since(model);
        if (HasFatalFailure()) return;
        const Tree saved = without_locks(test::tree_bytes(folder));
        ASSERT_TRUE(saved.contains(journal.filename().string()));
        test::VersionCensus census(folder);
        if (row.shared)
            for (const std::string& bytes : change_new)
                census.allow(bytes);

        const Tree got = opened(model);
        std::string said;
        for (const std::string& m : ui_.messages())
            said += m + "\n\n";
        EXPECT_FALSE(opening_refused(model)) << said;
        EXPECT_EQ(hidden_tree(folder), Tree{}) << said;
        EXPECT_EQ(census.lost(folder), "") << said;
        if (row.shared) {
            // ghe.ini as the other model saved it, its earlier version beside it; the model's own
            // files settled whole.
            EXPECT_EQ(read_bytes(folder / "ghe.ini"), saved.at("ghe.ini"));
            EXPECT_NE(saved.at("ghe.ini"), killed.at("ghe.ini"));
            EXPECT_EQ(got.count("ghe.ini.kept") ? got.at("ghe.ini.kept") : "", old_ghe) << said;
            EXPECT_NE(said.find((folder / "ghe.ini").string() +
                                " was saved by another change since and is kept as it was saved; its earlier "
                                "version is in " +
                                (folder / "ghe.ini.kept").string() + "."),
                      std::string::npos)
                << said;
            const Tree own = stem_files(got, "demo.qx1");
            EXPECT_TRUE(own == old_model || own == stem_files(killed, "demo.qx1"))
                << "a mix:" << differing(own, old_model) << "\n"
                << said;
            EXPECT_EQ(stem_files(got, "other.qx1"), stem_files(saved, "other.qx1"));
        } else {
            // The model as the other program saved it; the change's earlier versions visible.
            EXPECT_EQ(differing(stem_files(got, "demo.qx1"), stem_files(saved, "demo.qx1")), "") << said;
            EXPECT_NE(
                said.find("A change to the files of this model was interrupted, and these files of it were "
                          "saved since; the model stays as they were saved:\n" +
                          (folder / "demo.qx1").string()),
                std::string::npos)
                << said;
            for (const auto& [name, bytes] : old_model)
                if (killed.at(name) != bytes) {
                    EXPECT_EQ(got.count(name + ".earlier") ? got.at(name + ".earlier") : "", bytes)
                        << name << "\n"
                        << said;
                }
        }
        // Opened again: nothing more to say.
        opened(model);
        EXPECT_EQ(ui_.messages(), std::vector<std::string>{});
    }
}

// A command whose change another program settled while the change was ending (an opening on
// another machine, on the user's word that this program had ended, put its earlier versions back and
// removed its journal; here a hand does it as the end begins): the command's own trap says, in the
// change's words, that another program settled it, and the model's files stay as put back. Every
// later command that writes the model says the same and writes nothing, until the model is opened
// again; then the command goes ahead.
TEST_F(CommandChanges, ACommandWhoseChangeAnotherProgramSettledSaysSoAndWritesNoMore) {
    const Command& layer = test::command_named("layer type");
    const fs::path model = prepared_copy(layer, "settled");
    static fs::path folder;
    folder = model.parent_path();
    const Tree before = files_of(model);
    open(model);
    ASSERT_EQ(core::state().Model_Path_Name, model.string());
    struct Unhook {
        ~Unhook() { Replace_Step_Hook = nullptr; }
    } unhook;
    // At the first removal of the change's end, its earlier versions go back to their names and its
    // journal goes.
    Replace_Step_Hook = [](ChangeStep step) {
        if (step != ChangeStep::Remove) return 0;
        Replace_Step_Hook = nullptr;
        for (const auto& e : fs::directory_iterator(folder))
            if (const auto w = parse_work_name(e.path().filename().string())) {
                if (w->kind == WorkKind::Aside) fs::rename(e.path(), folder / w->base);
                if (w->kind == WorkKind::Journal) fs::remove(e.path());
            }
        return 0;
    };
    const std::string words = "The change of the files of " + model.string() +
                              " was settled by another program; open the model again.";
    for (const char* what : {"the command whose change was settled", "the next command"}) {
        SCOPED_TRACE(what);
        ui_.calls.clear();
        run(layer);
        EXPECT_TRUE(left_open);
        EXPECT_EQ(said(words), 1) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(differing(files_of(model), before), "");
    }
    EXPECT_EQ(Replace_Step_Hook, nullptr) << "the change's end was not reached";
    // Opened again, the command goes ahead.
    open(model);
    run(layer);
    EXPECT_FALSE(left_open);
    EXPECT_EQ(said(words), 0) << testing::PrintToString(ui_.messages());
    EXPECT_NE(files_of(model), before);
}

} // namespace
