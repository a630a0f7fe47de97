#pragma once
// The mass-balance boundary window FloWeiPa ("Mass Balance Boundary"), modeless, one instance: the
// table of the model's monitoring points with their "Use" ticks, the parameter, direction and mode
// lists, the import of the ticked cells' monitoring files into ".fwp" and the balance chart.

#include "platform/qt/row_store.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace qx {
class UnboundTable;
}

namespace qx::viewers {

class FloWeiPa : public QDialog {
    Q_OBJECT
public:
    static constexpr int UserDataCols = 10;
    static constexpr int UserDataRows = 100;

    FloWeiPa();
    ~FloWeiPa() override;

    void Form_Load();
    void Grid_Parameters_Load();
    void Set_Graph_Properties();
    void ChParameter_Click(int Index);
    void Import_Click();
    void ViewGraph_Click();
    void Get_Existing_Data();
    void TDBGrid1_HeadClick(int ColIndex);
    void Help_Click();
    void Exit_Click();

    // The table's cells (rows 0 to 99, one per monitoring point). The store keeps what is written
    // as its leading number: "Use" holds -1 (ticked) or 0.
    RowStore UserData{UserDataCols};
    int Boundary_Count = 0;

    UnboundTable* table() const { return TDBGrid1_; }
    QComboBox* ChParameter(int index) const { return ChParameter_[index]; }
    QPushButton* ViewGraph() const { return ViewGraph_; }
    QPushButton* Import() const { return Import_; }
    bool importing() const { return importing_; }
    // A cell as the table shows it.
    QString cell(int row, int col) const;
    bool used(int row) const;

protected:
    void closeEvent(QCloseEvent* event) override;
public:
    // Escape does nothing: the window ends by its Exit button or its close box, which unload it
    // (a dialog's Escape would only hide the one instance).
    void reject() override {}

private:
    UnboundTable* TDBGrid1_ = nullptr;
    QGroupBox* Graph_Prop_ = nullptr;
    QComboBox* ChParameter_[3] = {nullptr, nullptr, nullptr};
    QPushButton* ViewGraph_ = nullptr;
    QPushButton* Import_ = nullptr;
    bool importing_ = false;
    bool close_held_ = false;
};

// The one instance, loaded when first asked for; closing the window unloads it.
FloWeiPa& FloWeiPa_Form();
bool FloWeiPa_Loaded();
void Show_FloWeiPa();
void Unload_FloWeiPa();

} // namespace qx::viewers
