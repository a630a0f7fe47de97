#pragma once
// The modal dialog `DHfluids` of the Debye-Hückel fluid editor: the controls over the window-free
// editor, the element table over its row store, the species pick list beside the Species cell.

#include "chemdb/dh_fluid_editor.h"
#include "platform/qt/row_store.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qx {
class UnboundTable;
}

namespace qx::chemdb {

class DhFluidsDialog : public QDialog {
    Q_OBJECT
public:
    explicit DhFluidsDialog(QWidget* parent = nullptr);

    void load(); // Form_Load
    Dh_Fluid_Editor& editor() { return editor_; }
    RowStore& store() { return store_; }
    UnboundTable* table() const { return TDBGrid1_; }
    QListWidget* pick_list() const { return List1_; }

    // The pick list opened beside the current Species cell of `row`.
    void open_pick_list(int row);
    // The chosen pick-list line goes into the pick list's row.
    void List1_DblClick();
    void delete_row(int row);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void to_store();   // editor rows -> store and table
    void from_store(); // store -> editor rows
    void show_texts();
    void take_texts();
    void txtSolNo_Change();
    void cmdAdd_Click();
    void cmdDefault_Click();
    void cmdSave_Click();

    Dh_Fluid_Editor editor_;
    RowStore store_{4};
    std::vector<std::int16_t> picked_; // the index each row was picked with
    int pick_row_ = -1;
    bool in_switch_ = false;

    QLineEdit *txtSolNo_, *txtTitle_, *txtpH_, *txtpe_, *txtDens_, *txtTemp_;
    QComboBox *cboUnits_, *cboCharge_;
    UnboundTable* TDBGrid1_;
    QListWidget* List1_;
};

} // namespace qx::chemdb
