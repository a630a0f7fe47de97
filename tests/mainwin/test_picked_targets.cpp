// Save As, New Model and Import into a folder the user picks outside the open model's folder: the
// folder is held from the moment the dialog returns, and when its path leads to another folder by
// a later look (the folder renamed away and a link to another put in its place, during a question
// or while the command writes), the command is refused naming the folder picked, and neither the
// folder the user saw nor the other one changes.

#include "common/test_support.h"
#include "core/modelfile/model_file.h"
#include "core/state/state.h"
#include "main_window_fixture.h"
#include "mainwin/window_stand_ins.h"
#include "platform/folder_root.h"
#include "platform/scripted_ui.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qx;
using qx::core::state;
using qx::test::read_bytes;
using qx::test::tree_bytes;
using qx::test::write_bytes;
using Tree = std::map<std::string, std::string>;

// A scripted Ui that runs `act` while the user is asked the question holding `text`.
struct ActingAtQuestion : ScriptedUi {
    std::string text;
    std::function<void()> act;
    MsgAnswer message_box(const std::string& shown, MsgButtons buttons, MsgIcon icon,
                          const std::string& title, int default_button) override {
        if (act && shown.find(text) != std::string::npos) std::exchange(act, nullptr)();
        return ScriptedUi::message_box(shown, buttons, icon, title, default_button);
    }
};

// The open model in models/w; the folder picked models/pick/t and the other folder models/other
// each hold files of the names the command writes, with contents of their own.
struct PickedTargets : test::ModelFolderTest {
    fs::path model_folder, picked, moved, other;

    struct Command {
        const char* name;
        const char* stem;
        std::vector<std::string> files;     // held by both folders
        std::vector<const char*> questions; // asked in this order, each about a file there
        const char* item;                   // the menu item
        std::function<void(ScriptedUi& ui, const fs::path& folder)> pick; // the dialogs' answers
    };
    std::vector<Command> commands;

    void SetUp() override {
        ModelFolderTest::SetUp();
        model_folder = models / "w";
        picked = models / "pick" / "t";
        moved = models / "pick" / "t.moved";
        other = models / "other";
        fs::create_directories(model_folder);
        fs::create_directories(picked);
        fs::create_directories(other);
        const fs::path examples = fs::path(QX_TEST_DATA) / ".." / ".." / "examples";
        for (const auto& e : fs::directory_iterator(examples))
            if (e.is_regular_file()) fs::copy_file(e.path(), model_folder / e.path().filename());
        write_bytes(models / "input.NML",
                    "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n# IDIM\r\n3\r\n# JDIM\r\n2\r\n"
                    "# KDIM\r\n4\r\n# GEOLOGY\r\n24*1\r\n# DELX\r\n3*10.\r\n# DELY\r\n2*20.\r\n"
                    "# DELZ\r\n4*5.\r\n");
        mainwin::Import_Model() = [](const std::string&, const std::string&) {
            write_bytes(core::Companion_File(".qx1"),
                        read_bytes(fs::path(QX_TEST_DATA) / ".." / ".." / "examples" / "demo.qx1"));
            return true;
        };
        w();
        ui_.answer((model_folder / "demo.qx1").string());
        w().click("file_open_model");
        ASSERT_EQ(state().Model_File, (model_folder / "demo.qx1").string());
        commands = {
            {"Save As",
             "copy",
             {"copy.qx1", "copy.hea"},
             {"copy.qx1 already exists"},
             "file_save_model_as",
             [](ScriptedUi& ui, const fs::path& folder) { ui.answer((folder / "copy").string()); }},
            {"New Model",
             "new",
             {"new.qx1", "new.kd5"},
             {"new.qx1 already exists", "new.kd5 already exists"},
             "file_new_model",
             [](ScriptedUi& ui, const fs::path& folder) { ui.answer((folder / "new").string()); }},
            {"Import",
             "imp",
             {"imp.qx1", "imp.hea"},
             {"The project already exists"},
             "file_import_model",
             [&](ScriptedUi& ui, const fs::path& folder) {
                 ui.answer((models / "input.NML").string()).answer((folder / "imp.qx1").string());
             }},
        };
    }
    void TearDown() override {
        mainwin::Import_Model() = nullptr;
        ModelFolderTest::TearDown();
    }

    // Both folders holding the command's files.
    void fill(const Command& c) {
        for (const std::string& f : c.files) {
            write_bytes(picked / f, "picked " + f);
            write_bytes(other / f, "other's " + f + ", longer");
        }
    }
    // The folder picked renamed away and a link to the other one put in its place.
    void swap() {
        fs::rename(picked, moved);
        fs::create_symlink("../other", picked);
    }
    void swap_back() {
        if (!fs::is_symlink(picked)) return;
        fs::remove(picked);
        fs::rename(moved, picked);
    }
    std::string refusal() const {
        return "The folder " + picked.string() +
               " is no longer the folder that was picked; nothing was written.";
    }
    // Whether a message said exactly `text`.
    static bool shown(const ScriptedUi& ui, const std::string& text) {
        const auto m = ui.messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
};

// Swapped while one of the command's questions waits: Yes is refused naming the folder picked, No
// ends the command; both folders and the open model stay as they were.
TEST_F(PickedTargets, AFolderSwappedAtAQuestionTakesNoWrite) {
    for (const Command& c : commands)
        for (std::size_t at = 0; at < c.questions.size(); ++at)
            for (const bool yes : {true, false}) {
                const std::string name =
                    std::string(c.name) + " at \"" + c.questions[at] + "\", " + (yes ? "Yes" : "No");
                fill(c);
                const Tree picked_before = tree_bytes(picked), other_before = tree_bytes(other);
                ActingAtQuestion ui;
                ui.text = c.questions[at];
                ui.act = [&] { swap(); };
                c.pick(ui, picked);
                for (std::size_t q = 0; q < c.questions.size(); ++q)
                    ui.answer(q < at || yes ? MsgAnswer::Yes : MsgAnswer::No);
                {
                    ScriptedUi::Install installed(ui);
                    w().item(c.item)->trigger(); // as chosen from the menu
                }
                EXPECT_TRUE(fs::is_symlink(picked)) << name << ": not swapped";
                EXPECT_EQ(tree_bytes(moved), picked_before) << name;
                EXPECT_EQ(tree_bytes(other), other_before) << name;
                if (yes) {
                    EXPECT_TRUE(shown(ui, refusal()))
                        << name << ": " << ::testing::PrintToString(ui.messages());
                }
                EXPECT_EQ(state().Model_Path_Name, (model_folder / "demo.qx1").string()) << name;
                swap_back();
                fs::remove_all(other);
                fs::create_directories(other);
            }
}

// Swapped once the questions are answered Yes, at the command's looks and writes into the folder
// picked (before its lock, before its staging folder, at two points of its commit): refused naming
// the folder picked; what the command made or moved in it goes back beneath the folder picked, and
// neither folder changes.
TEST_F(PickedTargets, AFolderSwappedWhileTheCommandWritesTakesNoWrite) {
    struct Moment {
        const char* name;
        // Whether to swap at this open of `p` (beneath the folder picked); `c` the command.
        std::function<bool(const Command& c, const fs::path& p)> at;
        bool save_as = true; // also for Save As
    };
    int seen = 0;           // opens of the folder itself after the last question
    std::size_t staged = 0; // the files in the staging folder when the commit began
    const auto staging = [&](const Command& c) -> std::optional<fs::path> {
        for (const auto& e : fs::directory_iterator(picked))
            if (e.path().filename().string().starts_with("." + std::string(c.stem) + ".qx1.new."))
                return e.path();
        return std::nullopt;
    };
    const auto count = [](const fs::path& folder) {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    };
    const Moment moments[] = {
        // (Save As: the target's lock; New Model and Import: the check of the folder their opening holds.)
        {"at the first look after the questions",
         [&](const Command&, const fs::path& p) { return p == picked && ++seen == 1; }},
        {"at the opening's lock",
         [&](const Command&, const fs::path& p) { return p == picked && ++seen == 2; }, false},
        {"before the staging folder",
         [&](const Command& c, const fs::path& p) {
             return p.filename().string().starts_with("." + std::string(c.stem) + ".qx1.new.");
         }},
        {"at a file written into the staging folder",
         [&](const Command& c, const fs::path& p) {
             return p.parent_path().filename().string().starts_with("." + std::string(c.stem) +
                                                                    ".qx1.new.") &&
                    ++seen == 3;
         }},
        {"at the aside folder's making",
         [&](const Command& c, const fs::path& p) {
             return p.filename().string().starts_with("." + std::string(c.stem) + ".qx1.old.");
         }},
        {"in the commit, files moved in",
         [&](const Command& c, const fs::path& p) {
             if (p.filename().string().starts_with("." + std::string(c.stem) + ".qx1.old.") && !staged)
                 staged = count(*staging(c));
             const auto in = staging(c);
             return staged && in && count(*in) < staged;
         }},
    };
    for (const Moment& m : moments)
        for (const Command& c : commands) {
            if (!m.save_as && std::string(c.name) == "Save As") continue;
            const std::string name = std::string(c.name) + " " + m.name;
            fill(c);
            const Tree picked_before = tree_bytes(picked), other_before = tree_bytes(other);
            seen = 0;
            staged = 0;
            bool armed = false, swapped = false;
            ActingAtQuestion ui;
            ui.text = c.questions.back();
            ui.act = [&] { armed = true; };
            c.pick(ui, picked);
            for (std::size_t q = 0; q < c.questions.size(); ++q)
                ui.answer(MsgAnswer::Yes);
            Root_Open_Hook = [&](const fs::path& p) {
                if (armed && !swapped && m.at(c, p.lexically_normal())) {
                    swapped = true;
                    swap();
                }
            };
            {
                ScriptedUi::Install installed(ui);
                w().item(c.item)->trigger(); // as chosen from the menu
            }
            Root_Open_Hook = nullptr;
            EXPECT_TRUE(swapped) << name << ": not swapped";
            EXPECT_EQ(tree_bytes(moved), picked_before) << name;
            EXPECT_EQ(tree_bytes(other), other_before) << name;
            EXPECT_TRUE(shown(ui, refusal())) << name << ": " << ::testing::PrintToString(ui.messages());
            EXPECT_EQ(state().Model_Path_Name, (model_folder / "demo.qx1").string()) << name;
            swap_back();
            fs::remove_all(other);
            fs::create_directories(other);
        }
}

} // namespace
