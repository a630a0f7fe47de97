#pragma once
// The model dimension dialog Grid_Number ("Model Dimension"): counts and common sizes of the
// columns and rows, the layer count and the orientation of a new grid.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::structure {

class Grid_Number : public QDialog {
    Q_OBJECT
public:
    Grid_Number();

    // Form_Load: run by the opener each time it loads the dialog.
    void load();

    void Horizontal_Click();
    void Vertical_Click();
    void Cylindrical_Click();
    void optGHE_Click();
    void OK_Click();
    void Cancel_Click();
    void Help_Click();

private:
    // The warning of the vertical and cylindrical options, then the layer frame's state.
    void orientation_chosen(QRadioButton* option, int orientation, const char* warning, bool layers_enabled);

    QGroupBox* Frame4_;
    QRadioButton* Horizontal_;
    QRadioButton* Vertical_;
    QRadioButton* Cylindrical_;
    QRadioButton* optGHE_;
    QGroupBox* Frame2_;
    QLineEdit* Number_of_Columns_;
    QLineEdit* Column_size_;
    QGroupBox* Frame1_;
    QLineEdit* Number_of_Rows_;
    QLineEdit* Row_Size_;
    QGroupBox* Frame3_;
    QLabel* Label5_;
    QLineEdit* Number_of_Layers_;
    QPushButton* OK_;
    QPushButton* Cancel_;
    QPushButton* Help_;
};

// The one model dimension dialog of the run.
Grid_Number& Grid_Number_Form();

// Loads the model dimension dialog and shows it modally; Dialog_Cancelled tells the answer.
void Show_Grid_Number();

// Loads the model dimension dialog anew and has Show_Grid_Number show it again once its current
// modal run has ended (the exchanger design dialog's Cancel, which put it away).
void Show_Grid_Number_Again();

} // namespace qx::structure
