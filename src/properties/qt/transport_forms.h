#pragma once
// The one-page transport and fluid dialogs: DiffDisp ("Transport Properties", the diffusion and
// dispersion constants of ".tma"), RefDens ("Fluid Reference Density", line 20 of ".typ") and
// Boxmodel ("Multiple Continua", section "BOX" of ".izv").

#include "core/formats/typ_file.h"
#include "properties/transport_checks.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qx::properties {

class DiffDisp : public QDialog {
    Q_OBJECT
public:
    DiffDisp();
    void load();
    void OK_Click();
    void Cancel_Click();
    void Help_Click();
    QLineEdit& MDIFS1_Value() { return *MDIFS1_; }
    QLineEdit& DIFTS1_Value() { return *DIFTS1_; }
    QLineEdit& DIFLS1_Value() { return *DIFLS1_; }
    QCheckBox& bound_dd() { return *bound_dd_; }

private:
    QLineEdit *MDIFS1_, *DIFTS1_, *DIFLS1_;
    QCheckBox* bound_dd_;
};
void Show_DiffDisp();

class RefDens : public QDialog {
    Q_OBJECT
public:
    RefDens();
    void load();
    void Check1_Click();
    void Save_Click();
    void Quit_Click();
    void Help_Click();
    QCheckBox& Check1() { return *Check1_; }
    QLineEdit& Text1() { return *Text1_; }

private:
    QCheckBox* Check1_;
    QLineEdit* Text1_;
    core::Typ_File typ_;
    bool read_ = false; // all 20 lines were read
    // The density and the tick as loading showed them.
    std::string shown_;
    bool shown_checked_ = false;
};
void Show_RefDens();

class Boxmodel : public QDialog {
    Q_OBJECT
public:
    Boxmodel();
    void load();
    void chkBox_Click();
    void cmdCheck_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    QCheckBox& chkBox() { return *chkBox_; }
    QLineEdit& txtPropZones() { return *txtPropZones_; }
    QLineEdit& txtDens(int i) { return *txtDens_.at(static_cast<std::size_t>(i)); }
    QLineEdit& txtApert(int i) { return *txtApert_.at(static_cast<std::size_t>(i)); }
    QLineEdit& txtTort(int i) { return *txtTort_.at(static_cast<std::size_t>(i)); }

private:
    QCheckBox* chkBox_;
    QLineEdit* txtPropZones_;
    std::array<QLineEdit*, 4> txtDens_, txtApert_, txtTort_;
    QLabel *lbl_Caption_, *lblIntro_;
    std::array<QLabel*, 3> lbl_Heads_{}; // Density, Aperture and Tortuosity above their columns
    std::array<QLabel*, 4> lbl_Sys_;
};
void Show_Boxmodel();

} // namespace qx::properties
