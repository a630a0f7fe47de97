/*
 * Runs a modal dialog for the settings of the "PICARD" section: an on/off flag, a projection
 * coefficient, an iteration count and three convergence limits. Each showing first puts design
 * values into the widgets, then overlays what the section holds, so an absent key appears as its
 * design value. Until OK, edits live only in the widgets; OK checks the four texts, then writes
 * all six keys and a status mark as one change. The form is a single reused instance, so loading
 * has to precede every showing.
 */
#include "settings/qt/outer_iteration.h"

#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/qt/center_window.h"
#include "core/services/settings_files.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "properties/transport_helpers.h"
#include "settings/qt/widgets.h"
#include "settings/typ_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qx::settings {

namespace {

// The value of a text that must be a number as a whole (blanks around allowed); anything else
// raises 13.
double strict_number(const std::string& text) {
    // The whole text is tested before it is converted, so the conversion below only sees text that
    // passed.
    if (!properties::transport::whole_number(text, true)) qx::raise(13);
    return read_number(trimmed(text));
}

// Builds the procedure label handed to the error scopes: "Form_Load" gives "[OutIter] Private Sub
// Form_Load()".
std::string signature(const char* procedure) {
    return std::string("[OutIter] Private Sub ") + procedure + "()";
}

} // namespace

OutIter::OutIter() : QDialog(nullptr) {
    setObjectName(QStringLiteral("OutIter"));
    setWindowTitle(QStringLiteral("Non-Linear (outer) Iteration"));
    setModal(true);
    chkPicard_ = named(new QCheckBox(QStringLiteral("Outer iteration active"), this), "chkPicard");
    lblProjCoeff_ = named(new QLabel(QStringLiteral("Projection coefficient"), this), "lblProjCoeff");
    sldProjCoeff_ = named(new QSlider(Qt::Horizontal, this), "sldProjCoeff");
    // The slider holds whole steps of 0.05, so 0 to 20 covers coefficients from 0 to 1. The
    // factors 0.05 and 20 used in loading, saving and the label depend on this range and must
    // change with it.
    sldProjCoeff_->setRange(0, 20);
    sldProjCoeff_->setSingleStep(1);
    sldProjCoeff_->setPageStep(1);
    sldProjCoeff_->setTickPosition(QSlider::TicksBelow);
    lblCoefVal_ = named(new QLabel(this), "lblCoefVal");
    lblMaxPicard_ =
        named(new QLabel(QStringLiteral("Maximum number of outer iterations"), this), "lblMaxPicard");
    txtMaxIt_ = named(new QLineEdit(this), "txtMaxIt");
    lblFlowLimit_ = named(new QLabel(QStringLiteral("Flow convergence limit"), this), "lblFlowLimit");
    txtFlowLimit_ = named(new QLineEdit(this), "txtFlowLimit");
    lblHeatLimit_ = named(new QLabel(QStringLiteral("Heat convergence limit"), this), "lblHeatLimit");
    txtHeatLimit_ = named(new QLineEdit(this), "txtHeatLimit");
    lblTransLimit_ = named(new QLabel(QStringLiteral("Transport convergence limit"), this), "lblTransLimit");
    txtTransLimit_ = named(new QLineEdit(this), "txtTransLimit");
    cmdOK_ = make_button(this, "cmdOK", "OK");
    cmdOK_->setToolTip(QStringLiteral("Close and save"));
    cmdExit_ = make_button(this, "cmdExit", "Exit");
    cmdExit_->setToolTip(QStringLiteral("Leave without saving"));
    cmdHelp_ = make_button(this, "cmdHelp", "Help");

    auto* grid = new QGridLayout;
    grid->addWidget(chkPicard_, 0, 0, 1, 3);
    grid->addWidget(lblProjCoeff_, 1, 0);
    grid->addWidget(sldProjCoeff_, 1, 1);
    grid->addWidget(lblCoefVal_, 1, 2);
    grid->addWidget(lblMaxPicard_, 2, 0);
    grid->addWidget(txtMaxIt_, 2, 1);
    grid->addWidget(lblFlowLimit_, 3, 0);
    grid->addWidget(txtFlowLimit_, 3, 1);
    grid->addWidget(lblHeatLimit_, 4, 0);
    grid->addWidget(txtHeatLimit_, 4, 1);
    grid->addWidget(lblTransLimit_, 5, 0);
    grid->addWidget(txtTransLimit_, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdExit_);
    buttons->addWidget(cmdHelp_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Connected last, when every widget the handlers touch exists.
    on_toggled(chkPicard_, [this](bool) { chkPicard_Click(); });
    on_user_slide(sldProjCoeff_, [this] { sldProjCoeff_Click(); });
    on_clicked(cmdOK_, [this] { cmdOK_Click(); });
    on_clicked(cmdExit_, [this] { cmdExit_Click(); });
    on_clicked(cmdHelp_, [this] { cmdHelp_Click(); });
}

void OutIter::chkPicard_Click() {
    ErrorScope err{"OutIter", "chkPicard_Click", Trap::Dialog, signature("chkPicard_Click")};
    const bool on = chkPicard_->isChecked();
    // Greys the fields without clearing them, so unticking and ticking again keeps the entries.
    // The check box itself is not in the list, otherwise it could not be ticked again.
    for (QWidget* w : std::initializer_list<QWidget*>{
             sldProjCoeff_, lblProjCoeff_, lblCoefVal_, lblMaxPicard_, txtMaxIt_, lblFlowLimit_,
             txtFlowLimit_, lblHeatLimit_, txtHeatLimit_, lblTransLimit_, txtTransLimit_})
        w->setEnabled(on);
}

void OutIter::sldProjCoeff_Click() {
    ErrorScope err{"OutIter", "sldProjCoeff_Click", Trap::Dialog, signature("sldProjCoeff_Click")};
    lblCoefVal_->setText(qs("= " + number_text(sldProjCoeff_->value() * 0.05)));
}

void OutIter::load() {
    core::Center_Window(this);
    // The design state.
    chkPicard_->setChecked(true);
    // Called directly because setChecked signals only a change of state: on a reused form whose
    // box is already ticked, no signal would come.
    chkPicard_Click();
    sldProjCoeff_->setValue(10);
    lblCoefVal_->setText(QStringLiteral("= 0.5"));
    txtMaxIt_->setText(QStringLiteral("5"));
    txtFlowLimit_->setText(QStringLiteral("0.001"));
    txtHeatLimit_->setText(QStringLiteral("0.001"));
    txtTransLimit_->setText(QStringLiteral("0.001"));

    // Each key is read in a step of its own, so one that fails leaves its widget at the design
    // value set above and the later keys are still read.
    ErrorScope err{"OutIter", "Form_Load", Trap::Dialog, signature("Form_Load")};
    std::string value;
    err.step([&] {
        value = core::Get_IZV_Data("PICARD", "Active");
        // The cast drops decimals before the comparison: "1" and "-1" tick the box, "0.5" becomes
        // 0 and unticks it.
        if (!value.empty()) chkPicard_->setChecked(static_cast<int>(strict_number(value)) != 0);
    });
    err.step([&] {
        value = core::Get_IZV_Data("PICARD", "Chi");
        if (value.empty()) return;
        // Inverse of the saving formula: 0.35 * 20 gives position 7. Qt limits the position to the
        // slider's range, so a stored 1.5 (30) ends at 20.
        sldProjCoeff_->setValue(to_int16(strict_number(value) * 20));
        // Computed from the slider, not from the stored text, so the label shows the coefficient
        // that OK would save: 1 for a stored 1.5.
        lblCoefVal_->setText(qs("= " + number_text(sldProjCoeff_->value() * 0.05)));
    });
    const struct {
        const char* key;
        QLineEdit* box;
    } texts[] = {{"Iteration", txtMaxIt_},
                 {"FlowLimit", txtFlowLimit_},
                 {"HeatLimit", txtHeatLimit_},
                 {"TransLimit", txtTransLimit_}};
    for (const auto& t : texts)
        err.step([&] {
            value = core::Get_IZV_Data("PICARD", t.key);
            // The text is shown without a number check; OK makes that check before anything is
            // written.
            if (!value.empty()) t.box->setText(qs(trimmed(value)));
        });
}

// The texts are checked and saved even while the box is unticked and their fields are grey, so an
// invalid entry there also stops the saving.
void OutIter::cmdOK_Click() {
    ErrorScope err{"OutIter", "cmdOK_Click", Trap::Dialog, signature("cmdOK_Click")};
    // The count and the limits reach the simulator as they are read here: each must be a number
    // (the count a whole one); the first that is not is refused naming its field, nothing saved.
    if (!Typ_Numbers_Valid({{ss(lblMaxPicard_->text()), ss(txtMaxIt_->text()), Number_Type::Long},
                            {ss(lblFlowLimit_->text()), ss(txtFlowLimit_->text())},
                            {ss(lblHeatLimit_->text()), ss(txtHeatLimit_->text())},
                            {ss(lblTransLimit_->text()), ss(txtTransLimit_->text())}}))
        return;
    // Built only after the check, since the conversions rely on valid texts. The numbers are
    // formatted anew rather than copied as typed; slider position 10 is written as 0.5.
    const std::pair<const char*, std::string> keys[] = {
        {"Active", chkPicard_->isChecked() ? "1" : "0"},
        {"Chi", number_text(sldProjCoeff_->value() * 0.05)},
        {"Iteration", number_text(read_number(ss(txtMaxIt_->text())))},
        {"FlowLimit", number_text(read_number(ss(txtFlowLimit_->text())))},
        {"HeatLimit", number_text(read_number(ss(txtHeatLimit_->text())))},
        {"TransLimit", number_text(read_number(ss(txtTransLimit_->text())))},
    };
    // The keys and the model file, whose mark says the simulator input now differs from the
    // settings, go in place as one change; a failure is reported and leaves the dialog open.
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            ProfileFile izv = core::IZV_Profile();
            for (const auto& [key, text] : keys)
                izv.write_text("PICARD", key, "\t" + text);
            change.add(izv);
            core::Data_Status(1, 2) = 1;
        });
    });
    // Without this return the dialog would close after a failed commit and the entries would be
    // lost, as the next showing loads again.
    if (err.failed()) return;
    accept();
}

void OutIter::cmdExit_Click() {
    // Nothing needs undoing: the edits are only in the widgets, and the next showing overwrites
    // them.
    reject();
}

void OutIter::cmdHelp_Click() {
    ui().message_box("No help for that topic yet.", MsgButtons::OK, MsgIcon::Information, "Help");
}

OutIter& OutIter_Form() {
    // Created at the first call, because a QWidget needs an existing QApplication, and never
    // deleted, so no destructor runs during static cleanup at exit.
    static OutIter* form = new OutIter;
    return *form;
}

void Show_OutIter() {
    OutIter& form = OutIter_Form();
    // Must come before the modal run, or the reused form would still show entries abandoned with
    // Exit.
    form.load();
    exec_modal(form);
}

} // namespace qx::settings
