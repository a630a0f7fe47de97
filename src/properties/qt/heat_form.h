#pragma once
// The thermal rock properties dialog Heat ("Thermal Rock Properties"): per zone the thermal
// capacity, conductivity, heat production rate and thermal anisotropy in x and y (lines 10 to 14 of
// ".mco"), and the porosity (line 2) when groundwater flow is not simulated. The weighting of fluid
// and rock conductivity is kept in the sign of zone 1's conductivity: negative for geometric.
// Also the two prompts for the basal heat flow and the fluid heat production rate of ".typ".

#include "properties/qt/zone_property_form.h"

class QRadioButton;

namespace qx::properties {

class Heat : public Zone_Property_Form {
    Q_OBJECT
public:
    Heat();
    // Form_Load: false when the dialog is not to be shown (a damaged or unreadable ".mco").
    bool load();

    void HeatSave_Click();
    void Load_Click();

    QRadioButton& optMean() { return *optMean_; }
    QRadioButton& optPor() { return *optPor_; }
    // The row of the conductivity (1 or 2 by the layout).
    int conductivity_row() const { return flow_ ? 1 : 2; }

private:
    // Shows the magnitude of zone 1's conductivity; true when its text was negative.
    bool take_magnitude();

    QRadioButton* optMean_;
    QRadioButton* optPor_;
    bool flow_ = true;
};

// Loads the dialog and shows it modally.
void Show_Heat();

// The prompts for line 17 (basal heat flow) and line 18 (fluid heat production rate) of ".typ".
void Read_QBASAL();
void Read_HPF();

} // namespace qx::properties
