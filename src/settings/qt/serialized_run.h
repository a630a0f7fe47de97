#pragma once
// The continued run ("TERVAN Serialized Run"): a result file ".nlo" of the model becomes the new input
// ".nml"; the old input and result files first move to back-up names with a second extension of the
// user's choice; then the simulator starts in the model folder.

#include "settings/serialized_run_names.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qx::settings {

class SerializedRun : public QDialog {
    Q_OBJECT
public:
    SerializedRun();
    void load();
    void NLO_old_Load_Click();
    void Rename_Click();
    // Checks the pattern and makes the back-up; true when every move and copy succeeded.
    bool Back_up();
    void Run_Click();
    void Cancel_Click();
    void Help_Click();

    const std::string& Project_Stem() const { return Project_Stem_; }
    bool Backup_Done() const { return Backup_Done_; }

private:
    void reset_pattern();

    QLineEdit *NLO_old_, *new_Names_;
    QPushButton *NLO_old_Load_, *Rename_, *Run_, *Cancel_, *Help_;
    std::string Project_Stem_;
    bool Backup_Done_ = false;
};

SerializedRun& SerializedRun_Form();
void Show_SerializedRun();

} // namespace qx::settings
