#include "settings/qt/type_info.h"

#include "core/formats/typ_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "settings/qt/widgets.h"
#include "settings/typ_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qx::settings {

namespace {

// The on and off codes of a box must have the same length. Otherwise the codes after it would
// shift and no longer match their positions.
struct Result_Box {
    const char* name;
    const char* program;
    const char* file;
    const char* on;
    const char* off;
    int position; // the character of IPUTDI that loading looks at (from 1)
    // A box that is not shown still takes part in loading and saving.
    bool shown;
};
// The order fixes the layout of the code and is also the index into boxes_. Lengths of 2, 1, 2, 1,
// 1, 1 and 4 add up to the twelve characters.
constexpr Result_Box kBoxes[] = {
    {"Protocol", "Protocol", "<projectname>.p(xx)", "X2", "12", 1, false},
    {"PltFile", "PLT3D", "<projectname>.plt", "X", "3", 3, false},
    {"GnuPlotFile", "GnuPlot", "<projectname>.g(xx)", "X5", "45", 4, false},
    {"TecPlot1", "TecPlot", "<projectname>.t(xx)", "X", "6", 6, false},
    {"TecPlot2", "TecPlot", "<projectname>.plt", "X", "7", 7, true},
    {"Surfer", "vtk File", "<projectname>.vtk", "X", "8", 8, true},
    {"Thermal", "Thermal Prop.", "<projectname>.thm", "X012", "9012", 9, false},
};
// Level0 .. Level4 and their LINFO.
constexpr const char* kLevelCaptions[] = {"limited run-time information", "full run-time information",
                                          "minimum run-time information", "no run-time information",
                                          "on screen information (PC front-end)"};
// The character at index i belongs to level button i. The last step skips a digit: button 4 is
// stored as "5".
constexpr const char kLevelCodes[] = "01235";

} // namespace

// Joins one code per box in table order. With nothing checked the result is "123456789012"; with
// only TecPlot2 and Surfer checked it is "123456XX9012".
std::string Build_IPUTDI(const std::array<bool, 7>& checked) {
    std::string code;
    for (std::size_t i = 0; i < 7; ++i)
        code += checked[i] ? kBoxes[i].on : kBoxes[i].off;
    return code;
}

TypeInfo::TypeInfo() : QDialog(nullptr) {
    setObjectName(QStringLiteral("TypeInfo"));
    setWindowTitle(QStringLiteral("Info / Results"));
    setModal(true);
    auto* levels = new QGroupBox(QStringLiteral("Runtime Information Level"), this);
    auto* levels_layout = new QVBoxLayout(levels);
    for (int i = 0; i < 5; ++i)
        levels_[static_cast<std::size_t>(i)] = named(
            new QRadioButton(QString::fromLatin1(kLevelCaptions[i]), levels), "Level" + std::to_string(i));
    // Changes the order on screen only; the buttons keep their indices and so their codes.
    for (int i : {3, 2, 0, 1, 4})
        levels_layout->addWidget(levels_[static_cast<std::size_t>(i)]);
    // The user cannot pick this level, but load() can still check it when the file holds its code.
    levels_[4]->setEnabled(false);
    levels_[1]->setChecked(true);

    auto* results = new QGroupBox(QStringLiteral("Result Files and Format"), this);
    auto* grid = new QGridLayout(results);
    grid->addWidget(new QLabel(QStringLiteral("Program"), results), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Filename"), results), 0, 1);
    int row = 1;
    // Display order again differs from table order, so boxes_ is filled by the table index and not
    // by the row.
    for (int i : {5, 4, 0, 1, 2, 3, 6}) {
        const Result_Box& b = kBoxes[i];
        auto* box = named(new QCheckBox(QString::fromLatin1(b.program), results), b.name);
        auto* file = new QLabel(QString::fromLatin1(b.file), results);
        boxes_[static_cast<std::size_t>(i)] = box;
        grid->addWidget(box, row, 0);
        grid->addWidget(file, row, 1);
        // A hidden box keeps the state load() gave it, which is how a setting the user cannot see
        // survives a save.
        box->setVisible(b.shown);
        file->setVisible(b.shown);
        ++row;
    }
    DHCallOut_ = named(new QCheckBox(QStringLiteral("DH-Chemistry"), results), "DHCallOut");
    DHFile_ = named(new QLabel(QStringLiteral(" dhcall.out"), results), "lblDHCallOut");
    grid->addWidget(DHCallOut_, row, 0);
    grid->addWidget(DHFile_, row, 1);

    TypeInfoSave_ = make_button(this, "TypeInfoSave", "OK");
    TypeInfoQuit_ = make_button(this, "TypeInfoQuit", "Quit");
    TypeInfoHelp_ = make_button(this, "TypeInfoHelp", "Help");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(TypeInfoSave_);
    buttons->addWidget(TypeInfoQuit_);
    buttons->addWidget(TypeInfoHelp_);
    auto* columns = new QHBoxLayout;
    columns->addWidget(levels);
    columns->addWidget(results);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    on_toggled(DHCallOut_, [this](bool) { DHCallOut_Click(); });
    on_clicked(TypeInfoSave_, [this] { TypeInfoSave_Click(); });
    on_clicked(TypeInfoQuit_, [this] { TypeInfoQuit_Click(); });
    on_clicked(TypeInfoHelp_, [this] { TypeInfoHelp_Click(); });
}

// Writes the cell at the toggle itself, without waiting for the OK button.
void TypeInfo::DHCallOut_Click() {
    if (DHCallOut_->isChecked()) {
        core::Data_Status(11, 13) = 1;
        // The warning is meant for the user's own click, not for load() restoring a switch that
        // was on.
        if (!loading_)
            ui().message_box(
                "You should only use this output file format for debugging purposes in case that the "
                "chemistry leads to abnormal termination of TERVAN because this file can become very "
                "large and writing it time consuming.",
                MsgButtons::OK, MsgIcon::Exclamation, "Output File DH-Chemistry");
    } else {
        core::Data_Status(11, 13) = 0;
    }
}

void TypeInfo::load() {
    core::Center_Window(this);
    // The design state.
    for (QCheckBox* b : boxes_)
        b->setChecked(false);
    levels_[1]->setChecked(true);
    {
        // Without the blocker, unchecking would run DHCallOut_Click() and clear cell (11,13)
        // before it is read further down.
        const QSignalBlocker block(DHCallOut_);
        DHCallOut_->setChecked(false);
    }
    DHCallOut_->show();
    DHFile_->show();

    loading_ = true;
    auto& s = core::state();
    typ_complete_ = Load_Typ(typ_, "TypeInfo", "Form_Load", false);
    if (!typ_complete_) return; // loading stops at the failure, the loading mark stays set
    ErrorScope err{"TypeInfo", "Form_Load", Trap::Leave};
    err.step([&] {
        const std::string& line6 = typ_.line(6);
        // An empty line has no last character to cut off, so it is raised as an error.
        if (line6.empty()) qx::raise(5);
        // Everything but the last character is the file code; a line of 13 characters leaves 12.
        s.IPUTDI = line6.substr(0, line6.size() - 1);
        // The level is taken from the 13th character, not simply from the last. A shorter line
        // gives an empty level.
        s.LINFO = line6.size() >= 13 ? line6.substr(12, 1) : std::string();
    });
    if (err.left()) return;
    for (std::size_t i = 0; i < 7; ++i) {
        // Only the first character of a box's code is examined, at a position counted from 1. A
        // code too short to reach it counts as unchecked.
        const auto pos = static_cast<std::size_t>(kBoxes[i].position - 1);
        boxes_[i]->setChecked(pos < s.IPUTDI.size() && s.IPUTDI[pos] == 'X');
    }
    // "5" is found at index 4 and checks that button. An empty or unknown level, such as "4",
    // finds nothing and leaves Level1 checked.
    const std::size_t level =
        s.LINFO.size() == 1 ? std::string(kLevelCodes).find(s.LINFO[0]) : std::string::npos;
    if (level != std::string::npos) levels_[level]->setChecked(true);
    // The chemistry switch is offered for the values 1 and 3 only. In other cases the row is
    // hidden and cell (11,13) keeps its value.
    const int model = core::Data_Status(10, 13);
    if (model == 1 || model == 3) {
        DHCallOut_->show();
        DHFile_->show();
        DHCallOut_->setChecked(core::Data_Status(11, 13) == 1);
    } else {
        DHCallOut_->hide();
        DHFile_->hide();
    }
    loading_ = false;
}

// Works from the buttons alone, then stores the new line in the form and the state once the commit
// has succeeded.
void TypeInfo::TypeInfoSave_Click() {
    if (!typ_complete_) {
        Refuse_Incomplete_Typ();
        return;
    }
    // Stands if no level button is checked; it is the same level that load() falls back to.
    std::string linfo = "1";
    for (std::size_t i = 0; i < 5; ++i)
        if (levels_[i]->isChecked()) linfo = std::string(1, kLevelCodes[i]);
    std::array<bool, 7> checked{};
    for (std::size_t i = 0; i < 7; ++i)
        checked[i] = boxes_[i]->isChecked();
    const std::string iputdi = Build_IPUTDI(checked);
    core::Typ_File out = typ_;
    // Twelve characters and one more put the level at position 13, where load() looks for it.
    out.line(6) = iputdi + linfo;
    // ".typ" and the model file, marked as changed, go in place as one change; a failure is
    // reported and leaves both files as they were and the dialog open.
    ErrorScope err{"TypeInfo", "TypeInfoSave", Trap::Next};
    if (!core::Commit_File_Change(
            err, Typ_Path(), [&] { return core::Typ_File_Bytes(out); }, 10, 3))
        return;
    typ_ = out;
    auto& s = core::state();
    s.LINFO = linfo;
    s.IPUTDI = iputdi;
    accept();
}

void TypeInfo::TypeInfoQuit_Click() {
    reject();
}

void TypeInfo::TypeInfoHelp_Click() {
    hooks().Call_Help(30);
}

// The single form is built at the first call and reused, which is why load() has to reset it.
TypeInfo& TypeInfo_Form() {
    static TypeInfo* form = new TypeInfo;
    return *form;
}

void Show_TypeInfo() {
    TypeInfo& form = TypeInfo_Form();
    form.load();
    exec_modal(form);
}

} // namespace qx::settings
