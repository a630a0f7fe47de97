/*
 * Clicks menu commands of the main window and checks what their dialogs leave in the shared core
 * state. A test installs a handler with answer, then clicks; the handler plays the user while the
 * dialog is up, and the checks follow once the click returns. The model lies in a temporary
 * folder, so a cancelled change can be undone from its files.
 */
#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/companion/layer_file.h"
#include "core/companion/stress_periods.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "mainwin/structure_commands.h"
#include "platform/qt/unbound_table.h"
#include "structure/qt/layer_type_form.h"
#include "structure/qt/model_information.h"
#include "structure/qt/temporal_discretization_form.h"

#include <QDialog>
#include <QPushButton>

namespace {

using namespace qx;
using qx::test::MainWindowTest;
using qx::test::TempDir;

struct StructureCommands : MainWindowTest {
    TempDir dir;
    std::vector<std::string> shown;

    void SetUp() override {
        MainWindowTest::SetUp();
        // The paths come first: neither the read nor the write below is passed one.
        core::Set_Model_Paths((dir / "model.qx1").string());
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
        core::Write_Model_File();
        auto& s = core::state();
        s.Model_Header.NLAY = 2;
        w().set_ticked("grid_mesh_size", true);
    }
    // Every modal dialog is recorded and answered by `act` (Cancel when it does nothing).
    void answer(const std::function<void(QDialog&)>& act) {
        // The handler keeps its own copy of `act`, as it runs after answer has returned. Names add
        // up in `shown` over all commands of a test.
        set_modal_handler([this, act](QDialog& d) {
            shown.push_back(d.objectName().toStdString());
            act(d);
            return d.result();
        });
    }
};

TEST_F(StructureCommands, ACancelledDialogIsUndoneFromTheFiles) {
    auto& s = core::state();
    // Layer Type: a thickness changed in the table is read back from ".l" after Cancel.
    answer([](QDialog& d) {
        auto& l = static_cast<structure::Layer_Type&>(d);
        ASSERT_TRUE(l.TDBGrid1().start_edit(0, 2, '5'));
        l.TDBGrid1().commit_edit();
        // The edit reaches the shared state while the dialog is still open, so the 1.0 found after
        // Cancel has been restored.
        EXPECT_EQ(core::state().Layer_Real_Array(0), 5.0f);
        d.findChild<QPushButton*>("Cancel")->click();
    });
    w().click("grid_layer_type");
    EXPECT_EQ(s.Layer_Real_Array(0), 1.0f);

    // Stress periods: a period switched on is read back from ".TRN".
    core::Read_TRN_File();
    answer([](QDialog& d) {
        // Rows count from 0 and periods from 1: row 4 is period 5. On is -1, off is 0.
        static_cast<structure::Temporal_Discretization&>(d).TDBGrid1().click_cell(4, 1);
        EXPECT_EQ(core::state().Period_Active(5), -1);
        d.findChild<QPushButton*>("Cancel_Button")->click();
    });
    w().click("parameters_time");
    EXPECT_EQ(s.Period_Active(5), 0);

    // OK keeps what the dialog stored.
    answer([](QDialog& d) {
        static_cast<structure::Temporal_Discretization&>(d).TDBGrid1().click_cell(4, 1);
        d.findChild<QPushButton*>("OK")->click();
    });
    w().click("parameters_time");
    EXPECT_EQ(s.Period_Active(5), -1);
    // NPER is 2 although period 5 is on, so it isn't the number of the last active period.
    EXPECT_EQ(s.Model_Header.NPER, 2);
    core::Read_TRN_File();
    EXPECT_EQ(s.Model_Header.NPER, 2);

    answer([](QDialog& d) { d.findChild<QPushButton*>("Cancel")->click(); });
    w().click("file_model_information");
    EXPECT_EQ(shown, (std::vector<std::string>{"Layer_Type", "Temporal_Discretization",
                                               "Temporal_Discretization", "Model_Information"}));
}

TEST_F(StructureCommands, ExchangerModelsGetTheirOwnTimeDialog) {
    int ghe = 0;
    mainwin::set_GHE_Time_stand_in([&] { ++ghe; });
    answer([](QDialog& d) { d.reject(); });
    core::Data_Status(2, 5) = 3;
    w().click("parameters_time");
    EXPECT_EQ(ghe, 1);
    EXPECT_TRUE(shown.empty());
    core::Data_Status(2, 5) = 4; // no dialog at all
    w().click("parameters_time");
    EXPECT_EQ(ghe, 1);
    mainwin::set_GHE_Time_stand_in({});
}

} // namespace
