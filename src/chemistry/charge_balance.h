#pragma once
// The charge balance of the model's fluid as the reaction dialog shows it: "Imbalance", "pH" or
// "NEUTRAL" with the ion(s) adjusted. Pitzer family: field 1 of line 7 of ".flu" holds the choice of
// the formation water (a pair such as NA+CL- for "NEUTRAL"). Debye-Hückel family: a tab and "charge"
// at the end of the pH line or of one element's line in every solution of ".dhf".

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qx::chemistry {

struct Charge_Frame {
    std::string charge = "Imbalance"; // the text of the Charge box
    std::string cation = "NA+";       // the cation (Pitzer) or the element (Debye-Hückel)
    std::string anion = "Cl-";        // Pitzer only
    bool ions_enabled = true;         // the ion boxes take input
    std::vector<std::string> cations, anions; // their lists
};

// The Charge box's items.
inline const std::vector<std::string> kChargeItems{"Imbalance", "pH", "NEUTRAL"};

// A pair split at its first "+": the cation runs to that "+", or to the digit 2, 3 or 4 right after
// it; the anion is the rest. Without a "+" the cation is empty.
void Split_Charge_Pair(const std::string& pair, std::string& cation, std::string& anion);

// The ion lists from the model folder's Pitzer database (cations: names with "+"; "CO2" listed as
// "CO3-2") and the choice of ".flu" (a missing file gives "Imbalance"). Errors raise.
void Charge_Balance_Pitzer(Charge_Frame& f);

// The element list from the charged master species of "mirtaldh.dat" (without H+ and e-) and the
// choice of the first solution of ".dhf": a line ending with a tab and "charge" whose first field is
// "pH" gives "pH", another such line "NEUTRAL" with its first field as the element; a line holding
// "END" first gives "Imbalance", and so does a missing file. Errors raise.
void Charge_Balance_DH(Charge_Frame& f);

// The refusal of a choice, or empty: a Charge text other than the three items, a "NEUTRAL" without
// its ion(s), or (Pitzer) a pair longer than 9 characters.
std::string Check_Charge_Frame(const Charge_Frame& f, bool dh);

// Line 7 of ".flu" with the choice of the formation water at column 1 and the other five charge
// fields (the trimmed 9 characters from columns 15, 30, 45, 60, 75 of `old`) at their columns.
std::string Pitzer_Charge_Line(const std::string& old, const Charge_Frame& f);

// The lines of ".dhf" with every trailing tab-and-"charge" removed and the mark put on each pH line
// ("pH") or on each line whose element field equals the element ("NEUTRAL").
std::vector<std::string> DH_Charge_Lines(std::vector<std::string> lines, const Charge_Frame& f);

// The fluid file of the family (".dhf" or ".flu", as found) and its text with the choice saved. A
// missing file raises 53, a ".flu" of more than 100 lines 9, one of fewer than 7 lines 62.
std::pair<std::filesystem::path, std::string> Charge_Balance_File(const Charge_Frame& f, bool dh);

// Rewrite ".flu" (at most 100 lines) and ".dhf" through a temporary file; errors raise and nothing
// is written.
void Save_Pitzer_Charge_Balance(const Charge_Frame& f);
void Save_DH_Charge_Balance(const Charge_Frame& f);

} // namespace qx::chemistry
