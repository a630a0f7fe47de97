/*
 * Loads, edits, checks and saves the table of minerals by property zone, one row per mineral with
 * its name in field 0 and the zone contents after it. Loading takes the chemistry model from
 * status cell (10,13), which settles the name list, the row count and the companion file. Edits
 * change only the Mineral_Input passed in; the disk changes when a save joins 15 head lines to the
 * rows. The name readers go through the shared core state, so their database call must come before
 * the table is read.
 */
#include "chemistry/mineral_input.h"

#include "chemdb/database_copies.h"
#include "chemdb/dh_database.h"
#include "chemdb/kinetic_database.h"
#include "chemdb/pitzer_database.h"
#include "core/formats/default_settings_files.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_units.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <filesystem>
#include <functional>

namespace qx::chemistry {

using core::Mineral_Field_Count;
using core::Mineral_Row_Line;
using core::Split_Mineral_Row;

namespace {

using core::Data_Status;

constexpr int Head_Lines = 15;

constexpr const char* kWrongProperties =
    "The Properties file of the current project is of a wrong format. It will be initialised afresh. "
    "Close the Rock Composition window and re-open it. Please check the Heat|Rock Properties and Fluid "
    "Flow|Permeability/Porosity, too, if necessary.";

// The lines of a file as bytes; nothing when it is missing.
std::optional<std::vector<std::string>> file_lines(const std::string& path) {
    const auto found = find_nocase(path);
    if (!found) return std::nullopt;
    std::vector<std::string> lines;
    for (const std::string& l : read_lines(read_whole_file(*found)))
        lines.push_back(utf8_to_cp1252(l));
    return lines;
}

// Names are compared with typed text whose outer blanks are stripped, so a padded table name would
// find no match.
std::string right_trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Models 2 and 4 fall through to an empty list; their single mineral comes from fixed_name
// instead. Model 3 takes the Pitzer names although its file is the ".dhm" one.
std::vector<std::string> catalogue(std::int16_t model) {
    if (model == 0 || model == 3) return Pitzer_Mineral_Names();
    if (model == 1) return DH_Mineral_Names();
    std::vector<std::string> names;
    if (model == 5) {
        chemdb::Components_Available();
        const auto count = chemdb::Read_Components("Minerals");
        // A result that holds no count is taken as 0, which gives an empty list.
        const std::int16_t n =
            std::holds_alternative<std::int16_t>(count) ? std::get<std::int16_t>(count) : 0;
        for (std::int16_t i = 1; i <= n; ++i)
            names.push_back(right_trimmed(core::state().Mineral_Table(i).Name));
    }
    return names;
}

// UserData must already have MaxRow rows. A row beyond the end of the file is split from an empty
// string, so a short file still replaces every row and leaves no old content behind.
void read_rows(Mineral_Input& in, const std::vector<std::string>& lines) {
    const int zones = core::state().Max_Zones;
    for (int r = 0; r < in.MaxRow; ++r) {
        const auto n = static_cast<std::size_t>(Head_Lines + r);
        in.UserData[static_cast<std::size_t>(r)] =
            Split_Mineral_Row(n < lines.size() ? lines[n] : std::string(), zones);
    }
}

void refuse(const std::string& text) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Message");
}

// The width is counted in the file's code page, not in UTF-8: "é" is two bytes in UTF-8 but takes
// one character of the field.
bool cp1252_longer_than(const std::string& utf8, std::size_t width) {
    return utf8_to_cp1252(utf8).size() > width;
}

} // namespace

std::vector<std::string> Pitzer_Mineral_Names() {
    std::vector<std::string> names;
    const auto n = chemdb::ReadPHRQPITZ_Datfile(2);
    for (std::int32_t i = 1; i <= n; ++i)
        names.push_back(right_trimmed(core::state().Mineral_Table(i).Name));
    return names;
}

std::vector<std::string> DH_Mineral_Names() {
    std::vector<std::string> names;
    chemdb::MirtalDH_File_available();
    const std::int16_t n = chemdb::PHREEQC_Minerals(
        (std::filesystem::path(core::state().Model_Directory) / "mirtaldh.dat").string());
    for (std::int16_t i = 1; i <= n; ++i)
        names.push_back(chemdb::DB_Mineral_Name()(i));
    return names;
}

std::string Mineral_File_Path(std::int16_t model) {
    return core::Companion_File(model == 1 || model == 3 ? ".dhm" : model == 5 ? ".nkm" : ".mco");
}

Mineral_Input Load_Mineral_Input() {
    Mineral_Input in;
    const int zones = core::state().Max_Zones;
    in.model = Data_Status(10, 13);
    in.MaxRow = in.model == 2 || in.model == 4 ? 1 : 20;
    in.MaxCol = Mineral_Field_Count(zones);
    // The blank grid is built before any file is read, so a load that fails or stops early still
    // returns rows and columns of the right size.
    in.UserData.assign(static_cast<std::size_t>(in.MaxRow),
                       std::vector<std::string>(static_cast<std::size_t>(in.MaxCol)));
    in.fixed_name = in.model == 2 ? "ANHYDRIT" : in.model == 4 ? "QUARTZ" : "";
    in.catalogue = catalogue(in.model);

    ErrorScope err{"Mineral", "Form_Load", Trap::Leave};
    err.step([&] {
        // The ".mco" is needed for every model: it is the mineral file itself for models 0, 2 and
        // 4, and the source from which a missing or short ".dhm" or ".nkm" is created.
        const std::string mco = core::Companion_File(".mco");
        const auto mco_lines = file_lines(mco);
        if (!mco_lines) raise(53, mco + " was not found.");
        if (mco_lines->size() < Head_Lines) {
            ui().message_box(kWrongProperties, MsgButtons::OK, MsgIcon::Exclamation, "Message");
            core::TERVAN_MIRTAL_INI();
            return;
        }
        const std::string path = Mineral_File_Path(in.model);
        auto lines = path == mco ? mco_lines : file_lines(path);
        // Only models 1, 3 and 5 can get in here, as the ".mco" has already passed the same test.
        if (!lines || lines->size() < Head_Lines) {
            if (!chemdb::Create_DHM_from_MCO(mco, path)) return;
            lines = file_lines(path);
            if (!lines || lines->size() < Head_Lines) raise(62, path + " has fewer than 15 lines.");
        }
        in.FileLines.assign(lines->begin(), lines->begin() + Head_Lines);
        // Without a composition defined by zones or individually, the head lines are kept but the
        // rows stay blank.
        if (Data_Status(10, 11) == 2 || Data_Status(11, 11) == 2) read_rows(in, *lines);
    });
    // This must follow read_rows, which overwrites the name field of row 0.
    if (!in.fixed_name.empty()) in.UserData[0][0] = in.fixed_name;
    return in;
}

void Clear_Mineral_Rows(Mineral_Input& in) {
    for (auto& row : in.UserData)
        row.assign(static_cast<std::size_t>(in.MaxCol), std::string());
    if (!in.fixed_name.empty() && !in.UserData.empty()) in.UserData[0][0] = in.fixed_name;
}

// Both tests come before the rows are touched, so a refused file leaves the grid as it was. A
// missing file raises to the caller, while a wrong format is shown here and gives false.
bool Load_Mineral_Rows(Mineral_Input& in, const std::string& path) {
    const auto lines = file_lines(path);
    if (!lines) raise(53, path + " was not found.");
    if (lines->size() < Head_Lines || !(*lines)[Head_Lines - 1].starts_with("LOOK MIN")) {
        refuse("File has a wrong format.");
        return false;
    }
    read_rows(in, *lines);
    return true;
}

// Blank text gives an empty name, a match gives the list's own spelling ("anhydrit" becomes
// "ANHYDRIT" in model 2), and anything else is shown to the user and gives no value.
std::optional<std::string> Typed_Mineral_Name(const Mineral_Input& in, int row, const std::string& typed) {
    const std::string_view t = strip_blanks(typed);
    if (t.empty()) return std::string();
    // The anhydrite and quartz models know their one mineral.
    const std::vector<std::string> fixed{in.fixed_name};
    for (const std::string& name : in.fixed_name.empty() ? in.catalogue : fixed)
        if (equal_nocase(name, t)) return name;
    refuse("Minerals of row " + std::to_string(row + 1) + ": \"" + std::string(t) +
           "\" is not a mineral of the list.");
    return std::nullopt;
}

// Choosing a mineral resets the row's zone contents to "0.", even when the same name is picked
// again.
bool Pick_Mineral(Mineral_Input& in, int row, const std::string& name) {
    if (row < 0 || row >= in.MaxRow) return false;
    if (cp1252_longer_than(name, 10)) {
        refuse("The mineral name " + name + " is longer than 10 characters.");
        return false;
    }
    auto& fields = in.UserData[static_cast<std::size_t>(row)];
    fields[0] = name;
    for (int z = 1; z <= core::state().Max_Zones; ++z)
        fields[static_cast<std::size_t>(z)] = "0.";
    return true;
}

// Rewrites the fields in place and stops at the first refusal, so fields before it are already
// changed; pass a copy where the typed texts must survive. Rows without a name are checked too and
// are named by number, index 2 as "row 3".
std::string Take_Mineral_Numbers(Mineral_Input& in) {
    const int zones = core::state().Max_Zones;
    for (std::size_t r = 0; r < in.UserData.size(); ++r) {
        auto& row = in.UserData[r];
        for (int z = 1; z <= zones && static_cast<std::size_t>(z) < row.size(); ++z) {
            std::string& field = row[static_cast<std::size_t>(z)];
            const std::string name(strip_blanks(row[0]));
            const std::string where = "Zone " + std::to_string(z) + " of " +
                                      (name.empty() ? "row " + std::to_string(r + 1) : "mineral " + name);
            auto refusal = number_refusal(where, field, Number_Type::Double);
            if (!refusal)
                refusal = field_width_refusal(where, field,
                                              static_cast<std::size_t>(core::Mineral_Field_Width(z, zones)));
            if (refusal) return *refusal;
            // The result is dereferenced directly, so this has to stay behind the number check
            // above.
            field = *input_number_text(field);
        }
    }
    return {};
}

std::string Check_Mineral_Rows(Mineral_Input& in) {
    if (std::string refusal = Take_Mineral_Numbers(in); !refusal.empty()) return refusal;
    try {
        // The built line is dropped; the call is made for the Refusal it throws when a row cannot
        // be written. The numbers are converted first so that the row is tried in the form it will
        // be saved in.
        for (const auto& row : in.UserData)
            Mineral_Row_Line(row, core::state().Max_Zones);
    } catch (const Refusal& r) {
        return r.what();
    }
    return {};
}

namespace {

// The mineral file's new text; raises when its lines 1 to 15 cannot be had.
std::string mineral_text(const Mineral_Input& in) {
    // Models 1, 3 and 5 take their head afresh from the ".mco" at each save, so changes made there
    // since loading reach their own file. The others use the lines kept at load, which are empty
    // if that load failed.
    std::vector<std::string> head = in.FileLines;
    if (in.model == 1 || in.model == 3 || in.model == 5) {
        const std::string mco = core::Companion_File(".mco");
        const auto lines = file_lines(mco);
        if (!lines) raise(53, mco + " was not found.");
        if (lines->size() < Head_Lines) raise(62, mco + " has fewer than 15 lines.");
        head.assign(lines->begin(), lines->begin() + Head_Lines);
    }
    if (head.size() < Head_Lines) raise(62, "The mineral file's lines 1 to 15 were not read.");
    return core::Mineral_File_Text(head, in.UserData, in.model, core::state().Max_Zones);
}

// Runs `save` as the save of the mineral input; errors go to the error dialog.
bool save_step(const std::function<void()>& save) {
    ErrorScope err{"Mineral", "SaveMineralInput", Trap::Dialog,
                   "[Mineral] Function SaveMineralInput(MaxRow As Integer)"};
    bool saved = false;
    err.step([&] {
        save();
        // Reached only when save() returns normally; an error leaves the result false.
        saved = true;
    });
    return saved;
}

} // namespace

// Writes the rows as they stand, with no check, no question and no change of status cells. The
// text is complete before writing begins, so an error in building it leaves the old file alone.
bool SaveMineralInput(const Mineral_Input& in) {
    return save_step([&] { atomic_write(resolve_nocase(Mineral_File_Path(in.model)), mineral_text(in)); });
}

bool Save_Mineral_Input(const Mineral_Input& in) {
    // The zone contents as the input writer takes them ("1.5e-3" is written "1.5E-3"); a refusal comes
    // before the question that would overwrite data.
    Mineral_Input taken = in;
    if (const std::string m = Check_Mineral_Rows(taken); !m.empty()) {
        refuse(m);
        return false;
    }
    if (Data_Status(11, 11) == 2 &&
        ui().message_box("The Rock Composition is already defined in:\n\r"
                         "Reaction|Rock Composition|Set Rock Composition individually.\n\r\r"
                         "If you go on existing data will be overwritten!\n\rDo you want to go on?",
                         MsgButtons::YesNo, MsgIcon::None, "Overwrite data?") != MsgAnswer::Yes)
        return false;
    // The mineral file and the model file, marked as changed, go in place as one change.
    return save_step([&] {
        // The cells end with zones (10,11) at 2 and individual (11,11) at 0, the reverse of what
        // the individual save sets, so one definition replaces the other. The file gets the
        // converted numbers, while the caller's input keeps its typed texts.
        core::Commit_Model_Change([&](core::Model_Change& change) {
            change.add(Mineral_File_Path(in.model), mineral_text(taken));
            Data_Status(10, 11) = 2;
            Data_Status(11, 11) = 0;
            Data_Status(1, 2) = 1;
        });
    });
}

} // namespace qx::chemistry
