#pragma once
// The run information and result files dialog ("Info / Results"): the run-time information level
// LINFO and the result-file code IPUTDI (".typ" line 6), and the Debye-Hückel output switch (cell
// (11,13), set at each click).

#include "core/formats/typ_file.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qx::settings {

// The result-file code of the seven boxes (Protocol, PltFile, GnuPlotFile, TecPlot1, TecPlot2,
// Surfer, Thermal): 12 characters.
std::string Build_IPUTDI(const std::array<bool, 7>& checked);

class TypeInfo : public QDialog {
    Q_OBJECT
public:
    TypeInfo();
    void load();
    void DHCallOut_Click();
    void TypeInfoSave_Click();
    void TypeInfoQuit_Click();
    void TypeInfoHelp_Click();

private:
    std::array<QCheckBox*, 7> boxes_{};     // Protocol PltFile GnuPlotFile TecPlot1 TecPlot2 Surfer Thermal
    std::array<QRadioButton*, 5> levels_{}; // Level0 .. Level4
    QCheckBox* DHCallOut_;
    QLabel* DHFile_;
    QPushButton *TypeInfoSave_, *TypeInfoQuit_, *TypeInfoHelp_;
    core::Typ_File typ_;
    bool typ_complete_ = false;
    bool loading_ = false;
};

TypeInfo& TypeInfo_Form();
void Show_TypeInfo();

} // namespace qx::settings
