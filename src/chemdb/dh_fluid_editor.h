#pragma once
// The Debye-Hückel fluid editor without its window: the solution on display as texts and rows, the
// species pick list, the commit of the display into its solution record with its checks, the
// switch between solutions and the save of ".dhf" and [DH_BetaC]. Messages go through ui().

#include <cstdint>
#include <string>
#include <vector>

namespace qx::chemdb {

inline constexpr const char* kDhFluidsCaption = "Fluids Composition (Debye-Hückel-Theory)";
// The label of the solution number box.
inline constexpr const char* kSolutionNumberCaption = "Fluid No.";

struct Dh_Row {
    std::string element, species, concentration, betac;
    std::int16_t picked = 0; // the Master_Species index the row was picked with (or looked up)
};

struct Dh_Fluid_Editor {
    // The controls' texts.
    std::string title = "Solution 1", units = "mmol/L", pH = "7.0", pe = "4.0", density = "1.0",
                temperature = "25.0", charge = "Imbalance";
    std::vector<Dh_Row> rows;
    std::int16_t current = 1;
    std::int16_t master_count = -1;      // SpeciesNumber of "mirtaldh.dat"
    std::vector<std::int16_t> pick_list; // Master_Species index of each pick-list line
    std::vector<std::string> pick_names; // the element names shown
    std::string load_failure;            // the error a damaged ".dhf" reported at loading

    // Form_Load: one solution; the database's master species and the pick list; the ".dhf" and its
    // BetaC values when Data_Status (10,12) is 2 and the file exists; solution 1 shown whenever the
    // file was read.
    void load();
    // Shows solution n in the texts and rows.
    void fill(std::int16_t n);
    // Clear: default texts and no rows (the record changes at the next commit).
    void set_default();
    std::string species_of(const std::string& element) const;
    // The refusal text of the display, or empty when it may be committed. A pH, pe, density,
    // temperature, concentration or BetaC must be one number (an exponent after "E" or "e"); "12,5",
    // "1.000,5" and an empty text are refused, naming the element, the field, the solution and the
    // text.
    std::string check() const;
    // Checks, then writes the display into the record of `current`. A refusal beeps, shows its
    // message and changes nothing.
    bool commit();
    // The number box changed to `text`: commit, then switch as the box says. A number the box would
    // read as another ("2,5", "1.000.5") or one beyond the double range is refused with a beep and
    // the message of typed numbers naming "Fluid No.". Returns the text the box is to show afterwards
    // (the current number again after a refusal, else `text`).
    std::string switch_to(const std::string& text);
    // PageUp (-1) / PageDown (+1): the number to put into the box, or empty (beep) at either end.
    std::string page(int step) const;
    // Add: commit, then a new solution with the default texts. False when refused.
    bool add();
    // A row may be appended (at most 30).
    bool can_add_row() const;
    // The pick list's line `line` chosen for row `row` (== rows.size() appends one).
    void pick(std::size_t row, int line);
    // OK: commit, sort, write ".dhf" and [DH_BetaC], Data_Status (10,12) = 2 and (1,2) = 1,
    // Update_Menus. False when refused or the ".dhf" could not be written (nothing else changed).
    // Refused after a load whose ".dhf" reported an error: the solutions from the faulty one on
    // were not read, and rewriting the file would lose them.
    bool save();
};

// The ".dhf" of the open model: its stem plus ".dhf".
std::string Dhf_Path();

} // namespace qx::chemdb
