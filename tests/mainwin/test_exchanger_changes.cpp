// The changes that make an exchanger model's grid: the refinement of a grid whose mesh is not yet
// defined, and the design dialog's OK. A program stopped at any step of them leaves the model whole,
// as it was or as changed.

#include "command_changes_fixture.h"
#include "common/ghe_example.h"
#include "common/test_support.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "structure/grid_refinement.h"
#include "writer/ghe_generator.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace qx;
using qx::test::CommandChanges;
using qx::test::differing;
using qx::test::make_exchanger;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

// An exchanger model on a refined grid: the refinement's change puts the grid in place with the
// mesh still undefined, and a change of its own builds the model on it and defines the mesh. A
// program stopped anywhere leaves the mesh defined only beside the built model, and a builder
// that refuses leaves it undefined: either way the next confirmed exit builds the model.
TEST_F(CommandChanges, TheMeshOfARefinedExchangerIsDefinedOnlyWithItsModel) {
    const auto refine = [&](const fs::path& model) {
        open(model);
        mainwin::editor_stand_ins().Read_Ghe_Model = [] { return writer::Read_Ghe_Model(); };
        // The real refinement, whatever an earlier test of this program left in its place.
        mainwin::editor_stand_ins().Build_Grid_Refinement = [](bool showPanel) {
            return structure::Build_Grid_Refinement(showPanel);
        };
        tick("grid_mesh_size");
        click("grid_mesh_size");
        ASSERT_EQ(core::state().Editor_State, 0);
        core::state().Refine_Col(1) = 2;
        answer(MsgAnswer::Yes);
        mainwin::File_Leave_Editor_Click();
    };
    const auto exchanger = [&](const std::string& name) {
        const fs::path model = demo_copy(name);
        make_exchanger(model);
        return model;
    };
    // The model's files after an opening, without the refinement's scratch file (read by nothing).
    const auto opened_model = [&](const fs::path& model) {
        Tree t = opened(model);
        t.erase("demo.ccc");
        return t;
    };
    const fs::path whole = exchanger("ghe_whole");
    const std::string old_xy = read_bytes(whole.parent_path() / "demo.xy");
    refine(whole);
    const Tree built = opened_model(whole);
    ASSERT_EQ(core::Data_Status(2, 3), 2);
    ASSERT_NE(built.at("demo.xy"), old_xy);

    // Killed at every step from the moment the refined widths reach the disk.
    int undefined = 0; // kills that left the refined grid with the mesh undefined
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 200);
        const fs::path model = exchanger("ghe_" + std::to_string(k));
        const fs::path xy = model.parent_path() / "demo.xy";
        int after = 0;
        const bool killed = test::killed_when([&] { return read_bytes(xy) != old_xy && ++after == k; },
                                              [&] { refine(model); });
        const Tree got = opened_model(model);
        EXPECT_EQ(leftovers(files_of(model)), "") << k;
        if (core::Data_Status(2, 3) == 2) {
            EXPECT_EQ(differing(got, built), "") << "killed at step " << k << " after the widths";
        } else {
            // The refinement in place (the refined grid with the model not yet built), or undone.
            undefined += got.at("demo.xy") == built.at("demo.xy");
        }
        if (!killed) {
            std::printf("refined exchanger: %d kills after the widths, %d left the mesh undefined\n", k - 1,
                        undefined);
            break;
        }
    }
    EXPECT_GE(undefined, 1);

    // A refused exchanger file: the refined grid is saved, its mesh undefined.
    const fs::path refused = exchanger("ghe_refused");
    write_bytes(refused.parent_path() / "demo.ghe", "");
    refine(refused);
    EXPECT_EQ(said("TervanVertical"), 1); // the builder's refusal, said
    opened(refused);
    EXPECT_NE(core::Data_Status(2, 3), 2);
    EXPECT_EQ(read_bytes(refused.parent_path() / "demo.xy"), built.at("demo.xy"));
}

// The design dialog's OK on a model's grid (Grid > Mesh Size > Ground Heat Exchanger): the exchanger
// file, "ghe.ini", the grid and the model file as one change, the mesh-size editor then open. A
// program stopped at any step of it leaves the model as it was or as designed.
TEST_F(CommandChanges, AKilledExchangerDesignLeavesTheModelAsItWasOrAsDesigned) {
    // On the model open: the grid command, the exchanger option, the example design, OK.
    const auto design = [&] {
        core::state().Feature_Flag = -1;
        w().set_ticked("grid_mesh_size", false);
        set_modal_handler([](QDialog& d) {
            if (d.objectName() == "Grid_Number") {
                d.findChild<QRadioButton*>("optGHE")->setChecked(true);
            } else if (d.objectName() == "Ground_Heat_Exchanger") {
                for (const auto& [name, text] : test::Ghe_Example_Design)
                    d.findChild<QLineEdit*>(name)->setText(QString::fromUtf8(text));
                d.findChild<QPushButton*>("cmdOK")->click();
            }
            return 0;
        });
        w().click("grid_mesh_size");
        set_modal_handler(nullptr);
    };
    const Tree before = opened(demo_copy("design_old"));
    const fs::path whole = demo_copy("design_new");
    ASSERT_FALSE(test::killed_when([] { return false; },
                                   [&] {
                                       open(whole);
                                       design();
                                       ASSERT_EQ(core::state().Editor_State,
                                                 0); // the mesh-size editor on the designed grid
                                   }));
    const Tree designed = opened(whole);
    ASSERT_EQ(core::Data_Status(2, 5), 3);
    ASSERT_NE(differing(before, designed), "");

    const test::KillCounts n =
        test::kill_at_every_step(before, designed, {.most = 100}, [&](int step, test::KillRun<Tree>& r) {
            const fs::path model = demo_copy("design_" + std::to_string(step));
            r.killed = test::killed_at_step_after(
                step, [&] { open(model); }, design);
            r.files = opened(model);
            EXPECT_EQ(leftovers(files_of(model)), "") << step;
            EXPECT_EQ(said("did not end, or its backups"), 0) << step;
        });
    std::printf("exchanger design: %d kills, %d old, %d new\n", n.kills, n.old_seen, n.new_seen - 1);
    EXPECT_GE(n.old_seen, 2);
    EXPECT_GE(n.new_seen, 2);
}

} // namespace
