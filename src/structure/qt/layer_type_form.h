#pragma once
// The layer options table Layer_Type ("Layer Options", "Cross Section Options" for a grid that is
// not horizontal): per layer its type, thickness, three calculated-or-specified choices and the
// interbed-storage and density marks, over the shared layer table.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qx {
class UnboundTable;
}

namespace qx::structure {

class Layer_Type : public QDialog {
    Q_OBJECT
public:
    Layer_Type();
    void load();

    void OK_Click();
    void Cancel_Click();
    void Help_button_Click();
    void txtNFREE_Change();

    UnboundTable& TDBGrid1() { return *TDBGrid1_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QString cell_text(int row, int col) const;
    void TDBGrid1_BeforeColEdit(int row, int col, int key, bool& cancel);
    void TDBGrid1_AfterColUpdate(int row, int col, const QString& text);
    void TDBGrid1_AfterColEdit(int row, int col);
    void TDBGrid1_HeadClick(int col);
    // Sets the density mark of a layer; switching it on warns about a type other than 0 or 2.
    void set_density(int row, bool on);

    UnboundTable* TDBGrid1_;
    QLabel* lblUnconf_;
    QLineEdit* txtNFREE_;
    QPushButton* OK_;
    QPushButton* Cancel_;
    QPushButton* Help_button_;
};

Layer_Type& Layer_Type_Form();

// Loads the layer options table and shows it modally; Dialog_Cancelled tells the answer.
void Show_Layer_Type();

} // namespace qx::structure
