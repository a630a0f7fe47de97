// The commands whose one answer writes several files of a model: the dialog or editor of each, what
// the user changes in it, the model it runs on and the files it must change.

#include "chemistry/dialog_controls.h"
#include "chemistry/qt/fluids_dialog.h"
#include "command_changes_fixture.h"
#include "common/ghe_example.h"
#include "common/test_support.h"
#include "core/arrays/dataset_layout.h"
#include "core/formats/ghe_file.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "platform/qt/unbound_table.h"
#include "properties/qt/zone_property_form.h"
#include "structure/qt/layer_type_form.h"
#include "structure/qt/temporal_discretization_form.h"
#include "writer/ghe_generator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>

using namespace qx;
using qx::test::Command;
using qx::test::CommandChanges;
using qx::test::make_exchanger;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

// Sets `key` of the model file `model` to `value` (the key must be there).
void set_key(const fs::path& model, const std::string& key, const std::string& value) {
    std::string text = read_bytes(model);
    const std::size_t at = text.find("\r\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t from = at + 3 + key.size();
    text.replace(from, text.find("\r\n", from) - from, value);
    write_bytes(model, text);
}

// Types `text` into the cell (row, col) of the table `name` and ends the edit.
void type_cell(QDialog& d, const char* name, int row, int col, const QString& text) {
    auto* table = d.findChild<UnboundTable*>(name);
    ASSERT_NE(table, nullptr) << name;
    ASSERT_TRUE(table->start_edit(row, col, text.at(0).unicode()));
    table->set_editor_text(text);
    ASSERT_TRUE(table->commit_edit());
}

// Types `text` into the cell of a zone property table.
void type(QDialog& d, int row, int col, const char* text) {
    UnboundTable& t = static_cast<properties::Zone_Property_Form&>(d).TDBGrid1();
    ASSERT_TRUE(t.start_edit(row, col, text[0]));
    t.set_editor_text(QString::fromUtf8(text));
    t.commit_edit();
}

// Grid > Mesh Size, the second column twice as wide, Leave Editor answered `leave`.
void widen_second_column(CommandChanges& t, MsgAnswer leave) {
    t.click("grid_mesh_size");
    auto& s = core::state();
    ASSERT_EQ(s.Editor_State, 0);
    s.DELR(2) *= 2;
    t.answer(leave);
    mainwin::File_Leave_Editor_Click();
}

// Rock Composition > Set individually: the first mineral removed and GYPSUM added again.
void readd_first_mineral(QDialog& d) {
    auto* current = d.findChild<QListWidget*>("List2");
    auto* available = d.findChild<QListWidget*>("List1");
    current->setCurrentRow(0);
    d.findChild<QPushButton*>("Remove")->click();
    available->setCurrentItem(available->findItems("GYPSUM", Qt::MatchExactly).value(0));
    d.findChild<QPushButton*>("Add")->click();
    EXPECT_EQ(current->count(), 3);
}

const Command kRows[] = {
    {"stress periods", "parameters_time",
     [](QDialog& d) {
         auto& t = static_cast<structure::Temporal_Discretization&>(d);
         t.TDBGrid1().click_cell(4, 1);                                  // a fifth period on
         d.findChild<QAbstractButton*>("FlowSimulationType_1")->click(); // transient
     },
     "OK", "Cancel_Button"},
    {"layer type", "grid_layer_type",
     [](QDialog& d) {
         auto& l = static_cast<structure::Layer_Type&>(d);
         EXPECT_TRUE(l.TDBGrid1().start_edit(0, 2, '5'));
         l.TDBGrid1().commit_edit();
     },
     "OK", "Cancel"},
    {"non-linear iteration", "mnuOuterIteration",
     [](QDialog& d) { d.findChild<QLineEdit*>("txtMaxIt")->setText("12"); }, "cmdOK", "cmdExit"},
    {"coupling", "mnuTypeCoupling",
     [](QDialog& d) { d.findChild<QLineEdit*>("txtDensity")->setText("2650"); }, "CouplingSave",
     "CouplingQuit"},
    // The zone map: the arrays built from the zones go with it.
    {"property zones",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     [](CommandChanges& t, MsgAnswer leave) {
         t.click("mnuChemistryMineral");
         auto& s = core::state();
         ASSERT_EQ(s.Edit_Dataset, 1403);
         s.Layer_Data(1, 1, 1) = s.Layer_Data(1, 1, 1) == 2 ? 1 : 2; // the other zone's values
         t.answer(leave);
         mainwin::File_Leave_Editor_Click();
     },
     nullptr,
     {"demo.mds", "demo.per", "demo.por"}},
    // A dataset editing without zones: the edited array is in place already, its mark and the
    // record that the editing was kept go with the model file.
    {"flow boundaries",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     [](CommandChanges& t, MsgAnswer leave) {
         t.click("grid_ibound");
         auto& s = core::state();
         ASSERT_EQ(s.Edit_Dataset, 5);
         s.Layer_Data(1, 1, 1) = s.Layer_Data(1, 1, 1) == -1 ? 1 : -1; // a fixed head, or none
         t.answer(leave);
         mainwin::File_Leave_Editor_Click();
     },
     nullptr,
     {"demo.ibd", "demo.qx1"}},
    // The mesh-size editor left with Yes, no cell refined: the widths with the model file.
    {"mesh size", nullptr, nullptr, nullptr, nullptr, widen_second_column, nullptr, {"demo.xy", "demo.qx1"}},
    // An exchanger model whose mesh is not yet defined: the Yes of the mesh-size editor builds the
    // model's datasets, tables and settings on the new widths, all with them.
    {"exchanger model",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     [](CommandChanges& t, MsgAnswer leave) {
         mainwin::editor_stand_ins().Read_Ghe_Model = [] { return writer::Read_Ghe_Model(); };
         t.tick("grid_mesh_size"); // the grid is laid out: no dimension dialog
         widen_second_column(t, leave);
     },
     make_exchanger,
     {"demo.xy", "demo.qx1", "demo.mds", "demo.TRN", "demo.mco", "demo.per", "demo.por", "demo.typ"},
     false,
     12},
    // The periods of an exchanger model: "ghe.ini", the total time in ".ghe" and the first stress
    // period with the model file.
    {"exchanger periods",
     "parameters_time",
     [](QDialog& d) {
         test::type_period_rows(d, {{"24", "2.5", "10"}});
         d.findChild<QLineEdit*>("txtTotalTime")->setText("12");
     },
     "cmdOK",
     "cmdQuit",
     nullptr,
     [](const fs::path& model) {
         set_key(model, "MENU_2_5", "3");
         std::string ghe;
         for (const std::string& line : core::Ghe_File_Lines(core::Ghe_Design{}))
             ghe += line + "\r\n";
         write_bytes(model.parent_path() / "demo.ghe", ghe);
     },
     {"demo.ghe", "ghe.ini", "demo.TRN"},
     false,
     3},
    {"permeability/porosity",
     "mnuPermPorGS",
     [](QDialog& d) { type(d, 0, 1, "0.3"); },
     "OK",
     "Cancel",
     nullptr,
     nullptr,
     {"demo.mco", "demo.por"}},
    // Without the flow process the save builds the porosity from the zones: here an array that
    // the zones no longer give.
    {"thermal rock",
     "mnuHeatMatrix",
     [](QDialog& d) { type(d, 0, 1, "2.5"); },
     "HeatSave",
     "Cancel",
     nullptr,
     [](const fs::path& model) {
         std::string text = read_bytes(model);
         const std::string flow = "MENU_10_5=1\r\n";
         text.replace(text.find(flow), flow.size(), "MENU_10_5=0\r\n");
         write_bytes(model, text);
         const fs::path por = model.parent_path() / "demo.por";
         std::string bytes = read_bytes(por);
         const float other = 0.5f;
         std::memcpy(bytes.data() + core::dataset::kHeadBytes, &other, sizeof other);
         write_bytes(por, bytes);
     },
     {"demo.mco", "demo.por"}},
    // The first mineral removed and added again: the three distributions trade their numbers, the
    // zone file takes a new one and the dataset of no mineral goes.
    {"rock composition individually",
     "mnuChemistryMatrixIndividual",
     readd_first_mineral,
     "Save",
     "Cancel",
     nullptr,
     nullptr,
     {},
     true},
    {"fluids composition",
     "mnuChemistryFluid",
     [](QDialog& d) { test::type(static_cast<chemistry::Fluids&>(d).grid(0), 0, 1, "3.5"); },
     "FluidsSave",
     "Cancel",
     nullptr,
     nullptr,
     {},
     true},
    {"reactions properties",
     "mnuChemistryReaction",
     [](QDialog& d) {
         auto* grid = d.findChild<UnboundTable*>("TDBGrid1");
         EXPECT_TRUE(grid->start_edit(1, 2, '1'));
         grid->set_editor_text("1.25");
         EXPECT_TRUE(grid->commit_edit());
         d.findChild<QComboBox*>("Charge")->setCurrentText("pH");
     },
     "OK",
     "Cancel",
     nullptr,
     nullptr,
     {},
     true},
    {"multiple continua", "mnuTransportBox", [](QDialog&) {}, "cmdOK", "cmdCancel"},
    {"type settings", "mnuTypeSettings",
     [](QDialog& d) { d.findChild<QAbstractButton*>("HeatCheck")->click(); }, "SimulationTypeSave",
     "SimulationTypeQuit"},
    {"solver", "mnuBiCGStab", [](QDialog& d) { d.findChild<QLineEdit*>("NoIteration")->setText("77"); },
     "BiCGStabSave", "BiCGStabQuit"},
    {"model information",
     "file_model_information",
     [](QDialog& d) { d.findChild<QLineEdit*>("txtTitle")->setText("Another title"); },
     "OK",
     "Cancel",
     nullptr,
     nullptr,
     {},
     false,
     1},
    {"monitoring", "estimation_observations",
     [](QDialog& d) { d.findChild<QAbstractButton*>("Option1_1")->click(); }, "OK", "Cancel"},
    {"tracer", "mnuTransportTracer", [](QDialog& d) { type_cell(d, "TDBGrid1", 0, 2, "3"); }, "OK", "Cancel"},
    {"injected concentrations", "mnuTransportReinjectionConc",
     [](QDialog& d) { type_cell(d, "TDBGrid1", 0, 5, "2"); }, "OK", "Cancel", nullptr,
     [](const fs::path& model) { set_key(model, "MENU_10_9", "2"); }},
    {"debye-hueckel fluids", "mnuChemistryFluid",
     [](QDialog& d) {
         type_cell(d, "TDBGrid1", 0, 0, "Na");
         type_cell(d, "TDBGrid1", 0, 2, "10");
     },
     "cmdSave", "cmdCancel", nullptr,
     [](const fs::path& model) {
         set_key(model, "MENU_10_13", "1");
         fs::copy_file(test::shipped_data() / "mirtaldh.dat", model.parent_path() / "mirtaldh.dat");
     }},
    {"info results", "mnuTypeInfo", [](QDialog& d) { d.findChild<QAbstractButton*>("Level0")->click(); },
     "TypeInfoSave", "TypeInfoQuit"},
    {"dispersion", "mnuTransportMatrix",
     [](QDialog& d) { d.findChild<QLineEdit*>("DIFLS1_Value")->setText("25"); }, "OK", "Cancel"},
    {"reference density", "mnuFluidFlowRefDens",
     [](QDialog& d) { d.findChild<QLineEdit*>("Text1")->setText("1010"); }, "Save", "Quit"},
    {"re-inject produced water", "mnuTransportR", [](QDialog&) {}, "", "", nullptr, nullptr, {}, false, 1},
    {"fluid heat production", "mnuHeatHPF", [](QDialog&) {}, "", "", nullptr, nullptr, {}, false, 2, "0.25"},
    {"rock composition by zones", "mnuChemistryMatrix", [](QDialog&) {}, "MineralSave", "Cancel"},
    {"initial tracers", "mnuInitTracerIndividual",
     [](QDialog& d) {
         auto* available = d.findChild<QListWidget*>("List1");
         available->setCurrentRow(1);
         emit available->itemClicked(available->currentItem());
         d.findChild<QPushButton*>("Add")->click();
     },
     "Save", "Cancel"},
    // The kinetic model's reaction editor: "kinetik.dat" of a database of two minerals, Quartz
    // active in the model.
    {"kinetic parameters",
     "mnuChemistryReaction",
     [](QDialog& d) { type_cell(d, "TDBGrid1", 0, 1, "1.5E-6"); },
     "cmdOK",
     "cmdCancel",
     nullptr,
     [](const fs::path& model) {
         set_key(model, "MENU_10_13", "5");
         const fs::path dir = model.parent_path();
         write_bytes(
             dir / "components.dat",
             "# header\r\n# species\r\n1\r\n# name\r\n1       Ca+2            1\r\n# minerals\r\n2\r\n"
             "# name\r\n1       Quartz          1 2 3 4 5 6 7 8 x\r\n2       Gypsum          1 2 3 4 "
             "5 6 7 8 x\r\n");
         write_bytes(dir / "kinetik.dat",
                     "kinetic rate laws\r\nname Ca\r\nQuartz 1\r\nGypsum 0\r\n\r\ninhibitors\r\nname\r\n"
                     "Quartz 0\r\nGypsum 0\r\nparam\r\nname k_p k_m ap1 am1 ap2 am2 om_p om_m A rev r_tol "
                     "a_tol r0 om_nuc B\r\nQuartz 1 2 0.5 0.5 0.5 0.5 0.5 0.5 3 3 3 3 3 0.5 3\r\n"
                     "Gypsum 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n");
         std::string nkm;
         for (int i = 0; i < 15; ++i)
             nkm += "header\r\n";
         write_bytes(dir / (model.stem().string() + ".nkm"), nkm + "Quartz\r\n");
     },
     {"kinetik.dat"},
     true},
    // The chemical module's options, opened by the window's hot corner: two keys of ".izv".
    {"chemical options",
     nullptr,
     [](QDialog& d) { d.findChild<QLineEdit*>("IZV97_Value")->setText("-4"); },
     "OK",
     "Cancel_Button",
     nullptr,
     nullptr,
     {},
     false,
     2,
     nullptr,
     [](CommandChanges& t) { t.hot_corner(); }},
    // The first mineral removed and added again beside other spellings of the datasets' names on a
    // disk that tells case apart: those of a name that trades, of a dataset that goes, and of the
    // name a moved zone file takes, which it replaces.
    {"rock composition individually, other spellings",
     "mnuChemistryMatrixIndividual",
     readd_first_mineral,
     "Save",
     "Cancel",
     nullptr,
     [](const fs::path& model) {
         const std::string stem = (model.parent_path() / model.stem()).string();
         for (const char* ext : {".1M", ".5M", ".1Z"})
             write_bytes(stem + ext, std::string("another spelling ") + ext);
     },
     {},
     true,
     4},
};

} // namespace

namespace qx::test {

const std::span<const Command> kCommands{kRows};

const Command& command_named(const std::string& name) {
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [&](const Command& c) { return c.name == name; });
    if (it == std::end(kCommands)) throw std::logic_error("no command " + name);
    return *it;
}

// Makes the model an exchanger model whose mesh is not yet defined, with its exchanger file.
void make_exchanger(const fs::path& model) {
    set_key(model, "MENU_2_5", "3");
    set_key(model, "MENU_2_3", "0");
    std::string ghe;
    for (const std::string& line : core::Ghe_File_Lines(test::Ghe_Buildable_Design()))
        ghe += line + "\r\n";
    write_bytes(model.parent_path() / "demo.ghe", ghe);
}

} // namespace qx::test
