#pragma once
// The affected-volume window CalcArea ("Calculate affected volume"), modeless, one instance: the
// temperature or first-tracer array of the model's result file measured against the midpoint of
// its range.

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace qx::viewers {

class CalcArea : public QDialog {
    Q_OBJECT
public:
    CalcArea();
    ~CalcArea() override;

    void cmdCalculate_Click();
    void cmdExit_Click();

    QRadioButton* optParam(int index) const { return optParam_[index]; }
    QLabel* lblResult() const { return lblResult_; }

protected:
    void closeEvent(QCloseEvent* event) override;
public:
    // Escape does nothing: the window ends by its Exit button or its close box, which unload it
    // (a dialog's Escape would only hide the one instance).
    void reject() override {}

private:
    QRadioButton* optParam_[2] = {nullptr, nullptr};
    QPushButton* cmdCalculate_ = nullptr;
    QLabel* lblResult_ = nullptr;
};

// The one instance, created when first asked for; closing the window unloads it.
CalcArea& CalcArea_Form();
void Show_CalcArea();
void Unload_CalcArea();

} // namespace qx::viewers
