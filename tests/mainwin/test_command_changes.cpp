// Commands whose one answer writes several files of a model: each puts them in place as one
// change. A program killed before any step of the change leaves, at the next opening, every file
// of the command old or every file new; a failed change leaves every file as it was and the
// dialog open.

#include "common/test_support.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "model_recovery_fixture.h"
#include "platform/qt/unbound_table.h"
#include "platform/replace_journal.h"
#include "structure/qt/layer_type_form.h"
#include "structure/qt/temporal_discretization_form.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <string>

using namespace qx;
using qx::test::read_bytes;
using qx::test::tree_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

struct Command {
    const char* name;
    const char* menu;                   // the menu item that opens the dialog
    std::function<void(QDialog&)> fill; // what the user changes in it
    const char* ok;                     // empty for a command without a dialog
    const char* cancel;
    std::function<void(const fs::path&)> prepare = nullptr; // what the model needs first
    std::size_t files = 2;                                  // how many files the command changes
    const char* typed = nullptr;                            // the answer to its input box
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

    // Opens the dialog, fills it in and clicks OK; Cancel when the OK left it open.
    void run(const Command& c) {
        left_open = false;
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
        w().click(c.menu);
        set_modal_handler(nullptr);
    }
    // The folder without its log and lock files.
    static Tree files_of(const fs::path& model) {
        Tree t = without_locks(tree_bytes(model.parent_path()));
        t.erase("error.log");
        return t;
    }
    // How many messages since the last opening hold `text`.
    int said(const std::string& text) {
        int n = 0;
        for (const std::string& m : ui_.messages())
            n += m.find(text) != std::string::npos;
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
    {"multiple continua", "mnuTransportBox", [](QDialog&) {}, "cmdOK", "cmdCancel"},
    {"type settings", "mnuTypeSettings",
     [](QDialog& d) { d.findChild<QAbstractButton*>("HeatCheck")->click(); }, "SimulationTypeSave",
     "SimulationTypeQuit"},
    {"solver", "mnuBiCGStab", [](QDialog& d) { d.findChild<QLineEdit*>("NoIteration")->setText("77"); },
     "BiCGStabSave", "BiCGStabQuit"},
    {"model information", "file_model_information",
     [](QDialog& d) { d.findChild<QLineEdit*>("txtTitle")->setText("Another title"); }, "OK", "Cancel",
     nullptr, 1},
    {"monitoring", "estimation_observations",
     [](QDialog& d) { d.findChild<QAbstractButton*>("Option1_1")->click(); }, "OK", "Cancel"},
    {"tracer", "mnuTransportTracer", [](QDialog& d) { type_cell(d, "TDBGrid1", 0, 2, "3"); }, "OK", "Cancel"},
    {"injected concentrations", "mnuTransportReinjectionConc",
     [](QDialog& d) { type_cell(d, "TDBGrid1", 0, 5, "2"); }, "OK", "Cancel",
     [](const fs::path& model) { set_key(model, "MENU_10_9", "2"); }},
    {"debye-hueckel fluids", "mnuChemistryFluid",
     [](QDialog& d) {
         type_cell(d, "TDBGrid1", 0, 0, "Na");
         type_cell(d, "TDBGrid1", 0, 2, "10");
     },
     "cmdSave", "cmdCancel",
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
    {"re-inject produced water", "mnuTransportR", [](QDialog&) {}, "", "", nullptr, 1},
    {"fluid heat production", "mnuHeatHPF", [](QDialog&) {}, "", "", nullptr, 2, "0.25"},
    {"rock composition by zones", "mnuChemistryMatrix", [](QDialog&) {}, "MineralSave", "Cancel"},
    {"initial tracers", "mnuInitTracerIndividual",
     [](QDialog& d) {
         auto* available = d.findChild<QListWidget*>("List1");
         available->setCurrentRow(1);
         emit available->itemClicked(available->currentItem());
         d.findChild<QPushButton*>("Add")->click();
     },
     "Save", "Cancel"},
};

TEST_F(CommandChanges, AKilledCommandLeavesItsFilesAllOldOrAllNew) {
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.name);
        const std::string stem = std::string(c.name).substr(0, 6);
        // The files as the next opening finds them before the command, and after it.
        // A copy of the demo model, made ready for the command.
        const auto copy = [&](const std::string& name) {
            const fs::path model = demo_copy(name);
            if (c.prepare) c.prepare(model);
            return model;
        };
        const fs::path old_ref = copy(stem + "_old");
        const Tree old_files = opened(old_ref);
        ASSERT_EQ(core::Data_Status(1, 2), 0);
        const fs::path new_ref = copy(stem + "_new");
        open(new_ref);
        run(c);
        ASSERT_FALSE(left_open);
        const Tree new_files = opened(new_ref);
        EXPECT_EQ(core::Data_Status(1, 2), 1); // the simulator input is marked as made before
        std::vector<std::string> changed;
        for (const auto& [name, bytes] : new_files)
            if (!old_files.contains(name) || old_files.at(name) != bytes) changed.push_back(name);
        for (const auto& [name, bytes] : old_files)
            if (!new_files.contains(name)) changed.push_back(name);
        ASSERT_GE(changed.size(), c.files);

        // A failed change: every file as it was, the settings too, and the dialog open.
        {
            const fs::path model = copy(stem + "_fail");
            open(model);
            const Tree before = files_of(model);
            {
                test::ChangeStepFaults fault(3);
                run(c);
            }
            EXPECT_EQ(left_open, *c.ok != '\0'); // a command without a dialog has none to leave open
            EXPECT_EQ(files_of(model), before);
            EXPECT_EQ(core::Data_Status(1, 2), 0);
        }

        int kills = 0, old_seen = 0, new_seen = 0;
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 100);
            const fs::path model = copy(stem + std::to_string(step));
            int counted = 0;
            bool armed = false;
            const bool killed = test::killed_when([&] { return armed && ++counted == step; },
                                                  [&] {
                                                      open(model);
                                                      armed = true;
                                                      run(c);
                                                  });
            const Tree got = opened(model);
            EXPECT_EQ(leftovers(files_of(model)), "") << "killed at step " << step;
            EXPECT_EQ(said("did not end, or its backups"), 0) << step;
            if (got == old_files) {
                ++old_seen;
                EXPECT_EQ(core::Data_Status(1, 2), 0) << step;
            } else {
                ++new_seen;
                EXPECT_EQ(got, new_files) << "killed at step " << step;
                EXPECT_EQ(core::Data_Status(1, 2), 1) << step;
            }
            if (!killed) break;
            ++kills;
        }
        RecordProperty(std::string(c.name) + " kills", kills);
        std::printf("%s: %zu files, %d kills, %d old, %d new\n", c.name, changed.size(), kills, old_seen,
                    new_seen - 1);
        EXPECT_GE(old_seen, 2);
        EXPECT_GE(new_seen, 2);
    }
}

// Leave Editor > Yes leaves a record that its editing was kept before the first backup goes: a
// program stopped between two removals leaves the record and the backups not yet removed, and the
// next opening removes them without a question, the record last. A backup that no record names is
// asked about as before.
TEST_F(CommandChanges, BackupsOfAKeptEditingGoWithoutAQuestion) {
    const fs::path demo = demo_copy("kept");
    const fs::path folder = demo.parent_path();
    const std::string heads = read_bytes(folder / "demo.hea");
    write_bytes(folder / "demo.T10", heads);
    write_bytes(folder / "demo.{K}", "kept\r\n10\r\n11\r\n");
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
}

} // namespace
