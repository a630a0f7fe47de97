// The grid export ".grd" when the mesh-size editor is left with Yes: it shows the new grid at once,
// goes in place with ".xy" in the editing's one change (a program killed at any step of it leaves
// the two both old or both new), and a change that fails leaves it as it was.

#include "common/kill_loop.h"
#include "core/companion/grid_dimension.h"
#include "core/startup/model_recovery.h"
#include "core/startup/open_model.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "model_recovery_fixture.h"
#include "platform/change/steps.h"
#include "structure/grid_refinement.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace qx;
using qx::test::read_bytes;

namespace fs = std::filesystem;

namespace {

// The grid files of a model: ".xy" and ".grd".
using GridFiles = std::pair<std::string, std::string>;

// An editing of the mesh-size editor on the demo model (20 columns, 15 rows), left with Yes.
struct MeshEditing {
    const char* name;
    std::function<void()> edit; // run in the open editor
    const char* counts;         // the first line of ".grd" after the Yes
    std::int16_t columns;       // the columns after the Yes
};

const MeshEditing kEditings[] = {
    // The counts kept: the second column twice as wide.
    {"widths", [] { core::state().DELR(2) *= 2; }, " 15  20\r\n", 20},
    // Column 1 split in two: the refinement's change.
    {"refinement", [] { core::state().Refine_Col(1) = 2; }, " 15  21\r\n", 21},
};

void PrintTo(const MeshEditing& e, std::ostream* os) {
    *os << e.name;
}

struct GridExportLeave : test::ModelRecoveryTest, ::testing::WithParamInterface<MeshEditing> {
    void SetUp() override {
        ModelRecoveryTest::SetUp();
        mainwin::editor_stand_ins().Build_Grid_Refinement = [](bool showPanel) {
            return structure::Build_Grid_Refinement(showPanel);
        };
    }
    // Grid > Mesh Size, the editing, Leave Editor answered Yes, on the open model.
    void edit_and_leave() {
        w().click("grid_mesh_size");
        ASSERT_EQ(core::state().Editor_State, 0);
        GetParam().edit();
        ui_.answer(MsgAnswer::Yes);
        mainwin::File_Leave_Editor_Click();
    }
    std::string grd = "demo.grd"; // the export's name in the model's folder
    GridFiles grid_files(const fs::path& model) const {
        const fs::path folder = model.parent_path();
        return {read_bytes(folder / "demo.xy"), read_bytes(folder / grd)};
    }
    // What a program killed in a change left of it, undone or finished as the next opening does
    // before it reads anything (the opening itself writes ".grd" anew from ".xy").
    void recover(const fs::path& model) {
        core::Model_Opening opening(model.string(), "Open Model");
        ASSERT_FALSE(opening.refused());
        ASSERT_TRUE(core::Recover_Model_Files(model.string())) << testing::PrintToString(ui_.messages());
    }
    // The change steps of the Yes on a fresh copy of the demo model, recorded.
    std::vector<ChangeStep> steps_of_yes(const fs::path& model) {
        open(model);
        return test::change_steps([&] { edit_and_leave(); });
    }
};

// Yes puts the new grid into ".grd" at once: its counts, and the very bytes the next opening writes
// from ".xy" and the grid position of the model file (so the widths and the position are those
// the change put in place beside them).
TEST_P(GridExportLeave, YesWritesTheNewGridIntoTheExport) {
    const MeshEditing& e = GetParam();
    const fs::path model = demo_copy("yes");
    // An export of another spelling is replaced under its own name.
    fs::rename(model.parent_path() / "demo.grd", model.parent_path() / "Demo.GRD");
    grd = "Demo.GRD";
    open(model);
    const GridFiles before = grid_files(model);
    ASSERT_EQ(before.second.rfind(" 15  20\r\n", 0), 0u);
    ASSERT_NO_FATAL_FAILURE(edit_and_leave());
    ASSERT_EQ(core::state().Editor_State, -1);
    ASSERT_EQ(core::state().Model_Header.NCOL, e.columns);
    const GridFiles after = grid_files(model);
    EXPECT_NE(after.first, before.first);
    EXPECT_NE(after.second, before.second);
    EXPECT_EQ(after.second.rfind(e.counts, 0), 0u) << after.second.substr(0, 40);
    EXPECT_EQ(after.second, core::Grid_Export_Bytes());
    open(model);
    EXPECT_EQ(core::state().Model_Header.NCOL, e.columns);
    EXPECT_EQ(grid_files(model), after);
    EXPECT_FALSE(fs::exists(model.parent_path() / "demo.grd"));
}

// Killed (SIGKILL) before each step of the Yes's change, the program leaves ".xy" and ".grd" both
// as they were before the Yes or both as the Yes makes them, once what the kill left is undone or
// finished.
TEST_P(GridExportLeave, AKillAtAnyStepLeavesTheExportWithTheGridFile) {
    const fs::path old_ref = demo_copy("old_ref");
    open(old_ref);
    const GridFiles old_files = grid_files(old_ref); // as the killed program has them before its Yes
    const fs::path new_ref = demo_copy("new_ref");
    const std::size_t steps = steps_of_yes(new_ref).size();
    const GridFiles new_files = grid_files(new_ref);
    ASSERT_NE(old_files.first, new_files.first);
    ASSERT_NE(old_files.second, new_files.second);
    ASSERT_GE(steps, 4u);

    const test::KillCounts n = test::kill_at_every_step(
        old_files, new_files, {.most = 200}, [&](int step, test::KillRun<GridFiles>& r) {
            const fs::path model = demo_copy("kill" + std::to_string(step));
            r.killed = test::killed_at_step_after(
                step, [&] { open(model); }, [&] { edit_and_leave(); });
            ASSERT_NO_FATAL_FAILURE(recover(model));
            r.files = grid_files(model);
            if (!r.killed) {
                EXPECT_EQ(*r.files, new_files) << "not killed at step " << step;
            }
        });
    ASSERT_FALSE(HasFatalFailure());
    RecordProperty("steps", static_cast<int>(steps));
    RecordProperty("kills", n.kills);
    std::printf("%s: %zu steps, %d kills, %d old, %d new\n", GetParam().name, steps, n.kills, n.old_killed,
                n.new_killed);
    EXPECT_GE(n.kills, static_cast<int>(steps));
    EXPECT_GE(n.old_killed, 1);
    EXPECT_GE(n.new_killed, 1);
}

// A change that fails at its first step (the journal's) or at its last rename, every other file
// then in place, leaves ".xy" and ".grd" as they were, and the editor open; No then gives back the
// old grid, and its export.
TEST_P(GridExportLeave, AFailedChangeLeavesTheOldExport) {
    const std::vector<ChangeStep> steps = steps_of_yes(demo_copy("steps"));
    const int last_rename =
        static_cast<int>(std::find(steps.rbegin(), steps.rend(), ChangeStep::Rename).base() - steps.begin());
    ASSERT_GT(last_rename, 1);
    for (const int at : {1, last_rename}) {
        SCOPED_TRACE(at);
        const fs::path model = demo_copy("failed" + std::to_string(at));
        open(model);
        const GridFiles before = grid_files(model);
        {
            test::ChangeStepFaults full(at, ENOSPC);
            ASSERT_NO_FATAL_FAILURE(edit_and_leave());
        }
        auto& s = core::state();
        EXPECT_EQ(s.Editor_State, 0);
        EXPECT_EQ(grid_files(model), before);
        EXPECT_EQ(s.Model_Header.NCOL, 20);
        ui_.answer(MsgAnswer::No);
        mainwin::File_Leave_Editor_Click();
        EXPECT_EQ(s.Editor_State, -1);
        EXPECT_EQ(grid_files(model), before);
    }
}

INSTANTIATE_TEST_SUITE_P(MeshSize, GridExportLeave, ::testing::ValuesIn(kEditings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
