/*
 * Holds the solution records and the element order shared by the editor and the model's input, and
 * fills, sorts and queries them. Read_dhf loads the records, and Read_DH_BetaC must follow it
 * because it looks up coefficients by the names found there. Check_Order_Elements merges the
 * elements of the solutions into one sorted list, which Load_Fluid_DH_Conc then indexes, so it has
 * to run first. Check_Charge_DH stands apart: it reads the fluids file again and reloads the
 * species table. Errors inside a trapped step go to the dialog, and the functions then return what
 * they had reached.
 */
#include "chemdb/dh_solutions.h"

#include "chemdb/dh_database.h"
#include "chemdb/string_parts.h"
#include "core/errors/call_stack.h"
#include "core/formats/dhf_file.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <filesystem>

namespace qx::chemdb {

namespace {

// Strict conversion of a value field: a number and nothing else (blanks around it allowed), else 13.
double strict_double(const std::string& text, const char* what, const std::string& solution) {
    // Only blanks are trimmed, so a tab around the number is still refused.
    std::string t = text;
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    std::string upper = t;
    // The check is given the exponent letter as "E", so "1e-3" is tested as "1E-3"; the conversion
    // at the end gets the text as written.
    for (char& c : upper)
        if (c == 'e') c = 'E';
    if (!is_number_text(upper))
        raise(13, std::string("The ") + what + " \"" + text + "\" of " + solution +
                      " of the solution file is not a number.");
    return read_number(t);
}

} // namespace

// One count for the whole program, handed out by reference so that callers assign to it directly.
// It tells how many entries of Solutions() are valid.
std::int16_t& Solution_Count() {
    static std::int16_t count = 0;
    return count;
}

VbArray<Solution_Record, 1>& Solutions() {
    static VbArray<Solution_Record, 1> table{{1, 20}};
    return table;
}

VbArray<std::int16_t, 1>& Common_Order() {
    static VbArray<std::int16_t, 1> order{{1, 30}};
    return order;
}

VbArray<std::string, 1>& Common_Element() {
    static VbArray<std::string, 1> names{{1, 30}};
    return names;
}

// nTotalNumber is the highest index, as SpeciesNumber returns it, so -1 or 0 searches nothing. The
// comparison is exact, including case. Index 0 is not searched, which leaves 0 free to mean "not
// found".
std::int16_t Get_Solutes_Position_in_Dataset(std::int16_t nTotalNumber, const std::string& sElement) {
    ErrorScope err{
        "PHREEQC", "Get_Solutes_Position_in_Dataset", Trap::Dialog,
        "[PHREEQC] Function Get_Solutes_Position_in_Dataset(nTotalNumber As Integer, sElement As String)"};
    core::CallStackParam("sElement", sElement);
    core::CallStackParam("nTotalNumber", nTotalNumber);
    std::int16_t found = 0;
    err.step([&] {
        for (std::int16_t i = 1; i <= nTotalNumber; ++i)
            if (Master_Species()(i).Element == sElement) {
                found = i;
                // Leaves the step only; the function goes on to return `found`.
                return;
            }
    });
    return found;
}

std::int16_t Read_dhf(const std::string& sFile, std::int16_t nTotalNumber, std::string* failure) {
    ErrorScope err{"PHREEQC", "Read_dhf", Trap::Dialog, "[PHREEQC] Function Read_dhf(sFile As String)"};
    core::CallStackParam("sFile", sFile);
    // Reset first, so a file that cannot be read leaves no solution counted.
    Solution_Count() = 0;
    bool whole = false;
    err.step([&] {
        const std::vector<core::Dhf_Block> blocks = core::Read_Dhf_File(sFile);
        for (const core::Dhf_Block& b : blocks) {
            // A solution counts once it is read whole: one that fails leaves the table as it was.
            const auto n = static_cast<std::int16_t>(Solution_Count() + 1);
            // Works on a copy, which still carries the BetaC values the entry held before;
            // Read_DH_BetaC replaces them afterwards.
            Solution_Record s = Solutions()(n); // raises 9 for a 21st solution
            const std::string which = "solution " + std::to_string(n);
            s.Title = b.title;
            s.Solution_Line = b.solution_line;
            s.Units = b.units;
            s.pH = strict_double(b.pH, "pH", which);
            s.pe = strict_double(b.pe, "pe", which);
            s.Density = strict_double(b.density, "density", which);
            s.Temperature = strict_double(b.temperature, "temperature", which);
            // Tested before the loop, so the indices below stay within the 30 places of the
            // arrays.
            if (b.elements.size() > 30)
                raise(9, "Solution " + std::to_string(n) + " of the solution file has more than 30 elements.");
            s.Element_Count = static_cast<std::int16_t>(b.elements.size());
            for (std::size_t i = 0; i < b.elements.size(); ++i) {
                const auto k = static_cast<std::int16_t>(i + 1);
                s.Element(k) = b.elements[i].name;
                s.Concentration(k) = read_number_ignoring_blanks(b.elements[i].concentration);
                s.Position(k) = Get_Solutes_Position_in_Dataset(nTotalNumber, s.Element(k));
            }
            // The record goes in before the count is raised, so a counted solution is a complete
            // one.
            Solutions()(n) = std::move(s);
            Solution_Count() = n;
        }
        whole = true;
    });
    // The error is asked for only when the step ended early, since `whole` is set as its last act.
    if (failure) *failure = whole ? std::string() : err.error()->text();
    return Solution_Count() >= 1 ? Solutions()(1).Element_Count : 0;
}

// "Ca" against "C" gives true: the first letters are equal, then the second name has ended. "C"
// against "Ca" runs out of the loop and gives false.
bool Get_Order_of_Couple(const std::string& sSpec1, const std::string& sSpec2) {
    for (std::size_t i = 0; i < sSpec1.size(); ++i) {
        if (i >= sSpec2.size()) return true; // sSpec2 begins sSpec1: the shorter one first
        // Compared as unsigned, so bytes above 127 sort after the ASCII letters whether or not
        // plain char is signed. Capitals come before small letters: "CO" sorts before "Ca".
        const auto a = static_cast<unsigned char>(sSpec1[i]);
        const auto b = static_cast<unsigned char>(sSpec2[i]);
        if (a < b) return false;
        if (a > b) return true;
    }
    return false;
}

// Works in three passes: collect the positions, find a name for each, then sort both lists
// together by name.
std::int16_t Check_Order_Elements() {
    ErrorScope err{"PHREEQC", "Check_Order_Elements", Trap::Dialog,
                   "[PHREEQC] Function Check_Order_Elements()"};
    std::int16_t count = 0;
    err.step([&] {
        count = 0;
        auto& order = Common_Order();
        auto& names = Common_Element();
        for (std::int16_t s = 1; s <= Solution_Count(); ++s) {
            const Solution_Record& sol = Solutions()(s);
            for (std::int16_t i = 1; i <= sol.Element_Count; ++i) {
                // Positions are parsed from the text of Solution_Line here, while the naming pass
                // searches the Position array. The two must agree, or an entry ends up with an
                // empty name.
                const std::int16_t p =
                    to_int16(read_number(Get_Part_of_String(sol.Solution_Line, i, 14, ",")));
                bool known = false;
                for (std::int16_t k = 1; k <= count && !known; ++k)
                    known = order(k) == p;
                if (s == 1 || !known) {
                    // Raised before the count grows, so the tables are not written past place 30.
                    if (count >= 30) raise(9, "The solutions hold more than 30 distinct elements.");
                    order(++count) = p;
                }
            }
        }
        for (std::int16_t k = 1; k <= count; ++k) {
            // The table outlives the call, so a name from an earlier run would remain where no
            // element matches.
            names(k).clear();
            bool named = false;
            for (std::int16_t s = 1; s <= Solution_Count() && !named; ++s) {
                const Solution_Record& sol = Solutions()(s);
                for (std::int16_t i = 1; i <= sol.Element_Count && !named; ++i)
                    if (sol.Position(i) == order(k)) {
                        names(k) = sol.Element(i);
                        named = true;
                    }
            }
        }
        // An insertion sort: entry k moves in front of the first earlier name that sorts after it.
        // Na, Ca, Cl becomes Ca, Na, Cl at k = 2 and Ca, Cl, Na at k = 3.
        for (std::int16_t k = 2; k <= count; ++k) {
            for (std::int16_t j = 1; j < k; ++j) {
                if (!Get_Order_of_Couple(names(j), names(k))) continue;
                const std::string name = names(k);
                const std::int16_t pos = order(k);
                // Runs downwards so that each entry is copied before it is overwritten; the
                // position moves with its name.
                for (std::int16_t m = k; m > j; --m) {
                    names(m) = names(m - 1);
                    order(m) = order(m - 1);
                }
                names(j) = name;
                order(j) = pos;
                break;
            }
        }
    });
    // This is also the highest nConc for Load_Fluid_DH_Conc: with three elements the result is 4,
    // and nConc 2 to 4 reach entries 1 to 3.
    return static_cast<std::int16_t>(count + 1);
}

bool Load_Fluid_DH_Conc(std::int16_t nConc) {
    ErrorScope err{"PHREEQC", "Load_Fluid_DH_Conc", Trap::Dialog,
                   "[PHREEQC] Function Load_Fluid_DH_Conc(nConc As Integer)"};
    core::CallStackParam("nConc", nConc);
    bool loaded = false;
    err.step([&] {
        loaded = false;
        // nConc is one ahead of the list, so 2 is the smallest usable value; it takes entry 1.
        const std::int16_t p = Common_Order()(nConc - 1);
        auto& s = core::state();
        for (std::int16_t k = 1; k <= Solution_Count(); ++k) {
            const Solution_Record& sol = Solutions()(k);
            for (std::int16_t i = 1; i <= sol.Element_Count; ++i)
                if (sol.Position(i) == p) {
                    // A solution without the element is passed over, and its Fluid_Conc entry
                    // keeps the value it had.
                    s.Fluid_Conc(k) = sol.Concentration(i);
                    break;
                }
        }
        loaded = true;
    });
    return loaded;
}

bool Check_Charge_DH() {
    ErrorScope err{"PHREEQC", "Check_Charge_DH", Trap::Dialog, "[PHREEQC] Function Check_Charge_DH()"};
    auto& s = core::state();
    const std::string database = (std::filesystem::path(s.Model_Directory) / "mirtaldh.dat").string();
    const std::int16_t bound = SpeciesNumber(database);
    // The table is reloaded so that the index stored below refers to this model's database.
    // Without species the bound is -1 and the element search does not run.
    Fill_Species_Array(database, bound);
    // True once the file was read to its charge mark, its first "END" line or its end; a step the
    // error dialog goes on from or leaves did not set the table.
    bool checked = false;
    auto check = [&] {
        // Reads the saved file, not Solutions(), so edits not yet saved have no effect here.
        const std::vector<std::string> lines = read_lines(read_whole_file(core::Companion_File(".dhf")));
        for (const std::string& line : lines) {
            if (line.find("charge") != std::string::npos) {
                const std::string name = Get_Part_of_String(line, 1, 2, "\t");
                if (name == "pH") {
                    s.IZV_Table(0, 3) = 1;
                    s.IZV_Table(0, 6) = 0;
                    return;
                }
                // Starts at index 0, unlike Get_Solutes_Position_in_Dataset. If no element has the
                // name, the scan goes on with the next line, so a title that merely contains the
                // word "charge" does not end it.
                for (std::int16_t j = 0; j <= bound; ++j)
                    if (Master_Species()(j).Element == name) {
                        s.IZV_Table(0, 3) = 2;
                        s.IZV_Table(0, 6) = j;
                        return;
                    }
            } else if (line.starts_with("END")) {
                s.IZV_Table(0, 3) = 0;
                s.IZV_Table(0, 6) = 0;
                return;
            }
        }
    };
    err.step([&] {
        checked = false;
        check();
        // Set only after check() has returned; an error raised inside it leaves the result false.
        checked = true;
    });
    return checked;
}

void Read_DH_BetaC() {
    ErrorScope err{"PHREEQC", "Read_DH_BetaC", Trap::Dialog, "[PHREEQC] Function Read_DH_BetaC()"};
    err.step([&] {
        for (std::int16_t k = 1; k <= Solution_Count(); ++k) {
            Solution_Record& sol = Solutions()(k);
            for (std::int16_t i = 1; i <= sol.Element_Count; ++i) {
                // The key is the element's name alone, so solutions that share an element receive
                // the same coefficient.
                const std::string value = core::Get_IZV_Data("DH_BetaC", sol.Element(i));
                sol.BetaC(i) = read_number_ignoring_blanks(Get_Part_of_String(value, 2, 1, "\t"));
            }
        }
    });
}

// nInsert must not exceed nShift. With nInsert 1 and nShift 3, place 2 moves to 3, place 1 to 2,
// and the saved element goes to 1. Equal places change nothing.
void Insert_DH_Input_in_Front(std::int16_t nInsert, std::int16_t nShift, std::int16_t nSolution) {
    ErrorScope err{"PHREEQC", "Insert_DH_Input_in_Front", Trap::Dialog,
                   "[PHREEQC] Function Insert_DH_Input_in_Front(nInsert As Integer, nShift As Integer, "
                   "nSolution As Integer)"};
    core::CallStackParam("nSolution", nSolution);
    core::CallStackParam("nShift", nShift);
    core::CallStackParam("nInsert", nInsert);
    err.step([&] {
        Solution_Record& sol = Solutions()(nSolution);
        // Saved first, because the loop's first copy overwrites place nShift. The four arrays
        // describe one element per index and must move together.
        const std::string name = sol.Element(nShift);
        const double conc = sol.Concentration(nShift);
        const std::int16_t pos = sol.Position(nShift);
        const double beta = sol.BetaC(nShift);
        for (std::int16_t m = static_cast<std::int16_t>(nShift - 1); m >= nInsert; --m) {
            sol.Element(m + 1) = sol.Element(m);
            sol.Concentration(m + 1) = sol.Concentration(m);
            sol.Position(m + 1) = sol.Position(m);
            sol.BetaC(m + 1) = sol.BetaC(m);
        }
        sol.Element(nInsert) = name;
        sol.Concentration(nInsert) = conc;
        sol.Position(nInsert) = pos;
        sol.BetaC(nInsert) = beta;
    });
}

// An insertion sort within each solution. Equal names are not swapped, so they keep their order,
// and a solution with fewer than two elements is left alone.
void Alphabetic_Order_DH_Input() {
    for (std::int16_t s = 1; s <= Solution_Count(); ++s) {
        Solution_Record& sol = Solutions()(s);
        for (std::int16_t k = 2; k <= sol.Element_Count; ++k)
            for (std::int16_t j = 1; j < k; ++j)
                if (Get_Order_of_Couple(sol.Element(j), sol.Element(k))) {
                    // Element k now stands at j and place k holds a different one, so the search
                    // for this k must end here.
                    Insert_DH_Input_in_Front(j, k, s);
                    break;
                }
    }
}

} // namespace qx::chemdb
