#pragma once
// The process coupling dialog ("Process Coupling"): the couplings between the processes, the
// permeability-porosity law with its parameters, the rock coefficients (".typ" lines 2 to 5) and the
// water properties kept constant (section "koppx" of ".izv", flags in the status table).

#include "core/formats/typ_file.h"
#include "settings/coupling_coefficients.h"

#include <QDialog>

#include <array>
#include <map>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::settings {

class Coupling : public QDialog {
    Q_OBJECT
public:
    Coupling();
    void load();
    void CompleteCheck_Click();
    void FlowChemistryCheck_Click();
    void HeatConductivityCheck_Click();
    void chkWater_Click(int index);
    void optFracKozCar_Click();
    void optDepRhombSpheres_Click();
    void law_Click(const char* letter);
    void CouplingSave_Click();
    void CouplingQuit_Click();
    void Help_Click();
    // The check of typed numbers of one of the eight boxes.
    void check_number(QLineEdit* box, const QLabel* label, bool warn);

    const std::string& Law_Letter() const { return Law_Letter_; }

private:
    // What the refusal of the grey water-property text i (1 to 5) adds: why its box is grey and every
    // click that gives it back, in order ("Full coupling" ticked; its own box not ticked, or ticked
    // while "Flow & Heat Transport" was not as "Full coupling" was unticked: its box clicked twice).
    std::string grey_water_hint(int i) const;
    // The same for a grey rock coefficient ("Rock Thermal Properties = f (temperature)" not ticked) and
    // a grey law parameter (`critical`: the critical porosity; else an exponent): "Full coupling"
    // ticked, "Flow & Chemical Reactions (Permeability - Porosity Coupling)" not ticked, the law that
    // uses the parameter not selected, each that holds named.
    std::string grey_coefficient_hint() const;
    std::string grey_law_hint(bool critical) const;
    // True when the box shows what it showed at loading of its line `line`, one that the layout
    // cannot hold (core::Typ_Box_Kept): that line goes back as read.
    bool kept(const QLineEdit* box, int line) const;
    void set_coefficients_enabled(bool on);
    void set_law_parameters_enabled(bool on);

    QCheckBox *CompleteCheck_, *FlowHeatCheck_, *FlowTransportCheck_, *FlowChemistryCheck_,
        *HeatConductivityCheck_;
    std::array<QRadioButton*, 6> laws_{}; // U W B L H S
    std::array<QLabel*, 5> PLabel_{};
    std::array<QLabel*, 4> cpLabel_{};
    QLineEdit *Exp1_, *Exp2_, *Exp3_, *CritPor_, *txtA0_, *txtA1_, *txtA2_, *txtDensity_;
    std::array<QCheckBox*, 6> chkWater_{};
    std::array<QLineEdit*, 6> txtPropVal_{};
    QPushButton *CouplingSave_, *CouplingQuit_, *Help_;
    core::Typ_File typ_;
    // The texts of the eight boxes of lines 2 to 5 as loading left them.
    std::map<const QLineEdit*, std::string> shown_;
    bool typ_complete_ = false;
    std::string Law_Letter_ = "U";
    bool Temperature_Warning_ = false;
    bool loading_ = false;
};

Coupling& Coupling_Form();
void Show_Coupling();

} // namespace qx::settings
