#pragma once
// The modal dialog Orientation ("Choose Model Import Parameter") of the model import: horizontal
// layers or vertical cross-sections; for the vertical choice the row and layer counts are
// exchanged. The count boxes are read-only, so the counts stored are those the arrays are read with.

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::results {

class Orientation : public QDialog {
    Q_OBJECT
public:
    Orientation();

    void load(); // Form_Load
    void Horizontal_Click();
    void Vertical_Click();
    void OK_Click();
    void Help_Click();

private:
    QGroupBox *Frame1_, *Frame2_, *Frame3_, *Frame4_;
    QLineEdit *No_Cols_, *No_Rows_, *No_Layers_;
    QRadioButton *Horizontal_, *Vertical_;
    QPushButton *OK_, *Help_;
};

// The one instance (created on first use).
Orientation& Orientation_Form();
// Loads the dialog and shows it modally.
void Show_Orientation();

} // namespace qx::results
