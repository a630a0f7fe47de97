#pragma once
// A main window with a models folder, for the tests of what Open Model finishes of a change that a
// program stopped: two models to copy one onto the other, the demo model, and the messages.

#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "main_window_fixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace qx::test {

inline const char* const kRecovered = "A change to the files of this model was interrupted.";
// The notice of a Save As, New Model or Import onto a model that was cut short and taken back.
inline const char* const kSaveRecovered = "A save of the model ";

struct ModelRecoveryTest : ModelFolderTest {
    using Tree = std::map<std::string, std::string>;

    void SetUp() override {
        ModelFolderTest::SetUp();
        w();
    }
    static std::string model_text(int columns) {
        return "[VERSION]\r\nNUMBER=5000\r\n[DIMENSION]\r\nNX=" + std::to_string(columns) +
               "\r\nNY=3\r\nNZ=2\r\n[MENUSTATE]\r\nMENU_2_3=2\r\nMENU_2_4=2\r\n";
    }
    std::string dataset(const std::filesystem::path& stem, int n) {
        return stem.string() + core::state().Array_Extension(n);
    }
    void open(const std::filesystem::path& model) {
        ui_.answers.clear();
        ui_.calls.clear();
        // The path's answer made in place: a moved answer trips a false "may be used uninitialized"
        // of GCC 12's std::variant where this is inlined.
        ui_.answers.emplace_back(std::in_place_type<std::string>, model.string());
        w().click("file_open_model");
    }
    // The model "Aq" in <root>/old, open, and an older model "Copy" in <root>/new with a dataset
    // the copy does not have and the folder's own shared file.
    void make_models(const std::filesystem::path& root) {
        std::filesystem::create_directories(root / "old");
        std::filesystem::create_directories(root / "new");
        write_bytes(root / "old" / "Aq.qx1", model_text(4));
        write_bytes(root / "old" / "Aq.nml", "input of Aq");
        write_bytes(dataset(root / "old" / "Aq", 1), "dataset 1 of Aq");
        write_bytes(root / "old" / "ghe.ini", "settings of the old folder");
        write_bytes(root / "new" / "Copy.qx1", model_text(9));
        write_bytes(root / "new" / "Copy.nml", "input of the older Copy");
        write_bytes(dataset(root / "new" / "Copy", 2), "dataset 2 of the older Copy");
        write_bytes(root / "new" / "ghe.ini", "settings of the new folder");
        open(root / "old" / "Aq.qx1");
    }
    void save_as(const std::filesystem::path& root) {
        ui_.answer((root / "new" / "Copy").string());
        ui_.answer(MsgAnswer::Yes); // replace the existing file
        w().click("file_save_model_as");
    }
    // The copy's folder after Open Model of the copy (its log aside).
    Tree opened_copy(const std::filesystem::path& root) {
        open(root / "new" / "Copy.qx1");
        Tree t = tree_bytes(root / "new");
        t.erase("error.log");
        return t;
    }
    // A copy of the demo model in <models>/<name>; its model file.
    std::filesystem::path demo_copy(const std::string& name) {
        const std::filesystem::path folder = models / name;
        std::filesystem::create_directories(folder);
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QX_TEST_DATA) / ".." /
                                                                 ".." / "examples"))
            if (e.is_regular_file()) std::filesystem::copy_file(e.path(), folder / e.path().filename());
        return folder / "demo.qx1";
    }
    void new_model(const std::filesystem::path& model) {
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer((model.parent_path() / model.stem()).string());
        ui_.answer(MsgAnswer::Yes); // replace the existing model
        w().click("file_new_model");
    }
    // The model's folder after Open Model of it (its log aside), once a FUSE disk has let go of
    // what the opening removed or replaced while its release was on the way (settled_tree_bytes).
    Tree opened(const std::filesystem::path& model) {
        open(model);
        Tree t = settled_tree_bytes(model.parent_path());
        t.erase("error.log");
        return t;
    }
    bool recovery_message() {
        for (const std::string& m : ui_.messages())
            if (m.starts_with(kRecovered) || m.starts_with(kSaveRecovered)) return true;
        return false;
    }
    // How many messages shown since the last opening begin with `text`.
    int messages_with(const std::string& text) {
        const auto m = ui_.messages();
        return static_cast<int>(
            std::count_if(m.begin(), m.end(), [&](const std::string& s) { return s.starts_with(text); }));
    }
    // The demo model's files copied into `folder`, under the stem `stem`.
    static void copy_demo(const std::filesystem::path& folder, const std::string& stem = "demo") {
        std::filesystem::create_directories(folder);
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QX_TEST_DATA) / ".." /
                                                                 ".." / "examples"))
            if (e.is_regular_file())
                std::filesystem::copy_file(e.path(), folder / (stem + e.path().extension().string()));
    }
    // Every entry of `folder` whose name is hidden (work files of a change), with what it holds;
    // the lock files of models open or opened are none.
    static Tree hidden_tree(const std::filesystem::path& folder) {
        Tree t = without_locks(tree_bytes(folder));
        std::erase_if(t, [](const auto& e) { return !e.first.starts_with("."); });
        return t;
    }
    // Every entry of `folder` whose name is not hidden, with what it holds.
    static Tree visible_tree(const std::filesystem::path& folder) {
        Tree t = tree_bytes(folder);
        std::erase_if(t, [](const auto& e) { return e.first.starts_with("."); });
        return t;
    }
    // `t` without the models' lock files (".<stem>.qx1.lock").
    static Tree without_locks(Tree t) {
        std::erase_if(t, [](const auto& e) {
            const std::string name = std::filesystem::path(e.first).filename().string();
            return name.starts_with(".") && name.ends_with(".qx1.lock");
        });
        return t;
    }
    // The one entry of `folder` whose name begins with `prefix`; empty when there is none.
    static std::filesystem::path entry_of(const std::filesystem::path& folder, const std::string& prefix) {
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().starts_with(prefix)) return e.path();
        return {};
    }
};

} // namespace qx::test
