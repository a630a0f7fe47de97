#pragma once
// The model information dialog ("Model Information"): the model's title, a summary of the grid and
// the time set-up, and printing the window.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qx::structure {

// The summary: the model path, the counts of rows, columns, layers and periods, the flow type and the
// time unit, each line ended by CR LF.
std::string Model_Information_Summary();

// OK's saving: a changed title becomes the description (132 characters) with the orientation's prefix,
// written at once as the model file's INFO DESCRIPTION, and BAS1 cleared; then, changed or not, the
// edited mark and the whole model file.
void Model_Information_Save(const std::string& title);

class Model_Information : public QDialog {
    Q_OBJECT
public:
    Model_Information();
    void load();
    void OK_Click();
    void Cancel_Click();
    void Print_Click();
    void Help_Click();

private:
    QLineEdit* txtTitle_;
    QLabel* lblSummary_;
    QPushButton* OK_;
    QPushButton* Cancel_;
    QPushButton* Print_;
    QPushButton* Help_;
};

Model_Information& Model_Information_Form();

// Loads the model information dialog and shows it modally.
void Show_Model_Information();

} // namespace qx::structure
