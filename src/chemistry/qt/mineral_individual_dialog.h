#pragma once
// The modal dialog `MineralIndividual` ("Mineral distribution individually defined"): the available
// and current mineral lists over the window-free input. Edit ends the modal run with kEditResult and
// keeps the dialog with its lists; the main window then opens the cell editor and shows the dialog
// again when the editor is left.

#include "chemistry/mineral_individual.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qx::chemistry {

class MineralIndividualDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kEditResult = 2;

    explicit MineralIndividualDialog(QWidget* parent = nullptr);

    void load(); // Form_Load
    Mineral_Individual_Input& input() { return in_; }
    // The status text of the distribution to edit, set by Edit_Click.
    const std::string& edit_status() const { return edit_status_; }

    void List1_Click();
    void List2_Click();
    void Add_Click();
    void Remove_Click();
    void Edit_Click();
    void Save_Click();
    void Cancel_Click();

public slots:
    void reject() override; // Cancel, Escape and the window's close

private:
    void fill_current();

    Mineral_Individual_Input in_;
    std::string edit_status_;
    QListWidget *List1_, *List2_;
    QPushButton *Add_, *Remove_, *Edit_;
    QLineEdit* EditMineral_;
};

// Shows the dialog modally: loaded afresh when `load`, else with its lists as they were. Returns the
// status text for the cell editor when the user chose Edit, else an empty text.
std::string Show_MineralIndividual(bool load);

// The dialog while it exists (tests), else nullptr.
MineralIndividualDialog* Open_MineralIndividual();

} // namespace qx::chemistry
