#pragma once
// The modal dialog `React_Kin` of the kinetic reaction editor: one row per active mineral, its
// fifteen rate parameters in their columns' forms; OK rewrites their lines of "kinetik.dat".

#include "chemdb/kinetic_parameters.h"
#include "platform/qt/row_store.h"

#include <QDialog>

namespace qx {
class UnboundTable;
}

namespace qx::chemdb {

class ReactKinDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReactKinDialog(QWidget* parent = nullptr);

    void load(); // Form_Load
    RowStore& store() { return store_; }
    UnboundTable* table() const { return TDBGrid1_; }
    std::vector<Kinetic_Row> rows() const;

private:
    void cmdOK_Click();

    RowStore store_{16};
    UnboundTable* TDBGrid1_;
};

} // namespace qx::chemdb
