/*
 * Works out what the VTK export dialog shows for the chemistry of a result file. Check_Chemistry
 * reads the counts, and these then steer Get_Names, which fills captions, and Box_Places, which
 * lays out the boxes. Get_Names finds the companion files through MayaVi_Companion_Stem and writes
 * over captions that normally start as Default_Captions. The caption arrays have fixed sizes, so
 * counts should pass the limits in Check_Chemistry before they reach Get_Names.
 */
#include "results/mayavi_names.h"

#include "core/formats/ttc_file.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_stream.h"
#include "platform/text_units.h"
#include "results/result_names.h"

namespace qx::results {

Chemistry_Counts Check_Chemistry(const std::string& sResultFile) {
    TextStream in(sResultFile);
    Chemistry_Counts c;
    while (!in.eof()) {
        const std::string line = in.line_input();
        const std::string_view head = std::string_view(line).substr(0, 9);
        int* target = head == "# ANZSUBS" ? &c.nAnzSubs
                      : head == "# ANZCHEM" ? &c.nAnzChem
                      : head == "# ANZMINS" ? &c.nAnzMins
                                            : nullptr;
        // A key on the last line has no number after it, and its count stays 0.
        if (!target || in.eof()) continue;
        // A number outside -1000 to 1000, or a NaN, becomes -1. That keeps the cast in range and
        // makes the check below refuse the file.
        const double v = round_half_even(read_number(in.line_input()));
        *target = v >= -1000 && v <= 1000 ? static_cast<int>(v) : -1;
        // Counts that stand after "# ANZMINS" are not seen. A file without that key is read to its
        // end.
        if (target == &c.nAnzMins) break;
    }
    // ANZSUBS 12 with ANZCHEM 8 gives 4 tracers and passes; 14 with 8 gives 6 and is refused. With
    // ANZSUBS 0 the tracer count may be negative, which Get_Names and Box_Places both tolerate.
    if (c.nAnzChem < 0 || c.nAnzMins < 0 || c.nAnzChem > MayaVi_Component_Boxes ||
        c.nAnzMins > MayaVi_Mineral_Boxes || (c.nAnzSubs != 0 && (c.tracers() < 0 || c.tracers() > MayaVi_Tracer_Boxes)) ||
        c.nAnzSubs < 0)
        throw Refusal(5, "The chemistry counts of " + sResultFile + " (ANZSUBS " + std::to_string(c.nAnzSubs) +
                             ", ANZCHEM " + std::to_string(c.nAnzChem) + ", ANZMINS " +
                             std::to_string(c.nAnzMins) + ") are more than this dialog offers boxes for.");
    return c;
}

// Blanks and digits together always fill 12 characters after the key, so one-digit and two-digit
// numbers end in the same column.
std::string Built_Key_Chemistry(int nZahl, const std::string& sKey) {
    if (nZahl >= 1 && nZahl <= 9) return sKey + std::string(11, ' ') + std::to_string(nZahl);
    if (nZahl >= 10 && nZahl <= 99) return sKey + std::string(10, ' ') + std::to_string(nZahl);
    return {};
}

std::string Press_Name_on_Label(const std::string& sName) {
    if (utf8_length(sName) <= 55) return sName;
    return utf8_left(sName, 50) + "... " + " ..." + utf8_right(sName, 50);
}

// "/m/PERIOD3/run.nlo" first becomes "/m/run.nlo" and then "/m/run". Without a "/" after "PERIOD",
// everything from there on is removed; fewer than four characters left give an empty stem.
std::string MayaVi_Companion_Stem(const std::string& sResultFile) {
    std::string path = sResultFile;
    const std::size_t period = path.find("PERIOD");
    if (period != std::string::npos) {
        const std::size_t slash = path.find('/', period);
        path.erase(period, slash == std::string::npos ? std::string::npos : slash - period + 1);
    }
    return path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string();
}

Box_Captions Default_Captions() {
    Box_Captions c;
    for (int n = 0; n < MayaVi_Tracer_Boxes; ++n)
        c.Tracer[n] = "Tracer-" + std::to_string(n + 1);
    for (int n = 0; n < MayaVi_Component_Boxes; ++n)
        c.Chem[n] = "Species " + std::to_string(n + 1);
    for (int n = 0; n < MayaVi_Mineral_Boxes; ++n)
        c.Min[n] = "Mineral " + std::to_string(n + 1);
    return c;
}

void Get_Names(const std::string& sResultFile, const Chemistry_Counts& counts, Box_Captions& captions) {
    const std::string stem = MayaVi_Companion_Stem(sResultFile);
    if (counts.tracers() > 0) {
        core::Tracer_Table table{};
        core::Read_Ttc_File(stem + ".ttc", table);
        int n = 0;
        // t counts the table's slots and n the boxes. If slots 1 and 3 are active, boxes 1 and 2
        // read "Tracer-1" and "Tracer-3".
        for (int t = 0; t < core::Tracer_Slots && n < counts.tracers(); ++t)
            if (table[t].active()) captions.Tracer[n++] = "Tracer-" + std::to_string(t + 1);
    }
    if (counts.nAnzChem >= 1) captions.Chem[0] = "pH";
    // With pH as the sole component and no minerals there is nothing to look up, so the chemistry
    // files are not opened.
    if (counts.nAnzChem >= 2 || counts.nAnzMins >= 1) {
        const Result_Names names = Read_Result_Names(stem, counts.nAnzChem, counts.nAnzMins);
        // The list of names starts at component 2 because pH is set above, hence the shift by one:
        // Components[0] goes to Chem[1].
        for (std::size_t n = 0; n < names.Components.size() && n + 1 < captions.Chem.size(); ++n)
            if (!names.Components[n].empty()) captions.Chem[n + 1] = names.Components[n];
        for (std::size_t n = 0; n < names.Minerals.size() && n < captions.Min.size(); ++n)
            if (!names.Minerals[n].empty()) captions.Min[n] = names.Minerals[n];
    }
}

std::vector<Box_Place> Box_Places(const Chemistry_Counts& counts) {
    std::vector<Box_Place> places;
    if (counts.nAnzSubs == 0) return places; // no chemistry box, whatever the minerals
    // p runs on across the three kinds, so they follow each other without a gap. With 3 tracers
    // and 6 components, the fifth component has p = 7 and starts row 1 at column 0.
    int p = 0;
    auto add = [&](Box_Place::Kind kind, int n) {
        for (int i = 0; i < n; ++i, ++p)
            places.push_back({kind, i, p / MayaVi_Columns, p % MayaVi_Columns});
    };
    add(Box_Place::Tracer, counts.tracers());
    add(Box_Place::Chem, counts.nAnzChem);
    add(Box_Place::Min, counts.nAnzMins);
    return places;
}

} // namespace qx::results
