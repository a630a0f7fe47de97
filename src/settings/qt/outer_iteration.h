/*
 * Declares a Qt dialog class whose load() and click handlers share their widgets through member
 * pointers. These have no initialisers, so the constructor must set each before a handler reads
 * it. Two free functions give access to the form from outside.
 */
#pragma once
// The outer iteration dialog ("Non-Linear (outer) Iteration"): section "PICARD" of ".izv".

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace qx::settings {

class OutIter : public QDialog {
    Q_OBJECT
public:
    OutIter();
    void load();
    void chkPicard_Click();
    void sldProjCoeff_Click();
    void cmdOK_Click();
    void cmdExit_Click();
    void cmdHelp_Click();

private:
    QCheckBox* chkPicard_;
    QSlider* sldProjCoeff_;
    QLabel *lblProjCoeff_, *lblCoefVal_, *lblMaxPicard_, *lblFlowLimit_, *lblHeatLimit_, *lblTransLimit_;
    QLineEdit *txtMaxIt_, *txtFlowLimit_, *txtHeatLimit_, *txtTransLimit_;
    QPushButton *cmdOK_, *cmdExit_, *cmdHelp_;
};

OutIter& OutIter_Form();
void Show_OutIter();

} // namespace qx::settings
