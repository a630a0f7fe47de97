#pragma once
// The permeability estimator `PermEstimator`: a modeless window over the zone table, one row per
// property zone; its options choose a formula, "&Estimate" fills the estimated permeability,
// "&Transfer" writes it into ".mco", "&Load"/"&Save" read and write ".pes" and ".prz".

#include "tools/perm_table.h"

#include <QDialog>

#include <cstdint>

class QRadioButton;

namespace qx {
class UnboundTable;
}

namespace qx::tools {

class PermEstimator : public QDialog {
    Q_OBJECT
public:
    explicit PermEstimator(QWidget* parent = nullptr);

    void load(); // Form_Load
    Perm_Table& table() { return UserData_; }
    UnboundTable* grid() const { return TDBGrid1_; }
    bool data_changed() const { return Data_Changed_ != 0; }
    bool all_zones_selected() const { return All_Zones_Selected_ != 0; }

    // Exchanged with the particle-size window.
    std::int16_t Distribution_Defined() const { return Distribution_Defined_; }
    void set_Distribution_Defined(std::int16_t v) { Distribution_Defined_ = v; }
    int current_row() const;
    int current_col() const;
    void set_current(int row, int col);

    void optMethod_Click(int Index);
    void cmdEstimate_Click();
    void cmdTransfer_Click();
    void cmdLoad_Click();
    void cmdSave_Click();
    void cmdExit_Click();
    void cmdHelp_Click();
    void TDBGrid1_Click();
    void TDBGrid1_DblClick();
    void TDBGrid1_HeadClick(int ColIndex);
    void TDBGrid1_KeyDown(int KeyCode);
    void TDBGrid1_AfterColEdit(int ColIndex);
    void TDBGrid1_RowColChange(int LastRow, int LastCol);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString display(int row, int col) const;
    void store_typed(int row, int col, const QString& text);
    int selected_option() const;
    // The particle-size window for the current zone; true when a distribution is defined after it.
    bool open_particle_size();
    // One row down, or one up from the last row.
    void step_row();

    Perm_Table UserData_;
    std::int16_t Distribution_Defined_ = 0;
    std::int16_t All_Zones_Selected_ = 0;
    std::int16_t Wrong_Format_ = 0;
    std::int16_t Data_Changed_ = 0;
    bool in_return_ = false;
    int edit_row_ = 0; // the row of the edit that ended last

    UnboundTable* TDBGrid1_;
    QRadioButton* optMethod_[8];
};

// Tools > Permeability Estimator: the one window, loaded and shown, or brought to the front.
void Show_PermEstimator();
// The window once it was created (tests), else nullptr.
PermEstimator* PermEstimator_Window();

} // namespace qx::tools
