#pragma once
// The modeless window ConvertInput ("Convert Result Data to Initial Input Data"): the result file,
// the fields to store as initial input datasets of the open model, Browse, Convert, Help and Exit.

#include "results/convert_input.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qx::results {

class ConvertInput : public QDialog {
    Q_OBJECT
public:
    ConvertInput();

    void load(); // Form_Load
    void Browse_Click();
    void Convert_Click();
    void Help_Click();
    void Exit_Click();

    // The window's state as Convert_Click takes it from the controls.
    Convert_Input_Form form() const;

private:
    void show_file(const std::string& file);

    std::string file_;
    QLabel* lblFilename_;
    std::array<QCheckBox*, Input_Field_Count> field_{};
    std::array<QCheckBox*, 5> chkTracer_{};
    QPushButton *Browse_, *Convert_, *Help_, *Exit_;
};

// The one instance (created on first use).
ConvertInput& ConvertInput_Form();
// Loads the window unless it is open, and shows it modeless.
void Show_ConvertInput();

} // namespace qx::results
