#pragma once
// The array import Matrix_Load ("Load Array"): reads an ASCII array or a "DSAA" grid file and
// combines it, from a start cell on, with the slot the array browser shows.

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::structure {

// 0 ASCII array, 1 grid file: set by the file dialog's filter, kept for the run.
std::int16_t& Load_File_Type();

class Matrix_Load : public QDialog {
    Q_OBJECT
public:
    Matrix_Load();
    void load();

    void LoadMatrixOpenFile_Click();
    void OK_Click();
    void Cancel_Click();
    void Help_Click();

private:
    QLineEdit* Text1_;
    QPushButton* LoadMatrixOpenFile_;
    QLineEdit* StartCol_;
    QLineEdit* StartRow_;
    std::array<QRadioButton*, 5> LoadOption_{};
    QLabel* Label1_;
    QPushButton* OK_;
    QPushButton* Cancel_;
    QPushButton* Help_;
};

// Opens the import modally over the browser.
void Show_Matrix_Load();

} // namespace qx::structure
