// A model folder from someone else with symbolic links planted in it: the commands that write the
// model's files leave every file outside the folder as it was and create none there.

#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/state/state.h"
#include "main_window_fixture.h"
#include "mainwin/cell_editor.h"
#include "mainwin/window_stand_ins.h"
#include "platform/process.h"

#include <algorithm>
#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace qx;
using qx::core::state;
using qx::test::read_bytes;
using qx::test::tree_bytes;
using qx::test::write_bytes;
using Tree = std::map<std::string, std::string>;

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
        ASSERT_EQ(state().Model_File, model.string());
    }
    // Every planted link of `folder` is now a regular file.
    void replaced(const fs::path& folder, const std::vector<std::string>& links) {
        for (const std::string& l : links)
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / l))) << folder << " " << l;
    }

    const struct Kind {
        const char* name;
        bool dangling, absolute;
    } kinds[3] = {{"existing", false, false}, {"absolute", false, true}, {"dangling", true, false}};
};

TEST_F(PlantedLinks, OpenModelWritesNothingOutside) {
    const std::vector<std::string> links = {"error.log", "demo.mco", "demo.typ"};
    for (const Kind& k : kinds) {
        const fs::path folder = demo(k.name, links, k.dangling, k.absolute);
        const Tree before = tree_bytes(outside);
        open(folder / "demo.qx1");
        EXPECT_EQ(tree_bytes(outside), before) << k.name;
        // An existing ".typ" is only read: its link stays.
        replaced(folder, k.dangling ? links : std::vector<std::string>{"error.log", "demo.mco"});
        EXPECT_NE(read_bytes(folder / "error.log").find("Model opened:"), std::string::npos) << k.name;
    }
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

TEST_F(PlantedLinks, LeavingTheEditorWithYesWritesNothingOutside) {
    for (const Kind& k : kinds) {
        const fs::path folder = demo(k.name, {"demo.hea"}, k.dangling, k.absolute);
        open(folder / "demo.qx1");
        const Tree before = tree_bytes(outside);
        mainwin::editor_stand_ins() = {};
        w().click("Parameters_Starting_heads");
        ASSERT_EQ(state().Editor_State, 1) << k.name;
        state().Layer_Data(1, 1, 1) = -5;
        ui_.answer(MsgAnswer::Yes);
        w().click("File_Leave_Editor");
        EXPECT_EQ(state().Editor_State, -1) << k.name;
        EXPECT_EQ(tree_bytes(outside), before) << k.name;
        replaced(folder, {"demo.hea"});
        VbArray<float, 3> a({0, state().Model_Header.NCOL}, {0, state().Model_Header.NROW}, {1, 1});
        std::int16_t ok = 0;
        core::read_array(10, 1, 1, 1, a, -99, ok);
        EXPECT_EQ(a(1, 1, 1), -5.0f) << k.name;
    }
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
// there): every command that writes refuses, saying so, and changes nothing in either folder.
TEST_F(PlantedLinks, AModelFolderSwappedForALinkTakesNoWrite) {
    set_program_starter([](const std::string&, const std::vector<std::string>&, const fs::path&) {});
    const std::string refusal = "is no longer the folder this model was opened from; nothing was written.";
    const struct Command {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"Create TERVAN Inputfile",
         [&] {
             ui_.answer(MsgAnswer::No);
             w().item("mnuTervanCreate")->trigger(); // as chosen from the menu
         }},
        {"Starting Heads, Leave Editor > Yes",
         [&] {
             mainwin::editor_stand_ins() = {};
             w().item("Parameters_Starting_heads")->trigger(); // as chosen from the menu
             if (state().Editor_State != 1) return;            // refused already on the way in
             state().Layer_Data(1, 1, 1) = -5;
             ui_.answer(MsgAnswer::Yes);
             w().item("File_Leave_Editor")->trigger(); // as chosen from the menu
         }},
    };
    int n = 0;
    for (const Command& c : commands) {
        ++n;
        const fs::path folder = demo("w" + std::to_string(n), {}, false, false);
        const fs::path other = demo("other" + std::to_string(n), {}, false, false);
        open(folder / "demo.qx1");
        const fs::path moved = folder.string() + ".moved";
        fs::rename(folder, moved);
        fs::create_symlink(other.filename(), folder);
        const Tree other_before = tree_bytes(other), moved_before = tree_bytes(moved);
        ui_.calls.clear();
        c.run();
        EXPECT_EQ(tree_bytes(other), other_before) << c.name;
        EXPECT_EQ(tree_bytes(moved), moved_before) << c.name;
        const auto shown = ui_.messages();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& m) {
            return m.find(refusal) != std::string::npos;
        })) << c.name;
        fs::remove(folder);
        fs::rename(moved, folder);
    }
    set_program_starter(nullptr);
}

} // namespace
