// An exchanger model from the grid command to the simulator input: the design dialog out of the
// model dimension dialog, mesh-size editing of the generated grid, the builder at the editor's exit,
// the input file, and the operation periods dialog of the stress-period command.

#include "common/ghe_example.h"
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
#include "platform/text_file.h"
#include "tools/qt/ghe_design_form.h"
#include "tools/qt/ghe_time_form.h"
#include "writer/ghe_generator.h"

#include <algorithm>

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

struct GheModel : qx::test::ModelFolderTest {
    void SetUp() override {
        ModelFolderTest::SetUp();
        core::Set_Default_Settings();
        // Other tests of this program empty the editor's procedures; the builder is the program's.
        mainwin::editor_stand_ins().Read_Ghe_Model = [] { return writer::Read_Ghe_Model(); };
        w();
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
        qx::test::type_period_rows(d, {{"24", "2.5", "10"}, {"48", "1", "8"}});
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

TEST_F(GheModel, RefusedExchangerFileKeepsTheMeshUndefinedAndTheNextExitBuilds) {
    ui_.answer(model("Probe"));
    w().click("file_new_model");
    state().Feature_Flag = -1;
    set_modal_handler([&](QDialog& d) {
        if (d.objectName() == "Grid_Number") {
            d.findChild<QRadioButton*>("optGHE")->setChecked(true);
        } else if (d.objectName() == "Ground_Heat_Exchanger") {
            for (const auto& [name, text] : qx::test::Ghe_Example_Design)
                fill(d, name, text);
            d.findChild<QPushButton*>("cmdOK")->click();
        }
        return 0;
    });
    w().click("grid_mesh_size");
    ASSERT_EQ(state().Editor_State, 0);
    ASSERT_EQ(Data_Status(2, 5), 3);

    // The exchanger file changed by hand to a rate of 0: the exit saves the mesh, the builder
    // refuses and writes nothing, and the mesh size stays undefined.
    const std::string good = read_bytes(models / "Probe.ghe");
    std::string text = good;
    const auto lines = read_lines(text);
    const std::size_t rate = text.find("\r\n" + lines[22] + "\r\n") + 2;
    text.replace(rate, lines[22].size(), " 0 ");
    write_bytes(models / "Probe.ghe", text);
    const std::string mco = read_bytes(*find_nocase(models / "Probe.mco"));
    ui_.calls.clear();
    ui_.answer(MsgAnswer::Yes);
    mainwin::File_Leave_Editor_Click();
    const auto shown = ui_.messages();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& m) {
        return m.find("The exchanger file gives no positive rate, radius or length.") != std::string::npos;
    }));
    EXPECT_NE(Data_Status(2, 3), 2);
    EXPECT_NE(Data_Status(3, 12), 2);
    EXPECT_EQ(read_bytes(*find_nocase(models / "Probe.mco")), mco);
    EXPECT_FALSE(find_nocase(models / "Probe.mds").has_value());

    // Mended, the next confirmed exit builds the model.
    write_bytes(models / "Probe.ghe", good);
    set_modal_handler(nullptr);
    w().set_ticked("grid_mesh_size", true);
    w().click("grid_mesh_size");
    ASSERT_EQ(state().Editor_State, 0);
    ui_.answer(MsgAnswer::Yes);
    mainwin::File_Leave_Editor_Click();
    EXPECT_EQ(Data_Status(2, 3), 2);
    EXPECT_EQ(Data_Status(3, 12), 2);
    EXPECT_NE(read_bytes(*find_nocase(models / "Probe.mco")), mco);
    EXPECT_TRUE(find_nocase(models / "Probe.mds").has_value());
}

TEST_F(GheModel, CancelledGenerationAfterSavedPeriodsLeavesTheDemoFolderAsItWas) {
    // A copy of the demo, a model that is no exchanger model.
    const std::filesystem::path examples = std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "examples";
    for (const auto& e : std::filesystem::directory_iterator(examples))
        if (e.is_regular_file()) std::filesystem::copy_file(e.path(), models / e.path().filename());
    ui_.answer(model("demo.qx1"));
    w().click("file_open_model");
    ASSERT_EQ(state().Model_Header.NCOL, 20);
    const auto before = qx::test::folder_bytes(models.path());
    const float period = state().Period_Length(1);
    const std::int16_t mode = Data_Status(1, 5);
    ui_.calls.clear();

    // Grid > Mesh Size > Ground Heat Exchanger > Aperiodical > Yes, one period row, OK, Yes, then
    // the design's Cancel and the model dimension dialog's Cancel.
    state().Feature_Flag = -1;
    w().set_ticked("grid_mesh_size", false);
    std::vector<std::string> shown;
    set_modal_handler([&](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        if (d.objectName() == "Grid_Number") {
            if (shown.size() == 1)
                d.findChild<QRadioButton*>("optGHE")->setChecked(true);
            else
                d.findChild<QPushButton*>("Cancel")->click();
        } else if (d.objectName() == "Ground_Heat_Exchanger") {
            for (const auto& [name, text] : qx::test::Ghe_Example_Design)
                fill(d, name, text);
            ui_.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
            d.findChild<QRadioButton*>("OptAperiodical")->setChecked(true);
            d.findChild<QPushButton*>("cmdQuit")->click();
        } else if (d.objectName() == "GHE_Time") {
            qx::test::type_period_rows(d, {{"24", "2.5", "10"}});
            d.findChild<QPushButton*>("cmdOK")->click();
        }
        return 0;
    });
    w().click("grid_mesh_size");
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Grid_Number", "Ground_Heat_Exchanger", "GHE_Time", "Grid_Number"}));
    EXPECT_EQ(ui_.messages(), (std::vector<std::string>{"Do you want to insert individual periods now?",
                                                        "Do you want to save your changes?"}));
    EXPECT_TRUE(ui_.of_kind("error").empty());
    EXPECT_EQ(qx::test::folder_bytes(models.path()), before);
    EXPECT_EQ(state().Period_Length(1), period);
    EXPECT_EQ(Data_Status(1, 5), mode);
    EXPECT_EQ(Data_Status(2, 5), 0);
}

} // namespace
