/*
 * Runs the modeless window that picks a result file and the fields to turn into initial input, and
 * passes the choice to Convert_Input. load() fills the window from Load_Convert_Input, which gives
 * the file and says which boxes are enabled. Convert_Click collects the state back from the
 * controls through form(). The check boxes hold their own state; the path is kept apart in file_,
 * because the label shows what Press_Name_on_Label makes of it.
 */
#include "results/qt/convert_input_dialog.h"

#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "results/mayavi_names.h"
#include "results/qt/modeless_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qx::results {

namespace {

// The boxes stand in three rows of five; the fields by their index in Input_Fields().
constexpr int kFirstRow[5] = {5, 4, 6, 7, 8}; // Head, Permeability, Vx, Vy, Vz
// Across the two rows the indexes 0 to 9 each occur once, so that each of these fields has one
// cell. An index used twice would leave another field's box outside the grid.
constexpr int kSecondRow[5] = {0, 9, 1, 2, 3}; // Porosity, Temperature, Ice, Solidus, Liquidus

} // namespace

ConvertInput::ConvertInput() : QDialog(nullptr) {
    setObjectName(QStringLiteral("ConvertInput"));
    setWindowTitle(QStringLiteral("Convert Result Data to Initial Input Data"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        make_label(this, "lblDescription",
                   "This is a tool to convert results from the current model out of a TERVAN result "
                   "file (*.nlo) into initial input data readable by Quorvex"));
    auto* browse_row = new QHBoxLayout;
    Browse_ = make_button(this, "Browse", "Browse", "Browse for other *.nlo file belonging to the project");
    browse_row->addWidget(Browse_);
    browse_row->addWidget(
        make_label(this, "lblBrowse", "for the result file from which you want to extract data"), 1);
    layout->addLayout(browse_row);
    lblFilename_ = make_label(this, "lblFilename", "", false);
    lblFilename_->setFrameShape(QFrame::Panel);
    lblFilename_->setFrameShadow(QFrame::Sunken);
    layout->addWidget(lblFilename_);
    layout->addWidget(make_label(this, "lblParams", "Check the parameters you want to convert:"));

    auto* boxes = new QGridLayout;
    const auto& fields = Input_Fields();
    // The boxes are created by field index and placed on screen by the row tables below, so
    // field_[n] belongs to fields[n], Enabled[n] and Ticked[n] wherever it stands in the grid.
    for (int n = 0; n < Input_Field_Count; ++n) {
        field_[n] = new QCheckBox(QString::fromUtf8(fields[n].Caption), this);
        field_[n]->setObjectName(QString::fromLatin1(fields[n].Control));
    }
    // One pass fills one column: c = 1 puts field 4 on top, field 9 below it and "Tracer 2" in the
    // third row. The tracer object names count from 1, so chkTracer_[0] is named chkTracer_1.
    for (int c = 0; c < 5; ++c) {
        boxes->addWidget(field_[kFirstRow[c]], 0, c);
        boxes->addWidget(field_[kSecondRow[c]], 1, c);
        chkTracer_[c] = new QCheckBox(QStringLiteral("Tracer %1").arg(c + 1), this);
        chkTracer_[c]->setObjectName(QStringLiteral("chkTracer_%1").arg(c + 1));
        boxes->addWidget(chkTracer_[c], 2, c);
    }
    layout->addLayout(boxes);

    auto* convert_row = new QHBoxLayout;
    Convert_ = make_button(this, "Convert", "", "Convert Results out of *.nlo to initial input in *.nml");
    Convert_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    convert_row->addWidget(Convert_);
    convert_row->addWidget(make_label(this, "lblConvert", "launch the conversion"), 1);
    Help_ = make_button(this, "Help", "Help", "");
    Exit_ = make_button(this, "Exit", "Exit", "Close Window");
    convert_row->addWidget(Help_);
    convert_row->addWidget(Exit_);
    layout->addLayout(convert_row);

    connect(Browse_, &QPushButton::clicked, this, [this] { guard_event([&] { Browse_Click(); }); });
    connect(Convert_, &QPushButton::clicked, this, [this] { guard_event([&] { Convert_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
    connect(Exit_, &QPushButton::clicked, this, [this] { guard_event([&] { Exit_Click(); }); });
}

// Changes the path and its label together. form() takes the path from file_, not from the label,
// whose text may differ from it; the tooltip shows the full path.
void ConvertInput::show_file(const std::string& file) {
    file_ = file;
    lblFilename_->setText(q(Press_Name_on_Label(file)));
    lblFilename_->setToolTip(q("File to convert: " + file));
}

// Ticks are cleared on disabled boxes too, since a disabled check box keeps its tick and form()
// would report it. Show_Modeless skips this call while the window is visible, so bringing an open
// window to the front keeps the user's ticks.
void ConvertInput::load() {
    core::Center_Window(this);
    const Convert_Input_Form loaded = Load_Convert_Input();
    show_file(loaded.File);
    for (int n = 0; n < Input_Field_Count; ++n) {
        field_[n]->setChecked(false);
        field_[n]->setEnabled(loaded.Enabled[n]);
    }
    for (int t = 0; t < 5; ++t) {
        chkTracer_[t]->setChecked(false);
        chkTracer_[t]->setEnabled(loaded.Tracer_Enabled[t]);
    }
    adjustSize();
}

// Takes a copy of the controls without filtering: a box that is ticked but disabled is reported as
// both, and weighing the two is left to the receiver.
Convert_Input_Form ConvertInput::form() const {
    Convert_Input_Form f;
    f.File = file_;
    for (int n = 0; n < Input_Field_Count; ++n) {
        f.Enabled[n] = field_[n]->isEnabled();
        f.Ticked[n] = field_[n]->isChecked();
    }
    for (int t = 0; t < 5; ++t) {
        f.Tracer_Enabled[t] = chkTracer_[t]->isEnabled();
        f.Tracer[t] = chkTracer_[t]->isChecked();
    }
    return f;
}

void ConvertInput::Browse_Click() {
    ErrorScope err{"ConvertInput", "Browse_Click", Trap::Dialog, "[ConvertInput] Private Sub Browse_Click()"};
    std::int16_t filter = 1;
    const std::string name = Browse_Result_File(err, filter);
    // An empty name means that the dialog was cancelled or failed; the earlier file then stays
    // selected.
    if (name.empty()) return;
    show_file(name);
}

void ConvertInput::Convert_Click() {
    Convert_Input(form());
}

void ConvertInput::Help_Click() {
    ErrorScope err{"ConvertInput", "Help_Click", Trap::Dialog, "[ConvertInput] Private Sub Help_Click()"};
    err.step([&] { hooks().Call_Help(99); });
}

void ConvertInput::Exit_Click() {
    // Only hides the window, as it is not set to delete itself on closing. The next
    // Show_ConvertInput finds it invisible and loads it afresh.
    close();
}

ConvertInput& ConvertInput_Form() {
    // Created on the first call, which must come after the QApplication exists, as for any widget.
    // It is held by pointer and not deleted here, so no widget is destroyed among the statics at
    // program exit.
    static ConvertInput* form = new ConvertInput();
    return *form;
}

void Show_ConvertInput() {
    Show_Modeless(ConvertInput_Form());
}

} // namespace qx::results
