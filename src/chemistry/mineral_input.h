#pragma once
// The rock composition per property zone: the mineral table of the dialog `Mineral` (one row per
// mineral, one field per zone and the seven reaction fields it keeps), the catalogue of its pick
// list, and its file work: loading from the mineral file of the chemistry model (".mco", ".dhm" or
// ".nkm"), Load from another property-zone file, Clear, and the save with its status cells.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::chemistry {

struct Mineral_Input {
    std::int16_t model = 0;                         // chemistry model, Data_Status (10,13)
    int MaxRow = 20;                                // 1 in the anhydrite and quartz models
    int MaxCol = 23;                                // Max_Zones + 8
    std::vector<std::vector<std::string>> UserData; // MaxRow rows of MaxCol texts
    std::vector<std::string> FileLines;             // lines 1 to 15 of the file as loaded (bytes)
    std::vector<std::string> catalogue;             // the pick list's names
    std::string fixed_name;                         // "ANHYDRIT" or "QUARTZ"; empty otherwise
};

// The minerals of the Pitzer database, without trailing blanks.
std::vector<std::string> Pitzer_Mineral_Names();

// The minerals of the model folder's "mirtaldh.dat" (asked for first when it is missing).
std::vector<std::string> DH_Mineral_Names();

// The mineral file of the open model for its chemistry model: stem + ".dhm" (1, 3), ".nkm" (5),
// else ".mco".
std::string Mineral_File_Path(std::int16_t model);

// Form_Load's file work. A ".dhm" or ".nkm" that is missing or lacks its 15 header lines is made
// again from ".mco" first. A ".mco" without its lines 1 to 15 gets the message of a wrong format and
// is written afresh with the defaults; the table then stays empty. The rows are read only when a
// rock composition is defined (cell (10,11) or (11,11) is 2); a row the file lacks is empty.
Mineral_Input Load_Mineral_Input();

// Empties every row (the anhydrite and quartz models keep their fixed name).
void Clear_Mineral_Rows(Mineral_Input& in);

// The rows of another property-zone file `path`. A file whose line 15 does not begin with
// "LOOK MIN" gets a beep and "File has a wrong format." and changes nothing (false). Lines 1 to 15
// of the input stay as they are.
bool Load_Mineral_Rows(Mineral_Input& in, const std::string& path);

// A name typed into the mineral column of row `row`: one of the pick list's (the anhydrite and quartz
// models: their one mineral), compared without regard to case, blanks at both ends not counted.
// Returns the name in the list's spelling, or nothing after a beep and the refusal
// Minerals of row <n>: "<text>" is not a mineral of the list.
// An empty text empties the name.
std::optional<std::string> Typed_Mineral_Name(const Mineral_Input& in, int row, const std::string& typed);

// A picked name goes into row `row` with "0." in every zone field; the reaction fields stay. A
// name longer than 10 characters is refused with a beep and a message (false).
bool Pick_Mineral(Mineral_Input& in, int row, const std::string& name);

// The zone contents as the input writer of the simulator takes them: each trimmed, an exponent's
// "e" made "E"; an empty field stays empty (written as "0."). At the first text the writer would
// not take as a number ("12,5", "1.000,5"), one beyond the double range ("1E400") or one wider than
// its field of the file, the refusal of number_refusal or field_width_refusal (typed_numbers.h)
// naming zone and mineral (or row) is returned and the rest is left as it was; empty when every
// field was taken.
std::string Take_Mineral_Numbers(Mineral_Input& in);

// Takes the zone contents as Take_Mineral_Numbers does, then checks that every row fits its file
// layout. Empty when both hold; otherwise the message naming mineral and field.
std::string Check_Mineral_Rows(Mineral_Input& in);

// Writes the rows to the model's mineral file (through a temporary file). In the Debye-Hückel and
// kinetic models the file starts with the present lines 1 to 15 of ".mco". True when written;
// errors go to the error dialog.
bool SaveMineralInput(const Mineral_Input& in);

// OK: the check (a refusal is shown: false), then the question when the composition is defined
// cell by cell (No: false), then the rows as SaveMineralInput writes them and the model file with
// cells (10,11) = 2, (11,11) = 0 and (1,2) = 1, put in place as one change (a failure leaves both as
// they were), then the menus. True when the dialog is to close.
bool Save_Mineral_Input(const Mineral_Input& in);

} // namespace qx::chemistry
