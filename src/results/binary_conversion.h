#pragma once
// The file work of the dialog ConvertBinary (Tools > Convert Data to Binary): which result file
// and parameters the dialog starts with, the conversion of the ticked parameters into the store
// beside the chosen result file, and the removal of that store.
//
// Tracers are numbered by rank: the tracer of rank r among the active ones (".ttc") is read from the
// block "# CONC" with the index ANZCHEM + r (ANZCHEM the chosen file's "# ANZCHEM", 0 without one)
// and stored under 9 + r, which the viewer shows as "Tracer r".

#include <array>
#include <cstdint>
#include <string>

namespace qx::results {

struct Convert_Binary_Form {
    std::string File;                   // the result file to convert (Label4)
    std::array<bool, 9> Parameter{};    // the boxes of parameters 1 to 9 ticked
    std::array<bool, 5> Tracer_Shown{}; // Check(1) to Check(5) shown: tracer i active
    std::array<bool, 5> Tracer{};       // Check(1) to Check(5) ticked
};

// The rank of tracer `number` (1 to 5) among the shown ones (1 for the first shown), 0 when not
// shown.
int Tracer_Rank(const Convert_Binary_Form& form, int number);

// Form_Load: the model's result file; the active tracers of ".ttc" when the transport switch
// (Data_Status cell (10,7)) is on; the boxes of the parameters the store beside the result file
// holds (a store that is not trusted ticks nothing). Failures are reported (first style, module
// "ConvertBinary") and loading goes on.
Convert_Binary_Form Load_Convert_Binary();

// The chosen file's "# ANZCHEM" (its count of chemical components), 0 without one.
int Result_Component_Count(const std::string& file);

// Convert_Click: converts each ticked parameter, then each shown and ticked tracer, into the store
// beside form.File, with the progress window. A store that is not trusted is refused, naming it,
// and nothing is converted.
void Convert_Binary(const Convert_Binary_Form& form);

// Delete: asks "Yes/No" naming the store beside `file` and removes it on Yes; true when removed.
bool Delete_Binary_Store(const std::string& file);

} // namespace qx::results
