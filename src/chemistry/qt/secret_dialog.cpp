/*
 * Edits the switch for skipping the chemical module together with its thresholds and the frequency
 * of reaction modeling. The five line edits in field_ keep the order of Chemical_Options::field,
 * and that index ties loading, checking and saving together. load fills the widgets before the
 * dialog is shown, each field is checked when it loses the focus, and OK collects all of them and
 * saves.
 */
#include "chemistry/qt/secret_dialog.h"

#include "chemistry/chemical_options.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/qt/modal.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace qx::chemistry {

namespace {

// Runs the field's check when it loses the focus, whether or not its text changed.
class FocusOut : public QObject {
public:
    FocusOut(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    // Returning false lets the event go on to the line edit, which still needs it for its own
    // focus handling.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) f_();
        return false;
    }

private:
    std::function<void()> f_;
};

} // namespace

Secret::Secret(QWidget* parent) : QDialog(parent) {
    setObjectName("Secret");
    setWindowTitle("Calculating Options for the Chemical Module");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    chkNOCHEM_ = new QCheckBox("Do not call chemical module for every element any time", this);
    chkNOCHEM_->setObjectName("chkNOCHEM");
    top->addWidget(chkNOCHEM_);
    frmNOCHEM_ = new QGroupBox("Thresholds to skip chemical module", this);
    frmNOCHEM_->setObjectName("frmNOCHEM");
    auto* grid = new QGridLayout(frmNOCHEM_);
    static const std::array<const char*, 5> names{"IZV96_Value", "IZV97_Value", "IZV98_Value", "IZV99_Value",
                                                  "IZV100_Value"};
    for (std::size_t i = 0; i < 5; ++i) {
        field_[i] = new QLineEdit(this);
        field_[i]->setObjectName(names[i]);
        field_[i]->setMaximumWidth(60);
        const int k = static_cast<int>(i);
        // The filter is a child of its field and is deleted with it. The index is captured by
        // value, because the loop variable is gone when the focus event arrives.
        field_[i]->installEventFilter(
            new FocusOut(field_[i], [this, k] { guard_event([&] { Validate(k); }); }));
    }
    grid->addWidget(new QLabel("Temperature threshold for a re-calculation \nof the Pitzer coefficients and "
                               "acceptable\nchanges in a cell between consecutive time steps:"),
                    0, 0);
    // Fields 0 and 1 form one number, as do fields 2 and 3: 5 and -3 read as 5*10^-3, which is
    // 0.005.
    grid->addWidget(field_[0], 0, 1);
    grid->addWidget(new QLabel("*10^"), 0, 2);
    grid->addWidget(field_[1], 0, 3);
    grid->addWidget(new QLabel("Threshold for acceptable concentration changes\nchanges in a cell between "
                               "consecutive time steps:"),
                    1, 0);
    grid->addWidget(field_[2], 1, 1);
    grid->addWidget(new QLabel("*10^"), 1, 2);
    grid->addWidget(field_[3], 1, 3);
    // Fields 0 to 3 became children of this group box through its layout, so disabling the box
    // disables them. Field 4 goes into the outer layout and stays usable whether or not the switch
    // is on.
    top->addWidget(frmNOCHEM_);
    auto* freq = new QHBoxLayout;
    freq->addWidget(new QLabel("Frequency of Chemical Reaction Modeling per\nTransport step:"));
    freq->addWidget(field_[4]);
    top->addLayout(freq);
    top->addWidget(
        new QLabel("OTHERWISE LARGE ERRORS IN MODELING RESULTS COULD BE EXPECTED\nPlease be very careful "
                   "using these switches!"));
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setToolTip("Save parameters");
    // Enter triggers OK without moving the focus, so the check of the current field may not have
    // run; the save has to be able to refuse a field itself.
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel_Button");
    cancel->setToolTip("Quit without saving");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(chkNOCHEM_, &QCheckBox::toggled, this, [this] { chkNOCHEM_Click(); });
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Secret::load() {
    ErrorScope err{"Secret", "Form_Load", Trap::Next};
    err.step([&] {
        const Chemical_Options o = Load_Chemical_Options();
        for (std::size_t i = 0; i < 5; ++i)
            field_[i]->setText(QString::fromStdString(o.field[i]));
        chkNOCHEM_->setChecked(o.skip);
        chkNOCHEM_Click(); // also when the box's state did not change
    });
}

void Secret::chkNOCHEM_Click() {
    frmNOCHEM_->setEnabled(chkNOCHEM_->isChecked());
}

// An empty message means the text is accepted. Otherwise the user is told why, and the field gets
// the text from Chemical_Option_Table_Text in place of the typed one. This also runs when the
// whole window loses the focus, not just on a move to another field.
void Secret::Validate(int i) {
    ErrorScope err{"Secret", "IZV_Value_Validate", Trap::Next};
    err.step([&] {
        QLineEdit* f = field_[static_cast<std::size_t>(i)];
        const std::string m = Validate_Chemical_Option(i, f->text().toStdString());
        if (m.empty()) return;
        ui().beep();
        ui().message_box(m, MsgButtons::OK, MsgIcon::Exclamation, "Error");
        f->setText(QString::fromStdString(Chemical_Option_Table_Text(i)));
    });
}

void Secret::OK_Click() {
    ErrorScope err{"Secret", "OK_Click", Trap::Leave};
    err.step([&] {
        Chemical_Options o;
        o.skip = chkNOCHEM_->isChecked();
        for (std::size_t i = 0; i < 5; ++i)
            o.field[i] = field_[i]->text().toStdString();
        // Stays -1 when saving fails without naming a field; the dialog then remains open and the
        // focus does not move. A result of 3, for example, puts the cursor into IZV99_Value.
        int refused = -1;
        if (Save_Chemical_Options(o, &refused))
            accept();
        else if (refused >= 0)
            field_[static_cast<std::size_t>(refused)]->setFocus();
    });
}

void Show_Secret(QWidget* parent) {
    // The caller's window is the parent, and load runs before the modal loop so that the fields
    // are filled when the dialog appears.
    Secret dlg(parent);
    dlg.load();
    exec_modal(dlg);
}

} // namespace qx::chemistry
