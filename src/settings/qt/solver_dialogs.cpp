/*
 * Builds a modal dialog for each solver kind and moves its values between the controls, the shared
 * state strings, the ".typ" lines and the status table. Loading fills the state from the lines,
 * then the controls from the state, and records the texts the boxes then show. Saving checks the
 * boxes, writes the values into a copy of the loaded lines and commits that copy together with the
 * status cells. A form is created once and reused, so it must be loaded before each showing.
 * Processes are numbered 1 to 3 throughout, and slot 0 of the per-process arrays stays unused.
 */
#include "settings/qt/solver_dialogs.h"

#include "core/formats/typ_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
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

// The blank first entry lets the process number index this table and the ones below directly.
constexpr const char* kProcess[] = {"", "Flow", "Heat", "Transport"};
constexpr const char* kSlider[] = {"", "FlowSlider", "HeatSlider", "TransportSlider"};
constexpr const char* kValue[] = {"", "FluidFlowValue", "HeatValue", "TransportValue"};
constexpr const char* kRelax[] = {"", "APARF", "APART", "APARS"};
constexpr const char* kErr[] = {"", "ERRF", "ERRT", "ERRS"};
constexpr const char* kTerm[] = {"", "optFlowTerm", "optHeatTerm", "optTransTerm"};
constexpr const char* kCond[] = {"", "optFlowCond", "optHeatCond", "optTransCond"};
// The order is part of the stored data: a caption's index is the termination code that Solver()
// unpacks and Save_Click() packs, so "auto" is 4.
constexpr const char* kTermCaptions[] = {"relative", "absolute", "maximum", "mix (abs-rel)", "auto"};
// Here too the index is the stored code, from 0 for "ILU" to 3 for "None".
constexpr const char* kCondCaptions[] = {"ILU", "SSOR", "Diagonal", "None"};
constexpr const char* kRelaxMessage[] = {"", "Fluid flow relaxation must be smaller or equal ",
                                         "Heat relaxation must be smaller or equal ",
                                         "Transport relaxation must be smaller or equal "};

const char* form_name(Solver_Kind k) {
    return k == Solver_Kind::NAG ? "Explicit_Implicit" : k == Solver_Kind::BiCGStab ? "BiCGStab" : "PLU";
}
const char* button_prefix(Solver_Kind k) {
    return k == Solver_Kind::NAG ? "Explicit" : k == Solver_Kind::BiCGStab ? "BiCGStab" : "PLU";
}

// Returns a reference into the shared state, so an assignment through it changes the state itself.
// A process number other than 1 or 2 falls through to the third string; the two functions below
// work the same way.
std::string& weight_global(int p) {
    auto& s = core::state();
    return p == 1 ? s.Var_OMF : p == 2 ? s.Var_OMT : s.Var_OMS;
}
std::string& relax_global(int p) {
    auto& s = core::state();
    return p == 1 ? s.Var_APARF : p == 2 ? s.Var_APART : s.Var_APARS;
}
std::string& err_global(int p) {
    auto& s = core::state();
    return p == 1 ? s.Var_ERRF : p == 2 ? s.Var_ERRT : s.Var_ERRS;
}

} // namespace

// Which controls exist depends on the kind: relax_ is filled for NAG alone and condOpt_ for the
// other two. The unused pointers stay null, and load() and Save_Click() test for that instead of
// asking for the kind again.
Solver_Dialog::Solver_Dialog(Solver_Kind kind) : QDialog(nullptr), kind_(kind) {
    setObjectName(QString::fromLatin1(form_name(kind)));
    setWindowTitle(
        QString::fromLatin1(kind == Solver_Kind::NAG
                                ? "NAG - Solver: Time weighting / Relaxation / Absolute convergence criterion"
                            : kind == Solver_Kind::BiCGStab
                                ? "BiCGStab- Solver: Time weighting / Preconditioner / Convergence criteria"
                                : "PLU - Solver: Time weighting / Preconditioner / Convergence criteria"));
    setModal(true);
    const bool nag = kind == Solver_Kind::NAG;

    auto* weighting = new QGroupBox(QStringLiteral("Time weighting"), this);
    auto* weighting_layout = new QVBoxLayout(weighting);
    auto* relaxation = new QGroupBox(
        nag ? QStringLiteral("Relaxation in equation solver") : QStringLiteral("Preconditioner"), this);
    // Kept as a member because load() hides this group for PLU.
    if (!nag) Relaxation_ = named(relaxation, "Relaxation");
    auto* relaxation_layout = new QVBoxLayout(relaxation);
    auto* termination = new QGroupBox(QStringLiteral("Termination conditions"), this);
    auto* termination_layout = new QVBoxLayout(termination);
    for (int p = 1; p <= 3; ++p) {
        const auto ip = static_cast<std::size_t>(p);
        auto* wf = new QGroupBox(QString::fromLatin1(kProcess[p]), weighting);
        auto* wl = new QHBoxLayout(wf);
        slider_[ip] = named(new QSlider(Qt::Horizontal, wf), kSlider[p]);
        // The slider counts tenths of the weight: position 5 stands for 0.5, and 10 for a fully
        // implicit 1.
        slider_[ip]->setRange(0, 10);
        slider_[ip]->setSingleStep(1);
        slider_[ip]->setPageStep(5);
        slider_[ip]->setTickPosition(QSlider::TicksBelow);
        value_[ip] = named(new QLabel(QStringLiteral("0"), wf), kValue[p]);
        value_[ip]->setMinimumWidth(30);
        wl->addWidget(slider_[ip]);
        wl->addWidget(value_[ip]);
        weighting_layout->addWidget(wf);
        // Reacts to the user's moves only, so load() can set the position without having the
        // label's text overwritten.
        on_user_slide(slider_[ip], [this, p] { Slider_Click(p); });

        // Qt makes radio buttons exclusive among those with the same parent. A group box for each
        // process therefore keeps a choice for Heat from clearing the one for Flow.
        auto* rf = new QGroupBox(QString::fromLatin1(kProcess[p]), relaxation);
        auto* rl = new QVBoxLayout(rf);
        if (nag) {
            relax_[ip] = named(new QLineEdit(rf), kRelax[p]);
            rl->addWidget(relax_[ip]);
        } else {
            for (int i = 0; i < 4; ++i) {
                auto* r = named(new QRadioButton(QString::fromLatin1(kCondCaptions[i]), rf),
                                std::string(kCond[p]) + "_" + std::to_string(i));
                condOpt_[ip][static_cast<std::size_t>(i)] = r;
                rl->addWidget(r);
                // Runs whenever the button becomes checked, by the user or by code, which keeps
                // cond_ equal to the visible choice.
                on_selected(r, [this, ip, i] { cond_[ip] = i; });
            }
        }
        relaxation_layout->addWidget(rf);

        auto* tf = new QGroupBox(QString::fromLatin1(kProcess[p]), termination);
        auto* tl = new QGridLayout(tf);
        tl->addWidget(new QLabel(QStringLiteral("termination criteria"), tf), 0, 0);
        tl->addWidget(new QLabel(QStringLiteral("convergence limit"), tf), 0, 1);
        for (int i = 0; i < 5; ++i) {
            auto* r = named(new QRadioButton(QString::fromLatin1(kTermCaptions[i]), tf),
                            std::string(kTerm[p]) + "_" + std::to_string(i));
            termOpt_[ip][static_cast<std::size_t>(i)] = r;
            tl->addWidget(r, 1 + i, 0);
            on_selected(r, [this, ip, i] { term_[ip] = i; });
        }
        err_[ip] = named(new QLineEdit(tf), kErr[p]);
        tl->addWidget(err_[ip], 1, 1);
        termination_layout->addWidget(tf);
    }
    weighting_layout->addWidget(new QLabel(QStringLiteral("Explicit = 0 to Implicit = 1"), weighting));
    if (nag) relaxation_layout->addWidget(new QLabel(QStringLiteral("faster < factor < slower"), relaxation));

    IterationLabel_ = named(new QLabel(QStringLiteral("Maximum Number of Iterations per time step"), this),
                            "IterationLabel");
    NoIteration_ = named(new QLineEdit(this), "NoIteration");
    const std::string prefix = button_prefix(kind);
    Save_ = make_button(this, prefix + "Save", "OK");
    Save_->setToolTip(QStringLiteral("Save all parameter"));
    Quit_ = make_button(this, prefix + "Quit", "Quit");
    Quit_->setToolTip(QStringLiteral("Quit without saving"));
    HelpButton_ = make_button(this, prefix + "Help", "Help");

    auto* groups = new QHBoxLayout;
    groups->addWidget(weighting);
    if (kind == Solver_Kind::PLU) {
        groups->addWidget(termination);
        groups->addWidget(relaxation);
    } else {
        groups->addWidget(relaxation);
        groups->addWidget(termination);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(IterationLabel_);
    bottom->addWidget(NoIteration_);
    bottom->addStretch();
    bottom->addWidget(Save_);
    bottom->addWidget(Quit_);
    bottom->addWidget(HelpButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(bottom);

    on_clicked(Save_, [this] { Save_Click(); });
    on_clicked(Quit_, [this] { Quit_Click(); });
    on_clicked(HelpButton_, [this] { Help_Click(); });
}

// Shows the position as a weight; position 5 is displayed as the text of 0.5.
void Solver_Dialog::Slider_Click(int p) {
    value_[static_cast<std::size_t>(p)]->setText(
        qs(number_text(slider_[static_cast<std::size_t>(p)]->value() * 0.1)));
}

// Unpacks the option words of cells (9,5) to (9,7) into cond_ and term_ and checks the matching
// buttons. For NAG cond_ stays 0, as that dialog has no preconditioner buttons.
void Solver_Dialog::Solver() {
    cond_.fill(0);
    term_.fill(0);
    for (int p = 1; p <= 3; ++p) {
        const auto ip = static_cast<std::size_t>(p);
        const std::int16_t word = core::Data_Status(9, 4 + p);
        if (kind_ != Solver_Kind::NAG) {
            const int c = core::Solver_Preconditioner(word);
            // The range is tested before the code serves as an index into the four buttons; the
            // termination code below is tested in the same way against five.
            if (c < 0 || c > 3) qx::raise(9);
            // Set directly as well: on a reused form the button may already be checked, and
            // setChecked() then emits no signal that would replace the 0 filled in above.
            cond_[ip] = c;
            condOpt_[ip][static_cast<std::size_t>(c)]->setChecked(true);
        }
        const int t = core::Solver_Termination(word);
        if (t < 0 || t > 4) qx::raise(9);
        term_[ip] = t;
        termOpt_[ip][static_cast<std::size_t>(t)]->setChecked(true);
    }
}

// Refills everything from the ".typ" file and the status table, so edits left from an earlier
// showing disappear. The order matters: general settings for each process come first, then the
// solver options, then the steady-state override, and last the snapshot of the boxes.
void Solver_Dialog::load() {
    core::Center_Window(this);
    ErrorScope err{form_name(kind_), "Form_Load", Trap::Dialog,
                   std::string("[") + form_name(kind_) + "] Private Sub Form_Load()"};
    // Only the view changes for PLU. Solver() still unpacks the preconditioner codes, and saving
    // packs them again although the user cannot see them.
    if (kind_ == Solver_Kind::PLU) {
        Relaxation_->hide();
        IterationLabel_->setText(QStringLiteral("Maximum Number of\nIterations per time step"));
    }
    auto& s = core::state();
    // The result is kept so that Save_Click() can refuse to write; loading itself goes on with the
    // lines it got.
    typ_complete_ = Load_Typ(typ_, form_name(kind_), "Form_Load", true);
    s.KEY = trimmed(typ_.line(1));
    for (int p = 1; p <= 3; ++p) {
        const std::string w = trimmed(typ_.line(6 + p));
        // "0" and "1" are taken as they stand; other texts are read as a number and written out
        // again in the program's own form.
        weight_global(p) = w == "0" || w == "1" ? w : number_text(read_number(w));
        relax_global(p) = trimmed(typ_.line(9 + p));
        err_global(p) = trimmed(typ_.line(12 + p));
    }
    s.MXIT = trimmed(typ_.line(16));
    for (int p = 1; p <= 3; ++p) {
        const auto ip = static_cast<std::size_t>(p);
        // A process that is off has its controls disabled, but its relaxation factor and
        // convergence limit are still shown and go through the checks on saving.
        const bool on = Process_On(s.KEY, p);
        slider_[ip]->setEnabled(on);
        value_[ip]->setEnabled(on);
        if (relax_[ip]) relax_[ip]->setEnabled(on);
        for (QRadioButton* r : condOpt_[ip])
            if (r) r->setEnabled(on);
        err_[ip]->setEnabled(on);
        for (QRadioButton* r : termOpt_[ip])
            r->setEnabled(on);
        if (on) {
            const double weight = read_number(weight_global(p));
            // A weight of 0.5 gives position 5. The conversion runs as a step of err, so that an
            // error in it is handled there; Qt itself holds the position within 0 to 10.
            err.step([&] { slider_[ip]->setValue(to_int16(weight * 10)); });
            // A weight line the layout cannot hold (a decimal comma typed) is shown as it stands.
            const std::string& line = typ_.line(6 + p);
            value_[ip]->setText(qs(core::Typ_Line_Off_Layout(line) ? line : number_text(weight)));
        } else {
            // Setting the slider from code does not reach Slider_Click(), so the label has to be
            // set along with it.
            slider_[ip]->setValue(0);
            value_[ip]->setText(QStringLiteral("0"));
        }
        if (relax_[ip]) relax_[ip]->setText(qs(relax_global(p)));
        err_[ip]->setText(qs(err_global(p)));
    }
    err.step([&] { Solver(); });
    // In a steady state the weights are fixed at 1 and locked. This must follow the loop above,
    // whose values and enabling it replaces, also for a process that is off.
    if (core::Data_Status(1, 3) == 2 && core::Data_Status(1, 4) == 1) {
        for (int p = 1; p <= 3; ++p) {
            const auto ip = static_cast<std::size_t>(p);
            slider_[ip]->setValue(10);
            slider_[ip]->setEnabled(false);
            value_[ip]->setEnabled(false);
            value_[ip]->setText(QStringLiteral("1"));
        }
    }
    NoIteration_->setText(qs(s.MXIT));
    // The snapshot is read back from the boxes after their last change, because kept() compares it
    // with text from the same boxes. The index is the line number: the Heat relaxation factor is
    // in shown_[11], which stays empty when there is no such box.
    shown_.fill({});
    for (int p = 1; p <= 3; ++p) {
        const auto ip = static_cast<std::size_t>(p);
        if (relax_[ip]) shown_[static_cast<std::size_t>(9 + p)] = ss(relax_[ip]->text());
        shown_[static_cast<std::size_t>(12 + p)] = ss(err_[ip]->text());
    }
    shown_[16] = ss(NoIteration_->text());
}

bool Solver_Dialog::kept(int line, const QString& now) const {
    return core::Typ_Box_Kept(typ_.line(line), shown_[static_cast<std::size_t>(line)], ss(now));
}

// Runs from checks to commit, and each refusal returns before accept(), so the dialog stays open
// with the user's entries in it.
void Solver_Dialog::Save_Click() {
    if (!typ_complete_) {
        Refuse_Incomplete_Typ();
        return;
    }
    auto& s = core::state();
    // A weight still shown as its line stands (one the layout cannot hold; a slider never shows such a
    // text) goes back as read; one the dialog set (a process off, a steady state) or the user moved
    // is the slider's.
    for (int p = 1; p <= 3; ++p) {
        const auto ip = static_cast<std::size_t>(p);
        const std::string& line = typ_.line(6 + p);
        // The line is passed twice because load() puts such a line into the label unchanged: file
        // text and shown text are the same.
        weight_global(p) = core::Typ_Box_Kept(line, line, ss(value_[ip]->text()))
                               ? line
                               : number_text(slider_[ip]->value() * 0.1);
    }
    // Relaxation factors, convergence limits and the iteration count: written as they are, so each
    // must be a number the simulator can read, unless it is left as loaded from a line the layout
    // cannot hold (written back as read).
    std::vector<Typ_Number> fields;
    for (int p = 1; p <= 3; ++p)
        if (QLineEdit* box = relax_[static_cast<std::size_t>(p)])
            fields.push_back({std::string(kProcess[p]) + " relaxation",
                              ss(box->text()),
                              Number_Type::Double,
                              false,
                              {},
                              kept(9 + p, box->text())});
    for (int p = 1; p <= 3; ++p) {
        QLineEdit* box = err_[static_cast<std::size_t>(p)];
        fields.push_back({std::string(kProcess[p]) + " convergence limit",
                          ss(box->text()),
                          Number_Type::Double,
                          false,
                          {},
                          kept(12 + p, box->text())});
    }
    fields.push_back({"Maximum Number of Iterations per time step",
                      ss(NoIteration_->text()),
                      Number_Type::Long,
                      false,
                      {},
                      kept(16, NoIteration_->text())});
    // The limit check below relies on this: apart from kept texts, what it reads is a valid
    // number.
    if (!Typ_Numbers_Valid(fields)) return;
    if (kind_ == Solver_Kind::NAG) {
        const auto& h = s.Model_Header;
        // The limit follows from the grid's columns, rows and layers, so one value serves all
        // three processes.
        const std::string limit = Relaxation_Limit(h.NCOL, h.NROW, h.NLAY);
        for (int p = 1; p <= 3; ++p) {
            const std::string text = ss(relax_[static_cast<std::size_t>(p)]->text());
            // A kept text is exempt, since it need not be readable as a number. The comparison is
            // strict: a factor equal to the limit is accepted, as the message says.
            if (!kept(9 + p, relax_[static_cast<std::size_t>(p)]->text()) &&
                read_number(text) > read_number(limit)) {
                ui().beep();
                ui().message_box(kRelaxMessage[p] + limit, MsgButtons::OK, MsgIcon::Exclamation,
                                 "Over the limit");
                return;
            }
            relax_global(p) = text;
        }
    }
    for (int p = 1; p <= 3; ++p)
        err_global(p) = ss(err_[static_cast<std::size_t>(p)]->text());
    s.MXIT = ss(NoIteration_->text());

    // Working on a copy leaves typ_ as it was read until the commit has succeeded; lines not set
    // below are carried over unchanged.
    core::Typ_File out = typ_;
    for (int p = 1; p <= 3; ++p) {
        out.line(6 + p) = weight_global(p);
        out.line(9 + p) = relax_global(p);
        out.line(12 + p) = err_global(p);
    }
    out.line(16) = s.MXIT;
    // ".typ" and the model file with the solver's flags go in place as one change; a failure is
    // reported and leaves both files as they were and the dialog open.
    ErrorScope err{form_name(kind_), button_prefix(kind_) + std::string("Save"), Trap::Next};
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            change.add(Typ_Path(), core::Typ_File_Bytes(out));
            const core::Solver_Code code = kind_ == Solver_Kind::NAG        ? core::Solver_Explicit_Implicit
                                           : kind_ == Solver_Kind::BiCGStab ? core::Solver_BiCGStab
                                                                            : core::Solver_PLU;
            // Exactly one of these three cells becomes 2 and the others 0, so choosing one solver
            // also deselects the previous one.
            core::Data_Status(10, 4) = kind_ == Solver_Kind::NAG ? 2 : 0;
            core::Data_Status(9, 4) = kind_ == Solver_Kind::BiCGStab ? 2 : 0;
            core::Data_Status(8, 4) = kind_ == Solver_Kind::PLU ? 2 : 0;
            // Packs what Solver() unpacks at the next load. NAG passes 0 in place of a
            // preconditioner.
            for (int p = 1; p <= 3; ++p)
                core::Data_Status(9, 4 + p) =
                    core::Pack_Solver_Options(kind_ == Solver_Kind::NAG ? 0 : Cond(p), Term(p), code);
            core::Data_Status(1, 2) = 1;
        });
    });
    if (err.failed()) return;
    // The form now holds what was written, and only after the commit went through.
    typ_ = out;
    accept();
}

// Edits in the controls need no undoing, since the next showing loads them afresh.
void Solver_Dialog::Quit_Click() {
    reject();
}

void Solver_Dialog::Help_Click() {
    hooks().Call_Help(33);
}

// Creates each form on first use and keeps it for later calls. The kind's enum value is the index,
// so a further kind needs a longer array.
Solver_Dialog& Solver_Form(Solver_Kind kind) {
    static Solver_Dialog* forms[3] = {};
    Solver_Dialog*& form = forms[static_cast<int>(kind)];
    if (!form) form = new Solver_Dialog(kind);
    return *form;
}

// Loading comes first because the constructor leaves the controls without the model's values.
void Show_Solver_Dialog(Solver_Kind kind) {
    Solver_Dialog& form = Solver_Form(kind);
    form.load();
    exec_modal(form);
}

} // namespace qx::settings
