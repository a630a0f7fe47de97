#pragma once
// The rewrite of a simulator Tecplot result file (".tal" or ".plt", one zone in point order) into a
// new ".plt" file: the title and zone lines copied, the variable names on one VARIABLES line with
// the user's renames, every point written again after the chosen recalculations. Only one point is
// held in memory.
//
// The input is checked as it is read. Its header is refused before the output exists: a header line
// with an odd number of quotes, no name or more than 50, no line holding "ZONE". A data field that
// is not a number, an incomplete last point or text after the last point ends the rewrite naming the
// file and the line; the output is then neither created nor changed. Rules for columns above the
// file's count of names are ignored. A value that cannot be formed (the pH of a negative value, a
// result beyond the single range) is written as 0 and counted.

#include <array>
#include <cstdint>
#include <string>

namespace qx::results {

// The dialog's fields as Rewrite takes them.
struct Tal2plt_Form {
    std::string Input;  // the chosen file (Label1); empty while none is chosen
    std::string Output; // the proposed output (Label2)
    // Check(1) Minerals, Check(2) Head, Check(3) Permeability, Check(5) Elements, Check(6) X-Y-Z;
    // index 4 is unused.
    std::array<bool, 7> Check{};
    // Text1 to Text18 at their own indexes (Text[0] unused), with their initial texts.
    std::array<std::string, 19> Text{"",  "CMIN1", "CMIN2", "C1", "C2", "C3", "C4",
                                     "C5", "C6",    "C7",    "C8", "C9", "X",  "Y",
                                     "Z",  "Molar Weight", "Molar Weight", "H", "Perm"};
    std::string txtValueX = "Value", txtValueY = "Value", txtValueZ = "Value", txtValueH = "Value",
                txtValuePerm = "Value", txtValueElements = "Value";
    // The entry chosen in each operation list: 0 "+", 1 "-", 2 "*", 3 "/".
    int comX = 0, comY = 0, comZ = 0, comH = 0, comPerm = 0, comElements = 0;
};

// The output proposed for an input: the input less its last four characters, plus "_1.plt" when it
// ends in "plt" (any case), else ".plt".
std::string Tal2plt_Output_Name(const std::string& input);

// True when a value field holds a value: its text differs from `initial` and its leading number is
// not 0.
bool Holds_Value(const std::string& text, const std::string& initial);

// The operation of an operation list on v with w: 0 add, 1 subtract, 2 multiply, 3 divide, other
// indexes leave v.
double Calculate(int Index, double v, double w);

struct Tal2plt_Result {
    std::int64_t Points = 0;
    std::int64_t Not_Formed = 0; // values written as 0
};

// The rewrite of form.Input into form.Output (the messages of the dialog are the caller's). Raises
// a Refusal naming the file and the line for input it cannot rewrite, and the run-time error of a
// file that cannot be read or written.
Tal2plt_Result Rewrite_Tecplot(const Tal2plt_Form& form);

} // namespace qx::results
