#pragma once
// The modal dialog `Mineral` ("Rock Composition"): the mineral table per property zone over its
// window-free input, the pick list of catalogue minerals beside the name cell.

#include "chemistry/mineral_input.h"

#include <QDialog>

class QListWidget;

namespace qx {
class UnboundTable;
}

namespace qx::chemistry {

class MineralDialog : public QDialog {
    Q_OBJECT
public:
    explicit MineralDialog(QWidget* parent = nullptr);

    void load(); // Form_Load
    Mineral_Input& input() { return in_; }

    // The pick list opened beside the name cell of `row` (the name column's cell button).
    void TDBGrid1_ButtonClick(int row);
    void List1_DblClick();
    void MineralClear_Click();
    void MineralLoad_Click();
    void MineralSave_Click();

private:
    Mineral_Input in_;
    int pick_row_ = -1;
    UnboundTable* TDBGrid1_;
    QListWidget* List1_;
};

// Loads and shows the dialog modally; returns when it closes.
void Show_Mineral();

} // namespace qx::chemistry
