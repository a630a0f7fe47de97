#pragma once
// The flow rock properties dialog PermPor ("Fluid Flow Rock Properties"): per zone the porosity,
// permeability, anisotropy in x and y and rock compressibility (lines 2, 3, 5, 6 and 4 of ".mco"),
// and the compressibility of all zones (line 19 of ".typ"). OK builds the initial porosity and
// permeability arrays from the zones; all of it goes in place as one change with the model file.

#include "properties/qt/zone_property_form.h"

class QLineEdit;

namespace qx::properties {

class PermPor : public Zone_Property_Form {
    Q_OBJECT
public:
    PermPor();
    // Form_Load: false when the dialog is not to be shown (a damaged or unreadable ".mco").
    bool load();

    void OK_Click();
    void Load_Click();

    QLineEdit& COMPM_Value() { return *COMPM_Value_; }

private:
    // The property-zone file with its flow block from the table: `lines` are lines 1 to 6 built
    // beforehand.
    core::Mco_File SavePermPorProperties(const std::vector<std::string>& lines) const;

    QLineEdit* COMPM_Value_;
    QLabel* Label_COMPM_;
    // The rock compressibility as loading showed it.
    std::string COMPM_Shown_;
};

// Loads the dialog and shows it modally.
void Show_PermPor();

} // namespace qx::properties
