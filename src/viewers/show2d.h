#pragma once
// The state the spatial viewer and the temporal chart share (module Show2D), and the viewer's value
// array View_Array.

#include "platform/vb_array.h"

#include <cstdint>
#include <string>

namespace qx::viewers {

extern std::string Viewed_File;             // the keyword file shown
extern bool Viewed_File_Picked;             // picked in the file dialog: read, with its monitoring
                                            // files, where it leads (a link to another disk)
extern std::string Viewed_Key;              // the parameter's key without "# " ("TEMP", "CONC", ...)
extern bool Reload_File;                    // a new file was chosen since the temporal chart loaded
extern bool Reload_Data;                    // file or parameter changed since the temporal chart loaded
extern std::int16_t Viewed_Substance_Count; // "# ANZSUBS" of the file, 0 when missing
extern std::int16_t Viewed_Element_Count;   // "# ANZCHEM" (the first component is pH)
extern std::int16_t Viewed_Mineral_Count;   // "# ANZMINS"
extern std::string Viewed_Monitoring_File;  // the monitoring file the temporal chart shows

// The spatial viewer's values (1 To nIDim, 1 To nJDim, 1 To nKDim).
extern VbArray<float, 3> View_Array;

// Puts everything back to program start (tests).
void Reset_Show2D();

} // namespace qx::viewers
