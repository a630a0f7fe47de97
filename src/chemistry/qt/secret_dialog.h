#pragma once
// The modal dialog "Calculating Options for the Chemical Module" of the chemical module's options.

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QGroupBox;

namespace qx::chemistry {

class Secret : public QDialog {
    Q_OBJECT
public:
    explicit Secret(QWidget* parent = nullptr);
    void load(); // Form_Load

private:
    void chkNOCHEM_Click();
    void Validate(int i);
    void OK_Click();

    QCheckBox* chkNOCHEM_ = nullptr;
    QGroupBox* frmNOCHEM_ = nullptr;
    std::array<QLineEdit*, 5> field_{};
};

// Loads the dialog and shows it modally.
void Show_Secret(QWidget* parent);

} // namespace qx::chemistry
