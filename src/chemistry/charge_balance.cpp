/*
 * Loads the charge balance choice of a fluid file into a Charge_Frame, checks such a frame and
 * writes the choice back. Both loaders append the ions of the database in the model folder to the
 * frame's lists before they look at the model's own file, so the lists are filled even when that
 * file is missing. For saving, Charge_Balance_File builds the complete new text in memory and the
 * save functions pass it to atomic_write. The save path does not call Check_Charge_Frame, so the
 * caller has to do that first. Lines become code page 1252 bytes wherever column positions count.
 */
#include "chemistry/charge_balance.h"

#include "chemdb/dh_database.h"
#include "chemdb/string_parts.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <algorithm>
#include <filesystem>

namespace qx::chemistry {

namespace {

using chemdb::trim_blanks;

constexpr const char* kMark = "\tcharge";
// Serves both as the width read back from the file and as the limit in Check_Charge_Frame, so a
// pair that passes the check is read back whole.
constexpr std::size_t kPairWidth = 9;
constexpr std::size_t kMaxFluLines = 100;

// Columns first..first+width-1 (from 1) of a line of bytes; empty beyond its end.
std::string columns(const std::string& line, std::size_t first, std::size_t width) {
    // Short lines are normal here, and substr would throw for a start beyond the end.
    return first - 1 < line.size() ? line.substr(first - 1, width) : std::string();
}

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    return read_lines(read_whole_file(path));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += utf8_to_cp1252(l) + "\r\n";
    return text;
}

bool ends_with_mark(const std::string& line) {
    return line.ends_with(kMark);
}

// The element field of a solution line: from its second character to the next tab, trimmed (the
// pH line gives "pH"); empty for a line that does not begin with a tab.
std::string element_field(const std::string& line) {
    if (line.empty() || line.front() != '\t') return {};
    const auto tab = line.find('\t', 1);
    return trim_blanks(line.substr(1, tab == std::string::npos ? std::string::npos : tab - 1));
}

bool is_item(const std::string& text) {
    return std::find(kChargeItems.begin(), kChargeItems.end(), text) != kChargeItems.end();
}

} // namespace

void Split_Charge_Pair(const std::string& pair, std::string& cation, std::string& anion) {
    const auto plus = pair.find('+');
    if (plus == std::string::npos) {
        cation.clear();
        anion = pair;
        return;
    }
    std::size_t end = plus + 1;
    // The digit belongs to the cation's charge: "CA+2CL-" gives "CA+2" and "CL-", while "NA+CL-"
    // has a letter there and splits right after the "+".
    if (end < pair.size() && pair[end] >= '2' && pair[end] <= '4') ++end;
    cation = pair.substr(0, end);
    anion = pair.substr(end);
}

void Charge_Balance_Pitzer(Charge_Frame& f) {
    const auto db = find_nocase(std::filesystem::path(core::state().Model_Directory) / "Phrqpitz.dat");
    if (!db) raise(53, core::state().Model_Directory + "Phrqpitz.dat was not found.");
    const std::vector<std::string> lines = lines_of(*db);
    // The first line is passed over, and the names start on the second.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The name sits in byte columns 31 to 38, so the line is converted first; in UTF-8 a
        // character outside ASCII would shift the columns.
        const std::string name = trim_blanks(cp1252_field(utf8_to_cp1252(line), 31, 8));
        // The "+" alone decides. A name without it goes to the anions, whatever its charge, until
        // the first blank name ends the list.
        if (name.find('+') != std::string::npos) {
            f.cations.push_back(name);
        } else if (name.empty()) {
            break;
        } else {
            f.anions.push_back(name == "CO2" ? "CO3-2" : name);
        }
    }
    const auto flu = find_nocase(core::Companion_File(".flu"));
    if (!flu) {
        f.charge = "Imbalance";
        return;
    }
    const std::vector<std::string> flu_lines = lines_of(*flu);
    // A file with fewer than seven lines yields an empty text, which is treated below like
    // "Imbalance".
    const std::string text = flu_lines.size() >= 7
                                 ? trim_blanks(cp1252_field(utf8_to_cp1252(flu_lines[6]), 1, kPairWidth))
                                 : std::string();
    f.charge = text;
    if (text == "pH" || text == "Imbalance" || text.empty()) {
        if (text.empty()) f.charge = "Imbalance";
        f.ions_enabled = false;
    } else if (text == "NEUTRAL") {
        // The bare word names no ions, so this pair is preset.
        f.cation = "NA+";
        f.anion = "CL-";
        f.ions_enabled = true;
    } else {
        // Any other text is taken for an ion pair. The box then shows "NEUTRAL" and the ions move
        // to their own fields; Pitzer_Charge_Line joins them again on saving.
        Split_Charge_Pair(text, f.cation, f.anion);
        f.charge = "NEUTRAL";
        f.ions_enabled = true;
    }
}

void Charge_Balance_DH(Charge_Frame& f) {
    f.cation = "Cl";
    const std::string db = (std::filesystem::path(core::state().Model_Directory) / "mirtaldh.dat").string();
    const std::int16_t count = chemdb::SpeciesNumber(db);
    // The count is the last index, not the number of species: the loop below includes it, and a
    // negative count skips both the filling and the loop.
    if (count >= 0 && !chemdb::Fill_Species_Array(db, count))
        raise(5, "The master species of " + db + " could not be read.");
    for (std::int16_t i = 0; i <= count; ++i) {
        const auto& m = chemdb::Master_Species()(i);
        // The species name is tested for a charge sign, but the element name is listed, because
        // DH_Charge_Lines compares the choice with the element field of each line.
        if (m.Species.find_first_of("+-") != std::string::npos && m.Species != "H+" && m.Species != "e-")
            f.cations.push_back(m.Element);
    }
    const auto dhf = find_nocase(core::Companion_File(".dhf"));
    f.charge = "Imbalance";
    if (!dhf) return;
    // Only the first mark or the first "END" counts, so later solutions do not influence the
    // choice shown.
    for (const std::string& line : lines_of(*dhf)) {
        if (ends_with_mark(line)) {
            const std::string field = element_field(line);
            if (field == "pH") {
                f.charge = "pH";
                f.ions_enabled = false;
            } else {
                f.charge = "NEUTRAL";
                f.ions_enabled = true;
                f.cation = field;
            }
            return;
        }
        if (line.find("END") != std::string::npos) {
            f.ions_enabled = false;
            return;
        }
    }
}

std::string Check_Charge_Frame(const Charge_Frame& f, bool dh) {
    const std::string charge = trim_blanks(f.charge);
    if (!is_item(charge)) return "The Charge Balance must be Imbalance, pH or NEUTRAL, not \"" + charge + "\".";
    if (charge != "NEUTRAL") return {};
    const std::string cation = trim_blanks(f.cation), anion = trim_blanks(f.anion);
    if (dh) return cation.empty() ? "Choose the element that balances the charge." : std::string();
    if (cation.empty() || anion.empty()) return "Choose the cation and the anion that balance the charge.";
    // Measured in code page 1252 bytes, the unit of the file's columns, since UTF-8 may need more
    // bytes for the same characters.
    if (utf8_to_cp1252(cation + anion).size() > kPairWidth)
        return "The cation-anion pair " + cation + anion + " is longer than " + std::to_string(kPairWidth) +
               " characters.";
    return {};
}

std::string Pitzer_Charge_Line(const std::string& old, const Charge_Frame& f) {
    const std::string charge = trim_blanks(f.charge);
    std::string line =
        utf8_to_cp1252(charge == "NEUTRAL" ? trim_blanks(f.cation) + trim_blanks(f.anion) : charge);
    // Padding to col - 1 puts each kept field at its column whatever the length of the new choice:
    // "NA+CL-" has 6 characters and grows to 14, so the next field starts at 15. Fields are 9 wide
    // and 15 apart and cannot run into each other; a choice within the 9-character limit cannot
    // either.
    for (std::size_t col : {15, 30, 45, 60, 75}) {
        if (line.size() < col - 1) line.resize(col - 1, ' ');
        line += trim_blanks(columns(old, col, kPairWidth));
    }
    return line;
}

std::vector<std::string> DH_Charge_Lines(std::vector<std::string> lines, const Charge_Frame& f) {
    const std::string charge = trim_blanks(f.charge);
    const std::string target = charge == "pH"        ? "pH"
                               : charge == "NEUTRAL" ? trim_blanks(f.cation)
                                                     : std::string();
    for (std::string& line : lines) {
        // The old mark goes before the element is compared, so a line chosen again ends with one
        // mark and not two. With "Imbalance" the target is empty and the removal is the whole
        // change.
        if (ends_with_mark(line)) line.resize(line.size() - std::string_view(kMark).size());
        if (!target.empty() && element_field(line) == target) line += kMark;
    }
    return lines;
}

std::pair<std::filesystem::path, std::string> Charge_Balance_File(const Charge_Frame& f, bool dh) {
    const std::string path = core::Companion_File(dh ? ".dhf" : ".flu");
    const auto found = find_nocase(path);
    if (!found) raise(53, path + " was not found.");
    std::vector<std::string> lines = lines_of(*found);
    if (dh) return {*found, joined(DH_Charge_Lines(std::move(lines), f))};
    if (lines.size() > kMaxFluLines)
        raise(9, path + " has more than " + std::to_string(kMaxFluLines) + " lines.");
    if (lines.size() < 7) raise(62, path + " has fewer than 7 lines.");
    lines[6] = cp1252_to_utf8(Pitzer_Charge_Line(utf8_to_cp1252(lines[6]), f));
    return {*found, joined(lines)};
}

void Save_Pitzer_Charge_Balance(const Charge_Frame& f) {
    const auto [path, text] = Charge_Balance_File(f, false);
    atomic_write(path, text);
}

void Save_DH_Charge_Balance(const Charge_Frame& f) {
    const auto [path, text] = Charge_Balance_File(f, true);
    atomic_write(path, text);
}

} // namespace qx::chemistry
