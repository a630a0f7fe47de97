#pragma once
// The environment options dialog "Environment Options": which special cells are drawn and in which
// colour (page "Appearance"), where the grid lies in the world and how large the worksheet is
// (page "Coordinate System"), and how the edited dataset is contoured (page "Contours").

#include "platform/vb_array.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qx {
class UnboundTable;
}

namespace qx::display {

class ContourLevelTable;

// The cell-type rows 0 to 14 (of 0 to 20): one display switch and one colour each. They live for
// the run; the table shows rows 0 to 8, rows 9 to 14 are loaded and written back only.
struct CellTypeRows {
    VbArray<std::int16_t, 1> Cell_Type_Visible{{0, 20}}; // -1 shown, 0 hidden
    VbArray<std::int32_t, 1> Cell_Type_Color{{0, 20}};
    VbArray<std::string, 1> Cell_Type_Name{{0, 20}};
};
CellTypeRows& cell_type_rows();
inline constexpr int kCellTypeRows = 15;
inline constexpr int kCellTypeRowsShown = 9;

// Rows 0 to 14 from the display switches and colours.
void Load_Cell_Type_Rows();
// The fifteen switches (-1 where the row is shown, else 0) and colours from the rows.
void Store_Cell_Type_Rows();

// A coordinate field's value: blanks anywhere ignored, then the numeric prefix ("12abc" 12, "" 0).
// False when the number is too large for single precision.
bool Read_Coordinate_Field(const std::string& text, float& value);

// The colour the colour dialog of the table opens with: the one last chosen in it.
std::int32_t& Last_Chosen_Color();

class Environment_options : public QDialog {
    Q_OBJECT
public:
    explicit Environment_options(QWidget* parent = nullptr);

    // Form_Load: fills the dialog from the shared state.
    void load();

    void OK_Click();
    void Cancel_Click();
    void Help_button_Click();
    void Color_Button_Click(int row);

    QTabWidget* SSTab1 = nullptr;
    UnboundTable* TDBGrid1 = nullptr;
    std::array<QLineEdit*, 7> ValueEdit{};
    QCheckBox* display_zones = nullptr;
    QCheckBox* display_contour_line = nullptr;
    QCheckBox* Contour_fill = nullptr;
    QCheckBox* Contour_Visible = nullptr;
    QCheckBox* Ignore_Inactive_Cells = nullptr;
    QCheckBox* Check1 = nullptr;
    QComboBox* contour_parameter = nullptr;
    ContourLevelTable* TDBGrid2 = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help_button = nullptr;

protected:
    void done(int r) override;

private:
    void show_field(QWidget* field);

    bool contours_offered_ = false;
};

// Shows the dialog modally (created for each opening); true when it was left by a successful OK.
// Closing it by its frame counts as Cancel.
bool Show_Environment_Options();

} // namespace qx::display
