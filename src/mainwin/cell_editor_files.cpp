// The cell editor's helpers: the companion files of an editing and its datasets, the zones of the
// editing, the cell cursor, the save of the shown layer, and the failures of a leave.

#include "mainwin/cell_editor_internal.h"

#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/worksheet_arrays.h"
#include "core/companion/record_files.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "mainwin/kdwin.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "platform/binary_file.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/ui.h"

#include <cerrno>
#include <system_error>

namespace qx::mainwin::cell_editor_detail {

// Small functions over the one shared state, which the entry, the layer box and the leave of the
// cell editor call. File helpers turn an extension into a path of the model's companion files and
// look it up without regard to case before they copy or delete. The zone helpers keep an image of
// the table as last loaded, and a save compares against it to learn whether the zones were edited.
// A load therefore has to come before the save that is judged by it.
core::State& st() {
    return core::state();
}

std::filesystem::path found_or_spelled(const std::filesystem::path& p) {
    try {
        return resolve_nocase(p);
    } catch (const RuntimeError&) {
        return p;
    }
}

std::filesystem::path companion(std::string_view extension) {
    return found_or_spelled(core::Companion_File(extension));
}

void delete_if_exists(std::string_view extension) {
    // A missing file is no error, even when it vanishes between the lookup and the removal
    // (ENOENT).
    if (const auto f = find_nocase(core::Companion_File(extension)))
        if (root_remove(*f) != 0 && errno != ENOENT) {
            const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
            raise(number, f->string() + " cannot be deleted: " + error_text(number));
        }
}

void copy_if_exists(std::string_view from, std::string_view to) {
    if (const auto f = find_nocase(core::Companion_File(from)))
        core::dataset::copy_replace(*f, companion(to));
}

// k counts from 1: with First_Parameter_Index 5, k = 1 reads slot 5 and k = 2 reads slot 6.
std::int16_t slot_dataset(int k) {
    return st().Parameter_Array_No(st().First_Parameter_Index + k - 1);
}

// The test is on the slot, not on k: with First_Parameter_Index 1 and 16 values per cell, k = 2
// gives slot 2 and so 0.
float slot_default(int k, float default_value) {
    const int slot = st().First_Parameter_Index + k - 1;
    return st().Edit_Values_Per_Cell == 16 && slot == 2 ? 0.0f : default_value;
}

Editing_Zones& editing_zones() {
    static Editing_Zones z;
    return z;
}

namespace {

// The zone table as bytes, to tell whether it changed since the last load.
std::string zone_table_image() {
    const auto& s = st();
    RecordWriter w;
    w.i16(s.Zone_Count);
    // The loops stop at 20 zones and 40 nodes, while the counts go into the image as they stand.
    for (int i = 1; i <= s.Zone_Count && i <= 20; ++i) {
        const core::Zone_Record& z = s.Zone_Table(i);
        w.i16(z.Node_Count);
        w.f32(z.Parameter_No);
        for (int k = 1; k <= 16; ++k)
            w.f32(z.Values(k));
        for (int n = 1; n <= z.Node_Count && n <= 40; ++n) {
            w.f32(z.Node_X(n));
            w.f32(z.Node_Y(n));
        }
    }
    return w.bytes();
}

void save_zones(std::int16_t period, std::int16_t layer) {
    auto& ez = editing_zones();
    // Compared before the save and never cleared here, so an edit stays known after another
    // layer's load has replaced the image.
    if (st().Edit_Integer_Values && zone_table_image() != ez.loaded) ez.changed = true;
    core::Save_Zones(period, layer, 0);
}

} // namespace

void load_zones(std::int16_t period, std::int16_t layer) {
    auto& s = st();
    auto& ez = editing_zones();
    try {
        bool found = false;
        core::Load_Zones(period, layer, 0, found, true);
    } catch (const RuntimeError& e) {
        // A failed load may have filled part of the table, so it is emptied.
        core::Clear_Zones();
        s.Current_Zone = 0;
        ez.refused = true;
        // The zone file goes by the dataset's number plus 100: dataset 11 has its zones under 111.
        const auto twin = static_cast<std::int16_t>(s.Edit_Dataset + 100);
        const auto file = core::dataset_file_name(twin);
        const std::string name = file ? resolve_nocase(*file).string() : core::Companion_File(".{Z}");
        ui().message_box("The zone file " + name + " cannot be read: " + e.text() +
                             "\nThe editor goes on without its zones.",
                         MsgButtons::OK, MsgIcon::Exclamation, "Zones");
    }
    // Taken after a failed load too: the image is then that of the emptied table, and a zone drawn
    // later counts as a change.
    ez.loaded = zone_table_image();
}

void draw_cursor_if_hidden() {
    auto& s = st();
    if (!s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
}

void erase_cursor() {
    auto& s = st();
    // Drawing and erasing make the same call, so the flag alone tells which one is due.
    if (s.Editor_State != 2 && s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = 0;
    }
}

void focus_worksheet() {
    main_window().model_worksheet()->setFocus();
}

std::int16_t saved_layer() {
    auto& s = st();
    return core::Is_Transient_Array(s.Parameter_Array_No(1)) ? 1 : s.Current_Layer;
}

void save_shown_layer(std::int16_t layer) {
    auto& s = st();
    for (int k = 1; k <= s.Data_Layer_Count; ++k) {
        std::int16_t ok = 0;
        core::Copy_Array_Data(slot_dataset(k), static_cast<std::int16_t>(k), s.Current_Period, layer,
                              s.Layer_Data, ok, 0);
    }
    save_zones(s.Current_Period, layer);
}

std::optional<std::string> folder_refusal(const std::exception& e) {
    // The failure's own refusal comes first; any other error leads to a fresh check of the folder.
    if (const auto* refusal = dynamic_cast<const FolderRefusal*>(&e)) return refusal->text();
    try {
        check_root(st().Model_Directory);
    } catch (const FolderRefusal& refusal) {
        return refusal.text();
    }
    return std::nullopt;
}

std::filesystem::path dataset_named(std::int16_t n) {
    // A lookup that throws gives an empty path, so that naming a file for a message does not raise
    // a second failure.
    try {
        return core::dataset_file_name(n).value_or(std::filesystem::path());
    } catch (const RuntimeError&) {
        return {};
    }
}

std::filesystem::path model_file() {
    return found_or_spelled(st().Model_File);
}

} // namespace qx::mainwin::cell_editor_detail
