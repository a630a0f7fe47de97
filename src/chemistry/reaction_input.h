#pragma once
// The reaction parameters of the minerals (dialog `Reaction`): per mineral the equilibrium fields
// (active, saturation index, molar volume) and the kinetic ones (kinetic, portion of surface,
// reaction rate, activation energy), kept in the mineral rows of ".mco" (".dhm" for the
// Debye-Hückel models), and the rate law of the ".izv".

#include "chemistry/charge_balance.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qx::chemistry {

struct Mineral_Reaction_Record {
    std::string name;
    std::vector<std::string> zone; // zones 1 to Max_Zones (index 0 is zone 1), as read
    std::int16_t active = 0;       // -1 true, 0 false
    std::string saturation_index, molar_volume;
    std::int16_t kinetic = 0;
    std::string portion, rate, energy;
};

struct Reaction_Input {
    std::array<Mineral_Reaction_Record, 20> Reaction_Minerals;
    std::int16_t Reaction_Mineral_Count = 0;
    std::vector<std::string> Mineral_File_Lines; // lines 1 to 35 as read (bytes)
    std::int16_t Rate_Law_Index = 0;
    bool dh = false; // the Debye-Hückel family (chemistry model 1 or 3)
};

// The captions of the rate laws 0 to 3.
extern const std::array<const char*, 4> kRateLawCaptions;

// The Debye-Hückel family: chemistry model 1 or 3.
bool Is_DH_Family();

// Form_Load's file work into `in`: the mineral file of the family (lines 1 to 15 required; a
// missing mineral line ends the list, as does one that is empty or begins with a blank) and the
// stored rate law. A missing file, one without its lines 1 to 15, or a rate law outside 0 to 3
// raises, leaving what was read so far (the rate law then 0).
void Load_Reaction_Input(Reaction_Input& in);

// The text an edited number field takes: empty when `typed` is not a number; else the shortest
// text that reads back to its value, rounded to fit `width` when longer.
std::string Reaction_Number_Text(const std::string& typed, std::size_t width);

// The refusal of a typed reaction field text that Reaction_Number_Text does not take, naming the
// field (e.g. "Molar volume"), the mineral and the text: "<field> of mineral <name>: "12,5" is not
// a number; use a point as the decimal sign and no thousands separator."; an empty text: "<field>
// of mineral <name> is empty; it needs a number.". Empty when the text is taken.
std::string Reaction_Number_Refusal(const std::string& typed, std::size_t width, const std::string& field,
                                    const std::string& mineral);

// Clear: every mineral inactive and not kinetic, saturation index "0.0", molar volume "5.0E-05",
// portion 1 / count (as text fitting 10 characters), rate "1.0E-03", energy "1.0E-23".
void Clear_Reaction(Reaction_Input& in);

// One molar volume for all: every mineral's molar volume becomes the value of `answer` (empty
// gives 0). An answer that is no number changes nothing and its refusal is returned (worded as
// Reaction_Number_Refusal's); empty when set.
std::string Set_All_Molar_Volumes(Reaction_Input& in, const std::string& answer);

// The mineral rows as the file takes them, each field as text (names and values trimmed).
std::vector<std::vector<std::string>> Reaction_Rows(const Reaction_Input& in);

// The refusal of OK, or empty: a missing or zero molar volume gives the message of missing data (the
// caller shows it titled "Missing Data"); a field over its width names mineral and field.
std::string Check_Reaction_Input(const Reaction_Input& in, bool* missing_volume);

// The mineral file's text: lines 1 to 15 of `head`, the minerals' rows and blank rows to 20; the last
// row without a line end.
std::string Reaction_File_Text(const std::vector<std::string>& head, const Reaction_Input& in);

// OK: the checks of the input and of the charge choice (a refusal is shown and saves nothing), the
// rate law, the mineral file (".dhm" takes the present lines 1 to 15 of ".mco"), the charge balance,
// then cells (11,14) from `pe_var`, (10,15) = 2, the menus, (1,2) = 1 and the model file. True when
// the dialog is to close.
bool Save_Reaction_Input(Reaction_Input& in, const Charge_Frame& charge, bool pe_var);

} // namespace qx::chemistry
