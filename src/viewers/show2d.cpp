/*
 * Holds the state shared by the spatial viewer and the temporal chart as plain globals, with one
 * function that puts them all back to their starting values.
 */
#include "viewers/show2d.h"

namespace qx::viewers {

std::string Viewed_File;
bool Viewed_File_Picked = false;
std::string Viewed_Key;
bool Reload_File = false;
bool Reload_Data = false;
std::int16_t Viewed_Substance_Count = 0;
std::int16_t Viewed_Element_Count = 0;
std::int16_t Viewed_Mineral_Count = 0;
std::string Viewed_Monitoring_File;
VbArray<float, 3> View_Array;

void Reset_Show2D() {
    Viewed_File.clear();
    Viewed_File_Picked = false;
    Viewed_Key.clear();
    Reload_File = Reload_Data = false;
    Viewed_Substance_Count = Viewed_Element_Count = Viewed_Mineral_Count = 0;
    Viewed_Monitoring_File.clear();
    // Assigning a new array drops the old bounds along with the values.
    View_Array = VbArray<float, 3>{};
}

} // namespace qx::viewers
