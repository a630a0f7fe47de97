/*
 * Clicks the settings commands of the main window and checks which dialog opens, or which message
 * refuses it. The fixture writes a model into a temporary folder and installs a modal handler that
 * notes each dialog's object name and rejects it at once, so a click returns without a user. The
 * tests then change Data_Status or the model path, click, and compare the noted names and the
 * recorded messages.
 */
#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "mainwin/settings_commands.h"
#include "platform/qt/modal.h"

#include <QAbstractButton>
#include <QDialog>

namespace {

using namespace qx;
using qx::test::MainWindowTest;
using qx::test::TempDir;

struct SettingsCommands : MainWindowTest {
    TempDir dir;
    std::vector<std::string> shown;

    // The paths must be set first, since the model file calls take no file name. The status
    // entries are filled before Write_Model_File so that the written model and the state agree.
    void SetUp() override {
        MainWindowTest::SetUp();
        core::Set_Model_Paths((dir / "model.qx1").string());
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
        core::Set_Default_Data_Status();
        core::Data_Status(9, 5) = core::Data_Status(9, 6) = core::Data_Status(9, 7) = 48;
        core::Write_Model_File();
        core::Write_Typ_File((dir / "model.typ").string(), core::Default_Typ_File());
        set_modal_handler([this](QDialog& d) {
            shown.push_back(d.objectName().toStdString());
            d.reject();
            return d.result();
        });
    }
    // The handler captures this fixture, so it is removed before the fixture goes away.
    void TearDown() override {
        set_modal_handler(nullptr);
        MainWindowTest::TearDown();
    }
    // Gives the text of the latest message, or an empty string where none was shown; clear
    // ui_.calls before a click to be sure the text belongs to it.
    std::string refusal() {
        const auto m = ui_.of_kind("message");
        return m.empty() ? "" : m.back().text;
    }
};

TEST_F(SettingsCommands, EachCommandOpensItsDialogAfterItsChecks) {
    const struct {
        const char* item;
        const char* dialog;
        int needs; // 0 model, 1 Type > Settings saved, 2 and Coupling saved
    } cases[] = {
        {"mnuTypeSettings", "SimulationType", 0},
        {"mnuTypeCoupling", "Coupling", 1},
        {"mnuTypeInfo", "TypeInfo", 2},
        {"mnuOuterIteration", "OutIter", 0},
        {"mnuTimeExplicitImplicit", "Explicit_Implicit", 1},
        {"mnuBiCGStab", "BiCGStab", 1},
        {"mnuTimePLU", "PLU", 0},
        {"mnuTervanSerial", "SerializedRun", 0},
    };
    for (const auto& c : cases) {
        // Without Type > Settings saved.
        core::Data_Status(10, 1) = core::Data_Status(10, 2) = 0;
        // Called after each change of Data_Status and before the next click, here and below.
        core::Update_Menus();
        shown.clear();
        ui_.calls.clear();
        w().click(c.item);
        if (c.needs == 0) {
            EXPECT_EQ(shown, std::vector<std::string>{c.dialog}) << c.item;
            continue;
        }
        EXPECT_TRUE(shown.empty()) << c.item;
        EXPECT_EQ(refusal(), "Please check and save Type|Settings first") << c.item;
        EXPECT_EQ(ui_.beeps(), 1) << c.item;
        core::Data_Status(10, 1) = 2;
        core::Update_Menus();
        ui_.calls.clear();
        w().click(c.item);
        // For mnuTypeInfo this makes three clicks: the first is refused for Settings, the second
        // for Coupling, and the third opens TypeInfo.
        if (c.needs == 2) {
            EXPECT_EQ(refusal(), "Please check and save Type|Coupling first");
            core::Data_Status(10, 2) = 2;
            core::Update_Menus();
            w().click(c.item);
        }
        // The list is not cleared between the clicks of one case, so a single name also proves
        // that the refused clicks opened nothing.
        EXPECT_EQ(shown, std::vector<std::string>{c.dialog}) << c.item;
    }
}

// Uses commands that need no saved settings, so the missing model path alone must refuse them. The
// names gather over all three clicks and are checked once at the end.
TEST_F(SettingsCommands, WithoutAModelNothingOpens) {
    core::state().Model_Path_Name.clear();
    for (const char* item : {"mnuTypeSettings", "mnuTervanSerial", "mnuTimePLU"}) {
        ui_.calls.clear();
        w().click(item);
        EXPECT_EQ(refusal(), "Create or Open a QX-model first.") << item;
    }
    EXPECT_TRUE(shown.empty());
}

} // namespace
