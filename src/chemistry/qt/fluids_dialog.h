#pragma once
// The modal dialog `Fluids` of the six fluid compositions: one page per solution with its texts,
// unit and charge boxes and its element table; OK saves all six, Load reads a composition file or
// a PHRQPITZ input file.

#include "chemistry/fluid_input.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace qx {
class UnboundTable;
}

namespace qx::chemistry {

class Fluids : public QDialog {
    Q_OBJECT
public:
    explicit Fluids(QWidget* parent = nullptr);

    void load(); // Form_Load
    Fluid_Input& input() { return in_; }
    int Current_Solution() const { return Current_Solution_; }
    UnboundTable* grid(int s) const { return TDBGrid_[static_cast<std::size_t>(s)]; }

    // Redraws the grid of the current solution.
    void Grid_Refresh();
    // Commits a pending cell edit of every grid.
    void Grid_Update();
    void FluidsSave_Click();
    void FluidsLoad_Click();
    void FluidsHelp_Click();

private:
    void to_controls();
    void from_controls();
    void Composition_Change(int page);
    void Units_Change(int k);
    void Units_Click(int k, int item);

    Fluid_Input in_;
    int Current_Solution_ = 0;
    QTabWidget* Composition_;
    std::array<QLineEdit*, 6> Description_{}, Temperature_{}, Density_{}, pH_{}, pe_{};
    std::array<QComboBox*, 6> Units_{}, Charge_{};
    std::array<UnboundTable*, 6> TDBGrid_{};
};

// Loads and shows the dialog; returns when it closes.
void Show_Fluids();

// The open dialog while it is shown (tests drive it), else nullptr.
Fluids* Open_Fluids();

} // namespace qx::chemistry
