#pragma once
// The quick search Modify_cell_value_form ("Search and Modify Cell Values") of a Ctrl click in
// cell editing: one value range searched over the editor's layer, its hits marked in the colour of
// the run and changed by the chosen option.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qx::structure {

// The palette index of the last run's marking colour; every confirmed run advances it (0 to 15).
std::int16_t& Hit_Color_Index();

class Modify_cell_value_form : public QDialog {
    Q_OBJECT
public:
    Modify_cell_value_form();
    // Form_Load: the first value of cell (column, row) in the three boxes, "Display Only", the first
    // entry. A cell outside the grid (0) stands for the cursor cell.
    void load(int column = 0, int row = 0);

    void Browse_Parameter_Click(int index);
    // Command1 index 0 OK, 1 Cancel, 2 Help.
    void Command1_Click(int index);

private:
    void show_cell_value(int slot);

    int column_ = 0, row_ = 0; // the cell whose values the boxes show

    QComboBox* Browse_Parameter_;
    QLineEdit* ValueEdit_[3];
    QRadioButton* LoadOption_[4];
    bool loading_ = false;
};

// Shows the dialog modally with the values of cell (column, row): the clicked cell; 0 for the
// cursor cell.
void Show_Modify_cell_value_form(int column = 0, int row = 0);

} // namespace qx::structure
