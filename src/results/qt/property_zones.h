#pragma once
// The modal dialog PropertyZones ("Define Property Zones") of the model import: when the imported
// file has no zone map, the user names another of its grid blocks whose values stand in for the
// property zones. OK records the block's key in the import's Zone_Block_Key.

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

namespace qx::results {

class PropertyZones : public QDialog {
    Q_OBJECT
public:
    PropertyZones();

    void load(); // Form_Load
    void cmdOK_Click();
    void cmdHelp_Click();

private:
    QLabel* lblExplanation_;
    std::array<QRadioButton*, 5> optDataBlock_{};
    QPushButton *cmdOK_, *cmdHelp_;
};

// The one instance (created on first use).
PropertyZones& PropertyZones_Form();
// Loads the dialog and shows it modally.
void Show_PropertyZones();

} // namespace qx::results
