// A model folder from someone else with symbolic links planted in it: the commands that write the
// model's files leave every file outside the folder as it was, create none there and put none of
// their bytes into a file they write.

#include "chemistry/mineral_individual.h"
#include "common/fuse_mount.h"
#include "common/test_support.h"
#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_file.h"
#include "core/errors/error_log.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "display/maps/overlays.h"
#include "main_window_fixture.h"
#include "mainwin/cell_editor.h"
#include "mainwin/chemistry_run_commands.h"
#include "mainwin/prerequisite_checks.h"
#include "mainwin/start_up.h"
#include "mainwin/window_stand_ins.h"
#include "mainwin/zone_text_files.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/model_lock.h"
#include "platform/process.h"
#include "platform/qt/modal.h"
#include "platform/settings_store.h"
#include "platform/work_names.h"
#include "results/binary_conversion.h"
#include "structure/qt/observation_list.h"
#include "structure/qt/trace_dialogs.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <numeric>
#include <utility>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qx;
using qx::core::state;
using qx::test::read_bytes;
using qx::test::tree_bytes;
using qx::test::write_bytes;
using Tree = std::map<std::string, std::string>;

// A scripted Ui that, once, runs `act` while the user is asked a question holding `text`, as
// another program may act while the user thinks.
struct ActingAtQuestion : ScriptedUi {
    std::string text;
    std::function<void()> act;
    MsgAnswer message_box(const std::string& shown, MsgButtons buttons, MsgIcon icon,
                          const std::string& title, int default_button) override {
        if (act && shown.find(text) != std::string::npos) std::exchange(act, nullptr)();
        return ScriptedUi::message_box(shown, buttons, icon, title, default_button);
    }
};

struct PlantedLinks : test::ModelFolderTest {
    fs::path outside;

    void SetUp() override {
        ModelFolderTest::SetUp();
        outside = models / "outside";
        fs::create_directory(outside);
        w();
    }
    // A copy of the demo model in models/<name>; each file of `links` is a link to `holds` in
    // its place, an existing file there holding "outside <name>" unless `dangling`.
    fs::path demo(const std::string& name, const std::vector<std::string>& links, bool dangling,
                  bool absolute) {
        const fs::path folder = models / name;
        fs::create_directory(folder);
        const fs::path examples = fs::path(QX_TEST_DATA) / ".." / ".." / "examples";
        for (const auto& e : fs::directory_iterator(examples))
            if (e.is_regular_file()) fs::copy_file(e.path(), folder / e.path().filename());
        for (const std::string& l : links) {
            const std::string target = name + "_" + l;
            if (!dangling) write_bytes(outside / target, "outside " + target);
            fs::remove(folder / l);
            fs::create_symlink(absolute ? outside / target : fs::path("../outside") / target, folder / l);
        }
        return folder;
    }
    void open(const fs::path& model) {
        ui_.answer(model.string());
        w().click("file_open_model");
        std::string shown;
        for (const std::string& m : ui_.messages())
            shown += m + "\n";
        ASSERT_EQ(state().Model_File, model.string()) << shown;
    }
    // Every planted link of `folder` is now a regular file.
    void replaced(const fs::path& folder, const std::vector<std::string>& links) {
        for (const std::string& l : links)
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / l))) << folder << " " << l;
    }

    // The model's output names in `folder` made links to files of its own tree (victim/model/...),
    // as a shared folder may hold them.
    void link_output_names_inward(const fs::path& folder) {
        fs::create_directories(folder / "victim" / "model");
        for (const auto& [name, target] :
             std::vector<std::pair<std::string, std::string>>{{"demo.pdf", "p.dat"},
                                                              {"error.log", "r.dat"},
                                                              {"demo.TRS", "b.dat"},
                                                              {"demo.hea", "h.dat"},
                                                              {"demo.izv", "i.dat"},
                                                              {"demo.nml", "n.dat"}}) {
            write_bytes(folder / "victim" / "model" / target, "victim " + target);
            fs::remove(folder / name);
            fs::create_symlink(fs::path("victim") / "model" / target, folder / name);
        }
    }

    const struct Kind {
        const char* name;
        bool dangling, absolute;
    } kinds[3] = {{"existing", false, false}, {"absolute", false, true}, {"dangling", true, false}};
};

// Open Model through links out: the opening reads and rewrites ".mco", so one leading out, to a file
// or nowhere (never looked at through the link), refuses the opening, naming it.
TEST_F(PlantedLinks, OpenModelWritesNothingOutside) {
    const std::vector<std::string> links = {"error.log", "demo.mco", "demo.typ"};
    for (const Kind& k : kinds) {
        const fs::path folder = demo(k.name, links, k.dangling, k.absolute);
        const Tree before = tree_bytes(outside);
        const std::string model_before = state().Model_File;
        ui_.calls.clear();
        ui_.answer((folder / "demo.qx1").string());
        w().click("file_open_model");
        EXPECT_EQ(tree_bytes(outside), before) << k.name;
        // Whether a link out dangles is never looked at through it: each is refused alike.
        EXPECT_EQ(state().Model_File, model_before) << k.name;
        const auto shown = ui_.messages();
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), link_out_text(folder / "demo.mco")) != shown.end())
            << k.name;
        EXPECT_TRUE(fs::is_symlink(folder / "demo.mco")) << k.name;
        EXPECT_TRUE(fs::is_symlink(folder / "demo.typ")) << k.name;
    }

    // A second name of a file outside at the lock file's name: the model opens, and the file
    // outside keeps what it holds, also once the model has closed.
    const fs::path folder = demo("hard_lock", {}, false, false);
    write_bytes(outside / "hard_lock", "outside hard_lock");
    fs::create_hard_link(outside / "hard_lock", folder / ".demo.qx1.lock");
    const Tree before = tree_bytes(outside);
    open(folder / "demo.qx1");
    EXPECT_EQ(tree_bytes(outside), before);
    open(demo("after_hard_lock", {}, false, false) / "demo.qx1");
    EXPECT_EQ(tree_bytes(outside), before);
}

TEST_F(PlantedLinks, CreateTervanInputfileWritesNothingOutside) {
    set_program_starter([](const std::string&, const std::vector<std::string>&, const fs::path&) {});
    const std::vector<std::string> links = {"demo.nml", "tervan.ctl"};
    for (const Kind& k : kinds) {
        const fs::path folder = demo(k.name, links, k.dangling, k.absolute);
        open(folder / "demo.qx1");
        // The description becomes a line of the input: it must not land in a file outside.
        state().Model_Header.Model_Description = "touch " + (outside / "PWNED").string() + "; echo injected";
        const Tree before = tree_bytes(outside);
        ui_.calls.clear();
        ui_.answer(MsgAnswer::No);
        w().click("mnuTervanCreate");
        ASSERT_FALSE(ui_.messages().empty());
        EXPECT_NE(ui_.messages().back().find("Inputfile successfully created"), std::string::npos)
            << k.name << ": " << ui_.messages().back();
        EXPECT_EQ(tree_bytes(outside), before) << k.name;
        replaced(folder, links);
        EXPECT_NE(read_bytes(folder / "tervan.ctl").find("demo"), std::string::npos) << k.name;
    }
    set_program_starter(nullptr);
}

// Through the commands: no byte of what a link out of the model folder leads to reaches a file of
// the folder or of Save As's target, and the files outside stay as they were. An update in place
// and a copy through such a link are refused, naming it.
TEST_F(PlantedLinks, NoByteALinkOutLeadsToReachesAFileTheCommandsWrite) {
    const fs::path target = models / "target";
    const struct Case {
        const char* name;
        std::vector<std::string> links;
        std::function<void(const fs::path& folder)> run;
        std::vector<std::string> refused; // the links a refusal names (none dangles)
        bool opens = true;                // whether the model is open after a refusal
    } cases[] = {
        {"Open Model, the model file a link",
         {"demo.qx1"},
         [&](const fs::path& folder) {
             ui_.answer((folder / "demo.qx1").string());
             w().click("file_open_model");
         },
         {"demo.qx1"},
         false},
        {"Open Model, .mco a link",
         {"demo.mco"},
         [&](const fs::path& folder) {
             ui_.answer((folder / "demo.qx1").string());
             w().click("file_open_model");
         },
         {"demo.mco"},
         false},
        {"Non-Linear Iteration OK, .izv a link",
         {"demo.izv"},
         [&](const fs::path& folder) {
             open(folder / "demo.qx1");
             set_modal_handler([](QDialog& d) {
                 if (auto* ok = d.findChild<QPushButton*>("cmdOK")) ok->click();
                 return d.result();
             });
             w().click("mnuOuterIteration");
             set_modal_handler(nullptr);
         },
         {"demo.izv"}},
        {"Create TERVAN Inputfile, .typ a link",
         {"demo.typ"},
         [&](const fs::path& folder) {
             open(folder / "demo.qx1");
             ui_.answer(MsgAnswer::No);
             w().click("mnuTervanCreate");
         },
         {"demo.typ"}},
        {"Create TERVAN Inputfile, a dataset a link",
         {"demo.per"},
         [&](const fs::path& folder) {
             open(folder / "demo.qx1");
             ui_.answer(MsgAnswer::No);
             w().click("mnuTervanCreate");
         },
         {"demo.per"}},
        {"PHREEQC, .dhf a link",
         {"demo.dhf"},
         [&](const fs::path& folder) {
             open(folder / "demo.qx1");
             core::Data_Status(10, 12) = 2;
             fs::copy_file(test::shipped_data() / "mirtaldh.dat", program / "mirtaldh.dat",
                           fs::copy_options::overwrite_existing);
             ui_.answer(MsgAnswer::Yes).answer(MsgAnswer::No);
             w().click("mnuPhreeqc");
         },
         {"demo.dhf"}},
        {"command-line open with a logged error",
         {"error.log"},
         [&](const fs::path& folder) {
             mainwin::Main({program.path().string(), {(folder / "demo.qx1").string()}, "/"});
             ASSERT_EQ(state().Model_File, (folder / "demo.qx1").string());
             core::Show_Error_Message(57, "qxwin", "mnuTervanRun", "");
             EXPECT_NE(read_bytes(folder / "error.log").find("57"), std::string::npos);
         },
         {}},
        {"Leave > Yes on Starting Heads",
         {"demo.hea"},
         [&](const fs::path& folder) {
             open(folder / "demo.qx1");
             mainwin::editor_stand_ins() = {};
             item("Parameters_Starting_heads")->trigger(); // as the menu runs it, under the event guard
             if (state().Editor_State != 1) return;        // refused at the start
             state().Layer_Data(1, 1, 1) = -5;
             ui_.answer(MsgAnswer::Yes);
             w().click("File_Leave_Editor");
         },
         {"demo.hea"}},
        {"Save As", // (a ".upl" leading out is refused by the opening)
         {"demo.hea", "ghe.ini"},
         [&](const fs::path& folder) {
             open(folder / "demo.qx1");
             ui_.answer((target / "Copy").string());
             w().click("file_save_model_as");
         },
         {"demo.hea", "ghe.ini"}},
        {"New Model",
         {"demo.upl"},
         [&](const fs::path& folder) {
             ui_.answer((folder / "demo").string());
             ui_.answer(MsgAnswer::Yes); // replace the existing model
             w().click("file_new_model");
             EXPECT_EQ(state().Model_File, (folder / "demo.qx1").string());
         },
         {}},
    };
    set_program_starter([](const std::string&, const std::vector<std::string>&, const fs::path&) {});
    int n = 0;
    for (const Case& c : cases) {
        for (const Kind& k : kinds) {
            const std::string what = std::string(c.name) + ", " + k.name;
            const std::string name = "case" + std::to_string(++n);
            const fs::path folder = demo(name, c.links, k.dangling, k.absolute);
            // Each file outside is long, as a key or a dataset is: one line named after it, repeated.
            if (!k.dangling)
                for (const std::string& l : c.links) {
                    std::string bytes;
                    while (bytes.size() < 100000)
                        bytes += "outside " + name + "_" + l + "\n";
                    write_bytes(outside / (name + "_" + l), bytes);
                }
            fs::remove_all(target);
            fs::create_directory(target);
            const Tree before = tree_bytes(outside);
            ui_.calls.clear();
            c.run(folder);
            EXPECT_EQ(tree_bytes(outside), before) << what;
            for (const fs::path& f : {folder, target})
                for (const auto& [file, bytes] : tree_bytes(f))
                    for (const auto& [secret_name, secret] : before) {
                        const std::string line = secret.substr(0, secret.find('\n'));
                        EXPECT_TRUE(line.empty() || bytes.find(line) == std::string::npos)
                            << what << ": " << file << " holds " << secret_name;
                    }
            if (k.dangling) continue;
            for (const std::string& l : c.refused) {
                const std::string text = (folder / l).string() +
                                         " leads out of the model folder; copy the file it leads to "
                                         "into the folder first.";
                const auto& m = ui_.messages();
                EXPECT_TRUE(
                    std::any_of(m.begin(), m.end(),
                                [&](const std::string& s) { return s.find(text) != std::string::npos; }))
                    << what << ": " << l << " is not named";
                EXPECT_TRUE(fs::is_symlink(folder / l)) << what << ": " << l;
            }
            // A refusal makes nothing in the target and leaves the model open (or, refusing the
            // opening, not open).
            if (!c.refused.empty()) {
                EXPECT_EQ(tree_bytes(target), Tree{}) << what;
                EXPECT_EQ(state().Model_File == (folder / "demo.qx1").string(), c.opens) << what;
            }
        }
    }
    set_program_starter(nullptr);
}

// A program started in the model folder finds no link out among the names it writes: such a link
// of its results (any spelling) becomes an empty file first, so the program's writes stay in the
// folder; a link of an input it reads stays.
TEST_F(PlantedLinks, TheSimulatorWritesNothingOutsideThroughALink) {
    const std::vector<std::string> outputs = {"demo.nlo", "demo.001", "DHCALL.OUT"};
    std::vector<std::string> written;
    set_program_starter(
        [&](const std::string& program, const std::vector<std::string>&, const fs::path& folder) {
            if (!program.starts_with("tervan")) return;
            // As a program writes its files: by name, following links, in place.
            for (const std::string& o : outputs)
                std::ofstream(folder / o, std::ios::binary) << "results of the run";
            std::ofstream(folder / "demo.002", std::ios::binary) << "results of the run";
            written.push_back(program);
        });
    for (const Kind& k : kinds) {
        const fs::path folder = demo(std::string("run_") + k.name, outputs, k.dangling, k.absolute);
        // Result files with a second name outside (a backup made with hard links): the backup
        // keeps what it holds whether the run writes the file (".002") or not (".003").
        const fs::path backup = outside / (std::string("run_") + k.name + "_backup");
        for (const char* ext : {".002", ".003"}) {
            write_bytes(folder / ("demo" + std::string(ext)), "results of an earlier run");
            fs::create_hard_link(folder / ("demo" + std::string(ext)), backup.string() + ext);
        }
        // The permeability is read through a link to a copy in a subfolder.
        fs::create_directory(folder / "inputs");
        fs::rename(folder / "demo.per", folder / "inputs" / "demo.per");
        fs::create_symlink(folder / "inputs" / "demo.per", folder / "demo.per");
        open(folder / "demo.qx1");
        const Tree before = tree_bytes(outside);
        written.clear();
        ui_.answer(MsgAnswer::Yes);
        w().click("mnuTervanCreate");
        ASSERT_EQ(written.size(), 1u) << k.name;
        EXPECT_EQ(tree_bytes(outside), before) << k.name;
        replaced(folder, outputs);
        for (const std::string& o : outputs)
            EXPECT_EQ(read_bytes(folder / o), "results of the run") << k.name << " " << o;
        for (const char* ext : {".002", ".003"})
            EXPECT_EQ(fs::hard_link_count(backup.string() + ext), 1u) << k.name << ext;
        EXPECT_EQ(read_bytes(folder / "demo.002"), "results of the run") << k.name;
        EXPECT_EQ(read_bytes(folder / "demo.003"), "results of an earlier run") << k.name;
        EXPECT_TRUE(fs::is_symlink(folder / "demo.per")) << k.name;
    }
    set_program_starter(nullptr);
}

// Save As onto a model of a folder with links: the link out is replaced, the one into the folder
// is written where it leads and stays.
TEST_F(PlantedLinks, SaveAsOntoAFolderWithLinksWritesNothingOutside) {
    open(demo("demo", {}, false, false) / "demo.qx1");
    const fs::path target = models / "target";
    fs::create_directories(target / "sub");
    write_bytes(target / "Copy.qx1", read_bytes(models / "demo" / "demo.qx1"));
    write_bytes(outside / "victim.mco", "outside mco");
    fs::create_symlink("../outside/victim.mco", target / "Copy.mco");
    write_bytes(target / "sub" / "kept.typ", "old typ");
    fs::create_symlink("sub/kept.typ", target / "Copy.typ");
    const Tree before = tree_bytes(outside);
    ui_.answer((target / "Copy").string());
    ui_.answer(MsgAnswer::Yes); // replace the existing model
    w().click("file_save_model_as");
    EXPECT_EQ(state().Model_File, (target / "Copy.qx1").string());
    EXPECT_EQ(tree_bytes(outside), before);
    replaced(target, {"Copy.mco"});
    EXPECT_EQ(fs::read_symlink(target / "Copy.typ"), "sub/kept.typ");
    EXPECT_EQ(read_bytes(target / "sub" / "kept.typ"), read_bytes(models / "demo" / "demo.typ"));
}

// After Open Model, the model's folder swapped for a link to another folder (the user's own model
// there, with links inside itself at the names the commands write): every command that writes,
// removes a file of the model, looks one up to show it or starts a program in the folder refuses,
// saying so, and changes nothing in either folder (nor logs its refusal there).
TEST_F(PlantedLinks, AModelFolderSwappedForALinkTakesNoWrite) {
    set_program_starter([](const std::string&, const std::vector<std::string>&, const fs::path&) {});
    const std::string refusal = "is no longer the folder this model was opened from; nothing was written.";
    // A field tool of the program folder, which writes in its working folder once it runs.
    write_bytes(program / "KDFGN", "#!/bin/sh\necho started > started.txt\n");
    fs::permissions(program / "KDFGN", fs::perms::owner_all);
    // What a command that its own trap guards shows.
    const auto trapped = [](const std::function<void()>& f) {
        ErrorScope err{"test", "command", Trap::Next};
        err.step(f);
    };
    const fs::path target = models / "target";
    // Starting Heads as chosen from the menu, the zones of the planted working copy discarded on
    // the user's word (the question's default keeps them).
    const auto heads_editor = [&] {
        ui_.while_asked = [&](const ScriptedUi::Call& call) {
            if (call.text.find(" Discard them and edit ") != std::string::npos)
                ui_.answers.push_front(MsgAnswer::Yes);
        };
        w().item("Parameters_Starting_heads")->trigger();
        ui_.while_asked = nullptr;
    };
    const auto open_heads_editor = [&] {
        mainwin::editor_stand_ins() = {};
        heads_editor();
        ASSERT_EQ(state().Editor_State, 1);
    };
    const auto leave_editor_by_no = [&] {
        ui_.answer(MsgAnswer::No);
        w().item("File_Leave_Editor")->trigger();
    };
    const struct Command {
        const char* name;
        std::function<void()> run;
        std::function<void()> before = nullptr; // before the folder is swapped
        std::function<void()> after = nullptr;  // once the folder is back
        std::string said = {};                  // what the refusal says, when not `refusal`
        // The folder swapped while Open Model reads the model file, at its last read before the
        // model is open, in place of after the opening.
        bool at_read = false;
    } commands[] = {
        {"Print Plot",
         [&] {
             set_modal_handler([](QDialog& d) {
                 d.findChild<QPushButton*>("Command1_0")->click();
                 return d.result();
             });
             w().item("file_print_plot")->trigger(); // as chosen from the menu
             set_modal_handler(nullptr);
         },
         open_heads_editor, leave_editor_by_no}, // the plot of the heads being edited
        {"the trace table's OK in the heads editor",
         [&] {
             set_modal_handler([](QDialog& d) {
                 if (auto* ok = d.findChild<QPushButton*>("OK")) ok->click();
                 return d.result();
             });
             w().item("value_trace")->trigger(); // as chosen from the menu
             set_modal_handler(nullptr);
         },
         open_heads_editor, leave_editor_by_no},
        {"Results Extractor's flag file, OK",
         [&] {
             ui_.answer(MsgAnswer::OK);
             trapped([] { mainwin::Check_Flag_File(); });
             EXPECT_EQ(ui_.messages().size(), 1u); // the refusal: nothing asked about another folder's file
         }},
        {"Delete Binary Store, Yes",
         [&] {
             ui_.answer(MsgAnswer::Yes);
             results::Delete_Binary_Store(state().Model_File);
             EXPECT_EQ(ui_.messages().size(), 1u);
         }},
        {"Restore_T_File", [&] { trapped([] { core::Restore_T_File(1401); }); }, nullptr, nullptr,
         // the backup waits in the folder the model was opened from
         "is no longer the folder this model was opened from; its earlier values stay in demo.T1401 in the "
         "folder as it was when the editor opened."},
        {"PHREEQC's output shown",
         [&] {
             int viewed = 0;
             const auto viewer = mainwin::Text_Viewer();
             mainwin::Text_Viewer() = [&](const fs::path&) { ++viewed; };
             mainwin::Show_Phreeqc_Output(state().Model_Directory);
             mainwin::Text_Viewer() = viewer;
             EXPECT_EQ(viewed, 0);
         }},
        {"Field generator started",
         [&] {
             set_program_starter(nullptr);
             w().item("run_field_generator")->trigger(); // as chosen from the menu
             set_program_starter([](const std::string&, const std::vector<std::string>&, const fs::path&) {});
             QTest::qWait(200); // a program started would have written by now
         }},
        {"Save As",
         [&] {
             fs::create_directory(target);
             ui_.answer((target / "Copy").string());
             w().item("file_save_model_as")->trigger(); // as chosen from the menu
             EXPECT_EQ(tree_bytes(target), Tree{});
             EXPECT_EQ(std::distance(fs::directory_iterator(target), {}), 0); // no work folder
         }},
        // A new model's target in the model's folder counts only while that folder is the one the
        // model was opened from: refused before the opening holds the folder its path leads to.
        {"New Model into the model's folder",
         [&] {
             ui_.answer((fs::path(state().Model_Directory) / "new").string());
             w().item("file_new_model")->trigger(); // as chosen from the menu
         }},
        {"Import into the model's folder",
         [&] {
             write_bytes(models / "input.NML",
                         "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n# IDIM\r\n3\r\n# JDIM\r\n2\r\n"
                         "# KDIM\r\n4\r\n# GEOLOGY\r\n24*1\r\n# DELX\r\n3*10.\r\n# DELY\r\n2*20.\r\n"
                         "# DELZ\r\n4*5.\r\n");
             mainwin::Import_Model() = [](const std::string&, const std::string&) { return true; };
             ui_.answer((models / "input.NML").string());
             ui_.answer((fs::path(state().Model_Directory) / "imp.qx1").string());
             w().item("file_import_model")->trigger(); // as chosen from the menu
             mainwin::Import_Model() = nullptr;
         }},
        // The first act of each of these opens the model's folder to work in (the target's lock,
        // a program's working folder): no lock file, no program's output in the other folder.
        {"Save As into the model's own folder",
         [&] {
             const fs::path lock = fs::path(state().Model_Directory) / ".copy.qx1.lock";
             bool locked_there = false;
             Model_Lock_Open_Hook = [&](const fs::path&) { locked_there = locked_there || fs::exists(lock); };
             ui_.answer((fs::path(state().Model_Directory) / "Copy").string());
             w().item("file_save_model_as")->trigger(); // as chosen from the menu
             Model_Lock_Open_Hook = nullptr;
             EXPECT_FALSE(locked_there);
         }},
        {"a program started in the model's folder",
         [&] {
             set_program_starter(nullptr);
             trapped([] { start_program("KDFGN", {}, state().Model_Directory); });
             set_program_starter([](const std::string&, const std::vector<std::string>&, const fs::path&) {});
             QTest::qWait(200); // a program started would have written by now
         }},
        {"Create TERVAN Inputfile",
         [&] {
             ui_.answer(MsgAnswer::No);
             w().item("mnuTervanCreate")->trigger(); // as chosen from the menu
         }},
        {"Starting Heads, Leave Editor > Yes",
         [&] {
             mainwin::editor_stand_ins() = {};
             heads_editor();
             if (state().Editor_State != 1) return; // refused already on the way in
             state().Layer_Data(1, 1, 1) = -5;
             ui_.answer(MsgAnswer::Yes);
             w().item("File_Leave_Editor")->trigger(); // as chosen from the menu
         }},
        {"the log and the model file written after the folder was swapped at the opening's read of it",
         [&] {
             trapped([] { append_to_file(fs::path(state().Model_Directory) / "error.log", "a line\r\n"); });
             trapped([] { core::Write_Model_File(); });
         },
         nullptr,
         nullptr,
         {},
         true},
        {"Starting Heads opened before, Leave Editor > No" /* last: the editor stays open */,
         [&] {
             ui_.answer(MsgAnswer::No);
             w().item("File_Leave_Editor")->trigger(); // as chosen from the menu
         },
         [&] {
             mainwin::editor_stand_ins() = {};
             heads_editor();
             ASSERT_EQ(state().Editor_State, 1);
         }},
    };
    int n = 0;
    for (const Command& c : commands) {
        ++n;
        const fs::path folder = demo("w" + std::to_string(n), {}, false, false);
        const fs::path other = demo("other" + std::to_string(n), {}, false, false);
        for (const fs::path& f : {folder, other})
            for (const char* name :
                 {"flagfile", "demo.rvb", "dhinput.out", "demo.T1401", "demo.{d}", "demo.{Z}", "demo.{P}"})
                write_bytes(f / name, std::string(name) + " of " + f.filename().string());
        link_output_names_inward(other);
        const fs::path moved = folder.string() + ".moved";
        const auto swap = [&] {
            fs::rename(folder, moved);
            fs::create_symlink(other.filename(), folder);
        };
        Tree other_before;
        if (c.at_read) {
            // The opening's reads of the model file before it is open, counted in one opening.
            const fs::path model = folder / "demo.qx1";
            int reads = 0, swap_at = 0;
            Root_Open_Hook = [&](const fs::path& p) {
                if (p.filename() == "demo.qx1" && state().Model_File != model.string() && ++reads == swap_at)
                    swap();
            };
            open(model);
            swap_at = reads;
            open(demo("third" + std::to_string(n), {}, false, false) / "demo.qx1");
            other_before = tree_bytes(other);
            reads = 0;
            ui_.answer(model.string());
            w().click("file_open_model");
            Root_Open_Hook = nullptr;
            ASSERT_TRUE(fs::is_symlink(folder)) << c.name;
            ASSERT_EQ(state().Model_File, model.string()) << c.name;
        } else {
            open(folder / "demo.qx1");
            if (c.before) c.before();
            swap();
            other_before = tree_bytes(other);
        }
        const Tree moved_before = tree_bytes(moved);
        const auto fallback_log = [] {
            std::error_code ec;
            return fs::exists(user_data_folder() / "error.log", ec)
                       ? read_bytes(user_data_folder() / "error.log")
                       : std::string();
        };
        const std::string fallback_before = fallback_log();
        ui_.calls.clear();
        c.run();
        EXPECT_EQ(tree_bytes(other), other_before) << c.name;
        EXPECT_EQ(tree_bytes(moved), moved_before) << c.name;
        EXPECT_EQ(fallback_log(), fallback_before) << c.name; // a refusal is logged nowhere
        const auto shown = ui_.messages();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& m) {
            return m.find(c.said.empty() ? refusal : c.said) != std::string::npos;
        })) << c.name;
        fs::remove(folder);
        fs::rename(moved, folder);
        if (c.after) c.after();
    }
    set_program_starter(nullptr);
}

// The model's folder swapped for a link to another folder (with links inside itself at the names
// the commands write) inside a command, at the link check of the name it writes: the command's
// writes stay beneath the folder it holds, and the other folder is left as it was. Swapped while
// the command asks the user a question (an editor's opening asking about a found backup, the
// other folder without the dataset), the command's next look is refused and the dataset in the
// folder the model was opened from stays as it was.
TEST_F(PlantedLinks, AModelFolderSwappedDuringACommandTakesNoWriteElsewhere) {
    set_program_starter([](const std::string&, const std::vector<std::string>&, const fs::path&) {});
    const std::string refusal = "is no longer the folder this model was opened from; nothing was written.";
    const struct Command {
        const char* name;
        const char* swapped_at; // the swap is made at the first look at the name ending so
        std::function<void()> run;
        const char* asked = nullptr; // else while the question holding this is asked
    } commands[] = {
        {"Starting Heads opened, No to the question about its found backup", nullptr,
         [&] {
             mainwin::editor_stand_ins() = {};
             ui_.answer(MsgAnswer::No);
             w().item("Parameters_Starting_heads")->trigger(); // as chosen from the menu
         },
         "Put them back?"},
        {"Create TERVAN Inputfile", ".nml",
         [&] {
             ui_.answer(MsgAnswer::No);
             w().click("mnuTervanCreate");
         }},
        {"Non-Linear Iteration OK", ".izv",
         [&] {
             set_modal_handler([](QDialog& d) {
                 if (auto* ok = d.findChild<QPushButton*>("cmdOK")) ok->click();
                 return d.result();
             });
             w().click("mnuOuterIteration");
             set_modal_handler(nullptr);
         }},
    };
    int n = 0;
    for (const Command& c : commands) {
        ++n;
        const fs::path folder = demo("s" + std::to_string(n), {}, false, false);
        const fs::path other = demo("sother" + std::to_string(n), {}, false, false);
        link_output_names_inward(other);
        open(folder / "demo.qx1");
        const fs::path moved = folder.string() + ".moved";
        const std::string heads = read_bytes(folder / "demo.hea");
        if (c.asked) {
            // A backup of the heads left by an editing that did not end (values of its own), and
            // no heads in the other folder.
            std::string backup = heads;
            backup.back() = static_cast<char>(backup.back() ^ 1);
            write_bytes(folder / "demo.T10", backup);
            fs::remove(other / "demo.hea");
        }
        const Tree other_before = tree_bytes(other);
        bool swapped = false;
        const auto swap = [&] {
            swapped = true;
            fs::rename(folder, moved);
            fs::create_symlink(other.filename(), folder);
        };
        ui_.calls.clear();
        if (c.asked) {
            ui_.while_asked = [&](const ScriptedUi::Call& call) {
                if (!swapped && call.text.find(c.asked) != std::string::npos) swap();
            };
        } else {
            Root_Open_Hook = [&](const fs::path& p) {
                if (!swapped && p.string().ends_with(c.swapped_at)) swap();
            };
        }
        c.run();
        Root_Open_Hook = nullptr;
        ui_.while_asked = nullptr;
        EXPECT_TRUE(swapped) << c.name;
        EXPECT_EQ(tree_bytes(other), other_before) << c.name;
        if (c.asked) {
            EXPECT_EQ(read_bytes(moved / "demo.hea"), heads) << c.name;
            const auto shown = ui_.messages();
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& m) {
                return m.find(refusal) != std::string::npos;
            })) << c.name;
        }
        if (swapped) {
            fs::remove(folder);
            fs::rename(moved, folder);
        }
        if (state().Editor_State == 1) {
            ui_.answer(MsgAnswer::No);
            w().item("File_Leave_Editor")->trigger();
        }
    }
    set_program_starter(nullptr);
}

// New Model and Import onto a model of the open model's folder, the folder swapped for a link to
// another while their last question waits for the user: the target is checked once more before the
// opening holds the folder its path leads to, and is refused; both folders stay as they were.
// Swapped just after that check, the opening holds the folder checked, whose path leads elsewhere
// now: refused as well.
TEST_F(PlantedLinks, NewModelAndImportIntoAFolderSwappedAtTheirQuestionAreRefused) {
    const std::string refusal = "is no longer the folder this model was opened from; nothing was written.";
    write_bytes(models / "input.NML",
                "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n# IDIM\r\n3\r\n# JDIM\r\n2\r\n"
                "# KDIM\r\n4\r\n# GEOLOGY\r\n24*1\r\n# DELX\r\n3*10.\r\n# DELY\r\n2*20.\r\n"
                "# DELZ\r\n4*5.\r\n");
    mainwin::Import_Model() = [](const std::string&, const std::string&) { return true; };
    const struct Row {
        const char* name;
        const char* question; // the last question asked, at which the folder is swapped
        std::function<void(ActingAtQuestion& ui, const fs::path& folder)> run;
    } rows[] = {
        {"New Model", "demo.kd5 already exists",
         [&](ActingAtQuestion& ui, const fs::path& folder) {
             ui.answer((folder / "demo").string()).answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
             w().click("file_new_model");
         }},
        {"Import", "The project already exists",
         [&](ActingAtQuestion& ui, const fs::path& folder) {
             ui.answer((models / "input.NML").string()).answer((folder / "demo.qx1").string());
             ui.answer(MsgAnswer::Yes);
             w().click("file_import_model");
         }},
    };
    for (const Row& r : rows)
        for (const bool after_check : {false, true}) {
            const std::string n = std::to_string(&r - rows) + (after_check ? "c" : "");
            const std::string name = std::string(r.name) + (after_check ? ", after the check" : "");
            const fs::path folder = demo("q" + n, {}, false, false),
                           other = demo("qother" + n, {}, false, false);
            write_bytes(folder / "demo.kd5", "a KD model");
            open(folder / "demo.qx1");
            const fs::path moved = folder.string() + ".moved";
            const Tree other_before = tree_bytes(other);
            Tree moved_before;
            bool armed = false, swapped = false;
            const auto swap = [&] {
                swapped = true;
                moved_before = tree_bytes(folder);
                fs::rename(folder, moved);
                fs::create_symlink(other.filename(), folder);
            };
            ActingAtQuestion ui;
            ui.text = r.question;
            ui.act = [&] { after_check ? void(armed = true) : swap(); };
            // (The target's folder is looked at once more after the question: its check.)
            Root_Open_Hook = [&](const fs::path& p) {
                if (armed && !swapped && p.lexically_normal() == folder.lexically_normal()) swap();
            };
            {
                ScriptedUi::Install installed(ui);
                r.run(ui, folder);
            }
            Root_Open_Hook = nullptr;
            EXPECT_TRUE(fs::is_symlink(folder)) << name << ": not swapped";
            EXPECT_EQ(tree_bytes(other), other_before) << name;
            EXPECT_EQ(tree_bytes(moved), moved_before) << name;
            const auto shown = ui.messages();
            EXPECT_TRUE(
                std::any_of(shown.begin(), shown.end(),
                            [&](const std::string& m) { return m.find(refusal) != std::string::npos; }))
                << name << ": " << ::testing::PrintToString(shown);
            EXPECT_EQ(state().Model_File, (folder / "demo.qx1").string()) << name;
            if (fs::is_symlink(folder)) {
                fs::remove(folder);
                fs::rename(moved, folder);
            }
        }
    mainwin::Import_Model() = nullptr;
}

// A link whose way leaves the model folder and comes back into it (to keep/) is never written
// through: Leave Editor > Yes of the heads editor is refused naming it, and the trace table's OK
// followed by Leave > No leaves keep/ as it was.
TEST_F(PlantedLinks, ALinkThatLeavesTheFolderAndComesBackIsNeverWrittenThrough) {
    for (const char* way : {"../w/keep/", "keep/../../w/keep/"}) {
        fs::remove_all(models / "w");
        const fs::path folder = demo("w", {}, false, false);
        fs::create_directory(folder / "keep");
        fs::rename(folder / "demo.hea", folder / "keep" / "demo.hea");
        fs::create_symlink(std::string(way) + "demo.hea", folder / "demo.hea");
        write_bytes(folder / "keep" / "demo.TRS", "kept trace table\r\n");
        fs::create_symlink(std::string(way) + "demo.TRS", folder / "demo.TRS");
        const Tree kept = tree_bytes(folder / "keep");
        open(folder / "demo.qx1");
        ui_.calls.clear();
        mainwin::editor_stand_ins() = {};
        item("Parameters_Starting_heads")->trigger();
        if (state().Editor_State == 1) {
            state().Layer_Data(1, 1, 1) = -5;
            ui_.answer(MsgAnswer::Yes);
            item("File_Leave_Editor")->trigger();
        }
        const auto shown = ui_.messages();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& m) {
            return m.find(link_out_text(folder / "demo.hea")) != std::string::npos;
        })) << way;
        EXPECT_EQ(tree_bytes(folder / "keep"), kept) << way;
        if (state().Editor_State == 1) {
            ui_.answer(MsgAnswer::No);
            item("File_Leave_Editor")->trigger();
        }

        // The trace table's OK, then Leave > No.
        fs::remove(folder / "demo.hea");
        fs::copy_file(folder / "keep" / "demo.hea", folder / "demo.hea");
        mainwin::editor_stand_ins() = {};
        item("Parameters_Starting_heads")->trigger();
        ASSERT_EQ(state().Editor_State, 1) << way;
        set_modal_handler([](QDialog& d) {
            if (auto* ok = d.findChild<QPushButton*>("OK")) ok->click();
            return d.result();
        });
        item("value_trace")->trigger();
        set_modal_handler(nullptr);
        ui_.answer(MsgAnswer::No);
        item("File_Leave_Editor")->trigger();
        EXPECT_EQ(tree_bytes(folder / "keep"), kept) << way;
    }
}

// After the folder was swapped, opening the model again (as the refusal says) opens what the path
// now leads to and writes there; an opening that is refused keeps the folder held before.
TEST_F(PlantedLinks, OpeningAgainAfterTheFolderWasSwappedHoldsTheFolderItLeadsTo) {
    const std::string refusal = "is no longer the folder this model was opened from";
    const fs::path folder = demo("w", {}, false, false), other = demo("other", {}, false, false);
    const fs::path junk = models / "junk";
    fs::create_directory(junk);
    write_bytes(junk / "notes.qx1", "no model\r\n");
    open(folder / "demo.qx1");
    const fs::path moved = folder.string() + ".moved";
    fs::rename(folder, moved);
    fs::create_symlink(other.filename(), folder);
    const Tree moved_before = tree_bytes(moved);

    // A refused opening elsewhere: the swapped folder is still refused.
    ui_.calls.clear();
    ui_.answer((junk / "notes.qx1").string());
    w().click("file_open_model");
    EXPECT_EQ(state().Model_File, (folder / "demo.qx1").string());
    EXPECT_EQ(test::error_of([&] { append_to_file(folder / "error.log", "line\r\n"); }), 75);

    // Opened again: no refusal, and the folder it leads to now takes the writes, the opening's
    // own log line first.
    const auto log_size = [&] {
        std::error_code ec;
        const auto n = fs::file_size(other / "error.log", ec);
        return ec ? 0 : n;
    };
    const auto logged_before = log_size();
    ui_.calls.clear();
    open(folder / "demo.qx1");
    for (const std::string& m : ui_.messages())
        EXPECT_EQ(m.find(refusal), std::string::npos) << m;
    EXPECT_GT(log_size(), logged_before);
    EXPECT_EQ(test::error_of([&] { append_to_file(folder / "error.log", "line\r\n"); }), 0);
    // The model closed there: its lock file went with it, beneath the folder it was opened from.
    Tree closed = moved_before;
    EXPECT_EQ(closed.erase(".demo.qx1.lock"), 1u);
    EXPECT_EQ(tree_bytes(moved), closed);
    fs::remove(folder);
    fs::rename(moved, folder);
}

#ifdef QX_PASSTHROUGH_FS
using test::drop_caches;
using test::FuseMount;

ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}
#endif

// A model on a FUSE mount without inode numbers of its own (as sshfs and most FUSE shares mount):
// the kernel makes a folder's number up and a new one once it forgot the folder, but not while the
// model holds its folder open. With the caches dropped before each command, a dialog's OK and an
// editor's Leave > Yes save; the folder swapped for a link there is still refused.
TEST_F(PlantedLinks, AModelOnAFuseMountWithoutInodeNumbersTakesSaves) {
#ifndef QX_PASSTHROUGH_FS
    GTEST_SKIP() << "libfuse3 was not found when the tests were built";
#else
    if (::geteuid() != 0) GTEST_SKIP() << "mounting the FUSE file system needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "there is no /dev/fuse";
    if (!drop_caches()) GTEST_SKIP() << "/proc/sys/vm/drop_caches cannot be written";
    const fs::path source = models / "fuse_source";
    fs::create_directory(source);
    demo("fuse_source/w", {}, false, false);
    demo("fuse_source/other", {}, false, false);
    const FuseMount mount(source, models / "mnt");
    if (!mount.failure.empty()) GTEST_SKIP() << mount.failure;
    const fs::path folder = mount.point / "w";

    // The set-up shows the fault: the folder's number changes once the kernel forgets it. The
    // kernel tells the file system to forget the folder only after the drop, so a look at once may
    // still find the old number: it is looked at again after a while.
    const ino_t first = inode_of(folder);
    bool renumbered = false;
    for (int i = 1; i <= 20 && !renumbered; ++i) {
        ASSERT_TRUE(drop_caches());
        QTest::qWait(20 * (i - 1));
        renumbered = inode_of(folder) != first;
    }
    ASSERT_TRUE(renumbered) << "the mount keeps its folders' numbers";

    const std::string refusal = "is no longer the folder this model was opened from";
    const auto refused = [&] {
        const auto shown = ui_.messages();
        return std::any_of(shown.begin(), shown.end(),
                           [&](const std::string& m) { return m.find(refusal) != std::string::npos; });
    };
    open(folder / "demo.qx1");

    // A dialog's OK: Non-Linear Iteration writes its settings.
    ASSERT_TRUE(drop_caches());
    ui_.calls.clear();
    set_modal_handler([](QDialog& d) {
        if (auto* ok = d.findChild<QPushButton*>("cmdOK")) ok->click();
        return d.result();
    });
    w().click("mnuOuterIteration");
    set_modal_handler(nullptr);
    EXPECT_FALSE(refused());
    EXPECT_TRUE(fs::exists(source / "w" / "demo.izv"));

    // An editor's Leave > Yes.
    const std::string heads = read_bytes(source / "w" / "demo.hea");
    ASSERT_TRUE(drop_caches());
    ui_.calls.clear();
    mainwin::editor_stand_ins() = {};
    w().item("Parameters_Starting_heads")->trigger();
    ASSERT_EQ(state().Editor_State, 1);
    state().Layer_Data(1, 1, 1) = -5;
    ASSERT_TRUE(drop_caches());
    ui_.answer(MsgAnswer::Yes);
    w().item("File_Leave_Editor")->trigger();
    EXPECT_FALSE(refused());
    EXPECT_NE(read_bytes(source / "w" / "demo.hea"), heads);

    // The folder swapped for a link to another folder is still refused.
    fs::rename(folder, mount.point / "w.moved");
    fs::create_symlink("other", folder);
    ASSERT_TRUE(drop_caches());
    const Tree other_before = tree_bytes(source / "other");
    ui_.calls.clear();
    w().item("Parameters_Starting_heads")->trigger();
    if (state().Editor_State == 1) {
        state().Layer_Data(1, 1, 1) = -7;
        ui_.answer(MsgAnswer::Yes);
        w().item("File_Leave_Editor")->trigger();
    }
    EXPECT_TRUE(refused());
    EXPECT_EQ(tree_bytes(source / "other"), other_before);
#endif
}

// Rock Composition > Set individually > Save in a model folder that cannot be listed is refused,
// naming the error and the folder, and changes nothing. (The listing is made to fail by running
// out of file descriptors as it opens the folder.)
TEST_F(PlantedLinks, MineralSaveInAFolderThatCannotBeListedNamesTheFolder) {
    const fs::path folder = demo("unlisted", {}, false, false);
    std::string mco;
    for (int n = 1; n <= 14; ++n)
        mco += "mco line " + std::to_string(n) + "\r\n";
    mco += "LOOK MIN\r\n";
    for (const char* mineral : {"CALCITE   1.", "GYPSUM    2."})
        mco += std::string(mineral) + std::string(78, ' ') + "\r\n";
    open(folder / "demo.qx1");
    write_bytes(folder / "demo.mco", mco);
    write_bytes(folder / "demo.1m", "first");
    core::Data_Status(10, 11) = 0;
    core::Data_Status(11, 11) = 2;
    chemistry::Mineral_Individual_Input in = chemistry::Load_Mineral_Individual();
    ASSERT_EQ(in.current.size(), 2u);
    chemistry::Remove_Mineral(in, 0);
    ui_.calls.clear();
    static fs::path listed;
    static std::vector<int> held;
    listed = folder;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    Root_Open_Hook = [](const fs::path& p) {
        if (p != listed || !held.empty()) return;
        rlimit low = {};
        ::getrlimit(RLIMIT_NOFILE, &low);
        low.rlim_cur = std::min<rlim_t>(low.rlim_cur, 4096);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::dup(0)) >= 0;)
            held.push_back(fd);
    };
    const Tree before = tree_bytes(folder);
    const bool saved = chemistry::Save_Mineral_Individual(in);
    Root_Open_Hook = nullptr;
    for (const int fd : held)
        ::close(fd);
    const bool filled = !held.empty();
    held.clear();
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ASSERT_TRUE(filled);
    EXPECT_FALSE(saved);
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_NE(ui_.messages().back().find(std::string(error_text(67)) + ": " + folder.string()),
              std::string::npos)
        << ui_.messages().back();
    EXPECT_EQ(tree_bytes(folder), before);
}

// Rock Composition > Set individually > Save on a disk that ignores case, its datasets stored in
// another spelling than the program's: each file the save keeps or moves is found under the
// program's spelling, and no spelling of it is taken for a stale dataset and removed.
TEST_F(PlantedLinks, MineralDatasetsSpelledOtherwiseOnADiskThatIgnoresCaseAreKept) {
#ifndef QX_PASSTHROUGH_FS
    GTEST_SKIP() << "libfuse3 was not found when the tests were built";
#else
    if (::geteuid() != 0) GTEST_SKIP() << "mounting the FUSE file system needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "there is no /dev/fuse";
    const fs::path source = models / "folding_source";
    fs::create_directory(source);
    demo("folding_source/w", {}, false, false);
    const FuseMount mount(source, models / "folding", true);
    if (!mount.failure.empty()) GTEST_SKIP() << mount.failure;
    const fs::path folder = mount.point / "w";
    std::string mco;
    for (int n = 1; n <= 14; ++n)
        mco += "mco line " + std::to_string(n) + "\r\n";
    mco += "LOOK MIN\r\n";
    for (const char* mineral : {"CALCITE   1.", "GYPSUM    2.", "HALITE    3."})
        mco += std::string(mineral) + std::string(78, ' ') + "\r\n";
    write_bytes(source / "w" / "DEMO.1M", "first");
    write_bytes(source / "w" / "DEMO.2M", "second");
    write_bytes(source / "w" / "Demo.3m", "third");
    write_bytes(source / "w" / "DEMO.3Z", "third zones");
    open(folder / "demo.qx1");
    write_bytes(folder / "demo.mco", mco);
    ASSERT_TRUE(fs::exists(folder / "demo.1m")); // the mount finds the name without regard to case
    core::Data_Status(10, 11) = 0;
    core::Data_Status(11, 11) = 2;
    chemistry::Mineral_Individual_Input in = chemistry::Load_Mineral_Individual();
    ASSERT_EQ(in.current.size(), 3u);
    chemistry::Remove_Mineral(in, 0);
    ui_.calls.clear();
    EXPECT_TRUE(chemistry::Save_Mineral_Individual(in)) << (ui_.messages().empty() ? "" : ui_.messages()[0]);
    EXPECT_EQ(read_bytes(folder / "demo.1m"), "second");
    EXPECT_EQ(read_bytes(folder / "demo.2m"), "third");
    EXPECT_EQ(read_bytes(folder / "demo.2z"), "third zones");
    std::vector<std::string> datasets;
    for (const auto& e : fs::directory_iterator(source / "w"))
        if (const std::string name = e.path().filename().string();
            name.size() == 7 && name[5] >= '1' && name[5] <= '9')
            datasets.push_back(fold_case(name));
    std::sort(datasets.begin(), datasets.end());
    EXPECT_EQ(datasets, (std::vector<std::string>{"demo.1m", "demo.2m", "demo.2z"}));
#endif
}

// A folder the user picks that a link in the model folder leads out to ("runs" -> a folder on
// another disk) is written where it leads, as any folder the user picks, and the user's spelling
// is what is shown and recorded; a folder that is not there is named so.
TEST_F(PlantedLinks, AFolderTheUserPicksThroughALinkOutTakesTheWrite) {
    const fs::path folder = demo("picks", {}, false, false);
    const fs::path scratch = models / "scratch";
    fs::create_directories(scratch / "v2");
    fs::create_symlink("../scratch", folder / "runs");
    const fs::path v2 = folder / "runs" / "v2";
    write_bytes(models / "input.NML",
                "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n# IDIM\r\n3\r\n# JDIM\r\n2\r\n"
                "# KDIM\r\n4\r\n# GEOLOGY\r\n24*1\r\n# DELX\r\n3*10.\r\n# DELY\r\n2*20.\r\n"
                "# DELZ\r\n4*5.\r\n");
    mainwin::Import_Model() = [](const std::string&, const std::string&) {
        write_bytes(core::Companion_File(".qx1"),
                    read_bytes(fs::path(QX_TEST_DATA) / ".." / ".." / "examples" / "demo.qx1"));
        return true;
    };
    const auto import = [&](const fs::path& to) {
        ui_.answer((models / "input.NML").string());
        ui_.answer(to.string());
        w().click("file_import_model");
    };
    const struct Command {
        const char* name;
        std::function<void(const fs::path& to)> run; // `to` less its extension
        const char* extension;
        bool opens; // the written model is the open one
    } commands[] = {
        {"Save As",
         [&](const fs::path& to) {
             ui_.answer(to.string());
             w().click("file_save_model_as");
         },
         ".qx1", true},
        {"New Model",
         [&](const fs::path& to) {
             ui_.answer(to.string());
             w().click("file_new_model");
         },
         ".qx1", true},
        {"Import", [&](const fs::path& to) { import(to.string() + ".qx1"); }, ".qx1", true},
        {"Save Zones As",
         [&](const fs::path& to) {
             ui_.answer(to.string() + ".zon");
             mainwin::value_zones_save_as_Click();
         },
         ".zon", false},
    };
    for (const Command& c : commands) {
        open(folder / "demo.qx1");
        ui_.calls.clear();
        const std::string name = std::string("m") + std::to_string(&c - commands);
        c.run(v2 / name);
        for (const std::string& m : ui_.messages())
            EXPECT_EQ(m.find("rror"), std::string::npos) << c.name << ": " << m;
        EXPECT_TRUE(fs::is_regular_file(scratch / "v2" / (name + c.extension))) << c.name;
        if (c.opens) {
            EXPECT_EQ(state().Model_Path_Name, (v2 / (name + ".qx1")).string()) << c.name;
        }
        // A folder that is not there, through the link or not, is named as such.
        if (!c.opens) continue;
        for (const fs::path& missing : {folder / "runs" / "v3", models / "none"}) {
            open(folder / "demo.qx1");
            ui_.calls.clear();
            c.run(missing / name);
            const std::string said = "The folder " + missing.string() + " does not exist.";
            const auto m = ui_.messages();
            EXPECT_TRUE(std::any_of(m.begin(), m.end(), [&](const std::string& t) { return t == said; }))
                << c.name << " " << missing << ": " << (m.empty() ? "" : m.back());
            EXPECT_EQ(state().Model_Path_Name, (folder / "demo.qx1").string()) << c.name;
        }
    }
    EXPECT_EQ(read_bytes(folder / "demo.qx1"), read_bytes(scratch / "v2" / "m0.qx1"));
    mainwin::Import_Model() = nullptr;

    // Through an absolute link, Save As writes where it leads.
    fs::create_symlink(fs::absolute(scratch), folder / "abs");
    open(folder / "demo.qx1");
    ui_.calls.clear();
    ui_.answer((folder / "abs" / "v2" / "absolute").string());
    w().click("file_save_model_as");
    EXPECT_TRUE(fs::is_regular_file(scratch / "v2" / "absolute.qx1"));
    EXPECT_EQ(state().Model_Path_Name, (folder / "abs" / "v2" / "absolute.qx1").string());

    // The link re-pointed by a second program once the pick was held: nothing is written in the
    // folder it leads to now, no lock file is made there, and nothing is left in either folder
    // (what was made in the picked folder goes beneath it, also once its path leads elsewhere).
    // Re-pointed once the copy is in place, the copy's opening holds the folder it was made in and
    // is refused: the model of the folder the link leads to now is not opened.
    const fs::path victim = models / "victim";
    fs::create_directories(victim / "v2");
    write_bytes(victim / "v2" / "copy.qx1", "victim's model");
    write_bytes(victim / "v2" / "copy.hea", "victim's heads");
    const auto victim_before = tree_bytes(victim);
    const std::string changed =
        "The folder " + v2.string() + " is no longer the folder that was picked; nothing was written.";
    const struct Moment {
        const char* name;
        std::function<bool(const fs::path&)> at; // re-pointed at the first open below runs/ it takes
        bool at_question = false;                // re-pointed while the overwrite question waits
        const char* kept = nullptr;              // a model of the name in the picked folder
        bool copied = false;                     // the copy is in place in the picked folder
    } moments[] = {
        {"at the dialog's look", [](const fs::path&) { return true; }},
        {"at the overwrite question, before the target's lock", nullptr, true, "scratch's model"},
        {"at the first file written in it", [](const fs::path& p) { return p.filename() == "copy.qx1"; }},
        {"at a file written beside it",
         [](const fs::path& p) { return p.filename().string().rfind(".copy.qx1.tmp", 0) == 0; }},
        {"at the journal's naming",
         [](const fs::path& p) {
             const auto w = parse_work_name(p.filename().string());
             return w && w->kind == WorkKind::Journal;
         }},
        // (At copy.mco's move, its second open below runs/ after the look at what is there, once
        // the commit has moved copy.TRN, copy.grd and copy.hea in.)
        {"at the commit",
         [n = 0](const fs::path& p) mutable {
             return p.filename() == "copy.mco" && p.parent_path().filename() == "v2" && ++n == 2;
         }},
        {"at the commit, over a model of the name",
         [n = 0](const fs::path& p) mutable {
             return p.filename() == "copy.mco" && p.parent_path().filename() == "v2" && ++n == 2;
         },
         false, "scratch's model"},
        // (At the first look below the folder once the copy is in place and its journal gone.)
        {"after the commit, before the copy opens",
         [&](const fs::path&) {
             if (!fs::exists(scratch / "v2" / "copy.qx1")) return false;
             for (const auto& e : fs::directory_iterator(scratch / "v2"))
                 if (e.path().filename().string().find(".journal.") != std::string::npos) return false;
             return true;
         },
         false, nullptr, true},
    };
    for (const Moment& moment : moments) {
        open(folder / "demo.qx1");
        if (moment.kept) {
            write_bytes(scratch / "v2" / "copy.qx1", moment.kept);
            write_bytes(scratch / "v2" / "copy.TRN", moment.kept);
        }
        const auto scratch_before = tree_bytes(scratch / "v2");
        ActingAtQuestion asked;
        ScriptedUi::Install installed(asked);
        bool repointed = false;
        const auto repoint = [&] {
            repointed = true;
            fs::remove(folder / "runs");
            fs::create_symlink("../victim", folder / "runs");
        };
        if (moment.at_question) {
            asked.text = "copy.qx1 already exists";
            asked.act = repoint;
        } else {
            Root_Open_Hook = [&](const fs::path& p) {
                if (!repointed && p.string().find("/runs/") != std::string::npos && moment.at(p)) repoint();
            };
        }
        bool locked_there = false;
        Model_Lock_Open_Hook = [&](const fs::path&) {
            locked_there = locked_there || fs::exists(victim / "v2" / ".copy.qx1.lock");
        };
        asked.answer((v2 / "copy").string());
        if (moment.kept) asked.answer(MsgAnswer::Yes); // replace it
        w().click("file_save_model_as");
        Root_Open_Hook = nullptr;
        Model_Lock_Open_Hook = nullptr;
        EXPECT_TRUE(repointed) << moment.name;
        EXPECT_FALSE(locked_there) << moment.name;
        EXPECT_EQ(tree_bytes(victim), victim_before) << moment.name;
        Tree scratch_after = tree_bytes(scratch / "v2");
        if (moment.copied) {
            // The copy's files, and no work file of its change.
            EXPECT_TRUE(scratch_after.count("copy.qx1")) << moment.name;
            std::erase_if(scratch_after, [](const auto& f) { return f.first.starts_with("copy."); });
        }
        EXPECT_EQ(scratch_after, scratch_before) << moment.name;
        const std::string said = moment.copied ? "The model was saved as " + (v2 / "copy.qx1").string() +
                                                     ", but it was not opened: the folder " + v2.string() +
                                                     " is no longer the folder it was saved in. The model "
                                                     "open before stays open."
                                               : changed;
        const auto m = asked.messages();
        EXPECT_TRUE(std::any_of(m.begin(), m.end(), [&](const std::string& t) { return t == said; }))
            << moment.name << ": " << ::testing::PrintToString(m);
        EXPECT_EQ(state().Model_Path_Name, (folder / "demo.qx1").string()) << moment.name;
        fs::remove(folder / "runs");
        fs::create_symlink("../scratch", folder / "runs");
        for (const auto& e : fs::directory_iterator(scratch / "v2"))
            if (e.path().filename().string().starts_with("copy.")) fs::remove(e.path());
    }

    // A pick in runs (the trace table saved there), then the model folder swapped for a link to
    // another folder whose runs is a folder of its own: the table saved in runs again creates
    // nothing in the other folder and is refused naming runs/v2; the dialog's OK right after is
    // refused as every write of the model folder is.
    const fs::path other = models / "other";
    fs::create_directories(other / "runs" / "v2");
    open(folder / "demo.qx1");
    mainwin::editor_stand_ins() = {};
    w().item("Parameters_Starting_heads")->trigger();
    ASSERT_EQ(state().Editor_State, 1);
    const auto other_before = tree_bytes(other);
    const std::string repicked =
        "The folder " + v2.string() + " is no longer the folder that was picked; nothing was written.";
    bool saved_first = false;
    ui_.calls.clear();
    set_modal_handler([&](QDialog& d) {
        auto* save = d.findChild<QPushButton*>("Trace_save");
        if (!save) return d.result();
        ui_.answer((v2 / "first.trs").string());
        save->click();
        saved_first = fs::is_regular_file(scratch / "v2" / "first.trs");
        fs::rename(folder, models / "picks.aside");
        fs::create_symlink("other", folder);
        ui_.answer((v2 / "later.trs").string());
        save->click();
        if (auto* ok = d.findChild<QPushButton*>("OK")) ok->click();
        return d.result();
    });
    w().item("value_trace")->trigger();
    set_modal_handler(nullptr);
    EXPECT_TRUE(saved_first);
    EXPECT_EQ(tree_bytes(other), other_before);
    EXPECT_FALSE(fs::exists(scratch / "v2" / "later.trs"));
    // Each refusal comes in its command's error report.
    const auto m = ui_.messages();
    const auto mentions = [&](const std::string& text) {
        return std::any_of(m.begin(), m.end(),
                           [&](const std::string& t) { return t.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("Trace_save_Click") && mentions(repicked)) << ::testing::PrintToString(m);
    EXPECT_TRUE(mentions("OK_Click") && mentions("is no longer the folder this model was opened from"))
        << ::testing::PrintToString(m);
    fs::remove(folder);
    fs::rename(models / "picks.aside", folder);
}

// Save As into the open model's own folder by another spelling (the folder of models in the home
// folder a link to another disk) finds it the same folder: the shared files stay the files they
// are.
TEST_F(PlantedLinks, SaveAsIntoTheModelsOwnFolderByAnotherSpellingCopiesNoSharedFile) {
    const fs::path folder = demo("own", {}, false, false);
    write_bytes(folder / "ghe.ini", "shared settings");
    const fs::path alias = models / "home" / "alias";
    fs::create_directory(models / "home");
    fs::create_symlink("../own", alias);
    const auto inode = [](const fs::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    for (const auto& [opened, saved] : {std::pair{alias, folder}, std::pair{folder, alias}}) {
        open(opened / "demo.qx1");
        const auto before = inode(folder / "ghe.ini");
        ui_.calls.clear();
        const std::string name = opened == folder ? "second" : "third";
        ui_.answer((saved / name).string());
        w().click("file_save_model_as");
        EXPECT_EQ(state().Model_Path_Name, (saved / (name + ".qx1")).string()) << opened;
        EXPECT_TRUE(fs::is_regular_file(folder / (name + ".qx1"))) << opened;
        EXPECT_EQ(inode(folder / "ghe.ini"), before) << opened;
        EXPECT_EQ(read_bytes(folder / "ghe.ini"), "shared settings") << opened;
    }
}

// A second program swaps a file a command copies for a link out just before the copy opens it:
// the copy is refused naming the file, or is a copy of the real file; never a byte from outside.
TEST_F(PlantedLinks, AFileSwappedForALinkOutAtItsCopyGivesNoOutsideByte) {
    const fs::path target = models / "target";
    const struct Case {
        const char* name;
        const char* swapped; // the file of the model folder swapped at its copy's open
        std::function<void(const fs::path& folder)> run;
    } cases[] = {
        {"Save As", "demo.hea",
         [&](const fs::path& folder) {
             open(folder / "demo.qx1");
             ui_.answer((target / "Copy").string());
             w().click("file_save_model_as");
         }},
        {"New Model", "demo.upl",
         [&](const fs::path& folder) {
             ui_.answer((folder / "demo").string());
             ui_.answer(MsgAnswer::Yes); // replace the existing model
             w().click("file_new_model");
         }},
        {"Starting Heads, the editor's backup", "demo.hea",
         [&](const fs::path& folder) {
             open(folder / "demo.qx1");
             mainwin::editor_stand_ins() = {};
             item("Parameters_Starting_heads")->trigger();
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path folder = demo("swap" + std::to_string(++n), {}, false, false);
        const std::string secret = "outside secret " + std::to_string(n);
        write_bytes(outside / ("secret" + std::to_string(n)), secret);
        fs::remove_all(target);
        fs::create_directory(target);
        const Tree before = tree_bytes(outside);
        bool swapped = false;
        Copy_Source_Open_Hook = [&](const fs::path& p) {
            if (swapped || p.filename() != c.swapped) return;
            swapped = true;
            fs::rename(folder / c.swapped, folder / (std::string(c.swapped) + ".real"));
            fs::create_symlink("../outside/secret" + std::to_string(n), folder / c.swapped);
        };
        ui_.calls.clear();
        c.run(folder);
        Copy_Source_Open_Hook = nullptr;
        EXPECT_TRUE(swapped) << c.name;
        EXPECT_EQ(tree_bytes(outside), before) << c.name;
        for (const fs::path& f : {folder, target})
            for (const auto& [file, bytes] : tree_bytes(f))
                EXPECT_EQ(bytes.find(secret), std::string::npos) << c.name << ": " << file;
        const std::string refusal = link_out_text(folder / c.swapped);
        const auto m = ui_.messages();
        EXPECT_TRUE(std::any_of(m.begin(), m.end(),
                                [&](const std::string& t) { return t.find(refusal) != std::string::npos; }))
            << c.name << ": " << (m.empty() ? "" : m.back());
    }
}

// A read that is refused is never taken for no file: the trace table's default file and a line map
// the model names, a bore table and a zone text file the user picks, each behind a link out of the
// model folder, as a FIFO and with the model folder swapped for a link to another: the read names
// the file (or the folder), and what it could not read is as it was after the dialog's OK. A file
// the user picks is read where it leads, also as a link out.
TEST_F(PlantedLinks, ARefusedReadIsNamedAndNothingIsWrittenOverIt) {
    const auto click = [](QDialog& d, const char* name) { d.findChild<QPushButton*>(name)->click(); };
    const struct Reader {
        const char* name;
        const char* file;
        bool picked;
        std::function<void(const fs::path& file)> run;
    } readers[] = {
        {"the trace table's default file, then OK", "demo.TRS", false,
         [&](const fs::path&) {
             set_modal_handler([&](QDialog& d) {
                 click(d, "OK");
                 return d.result();
             });
             structure::Show_TraceCellValue();
         }},
        {"a bore table loaded, then OK", "picked.BOR", true,
         [&](const fs::path& f) {
             set_modal_handler([&](QDialog& d) {
                 ui_.answer(f.string());
                 click(d, "Load_0");
                 click(d, "OK");
                 return d.result();
             });
             structure::Show_ObservationList();
         }},
        {"a zone text file loaded", "picked.ZON", true,
         [&](const fs::path& f) {
             ui_.answer(f.string());
             mainwin::value_zones_load_Click();
         }},
        {"a line map drawn", "demo.lin", false,
         [&](const fs::path& f) {
             auto& s = state();
             s.DXF_Map_List.redim({0, 8});
             core::Map_Overlay& m = s.DXF_Map_List(6);
             m.File = f.string();
             m.Factor = 1;
             m.Display = -1;
             display::Draw_Line_Map();
             s.DXF_Map_List(6).File.clear();
         }},
        {"Convert Data to Binary, three parameters ticked", "demo.nlo", false,
         [&](const fs::path& f) {
             results::Convert_Binary_Form form;
             form.File = f.string();
             form.Parameter[0] = form.Parameter[1] = form.Parameter[2] = true;
             results::Convert_Binary(form);
         }},
    };
    enum class Setup { LinkOut, Fifo, Swapped };
    const std::string swapped = "is no longer the folder this model was opened from";
    int n = 0;
    for (const Reader& r : readers)
        for (const Setup setup : {Setup::LinkOut, Setup::Fifo, Setup::Swapped}) {
            ++n;
            const std::string what = std::string(r.name) + ", case " + std::to_string(n);
            const fs::path folder = demo("read" + std::to_string(n), {}, false, false);
            const fs::path other = demo("other" + std::to_string(n), {}, false, false);
            const fs::path file = folder / r.file, moved = folder.string() + ".moved";
            const std::string held = "outside file " + std::to_string(n) + "\r\n";
            write_bytes(outside / ("held" + std::to_string(n)), held);
            write_bytes(other / r.file, "the other folder's file\r\n");
            open(folder / "demo.qx1");
            fs::remove(file);
            if (setup == Setup::LinkOut) {
                fs::create_symlink("../outside/held" + std::to_string(n), file);
            } else if (setup == Setup::Fifo) {
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            } else {
                write_bytes(file, "the model's own file\r\n");
                fs::rename(folder, moved);
                fs::create_symlink(other.filename(), folder);
            }
            const Tree outside_before = tree_bytes(outside), other_before = tree_bytes(other);
            ui_.calls.clear();
            r.run(file);
            set_modal_handler(nullptr);
            const auto shown = ui_.messages();
            const auto said = [&](const std::string& text) {
                return std::any_of(shown.begin(), shown.end(),
                                   [&](const std::string& m) { return m.find(text) != std::string::npos; });
            };
            const std::string all =
                std::accumulate(shown.begin(), shown.end(), std::string(),
                                [](std::string a, const std::string& m) { return a + m + "\n"; });
            // Named once, not again by each step that would read it (a swapped folder refuses the
            // OK's own writes too).
            if (setup != Setup::Swapped || r.file == std::string("demo.nlo")) {
                const auto naming = std::count_if(shown.begin(), shown.end(), [&](const std::string& m) {
                    return m.find(setup == Setup::Swapped ? swapped : file.string()) != std::string::npos;
                });
                EXPECT_LE(naming, 1) << what << ":\n" << all;
            }
            EXPECT_EQ(tree_bytes(outside), outside_before) << what;
            EXPECT_EQ(tree_bytes(other), other_before) << what;
            if (setup == Setup::LinkOut) {
                // Picked, it is read where it leads; named by the model, it is refused naming it.
                EXPECT_NE(said(link_out_text(file)), r.picked) << what << ":\n" << all;
                EXPECT_EQ(fs::read_symlink(file), fs::path("../outside/held" + std::to_string(n))) << what;
            } else if (setup == Setup::Fifo) {
                EXPECT_TRUE(said(file.string())) << what << ":\n" << all;
                EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file))) << what;
                fs::remove(file);
            } else {
                EXPECT_TRUE(said(swapped)) << what << ":\n" << all;
                fs::remove(folder);
                fs::rename(moved, folder);
                EXPECT_EQ(read_bytes(file), "the model's own file\r\n") << what;
            }
        }
}

} // namespace
