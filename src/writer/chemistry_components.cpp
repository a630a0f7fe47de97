/*
 * Keeps three lists that outlive the calls filling them: the component table, the tracer records
 * and the BETAC values. activeELEMENTS loads a component database into the table, overwrites it
 * from entry 1 with the rows of the fluid file and returns the component count plus one.
 * activeTracer relies on Species_Count and, outside the Debye-Hückel family, on that table, so it
 * must run later; it puts the component values into the BETAC list and appends those of the active
 * tracers. BetaC_Print writes whatever the list then holds.
 */
#include "writer/chemistry_components.h"

#include "core/formats/ttc_file.h"

#include "chemdb/dh_solutions.h"
#include "chemdb/string_parts.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/runtime_error.h"
#include "writer/text_fields.h"
#include "writer/writer_trap.h"

#include <algorithm>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

// The ELEMENTS list of "PHRQPITZ.DAT".
std::vector<Species_Record> pitzer_elements() {
    // Rows have fixed columns: the name in 1 and 2, the number in 11 and 12, the species in 31 to
    // 38. BetaC keeps its zero here; activeELEMENTS sets it later.
    const std::filesystem::path path = program_folder() / "PHRQPITZ.DAT";
    TextIn in(path);
    if (in.eof() || trim(in.input_text()) != "ELEMENTS")
        throw RuntimeError(5, "The first item of " + path.string() + " is not \"ELEMENTS\".");
    std::vector<Species_Record> list;
    while (!in.eof()) {
        const std::string line = in.line_input();
        // An empty line ends the list; what the database holds below it is not read here.
        if (line.empty()) break;
        // The table holds 99 elements besides the hydrogen ion: a longer list is refused at its
        // 100th line, before the rest of the file is read.
        if (list.size() == 99) throw RuntimeError(9, path.string() + " lists more than 99 elements.");
        Species_Record r;
        r.name = trim(columns(line, 1, 2));
        r.number = static_cast<float>(read_number(columns(line, 11, 2)));
        r.species = trim(columns(line, 31, 8));
        list.push_back(std::move(r));
    }
    return list;
}

// The "# species" block of the model folder's "components.dat".
std::vector<Species_Record> kinetic_components() {
    const std::string path = state().Model_Directory + "components.dat";
    TextIn in(path);
    std::vector<Species_Record> list;
    // A file without a "# species" line gives an empty list, not an error.
    for (;;) {
        if (in.eof()) return list;
        if (in.line_input().starts_with("# species")) break;
    }
    const double n = in.input_number();
    in.line_input();
    in.line_input();
    // The count is two more than the rows to read: 12 gives 10 records, 2 gives none, and 101
    // gives 99, which still fits the table of 100.
    if (n < 2 || n > 101) throw RuntimeError(9, "The species count of " + path + " is out of range.");
    for (int i = 1; i <= static_cast<int>(n) - 2; ++i) {
        const std::string line = in.line_input();
        Species_Record r;
        r.number = static_cast<float>(read_number(columns(line, 1, 7)));
        r.species = trim(columns(line, 8, 10));
        std::string name = r.species;
        // The name is the species up to its charge: "Ca+2" becomes "Ca" and "Cl-" becomes "Cl".
        // Without a sign find gives npos and substr keeps the whole text.
        name = name.substr(0, name.find('+'));
        name = name.substr(0, name.find('-'));
        r.name = name;
        list.push_back(std::move(r));
    }
    return list;
}

} // namespace

VbArray<Species_Record, 1>& Species_Table() {
    static VbArray<Species_Record, 1> table{{1, 100}};
    return table;
}

VbArray<Tracer_Record, 1>& Tracer_List() {
    static VbArray<Tracer_Record, 1> list{{1, 5}};
    return list;
}

// Component i - 1 has its value in entry i, for i from 2 to Species_Count; the active tracers
// follow from Species_Count + 1.
VbArray<double, 1>& BetaC_List() {
    static VbArray<double, 1> list{{1, 100}};
    return list;
}

// Any model value other than 1, 3 and 5, zero included, falls to Pitzer.
Chem_Family Chemistry_Family() {
    const int model = Data_Status(10, 13);
    if (model == 1 || model == 3) return Chem_Family::Debye_Hueckel;
    if (model == 5) return Chem_Family::Kinetic;
    return Chem_Family::Pitzer;
}

std::string mineral_file() {
    switch (Chemistry_Family()) {
    case Chem_Family::Debye_Hueckel:
        return core::Companion_File(".dhm");
    case Chem_Family::Kinetic:
        return core::Companion_File(".nkm");
    default:
        return core::Companion_File(".mco");
    }
}

// Lookups use the separate database copy, so overwriting the table cannot disturb them. After a
// success, entries from the returned count upward may still hold database records, so readers must
// stop at the count. A failure gives 0 but leaves the entries already replaced.
std::int32_t activeELEMENTS() {
    Writer_Trap trap{"Tervan", "activeELEMENTS", Trap::Leave};
    std::int32_t count = 0;
    trap.step([&] {
        const bool kinetic = Chemistry_Family() == Chem_Family::Kinetic;
        const std::vector<Species_Record> database = kinetic ? kinetic_components() : pitzer_elements();
        auto& table = Species_Table();
        table.redim({1, 100});
        for (std::size_t i = 0; i < database.size(); ++i)
            table(static_cast<int>(i + 1)) = database[i];
        const std::string fluid = core::Companion_File(kinetic ? ".nkf" : ".flu");
        // Without a fluid file the whole database counts, with BetaC still zero: 20 records give
        // 21.
        if (!find_nocase(fluid)) {
            count = static_cast<std::int32_t>(database.size()) + 1;
            return;
        }
        TextIn in(fluid);
        std::string line13;
        // A file shorter than 13 lines leaves an empty text here and so ends in error 5 below, not
        // in a read past the end.
        for (int n = 1; n <= 13; ++n)
            line13 = in.eof() ? std::string() : in.line_input();
        if (!line13.starts_with("ELEMENTS"))
            throw RuntimeError(5, "Line 13 of " + fluid + " is not \"ELEMENTS\".");
        // The option file is read once for all elements.
        const ProfileFile options(core::Model_Stem() + ".izv");
        int j = 1;
        while (!in.eof()) {
            const std::string row = in.line_input();
            const std::string name = trim(columns(row, 1, 5));
            // A row with a blank name is skipped and does not end the list.
            if (name.empty()) continue;
            const auto match = std::find_if(database.begin(), database.end(),
                                            [&](const Species_Record& r) { return r.name == name; });
            if (match == database.end())
                throw RuntimeError(5, "The element " + name + " of " + fluid +
                                          " is not in the component database.");
            // Checked before the row is stored: the 99th element is the last one accepted, so the
            // result is at most 100.
            if (j > 99) throw RuntimeError(9, fluid + " lists more than 99 elements.");
            Species_Record r = *match;
            const std::string value =
                chemdb::Get_Part_of_String(options.read_text("Pitzer_BetaC", r.name, "", 300), 2, 1, "\t");
            if (!is_number_text(value))
                throw RuntimeError(13, "The Pitzer_BetaC value of " + r.name +
                                           " is missing or not a number: \"" + value + "\".");
            r.BetaC = read_number(value);
            table(j) = std::move(r);
            ++j;
        }
        // j already points past the last stored row, which makes it the count plus one: 7 rows
        // give 8.
        count = j;
    });
    return trap.failed() ? 0 : count;
}

// Copies slot by slot, inactive ones included, so `tracers` must accept the indexes 1 to
// Tracer_Slots.
void Read_Ttc(const std::string& path, VbArray<Tracer_Record, 1>& tracers) {
    core::Tracer_Table table;
    core::Read_Ttc_File(path, table);
    for (int i = 1; i <= core::Tracer_Slots; ++i) {
        const core::Tracer_Record& r = table[static_cast<std::size_t>(i - 1)];
        tracers(i) = Tracer_Record{r.active(), r.Concentration, r.BetaC};
    }
}

void activeTracer() {
    Writer_Trap trap{"Tervan", "activeTracer", Trap::Leave};
    auto& s = state();
    auto& betac = BetaC_List();
    trap.step([&] {
        // Cleared before anything is read, so a failure below does not leave the tracer numbers of
        // an earlier run.
        s.Active_Tracer_Count = 0;
        betac.redim({1, 100});
        for (int i = 1; i <= 5; ++i)
            s.Tracer_No(i) = 0;
        if (s.Species_Count != 0 && Chemistry_Family() == Chem_Family::Debye_Hueckel) {
            // The last solution that holds an element gives its value.
            {
                Reports_Fail_Run database_reports;
                chemdb::Read_DH_BetaC();
            }
            for (int i = 2; i <= s.Species_Count; ++i)
                for (int n = 1; n <= chemdb::Solution_Count(); ++n) {
                    const chemdb::Solution_Record& solution = chemdb::Solutions()(n);
                    for (int e = 1; e <= solution.Element_Count; ++e)
                        if (solution.Position(e) == chemdb::Common_Order()(i - 1))
                            betac(i) = solution.BetaC(e);
                }
        } else if (s.Species_Count != 0) {
            for (int i = 2; i <= s.Species_Count; ++i)
                betac(i) = Species_Table()(i - 1).BetaC;
        }
        // The component values are already in place here; without transport the tracer count stays
        // 0.
        if (Data_Status(10, 7) == 0) return;
        Read_Ttc(core::Companion_File(".ttc"), Tracer_List());
        for (int i = 1; i <= 5; ++i) {
            if (!Tracer_List()(i).active) continue;
            ++s.Active_Tracer_Count;
            // Active tracers are packed without gaps. With Species_Count 5 and tracers 2 and 4
            // active, their values go to entries 6 and 7, and Tracer_No becomes 2, 4, 0, 0, 0.
            betac(s.Species_Count + s.Active_Tracer_Count) = Tracer_List()(i).BetaC;
            s.Tracer_No(s.Active_Tracer_Count) = static_cast<std::int16_t>(i);
        }
    });
}

void BetaC_Print(TextOut& out) {
    Writer_Trap trap{"Tervan", "BetaC_Print"};
    trap.step([&] {
        std::string line;
        for (int i = 1; i <= 100; ++i) {
            line += point_text(BetaC_List()(i));
            line += ' ';
        }
        // Printed once all entries are joined, so a failure in the loop leaves no partial line.
        out.print_line(line);
    });
}

} // namespace qx::writer
