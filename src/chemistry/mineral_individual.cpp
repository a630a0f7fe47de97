#include "chemistry/mineral_individual.h"

#include "chemistry/mineral_input.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/case_lookup.h"
#include "platform/codepage.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/ui.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace qx::chemistry {

namespace {

namespace fs = std::filesystem;
using core::Data_Status;

constexpr int Line_Count = 35;
constexpr int First_Line = 16;
constexpr int Dataset_Base = 1410;
constexpr int Zone_Offset = 100;
// A new mineral's fields after its name: "0." in the fields of zones 1 to 6, blanks to column 90.
constexpr const char* kNewFields =
    "0.        0.        0.        0.        0.        0.                            ";

std::string& line(Mineral_Individual_Input& in, int n) {
    return in.FileLines[static_cast<std::size_t>(n - 1)];
}

bool is_mineral_line(const std::string& l) {
    return !l.empty() && l.front() != ' ';
}

// Gives every current mineral, in list order, the first loaded line of its name (up to its blank)
// that no earlier mineral holds; a mineral without such a line gets a new line at Save.
void claim_old_lines(Mineral_Individual_Input& in) {
    std::vector<bool> claimed(static_cast<std::size_t>(in.loaded), false);
    for (Current_Mineral& m : in.current) {
        m.origin = 0;
        for (int i = 0; i < in.loaded; ++i) {
            if (claimed[static_cast<std::size_t>(i)] ||
                core::Mineral_Row_Name(line(in, First_Line + i)) != m.name)
                continue;
            claimed[static_cast<std::size_t>(i)] = true;
            m.origin = i + 1;
            break;
        }
    }
}

void refuse(const std::string& text) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Message");
}

// The distribution datasets (and their zone files) of the minerals read from the file take the
// numbers of their new positions as they stand, and every other dataset of the range goes: all of
// it part of the change that writes ".mco". A dataset goes in every spelling of its name that the
// case rule would take once the spelling before it were gone (on a disk that tells case apart a
// folder may hold "x.1m" and "x.1M"), so that no stale spelling comes to be read in its place;
// spellings among which the rule prefers none belong to other models and stay.
void move_datasets(const std::vector<Current_Mineral>& current, core::Model_Change& change) {
    // The folder is listed once, beneath the held folder as its files are opened; a listing that
    // fails refuses the save, it never counts as no file.
    const fs::path folder = fs::path(core::Companion_File(".mco")).parent_path();
    const fs::path listed_folder = folder.empty() ? fs::path(".") : folder;
    const auto listed = root_list(listed_folder);
    if (!listed) {
        const int n = error_number_for(std::error_code(errno, std::generic_category()), 76);
        raise(n, std::string(error_text(n)) + ": " + listed_folder.string());
    }
    std::vector<std::string> kept; // the names of the files that stay or move, and the names they take
    // A listed name is kept when it is a kept name, or another spelling of a kept name that the
    // folder does not list: a file system that ignores case found the listed file under it.
    const auto is_kept = [&kept, &listed](const std::string& name) {
        return std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
            return k == name ||
                   (equal_nocase(k, name) && std::find(listed->begin(), listed->end(), k) == listed->end());
        });
    };
    for (std::size_t p = 0; p < current.size(); ++p) {
        if (current[p].origin == 0) continue;
        for (int offset : {0, Zone_Offset}) {
            const auto from = static_cast<std::int16_t>(Dataset_Base + current[p].origin + offset);
            const auto to = static_cast<std::int16_t>(Dataset_Base + static_cast<int>(p) + 1 + offset);
            const auto file = core::existing_dataset_file(from);
            if (!file) continue;
            kept.push_back(file->filename().string());
            if (from == to) continue;
            const fs::path name = core::dataset_file_required(to);
            kept.push_back(name.filename().string());
            change.move(*file, name);
        }
    }
    for (int n = Dataset_Base + 1; n <= Dataset_Base + Mineral_Max_Positions; ++n)
        for (int offset : {0, Zone_Offset}) {
            const auto file = core::dataset_new_file_name(static_cast<std::int16_t>(n + offset));
            if (!file) continue;
            const std::string wanted = file->filename().string();
            std::vector<std::string> left;
            for (const std::string& name : *listed)
                if (equal_nocase(name, wanted) && !is_kept(name) && counts_as_file(listed_folder / name))
                    left.push_back(name);
            std::sort(left.begin(), left.end());
            while (const auto i = pick_case_match(wanted, left)) {
                change.remove(folder / left[*i]);
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(*i));
            }
        }
}

} // namespace

Mineral_Individual_Input Load_Mineral_Individual() {
    Mineral_Individual_Input in;
    in.FileLines.assign(Line_Count, std::string());
    auto& s = core::state();
    {
        ErrorScope err{"MineralIndividual", "Form_Load", Trap::Next};
        err.step(
            [&] { in.catalogue = Data_Status(10, 13) == 1 ? DH_Mineral_Names() : Pitzer_Mineral_Names(); });
        err.step([&] {
            const std::string path = core::Companion_File(".mco");
            const auto found = find_nocase(path);
            if (!found) raise(53, path + " was not found.");
            const std::vector<std::string> lines = read_lines(read_whole_file(*found));
            const bool minerals = Data_Status(10, 11) == 2 || Data_Status(11, 11) == 2;
            const std::size_t wanted = minerals ? Line_Count : First_Line - 1;
            for (std::size_t i = 0; i < wanted && i < lines.size(); ++i)
                in.FileLines[i] = utf8_to_cp1252(lines[i]);
            in.head_read = lines.size() >= First_Line - 1;
            if (!in.head_read) raise(62, path + " has fewer than 15 lines.");
        });
    }
    for (int n = First_Line; n <= Line_Count && is_mineral_line(line(in, n)); ++n)
        in.current.push_back({core::Mineral_Row_Name(line(in, n)), n - First_Line + 1});
    in.loaded = static_cast<int>(in.current.size());
    s.Mineral_Edit_Active = -1;
    return in;
}

bool Add_Mineral(Mineral_Individual_Input& in, const std::string& name) {
    if (utf8_to_cp1252(name).size() > 10) {
        refuse("The mineral name " + name + " is longer than 10 characters.");
        return false;
    }
    if (static_cast<int>(in.current.size()) >= Mineral_Max_Positions) {
        refuse("At most " + std::to_string(Mineral_Max_Positions) + " minerals can be defined individually.");
        return false;
    }
    in.current.push_back({name, 0});
    claim_old_lines(in);
    return true;
}

void Remove_Mineral(Mineral_Individual_Input& in, int index) {
    if (index >= 0 && index < static_cast<int>(in.current.size()))
        in.current.erase(in.current.begin() + index);
    claim_old_lines(in);
}

std::string Prepare_Mineral_Edit(const Mineral_Individual_Input& in, int index, const std::string& name) {
    if (index < 0 || index >= static_cast<int>(in.current.size())) return {};
    const int origin = in.current[static_cast<std::size_t>(index)].origin;
    if (origin == 0) {
        refuse(kSaveBeforeEdit);
        return {};
    }
    auto& s = core::state();
    s.Parameter_Array_No(1) = static_cast<std::int16_t>(Dataset_Base + origin);
    s.First_Parameter_Index = s.Last_Parameter_Index = 1;
    s.Edit_Values_Per_Cell = 1;
    s.Edit_Parameter_Title = "Initial " + name + " Distribution";
    s.Edit_Value_Label = "Initial " + name + " Distribution [mol/m³]:";
    s.Edit_Value_Range_Text.clear();
    s.Edit_Integer_Values = -1;
    s.Edit_Transient = s.Edit_Show_Period = 0;
    s.Current_Period = 1;
    return "Initial " + name + " Distribution [mol/m³]";
}

void EditLinestore(Mineral_Individual_Input& in) {
    const std::vector<std::string> old = in.FileLines;
    for (std::size_t k = 0; k < in.current.size() && k < Mineral_Max_Positions; ++k) {
        const Current_Mineral& m = in.current[k];
        std::string& target = line(in, First_Line + static_cast<int>(k));
        if (m.origin != 0) {
            target = old[static_cast<std::size_t>(First_Line - 2 + m.origin)];
            continue;
        }
        std::string name = utf8_to_cp1252(m.name);
        name.resize(10, ' ');
        target = name + kNewFields;
    }
    for (int n = First_Line + static_cast<int>(in.current.size()); n <= Line_Count; ++n)
        line(in, n) = std::string(90, ' ');
}

bool Save_Mineral_Individual(Mineral_Individual_Input& in) {
    if (Data_Status(10, 11) == 2 &&
        ui().message_box("The Rock Composition is already defined in:\n\r"
                         "Chemistry|Rock Composition|Defined by Property Zones.\n\r\r"
                         "If you go on existing data will be overwritten!\n\rDo you want to go on?",
                         MsgButtons::YesNo, MsgIcon::None, "Overwrite data?") != MsgAnswer::Yes)
        return false;
    ErrorScope err{"MineralIndividual", "Save", Trap::Leave};
    err.step([&] {
        if (!in.head_read) raise(62, core::Companion_File(".mco") + " has fewer than 15 lines.");
    });
    Mineral_Individual_Input out = in;
    err.step([&] { EditLinestore(out); });
    // ".mco", the datasets and the model file change as one: all old or all new.
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            core::Mco_File f;
            for (int n = 1; n <= Line_Count; ++n)
                f.line(n) = out.FileLines[static_cast<std::size_t>(n - 1)];
            change.add(core::Companion_File(".mco"), core::Mco_File_Bytes(f, true));
            move_datasets(in.current, change);
            Data_Status(10, 11) = 0;
            Data_Status(11, 11) = 2;
            Data_Status(1, 2) = 1;
        });
    });
    if (err.failed()) return false;
    in = std::move(out);
    core::state().Mineral_Edit_Active = 0;
    return true;
}

} // namespace qx::chemistry
