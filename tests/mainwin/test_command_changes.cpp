// Commands whose one answer writes several files of a model: each puts them in place as one
// change. A program killed before any step of the change leaves, at the next opening, every file
// of the command old or every file new; a failed change leaves every file as it was and the
// dialog or the editor open.

#include "command_changes_fixture.h"
#include "common/test_support.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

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

        const KillCounts n = kill_at_every_step(
            c, o, {[&](int step) { return prepared_copy(c, stem + std::to_string(step)); }});
        RecordProperty(std::string(c.name) + " kills", n.kills);
        std::printf("%s: %zu files, %d kills, %d old, %d new\n", c.name, o.changed.size(), n.kills,
                    n.old_seen, n.new_seen);
        EXPECT_GE(n.old_seen, 2);
        EXPECT_GE(n.new_seen, 1);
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

} // namespace
