#pragma once
// The cell size dialog GridSize ("Size of Column and Row") of mesh-size editing, and the column value
// dialog OneValue, which asks for one number of at least 0 for a whole column of a table.

#include <QDialog>

#include <array>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qx::structure {

// ---- GridSize ----

// A refused entry of the cell size dialog: the message, its title and the box (0 to 4) that gets
// the focus.
struct GridSize_Refusal {
    std::string text, title;
    int box = 0;
};

// Checks the five texts (width, height, column, row and layer factor) and, when all pass, stores them
// at the cursor cell and the current layer, recomputes the cell coordinates and takes the new width
// and height for the copy mode. Nothing is stored when one is refused.
std::optional<GridSize_Refusal> GridSize_Store(const std::array<std::string, 5>& texts);

// "Number of Columns =", NCOL, CR, "Number of Rows =", NROW, CR, "Current Position (Column, Row) = (",
// the cursor column, ",", the cursor row and ")".
std::string GridSize_Label();

class GridSize : public QDialog {
    Q_OBJECT
public:
    GridSize();
    void load();
    // The information text (a lone CR breaks its lines).
    void set_label(const std::string& text);
    void OK_Click();
    void Cancel_Click();
    void Help_button_Click();

private:
    QGroupBox* Frame1_;
    QGroupBox* refinement_;
    std::array<QLineEdit*, 5> Grid_size_{};
    QLabel* Label5_;
    QLabel* Label_;
    QPushButton* OK_;
    QPushButton* Cancel_;
    QPushButton* Help_button_;
};

GridSize& GridSize_Form();

// Loads the cell size dialog for the cursor cell, sets its information text and shows it modally.
void Show_GridSize(const std::string& label);

// ---- OneValue ----

class OneValue : public QDialog {
    Q_OBJECT
public:
    OneValue();
    void load();
    // What the opener sets before it shows the dialog.
    void set_texts(const std::string& caption, const std::string& prompt, const std::string& value);
    // The value field's text as it was confirmed.
    std::string text() const;
    void Command1_Click(int Index);

private:
    QLabel* Label1_;
    QLineEdit* Text1_;
    QPushButton* OK_;
    QPushButton* Cancel_;
};

OneValue& OneValue_Form();

// Loads OneValue with its caption, prompt and default text and shows it modally; true when the user
// confirmed a valid value (Dialog_OK false), which is then in OneValue_Value.
bool Show_OneValue(const std::string& caption, const std::string& prompt, const std::string& value);

} // namespace qx::structure
