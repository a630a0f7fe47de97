/*
 * Moves minerals between a catalogue list and a current list, with both list widgets only
 * mirroring the record in_. load reads the record and fills the lists; Add and Remove change the
 * record first and the widget after it, and Save hands the whole record over. One dialog object is
 * kept between calls, so Edit can end the modal run while the lists stay in memory, and a later
 * show with load false continues where the user left off.
 */
#include "chemistry/qt/mineral_individual_dialog.h"

#include "core/state/state.h"
#include "platform/guard.h"
#include "platform/qt/modal.h"
#include "settings/qt/widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qx::chemistry {

namespace {

using settings::make_button;

// The one instance, owned by the window it was opened over (none in tests: kept to the end).
QPointer<MineralIndividualDialog>& instance() {
    // QPointer becomes null by itself when the parent window deletes the dialog, so the next show
    // builds a new one instead of using a dangling pointer.
    static QPointer<MineralIndividualDialog> dialog;
    return dialog;
}

} // namespace

MineralIndividualDialog::MineralIndividualDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("MineralIndividual");
    setWindowTitle("Mineral distribution individually defined");
    auto* available = new QGroupBox("Available Minerals", this);
    available->setObjectName("Available");
    List1_ = new QListWidget(available);
    List1_->setObjectName("List1");
    (new QVBoxLayout(available))->addWidget(List1_);
    auto* actual = new QGroupBox("Current Minerals", this);
    actual->setObjectName("Actual");
    List2_ = new QListWidget(actual);
    List2_->setObjectName("List2");
    (new QVBoxLayout(actual))->addWidget(List2_);

    Add_ = make_button(this, "Add", ">>");
    Remove_ = make_button(this, "Remove", "<<");
    Edit_ = make_button(this, "Edit", "Edit");
    EditMineral_ = new QLineEdit(this);
    EditMineral_->setObjectName("EditMineral");
    EditMineral_->setReadOnly(true);
    QPushButton* save = make_button(this, "Save", "Save");
    QPushButton* cancel = make_button(this, "Cancel", "Cancel");

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(Add_);
    middle->addWidget(Remove_);
    middle->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(available, 1);
    lists->addLayout(middle);
    lists->addWidget(actual, 1);
    auto* edit = new QHBoxLayout;
    edit->addWidget(EditMineral_, 1);
    edit->addWidget(Edit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(edit);
    layout->addLayout(buttons);
    resize(520, 400);

    // currentRowChanged also fires for keyboard moves and for changes made by code, which is why
    // the fills below block signals.
    connect(List1_, &QListWidget::currentRowChanged, this, [this] { guard_event([&] { List1_Click(); }); });
    connect(List2_, &QListWidget::currentRowChanged, this, [this] { guard_event([&] { List2_Click(); }); });
    connect(Add_, &QPushButton::clicked, this, [this] { guard_event([&] { Add_Click(); }); });
    connect(Remove_, &QPushButton::clicked, this, [this] { guard_event([&] { Remove_Click(); }); });
    connect(Edit_, &QPushButton::clicked, this, [this] { guard_event([&] { Edit_Click(); }); });
    connect(save, &QPushButton::clicked, this, [this] { guard_event([&] { Save_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
}

void MineralIndividualDialog::load() {
    in_ = Load_Mineral_Individual();
    {
        // Without the blocker, clearing and refilling could run List1_Click on a half-built list.
        const QSignalBlocker block(List1_);
        List1_->clear();
        for (const std::string& n : in_.catalogue)
            List1_->addItem(QString::fromStdString(n));
        List1_->setCurrentRow(-1);
    }
    // Both fills are silent, so no click handler resets the edit field and the buttons; load has
    // to do it itself.
    fill_current();
    EditMineral_->clear();
    Add_->setEnabled(false);
    Remove_->setEnabled(false);
    Edit_->setEnabled(false);
}

// Rebuilds List2_ in the order of in_.current, so that a widget row is also the index passed to
// Remove_Mineral and Prepare_Mineral_Edit. It leaves no row selected and sends no signal, so
// callers must reset the edit field and buttons.
void MineralIndividualDialog::fill_current() {
    const QSignalBlocker block(List2_);
    List2_->clear();
    for (const Current_Mineral& m : in_.current)
        List2_->addItem(QString::fromStdString(m.name));
    List2_->setCurrentRow(-1);
}

void MineralIndividualDialog::List1_Click() {
    Add_->setEnabled(List1_->currentRow() >= 0);
    // Edit works on a row of List2_, so a choice in the other list turns it off.
    Edit_->setEnabled(false);
}

void MineralIndividualDialog::List2_Click() {
    const int row = List2_->currentRow();
    Remove_->setEnabled(row >= 0);
    Edit_->setEnabled(row >= 0);
    // Row -1 means no selection; item(-1) would be null, hence the test before reading its text.
    EditMineral_->setText(row >= 0 ? List2_->item(row)->text() : QString());
}

void MineralIndividualDialog::Add_Click() {
    const int row = List1_->currentRow();
    if (row < 0) return;
    // On false the widget stays as it is, in step with the record.
    if (!Add_Mineral(in_, List1_->item(row)->text().toStdString())) return;
    const QSignalBlocker block(List2_);
    // Appending one item instead of calling fill_current keeps the current row of List2_. Rows and
    // record indexes stay matched as long as Add_Mineral appends at the end too.
    List2_->addItem(List1_->item(row)->text());
}

void MineralIndividualDialog::Remove_Click() {
    const int row = List2_->currentRow();
    if (row < 0) return;
    Remove_Mineral(in_, row);
    fill_current();
    EditMineral_->clear();
    Remove_->setEnabled(false);
    Edit_->setEnabled(false);
}

void MineralIndividualDialog::Edit_Click() {
    const int row = List2_->currentRow();
    if (row < 0) return;
    edit_status_ = Prepare_Mineral_Edit(in_, row, EditMineral_->text().toStdString());
    // An empty status means there is nothing to hand to the editor, so the dialog stays open.
    if (edit_status_.empty()) return;
    done(kEditResult); // hidden, not unloaded: the lists stay for the return from the editor
}

void MineralIndividualDialog::Save_Click() {
    // When saving returns false the dialog stays open with its lists unchanged.
    if (Save_Mineral_Individual(in_)) accept();
}

void MineralIndividualDialog::Cancel_Click() {
    reject();
}

void MineralIndividualDialog::reject() {
    // Clearing the flag here covers each way of rejecting the dialog. Save and Edit end through
    // accept and done, which do not pass here and leave the flag alone.
    core::state().Mineral_Edit_Active = 0;
    QDialog::reject();
}

MineralIndividualDialog* Open_MineralIndividual() {
    return instance().data();
}

std::string Show_MineralIndividual(bool load) {
    auto& dialog = instance();
    if (!dialog) {
        dialog = new MineralIndividualDialog(QApplication::activeWindow());
        // A new dialog has empty lists, so it is loaded even when the caller asked to keep them.
        load = true;
    }
    if (load) dialog->load();
    const int result = exec_modal(*dialog);
    // kEditResult is 2, distinct from QDialog's Rejected (0) and Accepted (1); both of those
    // return an empty text.
    if (result == MineralIndividualDialog::kEditResult) return dialog->edit_status();
    return {};
}

} // namespace qx::chemistry
