// Commands whose one answer writes several files of a model: each puts them in place as one
// change. A program killed before any step of the change leaves, at the next opening, every file
// of the command old or every file new; a failed change leaves every file as it was and the
// dialog open.

#include "chemistry/dialog_controls.h"
#include "chemistry/fluid_input.h"
#include "chemistry/qt/fluids_dialog.h"
#include "common/fuse_mount.h"
#include "common/ghe_example.h"
#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/found_backups.h"
#include "core/formats/ghe_file.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "model_recovery_fixture.h"
#include "platform/qt/unbound_table.h"
#include "platform/replace_journal.h"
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
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

using namespace qx;
using qx::test::read_bytes;
using qx::test::tree_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

struct CommandChanges;

struct Command {
    const char* name;
    const char* menu;                   // the menu item that opens the dialog
    std::function<void(QDialog&)> fill; // what the user changes in it
    const char* ok;                     // empty for a command without a dialog
    const char* cancel;
    // A command of an editor rather than a dialog: opens it, edits and leaves it with `leave`. The
    // editor counts as left open when it is still open after a Yes (then left with No).
    std::function<void(CommandChanges&, MsgAnswer leave)> edit = {};
    // What each copy of the model gets before it is opened.
    std::function<void(const fs::path& model)> prepare = {};
    std::vector<std::string> changes = {}; // files it must change, among others
    bool chemistry = false;      // run on the model with a chemistry (CommandChanges::chemistry_copy)
    std::size_t files = 2;       // how many files the command changes at least
    const char* typed = nullptr; // the answer to its input box
    // Opens the dialog where no menu item does (in place of clicking `menu`).
    std::function<void(CommandChanges&)> open = {};
};

// Sets `key` of the model file `model` to `value` (the key must be there).
void set_key(const fs::path& model, const std::string& key, const std::string& value) {
    std::string text = read_bytes(model);
    const std::size_t at = text.find("\r\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t from = at + 3 + key.size();
    text.replace(from, text.find("\r\n", from) - from, value);
    write_bytes(model, text);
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

// Types `text` into the cell (row, col) of the table `name` and ends the edit.
void type_cell(QDialog& d, const char* name, int row, int col, const QString& text) {
    auto* table = d.findChild<UnboundTable*>(name);
    ASSERT_NE(table, nullptr) << name;
    ASSERT_TRUE(table->start_edit(row, col, text.at(0).unicode()));
    table->set_editor_text(text);
    ASSERT_TRUE(table->commit_edit());
}

struct CommandChanges : test::ModelRecoveryTest {
    bool left_open = false; // the dialog was still open after its OK

    void click(const char* item) { w().click(item); }
    void tick(const char* item) { w().set_ticked(item, true); }
    // Shift and the right button in the window's bottom right corner.
    void hot_corner() { w().Form_MouseDown(2, 1, 11800, 7200); }
    void answer(MsgAnswer a) { ui_.answer(a); }

    // Opens the dialog, fills it in and clicks OK; Cancel when the OK left it open.
    void run(const Command& c) {
        left_open = false;
        if (c.edit) {
            c.edit(*this, MsgAnswer::Yes);
            left_open = core::state().Editor_State != -1;
            if (left_open) {
                ui_.answer(MsgAnswer::No);
                mainwin::File_Leave_Editor_Click();
            }
            return;
        }
        set_modal_handler([this, &c](QDialog& d) {
            if (!d.findChild<QPushButton*>(c.ok)) return 0; // another window: left alone
            c.fill(d);
            d.setResult(QDialog::Rejected); // a form kept loaded keeps its last result
            d.findChild<QPushButton*>(c.ok)->click();
            if (d.result() != QDialog::Accepted) {
                left_open = true;
                d.findChild<QPushButton*>(c.cancel)->click();
            }
            return d.result();
        });
        if (c.typed) ui_.answer(std::string(c.typed));
        if (c.open)
            c.open(*this);
        else
            w().click(c.menu);
        set_modal_handler(nullptr);
    }
    // The folder without its log and lock files.
    static Tree files_of(const fs::path& model) {
        Tree t = without_locks(tree_bytes(model.parent_path()));
        t.erase("error.log");
        return t;
    }
    // The names of the files that differ between `a` and `b`.
    static std::string differing(const Tree& a, const Tree& b) {
        std::string names;
        for (const auto& [name, bytes] : a)
            if (!b.contains(name) || b.at(name) != bytes) names += " " + name;
        for (const auto& [name, bytes] : b)
            if (!a.contains(name)) names += " " + name;
        return names;
    }
    // How many messages since the last opening hold `text`.
    int said(const std::string& text) {
        int n = 0;
        for (const std::string& m : ui_.messages())
            n += m.find(text) != std::string::npos;
        return n;
    }
    // A copy of the demo model with a chemistry in <models>/<name>, made once by the program's own
    // writers: three minerals with their reaction fields in ".mco", the rock composition defined
    // cell by cell with a distribution dataset for each mineral, a zone file of the second and a
    // dataset of no mineral, the fluids of the database; its model file.
    fs::path chemistry_copy(const std::string& name) {
        if (chemistry_.empty()) {
            chemistry_ = demo_copy("chemistry");
            const fs::path dir = chemistry_.parent_path();
            fs::copy_file(test::shipped_data() / "PHRQPITZ.DAT", program / "PHRQPITZ.DAT");
            fs::copy_file(test::shipped_data() / "PHRQPITZ.DAT", dir / "Phrqpitz.dat");
            open(chemistry_);
            const int zones = core::state().Max_Zones;
            core::Mco_File mco = core::Read_Mco_File(core::Companion_File(".mco"));
            int line = 16;
            for (const char* mineral : {"GYPSUM", "HALITE", "QUARTZ"}) {
                std::vector<std::string> fields{mineral};
                fields.resize(static_cast<std::size_t>(zones) + 1, "1.");
                fields.insert(fields.end(), {"-1", "0.5", "3.7E-05"}); // active, saturation, molar volume
                mco.line(line++) = core::Mineral_Row_Line(fields, zones);
            }
            core::Write_Mco_File(core::Companion_File(".mco"), mco, true);
            for (const int dataset : {1411, 1412, 1413, 1512, 1415}) {
                std::int16_t created = 0;
                core::Write_Array(static_cast<std::int16_t>(dataset), created, static_cast<float>(dataset));
            }
            chemistry::Fluid_Input fluids = chemistry::Fluids_Load();
            fluids.rows.at(0).conc[0] = "2.5";
            EXPECT_TRUE(chemistry::FluidsSave(fluids));
            core::Data_Status(11, 11) = 2;
            core::Data_Status(1, 2) = 0;
            core::Write_Model_File();
        }
        const fs::path folder = models / name;
        fs::create_directories(folder);
        for (const auto& e : fs::directory_iterator(chemistry_.parent_path())) {
            const std::string file = e.path().filename().string();
            if (e.is_regular_file() && !file.starts_with(".") && file != "error.log")
                fs::copy_file(e.path(), folder / file);
        }
        return folder / chemistry_.filename();
    }
    fs::path copy_for(const Command& c, const std::string& name) {
        return c.chemistry ? chemistry_copy(name) : demo_copy(name);
    }
    fs::path chemistry_;

    // A copy of the model of `c` in <models>/<name>, prepared for it; its model file.
    fs::path prepared_copy(const Command& c, const std::string& name) {
        const fs::path model = copy_for(c, name);
        if (c.prepare) c.prepare(model);
        return model;
    }

    // The files of the model of `c` as the next opening finds them before the command and after
    // it (on copies in <models>/<stem>_old and _new), and which of them it changes. An editing's
    // old files are those of an editing left with No.
    struct Outcomes {
        Tree old_files, new_files;
        std::int16_t old_mark = 0; // the simulator input's mark before the command
        std::vector<std::string> changed;
    };
    Outcomes outcomes(const Command& c, const std::string& stem) {
        Outcomes o;
        const fs::path old_ref = prepared_copy(c, stem + "_old");
        if (c.edit) {
            open(old_ref);
            c.edit(*this, MsgAnswer::No);
        }
        o.old_files = opened(old_ref);
        o.old_mark = core::Data_Status(1, 2);
        if (!c.edit) EXPECT_EQ(o.old_mark, 0);
        const fs::path new_ref = prepared_copy(c, stem + "_new");
        open(new_ref);
        run(c);
        EXPECT_FALSE(left_open);
        o.new_files = opened(new_ref);
        EXPECT_EQ(core::Data_Status(1, 2), 1); // the simulator input is marked as made before
        for (const auto& [name, bytes] : o.new_files)
            if (!o.old_files.contains(name) || o.old_files.at(name) != bytes) o.changed.push_back(name);
        for (const auto& [name, bytes] : o.old_files)
            if (!o.new_files.contains(name)) o.changed.push_back(name);
        return o;
    }

    // Where a kill table runs: a fresh copy of the model for the kill before step `step` (its model
    // file); what happens to the disk between the kill and the opening; what the killed program
    // checks before each step of the change (what is wrong, empty when nothing).
    struct KillSetUp {
        std::function<fs::path(int step)> model;
        std::function<void()> after_kill = {};
        std::function<std::string(const fs::path& model)> in_child = {};
    };
    struct KillCounts {
        int kills = 0, old_seen = 0, new_seen = 0, refused = 0;
    };
    // Whether the last opening refused the model.
    bool opening_refused(const fs::path& model) {
        return said("odel is not opened") > 0 || core::state().Model_Path_Name != model.string();
    }
    // Runs `c` in a program killed before its first step, then before its second, and so on until
    // it ends before the step it would be killed at; each time opens the model in this process and
    // finds its files all old or all new (the last run, not killed, counts as new).
    KillCounts kill_at_every_step(const Command& c, const Outcomes& o, const KillSetUp& at) {
        KillCounts n;
        const fs::path complaints = models / "killed_program_found.txt";
        for (int step = 1;; ++step) {
            if (step >= 100) {
                ADD_FAILURE() << "no end of the change's steps";
                break;
            }
            const fs::path model = at.model(step);
            fs::remove(complaints);
            const auto check = [&] {
                if (!at.in_child) return;
                const std::string wrong = at.in_child(model);
                if (!wrong.empty()) std::ofstream(complaints, std::ios::app) << wrong << "\n";
            };
            int counted = 0;
            bool armed = false;
            const bool killed = test::killed_when(
                [&] {
                    if (armed) check();
                    return armed && ++counted == step;
                },
                [&] {
                    open(model);
                    armed = true;
                    run(c);
                    check();
                });
            if (fs::exists(complaints))
                ADD_FAILURE() << "killed at step " << step << ":\n" << read_bytes(complaints);
            if (at.after_kill) at.after_kill();
            const Tree got = opened(model);
            if (opening_refused(model)) {
                ++n.refused;
                ADD_FAILURE() << "killed at step " << step << ", the opening refused the model:\n"
                              << (ui_.messages().empty() ? "" : ui_.messages().back());
            } else {
                EXPECT_EQ(leftovers(files_of(model)), "") << "killed at step " << step;
                if (got == o.old_files) {
                    ++n.old_seen;
                    EXPECT_EQ(core::Data_Status(1, 2), o.old_mark) << step;
                    // An editing killed before its Yes was in place is offered back.
                    if (!c.edit) EXPECT_EQ(said("did not end, or its backups"), 0) << step;
                } else {
                    ++n.new_seen;
                    EXPECT_EQ(said("did not end, or its backups"), 0) << step;
                    EXPECT_EQ(differing(got, o.new_files), "") << "killed at step " << step;
                    EXPECT_EQ(core::Data_Status(1, 2), 1) << step;
                }
            }
            if (!killed) break;
            ++n.kills;
        }
        --n.new_seen; // the run that was not killed
        return n;
    }

    // Names that a change must never leave behind: its work files and ".move" files.
    static std::string leftovers(const Tree& t) {
        std::string names;
        for (const auto& [name, bytes] : t)
            if (name.starts_with(".") || name.ends_with(".move") || name.ends_with(".{K}"))
                names += " " + name;
        return names;
    }
};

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

const Command kCommands[] = {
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

TEST_F(CommandChanges, AKilledCommandLeavesItsFilesAllOldOrAllNew) {
    int row = 0;
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.name);
        // The folders of each row: the row's number keeps rows of the same start apart.
        const std::string stem = std::to_string(++row) + std::string(c.name).substr(0, 6);
        const Outcomes o = outcomes(c, stem);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GE(o.changed.size(), c.files);
        for (const std::string& f : c.changes)
            EXPECT_NE(std::find(o.changed.begin(), o.changed.end(), f), o.changed.end()) << f;

        // A failed change: every file as it was, the settings too, and the dialog open.
        {
            const fs::path model = prepared_copy(c, stem + "_fail");
            open(model);
            const Tree before = files_of(model);
            {
                test::ChangeStepFaults fault(3);
                run(c);
            }
            // A command without a dialog has none to leave open; an editor stays open.
            EXPECT_EQ(left_open, c.edit || *c.ok != '\0');
            if (c.edit) {
                EXPECT_EQ(differing(opened(model), o.old_files), "");
            } else {
                EXPECT_EQ(differing(files_of(model), before), "");
                EXPECT_EQ(core::Data_Status(1, 2), 0);
            }
        }

        const KillCounts n = kill_at_every_step(
            c, o, {[&](int step) { return prepared_copy(c, stem + std::to_string(step)); }});
        RecordProperty(std::string(c.name) + " kills", n.kills);
        std::printf("%s: %zu files, %d kills, %d old, %d new\n", c.name, o.changed.size(), n.kills,
                    n.old_seen, n.new_seen);
        EXPECT_GE(n.old_seen, 2);
        EXPECT_GE(n.new_seen, 1);
    }
}

// A zone map whose arrays cannot be built is not saved: Yes says why, with the build's own text,
// and keeps the editor open with the zones, the arrays and the model file as they were.
TEST_F(CommandChanges, AZoneMapWhoseArraysCannotBeBuiltStaysInTheEditor) {
    const fs::path demo = demo_copy("unbuilt");
    const fs::path folder = demo.parent_path();
    const std::string mco = read_bytes(folder / "demo.mco");
    write_bytes(folder / "demo.mco", mco.substr(0, mco.find("\r\nPerm"))); // no permeability line
    open(demo);
    const Tree before = files_of(demo);
    w().click("mnuChemistryMineral");
    auto& s = core::state();
    s.Layer_Data(1, 1, 1) = s.Layer_Data(1, 1, 1) == 2 ? 1 : 2;
    ui_.calls.clear();
    ui_.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    mainwin::File_Leave_Editor_Click();
    EXPECT_EQ(s.Editor_State, 1); // still open
    ASSERT_EQ(ui_.messages().size(), 2u);
    EXPECT_EQ(ui_.messages()[1].rfind("The values of Property Zones were not saved: ", 0), 0u)
        << ui_.messages()[1];
    EXPECT_NE(ui_.messages()[1].find("has no line 3 (Perm)."), std::string::npos) << ui_.messages()[1];
    for (const char* name : {"demo.per", "demo.por", "demo.mco", "demo.qx1"})
        EXPECT_EQ(read_bytes(folder / name), before.at(name)) << name;
    EXPECT_EQ(leftovers(files_of(demo)), ""); // no array built for the change is left
    ui_.answer(MsgAnswer::No);
    mainwin::File_Leave_Editor_Click();
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(read_bytes(folder / "demo.mds"), before.at("demo.mds"));
}

// Leave Editor > Yes leaves a record that its editing was kept before the first backup goes: a
// program stopped between two removals leaves the record and the backups not yet removed, and the
// next opening removes them without a question, the record last. A backup that no record names is
// asked about as before.
TEST_F(CommandChanges, BackupsOfAKeptEditingGoWithoutAQuestion) {
    const fs::path demo = demo_copy("kept");
    const fs::path folder = demo.parent_path();
    const std::string heads = read_bytes(folder / "demo.hea");
    // The record's line of a backup as Leave Editor > Yes binds it.
    const auto bound = [&](int n) {
        struct stat st {};
        EXPECT_EQ(::lstat((folder / ("demo.T" + std::to_string(n))).c_str(), &st), 0);
        return std::to_string(n) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
               std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec) + "\r\n";
    };
    write_bytes(folder / "demo.T10", heads);
    write_bytes(folder / "demo.{K}", "kept\r\n" + bound(10));
    open(demo);
    EXPECT_EQ(said("did not end, or its backups"), 0);
    EXPECT_FALSE(fs::exists(folder / "demo.T10"));
    EXPECT_FALSE(fs::exists(folder / "demo.{K}"));
    EXPECT_EQ(read_bytes(folder / "demo.hea"), heads);

    // A record that is not ours removes nothing, and the backup is asked about.
    write_bytes(folder / "demo.T10", heads);
    write_bytes(folder / "demo.{K}", "kept\r\n10\r\n../x\r\n");
    ui_.answers.clear();
    ui_.calls.clear();
    ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
    w().click("file_open_model");
    EXPECT_EQ(said("did not end, or its backups"), 1);
    EXPECT_EQ(said("it is not a record of this program; it is kept."), 1);
    EXPECT_TRUE(fs::exists(folder / "demo.T10"));
    EXPECT_TRUE(fs::exists(folder / "demo.{K}"));

    // A record that names a backup by its number only, or binds another file under its name (a
    // backup of a later editing, the same inode number handed out again with another size or
    // time), removes nothing: the backup is the last copy of an editing that did not end.
    std::string other = heads; // written again later, of the same size
    other.back() = static_cast<char>(other.back() ^ 1);
    const std::string planted = "kept\r\n" + bound(10);
    for (const auto& [record, backup] : std::vector<std::pair<std::string, std::string>>{
             {"kept\r\n10\r\n", heads},            // the number only
             {planted, other},                     // rewritten after it was bound
             {"kept\r\n10 1 2 3 4\r\n", heads}}) { // another file
        write_bytes(folder / "demo.T10", backup);
        write_bytes(folder / "demo.{K}", record);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("did not end, or its backups"), 1) << record;
        EXPECT_EQ(said("records an editing that was saved"), 1) << record;
        EXPECT_EQ(read_bytes(folder / "demo.T10"), backup) << record;
        EXPECT_EQ(read_bytes(folder / "demo.{K}"), record);
    }

    // Only the user's own record decides: one that others may write, or another user's, binding
    // the backup as it stands, removes nothing, and the backup is asked about.
    struct Foreign {
        const char* what;
        std::function<bool(const fs::path&)> make; // false: it cannot be made here
    };
    const Foreign foreign[] = {
        {"group-writable", [](const fs::path& r) { return ::chmod(r.c_str(), 0664) == 0; }},
        {"another user's",
         [](const fs::path& r) { return ::geteuid() == 0 && ::chown(r.c_str(), 65534, 65534) == 0; }},
    };
    for (const Foreign& f : foreign) {
        write_bytes(folder / "demo.T10", heads);
        const std::string record = "kept\r\n" + bound(10);
        write_bytes(folder / "demo.{K}", record);
        if (!f.make(folder / "demo.{K}")) continue; // another user's needs root
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("did not end, or its backups"), 1) << f.what;
        EXPECT_EQ(said("it is not this user's own; it is kept."), 1) << f.what;
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads) << f.what;
        EXPECT_EQ(read_bytes(folder / "demo.{K}"), record) << f.what;
        fs::remove(folder / "demo.{K}");
    }

    // The program's own record counts whatever the umask it was written under.
    fs::remove(folder / "demo.{K}");
    write_bytes(folder / "demo.T10", heads);
    ui_.answers.clear();
    ui_.calls.clear();
    ui_.answer(demo.string()).answer(MsgAnswer::Yes); // the backup put back: the heads as they are
    w().click("file_open_model");
    write_bytes(folder / "demo.T10", heads);
    const mode_t umask_before = ::umask(002);
    core::Write_Kept_Record({10});
    ::umask(umask_before);
    struct stat st {};
    ASSERT_EQ(::stat((folder / "demo.{K}").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ui_.answers.clear();
    ui_.calls.clear();
    ui_.answer(demo.string());
    w().click("file_open_model");
    EXPECT_EQ(said("did not end, or its backups"), 0);
    EXPECT_FALSE(fs::exists(folder / "demo.T10"));
    EXPECT_FALSE(fs::exists(folder / "demo.{K}"));
}

// An exchanger model on a refined grid: the refinement's change puts the grid in place with the
// mesh still undefined, and a change of its own builds the model on it and defines the mesh. A
// program stopped anywhere leaves the mesh defined only beside the built model, and a builder
// that refuses leaves it undefined: either way the next confirmed exit builds the model.
TEST_F(CommandChanges, TheMeshOfARefinedExchangerIsDefinedOnlyWithItsModel) {
    const auto refine = [&](const fs::path& model) {
        open(model);
        mainwin::editor_stand_ins().Read_Ghe_Model = [] { return writer::Read_Ghe_Model(); };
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

} // namespace

namespace {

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

    int kills = 0, old_seen = 0, new_seen = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 100);
        const fs::path model = demo_copy("design_" + std::to_string(step));
        int counted = 0;
        bool armed = false;
        const bool killed = test::killed_when([&] { return armed && ++counted == step; },
                                              [&] {
                                                  open(model);
                                                  armed = true;
                                                  design();
                                              });
        const Tree got = opened(model);
        EXPECT_EQ(leftovers(files_of(model)), "") << step;
        EXPECT_EQ(said("did not end, or its backups"), 0) << step;
        if (got == before) {
            ++old_seen;
        } else {
            ++new_seen;
            EXPECT_EQ(differing(got, designed), "") << "killed at step " << step;
        }
        if (!killed) break;
        ++kills;
    }
    std::printf("exchanger design: %d kills, %d old, %d new\n", kills, old_seen, new_seen - 1);
    EXPECT_GE(old_seen, 2);
    EXPECT_GE(new_seen, 2);
}

} // namespace

namespace {

const Command& command_named(const std::string& name) {
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [&](const Command& c) { return c.name == name; });
    if (it == std::end(kCommands)) throw std::logic_error("no command " + name);
    return *it;
}

// Commands of one file and of many, an editor's among them, and one whose files trade names.
const char* const kDiskRows[] = {"layer type", "stress periods", "rock composition individually",
                                 "mesh size"};

// The names of `t` that are a model's files (no work file, lock or log).
std::set<std::string> model_names(const Tree& t) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : t)
        if (!name.starts_with(".") && name.find('/') == std::string::npos && name != "error.log")
            names.insert(name);
    return names;
}

// A model on a FUSE mount, remounted between the kill and the opening (new made-up inode numbers
// for every file and folder, and a new device): the opening finds each command's files all old or
// all new, on a disk that makes numbers up, one that refuses links (where no name of a file the
// change keeps is ever without it) and one that shows every file 0777.
TEST_F(CommandChanges, AKilledCommandOnADiskThatMakesNumbersUpLeavesItsFilesAllOldOrAllNew) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    struct Disk {
        const char* name;
        test::FuseOptions options;
    };
    const Disk disks[] = {
        {"made-up numbers", {}}, {"no links", {false, true}}, {"all modes", {false, false, true}}};
    int row = 0;
    for (const char* name : kDiskRows) {
        const Command& c = command_named(name);
        SCOPED_TRACE(c.name);
        const std::string stem = "d" + std::to_string(++row);
        const Outcomes o = outcomes(c, stem);
        ASSERT_FALSE(HasFatalFailure());
        // The names a change keeps: none of them may be without its file at any step where links
        // are refused.
        std::set<std::string> kept;
        const std::set<std::string> after = model_names(o.new_files);
        for (const std::string& n : model_names(o.old_files))
            if (after.contains(n)) kept.insert(n);
        for (const Disk& disk : disks) {
            SCOPED_TRACE(disk.name);
            const std::string tag = stem + (disk.options.no_link ? "n" : disk.options.all_modes ? "m" : "p");
            const fs::path source = models / ("src_" + tag);
            fs::create_directories(source);
            test::FuseMount mount(source, models / ("mnt_" + tag), disk.options);
            ASSERT_EQ(mount.failure, "");
            KillSetUp at{[&](int step) {
                             const std::string folder = "src_" + tag + "/s" + std::to_string(step);
                             const fs::path model = prepared_copy(c, folder);
                             return mount.point / ("s" + std::to_string(step)) / model.filename();
                         },
                         [&] { ASSERT_TRUE(mount.remount()) << mount.failure; }};
            if (disk.options.no_link)
                at.in_child = [&kept](const fs::path& model) {
                    std::string missing;
                    for (const std::string& n : kept) {
                        struct stat st {};
                        if (::lstat((model.parent_path() / n).c_str(), &st) != 0) missing += " " + n;
                    }
                    return missing.empty() ? missing : "without their files:" + missing;
                };
            const KillCounts n = kill_at_every_step(c, o, at);
            std::printf("%s on a disk with %s: %d kills, %d opened old, %d opened new, %d refused\n", c.name,
                        disk.name, n.kills, n.old_seen, n.new_seen, n.refused);
            EXPECT_EQ(n.refused, 0);
            EXPECT_GE(n.old_seen, 2);
            EXPECT_GE(n.new_seen, 1);
        }
    }
#endif
}

// `t` without the names that are no model's files (work files, locks, the log).
Tree model_files(const Tree& t) {
    Tree files;
    for (const std::string& n : model_names(t))
        files[n] = t.at(n);
    return files;
}

// A copy of `folder` made by `cp` with `how`, as <folder><suffix>.
fs::path copied(const fs::path& folder, const char* how, const std::string& suffix) {
    const fs::path to = folder.string() + suffix;
    const std::string command = std::string("cp ") + how + " '" + folder.string() + "' '" + to.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return to;
}

// The files of a refusal's message not in place, with where each earlier version waits.
std::vector<std::pair<fs::path, fs::path>> waiting_in(const std::string& message) {
    std::vector<std::pair<fs::path, fs::path>> waits;
    const std::string waits_in = ": its earlier version waits in ";
    std::size_t from = 0;
    while (from < message.size()) {
        std::size_t end = message.find('\n', from);
        if (end == std::string::npos) end = message.size();
        const std::string line = message.substr(from, end - from);
        if (const std::size_t at = line.find(waits_in); at != std::string::npos)
            waits.emplace_back(line.substr(0, at), line.substr(at + waits_in.size()));
        from = end + 1;
    }
    return waits;
}

// The files of a refusal's message that the change made where there were none.
std::vector<fs::path> made_in(const std::string& message) {
    std::vector<fs::path> made;
    const std::string tail = ": made by the change, there was none before";
    for (std::size_t from = 0; from < message.size();) {
        std::size_t end = message.find('\n', from);
        if (end == std::string::npos) end = message.size();
        const std::string line = message.substr(from, end - from);
        if (line.ends_with(tail)) made.emplace_back(line.substr(0, line.size() - tail.size()));
        from = end + 1;
    }
    return made;
}

// A program killed at each step of a change, its folder then copied. A copy that keeps the times
// (`cp -a`, new inode numbers) opens all old or all new. A copy that loses them (`cp -r`) binds no
// file of the change: where the kill left the model's files a mix of both, its opening is refused,
// naming the record, every file left as it was; it never opens a mix. Following the message's way
// out (each earlier version moved back over its file, the record removed) opens the old model,
// with no earlier version lost. A file of the change replaced after the kill by one of the same
// size whose time differs by a nanosecond is not the change's: the opening is refused, naming it,
// and leaves it as it is.
TEST_F(CommandChanges, AKilledChangeInACopiedFolderOpensWholeOrIsRefused) {
    for (const char* name : {"layer type", "rock composition individually"}) {
        const Command& c = command_named(name);
        SCOPED_TRACE(c.name);
        const std::string stem = std::string("cp") + name[0];
        const Outcomes o = outcomes(c, stem);
        ASSERT_FALSE(HasFatalFailure());
        const Tree old_model = model_files(o.old_files), new_model = model_files(o.new_files);
        int mixes = 0, kept_old = 0, kept_new = 0, lost_refused = 0, ways_out = 0, shifted = 0;
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 100);
            const fs::path model = prepared_copy(c, stem + std::to_string(step));
            const fs::path folder = model.parent_path();
            int counted = 0;
            bool armed = false;
            const bool killed = test::killed_when([&] { return armed && ++counted == step; },
                                                  [&] {
                                                      open(model);
                                                      armed = true;
                                                      run(c);
                                                  });
            const Tree left = model_files(files_of(model));
            const bool mix = left != old_model && left != new_model;
            mixes += mix;

            // Times kept: all old or all new.
            const fs::path kept = copied(folder, "-a", "a") / model.filename();
            const Tree got = model_files(opened(kept));
            EXPECT_FALSE(opening_refused(kept))
                << "killed at step " << step << ": " << (ui_.messages().empty() ? "" : ui_.messages().back());
            if (got == old_model)
                ++kept_old;
            else if (got == new_model)
                ++kept_new;
            else
                ADD_FAILURE() << "killed at step " << step
                              << ", a copy with its times opens a mix:" << differing(got, new_model);

            // Times lost: refused where the files are a mix, never opened as one.
            const fs::path lost = copied(folder, "-r", "r") / model.filename();
            const Tree before = files_of(lost);
            opened(lost);
            if (opening_refused(lost)) {
                ++lost_refused;
                EXPECT_EQ(differing(files_of(lost), before), "") << "killed at step " << step;
                const fs::path journal = entry_of(lost.parent_path(), ".demo.qx1.journal.");
                EXPECT_FALSE(journal.empty()) << step;
                EXPECT_GE(said(journal.string()), 1) << step;
            } else {
                const Tree now = model_files(files_of(lost));
                EXPECT_TRUE(now == old_model || now == new_model)
                    << "killed at step " << step << ": " << differing(now, new_model);
            }
            if (mix) EXPECT_TRUE(opening_refused(lost)) << "killed at step " << step;

            // The way out the refusal names: each earlier version back over its file, the
            // record removed.
            if (opening_refused(lost)) {
                const std::string message = ui_.messages().empty() ? "" : ui_.messages().back();
                std::vector<std::string> earlier;
                for (const auto& [file, waits] : waiting_in(message)) {
                    earlier.push_back(read_bytes(waits));
                    fs::rename(waits, file);
                }
                for (const fs::path& made : made_in(message))
                    EXPECT_TRUE(fs::remove(made)) << made;
                // "... remove <record>." or "... remove <record>, and ...".
                const std::string remove = "remove ";
                const std::size_t at = message.rfind(remove);
                ASSERT_NE(at, std::string::npos) << message;
                std::string journal = message.substr(at + remove.size());
                journal = journal.substr(0, std::min(journal.find(", "), journal.find('\n')));
                if (journal.ends_with(".")) journal.pop_back();
                EXPECT_TRUE(fs::remove(journal)) << journal;
                const Tree after = opened(lost);
                EXPECT_FALSE(opening_refused(lost)) << "killed at step " << step;
                EXPECT_EQ(differing(model_files(after), old_model), "") << "killed at step " << step;
                std::set<std::string> held;
                for (const auto& [n, bytes] : after)
                    held.insert(bytes);
                for (const std::string& bytes : earlier)
                    EXPECT_TRUE(held.contains(bytes))
                        << "killed at step " << step << ": an earlier version lost";
                ++ways_out;
            }

            // A file the change put in place, replaced by one of its size a nanosecond apart.
            std::string replaced;
            for (const auto& [n, bytes] : left)
                if (mix && new_model.contains(n) && bytes == new_model.at(n) && old_model.contains(n) &&
                    old_model.at(n) != bytes && old_model.at(n).size() != 0) {
                    replaced = n;
                    break;
                }
            if (!replaced.empty()) {
                const fs::path other = copied(folder, "-a", "ns") / model.filename();
                const fs::path file = other.parent_path() / replaced;
                struct stat st {};
                ASSERT_EQ(::stat(file.c_str(), &st), 0);
                std::string bytes = read_bytes(file);
                bytes.back() = static_cast<char>(bytes.back() ^ 1);
                write_bytes(file, bytes);
                timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
                times[1].tv_nsec += times[1].tv_nsec == 999999999 ? -1 : 1;
                ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
                const Tree shifted_before = files_of(other);
                opened(other);
                EXPECT_TRUE(opening_refused(other)) << "killed at step " << step << ", " << replaced;
                EXPECT_GE(said(file.string()), 1) << "killed at step " << step << ", " << replaced << "\n"
                                                  << (ui_.messages().empty() ? "" : ui_.messages().back());
                EXPECT_EQ(read_bytes(file), bytes);
                EXPECT_EQ(differing(files_of(other), shifted_before), "") << "killed at step " << step;
                ++shifted;
            }
            if (!killed) break;
        }
        std::printf("%s in copied folders: %d mixes; cp -a: %d opened old, %d opened new; cp -r: %d refused, "
                    "%d ways out followed; %d files a nanosecond apart\n",
                    c.name, mixes, kept_old, kept_new, lost_refused, ways_out, shifted);
        EXPECT_GE(mixes, 1);
        EXPECT_GE(shifted, 1);
    }
}

} // namespace
