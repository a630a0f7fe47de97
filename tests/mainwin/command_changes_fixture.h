#pragma once
// Commands whose one answer writes several files of a model, as rows of a table, and a main window
// that runs them: answered, failed at a step of their change, or in a program killed before each
// step of it, with what the next opening of the model finds.

#include "chemistry/fluid_input.h"
#include "common/kill_loop.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/arrays/dataset_file.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "model_recovery_fixture.h"
#include "structure/grid_refinement.h"

#include <QDialog>
#include <QPushButton>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

namespace fs = std::filesystem;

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

// The commands of the table (command_changes_table.cpp), and the one named `name`.
extern const std::span<const Command> kCommands;
const Command& command_named(const std::string& name);

// Makes the model an exchanger model whose mesh is not yet defined, with its exchanger file.
void make_exchanger(const fs::path& model);

// The names of `t` that are a model's files (no work file, lock or log).
inline std::set<std::string> model_names(const ModelRecoveryTest::Tree& t) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : t)
        if (!name.starts_with(".") && name.find('/') == std::string::npos && name != "error.log")
            names.insert(name);
    return names;
}

struct CommandChanges : test::ModelRecoveryTest {
    bool left_open = false; // the dialog was still open after its OK

    void click(const char* item) { w().click(item); }
    void tick(const char* item) { w().set_ticked(item, true); }
    // Shift and the right button in the window's bottom right corner.
    void hot_corner() { w().Form_MouseDown(2, 1, 11800, 7200); }
    // Runs as an editor row gives the answer to its Leave Editor, the editor open and edited.
    std::function<void()> at_leave;
    // The answer made in place: a moved one trips a false "may be used uninitialized" of GCC 12's
    // std::variant where this is inlined.
    void answer(MsgAnswer a) {
        if (at_leave) at_leave();
        ui_.answers.emplace_back(std::in_place_type<MsgAnswer>, a);
    }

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
    // The folder without its log and lock files, once a FUSE disk has let go of the names of files
    // removed or replaced while their release was on the way (settled_tree_bytes).
    static Tree files_of(const fs::path& model) {
        Tree t = without_locks(settled_tree_bytes(model.parent_path()));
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
        if (!c.edit) {
            EXPECT_EQ(o.old_mark, 0);
        }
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
    // checks before each step of the change (what is wrong, empty when nothing); and the step at
    // which the change's end begins (test::end_begins; 0: not told), after which every kill must
    // open the new files.
    struct KillSetUp {
        std::function<fs::path(int step)> model;
        std::function<void()> after_kill = {};
        std::function<std::string(const fs::path& model)> in_child = {};
        int end_begins = 0;
    };
    struct KillCounts {
        int kills = 0, old_seen = 0, new_seen = 0, refused = 0;
        int in_the_end = 0; // kills within the change's end
    };
    // Whether the last opening refused the model.
    bool opening_refused(const fs::path& model) {
        return said("odel is not opened") > 0 || core::state().Model_Path_Name != model.string();
    }
    // Runs `c` in a program killed before its first step, then before its second, and so on until
    // it ends before the step it would be killed at; each time opens the model in this process and
    // finds its files all old or all new (the last run, not killed, counts as new), and no hidden
    // file left. A kill once the change's end has begun (an aside removed while its journal stands)
    // finds them all new: the opening finishes the change.
    KillCounts kill_at_every_step(const Command& c, const Outcomes& o, const KillSetUp& at) {
        KillCounts n;
        const test::KillCounts runs = test::kill_at_every_step(
            o.old_files, o.new_files, {.most = 100}, [&](int step, test::KillRun<Tree>& r) {
                const fs::path model = at.model(step);
                std::string wrong;
                r.killed = test::killed_at_step_after(
                    step, [&] { open(model); }, [&] { run(c); },
                    at.in_child ? [&] { return at.in_child(model); } : std::function<std::string()>(),
                    &wrong);
                if (!wrong.empty()) ADD_FAILURE() << "killed at step " << step << ":\n" << wrong;
                if (at.after_kill) at.after_kill();
                // The values an editing left in its datasets, which no opening may lose.
                const VersionCensus census = edited_values(model);
                // An editing cut short before its Yes was in place is put back on the user's word
                // (the question's default keeps everything), its edited file kept as "<file>.kept".
                if (c.edit)
                    ui_.while_asked = [&](const ScriptedUi::Call& call) {
                        if (call.text.find("did not end, or its backups") != std::string::npos)
                            ui_.answers.push_front(MsgAnswer::Yes);
                    };
                Tree got = opened(model);
                ui_.while_asked = nullptr;
                EXPECT_EQ(census.lost(model.parent_path()), "") << "killed at step " << step;
                if (said("The present values were kept under names of their own:") +
                        said("The edited values were kept under names of their own:") >
                    0)
                    std::erase_if(got, [](const auto& e) { return e.first.ends_with(".kept"); });
                if (opening_refused(model)) {
                    ++n.refused;
                    ADD_FAILURE() << "killed at step " << step << ", the opening refused the model:\n"
                                  << (ui_.messages().empty() ? "" : ui_.messages().back());
                    return;
                }
                r.files = got;
                EXPECT_EQ(leftovers(files_of(model)), "") << "killed at step " << step;
                if (r.killed && at.end_begins > 0 && step > at.end_begins) {
                    ++n.in_the_end;
                    EXPECT_EQ(differing(got, o.new_files), "")
                        << "killed at step " << step << ", within the change's end (from step "
                        << at.end_begins << "): not finished\n"
                        << testing::PrintToString(ui_.messages());
                }
                if (got == o.old_files) {
                    EXPECT_EQ(core::Data_Status(1, 2), o.old_mark) << step;
                    // An editing killed before its Yes was in place is offered back.
                    if (!c.edit) {
                        EXPECT_EQ(said("did not end, or its backups"), 0) << step;
                    }
                } else {
                    EXPECT_EQ(said("did not end, or its backups"), 0) << step;
                    EXPECT_EQ(core::Data_Status(1, 2), 1) << step;
                }
            });
        n.kills = runs.kills;
        n.old_seen = runs.old_seen;
        n.new_seen = runs.new_seen - 1; // the run that was not killed
        return n;
    }

    // The values an editing left in the datasets of the model `model` (edited in place, their
    // earlier values in a ".T<n>" backup beside them): a census of each dataset's bytes where they
    // are not its backup's, as the edited values that must stand in some file.
    static VersionCensus edited_values(const fs::path& model) {
        VersionCensus census;
        const std::string stem = model.stem().string();
        for (const auto& e : fs::directory_iterator(model.parent_path())) {
            const std::string name = e.path().filename().string();
            if (!name.starts_with(stem + ".T")) continue;
            int n = 0;
            const std::string digits = name.substr(stem.size() + 2);
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > 2000) continue;
            const std::string ext = core::state().Array_Extension(n);
            EXPECT_FALSE(ext.empty()) << name;
            const fs::path file = model.parent_path() / (stem + ext);
            if (!fs::exists(file)) continue;
            const std::string edited = read_bytes(file);
            if (edited != read_bytes(e.path()))
                census.add(edited, "the edited values of " + file.filename().string());
        }
        return census;
    }

    // Said where a record of ours is asked about as one not ours: its files do not have the times it
    // recorded (a copy of the folder that kept no times).
    static constexpr const char* kTimesUnproven = "do not have the times it recorded";

    // Where the opening of `model` that refused it asked about a record of ours whose files' times do
    // not agree with it (`message`), opens it again and answers that question Yes: its put-back on the
    // user's word. Whether it was that question.
    bool put_back_on_word(const fs::path& model, const std::string& message) {
        if (message.find(kTimesUnproven) == std::string::npos) return false;
        ui_.while_asked = [this](const ScriptedUi::Call& call) {
            if (call.buttons != MsgButtons::OK && call.text.find(kTimesUnproven) != std::string::npos)
                ui_.answers.push_front(MsgAnswer::Yes);
        };
        opened(model);
        ui_.while_asked = nullptr;
        return true;
    }

    // `t` without the names of their own an opening gave versions ("<file>.kept", ".earlier", ".newer",
    // ".moved", and the further ones of each).
    static Tree without_own_names(Tree t) {
        std::erase_if(t, [](const auto& e) {
            const std::string n = e.first;
            for (const char* own : {".kept", ".earlier", ".newer", ".moved"})
                if (const auto at = n.rfind(own);
                    at != std::string::npos &&
                    n.find_first_not_of("0123456789", at + std::string(own).size()) == std::string::npos)
                    return true;
            return false;
        });
        return t;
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

// The settings folder of another machine of the user's, or of a fresh account: another record key.
struct SettingsAt {
    std::string saved;
    explicit SettingsAt(const fs::path& folder) {
        saved = std::getenv("XDG_CONFIG_HOME");
        fs::create_directories(folder);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~SettingsAt() { ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); }
    SettingsAt(const SettingsAt&) = delete;
    SettingsAt& operator=(const SettingsAt&) = delete;
};

// The dataset editings of the table whose Leave Editor > Yes is cut short in the kill tables: their
// command, the dataset's file edited in place and its backup.
struct Editing {
    const char* command;
    const char* file;
    const char* backup;
};
inline constexpr Editing kEditings[] = {{"property zones", "demo.mds", "demo.T1403"},
                                        {"flow boundaries", "demo.ibd", "demo.T5"}};

// The grid refinement of the mesh-size editor: column 1 and layer 1 split in two, Leave Editor
// answered `leave`.
inline void refine_first_column_and_layer(CommandChanges& t, MsgAnswer leave) {
    mainwin::editor_stand_ins().Build_Grid_Refinement = [](bool showPanel) {
        return structure::Build_Grid_Refinement(showPanel);
    };
    t.click("grid_mesh_size");
    auto& s = core::state();
    ASSERT_EQ(s.Editor_State, 0);
    s.Refine_Col(1) = 2;
    s.Refine_Lay(1) = 2;
    t.answer(leave);
    mainwin::File_Leave_Editor_Click();
}

} // namespace qx::test
