#pragma once
// The model information dialog ("Model Information"): the model's title, a summary of the grid and
// the time set-up, and printing the window.

#include <QDialog>

#include <cstddef>
#include <string>

class QLabel;
class QLineEdit;
class QValidator;
class QPushButton;

namespace qx::structure {

// The summary: the model path, the counts of rows, columns, layers and periods, the flow type and the
// time unit, each line ended by CR LF.
std::string Model_Information_Summary();

// The title as the box shows it: the description without its trailing blanks.
std::string Model_Information_Title();

// How many characters of `title` (trailing blanks aside) do not fit into the description's 132
// once the orientation's prefix is put in front, counted as the model file stores them
// (Windows-1252); 0 when it fits. Raises 5 for a character the file cannot store.
std::size_t Model_Information_Overflow(const std::string& title);

// Why OK cannot save `title`: a changed title that does not fit, or holds a character the file
// cannot store. Empty when it can (an unchanged title always can).
std::string Model_Information_Refusal(const std::string& title);

// OK's saving: a changed title (compared with the description after padding) becomes the
// description (132 characters) with the orientation's prefix, written at once as the model file's
// INFO DESCRIPTION, and BAS1 cleared; then, changed or not, the edited mark and the whole model
// file. A title that Model_Information_Refusal refuses raises its text as a Refusal, nothing
// changed: a title is never cut. A write that fails raises its own error (naming the file, or
// saying the folder is no longer the model's); when the title could not be written the description
// stays as it was.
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
    QValidator* title_fit_;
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
