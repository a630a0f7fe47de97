#pragma once
// A new model in a temporary folder for the structure dialogs' tests: the model file written, the
// menus' hooks answered, a scripted Ui and a recorder of help calls.

#include "common/menu_hooks.h"
#include "core/core_fixture.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "platform/profile.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qx::test {

struct StructureFixture : CoreFixture {
    std::vector<int> help;

    void SetUp() override {
        CoreFixture::SetUp();
        ignore_menu_updates();
        hooks().Call_Help = [this](int context) { help.push_back(context); };
        open_model(dir / "model.qx1");
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check); // a new model's defaults
        core::Write_Model_File();
    }

    std::string model_key(const char* section, const char* key) const {
        return profile_read_text(dir / "model.qx1", section, key, "", 4096);
    }
    std::string bytes(const std::string& name) const { return read_bytes(dir / name); }
    // Every entry of the model folder: a file by its bytes, a folder as "<folder>".
    std::map<std::string, std::string> folder() const {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            out[e.path().filename().string()] = e.is_directory() ? "<folder>" : read_bytes(e.path());
        return out;
    }

    template <class T = QWidget> static T* child(QWidget& w, const char* name) {
        auto* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c) ADD_FAILURE() << "no control " << name;
        return c;
    }
    static void set_text(QWidget& w, const char* name, const char* text) {
        child<QLineEdit>(w, name)->setText(QString::fromUtf8(text));
    }
    static void click(QWidget& w, const char* name) { child<QPushButton>(w, name)->click(); }
};

} // namespace qx::test
