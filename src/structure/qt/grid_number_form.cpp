/*
 * Runs the one reusable dialog that collects the size and orientation of a new grid. The widgets
 * are built once, and load() puts back the starting values before a showing. An orientation option
 * writes its code to Data_Status(2, 5) as soon as it is chosen, while the counts and sizes stay as
 * text until OK has them checked and saved. Dialog_Cancelled is -1 from load() on and becomes 0
 * only after a successful save. Show_Grid_Number repeats the modal run when Show_Grid_Number_Again
 * was called during it.
 */
#include "structure/qt/grid_number_form.h"

#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "structure/model_dimension.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qx::structure {

namespace {

// The object name is more than a label: OK_Click finds the field to focus by this name, so it must
// match the names that Grid_Number_Check returns.
QLineEdit* box(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QRadioButton* option(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* o = new QRadioButton(QString::fromUtf8(caption), parent);
    o->setObjectName(QString::fromLatin1(name));
    o->setToolTip(QString::fromUtf8(tip));
    return o;
}

} // namespace

// Only builds and connects the widgets; the field texts and the checked option come from load(),
// which must run before the dialog is shown.
Grid_Number::Grid_Number() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Grid_Number"));
    setWindowTitle(QStringLiteral("Model Dimension"));
    setModal(true);

    Frame4_ = new QGroupBox(QStringLiteral("Model Development"), this);
    Frame4_->setObjectName(QStringLiteral("Frame4"));
    Frame4_->setToolTip(QStringLiteral("Definition of the layer stacking during model development."));
    Horizontal_ =
        option(Frame4_, "Horizontal", "Horizontal (map view)",
               "Default value for the model development. Stacking of the layers will be horizontically.");
    Vertical_ =
        option(Frame4_, "Vertical", "Vertical (cross section)", "Stacking of the layers will be vertically.");
    Cylindrical_ =
        option(Frame4_, "Cylindrical", "Cylindrical Symmetry", "The model will be cylindrical symmetric.");
    optGHE_ = option(Frame4_, "optGHE", "Ground Heat Exchanger", "The model will be cylindrical symmetric.");
    auto* f4 = new QVBoxLayout(Frame4_);
    // The four options share Frame4_ as parent, which makes Qt treat them as one exclusive group:
    // checking one unchecks the others.
    for (QRadioButton* o : {Horizontal_, Vertical_, Cylindrical_, optGHE_})
        f4->addWidget(o);

    auto frame = [this](const char* name, const char* caption, const char* tip) {
        auto* g = new QGroupBox(QString::fromUtf8(caption), this);
        g->setObjectName(QString::fromLatin1(name));
        g->setToolTip(QString::fromUtf8(tip));
        return g;
    };
    Frame2_ = frame("Frame2", "Columns", "Define number of columns and size for the model.");
    Number_of_Columns_ = box(Frame2_, "Number_of_Columns");
    Column_size_ = box(Frame2_, "Column_size");
    auto* f2 = new QFormLayout(Frame2_);
    f2->addRow(QStringLiteral("Number:"), Number_of_Columns_);
    f2->addRow(QStringLiteral("Size [m]:"), Column_size_);

    Frame1_ = frame("Frame1", "Rows", "Define number of rows and size for the model.");
    Number_of_Rows_ = box(Frame1_, "Number_of_Rows");
    Row_Size_ = box(Frame1_, "Row_Size");
    auto* f1 = new QFormLayout(Frame1_);
    f1->addRow(QStringLiteral("Number:"), Number_of_Rows_);
    f1->addRow(QStringLiteral("Size [m]:"), Row_Size_);

    Frame3_ = frame("Frame3", "Layers", "Define the number of layers for the model.");
    // Kept as a member, unlike the other field labels, because it is enabled and disabled together
    // with the layer count.
    Label5_ = new QLabel(QStringLiteral("Number:"), Frame3_);
    Label5_->setObjectName(QStringLiteral("Label5"));
    Number_of_Layers_ = box(Frame3_, "Number_of_Layers");
    auto* f3 = new QFormLayout(Frame3_);
    f3->addRow(Label5_, Number_of_Layers_);

    OK_ = new QPushButton(QStringLiteral("OK"), this);
    OK_->setObjectName(QStringLiteral("OK"));
    OK_->setToolTip(QStringLiteral("Save the model dimensions."));
    Cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_->setObjectName(QStringLiteral("Cancel"));
    Help_ = new QPushButton(QStringLiteral("Help"), this);
    Help_->setObjectName(QStringLiteral("Help"));
    // With auto-default off, Enter presses OK, the default button, even when Cancel or Help has
    // the focus.
    for (QPushButton* b : {OK_, Cancel_, Help_})
        b->setAutoDefault(false);
    OK_->setDefault(true);

    auto* sizes = new QVBoxLayout;
    sizes->addWidget(Frame2_);
    sizes->addWidget(Frame1_);
    sizes->addWidget(Frame3_);
    auto* top = new QHBoxLayout;
    top->addWidget(Frame4_);
    top->addLayout(sizes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK_);
    buttons->addWidget(Cancel_);
    buttons->addWidget(Help_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // A change of option emits toggled twice, once for the button going off and once for the one
    // going on; the test on the argument runs just the procedure of the new option. The signal
    // also comes from setChecked in code, which is why load() blocks it.
    auto on_select = [this](QRadioButton* o, void (Grid_Number::*procedure)()) {
        connect(o, &QRadioButton::toggled, this, [this, procedure](bool on) {
            if (on) guard_event([&] { (this->*procedure)(); });
        });
    };
    on_select(Horizontal_, &Grid_Number::Horizontal_Click);
    on_select(Vertical_, &Grid_Number::Vertical_Click);
    on_select(Cylindrical_, &Grid_Number::Cylindrical_Click);
    on_select(optGHE_, &Grid_Number::optGHE_Click);
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

void Grid_Number::load() {
    // A fresh dialog: the design-time texts and the horizontal option.
    {
        // Without the blockers, going back from another option would run Horizontal_Click during
        // loading. The exclusive group still unchecks the old option, since that does not depend
        // on signals.
        const QSignalBlocker b1(Horizontal_), b2(Vertical_), b3(Cylindrical_), b4(optGHE_);
        Horizontal_->setChecked(true);
    }
    Number_of_Columns_->setText(QStringLiteral("30"));
    Column_size_->setText(QStringLiteral("100"));
    Number_of_Rows_->setText(QStringLiteral("30"));
    Row_Size_->setText(QStringLiteral("100"));
    Number_of_Layers_->setText(QStringLiteral("1"));
    // Undoes what an earlier showing may have left behind: the "Cross Sections" title and the
    // layer fields disabled by the cylindrical option.
    Frame3_->setTitle(QStringLiteral("Layers"));
    for (QWidget* w : {static_cast<QWidget*>(Frame3_), static_cast<QWidget*>(Label5_),
                       static_cast<QWidget*>(Number_of_Layers_)})
        w->setEnabled(true);

    core::Center_Window(this);
    core::state().Dialog_Cancelled = -1;
    // Must agree with the option checked above, whose handler was blocked and so did not write the
    // code. The codes are 0 horizontal, 1 vertical and 2 cylindrical; the menus are updated after
    // the change.
    core::Data_Status(2, 5) = 0;
    core::Update_Menus();
    // The form is reused, so the visibility is set at each load from the current Feature_Flag, not
    // once in the constructor.
    optGHE_->setVisible(core::state().Feature_Flag != 0);
}

// Common path of three orientation options: warn if there is a text, store the code, then adapt
// the layer frame and the menus. The option's object name plus "_Click" gives the procedure name
// for the error scope.
void Grid_Number::orientation_chosen(QRadioButton* option, int orientation, const char* warning,
                                     bool layers_enabled) {
    ErrorScope err{"Grid_Number", option->objectName().toStdString() + "_Click", Trap::Quiet};
    if (warning) {
        err.step([&] {
            ui().beep();
            ui().message_box(std::string(warning) + "\n\r\rOnce saved, this cannot be changed anymore!",
                             MsgButtons::OK, MsgIcon::Exclamation, "Warning");
        });
    }
    err.step([&] {
        // The message box comes first, so the option is tested again here, and the code is stored
        // only if it is still the checked one.
        if (option->isChecked()) core::Data_Status(2, 5) = static_cast<std::int16_t>(orientation);
    });
    Frame3_->setTitle(orientation == 0 ? QStringLiteral("Layers") : QStringLiteral("Cross Sections"));
    for (QWidget* w : {static_cast<QWidget*>(Frame3_), static_cast<QWidget*>(Label5_),
                       static_cast<QWidget*>(Number_of_Layers_)})
        w->setEnabled(layers_enabled);
    // The typed count is lost, not just hidden: with 7 layers entered, choosing cylindrical writes
    // 1, and going back to horizontal enables the field with 1 still in it.
    if (!layers_enabled) Number_of_Layers_->setText(QStringLiteral("1"));
    err.step([] { core::Update_Menus(); });
}

void Grid_Number::Horizontal_Click() {
    orientation_chosen(Horizontal_, 0, nullptr, true);
}

void Grid_Number::Vertical_Click() {
    orientation_chosen(Vertical_, 1, "Layers are now understood as vertical cross sections.", true);
}

void Grid_Number::Cylindrical_Click() {
    orientation_chosen(Cylindrical_, 2, "The model is now understood as cylindrical symmetric.", false);
}

// Does not pass through orientation_chosen, so neither Data_Status(2, 5) nor the layer frame is
// changed here; the hook takes over.
void Grid_Number::optGHE_Click() {
    hooks().Ground_Heat_Exchanger();
}

// Two stages can keep the dialog open: the check, which fills the values from the texts, and the
// save, which may throw. The orientation is not among the texts because the option handlers have
// already stored it.
void Grid_Number::OK_Click() {
    Grid_Number_Texts texts;
    texts.Number_of_Columns = Number_of_Columns_->text().toStdString();
    texts.Column_size = Column_size_->text().toStdString();
    texts.Number_of_Rows = Number_of_Rows_->text().toStdString();
    texts.Row_Size = Row_Size_->text().toStdString();
    texts.Number_of_Layers = Number_of_Layers_->text().toStdString();
    Grid_Number_Values values;
    if (const auto refusal = Grid_Number_Check(texts, values)) {
        ui().beep();
        ui().message_box(refusal->text, MsgButtons::OK, refusal->icon, refusal->title);
        // The refusal names its field by object name; an empty name, or one that no line edit has,
        // leaves the focus where it is.
        if (!refusal->focus.empty())
            if (auto* w = findChild<QLineEdit*>(QString::fromStdString(refusal->focus))) w->setFocus();
        return;
    }
    try {
        Grid_Number_Save(values);
    } catch (const std::exception& e) {
        const RuntimeError error = as_runtime_error(e);
        ui().beep();
        ui().message_box(error.text(), MsgButtons::OK, MsgIcon::Exclamation, "Error");
        return;
    }
    // Set only after the save has succeeded, because callers take 0 as the sign that the
    // dimensions were accepted.
    core::state().Dialog_Cancelled = 0;
    accept();
}

void Grid_Number::Cancel_Click() {
    core::state().Dialog_Cancelled = -1;
    reject();
}

void Grid_Number::Help_Click() {
    hooks().Call_Help(22);
}

Grid_Number& Grid_Number_Form() {
    // Created on first use, which must be after the QApplication exists, and held by pointer so
    // that no static destructor deletes a widget after the application object is gone.
    static Grid_Number* form = new Grid_Number;
    return *form;
}

namespace {
// Request flag between Show_Grid_Number_Again, which sets it, and the loop in Show_Grid_Number,
// which clears and tests it.
bool& show_again() {
    static bool again = false;
    return again;
}
} // namespace

void Show_Grid_Number() {
    Grid_Number& form = Grid_Number_Form();
    form.load();
    do {
        // Cleared before each run, so only a request made during that run repeats the loop. The
        // form is not loaded here again, because Show_Grid_Number_Again has already done so.
        show_again() = false;
        exec_modal(form);
    } while (show_again());
}

// Only resets the form and leaves the request; it opens nothing itself. Called outside a run of
// Show_Grid_Number it has no lasting effect, since the next showing clears the flag first.
void Show_Grid_Number_Again() {
    Grid_Number_Form().load();
    show_again() = true;
}

} // namespace qx::structure
