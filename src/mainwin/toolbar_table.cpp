/*
 * Holds the fixed layout of the toolbar as a constant table and hands it out read-only. The click
 * procedure finds its action by the key text and also names some buttons by index, so a change of
 * either must be made there too.
 */
#include "mainwin/toolbar_table.h"

namespace qx::mainwin {

namespace {

using S = Button_Style;

// clang-format off
constexpr Toolbar_Entry kButtons[kToolbarButtons] = {
    {1, "open model", "Open a Model", S::Plain, false, 1},
    {2, "leave editor", "Leave Editor", S::Plain, false, 12},
    {3, "separator", nullptr, S::Separator, false, 0},
    {4, "set value", "Switch to Value Entry Mode", S::Group, true, 2},
    {5, "set borehole", "Switch to Borehole Entry Mode", S::Group, false, 3},
    {6, "zoom in", "Zoom in", S::Group, false, 4},
    {7, "zoom out", "Show Full Extent", S::Plain, false, 5},
    {8, "separator", nullptr, S::Separator, false, 0},
    {9, "cell by cell", "Switch to Cell-by-cell Input Method", S::Group, true, 6},
    {10, "zone", "Switch to Zonal Input Method", S::Group, false, 7},
    {11, "rotate grid", "Rotate Grid", S::Group, false, 13},
    {12, "shift grid", "Shift Grid", S::Group, false, 14},
    {13, "separator", nullptr, S::Separator, false, 0},
    {14, "model grid", "Switch to Local Coordinate System", S::Group, true, 8},
    {15, "full extent", "Switch to Real-World Coordinate System", S::Group, false, 9},
    {16, "separator", nullptr, S::Separator, false, 0},
    {17, "cell copy on/off", "Switch Duplication On/Off", S::Check, false, 10},
    {18, "layer copy on/off", "Switch Layer Copy On/Off", S::Check, false, 11},
};
// clang-format on

} // namespace

// The span refers to static data and stays valid for the whole run. Positions count from 0 and
// indexes from 1: button 11 is element 10.
std::span<const Toolbar_Entry> Toolbar_Buttons() {
    return kButtons;
}

} // namespace qx::mainwin
