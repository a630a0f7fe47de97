#pragma once
// The stress-period dialog Temporal_Discretization ("Time Parameters"): the table of 100 periods,
// the time unit, the flow type, the totals, and loading and saving time parameter files.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qx {
class UnboundTable;
}

namespace qx::structure {

class Temporal_Discretization : public QDialog {
    Q_OBJECT
public:
    Temporal_Discretization();
    void load();

    void OK_Click();
    void Cancel_Button_Click();
    void Help_button_Click();
    void SaveTime_Click();
    void LoadTime_Click();
    void Time_unit_combo_Click();

    UnboundTable& TDBGrid1() { return *TDBGrid1_; }

private:
    QString cell_text(int row, int col) const;
    void TDBGrid1_HeadClick(int col);
    // Recomputes and shows the totals.
    void show_totals();

    UnboundTable* TDBGrid1_;
    QComboBox* Time_unit_combo_;
    QCheckBox* AutoUpdate_;
    QRadioButton* FlowSimulationType_0_;
    QRadioButton* FlowSimulationType_1_;
    QLabel* Label_;
    QPushButton* OK_;
    QPushButton* Cancel_Button_;
    QPushButton* Help_button_;
    QPushButton* SaveTime_;
    QPushButton* LoadTime_;
};

Temporal_Discretization& Temporal_Discretization_Form();

// Loads the stress-period dialog and shows it modally; Dialog_Cancelled tells the answer.
void Show_Temporal_Discretization();

} // namespace qx::structure
