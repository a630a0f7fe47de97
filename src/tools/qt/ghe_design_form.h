#pragma once
// The exchanger design dialog Ground_Heat_Exchanger ("Ground Heat Exchanger / Grid Generator"):
// the design values of a coaxial ground heat exchanger, their character filter, loading a design
// file, and OK, which generates the exchanger model's grid.

#include "tools/ghe_design.h"

#include <QDialog>

#include <map>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::tools {

class Ground_Heat_Exchanger : public QDialog {
    Q_OBJECT
public:
    Ground_Heat_Exchanger();

    // Form_Load: the fields' defaults; the model dimension dialog is put away.
    void load();

    // Looks at the last character of sInput: a character that is no digit, "+", "-", ".", "E" or
    // "e" beeps and clears Valid_Input.
    void Input_Control(const QString& sInput);

    void OptAperiodical_Click();
    void optPeriodical_Click();
    void cmdLoad_Click();
    void cmdOK_Click();
    void cmdQuit_Click();

    // The field of that name ("txtLength").
    QLineEdit* field(const std::string& name) const;
    // The texts of the fields and options.
    Ghe_Design_Texts texts() const;

    // Left without generating (Cancel, Escape, closing): the operation mode that the options set
    // meanwhile is put back, so nothing of the design stays.
    void reject() override;

private:
    // The change handler of a filtered field.
    void filter(QLineEdit* box);
    void set_periodical_enabled(bool on);

    std::map<std::string, QLineEdit*> fields_;
    std::int16_t Valid_Input = -1;
    // The periods the operation periods dialog kept for this design, and the operation mode cell
    // as it stood when the window loaded (a Cancel puts it back).
    std::optional<Ghe_Kept_Periods> kept_periods_;
    std::int16_t loaded_mode_ = 0;
    QRadioButton *optInner_, *optOuter_, *optPeriodical_, *OptAperiodical_;
    QLabel* periodical_captions_[6];
    QPushButton *cmdOK_, *cmdLoad_, *cmdQuit_;
};

// The one design dialog of the run.
Ground_Heat_Exchanger& Ground_Heat_Exchanger_Form();

// Loads the design dialog and shows it modally (from the model dimension dialog's exchanger option).
void Show_Ground_Heat_Exchanger();

} // namespace qx::tools
