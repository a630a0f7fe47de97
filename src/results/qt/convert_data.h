#pragma once
// The modeless dialog ConvertData ("Convert Data to ASCII"): a Result Viewer data file (".DAT",
// "IRGRID") turned into an ASCII array file for the array browser's Load.

#include "results/irgrid_ascii.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qx::results {

class ConvertData : public QDialog {
    Q_OBJECT
public:
    ConvertData();

    void load(); // Form_Load
    void Open_Click();
    void Convert_Click();
    void OK_Click();
    void Help_Click();

    const Irgrid_Data& data() const { return data_; }

private:
    Irgrid_Data data_;
    QLineEdit* File_;
    QPushButton *Open_, *Convert_, *OK_, *Help_;
};

// The one instance (created on first use).
ConvertData& ConvertData_Form();
// Loads the dialog unless it is open, and shows it modeless.
void Show_ConvertData();

} // namespace qx::results
