/*
 * Lets the user pick a result file and parameters and passes them to the functions that write or
 * delete the binary store. load() takes the starting state from Load_Convert_Binary and spreads it
 * over the controls; form() gathers it again for Convert_Click. After a Browse the chosen path
 * lives in the text of Label4_, from which both Convert and Delete read it. The window is a single
 * instance that is reused between showings.
 */
#include "results/qt/convert_binary.h"

#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "results/qt/modeless_window.h"
#include "results/result_store.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qx::results {

namespace {

// Object names in the order of Store_Parameters() and of the Parameter array. The three are joined
// by index alone, so a change of order in one has to be made in the others.
const char* const kParameterNames[9] = {"chkTemp", "chkPress", "chkPor", "chkPerm", "chkDens",
                                        "chkHead", "chkVx",    "chkVy",  "chkVz"};

} // namespace

// Builds the controls with fixed texts; the file and the ticks come later from load(). The dialog
// has no parent, but it owns the widgets created here, so Qt deletes them with it.
ConvertBinary::ConvertBinary() : QDialog(nullptr) {
    setObjectName(QStringLiteral("ConvertBinary"));
    setWindowTitle(QStringLiteral("Convert Data to Binary"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* Label1 = new QLabel(
        QStringLiteral("You may convert data from a *.nlo result file to a binary format to provide"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* Label2 = new QLabel(
        QStringLiteral("a faster visualization in the Result Viewer. Convert data from file:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label4_ = new QLabel(QStringLiteral("Filename"), this);
    Label4_->setObjectName(QStringLiteral("Label4"));
    Label4_->setFrameShape(QFrame::Panel);
    Label4_->setFrameShadow(QFrame::Sunken);
    auto* Label3 = new QLabel(QStringLiteral("Check the parameters you want to convert:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label4_);
    layout->addWidget(Label3);

    auto* boxes = new QGridLayout;
    const auto& parameters = Store_Parameters();
    for (int n = 0; n < 9; ++n) {
        parameter_[n] = new QCheckBox(QString::fromUtf8(parameters[n].Caption), this);
        parameter_[n]->setObjectName(QString::fromLatin1(kParameterNames[n]));
        // Five boxes go in the first row and four in the second: n = 4 lands at row 0, column 4,
        // and n = 7 at row 1, column 2.
        boxes->addWidget(parameter_[n], n < 5 ? 0 : 1, n < 5 ? n : n - 5);
    }
    layout->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    Convert_ = make_button(this, "Convert", "", "Convert Results out of *.nlo ASCII to Binary");
    Convert_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    Exit_ = make_button(this, "Exit", "Exit", "Close Window");
    Browse_ = make_button(this, "Browse", "Browse", "Browse for other *.nlo file belonging to the project");
    Delete_ = make_button(this, "Delete", "Delete", "Delete a binary data file");
    Help_ = make_button(this, "Help", "Help", "");
    for (QPushButton* b : {Convert_, Exit_, Browse_, Delete_, Help_})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The tracer boxes sit in a widget of their own so that the whole row can be hidden at once.
    // Each box is hidden as well, because load() decides on them one by one.
    tracer_row_ = new QWidget(this);
    auto* tracers = new QHBoxLayout(tracer_row_);
    tracers->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        Check_[i] = new QCheckBox(QStringLiteral("Tracer %1").arg(i + 1), tracer_row_);
        Check_[i]->setObjectName(QStringLiteral("Check_%1").arg(i + 1));
        Check_[i]->setVisible(false);
        tracers->addWidget(Check_[i]);
    }
    tracers->addStretch();
    layout->addWidget(tracer_row_);
    tracer_row_->setVisible(false);

    // The clicks run inside guard_event because Qt does not support exceptions that leave a slot.
    connect(Convert_, &QPushButton::clicked, this, [this] { guard_event([&] { Convert_Click(); }); });
    connect(Exit_, &QPushButton::clicked, this, [this] { guard_event([&] { Exit_Click(); }); });
    connect(Browse_, &QPushButton::clicked, this, [this] { guard_event([&] { Browse_Click(); }); });
    connect(Delete_, &QPushButton::clicked, this, [this] { guard_event([&] { Delete_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

void ConvertBinary::load() {
    core::Center_Window(this);
    // Kept as a member because form() needs Tracer_Shown again when the user converts.
    loaded_ = Load_Convert_Binary();
    Label4_->setText(q(loaded_.File));
    Label4_->setToolTip(q("File to convert: " + loaded_.File));
    for (int n = 0; n < 9; ++n)
        parameter_[n]->setChecked(loaded_.Parameter[n]);
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        // Visibility is set both ways, so a tracer box shown by an earlier load disappears when it
        // is no longer wanted.
        Check_[i]->setVisible(loaded_.Tracer_Shown[i]);
        Check_[i]->setChecked(loaded_.Tracer[i]);
        any = any || loaded_.Tracer_Shown[i];
    }
    // The row of tracer boxes shows only when a tracer is active.
    tracer_row_->setVisible(any);
    // Comes after the visibility changes, so that the window size suits the boxes now shown.
    adjustSize();
}

// The file is read from the label, so Label4_ must hold the full path and never a shortened form.
Convert_Binary_Form ConvertBinary::form() const {
    Convert_Binary_Form f;
    f.File = Label4_->text().toStdString();
    for (int n = 0; n < 9; ++n)
        f.Parameter[n] = parameter_[n]->isChecked();
    // Taken from the loaded state and not from isVisible(), which is also false in Qt for a child
    // whose window is hidden.
    f.Tracer_Shown = loaded_.Tracer_Shown;
    for (int i = 0; i < 5; ++i)
        f.Tracer[i] = Check_[i]->isChecked();
    return f;
}

// Changes the file alone. The parameter ticks and the tracer boxes stay as they were for the
// previous file.
void ConvertBinary::Browse_Click() {
    ErrorScope err{"ConvertBinary", "Browse", Trap::Next};
    std::string name, title;
    // Starts as false, so a dialog call that fails before setting it ends like a cancel and keeps
    // the old file.
    bool chosen = false;
    std::int16_t filter = 1;
    err.step([&] {
        core::Show_Open_Dialog(name, title, "nlo", "Open *.nlo Result File",
                               "Result Viewer Data File (*.nlo)|*.nlo", chosen, filter);
    });
    if (!chosen) return;
    Label4_->setText(q(name));
    Label4_->setToolTip(q("File to convert: " + name));
}

void ConvertBinary::Convert_Click() {
    Convert_Binary(form());
}

// Passes the path of the result file, not that of the store; finding the store is left to
// Delete_Binary_Store.
void ConvertBinary::Delete_Click() {
    Delete_Binary_Store(Label4_->text().toStdString());
}

void ConvertBinary::Exit_Click() {
    close();
}

void ConvertBinary::Help_Click() {
    hooks().Call_Help(99);
}

// A static pointer, not a static object, so no widget is destroyed during static destruction, when
// the QApplication may be gone. The pointer is never reset, so nothing may delete the dialog on
// closing.
ConvertBinary& ConvertBinary_Form() {
    static ConvertBinary* form = new ConvertBinary();
    return *form;
}

void Show_ConvertBinary() {
    Show_Modeless(ConvertBinary_Form());
}

} // namespace qx::results
