/*
 * Moves the minerals' reaction parameters between the fixed-column rows of the mineral file and a
 * Reaction_Input in memory, together with the stored rate law. Load_Reaction_Input fills the
 * structure and settles which mineral file is used; edits then change it in place. For saving,
 * Reaction_Rows turns the records into field texts, Check_Reaction_Input tries them out, and
 * Reaction_File_Text sets them below the head lines. Save_Reaction_Input runs the checks before it
 * opens the model change, so a refusal touches no file. A load has to come before a save, since
 * the mineral count comes from it.
 */
#include "chemistry/reaction_input.h"

#include "chemdb/string_parts.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <cmath>

namespace qx::chemistry {

// The position of a caption is the number of its rate law, as stored under RATELAW, so reordering
// the list would give existing models another law.
const std::array<const char*, 4> kRateLawCaptions{
    "n-th order precipitation and dissolution (independent on surface)",
    "n-th order precipitation and dissolution (dependent on surface)",
    "1st order precipitation and dissolution (independent on surface)",
    "1st order precipitation and dissolution (dependent on surface)"};

namespace {

using chemdb::trim_blanks;
using core::Data_Status;

constexpr int Head_Lines = 15;
// The 15 head lines and 20 mineral rows; 20 is also the size of Reaction_Minerals and the bound of
// the loops that read and pad rows, so these numbers must change together.
constexpr int Line_Count = 35;

constexpr const char* kMissingVolume =
    "Please enter molar volumes for all minerals.\n\r\rTypical values are for example [m³/mol] :"
    "\n\r  Anhydrite 4.6E-05\n\r  Barite 5.19E-05\n\r  Calcite 3.7E-05\n\r  Gypsum 5.5E-05"
    "\n\r  Halite 2.8E-05\n\r  Quartz 2.27E-05";

std::string field(const std::string& line, int column, int width) {
    return cp1252_field(line, static_cast<std::size_t>(column), static_cast<std::size_t>(width));
}

// A flag field of two characters: "-1" or "0" followed by a blank (or the line's end); none else.
std::optional<std::int16_t> flag(const std::string& line, int column) {
    // The two characters are compared exactly: "1 " or "00" gives no value, and the loader then
    // uses its defaults for that group of fields.
    const std::string f = field(line, column, 2);
    if (f == "-1") return -1;
    if (f == "0 " || f == "0") return 0;
    return std::nullopt;
}

// Callers pass the flag stored at load, not the present chemistry model, so a save goes to the
// same kind of file as the load read.
std::string mineral_path(bool dh) {
    return core::Companion_File(dh ? ".dhm" : ".mco");
}

std::vector<std::string> file_lines(const std::string& path) {
    const auto found = find_nocase(path);
    if (!found) raise(53, path + " was not found.");
    std::vector<std::string> lines;
    // The columns are counted in bytes, so the text is brought to the one-byte code page first. In
    // UTF-8 a character such as "ü" takes two bytes and would shift the fields behind it.
    for (const std::string& l : read_lines(read_whole_file(*found)))
        lines.push_back(utf8_to_cp1252(l));
    return lines;
}

void refuse(const std::string& text, const std::string& title) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, title);
}

} // namespace

bool Is_DH_Family() {
    const auto model = Data_Status(10, 13);
    return model == 1 || model == 3;
}

void Load_Reaction_Input(Reaction_Input& in) {
    const int mz = core::state().Max_Zones;
    in.dh = Is_DH_Family();
    // Count and rate law are reset before any file is read, so that an error does not leave those
    // of an earlier load standing.
    in.Reaction_Mineral_Count = 0;
    in.Rate_Law_Index = 0;
    const std::string path = mineral_path(in.dh);
    std::vector<std::string> lines = file_lines(path);
    if (lines.size() < Head_Lines) raise(62, path + " has fewer than 15 lines.");
    // Gives the vector exactly 35 entries: a short file gets empty lines, which end the loop
    // below, and lines past 35 are dropped. The length test has to come first, since the padding
    // would hide missing head lines.
    lines.resize(Line_Count);
    in.Mineral_File_Lines = lines;
    for (int i = 1; i <= 20; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(Head_Lines + i - 1)];
        if (line.empty() || line.front() == ' ') break;
        Mineral_Reaction_Record& r = in.Reaction_Minerals[static_cast<std::size_t>(i - 1)];
        // Without this reset the zone fields would be appended to those of an earlier load.
        r = Mineral_Reaction_Record{};
        r.name = core::Mineral_Row_Name(line);
        // Each zone moves the later columns on by ten. With Max_Zones 2 the zones begin at 11 and
        // 21, the active flag at 31, the saturation index at 41, the molar volume at 51, the
        // kinetic flag at 61, the portion at 71, the rate at 81 and the energy at 101.
        for (int z = 1; z <= mz; ++z)
            r.zone.push_back(field(line, 10 * z + 1, 10));
        if (const auto a = flag(line, 10 * mz + 11)) {
            r.active = *a;
            r.saturation_index = trim_blanks(field(line, 10 * mz + 21, 10));
            r.molar_volume = trim_blanks(field(line, 10 * mz + 31, 10));
        } else {
            // A row without a valid flag makes the mineral active but leaves its molar volume
            // empty, and Check_Reaction_Input refuses that until a value is entered.
            r.active = -1;
            r.saturation_index = "0.0";
        }
        if (const auto k = flag(line, 10 * mz + 41)) {
            r.kinetic = *k;
            r.portion = trim_blanks(field(line, 10 * mz + 51, 10));
            r.rate = trim_blanks(field(line, 10 * mz + 61, 20));
            r.energy = trim_blanks(field(line, 10 * mz + 81, 30));
        } else {
            // The kinetic fields depend on their own flag, so a row may keep its equilibrium
            // fields as read and still get these defaults.
            r.kinetic = -1;
            r.portion = "1.0";
            r.rate = "1.0E-03";
            r.energy = "1.0E-23";
        }
        in.Reaction_Mineral_Count = static_cast<std::int16_t>(i);
    }
    const double law = read_number(core::Get_IZV_Data("KINETIC", "RATELAW"));
    // The comparison with the floor refuses fractions: 1.5 lies in the range, but its floor is 1.
    if (law < 0 || law > 3 || law != std::floor(law))
        raise(5, "The stored rate law " + short_text(law) + " is not one of 0 to 3.");
    in.Rate_Law_Index = static_cast<std::int16_t>(law);
}

// An empty result stands for three cases: no number, nothing typed, or no text that fits `width`.
// Callers test for empty and let number_refusal_at find out which case it was.
std::string Reaction_Number_Text(const std::string& typed, std::size_t width) {
    if (number_refusal("", typed, Number_Type::Double)) return {};
    const std::optional<std::string> t = input_number_text(typed);
    if (!t || t->empty()) return {};
    // The shortest text of the very number typed; the typed text where only that fits.
    const std::string exact = fitting_text(read_number(*t), kNumberTextMax);
    if (exact.size() <= width) return exact;
    return t->size() <= width ? *t : std::string();
}

namespace {

// The refusal of a typed text that Reaction_Number_Text does not take, naming `where`.
std::string number_refusal_at(const std::string& where, const std::string& typed, std::size_t width) {
    // The order matters: the width is judged last, for a text that has already passed as a number
    // and is not empty.
    if (const auto refusal = number_refusal(where, typed, Number_Type::Double)) return *refusal;
    const std::string t = trim_blanks(typed);
    if (t.empty()) return empty_number_refusal(where);
    return field_width_refusal(where, t, width).value_or(std::string());
}

} // namespace

std::string Reaction_Number_Refusal(const std::string& typed, std::size_t width, const std::string& field,
                                    const std::string& mineral) {
    if (!Reaction_Number_Text(typed, width).empty()) return {};
    return number_refusal_at(field + " of mineral " + trim_blanks(mineral), typed, width);
}

void Clear_Reaction(Reaction_Input& in) {
    for (int i = 0; i < in.Reaction_Mineral_Count; ++i) {
        Mineral_Reaction_Record& r = in.Reaction_Minerals[static_cast<std::size_t>(i)];
        r.active = 0;
        r.saturation_index = "0.0";
        r.molar_volume = "5.0E-05";
        r.kinetic = 0;
        // Shares the surface evenly: 4 minerals get 0.25 each. With no minerals the loop body does
        // not run, so the division never meets a zero count.
        r.portion = fitting_text(1.0 / in.Reaction_Mineral_Count, 10);
        r.rate = "1.0E-03";
        r.energy = "1.0E-23";
    }
}

std::string Set_All_Molar_Volumes(Reaction_Input& in, const std::string& answer) {
    const std::string typed = trim_blanks(answer);
    // The text is settled once before the loop, so a refused answer leaves every volume as it was.
    // The zero of an empty answer can be set, but Check_Reaction_Input refuses it on saving.
    const std::string text = typed.empty() ? "0" : Reaction_Number_Text(typed, 10);
    if (text.empty()) return number_refusal_at("Molar Volume [m³/mol] for all minerals", typed, 10);
    for (int i = 0; i < in.Reaction_Mineral_Count; ++i)
        in.Reaction_Minerals[static_cast<std::size_t>(i)].molar_volume = text;
    return {};
}

// The order of the fields is name, zones, active, saturation index, molar volume, kinetic,
// portion, rate, energy, and Check_Reaction_Input indexes by it. With two zones the saturation
// index is field 4, counted from 0.
std::vector<std::vector<std::string>> Reaction_Rows(const Reaction_Input& in) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < in.Reaction_Mineral_Count; ++i) {
        const Mineral_Reaction_Record& r = in.Reaction_Minerals[static_cast<std::size_t>(i)];
        std::vector<std::string> f{trim_blanks(r.name)};
        for (const std::string& z : r.zone)
            f.push_back(trim_blanks(z));
        std::string si = trim_blanks(r.saturation_index);
        // An empty text and any spelling of zero become "0.0". The test for a number comes first,
        // so that a text such as "abc" stays as it is and Check_Reaction_Input can refuse it.
        if (si.empty() || (begins_with_number(si) && read_number(si) == 0)) si = "0.0";
        f.push_back(r.active ? "-1" : "0");
        f.push_back(si);
        f.push_back(trim_blanks(r.molar_volume));
        f.push_back(r.kinetic ? "-1" : "0");
        f.push_back(trim_blanks(r.portion));
        f.push_back(trim_blanks(r.rate));
        f.push_back(trim_blanks(r.energy));
        rows.push_back(std::move(f));
    }
    return rows;
}

std::string Check_Reaction_Input(const Reaction_Input& in, bool* missing_volume) {
    if (missing_volume) *missing_volume = false;
    const int mz = core::state().Max_Zones;
    for (int i = 0; i < in.Reaction_Mineral_Count; ++i) {
        const Mineral_Reaction_Record& r = in.Reaction_Minerals[static_cast<std::size_t>(i)];
        // The volumes of all minerals, inactive ones included, are tested before any row is tried,
        // so missing data is reported ahead of other refusals.
        if (trim_blanks(r.molar_volume).empty() || read_number(r.molar_volume) == 0) {
            if (missing_volume) *missing_volume = true;
            return kMissingVolume;
        }
    }
    for (const auto& row : Reaction_Rows(in)) {
        const std::string si = row[static_cast<std::size_t>(mz + 2)];
        if (!begins_with_number(si)) return "The saturation index of mineral " + row[0] + " is not a number.";
        try {
            // The line is built for its refusal alone and then dropped; the text of the exception
            // becomes the message.
            core::Mineral_Row_Line(row, mz);
        } catch (const Refusal& e) {
            return e.what();
        }
    }
    return {};
}

std::string Reaction_File_Text(const std::vector<std::string>& head, const Reaction_Input& in) {
    const int mz = core::state().Max_Zones;
    std::string text;
    for (int n = 0; n < Head_Lines; ++n)
        text +=
            (static_cast<std::size_t>(n) < head.size() ? head[static_cast<std::size_t>(n)] : std::string()) +
            "\r\n";
    std::vector<std::string> rows;
    for (const auto& row : Reaction_Rows(in))
        rows.push_back(core::Mineral_Row_Line(row, mz));
    // Blank rows keep the row area at 20 lines, and their leading blank ends the list on the next
    // load. With two zones such a row is 10 * 9 + 1 = 91 blanks long.
    while (rows.size() < 20)
        rows.push_back(std::string(static_cast<std::size_t>(10 * (mz + 7) + 1), ' '));
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i ? "\r\n" : "") + rows[i];
    return text;
}

bool Save_Reaction_Input(Reaction_Input& in, const Charge_Frame& charge, bool pe_var) {
    bool missing = false;
    if (const std::string m = Check_Reaction_Input(in, &missing); !m.empty()) {
        refuse(m, missing ? "Missing Data" : "Message");
        return false;
    }
    if (const std::string m = Check_Charge_Frame(charge, in.dh); !m.empty()) {
        refuse(m, "Message");
        return false;
    }
    ErrorScope err{"Reaction", "OK_Click", Trap::Dialog, "[Reaction] Private Sub OK_Click()"};
    // ".izv", the mineral file, the charge-balance file and the model file go in place as one
    // change; a failure leaves every file as it was and the dialog open.
    bool saved = false;
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            ProfileFile izv = core::IZV_Profile();
            izv.write_text("KINETIC", "RATELAW", sign_blank(in.Rate_Law_Index));
            change.add(izv);
            // For ".mco" the head lines are those kept from the load. The Debye-Hückel file reads
            // them from ".mco" at the moment of saving, so changes made there since the load come
            // along.
            std::vector<std::string> head = in.Mineral_File_Lines;
            if (in.dh) {
                head = file_lines(core::Companion_File(".mco"));
                if (head.size() < Head_Lines)
                    raise(62, core::Companion_File(".mco") + " has fewer than 15 lines.");
            }
            change.add(mineral_path(in.dh), Reaction_File_Text(head, in));
            const auto [charge_path, charge_text] = Charge_Balance_File(charge, in.dh);
            change.add(charge_path, charge_text);
            Data_Status(11, 14) = pe_var ? 1 : 0;
            Data_Status(10, 15) = 2;
            Data_Status(1, 2) = 1;
        });
        // Set after the commit has returned, because an error trapped by the step still leads on
        // to the return below.
        saved = true;
    });
    return saved;
}

} // namespace qx::chemistry
