#pragma once
// The modal dialog `Reaction` ("Specify Reaction Properties"): the equilibrium and kinetic grids of
// the minerals' reaction parameters, the rate law, and the frame of the fluid's charge balance and
// redox option.

#include "chemistry/charge_balance.h"
#include "chemistry/reaction_input.h"

#include <QDialog>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;

namespace qx {
class UnboundTable;
}

namespace qx::chemistry {

class ReactionDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReactionDialog(QWidget* parent = nullptr);

    void load(); // Form_Load
    Reaction_Input& input() { return in_; }

    // The charge-balance frame filled from the database and the fluid file (OK saves it with the
    // minerals).
    void Charge_Balance_Pitzer();
    void Charge_Balance_DH();

    void Charge_Click();
    void TDBGrid1_HeadClick(int col);
    void Clear_Click();
    void Help_Click();
    void OK_Click();

private:
    Charge_Frame frame() const;
    void show_frame(const Charge_Frame& f);
    void refresh();
    // A typed number into field `col` of `grid` (1 or 2) of record `row`; false refuses it.
    bool store_number(int grid, int row, int col, const QString& text);

    Reaction_Input in_;
    int flag_key_ = 0;     // the key that switched a flag cell (0: the mouse)
    bool refused_ = false; // a cell edit was refused since OK last looked
    QTabWidget* SSTab1_;
    UnboundTable *TDBGrid1_, *TDBGrid2_;
    QGroupBox* Frame1_;
    QLabel *Label1_, *Label_Redox_;
    std::array<QRadioButton*, 4> optRateLaw_{};
    QComboBox *Charge_, *Cation_, *Anion_;
    QRadioButton *optPeConst_, *optPeVar_;
};

// Loads and shows the dialog modally; returns when it closes.
void Show_Reaction();

} // namespace qx::chemistry
