/*
 * Runs three modal dialogs that edit constants kept in the model's companion files. Each takes the
 * same path: a Show function builds a fresh form, load fills the widgets from disk, and the OK or
 * Save handler checks the typed text and writes it back. Checking finishes before a commit starts,
 * and a refused value ends the handler with the dialog still open. A commit puts the companion
 * file and the model's change mark in place together, and accept closes the dialog only after it
 * succeeded. Two of the files store a check box as the sign of a number, so load and the save
 * handler must stay mirror images of each other.
 */
#include "properties/qt/transport_forms.h"

#include "core/formats/tma_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "properties/qt/transport_helpers.h"
#include "properties/qt/zone_property_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace qx::properties {

using namespace transport;

namespace {

// Qt makes push buttons in a dialog auto-default, so Enter in a line edit would press one of them.
// Switching that off for each button means a value can be confirmed with Enter without saving or
// closing the dialog.
QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr) {
    auto* b = named(new QPushButton(QString::fromUtf8(caption), parent), name);
    b->setAutoDefault(false);
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    return b;
}

// The focus moves after the message box has closed, so the cursor lands in the box that needs
// correcting. It returns nothing, which lets a void handler leave with "return refuse(...)".
void refuse(QLineEdit& box, const std::string& text) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Message");
    box.setFocus();
}

} // namespace

// ---- DiffDisp --------------------------------------------------------------------------------

DiffDisp::DiffDisp() : QDialog(nullptr) {
    setObjectName(QStringLiteral("DiffDisp"));
    setWindowTitle(QStringLiteral("Transport Properties"));
    setModal(true);
    auto* label =
        named(new QLabel(QStringLiteral("You need to specify the following values which are valid for all "
                                        "property zones (dispersion) as well as all dissolved species "
                                        "(molecular diffusion coefficient)."),
                         this),
              "Label");
    label->setWordWrap(true);
    DIFLS1_ = named(new QLineEdit(this), "DIFLS1_Value");
    DIFTS1_ = named(new QLineEdit(this), "DIFTS1_Value");
    MDIFS1_ = named(new QLineEdit(this), "MDIFS1_Value");
    bound_dd_ = named(new QCheckBox(QStringLiteral("Enable dispersion / diffusion across boundaries"), this),
                      "bound_dd");
    auto* ok = button(this, "OK", "OK", "Save parameter");
    auto* cancel = button(this, "Cancel", "Cancel", "Quit without saving");
    auto* help = button(this, "Help", "Help");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Dispersion Length [m]:"), this), 0, 0);
    grid->addWidget(DIFLS1_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dispersion Length (transversal) [m]:"), this), 1, 0);
    grid->addWidget(DIFTS1_, 1, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("Molecular Diffusion Coeff. [10^-8 m²/s]:"), this), 2, 0);
    grid->addWidget(MDIFS1_, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(grid);
    layout->addWidget(bound_dd_);
    layout->addLayout(buttons);
    on_clicked(ok, [this] { OK_Click(); });
    on_clicked(cancel, [this] { Cancel_Click(); });
    on_clicked(help, [this] { Help_Click(); });
}

// Fills the boxes from ".tma", or from built-in values when the status table does not call for
// reading the file. The sign of the transversal length carries the state of the check box, so it
// is split off last.
void DiffDisp::load() {
    core::Center_Window(this);
    // The fields are given by position as diffusion, transversal and longitudinal, the same order
    // OK_Click uses. The starting values are therefore 0.5 for the diffusion coefficient and 2.00
    // for both lengths.
    core::Tma_Fields f{"0.5", "2.00", "2.00"};
    bound_dd_->setChecked(false);
    if (core::Data_Status(10, 10) == 2) {
        // The defaults are dropped before the read. If reading fails, the boxes show only what the
        // read had put into f, so a default is not mistaken for a value from the file.
        f = {};
        ErrorScope err{"DiffDisp", "Form_Load", Trap::Next};
        err.step([&] { core::Read_Tma_File(core::Companion_File(".tma"), f); });
    }
    MDIFS1_->setText(qs(f.Diffusion));
    DIFTS1_->setText(qs(f.Transversal));
    DIFLS1_->setText(qs(f.Longitudinal));
    const double transversal = read_number(f.Transversal);
    // A stored -2.00 means a length of 2 with dispersion across boundaries enabled: the box is
    // ticked and the text set above is replaced by the positive value. Zero and positive lengths
    // leave the box clear and the text as read.
    if (transversal < 0) {
        bound_dd_->setChecked(true);
        DIFTS1_->setText(qs(plain_text(-transversal)));
    }
}

// Checks the three boxes in order, folds the check box into the sign of the transversal length and
// commits the result. The first refusal ends the handler before anything is written.
void DiffDisp::OK_Click() {
    // The order matters beyond this loop, because the exponent check below takes its caption from
    // index 2, the diffusion coefficient.
    const struct {
        QLineEdit* box;
        const char* field;
    } boxes[] = {{DIFLS1_, "Dispersion Length [m]"},
                 {DIFTS1_, "Dispersion Length (transversal) [m]"},
                 {MDIFS1_, "Molecular Diffusion Coeff. [10^-8 m²/s]"}};
    for (const auto& b : boxes) {
        const std::string text = ss(b.box->text());
        auto refusal = number_refusal(b.field, text, Number_Type::Double);
        // Emptiness is tested apart from the number check because all three values are required.
        // Trimming first makes a box holding only blanks count as empty.
        if (!refusal && trim(text).empty()) refusal = empty_number_refusal(b.field);
        if (refusal) return refuse(*b.box, *refusal);
    }
    // The simulator takes the coefficient with "E-08" appended, so it must be a plain decimal.
    if (!whole_number(ss(MDIFS1_->text()), false))
        return refuse(*MDIFS1_, std::string(boxes[2].field) + ": \"" + trim(ss(MDIFS1_->text())) +
                                    "\" must be written without an exponent.");
    // Trimmed text is stored as typed, so "2.00" keeps its decimals unless the sign has to be
    // changed below.
    core::Tma_Fields f{trim(ss(MDIFS1_->text())), trim(ss(DIFTS1_->text())), trim(ss(DIFLS1_->text()))};
    // The switch alone decides the sign of the transversal length.
    const double transversal = read_number(f.Transversal);
    // With the box ticked, both 2 and -2 are stored as -2, since fabs removes a typed minus before
    // the sign is set. With it clear, -2 becomes 2, and a value that is not negative keeps its
    // typed text.
    if (bound_dd_->isChecked())
        f.Transversal = plain_text(-std::fabs(transversal));
    else if (transversal < 0)
        f.Transversal = plain_text(-transversal);
    // The file and the model file, marked as changed, go in place as one change; a failure is
    // reported and leaves both as they were and the dialog open.
    ErrorScope err{"DiffDisp", "OK_Click", Trap::Leave};
    // The pair 10, 10 is the one load tests to decide whether ".tma" is read, so the two places
    // must be changed together. Returning without accept keeps the typed values on screen for
    // another try.
    if (!core::Commit_File_Change(
            err, core::Companion_File(".tma"), [&] { return core::Tma_File_Bytes(f); }, 10, 10))
        return;
    accept();
}

void DiffDisp::Cancel_Click() {
    reject();
}

void DiffDisp::Help_Click() {
    hooks().Call_Help(93);
}

void Show_DiffDisp() {
    show_loaded<DiffDisp>();
}

// ---- RefDens ---------------------------------------------------------------------------------

RefDens::RefDens() : QDialog(nullptr) {
    setObjectName(QStringLiteral("RefDens"));
    setWindowTitle(QStringLiteral("Fluid Reference Density"));
    setModal(true);
    Check1_ = named(new QCheckBox(QStringLiteral("Check to define reference density"), this), "Check1");
    Check1_->setToolTip(QStringLiteral(
        "Check to define reference density / uncheck for mean value calculated from model parameters"));
    Text1_ = named(new QLineEdit(QStringLiteral("998.0"), this), "Text1");
    Text1_->setToolTip(QStringLiteral("Insert reference density [kg/m^3]"));
    auto* unit = named(new QLabel(QString::fromUtf8("[kg/m³]"), this), "Label1");
    auto* save = button(this, "Save", "Save", "Save reference density of the fluid");
    auto* quit = button(this, "Quit", "Quit", "Quit without saving");
    auto* help = button(this, "Help", "Help");
    auto* row = new QHBoxLayout;
    row->addWidget(Text1_);
    row->addWidget(unit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(quit);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Check1_);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // This covers clicks by the user. Qt emits toggled only when the state really changes, which
    // is why load also calls the handler directly.
    on_toggled(Check1_, [this](bool) { Check1_Click(); });
    on_clicked(save, [this] { Save_Click(); });
    on_clicked(quit, [this] { Quit_Click(); });
    on_clicked(help, [this] { Help_Click(); });
}

// The density can be edited only while the box is ticked. The text itself stays, so unticking and
// ticking again brings back the same number.
void RefDens::Check1_Click() {
    Text1_->setEnabled(Check1_->isChecked());
}

void RefDens::load() {
    core::Center_Window(this);
    // Cleared before the read and set only at the end of the step, so an exception or an
    // incomplete file leaves it false and Save_Click will not write.
    read_ = false;
    ErrorScope err{"RefDens", "Form_Load", Trap::Leave};
    err.step([&] {
        typ_ = core::Read_Typ_File(core::Companion_File(".typ"));
        // A short file is turned into an error here. Otherwise the partial contents would pass for
        // a full copy and saving would write them back.
        if (!typ_.complete)
            qx::raise(62, "The run settings file " + core::Companion_File(".typ") + " ends before line 19");
        read_ = true;
    });
    // After a failed read the boxes keep what the constructor gave them, 998.0 and no tick.
    if (err.left()) return;
    const std::string line20 = typ_.line(20);
    // A line "-998.0" shows 998.0 with the box clear, while "998.0" shows the same text with the
    // box ticked. Zero counts as not ticked as well. Only the leading minus is cut, so the rest of
    // the text appears exactly as stored.
    if (read_number(line20) <= 0) {
        Check1_->setChecked(false);
        // The box starts out clear, so clearing it again emits no signal. Without this direct call
        // the density would remain editable.
        Check1_Click();
        Text1_->setText(qs(line20.starts_with('-') ? line20.substr(1) : line20));
    } else {
        Check1_->setChecked(true);
        Check1_Click();
        Text1_->setText(qs(line20));
    }
    // Both values are taken from the widgets after filling, so Save_Click compares like with like
    // when it decides whether the user changed anything.
    shown_ = ss(Text1_->text());
    shown_checked_ = Check1_->isChecked();
}

void RefDens::Save_Click() {
    if (!read_) {
        ui().beep();
        ui().message_box("The run settings file could not be read completely, so it is not rewritten.",
                         MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return;
    }
    const std::string text = trim(ss(Text1_->text()));
    // A density left as loaded from a line the layout cannot hold (a value typed elsewhere with a
    // decimal comma) is not checked, and with the tick left too its line goes back as read.
    const bool kept = core::Typ_Box_Kept(typ_.line(20), shown_, ss(Text1_->text()));
    if (!kept) {
        if (const auto refusal = number_refusal("Fluid Reference Density [kg/m³]", text, Number_Type::Double))
            return refuse(*Text1_, *refusal);
        // The sign is reserved for the check box, so a typed -5 is refused rather than stored as
        // an unticked 5. Negating "greater than zero" also refuses a value that is not a number.
        if (text.empty() || !(read_number(text) > 0))
            return refuse(*Text1_, "Please enter a positive value.");
    }
    // The edit is made on a copy. If the commit fails, typ_ still matches the file as it was read
    // and the next attempt starts from there.
    core::Typ_File out = typ_;
    // A changed tick alone is enough to rewrite the line: 998.0 becomes "-998.0" once the box is
    // cleared. If neither text nor tick changed, the line stays as it was read.
    if (!kept || Check1_->isChecked() != shown_checked_)
        out.line(20) = Check1_->isChecked() ? text : "-" + text;
    // ".typ" and the model file, marked as changed (the simulator input now differs from the
    // model), go in place as one change; a failure is reported and leaves both as they were.
    ErrorScope err{"RefDens", "Save", Trap::Leave};
    if (!core::Commit_File_Change(
            err, core::Companion_File(".typ"), [&] { return core::Typ_File_Bytes(out); }, 2, 6))
        return;
    typ_ = out;
    accept();
}

void RefDens::Quit_Click() {
    reject();
}

void RefDens::Help_Click() {
    hooks().Call_Help(88);
}

void Show_RefDens() {
    show_loaded<RefDens>();
}

// ---- Boxmodel --------------------------------------------------------------------------------

namespace {

// In all three tables the index is the fracture system, from A to D, in step with Box_Systems.
// They are starting texts that load replaces where the profile has a value. By the cubic law in
// the intro text, system A gives 1.0 x (500E-06)^3 / 12, about 1.04E-11 m².
constexpr const char* kDensDefaults[] = {"1.0", "4.0", "40.0", "1000.0"};
constexpr const char* kApertDefaults[] = {"500.0E-06", "250.0E-06", "50.0E-06", "10.0E-06"};
constexpr const char* kTortDefaults[] = {"5.0", "10.0", "10.0", "10.0"};

// Joins quantity and system letter, for example "Dens_A". load and cmdOK_Click both build their
// keys here, so a changed format would no longer find values already stored.
std::string box_key(const char* kind, int i) {
    return std::string(kind) + "_" + Box_Systems[i];
}

// Exceptions caught in the handlers are reported under the form's name with the procedure that
// failed, instead of travelling on to the event guard.
void box_error(const RuntimeError& e, const char* procedure) {
    error_reporters().on_error("Boxmodel", procedure, e);
}

// The first of the twelve system values that would be read as another number (a decimal comma, a
// thousands point) is refused naming it ("Density [1/m] System A"); true when none is.
bool box_values_readable(Boxmodel& d) {
    const char* heads[] = {"Density [1/m]", "Aperture [m]", "Tortuosity"};
    for (int i = 0; i < 4; ++i) {
        // This list must keep the order of heads, because k picks both the caption and the box.
        // Checking runs system by system, so all three values of A come before those of B.
        QLineEdit* boxes[] = {&d.txtDens(i), &d.txtApert(i), &d.txtTort(i)};
        for (int k = 0; k < 3; ++k) {
            const std::string caption = std::string(heads[k]) + " System " + Box_Systems[i];
            if (const auto refusal = typed_number_refusal(caption, ss(boxes[k]->text()))) {
                ui().beep();
                ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "Message");
                boxes[k]->setFocus();
                return false;
            }
        }
    }
    return true;
}

} // namespace

Boxmodel::Boxmodel() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Boxmodel"));
    setWindowTitle(QStringLiteral("Multiple Continua"));
    setModal(true);
    lblIntro_ = named(new QLabel(this), "lblIntro");
    lblIntro_->setWordWrap(true);
    chkBox_ =
        named(new QCheckBox(QStringLiteral("Hierarchical fracture system active for property zone:"), this),
              "chkBox");
    txtPropZones_ = named(new QLineEdit(QStringLiteral("-"), this), "txtPropZones");
    txtPropZones_->setToolTip(QStringLiteral("Name property zones separated by commas."));
    // The caption row: "Fracture -" above the systems, each quantity above its own column.
    lbl_Caption_ = named(new QLabel(QStringLiteral("Fracture -"), this), "lbl_Caption");
    const char* heads[] = {"Density [1/m]", "Aperture [m]", "Tortuosity"};
    const char* head_names[] = {"lbl_Dens", "lbl_Apert", "lbl_Tort"};
    auto* grid = new QGridLayout;
    // The grid has four columns: the system label and then one for each quantity. The check box
    // and the zone list each span two of them in the top row.
    grid->addWidget(chkBox_, 0, 0, 1, 2);
    grid->addWidget(txtPropZones_, 0, 2, 1, 2);
    grid->addWidget(lbl_Caption_, 1, 0);
    for (std::size_t k = 0; k < 3; ++k) {
        lbl_Heads_[k] = named(new QLabel(QString::fromLatin1(heads[k]), this), head_names[k]);
        grid->addWidget(lbl_Heads_[k], 1, static_cast<int>(k) + 1);
    }
    // Systems start at grid row 2, since row 0 holds the switch and row 1 the captions. System D
    // therefore sits in row 5.
    for (int i = 0; i < 4; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const std::string sys(1, Box_Systems[i]);
        lbl_Sys_[u] = new QLabel(qs("System " + sys + ":"), this);
        lbl_Sys_[u]->setObjectName(qs("lbl_Sys" + sys));
        txtDens_[u] = new QLineEdit(QString::fromLatin1(kDensDefaults[i]), this);
        txtDens_[u]->setObjectName(qs("txtDens_" + std::to_string(i)));
        txtApert_[u] = new QLineEdit(QString::fromLatin1(kApertDefaults[i]), this);
        txtApert_[u]->setObjectName(qs("txtApert_" + std::to_string(i)));
        txtTort_[u] = new QLineEdit(QString::fromLatin1(kTortDefaults[i]), this);
        txtTort_[u]->setObjectName(qs("txtTort_" + std::to_string(i)));
        grid->addWidget(lbl_Sys_[u], i + 2, 0);
        grid->addWidget(txtDens_[u], i + 2, 1);
        grid->addWidget(txtApert_[u], i + 2, 2);
        grid->addWidget(txtTort_[u], i + 2, 3);
    }
    auto* ok = button(this, "cmdOK", "OK", "Save parameter");
    auto* help = button(this, "cmdHelp", "Help");
    auto* cancel = button(this, "cmdCancel", "Cancel", "Quit without saving");
    auto* check = button(this, "cmdCheck", "Check", "Calculate permeability, porosity and exchange surface");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(help);
    buttons->addWidget(cancel);
    buttons->addWidget(check);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblIntro_);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumSize(620, 480);
    on_toggled(chkBox_, [this](bool) { chkBox_Click(); });
    on_clicked(ok, [this] { cmdOK_Click(); });
    on_clicked(help, [this] { cmdHelp_Click(); });
    on_clicked(cancel, [this] { cmdCancel_Click(); });
    on_clicked(check, [this] { cmdCheck_Click(); });
}

// Enables or greys the zone list, the captions and the twelve values together. The buttons are
// left out, so Check still works on the shown values while the system is switched off.
void Boxmodel::chkBox_Click() {
    const bool on = chkBox_->isChecked();
    std::vector<QWidget*> fields{txtPropZones_, lbl_Caption_, lbl_Sys_[0],
                                 lbl_Sys_[3],   lbl_Sys_[2],  lbl_Sys_[1]};
    fields.insert(fields.end(), lbl_Heads_.begin(), lbl_Heads_.end());
    for (auto* group : {&txtDens_, &txtApert_, &txtTort_})
        fields.insert(fields.end(), group->begin(), group->end());
    for (QWidget* w : fields)
        w->setEnabled(on);
}

// Each stored value replaces the constructor's default, while a key that comes back empty leaves
// the default standing. A model without this section thus opens with the suggested fracture
// systems.
void Boxmodel::load() {
    core::Center_Window(this);
    // The label shows each line feed and carriage-return pair as an empty line.
    const char* intro =
        "A hierarchical fracture system (A>B>C>D) can be defined within this section which covers several "
        "orders "
        "of magnitude. TERVAN computes flow within the large fractures (A). This specific module then takes "
        "care "
        "of the mass exchange with the minor fracture and fissure networks (AB, BC, CD), involving fluid "
        "flow and "
        "diffusion.\n\r\r"
        "The cubic law (k=Nb\xC2\xB3/12, N: fracture density [1/m], b: effective fracture aperture [m]) is "
        "used "
        "to determine permeability of the fracture system. Porosity needs to be calculated from the fracture "
        "density and the fracture aperture. Also assign both values for system A as ususal via Flow/Rock "
        "Properties.\n\r\r"
        "Fracture density, fracture aperture and tortuosity defined here are used to calculate porosity and "
        "permeability of the fracture systems A, B, C and D and the exchange volumes between system AB, BC "
        "and "
        "CD.";
    lblIntro_->setText(QString::fromUtf8(intro).replace(QStringLiteral("\n\r\r"), QStringLiteral("\n\n")));
    std::string v = core::Get_IZV_Data("BOX", "active");
    // The flag is read as a number and cut to an integer, so only a result of 1 ticks the box.
    if (!v.empty()) chkBox_->setChecked(static_cast<int>(std::trunc(read_number(v))) == 1);
    v = core::Get_IZV_Data("BOX", "P_Zones");
    if (!v.empty()) txtPropZones_->setText(qs(trim(v)));
    for (int i = 0; i < 4; ++i)
        if (v = core::Get_IZV_Data("BOX", box_key("Dens", i)); !v.empty()) txtDens(i).setText(qs(trim(v)));
    // Apertures pass through a number into exponent form, the form cmdOK_Click writes, while the
    // other quantities are shown as stored.
    for (int i = 0; i < 4; ++i)
        if (v = core::Get_IZV_Data("BOX", box_key("Apert", i)); !v.empty())
            txtApert(i).setText(qs(exp_form_text(read_number(v))));
    for (int i = 0; i < 4; ++i)
        if (v = core::Get_IZV_Data("BOX", box_key("Tort", i)); !v.empty()) txtTort(i).setText(qs(trim(v)));
    // Called directly because a box that stays clear emits no toggled signal, and the fields would
    // then start out enabled.
    chkBox_Click();
}

// Computes from the values on screen and shows the result. Nothing is stored, so it can be used to
// try out numbers before OK.
void Boxmodel::cmdCheck_Click() {
    if (!box_values_readable(*this)) return;
    try {
        std::array<double, 4> N{}, b{}, t{};
        for (int i = 0; i < 4; ++i) {
            const auto u = static_cast<std::size_t>(i);
            N[u] = read_number(ss(txtDens(i).text()));
            b[u] = read_number(ss(txtApert(i).text()));
            t[u] = read_number(ss(txtTort(i).text()));
        }
        std::string refusal;
        // The call answers in two ways: a text in refusal means the values cannot be used and the
        // returned text is ignored, while an empty refusal means the result can be shown.
        const std::string text = Boxmodel_Check_Text(N, b, t, refusal);
        if (!refusal.empty()) {
            ui().beep();
            ui().message_box(refusal, MsgButtons::OK, MsgIcon::Exclamation, "Message");
            return;
        }
        ui().message_box(text, MsgButtons::OK, MsgIcon::None, "Calculated permeability and porosity");
    } catch (const std::exception& e) {
        box_error(as_runtime_error(e), "cmdCheck_Click");
    }
}

// When the system is switched off, only active=0 is written. The zone list and the numbers are
// then neither checked nor stored, so values saved earlier stay in the profile for the next time
// it is switched on.
void Boxmodel::cmdOK_Click() {
    const bool on = chkBox_->isChecked();
    if (const std::string refusal = on ? Zone_List_Refusal(ss(txtPropZones_->text())) : std::string();
        !refusal.empty()) {
        ui().beep();
        ui().message_box(refusal, MsgButtons::OK, MsgIcon::Exclamation, "Message");
        txtPropZones_->setFocus();
        return;
    }
    if (on && !box_values_readable(*this)) return;
    std::vector<std::pair<std::string, std::string>> keys{{"active", on ? "1" : "0"}};
    if (on) {
        // All texts are converted before the commit begins, so an exception here ends the handler
        // with nothing written. Numbers are stored in normalised form, not as typed.
        try {
            keys.emplace_back("P_Zones", trim(ss(txtPropZones_->text())));
            for (int i = 0; i < 4; ++i)
                keys.emplace_back(box_key("Dens", i), plain_text(read_number(ss(txtDens(i).text()))));
            for (int i = 0; i < 4; ++i)
                keys.emplace_back(box_key("Apert", i), exp_form_text(read_number(ss(txtApert(i).text()))));
            for (int i = 0; i < 4; ++i)
                keys.emplace_back(box_key("Tort", i), plain_text(read_number(ss(txtTort(i).text()))));
        } catch (const std::exception& e) {
            box_error(as_runtime_error(e), "cmdOK_Click");
            return;
        }
    }
    // The keys, set in one load of ".izv", and the model file, marked as changed, go in place as
    // one change; a failure is reported and leaves every file as it was and the dialog open.
    ErrorScope err{"GLO", "Save_IZV_Data", Trap::Next};
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            ProfileFile izv = core::IZV_Profile();
            // A tab goes in front of each value, which is why load trims the texts it reads back.
            for (const auto& [key, value] : keys)
                izv.write_text("BOX", key, "\t" + value);
            change.add(izv);
            // These marks are set inside the callback, so they belong to the same change as the
            // keys.
            core::Data_Status(11, 7) = 2;
            core::Data_Status(1, 2) = 1;
        });
    });
    // This trap mode lets the code run on after a failed step. Without the test the dialog would
    // close as if the values had been saved.
    if (err.failed()) return;
    accept();
}

void Boxmodel::cmdCancel_Click() {
    reject();
}

void Boxmodel::cmdHelp_Click() {
    ui().message_box("For details of the method see the publication delivered with the program update.",
                     MsgButtons::OK, MsgIcon::None, "Help");
}

void Show_Boxmodel() {
    show_loaded<Boxmodel>();
}

} // namespace qx::properties
