#pragma once
// The modeless dialog ConvertBinary ("Convert Data to Binary"): the result file to convert, the
// parameters to copy into the binary result store beside it, Convert, Browse, Delete, Exit and Help.

#include "results/binary_conversion.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qx::results {

class ConvertBinary : public QDialog {
    Q_OBJECT
public:
    ConvertBinary();

    void load(); // Form_Load
    void Browse_Click();
    void Convert_Click();
    void Delete_Click();
    void Exit_Click();
    void Help_Click();

    // The dialog's state as Convert_Click takes it from the controls.
    Convert_Binary_Form form() const;

private:
    Convert_Binary_Form loaded_;
    QLabel* Label4_;
    std::array<QCheckBox*, 9> parameter_{};
    std::array<QCheckBox*, 5> Check_{};
    QWidget* tracer_row_;
    QPushButton *Convert_, *Exit_, *Browse_, *Delete_, *Help_;
};

// The one instance (created on first use).
ConvertBinary& ConvertBinary_Form();
// Loads the dialog unless it is open, and shows it modeless.
void Show_ConvertBinary();

} // namespace qx::results
