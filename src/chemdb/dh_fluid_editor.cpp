/*
 * Carries Debye-Hückel solutions through an edit cycle between files, shared records and display
 * texts. load() fills the species table, Solutions() and the pick list and must come first, since
 * the checks and position lookups rely on them. fill() copies one record into the texts, and
 * commit() checks the texts and writes them back into the record of the current solution.
 * Switching, adding and saving commit first, so a refused entry keeps the user on the same
 * solution. save() then sorts the records and writes them out as one change.
 */
#include "chemdb/dh_fluid_editor.h"

#include "chemdb/cell_number.h"
#include "chemdb/dh_database.h"
#include "chemdb/dh_solutions.h"
#include "core/formats/dhf_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/status_table.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <algorithm>
#include <filesystem>

namespace qx::chemdb {

namespace {

// Matches the bounds 1 to 20 of Solutions().
constexpr std::int16_t kMaxSolutions = 20;
// Matches the bounds 1 to 30 of the element arrays in Solution_Record.
constexpr std::size_t kMaxElements = 30;

void refuse(const std::string& text) {
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, kDhFluidsCaption);
}

std::string solution_text(std::int16_t n) {
    return "solution " + std::to_string(n);
}

} // namespace

std::string Dhf_Path() {
    return core::Companion_File(".dhf");
}

void Dh_Fluid_Editor::load() {
    ErrorScope err{"DHfluids", "Form_Load", Trap::Dialog, "[DHfluids] Sub Form_Load()"};
    Solution_Count() = 1;
    current = 1;
    rows.clear();
    pick_list.clear();
    pick_names.clear();
    load_failure.clear();
    // Stays false when there is no file to read or the step fails; the display texts are then left
    // as they are and no row is shown.
    bool read = false;
    err.step([&] {
        const std::string db =
            (std::filesystem::path(core::state().Model_Directory) / "mirtaldh.dat").string();
        // The result is the highest index, not the count: -1 for no species, which leaves the pick
        // list empty.
        master_count = SpeciesNumber(db);
        Fill_Species_Array(db, master_count);
    });
    err.step([&] {
        const std::string dhf = Dhf_Path();
        // Looked at beneath the held folder as it is read: a refused look is no missing file.
        if (core::Data_Status(10, 12) == 2 && look_at(resolve_nocase(dhf))) {
            // Read_dhf reports its own errors, so a damaged file does not end this step; its text
            // lands in load_failure and makes save() refuse. The BetaC values are read second
            // because they are looked up by the element names just read.
            Read_dhf(dhf, master_count, &load_failure);
            Read_DH_BetaC();
            // Taken before the count is raised to 1 below, so a file without a solution does not
            // pass for one that was read.
            read = Solution_Count() >= 1;
        }
        if (Solution_Count() < 1) Solution_Count() = 1;
    });
    // Add_Species_to_List: every master species but H+, e- and H2O.
    for (std::int16_t i = 0; i <= master_count && i <= Master_Species().ubound(1); ++i) {
        const Master_Species_Record& m = Master_Species()(i);
        if (m.Species == "H+" || m.Species == "e-" || m.Species == "H2O") continue;
        // Both lists grow together, so one line number serves for the index and for the name
        // shown.
        pick_list.push_back(i);
        pick_names.push_back(m.Element);
    }
    if (read) fill(1);
}

// The first match wins; an element the database does not hold gives an empty text.
std::string Dh_Fluid_Editor::species_of(const std::string& element) const {
    for (std::int16_t i = 0; i <= master_count && i <= Master_Species().ubound(1); ++i)
        if (Master_Species()(i).Element == element) return Master_Species()(i).Species;
    return {};
}

// Does not set `current`: a caller that changes the solution must do so itself, or the next commit
// writes these texts into another record.
void Dh_Fluid_Editor::fill(std::int16_t n) {
    const Solution_Record& s = Solutions()(n);
    title = s.Title;
    units = s.Units;
    pH = plain_text(s.pH);
    pe = plain_text(s.pe);
    density = plain_text(s.Density);
    temperature = plain_text(s.Temperature);
    rows.assign(static_cast<std::size_t>(std::clamp<std::int16_t>(s.Element_Count, 0, kMaxElements)), {});
    for (std::size_t j = 0; j < rows.size(); ++j) {
        // Rows count from 0, the record's arrays from 1.
        const auto k = static_cast<std::int16_t>(j + 1);
        Dh_Row& r = rows[j];
        r.element = s.Element(k);
        r.species = species_of(r.element);
        r.concentration = plain_text(s.Concentration(k));
        r.betac = plain_text(s.BetaC(k));
        // The position is looked up anew by name, so it fits the database now loaded. The lookup
        // starts at index 1 and returns 0 for no match; the position kept in the record then
        // stands in.
        r.picked = Get_Solutes_Position_in_Dataset(master_count, r.element);
        if (r.picked == 0) r.picked = s.Position(k);
    }
}

void Dh_Fluid_Editor::set_default() {
    title = "New Solution is pure water so far";
    units = "mmol/L";
    pH = "7.0";
    pe = "4.0";
    density = "1.0";
    temperature = "25.0";
    charge = "Imbalance";
    rows.clear();
}

// Stops at the first refusal, going through the four solution values, the number of rows and then
// the rows from the top.
std::string Dh_Fluid_Editor::check() const {
    const std::string of = " of " + solution_text(current);
    const std::pair<const char*, const std::string*> fields[] = {
        {"pH", &pH}, {"pe", &pe}, {"density", &density}, {"temperature", &temperature}};
    for (const auto& [name, text] : fields)
        if (std::string m = Cell_Number_Refusal(std::string("The ") + name + of, *text); !m.empty()) return m;
    if (rows.size() > kMaxElements) return "A solution holds at most 30 elements.";
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const Dh_Row& r = rows[j];
        // The name must match a pick-list entry exactly, so an element read from a file but absent
        // from the database blocks the commit until its row is changed.
        if (std::find(pick_names.begin(), pick_names.end(), r.element) == pick_names.end())
            return "Row " + std::to_string(j + 1) + of + ": \"" + r.element +
                   "\" is not an element of the list.";
        if (std::string m = Cell_Number_Refusal("The concentration of " + r.element + of, r.concentration);
            !m.empty())
            return m;
        if (std::string m = Cell_Number_Refusal("The BetaC of " + r.element + of, r.betac); !m.empty())
            return m;
    }
    return {};
}

bool Dh_Fluid_Editor::commit() {
    if (const std::string why = check(); !why.empty()) {
        ui().beep();
        refuse(why);
        return false;
    }
    Solution_Record& s = Solutions()(current);
    s.Title = title;
    s.Units = units;
    // check() has accepted these same texts, which is why the results are used without testing
    // them here and in the rows below.
    s.pH = *Cell_Number(pH);
    s.pe = *Cell_Number(pe);
    s.Density = *Cell_Number(density);
    s.Temperature = *Cell_Number(temperature);
    s.Solution_Line = "SOLUTION - ";
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const auto k = static_cast<std::int16_t>(j + 1);
        const Dh_Row& r = rows[j];
        s.Element(k) = r.element;
        s.Concentration(k) = *Cell_Number(r.concentration);
        s.BetaC(k) = *Cell_Number(r.betac);
        // The database's position goes before the one the row was picked with, which serves only
        // when the lookup gives 0.
        const std::int16_t found = Get_Solutes_Position_in_Dataset(master_count, r.element);
        s.Position(k) = found != 0 ? found : r.picked;
        // Rows at positions 5 and 12 give "SOLUTION - 5,12,".
        s.Solution_Line += std::to_string(s.Position(k)) + ",";
    }
    // Places above the new count keep their old contents, so readers must stop at Element_Count.
    s.Element_Count = static_cast<std::int16_t>(rows.size());
    return true;
}

std::string Dh_Fluid_Editor::switch_to(const std::string& text) {
    const std::string back = std::to_string(current);
    // The commit has to come before fill(), which overwrites the texts on display.
    if (!commit()) return back;
    // A number the box cannot read as typed ("2,5" would be solution 2) is refused.
    if (const auto refusal = typed_number_refusal(kSolutionNumberCaption, text, Number_Type::Double)) {
        ui().beep();
        refuse(*refusal);
        return back;
    }
    // A text that does not begin with a number becomes 0 and is turned away by the test for
    // numbers below 1.
    const double v = begins_with_number(text) ? read_number(text) : 0;
    if (v == current) return text;
    if (v > Solution_Count()) {
        ui().message_box("There is (are) only " + std::to_string(Solution_Count()) +
                             " solution(s) defined yet!",
                         MsgButtons::OK, MsgIcon::Information, "Solution does not exist");
        return back;
    }
    if (v < 1) {
        ui().message_box("There cannot be any solution with a number smaller than 1!", MsgButtons::OK,
                         MsgIcon::Information, "Solution does not exist");
        return back;
    }
    // Here v lies between 1 and Solution_Count, so a fraction stays within the defined solutions
    // whichever way it is rounded.
    current = to_int16(v);
    fill(current);
    return text;
}

// Only works out the number; the commit and the change of solution happen in switch_to(). From
// solution 3 a step of -1 gives "2", from solution 1 it gives an empty text.
std::string Dh_Fluid_Editor::page(int step) const {
    const int to = current + step;
    if (to < 1 || to > Solution_Count()) return {};
    return std::to_string(to);
}

bool Dh_Fluid_Editor::add() {
    if (Solution_Count() >= kMaxSolutions) {
        ui().message_box("At most 20 solutions can be defined.", MsgButtons::OK, MsgIcon::Information,
                         kDhFluidsCaption);
        return false;
    }
    // A refusal here leaves the count unchanged, so no half-made solution appears.
    if (!commit()) return false;
    ++Solution_Count();
    current = Solution_Count();
    set_default();
    // Writes the default texts into the new record at once; the table entry could otherwise still
    // hold older values while already being counted.
    commit();
    return true;
}

bool Dh_Fluid_Editor::can_add_row() const {
    if (rows.size() < kMaxElements) return true;
    ui().message_box("A solution holds at most 30 elements.", MsgButtons::OK, MsgIcon::Information,
                     kDhFluidsCaption);
    return false;
}

// A line outside the pick list is ignored. Picking for an existing row also resets its
// concentration and BetaC to zero, since the old values belonged to the former element.
void Dh_Fluid_Editor::pick(std::size_t row, int line) {
    if (line < 0 || static_cast<std::size_t>(line) >= pick_list.size()) return;
    if (row >= rows.size()) {
        if (!can_add_row()) return;
        rows.emplace_back();
        // Any row number past the end comes down to the row just appended.
        row = rows.size() - 1;
    }
    const std::int16_t i = pick_list[static_cast<std::size_t>(line)];
    Dh_Row& r = rows[row];
    r.element = Master_Species()(i).Element;
    r.species = Master_Species()(i).Species;
    r.concentration = "0.";
    r.betac = "0.";
    r.picked = i;
}

bool Dh_Fluid_Editor::save() {
    if (!load_failure.empty()) {
        refuse(Dhf_Path() + " was not read whole:\n\r" + load_failure +
               "\n\r\rIt is left unchanged. Correct the file and open the editor again.");
        return false;
    }
    if (!commit()) return false;
    ErrorScope err{"DHfluids", "cmdSave_Click", Trap::Dialog, "[DHfluids] Sub cmdSave_Click()"};
    // The fluids file, the density coefficients in ".izv" and the model file, marked as changed, go
    // in place as one change; a failure leaves every file as it was and the editor open.
    bool written = false;
    err.step([&] {
        // Sorts the records, not the rows on display. A later commit brings back the display
        // order, so the sort has to run at each save, after the commit.
        Alphabetic_Order_DH_Input();
        std::vector<core::Dhf_Solution_Out> out;
        for (std::int16_t n = 1; n <= Solution_Count(); ++n) {
            const Solution_Record& s = Solutions()(n);
            core::Dhf_Solution_Out o{s.Title,
                                     s.Units,
                                     plain_text(s.pH),
                                     plain_text(s.pe),
                                     plain_text(s.Density),
                                     plain_text(s.Temperature),
                                     {},
                                     {},
                                     false};
            for (std::int16_t k = 1; k <= s.Element_Count; ++k) {
                o.positions.push_back(s.Position(k));
                o.elements.push_back({s.Element(k), plain_text(s.Concentration(k)), false});
            }
            out.push_back(std::move(o));
        }
        core::Commit_Model_Change([&](core::Model_Change& change) {
            change.add(Dhf_Path(), core::Dhf_File_Bytes(out));
            ProfileFile izv = core::IZV_Profile();
            for (std::int16_t n = 1; n <= Solution_Count(); ++n) {
                const Solution_Record& s = Solutions()(n);
                for (std::int16_t k = 1; k <= s.Element_Count; ++k)
                    izv.write_text("DH_BetaC", s.Element(k),
                                   "\t" + std::to_string(s.Position(k)) + "\t" + plain_text(s.BetaC(k)));
            }
            change.add(izv);
            // load() reads the fluids file only when this entry is 2.
            core::Data_Status(10, 12) = 2;
            core::Data_Status(1, 2) = 1;
        });
        // Reached only when nothing above raised an error, so a failure caught by the step returns
        // false.
        written = true;
    });
    return written;
}

} // namespace qx::chemdb
