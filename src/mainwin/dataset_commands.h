#pragma once
// The dataset commands of the Grid, Flow, Heat, Transport, Reaction and Tools menus: each fills the
// parameter descriptor for its datasets and enters the cell editor.

#include <cstdint>
#include <span>
#include <string>

namespace qx::mainwin {

class kdwin;

// One command's descriptor values. Commands with special steps (layer surfaces, flux, wells,
// tracer, fixed temperature) are listed with the values they end up using in the common case.
struct Dataset_Command {
    const char* item;    // control name of the menu item
    const char* title;   // Edit_Parameter_Title
    const char* label;   // Edit_Value_Label
    const char* label_2; // Edit_Value_Label_2 (nullptr: not set)
    const char* label_3; // Edit_Value_Label_3 (nullptr: not set)
    const char* range;   // Edit_Value_Range_Text
    const char* caption; // the editor's caption
    float default_value; // value of cells without data
    std::int16_t datasets[3];
    std::int16_t count;           // datasets edited together
    std::int16_t values_per_cell; // 1, 16 or 17
    bool transient;               // Edit_Transient and Edit_Show_Period
};

// The commands whose descriptor is fixed (every dataset command but the layer surfaces, flux,
// wells and fixed temperature).
std::span<const Dataset_Command> Dataset_Commands();

// Flow > Flux: the recharge dataset of "Top / Bottom", "Front / Back" or "Left / Right".
void FluidFlowRecharge(const std::string& Boundary);
// Heat > Initial Temperature Field (also run by Flow > Fixed Temperature Field).
void mnuHeatTemperature_Click();
// The wells and presentation commands; started from the menu they edit period 1, re-entered by the
// stress-period dialog they keep the period it chose.
void packages_wel1_Click(bool from_menu);
void Tools_presentation_Click(bool from_menu);

// Connects every dataset command to its menu item.
void Connect_Dataset_Commands(kdwin& window);

} // namespace qx::mainwin
