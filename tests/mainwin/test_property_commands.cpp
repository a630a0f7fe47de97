/*
 * Clicks three property menu commands while their prerequisites are met one at a time: a model,
 * then the mesh tick, then property zones. Each refusal is read from the scripted UI's messages.
 * Once nothing is missing, the same clicks reach their dialogs or input prompt.
 */
#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/formats/mco_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"

#include <QDialog>

namespace {

using namespace qx;
using qx::test::MainWindowTest;
using qx::test::TempDir;

constexpr const char* kNoZones = "Define the Property Zones first in |Grid|Property Zones.";

struct PropertyCommands : MainWindowTest {
    TempDir dir;
    std::vector<std::string> shown;

    void open_model() {
        core::Set_Model_Paths((dir / "model.qx1").string());
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
        core::Write_Model_File();
        core::Write_Mco_File(core::Companion_File(".mco"), core::Fresh_Mco_File(15));
        core::Write_Typ_File(core::Companion_File(".typ"), core::Default_Typ_File());
        // Rejecting each dialog at once lets the click return without a user; the object names
        // stay in shown, in opening order.
        set_modal_handler([this](QDialog& d) {
            shown.push_back(d.objectName().toStdString());
            d.reject();
            return d.result();
        });
    }
};

TEST_F(PropertyCommands, ChecksBeforeTheDialogs) {
    for (const char* c : {"mnuPermPorGS", "mnuHeatMatrix", "mnuHeatHPF"}) {
        ui_.calls.clear();
        w().click(c);
        EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Create or Open a QX-model first."}) << c;
    }
    open_model();
    ui_.calls.clear();
    w().click("mnuPermPorGS");
    EXPECT_EQ(ui_.messages(),
              std::vector<std::string>{"Specify the size of the model mesh first in: |Grid|Mesh Size."});
    // The tick alone gets past the mesh refusal, so the next one in order, for the zones, appears.
    w().set_ticked("grid_mesh_size", true);
    for (const char* c : {"mnuPermPorGS", "mnuHeatMatrix"}) {
        ui_.calls.clear();
        w().click(c);
        EXPECT_EQ(ui_.messages(), std::vector<std::string>{kNoZones}) << c;
        EXPECT_EQ(ui_.of_kind("message")[0].title, "Message");
        EXPECT_EQ(ui_.of_kind("message")[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(ui_.beeps(), 1);
    }
    EXPECT_TRUE(shown.empty());

    // This one status cell is what lifts the zones refusal: the same two clicks now open their
    // dialogs.
    core::Data_Status(3, 12) = 2;
    ui_.calls.clear();
    w().click("mnuPermPorGS");
    w().click("mnuHeatMatrix");
    EXPECT_EQ(shown, (std::vector<std::string>{"PermPor", "Heat"}));
    ui_.answer(std::string("0.5"));
    w().click("mnuHeatHPF");
    EXPECT_EQ(ui_.of_kind("input").size(), 1u);
    EXPECT_EQ(core::Read_Typ_File(core::Companion_File(".typ")).line(18), "0.5");
    EXPECT_TRUE(ui_.messages().empty());
}

} // namespace
