// An exchanger model from the grid command to the simulator input: the design dialog out of the
// model dimension dialog, mesh-size editing of the generated grid, the builder at the editor's exit,
// the input file, and the operation periods dialog of the stress-period command.

#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/display/default_settings.h"
#include "core/modelfile/status_table.h"
#include "core/services/file_dialogs.h"
#include "core/startup/open_model.h"
#include "main_window_fixture.h"
#include "mainwin/cell_editor.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/text_file.h"
#include "properties/perm_por.h"
#include "tools/ghe_design_form.h"
#include "tools/ghe_example_design.h"
#include "tools/ghe_time_form.h"
#include "writer/ghe_generator.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace qx;
using qx::core::Data_Status;
using qx::core::state;
using qx::test::read_bytes;
using qx::test::write_bytes;

struct GheModel : qx::test::MainWindowTest {
    qx::test::TempDir program, models;

    void SetUp() override {
        MainWindowTest::SetUp();
        set_program_folder(program.path());
        write_bytes(program / "qx.ini", "[PATH]\r\nMODELPATH=" + models.path().string() + "\r\n");
        core::Reset_File_Dialog();
        core::Set_Program_Start_Values();
        core::Init_File_Extensions();
        core::Set_Default_Settings();
        hooks().Write_Perm_Por = [](const std::string& e) { return properties::Write_Perm_Por(e); };
        // Other tests of this program empty the editor's procedures; the builder is the program's.
        mainwin::editor_stand_ins().GHE_Generator = [] { writer::GHE_Generator(); };
        w();
    }
    void TearDown() override {
        set_program_folder({});
        MainWindowTest::TearDown();
    }
    std::string model(const std::string& name) { return (models / name).string(); }

    static void fill(QDialog& d, const char* name, const char* text) {
        d.findChild<QLineEdit*>(name)->setText(QString::fromUtf8(text));
    }
};

TEST_F(GheModel, FromTheGridCommandToTheInputFileAndThePeriods) {
    ui_.answer(model("Probe"));
    w().click("file_new_model");
    state().Feature_Flag = -1;

    std::vector<std::string> shown;
    set_modal_handler([&](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        if (d.objectName() == "Grid_Number") {
            d.findChild<QRadioButton*>("optGHE")->setChecked(true);
        } else if (d.objectName() == "Ground_Heat_Exchanger") {
            for (const auto& [name, text] : qx::test::Ghe_Example_Design)
                fill(d, name, text);
            if (const char* shots = std::getenv("QX_SCREENSHOTS")) {
                d.show();
                d.grab().save(QString::fromUtf8(shots) + "/ghe_design.png");
            }
            d.findChild<QPushButton*>("cmdOK")->click();
        }
        return 0;
    });
    w().click("grid_mesh_size");
    EXPECT_EQ(shown, (std::vector<std::string>{"Grid_Number", "Ground_Heat_Exchanger"}));
    auto& s = state();
    ASSERT_EQ(s.Editor_State, 0);
    EXPECT_EQ(s.Model_Header.NROW, 12);
    EXPECT_EQ(s.Model_Header.NCOL, 14);
    EXPECT_EQ(Data_Status(2, 5), 3);
    EXPECT_EQ(w().StatusBar_Edit(3)->text(), "Mesh Size [m]");
    // Pictures for a look at the windows, when a folder is given.
    if (const char* shots = std::getenv("QX_SCREENSHOTS"))
        w().grab().save(QString::fromUtf8(shots) + "/ghe_mesh_size.png");

    // Leaving the editor with saving builds the model; the input file follows.
    ui_.answer(MsgAnswer::Yes);
    mainwin::File_Leave_Editor_Click();
    EXPECT_EQ(Data_Status(2, 3), 2);
    EXPECT_EQ(Data_Status(3, 12), 2);
    EXPECT_EQ(s.Period_Time_Steps(1), std::floor(s.Period_Time_Steps(1)));
    EXPECT_TRUE(find_nocase(models / "Probe.mco").has_value());
    EXPECT_TRUE(find_nocase(models / "Probe.hbo").has_value());
    ui_.calls.clear();
    w().click("mnuTervanCreate");
    EXPECT_TRUE(std::filesystem::exists(models / "Probe.nml"))
        << (ui_.messages().empty() ? "" : ui_.messages()[0]);

    // The generated model opened again, the flag off: the stress-period command of the exchanger
    // model opens the periods dialog; two periods, OK, Yes.
    set_modal_handler(nullptr);
    state().Feature_Flag = 0;
    ui_.answer(model("Probe.qx1"));
    w().click("file_open_model");
    ASSERT_EQ(Data_Status(2, 5), 3);
    EXPECT_EQ(s.Model_Header.NCOL, 14);
    shown.clear();
    set_modal_handler([&](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        auto& t = *d.findChild<UnboundTable*>("TDBGrid1");
        const char* cells[2][3] = {{"24", "2.5", "10"}, {"48", "1", "8"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                EXPECT_TRUE(t.start_edit(r, c));
                t.set_editor_text(cells[r][c]);
                t.commit_edit();
                QCoreApplication::processEvents(); // the table learns of the appended row
            }
        if (const char* shots = std::getenv("QX_SCREENSHOTS")) {
            d.show();
            d.grab().save(QString::fromUtf8(shots) + "/ghe_time.png");
        }
        d.findChild<QPushButton*>("cmdOK")->click();
        return 0;
    });
    ui_.answer(MsgAnswer::Yes);
    w().click("parameters_time");
    EXPECT_EQ(shown, std::vector<std::string>{"GHE_Time"});
    const auto lines = read_lines(read_bytes(models / "ghe.ini"));
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[13], " 2 ");
    EXPECT_EQ(lines[15], "24\t2.5\t10");
    EXPECT_EQ(lines[16], "48\t1\t8");
}

} // namespace
