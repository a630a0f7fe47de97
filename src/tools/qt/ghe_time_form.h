#pragma once
// The operation periods dialog GHE_Time ("Ground Heat Exchanger - Time Parameters") of an
// exchanger model: periodical operation or a table of individual periods, and the total time of
// operation. It keeps them in "ghe.ini", line 27 of ".ghe" and the first stress period.

#include "platform/qt/row_store.h"
#include "tools/ghe_design.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx {
class UnboundTable;
}

namespace qx::tools {

// The operation fields of the design dialog that this dialog reads. Opened from the main window it
// has the design dialog's defaults.
struct Ghe_Time_Design {
    std::string Op_length = "24.0", Rest_length = "24.0", Op_Rate = "2.0", Op_Temp = "10.0";
    std::string Rest_Rate = "0.0", Rest_Temp = "0.0", TotalTime = "10.0";
    bool From_Design = false; // opened by the design dialog's "Aperiodical"
    // Opened from the design dialog: the periods an earlier opening kept, shown in place of the
    // model's "ghe.ini".
    std::optional<Ghe_Kept_Periods> Kept;
};

class GHE_Time : public QDialog {
    Q_OBJECT
public:
    GHE_Time();

    // Form_Load with the design dialog's operation fields.
    void load(const Ghe_Time_Design& design);

    std::int32_t Get_Number_of_Rows(const std::string& sFile);
    void Read_GHE_INI_Data(const std::string& sFile);
    // False when the save failed (reported): every file as it was.
    bool Save_Data();

    void OptAperiodical_Click();
    void optPeriodical_Click();
    void cmdOK_Click();
    void cmdLoad_Click();
    void cmdHelp_Click();
    void cmdQuit_Click();
    void TDBGrid1_AfterColEdit(int row, int ColIndex);
    void TDBGrid1_RowColChange(int LastRow, int LastCol);
    // Deletes a period row (Ctrl+Del on the table).
    void delete_row(int row);

    // Opened from the design dialog, the save writes no file: it keeps the periods here for the
    // design's OK. Empty until such a save.
    const std::optional<Ghe_Kept_Periods>& kept() const { return kept_; }

    UnboundTable& TDBGrid1() { return *TDBGrid1_; }
    RowStore& UserData() { return store_; }
    std::int16_t Wrong_Format = 0;

protected:
    void showEvent(QShowEvent* e) override; // Form_Activate
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* box(const char* name) const;
    void set_periodical_enabled(bool on);
    QString cell_display(int row, int col) const;
    // Takes the header values and the period rows from Ini_Lines (Number_of_Rows + 15 lines).
    void take_ini_lines();

    Ghe_Time_Design design_;
    std::optional<Ghe_Kept_Periods> kept_;
    RowStore store_{3};
    std::vector<std::string> Ini_Lines;
    std::int32_t Number_of_Rows = 0;
    std::int16_t Ini_Found = 0;
    bool returning_ = false;

    UnboundTable* TDBGrid1_;
    QLabel* lblTotalTime_;
    QLineEdit* txtTotalTime_;
    QRadioButton *optPeriodical_, *OptAperiodical_;
    std::vector<QLineEdit*> periodical_fields_;
    std::vector<QLabel*> periodical_captions_;
};

GHE_Time& GHE_Time_Form();

// Loads the operation periods dialog and shows it modally.
void Show_GHE_Time(const Ghe_Time_Design& design);

} // namespace qx::tools
