#pragma once
// The continued run ("TERVAN Serialized Run"): a result file ".nlo" of the model becomes the new input
// ".nml"; the old input and result files first move to back-up names with a second extension of the
// user's choice; then the simulator starts in the model folder.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qx::settings {

// The stem of a chosen result file: the path up to the first full stop of its file name, or up to the
// second when a further one follows (".../proj.nlo" gives ".../proj", ".../proj.nlo.1" ".../proj.nlo").
std::string Result_File_Stem(const std::string& path);

// True for a second extension the back-up accepts: letters, digits, "-" and "_", at least one.
bool Valid_Second_Extension(const std::string& ext);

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
