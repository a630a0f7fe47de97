#pragma once
// The cell value dialogs of the cell editor: Specify_One_Real, Specify_Two_values and
// Specify_Three_values (one, two or three values of the cursor cell), and the cell information
// window cell_info. The checks and the storing are plain functions; the dialogs show them.

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;

namespace qx::structure {

// A refused entry: the message (empty: only the beep) and the field (0 to 2) that gets the focus.
struct Value_Refusal {
    std::string text;
    int field = 0;
};

// Checks the `count` (1 to 3) typed values of the cursor cell and, when they pass, stores them in
// Layer_Data, Copied_Cell_Values and Entered_Cell_Values (one value: also the worksheet's copy of a
// boundary dataset). Nothing is stored when one is refused.
std::optional<Value_Refusal> Cell_Values_Store(int count, const std::array<std::string, 3>& texts);

// Zone form: checks the typed values of the current zone as OK does and stores them in its record
// (value 1 also in Entered_Cell_Values and, for one value, Copied_Cell_Values). No cell changes.
std::optional<Value_Refusal> Zone_Values_Store(int count, const std::array<std::string, 3>& texts);
// ">>" of value k (1 to count): refused as OK refuses value k; else value k goes into slot k of every
// cell of the layer whose centre lies in the current zone and in no lower-numbered zone (and into
// the worksheet's copy of a boundary dataset for one value). `progress` gets 0 to 100 per column.
std::optional<Value_Refusal> Zone_Value_Transfer(int count, int k, const std::string& text,
                                                 const std::function<void(int)>& progress = {});
// The zone hint line: "Click >> to transfer the zone value to cells", with the parameter line when
// `with_parameter` and the current zone has a parameter number.
std::string Zone_Hint(bool with_parameter);

// "Current Position (Column, Row) = (" column "," row with its leading blank ")".
std::string Position_Line();

class Specify_Values : public QDialog {
    Q_OBJECT
public:
    // One, two or three values.
    explicit Specify_Values(int count);
    void load();
    // The hint line below the fields.
    void set_label(const std::string& text);
    void OK_Click();
    void Cancel_Click();
    void Help_button_Click();
    void Transfer_Click(int index);
    QLineEdit* ValueEdit(int index) const { return ValueEdit_[static_cast<std::size_t>(index)]; }

protected:
    // Leaving the value field of the one-value dialog with text that cannot be read beeps and keeps
    // the focus there.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int count_;
    std::array<QLabel*, 3> Label_{};
    std::array<QLineEdit*, 3> ValueEdit_{};
    std::array<QPushButton*, 3> Transfer_{};
    QLabel* hint_;
    QProgressBar* Meter_;
    QPushButton* OK_;
    QPushButton* Cancel_;
    QPushButton* Help_button_;
};

// Loads the value dialog for `count` values of the cursor cell, sets its hint line and shows it
// modally; Dialog_Cancelled tells the answer.
void Show_Specify_Values(int count, const std::string& label);
// The value dialog for `count` values of the current zone, with its zone hint; Dialog_Cancelled
// tells the answer.
void Show_Zone_Values(int count);

// ---- Cell information ----

// The twelve fields of the cell information, by field index: the value of each dataset at the
// cursor cell (the edited dataset from Layer_Data), "---" where the dataset has no file.
std::array<std::string, 12> Cell_Info_Texts();
// "Cell position: [column, row]".
std::string Cell_Info_Position();

// The cell information window, filled and shown modally.
void Show_Cell_Info();

} // namespace qx::structure
