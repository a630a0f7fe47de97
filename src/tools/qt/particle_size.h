#pragma once
// The particle-size window `ParticleSize`: the size classes of one zone (lower and upper radius,
// share), shown modally by the estimator; OK stores them in the model's ".psd".

#include "platform/qt/row_store.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

namespace qx {
class UnboundTable;
}

namespace qx::tools {

class PermEstimator;

class ParticleSize : public QDialog {
    Q_OBJECT
public:
    explicit ParticleSize(PermEstimator& estimator, QWidget* parent = nullptr);

    // False when the distribution file is there but cannot be read: the trap named it, and the
    // dialog is not shown (its OK would write over the file).
    bool Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void cmdHelp_Click();
    void delete_row(int row);
    RowStore& store() { return store_; }
    UnboundTable* grid() const { return TDBGrid1_; }
    int zone() const { return CurrentZone_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void TDBGrid1_AfterColEdit(int row, int col);
    void TDBGrid1_RowColChange(int LastRow, int LastCol);

    PermEstimator& estimator_;
    RowStore store_{3};
    std::vector<std::string> Zone_Lines_;
    int CurrentZone_ = 1;
    std::int16_t Wrong_Format_ = 0;
    int last_row_ = -1, last_col_ = -1; // the current cell
    UnboundTable* TDBGrid1_;
};

} // namespace qx::tools
