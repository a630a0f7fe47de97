// Value > Monitoring and Time > Monitoring: the monitoring-point dialog from the editor, with the
// worksheet brought up to date afterwards, and outside it after the mesh check.

#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "mainwin/monitoring_command.h"
#include "platform/qt/unbound_table.h"
#include "structure/bore_files.h"
#include "structure/qt/observation_list.h"

#include <QDialog>
#include <QPushButton>

namespace {

using namespace qx;
using qx::core::state;
using qx::test::MainWindowTest;
using qx::test::TempDir;

// The command under test runs its dialog modally, so answer() must be called before the click that
// opens it.
struct MonitoringCommand : MainWindowTest {
    TempDir dir;
    // Titles of the dialogs in the order they opened; empty means that no dialog came up.
    std::vector<std::string> shown;

    void SetUp() override {
        MainWindowTest::SetUp();
        // The paths point into the temporary folder, so model.pol is looked for and written there.
        core::Set_Model_Paths((dir / "model.qx1").string());
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
        core::Write_Model_File();
        auto& s = state();
        s.Max_Observations = 100;
        test::four_by_two_grid();
        s.Model_Header.NLAY = 1;
        s.Current_Layer = 1;
        w().resize(900, 700);
        w().show();
    }
    // The dialog adds an active bore in layer 1 and leaves with `button`.
    void answer(const char* button) {
        // The handler edits before it presses the button, so a Cancel has real changes to discard.
        // The title is recorded first, and the cast holds only while the monitoring dialog is the
        // one that opens.
        set_modal_handler([this, button](QDialog& d) {
            shown.push_back(d.windowTitle().toStdString());
            auto& o = static_cast<structure::ObservationList&>(d);
            UnboundTable& g = *o.bore_table();
            g.start_edit(0, structure::Bore_Col_Name, 'B');
            g.set_editor_text("BORE-1");
            g.commit_edit();
            // Row 0 of the table is bore 1 of the state, and this one click leaves its active flag
            // at -1.
            g.click_cell(0, structure::Bore_Col_Active);
            d.findChild<QPushButton*>(button)->click();
            return d.result();
        });
    }
};

TEST_F(MonitoringCommand, ValueMonitoringRedrawsByTheAnswerAndTheEditorState) {
    auto& s = state();
    for (int editor : {0, 1}) {
        s.Editor_State = static_cast<std::int16_t>(editor);
        // The OK of the first pass leaves BORE-1 in this file; if it stayed, the second pass would
        // not find the name "1" after its Cancel.
        std::filesystem::remove(dir / "model.pol"); // the dialog starts from the default table
        // Cancel keeps the zoom window; OK shows the full extent again.
        s.View_X1 = 10;
        answer("Cancel");
        w().click("Value_Boreholes");
        EXPECT_EQ(s.Dialog_Cancelled, -1);
        EXPECT_EQ(s.View_X1, 10.0F) << editor;
        // Names are padded with blanks to eight characters, so "1" carries seven and "BORE-1" two.
        EXPECT_EQ(s.Observation_Bores(1).name.str(), "1       ") << "Cancel puts the table back";
        answer("OK");
        w().click("Value_Boreholes");
        EXPECT_EQ(s.Dialog_Cancelled, 0);
        EXPECT_NE(s.View_X1, 10.0F) << editor;
        EXPECT_EQ(s.Observation_Bores(1).name.str(), "BORE-1  ");
        EXPECT_EQ(s.Observation_Bores(1).active, -1);
    }
    // Two editor states with two answers each make four dialogs.
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "Points of Monitoring");
}

TEST_F(MonitoringCommand, TimeMonitoringNeedsTheMeshAndThenOpensTheSameDialog) {
    // Installed before the refused click too, so that a dialog opened by mistake would show up in
    // the list.
    answer("OK");
    w().click("estimation_observations");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ui_.messages().size(), 1u);
    // With these two entries at 2 and the menu item ticked, the same click passes the mesh check.
    core::Data_Status(2, 3) = core::Data_Status(2, 4) = 2;
    w().set_ticked("grid_mesh_size", true);
    w().click("estimation_observations");
    EXPECT_EQ(shown, std::vector<std::string>{"Points of Monitoring"});
    EXPECT_EQ(state().Observation_Bores(1).name.str(), "BORE-1  ");
    EXPECT_TRUE(std::filesystem::exists(dir / "model.pol"));
}

} // namespace
