#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/display/default_settings.h"
#include "core/formats/typ_file.h"
#include "mainwin/model_check_commands.h"
#include "mainwin/prerequisite_checks.h"
#include "platform/qt/modal.h"

#include <QDialog>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using qx::MsgAnswer;
using qx::MsgButtons;
using qx::MsgIcon;
using qx::test::MainWindowTest;
using qx::test::TempDir;
using qx::test::write_bytes;
using namespace qx::mainwin;

constexpr const char* kNoModel = "Create or Open a QX-model first.";
constexpr const char* kNoMesh = "Specify the size of the model mesh first in: |Grid|Mesh Size.";

struct PrerequisiteChecks : MainWindowTest {
    TempDir dir;

    void open_model(bool mesh_ticked) {
        qx::core::Set_Model_Paths((dir / "Model.qx1").string());
        qx::core::Write_Typ_File((dir / "Model.typ").string(), qx::core::Default_Typ_File());
        w().set_ticked("grid_mesh_size", mesh_ticked);
        if (!mesh_ticked) return;
        // A one-cell grid for the editors that the dataset commands open.
        qx::core::Init_File_Extensions();
        qx::core::Set_Default_Settings();
        auto& h = qx::core::state().Model_Header;
        h.NCOL = h.NROW = h.NLAY = 1;
        qx::core::state().Dimension_Geometry(1, 1);
    }
    // The one refusal shown since the last clear: a beep, then the message; empty when none.
    std::string refusal() {
        const auto m = ui_.of_kind("message");
        if (m.empty()) {
            EXPECT_EQ(ui_.beeps(), 0);
            return "";
        }
        EXPECT_EQ(m.size(), 1u);
        EXPECT_EQ(ui_.calls.size(), 2u);
        EXPECT_EQ(ui_.calls[0].kind, "beep");
        EXPECT_EQ(m[0].title, "Message");
        EXPECT_EQ(m[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(m[0].buttons, MsgButtons::OK);
        return m[0].text;
    }
};

TEST_F(PrerequisiteChecks, MeshCheckNamesTheModelFirstThenTheMesh) {
    EXPECT_EQ(Check_Mesh_Defined(), 0);
    EXPECT_EQ(refusal(), kNoModel);

    open_model(false);
    ui_.calls.clear();
    EXPECT_EQ(Check_Mesh_Defined(), 0);
    EXPECT_EQ(refusal(), kNoMesh);

    // Only the tick counts: the status cells alone do not define the mesh here.
    qx::core::state().Model_Header.Data_Status(2, 3) = 2;
    qx::core::state().Model_Header.Data_Status(2, 4) = 2;
    ui_.calls.clear();
    EXPECT_EQ(Check_Mesh_Defined(), 0);
    EXPECT_EQ(refusal(), kNoMesh);

    w().set_ticked("grid_mesh_size", true);
    ui_.calls.clear();
    EXPECT_EQ(Check_Mesh_Defined(), -1);
    EXPECT_TRUE(ui_.calls.empty());
}

TEST_F(PrerequisiteChecks, EveryCheckedCommandRefusesWithoutAModel) {
    for (const Model_Check_Command& c : Model_Check_Commands()) {
        ui_.calls.clear();
        item(c.item)->trigger(); // as the user chooses it (hidden items included)
        EXPECT_EQ(refusal(), kNoModel) << c.item;
    }
}

TEST_F(PrerequisiteChecks, CommandsWithAModelCheckOnlyTheirOwnPrerequisite) {
    struct Case {
        const char* item;
        std::string without_mesh; // refusal with a model open and no mesh
    };
    const Case cases[] = {
        {"file_model_information", ""},
        {"mnuTypeSettings", ""},
        {"grid_mesh_size", ""},
        {"grid_layer_type", kNoMesh},
        {"estimation_observations", kNoMesh},
        {"grid_ibound", kNoMesh},
        {"mnuFluidFlowRechargeLR", kNoMesh},
        {"mnuHeatTemperature", kNoMesh},
        {"mnuFluidFlowTemp", kNoMesh}, // through Heat > Initial Temperature
                                       // Field
        {"Tools_presentation", kNoMesh},
        {"mnuTransportR", ""}, // last: its menu refresh sets the mesh tick from the status table
    };
    // The dialogs that open are closed at once.
    qx::set_modal_handler([](QDialog& d) {
        d.reject();
        return d.result();
    });
    for (bool mesh : {false, true}) {
        open_model(mesh);
        for (const Case& c : cases) {
            ui_.calls.clear();
            w().click(c.item);
            EXPECT_EQ(refusal(), mesh ? "" : c.without_mesh) << c.item << " mesh " << mesh;
            // A dataset command or Mesh Size has opened its editor. It ends here without its leave:
            // its backups and zone working copy go with it, so the next opening finds none.
            if (qx::core::state().Editor_State != -1) {
                w().Set_Main_Mode(1);
                for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
                    const std::string name = e.path().filename().string();
                    if (name.starts_with("Model.T") || name == "Model.{Z}") std::filesystem::remove(e.path());
                }
            }
        }
    }
    // A command that needs no model makes no check.
    qx::core::reset_state();
    ui_.calls.clear();
    w().click("options_display_mode_global");
    EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(PrerequisiteChecks, FlagFileAsksUntilOkDeletesTheFileFound) {
    EXPECT_EQ(Check_Flag_File(), 0); // no model: no folder to look in
    open_model(true);
    EXPECT_EQ(Check_Flag_File(), 0);
    EXPECT_TRUE(ui_.calls.empty());

    write_bytes(dir / "FlagFile", "");
    write_bytes(dir / "Model.qx1", "");
    ui_.answer(MsgAnswer::Cancel);
    EXPECT_EQ(Check_Flag_File(), -1);
    EXPECT_TRUE(fs::exists(dir / "FlagFile"));
    ASSERT_EQ(ui_.calls.size(), 2u);
    EXPECT_EQ(ui_.calls[0].kind, "beep");
    const auto& m = ui_.calls[1];
    EXPECT_EQ(m.text,
              "The selected model or modeling tool cannot be started, because a model located in the same "
              "folder is possibly running. Please use the key combination Alt+TAB to check whether a model "
              "is running.\r\n\r\n1. If there is a running model, you must click on Cancel to close this "
              "dialog box.\r\n2. If no model is running, you may click on OK to start the simulation or "
              "modeling tool. ");
    EXPECT_EQ(m.buttons, MsgButtons::OKCancel);
    EXPECT_EQ(m.default_button, 2);
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_EQ(m.title, "");

    ui_.calls.clear();
    ui_.answer(MsgAnswer::OK);
    EXPECT_EQ(Check_Flag_File(), 0);
    EXPECT_EQ(ui_.messages().size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "FlagFile"));
    EXPECT_TRUE(fs::exists(dir / "Model.qx1"));

    ui_.calls.clear();
    EXPECT_EQ(Check_Flag_File(), 0); // asked no more
    EXPECT_TRUE(ui_.calls.empty());
}

} // namespace
