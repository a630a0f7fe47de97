/*
 * Asks how the layers of a model to be imported are stacked and stores the answer in the shared
 * state. load() shows the counts of Model_Header; choosing Vertical swaps rows and layers on
 * screen only. OK_Click then reads the counts back from the boxes into the header and notes the
 * orientation in Data_Status(2, 5). The texts of the boxes are thus the working copy, and the
 * header stays unchanged until OK.
 */
#include "results/qt/orientation.h"

#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::results {

namespace {

// Builds a titled frame around one count and hands the edit box back through box. The box is
// read-only because OK_Click turns its text into header values, so only the program may write it.
QGroupBox* count_frame(QWidget* parent, const char* name, const char* caption, const char* tip,
                       const char* label, const char* box_name, QLineEdit*& box) {
    auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
    frame->setObjectName(QString::fromUtf8(name));
    frame->setToolTip(QString::fromUtf8(tip));
    auto* l = new QLabel(QString::fromUtf8(label), frame);
    box = new QLineEdit(frame);
    box->setObjectName(QString::fromUtf8(box_name));
    box->setReadOnly(true);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(l);
    row->addWidget(box);
    return frame;
}

QString count_text(std::int16_t v) {
    return QString::number(v);
}

} // namespace

Orientation::Orientation() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Orientation"));
    setWindowTitle(QStringLiteral("Choose Model Import Parameter"));
    setModal(true);
    Frame2_ = count_frame(this, "Frame2", "Columns", "Number of columns of the model.", "Number:", "No_Cols",
                          No_Cols_);
    Frame1_ =
        count_frame(this, "Frame1", "Rows", "Number of rows of the model.", "Number:", "No_Rows", No_Rows_);
    Frame3_ = count_frame(this, "Frame3", "Layers", "Number of layers or cross sections.",
                          "Number:", "No_Layers", No_Layers_);
    Frame4_ = new QGroupBox(QStringLiteral("Model Import Orientation"), this);
    Frame4_->setObjectName(QStringLiteral("Frame4"));
    Frame4_->setToolTip(QStringLiteral("Definition of the layer stacking during model development."));
    Horizontal_ = new QRadioButton(QStringLiteral("Horizontal"), Frame4_);
    Horizontal_->setObjectName(QStringLiteral("Horizontal"));
    Horizontal_->setToolTip(
        QStringLiteral("Default value for the model import. Stacking of the layers will be horizontically."));
    Vertical_ = new QRadioButton(QStringLiteral("Vertical"), Frame4_);
    Vertical_->setObjectName(QStringLiteral("Vertical"));
    Vertical_->setToolTip(QStringLiteral("Stacking of the layers will be vertically (cross sections)."));
    auto* options = new QVBoxLayout(Frame4_);
    options->addWidget(Horizontal_);
    options->addWidget(Vertical_);
    OK_ = new QPushButton(QStringLiteral("OK"), this);
    OK_->setObjectName(QStringLiteral("OK"));
    OK_->setToolTip(QStringLiteral("Define model orientation for model import."));
    Help_ = new QPushButton(QStringLiteral("Help"), this);
    Help_->setObjectName(QStringLiteral("Help"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame2_, 0, 0);
    grid->addWidget(Frame1_, 1, 0);
    grid->addWidget(Frame3_, 2, 0);
    grid->addWidget(Frame4_, 0, 1, 2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OK_);
    buttons->addWidget(Help_);
    grid->addLayout(buttons, 2, 1);
    // toggled fires for the button that goes off as well as for the one that goes on; the test of
    // on lets only the newly chosen one act. It also fires on setChecked from code, which
    // Vertical_Click uses to switch back.
    connect(Horizontal_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guard_event([&] { Horizontal_Click(); });
    });
    connect(Vertical_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guard_event([&] { Vertical_Click(); });
    });
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

// Fills the texts and the title itself instead of leaving them to Horizontal_Click:
// setChecked(true) sends no signal if Horizontal is still selected from the last time, and old
// counts would remain.
void Orientation::load() {
    core::Center_Window(this);
    const auto& h = core::state().Model_Header;
    No_Cols_->setText(count_text(h.NCOL));
    No_Rows_->setText(count_text(h.NROW));
    No_Layers_->setText(count_text(h.NLAY));
    Horizontal_->setChecked(true);
    Frame3_->setTitle(QStringLiteral("Layers"));
}

// Shows the header's counts unswapped. As Vertical_Click leaves the header alone, this fully
// undoes its swap.
void Orientation::Horizontal_Click() {
    ErrorScope err{"Orientation", "Horizontal_Click", Trap::Dialog,
                   "[Orientation] Private Sub Horizontal_Click()"};
    err.step([&] {
        const auto& h = core::state().Model_Header;
        Frame3_->setTitle(QStringLiteral("Layers"));
        No_Cols_->setText(count_text(h.NCOL));
        No_Rows_->setText(count_text(h.NROW));
        No_Layers_->setText(count_text(h.NLAY));
    });
}

// Shows the model as cross sections, with the rows taking the part of the layers: 40 rows and 5
// layers appear as 5 rows and 40 cross sections. The columns stay the same.
void Orientation::Vertical_Click() {
    ErrorScope err{"Orientation", "Vertical_Click", Trap::Dialog,
                   "[Orientation] Private Sub Vertical_Click()"};
    err.step([&] {
        const auto& h = core::state().Model_Header;
        // The limit is tested on the rows, since they would become the layers: 80 rows pass, 81
        // are refused.
        if (h.NROW > 80) {
            ui().message_box("Not more than 80 layers or cross sections possible in QX!", MsgButtons::OK,
                             MsgIcon::Information, "Import Model");
            Horizontal_->setChecked(true); // clears Vertical and runs Horizontal_Click
            return;
        }
        Frame3_->setTitle(QStringLiteral("Cross Sections"));
        No_Cols_->setText(count_text(h.NCOL));
        No_Rows_->setText(count_text(h.NLAY));
        No_Layers_->setText(count_text(h.NROW));
    });
}

// Takes the counts from the boxes, so a swap on screen becomes a swap in the header: after
// Vertical with 40 rows and 5 layers, NROW is 5 and NLAY is 40. NCOL needs no writing, as it is
// the same both ways.
void Orientation::OK_Click() {
    ErrorScope err{"Orientation", "OK_Click", Trap::Dialog, "[Orientation] Private Sub OK_Click()"};
    err.step([&] {
        auto& h = core::state().Model_Header;
        // The status entry holds 0 for horizontal and 1 for vertical stacking.
        if (Horizontal_->isChecked()) core::Data_Status(2, 5) = 0;
        if (Vertical_->isChecked()) core::Data_Status(2, 5) = 1;
        h.NROW = to_int16(read_number(No_Rows_->text().toStdString()));
        h.NLAY = to_int16(read_number(No_Layers_->text().toStdString()));
        // Comes last, so that the window closes as accepted only after both counts are stored.
        accept();
    });
}

void Orientation::Help_Click() {
    ErrorScope err{"Orientation", "Help_Click", Trap::Dialog, "[Orientation] Private Sub Help_Click()"};
    err.step([] { hooks().Call_Help(92); });
}

Orientation& Orientation_Form() {
    static Orientation* form = new Orientation;
    return *form;
}

// Loads the window on every call, so each import starts with Horizontal and the current header. No
// result is returned: the caller finds the answer in the header and in Data_Status(2, 5), which
// this window leaves untouched if it is closed without OK.
void Show_Orientation() {
    Orientation& form = Orientation_Form();
    form.load();
    exec_modal(form);
}

} // namespace qx::results
