#pragma once
// The modeless window ConvertFormula ("Convert TERVAN results with Formula"): the result file, the
// formula, the dataset type of the "-Calc.vtk" file, Browse, Convert, Help and Exit.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::results {

class ConvertFormula : public QDialog {
    Q_OBJECT
public:
    ConvertFormula();

    void load(); // Form_Load
    void cmdBrowse_Click();
    void cmdConvert_Click();
    void cmdHelp_Click();
    void cmdExit_Click();

    const std::string& file() const { return file_; }

private:
    std::string file_;
    QLabel* lblFilename_;
    QLineEdit* txtFormula_;
    QRadioButton *optTypeStrPoints_, *optTypeRectGrid_;
};

// Press_Name_on_Label of this window: a name of up to 50 characters as it is; a longer one as its
// first 45 characters, "... ", " ..." and its last 45.
std::string Formula_Name_on_Label(const std::string& sName);

// The text of Help.
std::string Formula_Help_Text();

// The one instance (created on first use).
ConvertFormula& ConvertFormula_Form();
// Loads the window unless it is open, and shows it modeless.
void Show_ConvertFormula();

} // namespace qx::results
