#pragma once
// The monitoring-point dialog ObservationList ("Points of Monitoring"): the table of boreholes
// (records 1 to 100 of Observation_Bores) and the hidden page of observed values (Observation_Data),
// both served row by row from the shared tables and edited in place. OK writes the ".pol" file and
// the model file; Cancel and the close box put back the tables the dialog found.

#include "core/state/companion_tables.h"
#include "platform/vb_array.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qx {
class UnboundTable;
}

namespace qx::structure {

class ObservationList : public QDialog {
    Q_OBJECT
public:
    ObservationList();
    // Form_Load: captions by the grid orientation, the ".pol" file read, the option selected.
    void load();

    void OK_Click();
    void Cancel_Click();
    void Help_Click();
    // Page 0 the boreholes, 1 the observations.
    void Clear_Click(int page);
    void Load_Click(int page);
    void Save_Click(int page);
    // A key of a table (Qt key code, Ctrl held or not) at its current row.
    bool Table_KeyDown(int page, int key, bool ctrl);

    UnboundTable* bore_table() const { return TDBGrid1_; }
    UnboundTable* observation_table() const { return TDBGrid2_; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString bore_text(int row, int col) const;
    QString observation_text(int row, int col) const;
    void restore();

    QTabWidget* SSTab1_;
    UnboundTable* TDBGrid1_;
    UnboundTable* TDBGrid2_;
    QRadioButton* Option1_[2];
    // The tables as the dialog found them.
    VbArray<core::Bore_Record, 1> saved_bores_;
    VbArray<core::Observation_Record, 1> saved_data_;
    std::int16_t saved_option_ = 0;
    bool saved_ = false;
};

// Shows the dialog modally; Dialog_Cancelled tells whether it was confirmed.
void Show_ObservationList();

} // namespace qx::structure
