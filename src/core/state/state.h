#pragma once
// The shared model state: one instance per process, read and written directly by every part of
// the program (one thread, no lock).
//
//     auto& s = qx::core::state();
//     s.Model_Header.NCOL;  s.Grid_Left;  s.Editor_State;  s.DELR(1);  s.Color_Mesh;
//
// The header fields live in the record `Model_Header` (and its copy `Model_Header_Backup`); every
// other variable is a direct member of `State`, which inherits them from one struct per group,
// each declared in its own header here:
//   model_header.h      Model_Header_Record, ModelOptions, ModelFileSettings
//   model_paths.h       ModelPaths, DatasetExtensions (Array_Extension)
//   grid_geometry.h     GridGeometry, GridRefinement
//   editor_state.h      EditorState, SharedModes (shared dialogs, modes and digitized points)
//   display_state.h     DisplayState (colours, switches, view, clip, maps, palette, plot output)
//   display_file_settings.h  DisplayFileSettings (spectrum colours, contour labels, base map)
//   companion_tables.h  LayerTable, StressPeriodTable, ObservationTables, RecordFileTables,
//                       ZoneCounters
//   run_settings.h      RunSettings, SolverSettings, CouplingCoefficients, ChemistryTables,
//                       MonitoringPoints, WellData
// A new variable is added to its group's struct; a name must be unique across all groups.
//
// At program start everything is zero, empty or false and every grid-dependent array is
// undimensioned; arrays with fixed bounds (Data_Status, Array_Extension, Parameter_Array_No,
// Period_Data_Flags, Period_Use_Flags, the digitized points, IZV_Table) have them from the start.

#include <string>
#include <string_view>

#include "core/state/companion_tables.h"
#include "core/state/display_file_settings.h"
#include "core/state/display_state.h"
#include "core/state/editor_state.h"
#include "core/state/grid_geometry.h"
#include "core/state/model_header.h"
#include "core/state/model_paths.h"
#include "core/state/run_settings.h"

namespace qx::core {

struct State : ModelOptions,
               ModelFileSettings,
               ModelPaths,
               DatasetExtensions,
               GridGeometry,
               GridRefinement,
               EditorState,
               SharedModes,
               DisplayState,
               DisplayFileSettings,
               LayerTable,
               StressPeriodTable,
               ObservationTables,
               RecordFileTables,
               ZoneCounters,
               RunSettings,
               SolverSettings,
               CouplingCoefficients,
               ChemistryTables,
               MonitoringPoints,
               WellData {
    Model_Header_Record Model_Header;
    Model_Header_Record Model_Header_Backup; // taken by File > Open before its dialog
};

// The process's one instance.
State& state();

// Returns every variable to its program-start value (for tests).
void reset_state();

// The fixed values of program start: Max_Zones 15, Max_Wells 100, NWELAR dimensioned
// 0 To Max_Wells (all 0), Feature_Flag false.
void Set_Program_Start_Values();

// Model_Path_Name without its last four characters (the dot and the extension). Raises 5 when the
// path is shorter than that.
std::string Model_Stem();

// The companion file with the given extension (dot included, case kept): stem + extension.
std::string Companion_File(std::string_view extension);

// The model file a model path names: stem + ".qx1", or the path itself for a ".kd5" model (any
// case). Raises 5 for a path shorter than its extension.
std::string Model_File_For(const std::string& model_path);

// Sets Model_Path_Name (as given), Model_Name (its file-name part), Model_Directory (the folder,
// ending in "/") and Model_File (stem + ".qx1", or the path itself for a ".kd5" model).
void Set_Model_Paths(const std::string& path);

} // namespace qx::core
