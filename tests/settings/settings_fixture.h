#pragma once
// A new model in a temporary folder for the simulation control dialogs' tests: the model file and the
// default run settings file written, the menus' hooks answered, a scripted Ui and a recorder of help
// calls.

#include "common/menu_hooks.h"
#include "core/core_fixture.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "platform/profile.h"
#include "platform/qt/modal.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qx::test {

struct SettingsFixture : CoreFixture {
    std::vector<int> help;
    std::map<std::string, bool> enabled_items;

    void SetUp() override {
        CoreFixture::SetUp();
        ignore_menu_updates();
        hooks().set_menu_enabled = [this](const std::string& item, bool on) { enabled_items[item] = on; };
        hooks().Call_Help = [this](int context) { help.push_back(context); };
        open_model(dir / "model.qx1");
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check); // a new model's defaults, as File > New Model sets them
        core::Set_Default_Data_Status();
        core::Data_Status(9, 5) = core::Data_Status(9, 6) = core::Data_Status(9, 7) = 48;
        core::Write_Model_File();
        write_typ(core::Default_Typ_File());
    }

    std::filesystem::path typ_path() const { return dir / "model.typ"; }
    void write_typ(const core::Typ_File& t) const { core::Write_Typ_File(typ_path().string(), t); }
    core::Typ_File typ() const { return core::Read_Typ_File(typ_path().string()); }
    // The run settings file with only its first `n` lines.
    void write_typ_lines(int n) const {
        std::string text;
        const core::Typ_File t = core::Default_Typ_File();
        for (int i = 1; i <= n; ++i)
            text += t.line(i) + "\r\n";
        write_bytes(typ_path(), text);
    }
    // Puts a folder where the run settings file was, so that no write can replace it.
    void block_typ() const {
        std::filesystem::remove(typ_path());
        std::filesystem::create_directories(typ_path() / "inside");
    }
    std::string bytes(const std::string& name) const { return read_bytes(dir / name); }
    // The model folder's error log as it stands; empty where there is none.
    std::string error_log() const {
        return std::filesystem::exists(dir / "error.log") ? bytes("error.log") : std::string();
    }
    std::string model_key(const char* section, const char* key) const {
        return profile_read_text(dir / "model.qx1", section, key, "", 4096);
    }

    // Shows a dialog through its Show procedure, acting on it while it is shown; returns the result.
    template <class D> int show(const std::function<void()>& open, const std::function<void(D&)>& act) {
        int result = -1;
        set_modal_handler([&](QDialog& d) {
            auto& dialog = static_cast<D&>(d);
            dialog.show();
            act(dialog);
            dialog.hide();
            result = d.result();
            return result;
        });
        open();
        set_modal_handler(nullptr);
        return result;
    }

    template <class T = QWidget> static T* child(QWidget& w, const std::string& name) {
        auto* c = w.findChild<T*>(QString::fromStdString(name));
        if (!c) ADD_FAILURE() << "no control " << name;
        return c;
    }
    static void set_text(QWidget& w, const std::string& name, const std::string& text) {
        child<QLineEdit>(w, name)->setText(QString::fromStdString(text));
    }
    static std::string text(QWidget& w, const std::string& name) {
        return child<QLineEdit>(w, name)->text().toStdString();
    }
    static void click(QWidget& w, const std::string& name) { child<QAbstractButton>(w, name)->click(); }
    static void check(QWidget& w, const std::string& name, bool on = true) {
        child<QAbstractButton>(w, name)->setChecked(on);
    }
    static bool checked(QWidget& w, const std::string& name) {
        return child<QAbstractButton>(w, name)->isChecked();
    }
    static bool enabled(QWidget& w, const std::string& name) { return child<QWidget>(w, name)->isEnabled(); }
};

} // namespace qx::test
