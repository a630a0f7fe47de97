#pragma once
// The search-and-modify dialog TraceCellValue ("Search And Modify"), which edits the trace table,
// and its Search Level dialog Trace_Level ("Search Level").

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qx {
class UnboundTable;
}

namespace qx::structure {

class Trace_Level : public QDialog {
    Q_OBJECT
public:
    Trace_Level();
    // Form_Load: Trace_Level_Cancelled set, the stored levels shown.
    void load();
    void OK_Click();
    void Cancel_Click();
    void Help_Click();

private:
    QLineEdit* Trace_Level_Value_[2];
};

class TraceCellValue : public QDialog {
    Q_OBJECT
public:
    TraceCellValue();
    // Form_Load: Dialog_Cancelled set, the default trace file read, the parameter list filled.
    void load();

    void OK_Click();
    void Cancel_Click();
    void Help_Click();
    void Maps_Click();
    void Trace_load_Click();
    void Trace_save_Click();
    void TDBGrid1_HeadClick(int col);
    void TDBGrid1_ButtonClick(int row);

    UnboundTable* grid() const { return TDBGrid1_; }

private:
    QString cell_text(int row, int col) const;

    // The default trace file when the opening could not read it: OK writes nothing over it.
    std::string unread_;
    UnboundTable* TDBGrid1_;
    QComboBox* Trace_Parameter_;
    QCheckBox* Ignore_Inactive_Cells_;
};

// Shows the search level dialog modally; true when it was confirmed.
bool Show_Trace_Level();
// Shows TraceCellValue modally; Dialog_Cancelled tells whether it was confirmed.
void Show_TraceCellValue();

} // namespace qx::structure
