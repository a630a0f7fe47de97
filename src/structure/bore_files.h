#pragma once
// The monitoring points' tables as the dialog ObservationList edits them: the borehole file ".BOR"
// and the observation file ".OBS", the checks and stores of edited cells, row insertion and
// deletion, and clearing. Qt-free; the tables are the shared Observation_Bores (rows 1 to 100
// shown) and Observation_Data (Max_Observations rows).

#include "core/state/companion_tables.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qx::structure {

inline constexpr int kBoreRows = 100;
inline constexpr int kBoreCapacity = 1000;

// Borehole table columns.
enum Bore_Column { Bore_Col_Number, Bore_Col_Name, Bore_Col_Active, Bore_Col_X, Bore_Col_Y, Bore_Col_Layer };
// Observation table columns: 0 the name, 1 to 8 time to subsidence.
enum Observation_Column { Obs_Col_Name, Obs_Col_Time, Obs_Col_Weight, Obs_Col_Subsidence = 8 };
// The values of observation columns 1 to 8 (index 0 is Obs_Col_Time), in file order.
inline constexpr float core::Observation_Record::*Observation_Fields[] = {
    &core::Observation_Record::time,
    &core::Observation_Record::weight,
    &core::Observation_Record::head,
    &core::Observation_Record::drawdown,
    &core::Observation_Record::concentration,
    &core::Observation_Record::compaction,
    &core::Observation_Record::preconsolidation_head,
    &core::Observation_Record::subsidence};

// Writes the file whole (a temporary file renamed over the target, CR LF line ends); a failure
// raises its error and keeps an older file. The observation file trims the names of the table and
// holds the records with a name.
void Write_Bore_File(const std::string& path);
void Write_Observation_Text_File(const std::string& path);

// Reads a file into its table; false, with the table unchanged, when there is no file, its header is not one
// of the two versions (".BOR" compared in upper case, ".OBS" exactly), or a record up to the table's capacity
// is missing or holds a non-number in a numeric field.
bool Read_Bore_File(const std::string& path);
bool Read_Observation_Text_File(const std::string& path);
// A file that is there but cannot be read (a link out of the model folder, a swapped folder, no
// regular file, no permission) is raised naming it, the table unchanged.

// The refusal of a cell edit: a beep, and a critical message when `message` is not empty.
struct Cell_Refusal {
    std::string message;
};

// Checks an edited cell and, when it passes, stores it into record `record` (from 1). The flag
// column takes "-1" or "0".
std::optional<Cell_Refusal> Bore_Cell_Entry(int record, int col, const std::string& text);
std::optional<Cell_Refusal> Observation_Cell_Entry(int record, int col, const std::string& text);

// Ctrl+Insert and Ctrl+Delete at record k of a table: the moved fields shift down (insert, the last
// record's lost, record k blank) or up (delete, the last record blank).
void Insert_Bore(int k);
void Delete_Bore(int k);
void Insert_Observation(int k);
void Delete_Observation(int k);

// Resets records 1 to 100 of the bores, or 1 to Max_Observations of the observations.
void Clear_Bores();
void Clear_Observations();

} // namespace qx::structure
