/*
 * Lets the user pick one parameter key out of a file in a dialog. The constructor reads the file
 * and fills the list, List1_Click copies the current entry into the read-only box, and
 * Select_Click hands the text of that box to the caller through the global Other_Key. The caller
 * reads Other_Key after the dialog has ended.
 */
#include "viewers/qt/other_window.h"

#include "core/services/qt/center_window.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/text_units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::viewers {

std::string Other_Key;

Other::Other(const std::string& file, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Other"));
    setWindowTitle(QStringLiteral("Available Parameter"));
    auto* column = new QVBoxLayout(this);
    auto* actual = new QLabel(QStringLiteral("Parameter from Tervan In/Output files"), this);
    actual->setObjectName(QStringLiteral("Actual"));
    column->addWidget(actual);
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    column->addWidget(List1_);
    SelectedParameter_ = new QLineEdit(this);
    SelectedParameter_->setObjectName(QStringLiteral("SelectedParameter"));
    SelectedParameter_->setReadOnly(true);
    column->addWidget(SelectedParameter_);
    auto* row = new QHBoxLayout;
    Select_ = new QPushButton(QStringLiteral("Select"), this);
    Select_->setObjectName(QStringLiteral("Select"));
    Select_->setToolTip(QStringLiteral("Select parameter from data file"));
    Cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_->setObjectName(QStringLiteral("Cancel"));
    Cancel_->setToolTip(QStringLiteral("Quit without selecting"));
    Select_->setAutoDefault(false);
    Cancel_->setAutoDefault(false);
    row->addWidget(Select_);
    row->addWidget(Cancel_);
    column->addLayout(row);
    connect(List1_, &QListWidget::itemClicked, this, [this] { guard_event([&] { List1_Click(); }); });
    // Covers moving through the list with the keyboard; itemClicked above also reports a click on
    // the row that is already current.
    connect(List1_, &QListWidget::currentRowChanged, this, [this] { guard_event([&] { List1_Click(); }); });
    connect(Select_, &QPushButton::clicked, this, [this] { guard_event([&] { Select_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    // Escape answers Cancel (QDialog::reject).

    ErrorScope err{"Other", "Form_Load", Trap::Dialog, "[Other] Private Sub Form_Load()"};
    err.step([&] { core::Center_Window(this); });
    err.step([&] {
        const std::string text = read_whole_file(file);
        for (const std::string& k : Other_Keys(text))
            List1_->addItem(QString::fromStdString(k));
    });
}

void Other::List1_Click() {
    // There is no current item while the list is empty, and the box then keeps its text.
    if (QListWidgetItem* item = List1_->currentItem()) SelectedParameter_->setText(item->text());
}

// With nothing chosen the box is empty and so is the key returned.
void Other::Select_Click() {
    Other_Key = SelectedParameter_->text().toStdString();
    accept();
}

// Other_Key is not changed here, so after Cancel the caller finds the key of the last selection.
void Other::Cancel_Click() {
    reject();
}

} // namespace qx::viewers
