/*
 * Writes the IZV line of 100 integers with its SIEQ and VMOL texts, and the kinetic blocks AO,
 * EACT and RATE. MIRTAL_IZV collects the integers in the shared state from status values, option
 * texts, the fluid file and the mineral file, and prints them only at its end. Its steps build on
 * each other: component numbers come first, then mineral numbers, then the composition blocks that
 * look up both. Species_Count, Active_Mineral_Count and Max_Zones must be set beforehand. Kinetik
 * reads the mineral file again by itself and shares no values with MIRTAL_IZV beyond Max_Zones and
 * the chemistry family.
 */
#include "writer/chemistry_control.h"

#include "chemdb/dh_database.h"
#include "chemdb/dh_solutions.h"
#include "chemdb/kinetic_database.h"
#include "chemdb/pitzer_database.h"
#include "core/modelfile/status_table.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "writer/chemistry_components.h"
#include "writer/keyword_values.h"
#include "writer/text_fields.h"
#include "writer/writer_trap.h"

#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

// Gives a reference into row 0 of the state's table, so an assignment changes the state and stays
// there after the line is printed.
std::int16_t& IZV(int k) {
    return state().IZV_Table(0, k);
}

// Lines of a file read one by one; `next` raises 62 at the end.
struct Lines {
    // `in(path)` means the parameter, not the member of the same name, which is initialised only
    // after `in`.
    explicit Lines(const std::string& path) : in(path), path(path) {}
    std::string next() {
        if (in.eof()) throw RuntimeError(62, "Input past end of file: " + path);
        return in.line_input();
    }
    void skip(int n) {
        for (int i = 0; i < n; ++i)
            next();
    }
    TextIn in;
    std::string path;
};

// The mineral name of a row of the Debye-Hückel or kinetic mineral file: columns 1 to 10 up to a blank.
std::string row_name(const std::string& row) {
    // A name that fills all ten columns has no blank; find then gives npos and the whole text is
    // kept.
    const std::string head = columns(row, 1, 10);
    return head.substr(0, head.find(' '));
}

void write_izv(TextOut& out, const std::array<std::string, 20>& sieq, const std::array<std::string, 20>& vmol,
               bool kinetic_model) {
    std::string line;
    for (int k = 1; k <= 100; ++k) {
        line += std::to_string(IZV(k));
        line += ' ';
    }
    out.print_line(line);
    // For a kinetic model the record ends with the IZV line. Otherwise both blocks carry all 20
    // values, with "0.0" where no active mineral set one.
    if (kinetic_model) return;
    for (auto [key, texts] : {std::pair{"# SIEQ", &sieq}, std::pair{"# VMOL", &vmol}}) {
        out.print_line(key);
        std::string values;
        for (const std::string& t : *texts) {
            values += trim(t);
            values += ' ';
        }
        out.print_line(values);
    }
}

} // namespace

// Splits the text at its first '+' and the first '-'. "Ca+2Cl-" gives the cation "Ca"; the digit
// after the plus is skipped as its charge, and the anion is "Cl". "Na+Cl-" has no digit there, so
// the anion starts right after the plus.
Charge_Option Read_Charge_Option(const std::string& field) {
    const std::string t = trim(field);
    Charge_Option c;
    if (t == "Imbalance") return c;
    if (t == "pH") {
        c.izv3 = 1;
        return c;
    }
    c.izv3 = 2;
    if (t == "NEUTRAL") {
        c.cation = "NA";
        c.anion = "CL";
        return c;
    }
    const std::size_t p = t.find('+');
    const std::size_t q = t.find('-');
    if (p == std::string::npos || q == std::string::npos || q < p)
        throw RuntimeError(5, "The charge option \"" + t + "\" is not a cation and an anion.");
    c.cation = trim(t.substr(0, p));
    const bool charged = p + 1 < t.size() && (t[p + 1] == '2' || t[p + 1] == '3' || t[p + 1] == '4');
    const std::size_t from = charged ? p + 2 : p + 1;
    if (q < from) throw RuntimeError(5, "The charge option \"" + t + "\" is not a cation and an anion.");
    c.anion = t.substr(from, q - from);
    // The fluid rows are matched by a name of two columns, so "SO4" and "CO3" must be reduced to
    // their element to be found.
    if (c.anion == "SO4") c.anion = "S";
    if (c.anion == "CO3") c.anion = "C";
    return c;
}

void MIRTAL_IZV(TextOut& out) {
    Writer_Trap trap{"Tervan", "MIRTAL_IZV", Trap::Leave};
    Reports_Fail_Run database_reports; // the charge entry and the mineral lists come from the readers
    trap.step([&] {
        auto& s = state();
        const Chem_Family family = Chemistry_Family();
        const int model = Data_Status(10, 13);
        const int species = s.Species_Count;
        const int minerals = s.Active_Mineral_Count;
        const int zones = s.Max_Zones;
        // Entries 61 to 80 are not reset here: they keep what the state held unless a step below
        // writes them.
        for (int k = 1; k <= 60; ++k)
            IZV(k) = 0;
        for (int k = 81; k <= 100; ++k)
            IZV(k) = 0;
        const std::int16_t fixed[] = {4, 5, 8, 9, 7, 6, 10, 3};
        for (int k = 0; k < 8; ++k)
            IZV(81 + k) = fixed[k];
        IZV(89) = Data_Status(11, 15);
        IZV(90) = Data_Status(11, 14) == 1 ? 1 : 0;
        IZV(91) = (model == 1 || model == 3) && Data_Status(11, 13) == 1 ? 1 : 0;
        IZV(94) = to_int16(read_number(core::Get_IZV_Data("KINETIC", "RATELAW")));
        IZV(95) = static_cast<std::int16_t>(model);
        // An empty option gives the defaults 1, -2, 1, -3. Otherwise the text is cut after its
        // first comma on each pass: "2,-1,3,-4" leaves "-1,3,-4" for entry 97.
        std::string thresholds = core::Get_IZV_Data("NOCHEM", "THRESHOLDS");
        if (trim(thresholds).empty()) {
            IZV(96) = 1;
            IZV(97) = -2;
            IZV(98) = 1;
            IZV(99) = -3;
        } else {
            for (int k = 96; k <= 99; ++k) {
                IZV(k) = to_int16(read_number(thresholds));
                const std::size_t comma = thresholds.find(',');
                thresholds = comma == std::string::npos ? std::string() : thresholds.substr(comma + 1);
            }
        }
        const std::string frequency = core::Get_IZV_Data("CHEMISTRY", "FREQUENCY");
        IZV(100) = trim(frequency).empty() ? 1 : to_int16(read_number(frequency));

        std::array<std::string, 20> sieq, vmol;
        sieq.fill("0.0");
        vmol.fill("0.0");
        IZV(1) = static_cast<std::int16_t>(species);
        IZV(2) = static_cast<std::int16_t>(minerals);
        if (minerals > 0) IZV(4) = 5;
        IZV(5) = 0;
        // The species count is one more than the components, whose numbers fill entries 8 to
        // species + 6; the minerals come next. With 10 species and 5 minerals, components take 8
        // to 16 and minerals 17 to 21.
        if (species < 1 || species + 6 + minerals > 100)
            throw RuntimeError(9, "The components and minerals do not fit the IZV list.");

        // Component numbers and charge balance.
        int carbon = -1;
        if (family == Chem_Family::Debye_Hueckel) {
            // Its trap has reported the error (and so failed the run): no IZV line without the
            // charge balance.
            if (!chemdb::Check_Charge_DH()) return;
            IZV(7) = 0;
            for (int k = 1; k <= species - 1; ++k)
                IZV(k + 7) = chemdb::Common_Order()(k);
        } else {
            Lines fluid(core::Companion_File(family == Chem_Family::Kinetic ? ".nkf" : ".flu"));
            Charge_Option charge;
            if (family == Chem_Family::Kinetic) {
                fluid.skip(13);
            } else {
                fluid.skip(6);
                charge = Read_Charge_Option(columns(fluid.next(), 1, 14));
                fluid.skip(6);
                IZV(3) = static_cast<std::int16_t>(charge.izv3);
            }
            for (int k = 1; k <= species - 1; ++k) {
                const std::string row = fluid.next();
                const std::int16_t number = to_int16(read_number(columns(row, 6, 2)));
                IZV(k + 7) = number;
                // The kinetic family needs only the component numbers; charge ions and carbon are
                // looked up for the Pitzer rows alone.
                if (family == Chem_Family::Kinetic) continue;
                const std::string name = trim(columns(row, 1, 2));
                // Entries 6 and 7 get the numbers of the balancing ions and stay 0 when no row
                // carries the name.
                if (!charge.cation.empty() && name == charge.cation) IZV(6) = number;
                if (!charge.anion.empty() && name == charge.anion) IZV(7) = number;
                // The test searches the whole row, not just the name columns, and the last row
                // that matches sets the number.
                if (row.find("C ") != std::string::npos || row.find("CO3") != std::string::npos ||
                    row.find("CO2") != std::string::npos)
                    carbon = number;
            }
        }

        // Active minerals.
        std::array<bool, 21> kinetic_flag{};
        if (minerals > 0) {
            int database_count = 0;
            if (family == Chem_Family::Pitzer)
                database_count = chemdb::ReadPHRQPITZ_Datfile(2);
            else if (family == Chem_Family::Kinetic) {
                const auto r = chemdb::Read_Components("Minerals");
                // The reader returns a variant; unless it holds the count, database_count stays 0
                // and the check below raises 5.
                if (const auto* n = std::get_if<std::int16_t>(&r)) database_count = *n;
            } else
                database_count = chemdb::PHREEQC_Minerals(s.Model_Directory + "mirtaldh.dat");
            if (database_count <= 0)
                throw RuntimeError(5, "The mineral database of the model lists no minerals.");
            Lines rows(mineral_file());
            rows.skip(15);
            // Ten columns precede the zone fields, which take ten columns per zone. With 3 zones
            // the active flag stands at column 41, the SIEQ text at 51, the VMOL text at 61 and
            // the kinetic flag at 71.
            const std::size_t active_column = static_cast<std::size_t>(zones) * 10 + 11;
            for (int m = 1; m <= minerals; ++m) {
                // Reads on to the next active row, so m numbers the active minerals in file order.
                // The kinetic family takes every row as it comes, whatever its flag. A file with
                // too few rows ends in error 62 from `next`.
                for (;;) {
                    const std::string row = rows.next();
                    const bool active = columns(row, active_column, 2) == "-1";
                    if (family != Chem_Family::Kinetic && !active) continue;
                    int found = 0;
                    for (int j = 1; j <= database_count && !found; ++j) {
                        if (family == Chem_Family::Pitzer) {
                            // Pitzer names are compared over eight columns without trimming, so
                            // padding blanks count; the other families compare the name cut at its
                            // first blank.
                            if (columns(row, 1, 8) == s.Mineral_Table(j).Name) found = j;
                        } else if (family == Chem_Family::Kinetic) {
                            if (row_name(row) == trim(s.Mineral_Table(j).Name)) found = j;
                        } else if (row_name(row) == chemdb::DB_Mineral_Name()(j)) {
                            found = j;
                        }
                    }
                    if (!found)
                        throw RuntimeError(5, "The mineral " + trim(columns(row, 1, 10)) +
                                                  " is not in the mineral database of the model.");
                    // Debye-Hückel numbers are one lower than the position in the list: a match at
                    // 5 is stored as 4.
                    IZV(species + 6 + m) =
                        static_cast<std::int16_t>(family == Chem_Family::Debye_Hueckel ? found - 1 : found);
                    sieq[static_cast<std::size_t>(m - 1)] = columns(row, active_column + 10, 10);
                    vmol[static_cast<std::size_t>(m - 1)] = columns(row, active_column + 20, 10);
                    if (family != Chem_Family::Kinetic)
                        kinetic_flag[static_cast<std::size_t>(m)] =
                            columns(row, active_column + 30, 2) == "-1";
                    break;
                }
            }
        }

        // Kinetic reactions: the masks and the composition blocks.
        if (Data_Status(10, 8) == 2 && model != 5) {
            if (family == Chem_Family::Debye_Hueckel && minerals > 0)
                throw RuntimeError(5, "Kinetic reactions of active minerals are not supported with "
                                      "Debye-Hückel chemistry.");
            // The base is 2 to the power of the mineral count, one bit above those of the
            // minerals, and mineral m adds bit m - 1. With 3 minerals, of which 1 and 3 are
            // kinetic, the mask is 8 + 1 + 4 = 13.
            double mask = 1;
            for (int m = 1; m <= minerals; ++m)
                mask *= 2;
            const double base = mask;
            double kinetic_mask = base;
            for (int m = 1; m <= minerals; ++m)
                if (kinetic_flag[static_cast<std::size_t>(m)])
                    kinetic_mask += static_cast<double>(1 << (m - 1));
            IZV(93) = to_int16(kinetic_mask);
            std::array<bool, 21> carbon_flag{};
            // Each mineral gets a block of its component count and then one entry per component,
            // directly behind the mineral numbers. With 10 species and 2 minerals the first block
            // starts at 19; if it has 2 components it ends at 21, offset becomes 3 and the second
            // block starts at 22.
            int offset = 0;
            for (int m = 1; m <= minerals; ++m) {
                // The number stored above serves as index into Mineral_Table. This holds because
                // the family whose numbers are shifted by one has been refused above when it has
                // minerals.
                const int d = IZV(species + 6 + m);
                const core::Mineral_Record& mineral = s.Mineral_Table(d);
                const int c = mineral.Component_Count;
                IZV(species + 7 + minerals + offset) = static_cast<std::int16_t>(c);
                for (int e = 1; e <= c; ++e) {
                    const int element = mineral.Component_Element.at(static_cast<std::size_t>(e - 1));
                    for (int k = 1; k <= species - 1; ++k) {
                        if (IZV(k + 7) != element) continue;
                        if (element == carbon) carbon_flag[static_cast<std::size_t>(m)] = true;
                        // What is stored is the component's position plus one, not its element
                        // number: a match in entry 8 (k = 1) gives 2. An element that is no
                        // component of the model leaves its entry untouched.
                        IZV(species + 7 + minerals + offset + e) = static_cast<std::int16_t>(k + 1);
                        break;
                    }
                }
                offset += c + 1;
            }
            // Same layout as the kinetic mask: with 3 minerals and carbon only in the second, the
            // value is 8 + 2 = 10.
            double carbon_mask = base;
            for (int m = 1; m <= minerals; ++m)
                if (carbon_flag[static_cast<std::size_t>(m)])
                    carbon_mask += static_cast<double>(1 << (m - 1));
            IZV(92) = to_int16(carbon_mask);
        }
        // Printing comes last, so a failure in any step above writes no part of the record.
        write_izv(out, sieq, vmol, model == 5);
    });
}

// The arrays start out as "0." and the blocks are printed after the reading step, so a short
// mineral file still yields 20 values per key.
void Kinetik(TextOut& out) {
    Writer_Trap trap{"Tervan", "Kinetik"};
    std::array<std::string, 20> ao, rate, eact;
    ao.fill("0.");
    rate.fill("0.");
    eact.fill("0.");
    trap.step([&] {
        TextIn in(mineral_file());
        for (int i = 0; i < 15 && !in.eof(); ++i)
            in.line_input();
        // The fields follow the kinetic flag that MIRTAL_IZV tests. With 3 zones the flag is at
        // column 71, AO at 81, RATE at 91 and EACT at 111.
        const std::size_t base = static_cast<std::size_t>(state().Max_Zones) * 10;
        // m counts the rows of the file, not the active minerals: a skipped row keeps its "0." and
        // the next row still moves on by one place.
        for (std::size_t m = 0; m < 20 && !in.eof(); ++m) {
            const std::string row = in.line_input();
            if (row.empty() || row[0] == ' ' || columns(row, base + 41, 2) != "-1") continue;
            ao[m] = trim(columns(row, base + 51, 10));
            rate[m] = trim(columns(row, base + 61, 20));
            eact[m] = trim(columns(row, base + 81, 30));
        }
    });
    for (auto [key, values] :
         {std::pair{"# AO", &ao}, std::pair{"# EACT", &eact}, std::pair{"# RATE", &rate}}) {
        out.print_line(key);
        for (const std::string& v : *values)
            Format_Print(out, v, 1);
        out.line();
    }
}

} // namespace qx::writer
