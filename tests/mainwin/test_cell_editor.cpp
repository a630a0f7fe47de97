// The cell editor: entry with its backups, the layer box, leaving with Yes, No and Cancel, the
// stress-period question, the dataset commands, mesh-size editing, keys and double click.

#include "main_window_fixture.h"

#include "common/boundary_summary.h"
#include "common/test_support.h"
#include "common/zone_table.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/period_flags.h"
#include "core/companion/grid_dimension.h"
#include "core/display/default_settings.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "display/worksheet/redraw.h"
#include "mainwin/cell_editor.h"
#include "mainwin/dataset_commands.h"
#include "mainwin/window_stand_ins.h"
#include "mainwin/worksheet.h"
#include "mainwin/zone_editor.h"
#include "mainwin/zone_text_files.h"
#include "platform/binary_file.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/qt/modal.h"
#include "structure/grid_refinement.h"
#include "structure/qt/modify_cell_values.h"
#include "structure/qt/value_dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qx;
using namespace qx::mainwin;
using qx::core::Create_Zone_File;
using qx::core::Load_Zones;
using qx::core::Save_Zones;
using qx::core::state;
using qx::test::MainWindowTest;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

struct CellEditor : MainWindowTest {
    TempDir dir;
    std::string stem = "m"; // of the model's files

    // A saved model of 3 x 2 cells and `nlay` layers with one stress period, its mesh defined.
    void model(std::int16_t nlay = 2, std::int16_t nper = 1) {
        core::Init_File_Extensions();
        core::Set_Model_Paths((dir / (stem + ".qx1")).string());
        core::Set_Default_Settings();
        core::Set_Program_Start_Values();
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
        auto& s = state();
        s.Model_Header.NCOL = 3;
        s.Model_Header.NROW = 2;
        s.Model_Header.NLAY = nlay;
        s.Model_Header.NPER = nper;
        s.Dimension_Geometry(3, 2);
        s.DELR(1) = 10, s.DELR(2) = 20, s.DELR(3) = 30;
        s.DELC(1) = s.DELC(2) = 10;
        core::Calc_Cell_Coordinates();
        core::Write_Grid_Dimension();
        core::Write_Model_File();
        w().set_ticked("grid_mesh_size", true);
        w().Set_Main_Mode(1);
        editor_stand_ins() = {};
    }
    fs::path file(const std::string& ext) { return dir / (stem + ext); }
    fs::path dataset(std::int16_t n) { return *core::dataset_file_name(n); }
    // Layer `layer` of period `period` of dataset n, cell (c, r).
    float value(std::int16_t n, std::int16_t layer, int c, int r, std::int16_t period = 1) {
        VbArray<float, 3> a({0, 3}, {0, 2}, {1, 1});
        std::int16_t ok = 0;
        core::read_array(n, 1, period, layer, a, -99, ok);
        return a(c, r, 1);
    }
    void write_layer(std::int16_t n, std::int16_t layer, float base) {
        VbArray<float, 3> a({0, 3}, {0, 2}, {1, 1});
        for (int c = 1; c <= 3; ++c)
            for (int r = 1; r <= 2; ++r)
                a(c, r, 1) = base + c + 10 * r;
        std::int16_t ok = 0;
        core::Copy_Array_Data(n, 1, 1, layer, a, ok, 0);
    }
    void to_layer(const char* text) {
        w().layer_spin_edit()->setText(text);
        layer_spin_edit_LostFocus();
    }
    void leave(MsgAnswer a) {
        ui_.answer(a);
        File_Leave_Editor_Click();
    }
    void key(QEvent::Type type, int qt_key, Qt::KeyboardModifiers m = Qt::NoModifier, bool repeat = false) {
        QKeyEvent e(type, qt_key, m, QString(), repeat);
        QCoreApplication::sendEvent(w().model_worksheet(), &e);
    }
    void press(int qt_key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        key(QEvent::KeyPress, qt_key, m);
        key(QEvent::KeyRelease, qt_key, m);
    }
};

TEST_F(CellEditor, NoAfterTwoLayersRestoresTheFilesAndYesKeepsTheEdits) {
    model();
    write_layer(10, 1, 100);
    write_layer(10, 2, 200);
    write_bytes(file(".d97"), " 0 \r\n");
    write_bytes(file(".ppl"), "list\r\n");
    const std::string before = read_bytes(dataset(10));

    auto& s = state();
    w().click("Parameters_Starting_heads");
    ASSERT_EQ(s.Editor_State, 1);
    EXPECT_EQ(s.Layer_Data(2, 1, 1), 112.0f);
    EXPECT_EQ(w().StatusBar_Edit(3)->text(), "Initial Hydraulic Heads [m]");
    EXPECT_TRUE(fs::exists(file(".T10")));
    EXPECT_TRUE(fs::exists(file(".{Z}")));
    EXPECT_TRUE(fs::exists(file(".{P}")));
    EXPECT_TRUE(fs::exists(file(".{d}")));
    s.Layer_Data(1, 1, 1) = -5;
    to_layer("2");
    EXPECT_EQ(s.Current_Layer, 2);
    EXPECT_EQ(value(10, 1, 1, 1), -5.0f); // the left layer was written
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 211.0f);
    s.Layer_Data(3, 2, 1) = -7;
    leave(MsgAnswer::No);
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(read_bytes(dataset(10)), before);
    for (const char* ext : {".T10", ".{Z}", ".{P}"})
        EXPECT_FALSE(fs::exists(file(ext))) << ext;
    EXPECT_TRUE(fs::exists(file(".{d}"))); // another dataset's working points stay
    const auto save = ui_.of_kind("message").back();
    EXPECT_EQ(save.text, "Save changes to Initial Hydraulic Heads?");
    EXPECT_EQ(save.buttons, MsgButtons::YesNoCancel);

    w().click("Parameters_Starting_heads");
    s.Layer_Data(1, 1, 1) = -5;
    to_layer("2");
    s.Layer_Data(3, 2, 1) = -7;
    leave(MsgAnswer::Yes);
    EXPECT_EQ(value(10, 1, 1, 1), -5.0f);
    EXPECT_EQ(value(10, 2, 3, 2), -7.0f);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    EXPECT_EQ(core::Data_Status(3, 9), 2);
    for (const char* ext : {".T10", ".{Z}", ".{P}", ".{d}"})
        EXPECT_FALSE(fs::exists(file(ext))) << ext;
    EXPECT_EQ(read_bytes(file(".ppl")), "list\r\n");
}

// A stem of 235 characters leaves too little room in a file name for the work names of a save as
// they were: they are cut short, and entering the editor and leaving it with Yes save the edit.
TEST_F(CellEditor, AModelWithAVeryLongStemSavesItsEdits) {
    stem = std::string(235, 'L');
    model();
    write_layer(10, 1, 100);
    write_layer(10, 2, 200);
    auto& s = state();
    w().click("Parameters_Starting_heads");
    ASSERT_EQ(s.Editor_State, 1);
    EXPECT_TRUE(ui_.of_kind("message").empty()) << ui_.of_kind("message").front().text;
    s.Layer_Data(1, 1, 1) = -5;
    to_layer("2");
    s.Layer_Data(3, 2, 1) = -7;
    leave(MsgAnswer::Yes);
    EXPECT_EQ(s.Editor_State, -1);
    ASSERT_EQ(ui_.of_kind("message").size(), 1u) << ui_.of_kind("message").back().text; // the save question
    EXPECT_EQ(value(10, 1, 1, 1), -5.0f);
    EXPECT_EQ(value(10, 2, 3, 2), -7.0f);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path(); // no work file left
}

TEST_F(CellEditor, CancelKeepsTheEditorAndTheBackups) {
    model();
    auto& s = state();
    w().click("Parameters_Starting_heads");
    s.Layer_Data(1, 1, 1) = 3;
    leave(MsgAnswer::Cancel);
    EXPECT_EQ(s.Editor_State, 1);
    EXPECT_EQ(s.Leave_Cancelled, -1);
    EXPECT_EQ(s.Cell_Cursor_Shown, -1);
    EXPECT_EQ(value(10, 1, 1, 1), 3.0f); // the shown layer is saved whatever the answer
    EXPECT_TRUE(fs::exists(file(".T10")));
    leave(MsgAnswer::No);
    EXPECT_EQ(value(10, 1, 1, 1), 0.0f);
}

TEST_F(CellEditor, TheMineralDialogsEditOpensTheEditorAndLeavingShowsItAgain) {
    model();
    std::string mco;
    for (int n = 1; n <= 14; ++n)
        mco += "line\r\n";
    mco += "LOOK MIN\r\nCALCITE   1.\r\nGYPSUM    2.\r\n";
    write_bytes(file(".mco"), mco);
    core::Data_Status(11, 11) = 2;
    int shown = 0;
    set_modal_handler([&](QDialog& d) {
        ++shown;
        EXPECT_EQ(d.objectName(), "MineralIndividual");
        auto* current = d.findChild<QListWidget*>("List2");
        if (!current) return 0;
        EXPECT_EQ(current->count(), 2);
        if (shown == 1) {
            current->setCurrentRow(1);
            d.findChild<QPushButton*>("Edit")->click();
        } else {
            EXPECT_EQ(current->currentRow(), 1); // the lists as they were
            d.findChild<QPushButton*>("Cancel")->click();
        }
        return d.result();
    });
    Show_Window("MineralIndividual");
    EXPECT_EQ(shown, 1);
    auto& s = state();
    EXPECT_EQ(s.Editor_State, 1);
    EXPECT_EQ(s.Edit_Dataset, 1412);
    EXPECT_EQ(s.Mineral_Edit_Active, -1);
    leave(MsgAnswer::No);
    set_modal_handler({});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(s.Mineral_Edit_Active, 0);
    EXPECT_EQ(read_bytes(file(".mco")), mco); // Cancel wrote nothing
}

TEST_F(CellEditor, TheSecondDatasetOfATwoValueCellStartsAtZero) {
    model();
    auto& s = state();
    w().click("parameters_h_conductivity");
    EXPECT_EQ(s.Data_Layer_Count, 2);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 1.0E-4f);
    EXPECT_EQ(value(63, 1, 2, 2), 0.0f);
    EXPECT_TRUE(fs::exists(file(".T8")) && fs::exists(file(".T63")));
    s.Layer_Data(2, 2, 2) = 4;
    leave(MsgAnswer::Yes);
    EXPECT_EQ(value(63, 1, 2, 2), 4.0f);
    EXPECT_FALSE(fs::exists(file(".T63")));
}

TEST_F(CellEditor, TopOfLayersTakesTheBottomOfTheLayerAbove) {
    model(3);
    write_layer(4, 1, 100);
    write_layer(4, 2, 200);
    write_layer(3, 1, 7);
    w().set_ticked("grid_bottom_of_layers", true);
    ui_.answer(MsgAnswer::Yes);
    w().click("grid_top_of_layers");
    const auto q = ui_.of_kind("message").back();
    EXPECT_EQ(q.title, "Top of Layers (TOP)");
    EXPECT_EQ(q.text,
              "The elevation of the aquifer bottom has been specified. Use it for the elevation of the "
              "aquifer top?");
    EXPECT_EQ(value(3, 1, 2, 1), 19.0f);
    EXPECT_EQ(value(3, 2, 2, 1), 112.0f);
    EXPECT_EQ(value(3, 3, 3, 2), 223.0f);
    leave(MsgAnswer::Yes);

    // Cancel ends the entry in mode 1, and the backups it made go.
    w().set_ticked("grid_mesh_size", true);
    w().set_ticked("grid_bottom_of_layers", true);
    ui_.calls.clear();
    ui_.answer(MsgAnswer::Cancel);
    w().click("grid_top_of_layers");
    ASSERT_EQ(ui_.of_kind("message").size(), 1u);
    EXPECT_EQ(ui_.of_kind("message")[0].title, "Top of Layers (TOP)");
    EXPECT_EQ(state().Editor_State, -1);
    EXPECT_TRUE(w().item("file_exit")->isVisible());
    for (const char* ext : {".T3", ".{Z}"})
        EXPECT_FALSE(fs::exists(file(ext))) << ext;

    // One layer: no question.
    model(1);
    ui_.calls.clear();
    w().click("grid_top_of_layers");
    EXPECT_TRUE(ui_.of_kind("message").empty());
}

TEST_F(CellEditor, LayerCopyWritesTheLeftLayerIntoTheNext) {
    model();
    write_layer(10, 1, 100);
    write_layer(10, 2, 200);
    w().click("Parameters_Starting_heads");
    w().set_button_value(18, 1);
    to_layer("2");
    leave(MsgAnswer::Yes);
    EXPECT_EQ(value(10, 2, 3, 2), 123.0f);
}

TEST_F(CellEditor, TheLayerBoxRefusesWhatIsNoLayer) {
    model();
    auto& s = state();
    w().click("Parameters_Starting_heads");
    for (const char* text : {"0", "3", "abc", "99999", "-1"}) {
        ui_.calls.clear();
        s.Layer_Text_Changed = -1;
        to_layer(text);
        EXPECT_EQ(ui_.beeps(), 1) << text;
        EXPECT_EQ(s.Layer_Text_Changed, -1) << text;
        EXPECT_EQ(s.Current_Layer, 1) << text;
    }
    to_layer(" 1.5"); // halves go to the even neighbour
    EXPECT_EQ(s.Current_Layer, 2);
    EXPECT_EQ(s.Layer_Text_Changed, 0);
    leave(MsgAnswer::No);
}

TEST_F(CellEditor, ATimeDependentDatasetSwitchesLayersWithoutWriting) {
    model();
    auto& s = state();
    const std::int16_t n = 17;
    ASSERT_TRUE(core::Is_Transient_Array(n));
    s.Edit_Integer_Values = 0;
    s.First_Parameter_Index = s.Last_Parameter_Index = 1;
    s.Parameter_Array_No(1) = n;
    s.Edit_Values_Per_Cell = 1;
    s.Current_Period = 1;
    s.Edit_Parameter_Title = "Recharge";
    Edit_data_for("Recharge", 2);
    const std::string before = read_bytes(dataset(n));
    s.Layer_Data(1, 1, 1) = 9;
    to_layer("2");
    EXPECT_EQ(s.Current_Layer, 2);
    EXPECT_EQ(read_bytes(dataset(n)), before);
    leave(MsgAnswer::Yes); // the single layer is written on leaving
    EXPECT_EQ(value(n, 1, 1, 1), 9.0f);
}

TEST_F(CellEditor, AnotherDatasetWhileTheEditorIsOpenIsRefused) {
    model();
    auto& s = state();
    w().click("Parameters_Starting_heads");
    s.Parameter_Array_No(1) = 6;
    EXPECT_EQ(test::error_of([] { Edit_data_for("Effective Porosity [-]", 0.25f); }), 5);
    EXPECT_EQ(s.Edit_Dataset, 10);
    EXPECT_FALSE(fs::exists(file(".T6")));
    s.Parameter_Array_No(1) = 10;
    leave(MsgAnswer::No);
}

TEST_F(CellEditor, TheStressPeriodQuestion) {
    model(2, 3);
    auto& s = state();
    int choice = 3;
    int asked = 0;
    editor_stand_ins().Transient_data = [&] {
        ++asked;
        s.Period_Dialog_Result = static_cast<std::int16_t>(choice);
        if (choice != 1) return;
        // Edit Data for period 2, which uses the values of period 1.
        s.Current_Period = 2;
        s.Period_Use_Flags(1) = -1;
        core::Write_Period_Flags();
    };
    write_layer(11, 1, 100);
    w().click("packages_wel1");
    EXPECT_EQ(s.Edit_Values_Per_Cell, 1); // heat off: the flow rate only
    EXPECT_EQ(s.Edit_Show_Period, -1);

    // Cancel keeps the editor.
    File_Leave_Editor_Click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s.Editor_State, 1);
    EXPECT_EQ(s.Leave_Cancelled, -1);
    EXPECT_TRUE(ui_.of_kind("message").empty());

    // Edit Data re-enters for the chosen period, which gets its own copy of every layer.
    choice = 1;
    File_Leave_Editor_Click();
    EXPECT_EQ(s.Editor_State, 1);
    EXPECT_EQ(s.Current_Period, 2);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 111.0f);
    EXPECT_TRUE(ui_.of_kind("message").empty());

    // Closing the window with Edit Data keeps the window and the editor.
    w().show();
    w().close();
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(s.Editor_State, 1);
    EXPECT_EQ(ended, 0);

    // Leave Editor goes on to the save question.
    choice = 4;
    s.Layer_Data(1, 1, 1) = 5;
    leave(MsgAnswer::Yes);
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(value(11, 1, 1, 1, 2), 5.0f);
    EXPECT_EQ(value(11, 1, 1, 1, 1), 111.0f);

    // With one stress period there is no dialog.
    model(2, 1);
    asked = 0;
    w().click("packages_wel1");
    leave(MsgAnswer::No);
    EXPECT_EQ(asked, 0);
}

TEST_F(CellEditor, ClosingTheWindowAsksAndCancelKeepsItOpen) {
    model();
    w().show();
    w().click("Parameters_Starting_heads");
    ui_.answer(MsgAnswer::Cancel);
    w().close();
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(ended, 0);
    ui_.answer(MsgAnswer::No);
    w().close();
    EXPECT_EQ(ended, 1);
}

struct Expected {
    const char* item;
    const char* title;
    const char* caption; // status field 3: caption, then "; " and the hint when there is one
    std::vector<std::int16_t> datasets;
    std::int16_t values;
    float default_value;
    bool transient;
};

TEST_F(CellEditor, EveryDatasetCommandFillsItsDescriptor) {
    model();
    core::Data_Status(10, 6) = 1; // heat on: Flow > Well edits two values
    core::Write_Model_File();     // "No" reads the model file again
    const std::vector<Expected> cases = {
        {"grid_top_of_layers", "Top of Layers", "Top of Layers [m]", {3}, 1, 0, false},
        {"grid_bottom_of_layers", "Bottom of Layers", "Bottom of Layers [m]", {4}, 1, 0, false},
        {"mnuChemistryMineral", "Property Zones", "Property Zones; Property Zones 1-15", {1403}, 1, 1, false},
        {"Parameters_Starting_heads",
         "Initial Hydraulic Heads",
         "Initial Hydraulic Heads [m]",
         {10},
         1,
         0,
         false},
        {"grid_ibound",
         "Flow Boundary Condition",
         "Flow Boundary Condition [-]; HEAD = -1 / NO FLOW = 1 / FLO Function = 2",
         {5},
         1,
         1,
         false},
        {"mnuFluidFlowTemp", "Temperature", "Temperature [°C]", {1402}, 1, 10, false},
        {"Parameters_effective_porosity",
         "Effective Porosity",
         "Effective Porosity [-]",
         {6},
         1,
         0.25f,
         false},
        {"mnuParametersPermeability",
         "Permeability",
         "Permeability [m²]; Enter vertical Permeability",
         {1401},
         1,
         1.0E-12f,
         false},
        {"mnuFluidFlowPrescribedFlow",
         "Prescribed Flow",
         "Prescribed Flow [m/s]; Add values for Vx / Vy / Vz",
         {1408, 1409, 1410},
         17,
         0,
         false},
        {"mnuFluidFlowRechargeTB",
         "Top / Bottom - Recharge",
         "Top / Bottom - Recharge [m/s]; Can be defined for Top / Bottom boundaries only",
         {1407},
         1,
         0,
         false},
        {"mnuFluidFlowRechargeVH",
         "Front / Back - Recharge",
         "Front / Back - Recharge [m/s]; Can be defined for Front / Back boundaries only",
         {1432},
         1,
         0,
         false},
        {"mnuFluidFlowRechargeLR",
         "Left / Right - Recharge",
         "Left / Right - Recharge [m/s]; Can be defined for Left / Right boundaries only",
         {1433},
         1,
         0,
         false},
        {"packages_wel1",
         "Wells",
         "Wells [m³/s]; Use negative values for discharge wells",
         {11, 299},
         16,
         0,
         true},
        {"mnuHeatTemperature", "Temperature", "Temperature [°C]", {1402}, 1, 10, false},
        {"mnuHeatBoundary",
         "Thermal Boundary Condition",
         "Thermal Boundary Condition [-]; TEMP = -1 / NO FLOW = 1 / WSD = 2 (Constant heat flow, top and "
         "bottom "
         "only)",
         {1405},
         1,
         1,
         false},
        {"mnuHeatPermafrostIce",
         "Ice Content",
         "Ice Content [-]; Ratio of effective Porosity filled with Ice",
         {1434},
         1,
         0,
         false},
        {"mnuHeatPermafrostSolidus", "Solidus Temperature", "Solidus Temperature [°C]", {1435}, 1, -2, false},
        {"mnuHeatPermafrostLiquidus",
         "Liquidus Temperature",
         "Liquidus Temperature [°C]",
         {1436},
         1,
         0,
         false},
        {"mnuHeatBasal",
         "Constant Heat Flow",
         "Constant Heat Flow [W/m²]; At Model Top and Bottom ONLY!",
         {1437},
         1,
         0,
         false},
        {"mnuHeatWell",
         "Wells",
         "Wells [m³/s]; Use negative values for discharge wells",
         {11, 299},
         16,
         0,
         true},
        {"mnuInitTracer", "Tracer", "Tracer [No.]; no Tracer = 0 / active Tracer = 1-5", {1406}, 1, 0, false},
        {"grid_icbund",
         "Transport Boundary Condition",
         "Transport Boundary Condition [-]; CONC = -1 / NFLO = 1",
         {40},
         1,
         1,
         false},
        {"mnuChemistrySurface", "Internal Surface", "Internal Surface [m²/m³]", {1431}, 1, 1, false},
        {"mnuChemistryFluidsDistribution",
         "Fluids Distribution",
         "Fluids Distribution; Formation Water = 1 / Solution Number = 2-6",
         {1404},
         1,
         1,
         false},
        {"parameters_h_conductivity",
         "Horizontal Hydr. Conductivity",
         "Horizontal Hydr. Conductivity [L/T]",
         {8, 63},
         16,
         1.0E-4f,
         false},
        {"Parameters_v_conductivity",
         "Vertical Hydr. Conductivity",
         "Vertical Hydr. Conductivity [L/T]",
         {9, 64},
         16,
         1.0E-5f,
         false},
        {"Parameters_Specific_Storage",
         "Specific Storage",
         "Specific Storage [1/L]",
         {7, 65},
         16,
         1.0E-4f,
         false},
        {"parameters_transmissivity",
         "Transmissivity",
         "Transmissivity [L^2/T]",
         {60, 66},
         16,
         0.001f,
         false},
        {"parameters_leakance", "Vertical Leakance", "Vertical Leakance [1/T]", {51, 67}, 16, 1.0E-6f, false},
        {"Parameters_Storage_Coefficient",
         "Storage Coefficient",
         "Storage Coefficient [-]",
         {61, 68},
         16,
         0.001f,
         false},
        {"Parameters_Specific_Yield", "Specific Yield", "Specific Yield [-]", {62, 69}, 16, 0.25f, false},
        {"Tools_presentation", "Presentation", "Presentation", {83}, 1, 0, true},
    };
    auto& s = state();
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.item);
        s.Current_Period = 5;
        w().click(c.item);
        ASSERT_EQ(s.Editor_State, 1);
        EXPECT_EQ(s.Edit_Parameter_Title, c.title);
        EXPECT_EQ(w().StatusBar_Edit(3)->text().toStdString(), c.caption);
        ASSERT_EQ(s.Last_Parameter_Index, static_cast<std::int16_t>(c.datasets.size()));
        EXPECT_EQ(s.First_Parameter_Index, 1);
        for (std::size_t k = 0; k < c.datasets.size(); ++k)
            EXPECT_EQ(s.Parameter_Array_No(static_cast<int>(k + 1)), c.datasets[k]);
        EXPECT_EQ(s.Edit_Values_Per_Cell, c.values);
        EXPECT_EQ(s.Layer_Data(2, 2, 1), c.default_value);
        EXPECT_EQ(s.Edit_Transient, c.transient ? -1 : 0);
        EXPECT_EQ(s.Edit_Show_Period, s.Edit_Transient);
        EXPECT_EQ(s.Edit_Integer_Values, -1);
        EXPECT_EQ(s.Current_Period, 1);
        leave(MsgAnswer::No);
        EXPECT_EQ(s.Editor_State, -1);
    }
    EXPECT_EQ(state().Edit_Value_Label_2, "Temperature of Recharged Water [°C]:\r\n(T=0 for Production)");

    // Vertical sections name the layer surfaces by their sides; a heat-exchanger grid opens no editor.
    core::Data_Status(2, 5) = 1;
    core::Write_Model_File();
    w().click("grid_bottom_of_layers");
    EXPECT_EQ(s.Edit_Parameter_Title, "Back of Vertical Layers");
    EXPECT_EQ(s.Parameter_Array_No(1), 4);
    leave(MsgAnswer::No);
    core::Data_Status(2, 5) = 3;
    w().click("grid_top_of_layers");
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(s.Parameter_Array_No(1), 3);

    // Flow > Well with the heat process off edits one value; Heat > Well always two.
    core::Data_Status(2, 5) = 0;
    core::Data_Status(10, 6) = 0;
    core::Write_Model_File();
    w().click("packages_wel1");
    EXPECT_EQ(s.Edit_Values_Per_Cell, 1);
    leave(MsgAnswer::No);
    w().click("mnuHeatWell");
    EXPECT_EQ(s.Edit_Values_Per_Cell, 16);
    leave(MsgAnswer::No);

    // A tracer composition defined cell by cell is asked about first; No opens nothing.
    core::Data_Status(4, 14) = 2;
    ui_.answer(MsgAnswer::No);
    w().click("mnuInitTracer");
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(ui_.of_kind("message").back().title, "Data Source for TERVAN input file");
}

TEST_F(CellEditor, ArrowsPagesAndModifiersInCellEditing) {
    model();
    auto& s = state();
    write_layer(10, 2, 200);
    w().click("Parameters_Starting_heads");
    press(Qt::Key_Right);
    EXPECT_EQ(s.Current_Column, 2);
    EXPECT_EQ(w().StatusBar_Edit(1)->text(), "2, 1, 1");
    for (auto m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        press(Qt::Key_Right, m);
    EXPECT_EQ(s.Current_Column, 2);
    press(Qt::Key_Right);
    ui_.calls.clear();
    press(Qt::Key_Right);
    EXPECT_EQ(ui_.beeps(), 1);
    EXPECT_EQ(s.Current_Column, 3);
    EXPECT_EQ(w().StatusBar_Edit(1)->text(), "3, 1, 1");
    press(Qt::Key_Down);
    EXPECT_EQ(s.Current_Row, 2);

    ui_.calls.clear();
    press(Qt::Key_PageUp);
    EXPECT_EQ(ui_.beeps(), 1);
    s.Layer_Data(1, 1, 1) = 4;
    press(Qt::Key_PageDown);
    EXPECT_EQ(s.Current_Layer, 2);
    EXPECT_EQ(w().layer_spin_edit()->text(), "2");
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 211.0f);
    EXPECT_EQ(value(10, 1, 1, 1), 4.0f);
    ui_.calls.clear();
    press(Qt::Key_PageDown);
    EXPECT_EQ(ui_.beeps(), 1);
    press(Qt::Key_PageUp);
    EXPECT_EQ(s.Current_Layer, 1);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 4.0f);
    leave(MsgAnswer::No);
}

TEST_F(CellEditor, PagesGoOnFromTheLayerShownAndTheInputMethodTicksFollowTheButtons) {
    model(3);
    auto& s = state();
    w().click("Parameters_Starting_heads");
    // A decimal comma would be read as the whole number before it: the layer stays.
    to_layer("2,5");
    EXPECT_EQ(s.Current_Layer, 1);
    EXPECT_EQ(
        ui_.messages(),
        std::vector<std::string>{
            "Layer: \"2,5\" is not a number; use a point as the decimal sign and no thousands separator."});
    to_layer("2x"); // taken as layer 2
    ASSERT_EQ(s.Current_Layer, 2);
    press(Qt::Key_PageDown);
    EXPECT_EQ(s.Current_Layer, 3);
    EXPECT_EQ(w().layer_spin_edit()->text(), "3");
    to_layer("2x");
    press(Qt::Key_PageUp);
    EXPECT_EQ(s.Current_Layer, 1);
    leave(MsgAnswer::No);

    // Left in zone mode, the next editor starts cell by cell, and the menu says so.
    w().click("Parameters_Starting_heads");
    ASSERT_EQ(s.Editor_State, 1);
    w().click("options_input_method_zones");
    ASSERT_EQ(s.Editor_State, 2);
    leave(MsgAnswer::No);
    w().click("Parameters_Starting_heads");
    ASSERT_EQ(s.Editor_State, 1);
    EXPECT_EQ(w().button_value(9), 1);
    EXPECT_TRUE(w().ticked("options_input_method_CBC"));
    EXPECT_FALSE(w().ticked("options_input_method_zones"));
    w().click("options_input_method_zones"); // not ticked yet: it switches
    EXPECT_EQ(s.Editor_State, 2);
    EXPECT_TRUE(w().ticked("options_input_method_zones"));
    leave(MsgAnswer::No);
}

TEST_F(CellEditor, DoubleClickMarksTheCellsOfTheCursorValue) {
    model();
    auto& s = state();
    w().click("Parameters_Starting_heads");
    Worksheet* ws = w().model_worksheet();
    ui_.calls.clear();
    w().set_button_value(4, 0);
    model_worksheet_DblClick();
    EXPECT_EQ(ui_.beeps(), 1);
    EXPECT_EQ(ws->mark_color, 0);
    w().set_button_value(4, 1);
    for (int i = 1; i <= 17; ++i) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ws, &e);
        EXPECT_EQ(ws->mark_color, i % 16);
    }
    // Nothing outside cell editing, and no beep.
    leave(MsgAnswer::No);
    ui_.calls.clear();
    model_worksheet_DblClick();
    EXPECT_EQ(ui_.beeps(), 0);
    EXPECT_EQ(ws->mark_color, 1);
    (void)s;
}

TEST_F(CellEditor, MeshSizeEditingInsertsDeletesAndRefines) {
    model();
    auto& s = state();
    s.Show_Mesh = 0;
    w().click("grid_mesh_size");
    ASSERT_EQ(s.Editor_State, 0);
    EXPECT_EQ(s.Show_Mesh, -1);
    EXPECT_EQ(w().StatusBar_Edit(3)->text(), "Mesh Size [m]");
    EXPECT_EQ(s.Edit_Parameter_Title, "Mesh Size");
    EXPECT_TRUE(w().item("File_Leave_Editor")->isVisible());

    // The mesh was never saved: Ctrl+arrows insert and delete columns and rows.
    press(Qt::Key_Right);
    EXPECT_EQ(s.Current_Column, 2);
    key(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    key(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier, true); // auto-repeat: nothing
    EXPECT_EQ(s.Model_Header.NCOL, 3);
    key(QEvent::KeyRelease, Qt::Key_Right); // Ctrl let go first: the press had it
    ASSERT_EQ(s.Model_Header.NCOL, 4);
    EXPECT_EQ(std::vector<float>({s.DELR(1), s.DELR(2), s.DELR(3), s.DELR(4)}),
              std::vector<float>({10, 20, 20, 30}));
    EXPECT_EQ(s.Column_Edge_X(4), 80.0f);
    press(Qt::Key_Left, Qt::ControlModifier);
    ASSERT_EQ(s.Model_Header.NCOL, 3);
    EXPECT_EQ(std::vector<float>({s.DELR(1), s.DELR(2), s.DELR(3)}), std::vector<float>({10, 20, 30}));
    EXPECT_EQ(s.Current_Column, 2);
    press(Qt::Key_Down, Qt::ControlModifier);
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(s.Model_Header.NROW, 1);
    EXPECT_EQ(ui_.messages().back(), "At least one row is required");
    EXPECT_EQ(s.Refine_Row.ubound(), 1);

    // No brings the saved mesh back.
    leave(MsgAnswer::No);
    EXPECT_EQ(s.Model_Header.NROW, 2);
    EXPECT_EQ(s.Show_Mesh, 0);

    // Once saved, Ctrl+arrows set refinement factors; Yes with a factor above 1 refines.
    core::Data_Status(2, 3) = core::Data_Status(2, 4) = 2;
    int refined = 0;
    editor_stand_ins().Build_Grid_Refinement = [&](bool) {
        ++refined;
        return std::unique_ptr<structure::Refinement_Change>();
    };
    w().click("grid_mesh_size");
    ui_.calls.clear();
    for (int i = 0; i < 10; ++i)
        press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(s.Refine_Row(1), 10);
    EXPECT_EQ(ui_.messages(), std::vector<std::string>{"The maximumm refinement step is 10"});
    for (int i = 0; i < 10; ++i)
        press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(s.Refine_Row(1), 1);
    EXPECT_EQ(ui_.beeps(), 2);
    leave(MsgAnswer::Yes);
    EXPECT_EQ(refined, 0);
    w().click("grid_mesh_size");
    press(Qt::Key_Right, Qt::ControlModifier);
    leave(MsgAnswer::Yes);
    EXPECT_EQ(refined, 1);
    EXPECT_EQ(s.Editor_State, -1);
}

TEST_F(CellEditor, MeshSizeRefinementCarriesTheZonesOfEveryLayer) {
    model(2);
    auto& s = state();
    core::Data_Status(2, 3) = core::Data_Status(2, 4) = 2;
    editor_stand_ins().Build_Grid_Refinement = [](bool showPanel) {
        return structure::Build_Grid_Refinement(showPanel);
    };
    // Initial heads with a zone of value 11 in layer 1 and one of value 22 in layer 2.
    write_layer(10, 1, 0);
    write_layer(10, 2, 0);
    s.Edit_Integer_Values = -1;
    Create_Zone_File(10);
    for (std::int16_t layer = 1; layer <= 2; ++layer) {
        core::Clear_Zones();
        auto& z = s.Zone_Table(1);
        z.Node_Count = 3;
        z.Node_X(1) = 0, z.Node_Y(1) = 0, z.Node_X(2) = 30, z.Node_Y(2) = 0, z.Node_X(3) = 0,
        z.Node_Y(3) = 20;
        z.Values(1) = 11.0f * layer;
        s.Zone_Count = 1;
        core::Normalize_Zone(1);
        Save_Zones(1, layer, 10);
    }
    s.Edit_Integer_Values = 0;

    // Mesh size: the top layer split in two. A dataset that cannot be read (here no regular file)
    // refuses the refinement before Yes writes anything: the editor stays open, naming it.
    w().click("grid_mesh_size");
    s.Refine_Lay(1) = 2;
    const auto before = qx::test::tree_bytes(dir.path());
    const auto blocked = core::dataset_file_required(8);
    ASSERT_EQ(::mkfifo(blocked.c_str(), 0600), 0);
    ui_.calls.clear();
    leave(MsgAnswer::Yes);
    EXPECT_EQ(s.Editor_State, 0);
    EXPECT_EQ(s.Leave_Cancelled, -1);
    EXPECT_EQ(ui_.messages().back(),
              structure::Refinement_Refused_Message("Path/File access error: " + blocked.string()) +
                  "\nThe mesh-size editor stays open: Leave Editor > Yes tries again; No gives back the grid "
                  "as it was before the editing.");
    fs::remove(blocked);
    EXPECT_EQ(qx::test::tree_bytes(dir.path()), before);
    EXPECT_EQ(s.Model_Header.NLAY, 2);
    leave(MsgAnswer::Yes);
    ASSERT_EQ(s.Model_Header.NLAY, 3);
    EXPECT_EQ(s.Edit_Integer_Values, 0);

    s.Edit_Integer_Values = -1;
    for (const auto& [layer, value] : {std::pair{1, 11.0f}, {2, 11.0f}, {3, 22.0f}}) {
        bool found = false;
        core::Clear_Zones();
        Load_Zones(1, static_cast<std::int16_t>(layer), 110, found, true);
        EXPECT_TRUE(found) << layer;
        ASSERT_EQ(s.Zone_Count, 1) << layer;
        EXPECT_EQ(s.Zone_Table(1).Values(1), value) << layer;
        EXPECT_EQ(s.Zone_Table(1).Node_Count, 3) << layer;
    }
    s.Edit_Integer_Values = 0;
}

TEST_F(CellEditor, MeshSizeOnANewModelAsksForTheDimensions) {
    model();
    w().set_ticked("grid_mesh_size", false);
    std::vector<std::string> shown;
    set_modal_handler([&](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        d.reject();
        return d.result();
    });
    w().click("grid_mesh_size");
    EXPECT_EQ(shown, std::vector<std::string>{"Grid_Number"});
    EXPECT_EQ(state().Editor_State, -1);
    EXPECT_TRUE(w().item("file_exit")->isVisible());

    // OK defines the grid and mesh-size editing begins; Ctrl+Right inserts a column there.
    set_modal_handler([&](QDialog& d) -> int {
        auto* cols = d.findChild<QLineEdit*>("Number_of_Columns");
        if (!cols) return 0;
        cols->setText("4");
        d.findChild<QPushButton*>("OK")->click();
        return d.result();
    });
    w().click("grid_mesh_size");
    auto& s = state();
    ASSERT_EQ(s.Editor_State, 0);
    EXPECT_EQ(s.Model_Header.NCOL, 4);
    press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(s.Model_Header.NCOL, 5);
    EXPECT_EQ(s.Refine_Col.ubound(), 5);
    leave(MsgAnswer::Yes);
    EXPECT_EQ(core::Data_Status(2, 3), 2);
    EXPECT_NE(read_bytes(file(".xy")).find("5"), std::string::npos);
}

TEST_F(CellEditor, AnEmptyZoneFileHasPeriodOneAndItsLayerBlocks) {
    model(3);
    Create_Zone_File(10); // the zone twin of initial heads, dataset 110
    const std::string b = read_bytes(*core::dataset_file_name(110));
    ASSERT_EQ(b.size(), 2018u + 3 * 7820u);
    EXPECT_EQ(b.substr(0, 18), "KDWIN5000_ZONEFILE");
    EXPECT_EQ(b[18], 1);
    EXPECT_EQ(b.find_first_not_of('\0', 19), std::string::npos);
}

// Whole-file writes fail while `name` is set: those of that file name, or every one for "*".
struct Write_Refusal {
    static inline std::string name;
    static inline int error = 0;
    static int hook(const fs::path& f) { return name == "*" || f.filename() == name ? error : 0; }
    Write_Refusal(std::string file, int e) {
        name = std::move(file);
        error = e;
        Whole_File_Write_Hook = hook;
    }
    ~Write_Refusal() {
        Whole_File_Write_Hook = nullptr;
        name.clear();
    }
};

// An opening of the editor refused at its backups removes what it made and leaves the next
// opening its own backups: Leave > No then puts the dataset back byte for byte. Where the next
// backups cannot be made either, that editor does not open and its message names the file.
TEST_F(CellEditor, AfterARefusedOpeningTheNextEditorHasItsBackups) {
    TempDir outside;
    const struct {
        const char* name;
        std::function<std::unique_ptr<Write_Refusal>(CellEditor&)> arrange; // the first opening's fault
        std::string first_named;                                            // extension of the file named
        bool next_opens;
        std::string next_named;
    } rows[] = {
        {"a link out",
         [&](CellEditor& t) {
             const auto heads = outside / ("heads" + std::to_string(t.stem.size()));
             fs::rename(t.dataset(10), heads); // a whole dataset file, reached through the link
             fs::create_symlink(heads, t.dataset(10));
             return nullptr;
         },
         ".hea", true, ""},
        {"the disk full at a backup",
         [](CellEditor& t) { return std::make_unique<Write_Refusal>(t.file(".T10").filename(), ENOSPC); },
         ".hea", true, ""},
        {"the disk full at the parameter list's copy",
         [](CellEditor& t) { return std::make_unique<Write_Refusal>(t.file(".{P}").filename(), ENOSPC); },
         ".ppl", true, ""},
        {"the disk full at the backup of a dataset it made",
         [](CellEditor& t) {
             fs::remove(t.dataset(10));
             return std::make_unique<Write_Refusal>(t.file(".T10").filename(), ENOSPC);
         },
         ".hea", true, ""},
        {"no write taken at all", [](CellEditor&) { return std::make_unique<Write_Refusal>("*", EACCES); },
         ".d97", false, ".d97"},
        {"a folder that cannot be written",
         [](CellEditor& t) {
             fs::permissions(t.file("").parent_path(), fs::perms::owner_write | fs::perms::group_write,
                             fs::perm_options::remove);
             return nullptr;
         },
         ".d97", false, ".d97"},
    };
    auto& s = state();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        const bool read_only = std::string(row.name) == "a folder that cannot be written";
        if (read_only && ::geteuid() == 0) continue; // root writes into read-only folders
        stem = "r" + std::to_string(i) + "/m";
        fs::create_directory(dir / ("r" + std::to_string(i)));
        model();
        write_layer(10, 1, 100);
        write_layer(6, 1, 0);
        write_layer(6, 2, 50);
        write_bytes(file(".d97"), " 0 \r\n");
        write_bytes(file(".ppl"), "list\r\n");
        const auto before = qx::test::tree_bytes(file("").parent_path());
        ui_.calls.clear();

        auto fault = row.arrange(*this);
        const auto arranged = qx::test::tree_bytes(file("").parent_path());
        guard_event([&] { w().click("Parameters_Starting_heads"); });
        EXPECT_EQ(qx::test::tree_bytes(file("").parent_path()), arranged); // nothing made stays
        EXPECT_EQ(s.Editor_State, -1);
        EXPECT_EQ(s.Backup_Pending, -1); // the next opening makes its backups
        ASSERT_EQ(ui_.messages().size(), 1u);
        EXPECT_NE(ui_.messages()[0].find(file(row.first_named).string()), std::string::npos)
            << ui_.messages()[0];
        for (const char* ext : {".T10", ".{P}", ".{d}", ".{Z}"})
            EXPECT_FALSE(fs::exists(file(ext))) << ext;

        if (!row.next_opens) {
            // The fault lasts: the next editor is refused as well, naming its file.
            ui_.calls.clear();
            guard_event([&] { w().click("Parameters_effective_porosity"); });
            EXPECT_EQ(s.Editor_State, -1);
            ASSERT_EQ(ui_.messages().size(), 1u);
            EXPECT_NE(ui_.messages()[0].find(file(row.next_named).string()), std::string::npos)
                << ui_.messages()[0];
            fault.reset();
            fs::permissions(file("").parent_path(), fs::perms::owner_all, fs::perm_options::add);
            EXPECT_EQ(qx::test::tree_bytes(file("").parent_path()), before);
            continue;
        }
        fault.reset();
        const std::string porosity = read_bytes(dataset(6));
        w().click("Parameters_effective_porosity");
        ASSERT_EQ(s.Editor_State, 1);
        EXPECT_TRUE(fs::exists(file(".T6")));
        for (int c = 1; c <= 3; ++c)
            for (int r = 1; r <= 2; ++r)
                s.Layer_Data(c, r, 1) = 123.5f;
        to_layer("2");
        EXPECT_EQ(value(6, 1, 1, 1), 123.5f); // written: only the backup can bring it back
        leave(MsgAnswer::No);
        EXPECT_EQ(s.Editor_State, -1);
        EXPECT_EQ(read_bytes(dataset(6)), porosity);
        EXPECT_FALSE(fs::exists(file(".T6")));
    }
}

// No leaves every editor whatever the folder takes, and names each file it cannot put back; Yes
// after the values were written says they were saved and names what it could not do.
TEST_F(CellEditor, EveryEditorIsLeftAndWhatCannotBeDoneIsNamed) {
    model();
    write_layer(6, 1, 0);
    auto& s = state();
    // Every whole-file write refused, or those of the model file only.
    const auto leave_with = [&](MsgAnswer a, const std::string& refused_name = "*") {
        ui_.calls.clear();
        Write_Refusal refused(refused_name, EACCES);
        leave(a);
        EXPECT_EQ(s.Editor_State, -1);
        const auto m = ui_.of_kind("message");
        return m.empty() ? std::string() : m.back().text;
    };

    w().click("Parameters_effective_porosity");
    s.Layer_Data(1, 1, 1) = 123.5f;
    std::string text = leave_with(MsgAnswer::No);
    EXPECT_EQ(text.rfind("Not everything of Effective Porosity could be put back as it was:\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\n" + dataset(6).string() +
                        " cannot be put back as it was (Path/File access error: " + dataset(6).string() +
                        "); its earlier values stay in " + file(".T6").string() + "."),
              std::string::npos)
        << text;
    EXPECT_EQ(value(6, 1, 1, 1), 123.5f);
    EXPECT_TRUE(fs::exists(file(".T6"))); // where the earlier values wait

    // The next opening puts the earlier values back first (Yes), then makes its backups afresh; Yes
    // where the model file takes no write saves nothing (the zones and the model file are one
    // change) and keeps the editor open; Yes again saves.
    ui_.answer(MsgAnswer::Yes);
    w().click("Parameters_effective_porosity");
    ASSERT_EQ(s.Editor_State, 1);
    EXPECT_EQ(value(6, 1, 1, 1), 11.0f);
    s.Layer_Data(2, 1, 1) = 7.0f;
    const std::int16_t mark = core::Data_Status(1, 2);
    ui_.calls.clear();
    {
        Write_Refusal refused(file(".qx1").filename().string(), EACCES);
        leave(MsgAnswer::Yes);
    }
    EXPECT_EQ(s.Editor_State, 1);
    ASSERT_FALSE(ui_.of_kind("message").empty());
    text = ui_.of_kind("message").back().text;
    EXPECT_EQ(text.rfind("The values of Effective Porosity were not saved: Path/File access error: " +
                             file(".qx1").string(),
                         0),
              0u)
        << text;
    EXPECT_EQ(core::Data_Status(1, 2), mark);
    leave(MsgAnswer::Yes);
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(value(6, 1, 2, 1), 7.0f);
    EXPECT_EQ(core::Data_Status(1, 2), 1);

    // Mesh-size editing left by No; the display key the mode change writes is named too.
    w().set_ticked("grid_mesh_size", true); // the mesh is defined: no dimensions dialog
    w().click("grid_mesh_size");
    ASSERT_EQ(s.Editor_State, 0);
    ASSERT_TRUE(profile_write_text(file(".qx1"), "GRID_APPEARANCE", "CONTOURS", "1"));
    text = leave_with(MsgAnswer::No);
    EXPECT_NE(text.find("The display setting CONTOURS cannot be stored in " + file(".qx1").string()),
              std::string::npos)
        << text;
    EXPECT_TRUE(w().model_worksheet()->isHidden()); // mode 1 is complete
    // Yes saves the widths with the model file as one change: a refused write (a full disk among
    // them) saves nothing, names the file and the reason, and keeps the editor open with its
    // widths; No then leaves it.
    for (const int error : {EACCES, ENOSPC}) {
        w().set_ticked("grid_mesh_size", true);
        w().click("grid_mesh_size");
        ASSERT_EQ(s.Editor_State, 0);
        const std::string xy = read_bytes(file(".xy")), qx1 = read_bytes(file(".qx1"));
        s.DELR(1) = 17.0f;
        {
            ui_.calls.clear();
            Write_Refusal refused(file(".xy").filename(), error);
            leave(MsgAnswer::Yes);
        }
        EXPECT_EQ(s.Editor_State, 0);
        EXPECT_EQ(s.DELR(1), 17.0f);
        ASSERT_FALSE(ui_.messages().empty());
        text = ui_.messages().back();
        EXPECT_EQ(text.rfind("The grid was not saved: " +
                                 std::string(error == ENOSPC ? "Disk full: " : "Path/File access error: ") +
                                 file(".xy").string(),
                             0),
                  0u)
            << text;
        EXPECT_EQ(read_bytes(file(".xy")), xy);
        EXPECT_EQ(read_bytes(file(".qx1")), qx1);
        leave(MsgAnswer::No);
        EXPECT_EQ(s.Editor_State, -1);
    }

    // Mesh-size editing whose working copy of the digitized points cannot be made does not open.
    write_bytes(file(".d97"), " 0 \r\n");
    w().set_ticked("grid_mesh_size", true);
    {
        ui_.calls.clear();
        Write_Refusal refused("*", EACCES);
        guard_event([&] { w().click("grid_mesh_size"); });
    }
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_TRUE(w().model_worksheet()->isHidden());
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_NE(ui_.messages()[0].find("The working copy of " + file(".d97").string() + " cannot be made"),
              std::string::npos)
        << ui_.messages()[0];
    fs::remove(file(".d97"));

    // Values on screen that cannot be written: Yes keeps the editor, No leaves it.
    TempDir outside;
    w().click("Parameters_effective_porosity");
    ASSERT_EQ(s.Editor_State, 1);
    fs::rename(dataset(6), outside / "por");
    fs::create_symlink(outside / "por", dataset(6));
    const std::string theirs = read_bytes(outside / "por");
    ui_.calls.clear();
    ui_.answer(MsgAnswer::OK).answer(MsgAnswer::Yes);
    File_Leave_Editor_Click();
    EXPECT_EQ(s.Editor_State, 1);
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_EQ(ui_.messages()[0].rfind("The values on screen cannot be written: " + dataset(6).string() +
                                          " leads out of the model folder",
                                      0),
              0u)
        << ui_.messages()[0];
    ui_.answer(MsgAnswer::OK).answer(MsgAnswer::No);
    File_Leave_Editor_Click();
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(read_bytes(outside / "por"), theirs); // nothing went through the link
}

// What an editing left (a No that could not put its dataset back on a full disk, a zone working
// copy, a backup of another grid) is written over by no opening without the user's word: the
// opening asks the question of Open Model about the backups of its group first.
TEST_F(CellEditor, AnOpeningWritesOverNoBackupItDidNotMake) {
    auto& s = state();
    std::string original, edited; // the porosity before the editing that did not end, and after it
    const auto no_not_put_back = [&](CellEditor&) {
        w().click("Parameters_effective_porosity");
        for (int c = 1; c <= 3; ++c)
            for (int r = 1; r <= 2; ++r)
                s.Layer_Data(c, r, 1) = 123.5f;
        to_layer("2");
        Write_Refusal full(dataset(6).filename(), ENOSPC);
        ui_.calls.clear();
        leave(MsgAnswer::No);
        const auto m = ui_.messages();
        EXPECT_NE(m.back().find(dataset(6).string() + " cannot be put back as it was (Disk full"),
                  std::string::npos)
            << m.back();
        edited = read_bytes(dataset(6));
    };
    const struct {
        const char* name;
        std::function<void(CellEditor&)> arrange;
        std::vector<MsgAnswer> answers;
        bool opens;
        bool put_back;          // the porosity holds its values from before the editing that did not end
        bool disk_full = false; // at the opening
    } rows[] = {
        {"No not put back, then Yes", no_not_put_back, {MsgAnswer::Yes, MsgAnswer::OK}, true, true},
        {"No not put back, then No", no_not_put_back, {MsgAnswer::No}, true, false},
        {"No not put back, then Cancel", no_not_put_back, {MsgAnswer::Cancel}, false, false},
        // Named, its backup kept, and the editor does not open over it.
        {"No not put back, then Yes on a full disk",
         no_not_put_back,
         {MsgAnswer::Yes, MsgAnswer::OK, MsgAnswer::OK},
         false,
         false,
         true},
        {"a backup of another grid",
         [&](CellEditor& t) { write_bytes(t.file(".T6"), original.substr(0, original.size() - 4)); },
         {MsgAnswer::OK},
         false,
         false},
        {"a backup of a grid of more layers",
         [&](CellEditor& t) { write_bytes(t.file(".t6"), original + std::string(24, '\0')); },
         {MsgAnswer::OK},
         false,
         false},
        {"zones of an editing that did not end, No",
         [](CellEditor& t) { write_bytes(t.file(".{Z}"), "zones drawn"); },
         {MsgAnswer::No},
         false,
         false},
        {"zones of an editing that did not end, Yes",
         [](CellEditor& t) { write_bytes(t.file(".{Z}"), "zones drawn"); },
         {MsgAnswer::Yes},
         true,
         false},
        // A zone copy byte for byte the zone file goes without a word.
        {"a zone copy the model holds",
         [](CellEditor& t) {
             Create_Zone_File(6);
             write_bytes(t.file(".{Z}"), read_bytes(t.dataset(106)));
         },
         {},
         true,
         false},
        {"only the points and the parameter list",
         [](CellEditor& t) {
             write_bytes(t.file(".{d}"), " 0 \r\n");
             write_bytes(t.file(".{P}"), "list\r\n");
         },
         {},
         true,
         false},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        stem = "f" + std::to_string(i) + "/m";
        fs::create_directory(dir / ("f" + std::to_string(i)));
        model();
        write_layer(6, 1, 0);
        write_layer(6, 2, 50);
        original = read_bytes(dataset(6));
        edited = original;
        row.arrange(*this);
        const auto folder = file("").parent_path();
        const auto arranged = qx::test::tree_bytes(folder);
        ui_.calls.clear();
        ui_.answers.clear();
        for (MsgAnswer a : row.answers)
            ui_.answer(a);
        {
            std::unique_ptr<Write_Refusal> full;
            if (row.disk_full) full = std::make_unique<Write_Refusal>(dataset(6).filename(), ENOSPC);
            guard_event([&] { w().click("Parameters_effective_porosity"); });
        }
        const auto m = ui_.messages();
        ASSERT_EQ(m.size(), row.answers.size());
        if (row.disk_full) {
            EXPECT_EQ(m[1].rfind("Not everything could be put back as it was:\n" + dataset(6).string() +
                                     " cannot be put back as it was (Disk full",
                                 0),
                      0u)
                << m[1];
            EXPECT_EQ(m[2],
                      "The editor of Effective Porosity does not open, so that nothing is written over " +
                          file(".T6").string() + ".");
        }
        EXPECT_EQ(s.Editor_State, row.opens ? 1 : -1);
        if (std::string(row.name).starts_with("No not put back")) {
            EXPECT_EQ(ui_.of_kind("message")[0].buttons, MsgButtons::YesNoCancel);
            EXPECT_EQ(m[0].rfind("An editing of " + dataset(6).string() + " (last written 2", 0), 0u) << m[0];
            EXPECT_NE(m[0].find(") did not end, or its backups could not be removed. " +
                                file(".T6").string() + " (last written 2"),
                      std::string::npos)
                << m[0];
            EXPECT_TRUE(m[0].ends_with(
                ") holds the values from before it. No record of this program binds this backup: most likely "
                "the editing was cut short here (the program stopped, or the session was logged out, while "
                "the "
                "editor was open); it may also have come with a copy or an archive. Put them back?\nYes puts "
                "the earlier values back and keeps each present file as <file>.kept, unless its values are "
                "kept already (in a .kept, .earlier, .newer or .moved file). No removes the backups for good "
                "and keeps the present values. Cancel changes nothing and asks again at the next opening."))
                << m[0];
            EXPECT_EQ(ui_.of_kind("message")[0].default_button, 3);
            // Yes keeps the values it replaces.
            if (row.put_back) {
                const fs::path kept = dataset(6).string() + ".kept";
                EXPECT_EQ(m[1], "The present values were kept under names of their own:\n" +
                                    dataset(6).string() + " as " + kept.string());
                EXPECT_EQ(read_bytes(kept), edited);
            }
        } else if (std::string(row.name).starts_with("a backup of")) {
            const auto backup = *find_nocase(file(".T6"));
            EXPECT_EQ(m[0],
                      backup.string() +
                          " does not fit the grid of this model; it is not put back and is kept.\n"
                          "The editor of Effective Porosity does not open, so that nothing is written over " +
                          backup.string() + ".");
        } else if (std::string(row.name).starts_with("zones")) {
            EXPECT_EQ(m[0],
                      file(".{Z}").string() +
                          " holds zones of an editing that did not end or could not be saved. Discard them "
                          "and edit " +
                          dataset(106).string() + "?");
            EXPECT_EQ(ui_.of_kind("message")[0].default_button, 2); // No: the zones are kept
        }
        if (!row.opens) {
            EXPECT_EQ(qx::test::tree_bytes(folder), arranged); // every file as it was
            EXPECT_EQ(s.Backup_Pending, -1);
            continue;
        }
        // The opening made its own backups from the dataset as the answer left it.
        const std::string now = row.put_back ? original : edited;
        EXPECT_EQ(read_bytes(dataset(6)), now);
        EXPECT_EQ(read_bytes(file(".T6")), now);
        if (std::string(row.name).starts_with("zones")) {
            EXPECT_NE(read_bytes(file(".{Z}")), "zones drawn");
        }
        s.Layer_Data(1, 1, 1) = 9;
        leave(MsgAnswer::No);
        EXPECT_EQ(read_bytes(dataset(6)), now);
        for (const char* ext : {".T6", ".{Z}", ".{P}"})
            EXPECT_FALSE(fs::exists(file(ext))) << ext;
    }
}

// Leave > Yes of a zone editing puts the zone file and the parameter list in place as one change
// before anything else: when that fails, nothing of the Yes is done, the editor stays open with its
// backups, and the edited zones wait in their working copies; No then puts every dataset back, or
// Yes once the disk has room writes the zones.
TEST_F(CellEditor, AZoneLeaveWhoseZonesCannotBePutInPlaceSavesNothing) {
    const struct {
        const char* stem;
        MsgAnswer then;
        bool
            disk_full; // the new zone file cannot be written for a full disk; else a link of the change fails
    } rows[] = {{"n/m", MsgAnswer::No, false}, {"y/m", MsgAnswer::Yes, false}, {"d/m", MsgAnswer::Yes, true}};
    for (const auto& row : rows) {
        const MsgAnswer then = row.then;
        SCOPED_TRACE(row.stem);
        stem = row.stem;
        fs::create_directory(file("").parent_path());
        model();
        write_layer(10, 1, 100);
        write_layer(10, 2, 200);
        write_bytes(file(".ppl"), "list\r\n");
        const auto folder = file("").parent_path();
        const auto before = qx::test::tree_bytes(folder);
        auto& s = state();
        w().click("Parameters_Starting_heads");
        ASSERT_EQ(s.Editor_State, 1);
        const std::string zone_file = read_bytes(dataset(110)); // made empty by the opening
        s.Editor_State = 2;                                     // zone editing
        qx::test::set_zone(1, {{0, 0}, {30, 0}, {30, 20}}, 5);
        s.Layer_Data(1, 1, 1) = -5;
        to_layer("2");
        write_bytes(file(".{P}"), "list of the editing\r\n");
        const std::string zones = read_bytes(file(".{Z}"));
        const std::string model_file = read_bytes(file(".qx1"));
        {
            std::unique_ptr<qx::test::ChangeStepFaults> link;
            std::unique_ptr<Write_Refusal> full;
            if (row.disk_full)
                full = std::make_unique<Write_Refusal>(dataset(110).filename(), ENOSPC);
            else
                link = std::make_unique<qx::test::ChangeStepFaults>(1, ENOSPC, false, true);
            ui_.calls.clear();
            ui_.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
            File_Leave_Editor_Click();
        }
        const auto m = ui_.messages();
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[1].rfind("The values of Initial Hydraulic Heads were not saved: ", 0), 0u) << m[1];
        // The layer left is in the heads already: named with its backup, never "nothing was changed".
        const std::string heads_named = dataset(10).string() +
                                        " already holds the edited values; its earlier values wait in " +
                                        file(".T10").string() + ".";
        if (row.disk_full) {
            EXPECT_EQ(m[1].rfind("The values of Initial Hydraulic Heads were not saved: Disk full: " +
                                     dataset(110).string() + ". " + heads_named + "\n",
                                 0),
                      0u)
                << m[1];
        } else {
            // The change failed at its journal's naming: it names the model, and no other file.
            EXPECT_EQ(m[1].rfind("The values of Initial Hydraulic Heads were not saved: Disk full: " +
                                     file(".qx1").string() + ". " + heads_named +
                                     " No other file of the model was changed.\n",
                                 0),
                      0u)
                << m[1];
        }
        EXPECT_EQ(m[1].find("nothing was changed"), std::string::npos) << m[1];
        EXPECT_NE(m[1].find("\nThe edits wait in " + file(".{Z}").string() + " and " + file(".{P}").string()),
                  std::string::npos)
            << m[1];
        EXPECT_EQ(s.Editor_State, 2); // still open
        EXPECT_EQ(s.Leave_Cancelled, -1);
        EXPECT_EQ(read_bytes(file(".{Z}")), zones);
        EXPECT_EQ(read_bytes(file(".{P}")), "list of the editing\r\n");
        EXPECT_TRUE(fs::exists(file(".T10")));
        EXPECT_EQ(read_bytes(dataset(110)), zone_file);  // no zone file put in place
        EXPECT_EQ(read_bytes(file(".ppl")), "list\r\n"); // nor the list
        EXPECT_EQ(read_bytes(file(".qx1")), model_file); // nor the model file written
        leave(then);
        EXPECT_EQ(s.Editor_State, -1);
        for (const char* ext : {".T10", ".{Z}", ".{P}"})
            EXPECT_FALSE(fs::exists(file(ext))) << ext;
        if (then == MsgAnswer::No) {
            // Every dataset byte for byte (the model file is written by the return to mode 1); the
            // zone file as the opening made it.
            auto after = qx::test::tree_bytes(folder);
            for (const auto& [name, bytes] : before)
                if (name != "m.qx1") {
                    EXPECT_EQ(after[name], bytes) << name;
                }
            EXPECT_EQ(after[dataset(110).filename().string()], zone_file);
        } else {
            EXPECT_EQ(read_bytes(dataset(110)), zones);
            EXPECT_EQ(read_bytes(file(".ppl")), "list of the editing\r\n");
            EXPECT_EQ(value(10, 1, 1, 1), -5.0f);
        }
    }
}

// Leave > No in a folder renamed since the model opened: the dataset cannot be put back, and the
// message says where its earlier values wait; "missing" only when the backup is not in the held
// folder either.
TEST_F(CellEditor, NoInARenamedFolderSaysWhereTheEarlierValuesWait) {
    for (const bool backup_gone : {false, true}) {
        SCOPED_TRACE(backup_gone ? "the backup gone" : "the backup in the renamed folder");
        const std::string sub = backup_gone ? "gone" : "kept";
        stem = sub + "/m";
        fs::create_directory(dir / sub);
        model();
        write_layer(6, 1, 0);
        hold_root(dir / sub);
        auto& s = state();
        w().click("Parameters_effective_porosity");
        ASSERT_EQ(s.Editor_State, 1);
        s.Layer_Data(1, 1, 1) = 123.5f;
        to_layer("2");
        const fs::path moved = dir / (sub + ".moved");
        fs::rename(dir / sub, moved);
        if (backup_gone) fs::remove(moved / "m.T6");
        ui_.calls.clear();
        ui_.answer(MsgAnswer::OK).answer(MsgAnswer::No); // the values on screen cannot be written
        File_Leave_Editor_Click();
        EXPECT_EQ(s.Editor_State, -1);
        const std::string text = ui_.messages().back();
        const std::string por = (dir / sub / "m.por").string();
        const std::string said =
            backup_gone
                ? por + " cannot be put back as it was: its backup is missing."
                : por + " cannot be put back: " + (dir / sub).string() +
                      " is no longer the folder this model was opened from; its earlier values stay in "
                      "m.T6 in the folder as it was when the editor opened.";
        EXPECT_NE(text.find("\n" + said), std::string::npos) << text;
        EXPECT_EQ(fs::exists(moved / "m.T6"), !backup_gone);
        release_root();
    }
}

// A stick pulled while the mesh-size editor is open and plugged in again: the model's folder is
// no longer the one it was opened from. Yes, with a refinement or with widths only, saves nothing
// and says to leave with No and open the model again (never that Yes tries again); No writes
// nothing and says that every file is as it was, naming the folder's refusal once.
TEST_F(CellEditor, AFolderChangedUnderTheMeshSizeEditorIsLeftWithNo) {
    for (const bool refine : {true, false}) {
        SCOPED_TRACE(refine ? "a refinement" : "widths only");
        const std::string sub = refine ? "refined" : "widths";
        stem = sub + "/m";
        fs::create_directory(dir / sub);
        model();
        core::Data_Status(2, 3) = core::Data_Status(2, 4) = 2;
        core::Write_Model_File();
        editor_stand_ins().Build_Grid_Refinement = [](bool showPanel) {
            return structure::Build_Grid_Refinement(showPanel);
        };
        hold_root(dir / sub);
        struct Release {
            ~Release() { release_root(); }
        } const release;
        auto& s = state();
        w().click("grid_mesh_size");
        ASSERT_EQ(s.Editor_State, 0);
        if (refine)
            s.Refine_Col(1) = 2;
        else
            s.DELR(1) = 15;
        // Pulled, and plugged in again: the same files at the same path, in another folder.
        const auto before = qx::test::tree_bytes(dir / sub);
        const fs::path pulled = dir / (sub + ".pulled");
        fs::rename(dir / sub, pulled);
        fs::copy(pulled, dir / sub, fs::copy_options::recursive);
        const std::string refusal =
            "The folder " + (dir / sub).string() +
            " is no longer the folder this model was opened from; nothing was written. "
            "Open the model again.";
        const std::string leave_with_no =
            "\nThe mesh-size editor stays open: leave it with Leave Editor > No, "
            "which writes nothing, and open the model again.";

        ui_.calls.clear();
        leave(MsgAnswer::Yes);
        EXPECT_EQ(s.Editor_State, 0);
        EXPECT_EQ(s.Leave_Cancelled, -1);
        ASSERT_FALSE(ui_.messages().empty());
        EXPECT_EQ(ui_.messages().back(), (refine ? structure::Refinement_Refused_Message(refusal)
                                                 : "The grid was not saved: " + refusal) +
                                             leave_with_no);

        ui_.calls.clear();
        leave(MsgAnswer::No);
        EXPECT_EQ(s.Editor_State, -1);
        EXPECT_EQ(ui_.messages(),
                  (std::vector<std::string>{"Save changes to Mesh Size?",
                                            "Mesh Size was left without saving; every file is as it was, but "
                                            "this could not be done:\n" +
                                                refusal}));
        EXPECT_EQ(qx::test::tree_bytes(dir / sub), before);
        EXPECT_EQ(qx::test::tree_bytes(pulled), before);
    }
}

// Leave > No in a folder that takes no change names each file it could not put back or remove,
// and why.
TEST_F(CellEditor, NoInAReadOnlyFolderSaysWhyForEachFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root changes read-only folders";
    model();
    write_layer(6, 1, 0);
    write_bytes(file(".ppl"), "list\r\n");
    auto& s = state();
    w().click("Parameters_effective_porosity");
    ASSERT_EQ(s.Editor_State, 1);
    ASSERT_TRUE(fs::exists(file(".{P}")));
    s.Layer_Data(1, 1, 1) = 123.5f;
    to_layer("2");
    const fs::path folder = file("").parent_path();
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ui_.calls.clear();
    leave(MsgAnswer::No);
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(s.Editor_State, -1);
    ASSERT_FALSE(ui_.messages().empty());
    const std::string text = ui_.messages().back();
    EXPECT_NE(text.find("\n" + dataset(6).string() + " cannot be put back as it was ("), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n" + file(".{P}").string() + " cannot be deleted: Permission denied"),
              std::string::npos)
        << text;
}

} // namespace

// ---- The worksheet mouse ----

namespace {

struct WorksheetMouse : CellEditor {
    std::vector<std::string> shown;
    // Every modal dialog is recorded and handled by `act`.
    void dialogs(const std::function<void(QDialog&)>& act) {
        set_modal_handler([this, act](QDialog& d) -> int {
            shown.push_back(d.objectName().toStdString());
            act(d);
            return d.result();
        });
    }
    void enter() {
        model();
        w().click("Parameters_Starting_heads");
    }
    // The pointer to the local point (x, y), then a press and a release there.
    void click_at(int button, int shift, float x, float y) {
        model_worksheet_MouseMove(0, 0, x, y);
        model_worksheet_MouseDown(button, shift, x, y);
        model_worksheet_MouseUp(button, shift, x, y);
    }
};

TEST_F(WorksheetMouse, ALeftClickPicksTheCellUnderThePointer) {
    enter();
    auto& s = state();
    click_at(1, 0, 35, 15); // column 3 (edges 10, 30, 60), row 2
    EXPECT_EQ(s.Current_Column, 3);
    EXPECT_EQ(s.Current_Row, 2);
    click_at(1, 0, 70, 5); // outside the grid: nothing
    EXPECT_EQ(s.Current_Column, 3);
    EXPECT_EQ(s.Mouse_Column, 0);
    // Uncommitted layer-box text: the press does nothing.
    model_worksheet_MouseMove(0, 0, 5, 5);
    s.Layer_Text_Changed = -1;
    model_worksheet_MouseDown(1, 0, 5, 5);
    EXPECT_EQ(s.Current_Column, 3);
    EXPECT_EQ(s.Left_Button_Held, 0);
    s.Layer_Text_Changed = 0;
    // A right press while the left button is held is ignored.
    model_worksheet_MouseDown(1, 0, 5, 5);
    EXPECT_EQ(s.Left_Button_Held, -1);
    model_worksheet_MouseDown(2, 0, 5, 5);
    EXPECT_TRUE(shown.empty());
    model_worksheet_MouseUp(1, 0, 5, 5);
    EXPECT_EQ(s.Left_Button_Held, 0);
    leave(MsgAnswer::No);
}

TEST_F(WorksheetMouse, ARightClickEntersTheCellValue) {
    enter();
    auto& s = state();
    const char* typed = "7.5";
    dialogs([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Cell Value");
        EXPECT_EQ(d.findChild<QLabel*>("Label")->text(), "Current Position (Column, Row) = (1, 1)");
        EXPECT_EQ(d.findChild<QLabel*>("Label1")->text(), "Initial Hydraulic Head [m]:");
        auto* edit = d.findChild<QLineEdit*>("ValueEdit_0");
        EXPECT_EQ(edit->text(), "0");
        EXPECT_EQ(edit->selectedText(), "0");
        edit->setText(typed);
        d.findChild<QPushButton*>("OK")->click();
    });
    model_worksheet_MouseDown(2, 0, 5, 5);
    EXPECT_EQ(shown, std::vector<std::string>{"Specify_One_Real"});
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 7.5f);
    EXPECT_EQ(s.Copied_Cell_Values(1), 7.5f);
    EXPECT_EQ(s.Entered_Cell_Values(1), 7.5f);
    EXPECT_EQ(s.Dialog_Cancelled, 0);
    EXPECT_EQ(s.Cell_Cursor_Shown, -1);
    // Cancel keeps the value.
    dialogs([&](QDialog& d) { d.findChild<QPushButton*>("Cancel")->click(); });
    model_worksheet_MouseDown(2, 0, 5, 5);
    EXPECT_EQ(s.Dialog_Cancelled, -1);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 7.5f);
    leave(MsgAnswer::Yes);
    EXPECT_EQ(value(10, 1, 1, 1), 7.5f);
}

TEST_F(WorksheetMouse, ARefusedValueKeepsTheDialogOpen) {
    model();
    auto& s = state();
    w().click("Parameters_effective_porosity");
    dialogs([&](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>("ValueEdit_0");
        edit->setText("-0.01");
        d.findChild<QPushButton*>("OK")->click();
        EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Please enter a positive value."});
        EXPECT_EQ(ui_.of_kind("message").back().icon, MsgIcon::Exclamation);
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(d.focusWidget(), edit);
        EXPECT_EQ(s.Layer_Data(1, 1, 1), 0.25f);
        edit->setText("0");
        d.findChild<QPushButton*>("OK")->click();
    });
    model_worksheet_MouseDown(2, 0, 5, 5);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 0.0f);
    EXPECT_EQ(s.Dialog_Cancelled, 0);
    leave(MsgAnswer::No);
}

TEST_F(WorksheetMouse, TheValueChecksOfTheCellForm) {
    model();
    auto& s = state();
    s.Current_Column = s.Current_Row = 1;
    s.Layer_Data.redim({0, 3}, {0, 2}, {1, 3});
    s.Display_Array_1.redim({0, 4}, {0, 3});
    struct Case {
        int count;
        std::int16_t dataset;
        std::array<std::string, 3> texts;
        std::optional<std::string> refusal; // nothing: stored
        int field;
    };
    const Case cases[] = {
        {1, 1403, {"1"}, {}, 0},
        {1, 1403, {"15"}, {}, 0},
        {1, 1403, {"2.5"}, {}, 0},
        {1, 1403, {"0"}, "Please enter a value between 1 and 15.", 0},
        {1, 1403, {"16"}, "Please enter a value between 1 and 15.", 0},
        {1, 1403, {"abc"}, "Please enter a value between 1 and 15.", 0},
        {1, 6, {"0"}, {}, 0},
        {1, 62, {"-0.01"}, "Please enter a positive value.", 0},
        {1, 10, {"-3"}, {}, 0},
        // Beyond the single range: refused with a word, naming the box.
        {1, 10, {"1E400"}, "Head [m]: \"1E400\" is too large; it takes numbers from -3.4E+38 to 3.4E+38.", 0},
        {2, 8, {"-1", "0"}, "Please enter a positive value.", 0},
        {2, 11, {"-1", "-0.5"}, {}, 0},
        {2, 11, {"1", "-0.6"}, "Parameter Number must >= 0.", 1},
        {2, 11, {"1", "32767.6"}, "Parameter Number must >= 0.", 1},
        {2,
         11,
         {"1", "1E400"},
         "Parameter Number [-]: \"1E400\" is too large; it takes numbers from -3.4E+38 to 3.4E+38.",
         1},
        {3, 1408, {"-1", "2", "3"}, {}, 0},
        {3,
         1408,
         {"-1", "1E400", "3"},
         "Value 2: \"1E400\" is too large; it takes numbers from -3.4E+38 to 3.4E+38.",
         1},
    };
    s.Edit_Value_Label = "Head [m]:";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts[0] + " " + c.texts[1]);
        s.Parameter_Array_No(1) = c.dataset;
        s.Layer_Data(1, 1, 1) = s.Layer_Data(1, 1, 2) = s.Layer_Data(1, 1, 3) = 99;
        const auto refusal = structure::Cell_Values_Store(c.count, c.texts);
        ASSERT_EQ(refusal.has_value(), c.refusal.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->text, *c.refusal);
            EXPECT_EQ(refusal->field, c.field);
            EXPECT_EQ(s.Layer_Data(1, 1, 1), 99.0f);
        } else {
            EXPECT_EQ(s.Layer_Data(1, 1, 1), read_single(c.texts[0]));
        }
    }
    EXPECT_EQ(s.Layer_Data(1, 1, 2), 99.0f); // a refused value stores none of the three
    EXPECT_EQ(s.Layer_Data(1, 1, 3), 99.0f);
    // A boundary dataset's worksheet copy follows.
    s.Parameter_Array_No(1) = 5;
    EXPECT_FALSE(structure::Cell_Values_Store(1, {"-1"}));
    EXPECT_EQ(s.Display_Array_1(1, 1), -1.0f);
    EXPECT_EQ(s.Display_Array_1.count(core::BoundaryCodes::Kind::Negative, 1), 1);
    EXPECT_TRUE(test::summary_right(s.Display_Array_1));
}

TEST_F(WorksheetMouse, ModifierClicksInCellEditingAndMeshSizeEditing) {
    enter();
    auto& s = state();
    write_layer(5, 1, 0);
    dialogs([](QDialog& d) {
        if (d.objectName() == "cell_info") {
            EXPECT_EQ(d.findChild<QLabel*>("Position")->text(), "Cell position: [1, 1]");
            EXPECT_EQ(d.findChild<QLineEdit*>("Text1_2")->text(), " 0");   // the edited heads
            EXPECT_EQ(d.findChild<QLineEdit*>("Text1_7")->text(), " 11");  // flow boundary file
            EXPECT_EQ(d.findChild<QLineEdit*>("Text1_11")->text(), "---"); // no transport file
        }
        d.reject();
    });
    int modify = 0;
    editor_stand_ins().Modify_cell_value_form = [&](int, int) { ++modify; };
    for (int button : {1, 2, 4})
        model_worksheet_MouseDown(button, 1, 35, 15);
    EXPECT_EQ(shown, std::vector<std::string>(3, "cell_info"));
    EXPECT_EQ(s.Current_Column, 1); // modifier clicks never pick
    EXPECT_EQ(s.Left_Button_Held, 0);
    w().set_button_value(17, 1);
    s.Layer_Data(1, 1, 1) = 4;
    model_worksheet_MouseDown(1, 2, 35, 15);
    EXPECT_EQ(modify, 1);
    EXPECT_EQ(s.Copied_Cell_Values(1), 4.0f);
    w().set_button_value(17, 0);
    ui_.calls.clear();
    model_worksheet_MouseDown(1, 4, 35, 15);
    model_worksheet_MouseDown(1, 3, 35, 15);
    EXPECT_EQ(ui_.beeps(), 2);
    leave(MsgAnswer::No);

    // Mesh-size editing: Ctrl does not pick, Shift does.
    w().click("grid_mesh_size");
    w().set_button_value(14, 1); // local coordinates
    w().set_button_value(15, 0);
    model_worksheet_MouseMove(0, 0, 35, 15);
    model_worksheet_MouseDown(1, 2, 35, 15);
    EXPECT_EQ(s.Current_Column, 1);
    model_worksheet_MouseUp(1, 0, 35, 15);
    model_worksheet_MouseDown(1, 1, 35, 15);
    EXPECT_EQ(s.Current_Column, 3);
    model_worksheet_MouseUp(1, 0, 35, 15);
    // The right click opens the cell size window for the cursor cell.
    shown.clear();
    dialogs([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("Label")->text(),
                  "Number of Columns = 3\nNumber of Rows = 2\nCurrent Position (Column, Row) = (3, 2)");
        d.reject();
    });
    model_worksheet_MouseDown(2, 0, 35, 15);
    EXPECT_EQ(shown, std::vector<std::string>{"GridSize"});
    leave(MsgAnswer::No);
}

TEST_F(WorksheetMouse, ACtrlClickSearchesFromTheClickedCellsValue) {
    enter();
    auto& s = state();
    ASSERT_EQ(s.Current_Column, 1);
    s.Layer_Data(1, 1, 1) = 4; // the cursor cell
    s.Layer_Data(3, 2, 1) = 7; // the clicked cell
    editor_stand_ins().Modify_cell_value_form = [](int column, int row) {
        structure::Show_Modify_cell_value_form(column, row);
    };
    std::vector<std::string> values;
    dialogs([&](QDialog& d) {
        for (int i = 0; i < 3; ++i)
            values.push_back(d.findChild<QLineEdit*>(QString("ValueEdit_%1").arg(i))->text().toStdString());
        d.reject();
    });
    model_worksheet_MouseDown(1, 2, 35, 15); // column 3, row 2; the pointer was last over no cell
    EXPECT_EQ(shown, std::vector<std::string>{"Modify_cell_value_form"});
    EXPECT_EQ(values, std::vector<std::string>(3, " 7"));
    EXPECT_EQ(s.Current_Column, 1); // the click does not move the cursor
    // A Ctrl click beside the grid shows the cursor cell's value.
    values.clear();
    model_worksheet_MouseDown(1, 2, 70, 5);
    EXPECT_EQ(values, std::vector<std::string>(3, " 4"));
    leave(MsgAnswer::No);
}

TEST_F(WorksheetMouse, StatusFieldsFollowThePointerInBothViews) {
    EXPECT_EQ(exp_form_text(123456.7), "1.235E+05");
    EXPECT_EQ(exp_form_text(-0.5), "-5.000E-01");
    EXPECT_EQ(exp_form_text(0), "0.000E+00");
    EXPECT_EQ(right_aligned(" 12.5", 9), "     12.5");
    EXPECT_EQ(digits_or_empty(0), "");
    EXPECT_EQ(digits_or_empty(12), "12");

    enter();
    auto& s = state();
    s.Grid_Left = 1000;
    s.Grid_Top = 500;
    s.Grid_Rad = static_cast<float>(M_PI / 2);
    s.Grid_Cos = 0;
    s.Grid_Sin = 1;
    model_worksheet_MouseMove(0, 0, 12.5f, 2);
    // Local view: x = Left + c X + s Y, y = Top + s X - c Y.
    EXPECT_EQ(w().StatusBar_Edit(0)->text(), "     1002,     512.5");
    EXPECT_EQ(w().StatusBar_Edit(1)->text(), "1, 1, 1");
    w().set_button_value(14, 0);
    w().set_button_value(15, 1);
    model_worksheet_MouseMove(0, 0, 12345678.f, 12.5f);
    EXPECT_EQ(w().StatusBar_Edit(0)->text(), "1.235E+07,      12.5");
    // With Shift held nothing changes.
    model_worksheet_MouseMove(0, 1, 3, 3);
    EXPECT_EQ(w().StatusBar_Edit(0)->text(), "1.235E+07,      12.5");
    leave(MsgAnswer::No);
}

TEST_F(WorksheetMouse, ZoomBoxesBelowTheThresholdsAreIgnored) {
    enter();
    auto& s = state();
    w().set_button_value(6, 1);
    s.View_Scale = 1; // one unit a pixel
    auto zoom = [&](float x1, float y1, float x2, float y2) {
        s.View_X1 = s.View_Y1 = -1;
        model_worksheet_MouseDown(1, 0, x1, y1);
        EXPECT_EQ(s.Zoom_Drag_Active, -1);
        model_worksheet_MouseMove(1, 0, x2, y2);
        model_worksheet_MouseUp(1, 0, x2, y2);
        EXPECT_EQ(s.Zoom_Drag_Active, 0);
        return s.View_X1 != -1;
    };
    EXPECT_FALSE(zoom(0, 0, 20, 8)); // 8 pixels high
    EXPECT_TRUE(zoom(20, 15, 5, 2)); // corners in any order
    EXPECT_EQ(s.View_X1, 5);
    EXPECT_EQ(s.View_Y2, 15);
    EXPECT_EQ(s.View_Width, 15);
    // A box one-hundredth of the grid's width (62.5) wide is ignored, a wider one applied.
    s.DELR(3) = 32.5f;
    core::Calc_Cell_Coordinates();
    s.View_Scale = 1.0f / 64;
    EXPECT_FALSE(zoom(0, 0, 0.625f, 1));
    EXPECT_TRUE(zoom(0, 0, 0.63f, 1));
    // Escape abandons a box: nothing applied, the drag ended.
    s.View_Scale = 1;
    s.View_X1 = -1;
    model_worksheet_MouseDown(1, 0, 0, 0);
    model_worksheet_MouseMove(1, 0, 40, 40);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w().model_worksheet(), &esc);
    EXPECT_EQ(s.Zoom_Drag_Active, 0);
    EXPECT_EQ(s.Left_Button_Held, 0);
    EXPECT_EQ(s.View_X1, -1);
    leave(MsgAnswer::No);
}

TEST_F(WorksheetMouse, TurningAndShiftingTheGrid) {
    model();
    auto& s = state();
    w().click("grid_mesh_size");
    s.Grid_Left = 0;
    s.Grid_Top = 0;
    s.Grid_Angle = 0;
    w().set_button_value(15, 1);
    w().set_button_value(14, 0);
    w().Toolbar1_ButtonClick(11); // rotate grid
    ASSERT_EQ(w().button_value(11), 1);
    model_worksheet_MouseDown(1, 0, 10, 10);
    float degrees = 0, radians = 0;
    display::Get_Line_Angle(0, 0, 10, 10, degrees, radians);
    EXPECT_FLOAT_EQ(s.Grid_Rad, radians);
    EXPECT_FLOAT_EQ(s.Grid_Cos, std::cos(radians));
    EXPECT_EQ(s.Grid_Angle, 0.0f); // until the release
    model_worksheet_MouseMove(1, 0, 10, -10);
    display::Get_Line_Angle(0, 0, 10, -10, degrees, radians);
    EXPECT_FLOAT_EQ(s.Grid_Rad, radians);
    EXPECT_EQ(w().StatusBar_Edit(1)->text(), "---");
    model_worksheet_MouseUp(1, 0, 10, -10);
    EXPECT_NEAR(s.Grid_Angle, degrees, 0.01);
    EXPECT_EQ(s.Grid_Drag_Active, 0);

    w().Toolbar1_ButtonClick(12); // shift grid
    ASSERT_EQ(w().button_value(12), 1);
    model_worksheet_MouseDown(1, 0, 100, 100);
    model_worksheet_MouseMove(1, 0, 105, 97);
    model_worksheet_MouseUp(1, 2, 105, 97); // Ctrl held: the drag goes on
    EXPECT_EQ(s.Grid_Drag_Active, -1);
    EXPECT_EQ(s.Grid_Left, 0.0f);
    model_worksheet_MouseUp(1, 0, 105, 97);
    EXPECT_EQ(s.Grid_Left, 5.0f);
    EXPECT_EQ(s.Grid_Top, -3.0f);
    EXPECT_FLOAT_EQ(s.Cell_World_X(1, 1), 5 + std::cos(s.Grid_Rad) * 5 + std::sin(s.Grid_Rad) * 5);
    // A shift released without moving changes nothing.
    model_worksheet_MouseDown(1, 0, 100, 100);
    model_worksheet_MouseUp(1, 0, 100, 100);
    EXPECT_EQ(s.Grid_Left, 5.0f);
    leave(MsgAnswer::No);
}

// A zone still being drawn is dropped, as a right press drops it, by every command that leaves it:
// a ".zon" save or load (one that is not a zone file too), Delete All, a layer switch and leaving
// the editor. Only the closed zones are kept or replaced.
TEST_F(WorksheetMouse, DeleteAfterDeleteAllKeepsTheTableWhole) {
    enter();
    auto& s = state();
    w().Toolbar1_ButtonClick(10); // zones
    ASSERT_EQ(s.Editor_State, 2);
    // Two zones, the pointer resting on the first; Delete All from the keyboard, then Delete.
    for (std::int16_t z = 1; z <= 2; ++z) {
        auto& r = s.Zone_Table(z);
        r.Node_Count = 3;
        r.Node_X(1) = 0, r.Node_Y(1) = 0, r.Node_X(2) = 10 * z, r.Node_Y(2) = 0, r.Node_X(3) = 0,
        r.Node_Y(3) = 10;
        core::Normalize_Zone(z);
    }
    s.Zone_Count = 2;
    s.Current_Zone = 1;
    value_zones_delete_all_Click();
    EXPECT_EQ(s.Current_Zone, 0);
    press(Qt::Key_Delete);
    EXPECT_EQ(s.Zone_Count, 0);
    // A zone drawn afterwards reaches the zone file when the editor is left with Yes.
    Digitize_Zone(50, 80);
    Digitize_Zone(0, 10);
    Digitize_Zone(100, 0);
    Digitize_Zone(52, 81);
    ASSERT_FALSE(s.Zone_Digitizing);
    ASSERT_EQ(s.Zone_Count, 1);
    leave(MsgAnswer::Yes);
    EXPECT_EQ(s.Editor_State, -1);
    s.Edit_Integer_Values = -1;
    bool found = false;
    Load_Zones(1, 1, 110, found, true);
    s.Edit_Integer_Values = 0;
    EXPECT_TRUE(found);
    ASSERT_EQ(s.Zone_Count, 1);
    EXPECT_EQ(s.Zone_Table(1).Node_Count, 3);
}

TEST_F(WorksheetMouse, ADamagedZoneFileIsNamedAndKeptUnlessZonesAreDrawn) {
    model();
    auto& s = state();
    core::Data_Status(2, 3) = core::Data_Status(2, 4) = 2; // the mesh stays defined after Yes
    core::Write_Model_File();
    // The heads' zone file claims 25 zones in layer 1 of period 1.
    std::string damaged = std::string("KDWIN5000_ZONEFILE") + std::string(2000 + 2 * 7820, '\0');
    damaged[18] = 1;
    RecordWriter count;
    count.f32(25);
    damaged.replace(2018, 4, count.bytes());
    const fs::path zone_file = dataset(110);
    write_bytes(zone_file, damaged);

    // An earlier editing of another dataset, its zone discarded with No.
    w().click("Parameters_effective_porosity");
    w().Toolbar1_ButtonClick(10);
    Digitize_Zone(50, 80);
    Digitize_Zone(0, 10);
    Digitize_Zone(100, 0);
    Digitize_Zone(52, 81);
    ASSERT_EQ(s.Zone_Count, 1);
    leave(MsgAnswer::No);

    // Entering the heads names the refused file and goes on with no zones.
    ui_.calls.clear();
    w().click("Parameters_Starting_heads");
    const auto messages = ui_.messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_NE(messages[0].find(zone_file.string()), std::string::npos) << messages[0];
    EXPECT_EQ(s.Editor_State, 1);
    EXPECT_EQ(s.Zone_Count, 0);
    EXPECT_EQ(s.Current_Zone, 0);
    // Left with Yes and no zone drawn: the file keeps its bytes; nothing of the earlier editing.
    to_layer("2");
    leave(MsgAnswer::Yes);
    EXPECT_EQ(read_bytes(zone_file), damaged);
    EXPECT_FALSE(fs::exists(file(".{Z}")));

    // A zone drawn in the next editing is written, in the layer it was drawn in.
    ui_.calls.clear();
    w().click("Parameters_Starting_heads");
    EXPECT_EQ(ui_.messages().size(), 1U);
    w().Toolbar1_ButtonClick(10);
    Digitize_Zone(50, 80);
    Digitize_Zone(0, 10);
    Digitize_Zone(100, 0);
    Digitize_Zone(52, 81);
    ASSERT_EQ(s.Zone_Count, 1);
    leave(MsgAnswer::Yes);
    EXPECT_NE(read_bytes(zone_file), damaged);
    s.Edit_Integer_Values = -1;
    bool found = false;
    Load_Zones(1, 1, 110, found, true);
    s.Edit_Integer_Values = 0;
    EXPECT_TRUE(found);
    EXPECT_EQ(s.Zone_Count, 1);
}

TEST_F(WorksheetMouse, AZoneStillBeingDrawnIsDroppedByTheCommandsThatLeaveIt) {
    enter();
    auto& s = state();
    w().Toolbar1_ButtonClick(10); // zones
    ASSERT_EQ(s.Editor_State, 2);
    const std::string zon = (dir / "one.zon").string(), bad = (dir / "bad.zon").string();
    write_bytes(zon, "KDWIN4000_ASCII_ZONEFILE\r\n1 0 0 0 0\r\n3\r\n0\r\n"
                     "4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n0 0\r\n10 0\r\n10 10\r\n");
    write_bytes(bad, "not zones\r\n");
    const struct {
        const char* what;
        std::function<void()> act;
        std::int16_t zones; // closed zones afterwards
    } cases[] = {
        {"a .zon load",
         [&] {
             ui_.answer(zon);
             value_zones_load_Click();
         },
         1},
        {"a load of a file that is no zone file",
         [&] {
             ui_.answer(bad);
             value_zones_load_Click();
         },
         1},
        {"a .zon save",
         [&] {
             ui_.answer((dir / "saved.zon").string());
             value_zones_save_as_Click();
         },
         1},
        {"Delete All", [] { value_zones_delete_all_Click(); }, 0},
        {"a layer switch", [&] { to_layer("2"); }, 0},
        {"leaving the editor", [&] { leave(MsgAnswer::No); }, 0},
    };
    for (const auto& c : cases) {
        const std::int16_t closed = s.Zone_Count;
        click_at(1, 0, 35, 5);
        click_at(1, 0, 55, 15);
        ASSERT_TRUE(s.Zone_Digitizing) << c.what;
        ASSERT_EQ(s.Zone_Count, closed + 1) << c.what;
        ASSERT_EQ(s.Zone_Table(s.Zone_Count).Node_Count, 2) << c.what;
        c.act();
        EXPECT_FALSE(s.Zone_Digitizing) << c.what;
        EXPECT_EQ(s.Zone_Count, c.zones) << c.what;
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.what;
    }
    EXPECT_EQ(s.Editor_State, -1);
    // The save wrote the loaded zone alone.
    EXPECT_EQ(read_bytes(dir / "saved.zon").substr(0, 29), "KDWIN4000_ASCII_ZONEFILE\r\n 1 ");
}

} // namespace
