#pragma once
// The time-dependent data dialog Transient_data ("Time Dependent Data"): which stress periods of the
// edited dataset have data of their own and which of those are used, the copy of one period's data
// to another (CopyTransientData, "Copy Data"), and the choice of a period to edit.

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qx::structure {

// ---- The work without the window (flags in Period_Data_Flags and Period_Use_Flags) ----

inline constexpr char kFirstPeriodUsed[] = "The data of the first stress period must always be used!";

// A click or Space on the "Use" cell of period p. False when it was refused (after the beep and,
// for period 1, the message); true when the flag was switched.
bool Period_Use_Toggle(int p);

// Edit Data on period p: its data become its own and used, it is the editor's period, the flags
// are written.
void Period_Edit_Data(int p);

// The question before a copy onto period `target`, which has data of its own.
std::string Period_Overwrite_Question(int target);

// The copy of Copy_From_Period onto Copy_To_Period once confirmed: the data and zones of every
// dataset of the parameter, then the target's flags (data -1; an unused period stays unused, one
// without data becomes "present, not used"), and the flags are written so that the file says what
// the table shows.
void Period_Copy_Apply();

// Leave Editor: the flags are written, the result is 4, then every use flag is cleared.
void Period_Leave_Editor();

// A refused entry of the copy dialog: its message and the box (0 or 1) that gets the focus.
struct Copy_Period_Refusal {
    std::string text;
    int box = 0;
};

// OK of the copy dialog: checks the source and then the target text; when both pass, stores them
// in Copy_From_Period and Copy_To_Period.
std::optional<Copy_Period_Refusal> Copy_Periods_Store(const std::array<std::string, 2>& texts);

// The periods of a copy (shared with the copy dialog).
struct Copy_Periods {
    std::int16_t Copy_From_Period = 0, Copy_To_Period = 0;
};
Copy_Periods& copy_periods();

// ---- The windows ----

class CopyTransientData : public QDialog {
    Q_OBJECT
public:
    CopyTransientData();
    void load();
    void OK_Click();
    void Cancel_Click();
    void Help_button_Click();

private:
    std::array<QLineEdit*, 2> ValueEdit_{};
};

class Transient_data : public QDialog {
    Q_OBJECT
public:
    Transient_data();
    void load();
    // Shows every row again from the flags.
    void refresh();
    // A click or Space on a cell (row r shows period r + 1; column 0 Period, 1 Data, 2 Use).
    void TDBGrid1_Toggle(int row, int column);
    void Edit_data_Click();
    void copy_button_Click();
    void OK_Click();
    void Cancel_Click();
    void Help_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int current_period() const;
    QTableWidget* TDBGrid1_ = nullptr;
    QLabel* Label1_ = nullptr;
};

Transient_data& Transient_data_Form();
CopyTransientData& CopyTransientData_Form();

// Opens the dialog modally for the edited dataset; Period_Dialog_Result tells how it ended.
void Show_Transient_data();

} // namespace qx::structure
