/*
 * Carries out the menu clicks that save, load and delete polygon zones and digitizer points,
 * moving text between files and the shared state. The clicks that use a file erase the cell
 * cursor, ask for a name, write or read the text, then redraw the zones and restore the cursor,
 * also when the dialog is cancelled. Points lie in parallel arrays indexed from 1 to
 * Digitize_Count, for all layers together, so the point functions pick or set the layer of each
 * one.
 */
#include "mainwin/zone_text_files.h"

#include "core/companion/free_format_fields.h"
#include "core/services/busy_pointer.h"
#include "core/services/file_dialogs.h"
#include "core/state/state.h"
#include "core/zones/zone_geometry.h"
#include "core/zones/zone_text_file.h"
#include "display/worksheet/digitized_points.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "mainwin/cell_editor.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "mainwin/zone_editor.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

namespace qx::mainwin {

namespace {

constexpr int kMaxPoints = 10000;

core::State& st() {
    return core::state();
}

// The drawing call is the same one restore_cursor makes to show the cursor, so Cell_Cursor_Shown
// tells which of the two is due. The flag has to change with every draw; otherwise the next call
// would do the opposite of what is wanted.
void erase_cursor() {
    auto& s = st();
    if (s.Cell_Cursor_Shown && loaded_main_window()) {
        display::Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = 0;
    }
}

// While the digitizer is active the cursor stays hidden, even if erase_cursor had taken it away.
void restore_cursor() {
    auto& s = st();
    if (!s.Digitizer_Active && !s.Cell_Cursor_Shown && loaded_main_window()) {
        display::Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
}

// The next item as a number; nothing at the end of the text or for an item that is not a number.
std::optional<double> item(core::FreeFormatFields& f) {
    try {
        return f.number();
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// A number that to_single refuses with an error counts as unreadable too, so it ends the reading
// of points like a word or the end of the text.
std::optional<float> single_item(core::FreeFormatFields& f) {
    const auto v = item(f);
    if (!v) return std::nullopt;
    try {
        return core::to_single(*v);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

void show_write_error(const std::exception& e) {
    ui().message_box(e.what(), MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace

// The count heads the text but is known only after the pass, so the lines are gathered apart and
// joined at the end. With points on layers 1, 2, 1 and `layer` 1, the text is a count of 2 and two
// lines.
std::string Points_File_Text(std::int16_t layer) {
    const auto& s = st();
    std::int16_t n = 0;
    std::string lines;
    for (int i = 1; i <= s.Digitize_Count && i <= kMaxPoints; ++i) {
        if (s.Digitize_Layer(i) != layer) continue;
        ++n;
        lines += sign_blank(s.Digitize_X(i)) + " " + sign_blank(s.Digitize_Y(i)) + " " +
                 sign_blank(s.Digitize_Z(i)) + "\r\n";
    }
    return sign_blank(n) + "\r\n" + lines;
}

int Read_Points_File_Text(const std::string& bytes, std::int16_t layer) {
    auto& s = st();
    core::FreeFormatFields f(bytes);
    const auto n = item(f);
    if (!n) return 0;
    int added = 0;
    // The count stays a double, so a huge or fractional one needs no conversion that could
    // overflow: 2.5 reads two points, and a count of 3 over two complete points adds two.
    for (double i = 1; i <= *n; ++i) {
        const auto x = single_item(f);
        if (!x) break;
        const auto y = single_item(f);
        if (!y) break;
        const auto z = single_item(f);
        if (!z) break;
        // The limit covers the points of all layers: with 9999 present, a file of five adds one.
        // It also keeps the 16-bit index in range.
        if (s.Digitize_Count >= kMaxPoints) break;
        // The count goes up only after x, y and z have all been read, so a text that breaks off
        // inside a point leaves no half-filled entry.
        const std::int16_t k = ++s.Digitize_Count;
        s.Digitize_X(k) = *x;
        s.Digitize_Y(k) = *y;
        s.Digitize_Z(k) = *z;
        s.Digitize_Layer(k) = layer;
        ++added;
        if (loaded_main_window()) display::Draw_Point_Marker(*x, *y, *z, layer, s.Color_Digi_Points, -1, 0);
    }
    return added;
}

void value_zones_delete_all_Click() {
    Drop_Zone_Being_Drawn();
    core::Clear_Zones();
    // A number kept from before would refer to a zone that is gone.
    st().Current_Zone = 0;
    display::Clear_Worksheet_Transient();
}

void value_zones_save_as_Click() {
    erase_cursor();
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Save_Dialog(name, title, "zon", "Save Zones As", "Data files (*.zon)|*.zon", chosen, index);
    if (chosen) {
        core::BusyPointer busy(true);
        // Dropped only once a name is chosen and before the text is built; a cancelled dialog
        // leaves the zone being drawn as it is.
        Drop_Zone_Being_Drawn();
        try {
            atomic_write(name, core::Zone_File_Text());
        } catch (const std::exception& e) {
            show_write_error(e);
        }
    }
    Draw_Zones();
    restore_cursor();
}

void value_zones_load_Click() {
    erase_cursor();
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Open_Dialog(name, title, "ZON", "Load Zones", "Zone Files (*.ZON)|*.ZON", chosen, index);
    if (!chosen) {
        Draw_Zones();
        restore_cursor();
        return;
    }
    // The zone being drawn goes whether or not the file turns out to be a zone file.
    Drop_Zone_Being_Drawn();
    ErrorScope err{"Zones", "value_zones_load_Click", Trap::Next}; // a refused read names the file
    bool read = false;
    err.step([&] {
        const auto bytes = read_file_if_there(name);
        read = bytes && core::Read_Zone_File_Text(*bytes);
    });
    // This message is for a read that gave no bytes and for text that Read_Zone_File_Text turned
    // down. A step that raised an error is left to the ErrorScope and gets no second message here.
    if (!read && !err.failed())
        ui().message_box(name + " is not a zone file!", MsgButtons::OK, MsgIcon::Exclamation, "Load Zones");
    // Reached after a failed load as well, so no zone stays current in either case.
    st().Current_Zone = 0;
    display::Clear_Worksheet_Transient();
    Draw_Zones();
    restore_cursor();
}

void value_points_delete_all_Click() {
    auto& s = st();
    int i = 1;
    // The loop relies on Delete_Digitized_Point lowering Digitize_Count and putting another point
    // at index i. That is why i moves on only past points of other layers; stepping after a
    // deletion would skip a point.
    while (i <= s.Digitize_Count) {
        if (s.Digitize_Layer(i) == s.Current_Layer)
            display::Delete_Digitized_Point(static_cast<std::int16_t>(i));
        else
            ++i;
    }
}

void value_points_save_as_Click() {
    erase_cursor();
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Save_Dialog(name, title, "", "Save Points As", "XYZ files (*.xyz)|*.xyz|All files (*.*)|*.*",
                           chosen, index);
    if (chosen) {
        core::BusyPointer busy(true);
        try {
            atomic_write(name, Points_File_Text(st().Current_Layer));
        } catch (const std::exception& e) {
            show_write_error(e);
        }
    }
    Draw_Zones();
    restore_cursor();
}

void value_points_load_Click() {
    erase_cursor();
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Open_Dialog(name, title, "xyz", "Load Points", "Data Files (*.xyz)|*.xyz", chosen, index);
    // The loaded points join those already present. The text holds no layer, so they land on the
    // current one, whichever layer they were saved from.
    if (chosen) {
        ErrorScope err{"Zones", "value_points_load_Click", Trap::Next}; // a refused read names the file
        err.step([&] {
            if (const auto bytes = read_file_if_there(name))
                Read_Points_File_Text(*bytes, st().Current_Layer);
        });
        display::Clear_Worksheet_Transient();
    }
    Draw_Zones();
    restore_cursor();
}

void run_digitizer_Click() {
    // Without a mesh the editor settings below keep their old values.
    if (!Check_Mesh_Defined()) return;
    auto& s = st();
    s.Edit_Integer_Values = -1;
    s.Edit_Value_Label = "Z-Value:";
    s.Edit_Parameter_Title = "Digitizer";
    s.Edit_Transient = 0;
    s.Edit_Show_Period = 0;
    // First and last index are both 1, so the editing session has a single parameter, described by
    // slot 1. The settings must be complete before Edit_data_for starts it.
    s.First_Parameter_Index = 1;
    s.Last_Parameter_Index = 1;
    s.Parameter_Array_No(1) = 97;
    s.Edit_Values_Per_Cell = 1;
    s.Show_Digi_Points = -1;
    Edit_data_for("Digitizer", 0);
}

// The handlers work on the shared state and capture nothing, so they hold no reference to
// `window`.
void Connect_Zone_Commands(kdwin& window) {
    window.set_click("value_zones_delete_all", [] { value_zones_delete_all_Click(); });
    window.set_click("value_zones_save_as", [] { value_zones_save_as_Click(); });
    window.set_click("value_zones_load", [] { value_zones_load_Click(); });
    window.set_click("value_points_delete_all", [] { value_points_delete_all_Click(); });
    window.set_click("value_points_save_as", [] { value_points_save_as_Click(); });
    window.set_click("value_points_load", [] { value_points_load_Click(); });
    window.set_click("run_digitizer", [] { run_digitizer_Click(); });
}

} // namespace qx::mainwin
