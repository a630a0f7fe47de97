#pragma once
// The simulation type dialog ("Definition of Simulation Type"): the simulated processes, their
// advection schemes, permafrost, multiple porosity, reaction type and chemistry model. Writes line 1
// of ".typ" (the process key) and the process cells of the status table.

#include "core/formats/typ_file.h"
#include "settings/simulation_key.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace qx::settings {

class SimulationType : public QDialog {
    Q_OBJECT
public:
    SimulationType();
    void load();
    void FluidFlowCheck_Click();
    void HeatCheck_Click();
    void TransportCheck_Click();
    void ChemistryCheck_Click();
    void ReactionType_Click(int index);
    void optActivity_Click(int index);
    void SimulationTypeSave_Click();
    void SimulationTypeQuit_Click();
    void SimulationTypeHelp_Click();

    Simulation_Type_Choice choice() const;

private:
    static int selected(const QRadioButton* const* options, int first, int last);

    QCheckBox *FluidFlowCheck_, *HeatCheck_, *TransportCheck_, *ChemistryCheck_;
    QGroupBox *Flow_, *Heat_, *Heat2_, *Transport_, *Flow2_, *Chemical_, *frmActivity_;
    std::array<QRadioButton*, 3> FlowType_{};
    std::array<QRadioButton*, 6> HeatAdvection_{};
    std::array<QRadioButton*, 2> optPermafrost_{};
    std::array<QRadioButton*, 6> TransportAdvection_{};
    std::array<QRadioButton*, 2> optBox_{};
    std::array<QRadioButton*, 3> ReactionType_{};
    std::array<QRadioButton*, 7> optActivity_{};
    QPushButton *SimulationTypeSave_, *SimulationTypeQuit_, *SimulationTypeHelp_;
    core::Typ_File typ_;
    bool typ_complete_ = false;
};

// The dialog, created on first use.
SimulationType& SimulationType_Form();
// Loads the dialog and shows it modally.
void Show_SimulationType();

} // namespace qx::settings
