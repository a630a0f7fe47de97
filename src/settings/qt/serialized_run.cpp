/*
 * Turns a chosen result file into the input of the next simulator run and keeps the old files
 * under new names. Picking a file sets Project_Stem_, from which Back_up() builds the names of the
 * files it moves and writes. A complete back-up sets Backup_Done_, and Run_Click() asks before
 * starting when that flag is not set. The one form object is used again at each opening, so load()
 * has to clear this shared state first.
 */
#include "settings/qt/serialized_run.h"

#include "core/companion/program_outputs.h"
#include "core/errors/error_log.h"
#include "core/services/file_services.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/process.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "settings/qt/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cctype>
#include <filesystem>
#include <system_error>

namespace qx::settings {

namespace {

namespace fs = std::filesystem;

// The length is tested first, so a text shorter than the prefix is refused; otherwise just the
// first prefix.size() characters are compared.
bool starts_with_nocase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

void message(const std::string& text, MsgIcon icon = MsgIcon::Exclamation,
             const std::string& title = "Message") {
    ui().message_box(text, MsgButtons::OK, icon, title);
}

// Moves `from` (found without regard to case) to its name plus "." and `ext`.
void move_with_extension(const fs::path& from, const std::string& ext) {
    // The extension is added to the full name and replaces nothing: "proj.nml" with "1" becomes
    // "proj.nml.1". A rename that returns non-zero is raised as error 75, so a failed move cannot
    // pass for a finished one.
    const fs::path source = resolve_nocase(from);
    if (qx::root_rename(source, fs::path(source.string() + "." + ext)) != 0) qx::raise(75);
}

} // namespace

// Builds the widgets and connects the buttons. The starting values come from load(), which must
// run before the dialog is shown.
SerializedRun::SerializedRun() : QDialog(nullptr) {
    setObjectName(QStringLiteral("SerializedRun"));
    setWindowTitle(QStringLiteral("TERVAN Serialized Run"));
    setModal(true);
    auto* label1 = named(new QLabel(QStringLiteral("Load Resultfile for Input :"), this), "Label1");
    NLO_old_Load_ = make_button(this, "NLO_old_Load", "...");
    NLO_old_Load_->setToolTip(QStringLiteral("Load *.nlo"));
    NLO_old_ = named(new QLineEdit(this), "NLO_old");
    NLO_old_->setToolTip(QStringLiteral("Resultfile from which a copy will be taken"));
    NLO_old_->setMinimumWidth(360);
    auto* label2 = named(new QLabel(QStringLiteral("Rename Input/Result files :"), this), "Label2");
    new_Names_ = named(new QLineEdit(this), "new_Names");
    new_Names_->setToolTip(QStringLiteral("Second file extension to be set"));
    Rename_ = make_button(this, "Rename", "Back-up");
    Rename_->setToolTip(QStringLiteral("Copy the new Input file and back-up the old Input/Result files"));
    Run_ = make_button(this, "Run", "Run");
    Run_->setToolTip(QStringLiteral("Start Serialized Run of TERVAN with the loaded *.nlo as *.nml"));
    Cancel_ = make_button(this, "Cancel", "Cancel");
    Help_ = make_button(this, "Help", "Help");
    auto* grid = new QGridLayout;
    grid->addWidget(label1, 0, 0);
    grid->addWidget(NLO_old_, 0, 1);
    grid->addWidget(NLO_old_Load_, 0, 2);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(new_Names_, 1, 1);
    grid->addWidget(Rename_, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Run_);
    buttons->addWidget(Cancel_);
    buttons->addWidget(Help_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    on_clicked(NLO_old_Load_, [this] { NLO_old_Load_Click(); });
    on_clicked(Rename_, [this] { Rename_Click(); });
    on_clicked(Run_, [this] { Run_Click(); });
    on_clicked(Cancel_, [this] { Cancel_Click(); });
    on_clicked(Help_, [this] { Help_Click(); });
}

// Clears what the previous opening left behind. With an empty stem Back_up() refuses to work until
// a file is chosen, and with the flag false Run_Click() asks about the back-up again.
void SerializedRun::load() {
    core::Center_Window(this);
    Project_Stem_.clear();
    Backup_Done_ = false;
    NLO_old_->clear();
    new_Names_->clear();
}

// For the stem "/m/proj" the field shows "/m/proj.*.?". The "?" is the placeholder the user
// replaces; Back_up() recognises it when it was left in place.
void SerializedRun::reset_pattern() {
    new_Names_->setText(qs(Project_Stem_ + ".*.?"));
    new_Names_->setFocus();
}

void SerializedRun::NLO_old_Load_Click() {
    ErrorScope err{"SerializedRun", "NLO_old_Load", Trap::Next};
    // Stays empty when the file dialog is cancelled or the step fails, and the handler then
    // returns with the earlier choice untouched.
    std::optional<std::string> chosen;
    err.step([&] {
        FileDialogRequest request;
        request.filter = "TERVAN Resultfile (*.NLO)|*.NLO;*.NLO.*";
        request.initial_folder = core::state().Model_Directory;
        chosen = ui().open_file(request);
    });
    if (!chosen || chosen->empty()) return;
    const std::string stem = Result_File_Stem(*chosen);
    if (starts_with_nocase(stem, core::state().Model_Directory)) {
        Project_Stem_ = stem;
        NLO_old_->setText(qs(*chosen));
        reset_pattern();
        // A back-up made for an earlier choice does not count for the new one, so the flag falls
        // with each accepted file.
        Backup_Done_ = false;
    } else {
        ui().beep();
        message("Do not change the directory!");
    }
}

void SerializedRun::Rename_Click() {
    Back_up();
}

// Works in stages: check the pattern, search the folder for the extension, then move the files.
// Each refusal returns before the first move. Once moving has begun, a failed step does not stop
// the later ones, so a false result can also mean that some files already carry their new names.
bool SerializedRun::Back_up() {
    ErrorScope err{"SerializedRun", "Back_up", Trap::Next};
    const std::string T = ss(new_Names_->text());
    const std::string prefix = Project_Stem_ + ".*.";
    // Nothing is moved before a result file was accepted; the pattern is the stem, ".*." and an
    // extension of letters, digits, "-" and "_".
    const std::string ext = starts_with_nocase(T, prefix) ? T.substr(prefix.size()) : std::string();
    // With the stem "/m/proj", "/m/proj.*.b1" gives the extension "b1", while "/m/proj.b1" lacks
    // the prefix and is refused. A lone "?" passes here because it gets its own message below.
    if (Project_Stem_.empty() || !starts_with_nocase(T, prefix) ||
        (ext != "?" && !Valid_Second_Extension(ext))) {
        ui().beep();
        message(
            "The entered filename isn't correct.\n\rYou must not change the Projectname!\n\r\rPlease use the "
            "following format: [Projectname.*.?]\n\rVary the [?] only.");
        reset_pattern();
        return false;
    }
    if (ext == "?") {
        ui().beep();
        message("Please define a second file extension, before pressing the back-up button.");
        return false;
    }
    // An extension any file of the project already carries is refused.
    const fs::path stem_path(Project_Stem_);
    const std::string stem_name = stem_path.filename().string();
    bool exists = false;
    // Listed beneath the held folder, as the project's files are written.
    const auto listed = root_list(stem_path.parent_path().empty() ? fs::path(".") : stem_path.parent_path());
    for (const std::string& name : listed.value_or(std::vector<std::string>{})) {
        // The minimum length leaves room for two separate dots. With "proj" and "1" it is 7, so
        // "proj.nml.1" counts as taken but "proj.1" does not. It must be tested first, because on
        // a shorter name the subtraction in substr could wrap below zero.
        if (name.size() >= stem_name.size() + 2 + ext.size() && starts_with_nocase(name, stem_name + ".") &&
            equal_nocase(name.substr(name.size() - ext.size() - 1), "." + ext))
            exists = true;
    }
    if (exists) {
        ui().beep();
        message("The defined second file extension, already exists.\n\rChoose another one.");
        reset_pattern();
        return false;
    }

    // The chosen file becomes the input only when the stem's own result file is there; a back-up
    // result ("proj.nlo.1", stem "proj.nlo") would leave the old input in place, so nothing is moved.
    const std::string chosen = ss(NLO_old_->text());
    const std::string nlo = Project_Stem_ + ".nlo";
    if (!core::File_Exists(nlo)) {
        ui().beep();
        message("No input file was made from " + chosen + ".");
        return false;
    }

    // Falls to false at the first failed step and is not raised again, so one failure among many
    // moves is still known at the end.
    bool all = true;
    auto step = [&](auto&& f) {
        err.step(f);
        if (err.failed()) all = false;
    };
    // A file that is not there is skipped and does not count as a failure, since a project need
    // not have each kind of output.
    auto move_if_there = [&](const std::string& file) {
        if (core::File_Exists(file)) step([&] { move_with_extension(file, ext); });
    };
    // The old input has to move away before the copy below is written under the same name, or its
    // content would be lost.
    move_if_there(Project_Stem_ + ".nml");
    if (core::File_Exists(nlo)) {
        step([&] {
            mode_t mode = 0;
            const std::string bytes = read_whole_file(chosen, &mode);
            write_copy(resolve_nocase(Project_Stem_ + ".nml"), bytes, mode);
        });
        // The result file is moved after it has been read for the copy, and only if it is the very
        // file chosen. Both paths are normalised as text, so "/m/./proj.nlo" and "/m/proj.nlo"
        // count as the same.
        if (equal_nocase(fs::path(chosen).lexically_normal().string(),
                         fs::path(nlo).lexically_normal().string()))
            step([&] { move_with_extension(nlo, ext); });
    }
    move_if_there(Project_Stem_ + ".txt");
    move_if_there(Project_Stem_ + ".plt");
    // Numbers are padded to three digits: 7 gives ".007", 42 gives ".042" and 100 gives ".100".
    for (int n = 1; n <= 100; ++n) {
        const std::string number = std::to_string(n);
        move_if_there(Project_Stem_ + (n < 10 ? ".00" : n < 100 ? ".0" : ".") + number);
    }
    if (!all) return false;
    message("Back-up files successfully created.", MsgIcon::Information, "Ready to run");
    Backup_Done_ = true;
    return true;
}

// On Yes the run goes on only if Back_up() returns true; on No it starts with the files as they
// stand.
void SerializedRun::Run_Click() {
    if (!Backup_Done_) {
        const MsgAnswer answer =
            ui().message_box("You did not back-up your Result files until now.\n\rIf you start the "
                             "serialized run now your Result "
                             "files will probably be overwritten.\n\r\rPress Yes for back-up, No to go on, "
                             "or Cancel to return to "
                             "the Menu.",
                             MsgButtons::YesNoCancel, MsgIcon::None, "Create back-up files");
        if (answer == MsgAnswer::Cancel) return;
        if (answer == MsgAnswer::Yes && !Back_up()) return; // the dialog stays open
    }
    // The dialog closes before the start is tried, so an error below is shown when the dialog is
    // already gone.
    accept();
    try {
        // Comes before the start and in the same try block: if it raises a RuntimeError, the
        // simulator is not started and the error is shown.
        core::Clear_Program_Output_Links(core::state().Model_Directory);
        start_program("tervan.exe", {}, fs::path(core::state().Model_Directory));
    } catch (const RuntimeError& e) {
        // A simulator that is not there is named as the README lists it.
        core::Show_Error_Message(e.number(), "SerializedRun", "Run", error_case_text(e));
    }
}

void SerializedRun::Cancel_Click() {
    reject();
}

void SerializedRun::Help_Click() {
    ErrorScope err{"SerializedRun", "Help", Trap::Next};
    ui().beep();
    const MsgAnswer answer = ui().message_box(
        "TERVAN offers the possibility to use a simulation result for a continueous run.\n\r\rChoose a *.nlo "
        "TERVAN result file to copy as a *.nml input file. The old files ( e.g. *.nml and *.nlo) will be "
        "saved "
        "with a different name which you can choose.\n\r\rYou must not change the directory!\n\r\rDo you "
        "want "
        "more help?",
        MsgButtons::YesNo, MsgIcon::Exclamation, "Help", 2);
    if (answer == MsgAnswer::Yes) err.step([] { hooks().Call_Help(65); });
}

SerializedRun& SerializedRun_Form() {
    // Created at the first call, which needs a running QApplication, and never deleted, so no
    // widget is destroyed during static clean-up after Qt has ended.
    static SerializedRun* form = new SerializedRun;
    return *form;
}

// load() must come before the modal loop, since the form still holds the texts and flags of its
// last use.
void Show_SerializedRun() {
    SerializedRun& form = SerializedRun_Form();
    form.load();
    exec_modal(form);
}

} // namespace qx::settings
