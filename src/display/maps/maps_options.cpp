/*
 * Carries out OK and the undoing of changes for the maps dialog. Maps_OK first checks number
 * formats, overlay files and the geo-reference, and only then copies the form's overlay rows into
 * the program state and writes them, with the base map values, to the model file.
 * Restore_Base_Map_State goes the other way and reads the base map values back from that file.
 * Number fields are read through read_field_number and read_field_single, which turn unreadable
 * text into 0.
 */
#include "display/maps/maps_options.h"

#include "core/services/file_services.h"
#include "core/state/state.h"
#include "display/maps/base_map_scale.h"
#include "platform/error_scope.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx::display {

namespace {

using core::state;

// The geo-reference checks and the extent question of OK; false when one stopped it. The real-world
// coordinates of the points are taken over here (Cancel reads them back).
bool georeference_checks(const Maps_Form& f) {
    auto& s = state();
    // With no base map file there is nothing to check. The coordinate fields are then not taken
    // over, and the stored ones stay.
    if (!core::File_Exists(s.BaseMap_File)) return true;
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = read_field_number(f.values[i]);
    // The values run X1, Y1, X2, Y2. Two X fields that cannot be read both count as 0 and are
    // refused here as equal.
    if (v[0] == v[2] || v[1] == v[3]) {
        ui().message_box(
            "The coordinates of the geo-referencing points are incorrect. P1 and P2 must not lie on a "
            "vertical or horizontal line.",
            MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    // Equal pixel columns or rows would give Base_Map_Scale a scale of 0 and no extent.
    if (s.BaseMap_Px1 == s.BaseMap_Px2 || s.BaseMap_Py1 == s.BaseMap_Py2) {
        ui().message_box(
            "The locations of the geo-referencing points are incorrect. P1 and P2 must not lie on a "
            "vertical or horizontal line.",
            MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    float x[4];
    for (int i = 0; i < 4; ++i)
        x[i] = read_field_single(f.values[i]);
    // Must come before the assignments below, since it compares the form with the old coordinates.
    // Clearing BaseMap_Shown makes the turned picture be prepared again.
    if (x[0] != s.BaseMap_X1 || x[1] != s.BaseMap_Y1 || x[2] != s.BaseMap_X2 || x[3] != s.BaseMap_Y2 ||
        s.BaseMap_File != base_map_dialog_state().BaseMap_Previous_File)
        s.BaseMap_Shown = 0;
    s.BaseMap_X1 = x[0];
    s.BaseMap_Y1 = x[1];
    s.BaseMap_X2 = x[2];
    s.BaseMap_Y2 = x[3];
    BaseMap_Reference_Point low, high;
    float sx = 0, sy = 0, left = 0, right = 0, bottom = 0, top = 0;
    // Base_Map_Scale takes 16-bit sizes, so larger pictures are held at 32767 instead of wrapping
    // to a negative size.
    std::int16_t w = static_cast<std::int16_t>(std::clamp(f.picture_width, 0, 32767));
    std::int16_t h = static_cast<std::int16_t>(std::clamp(f.picture_height, 0, 32767));
    std::int16_t valid = 0;
    Base_Map_Scale(low, high, sx, sy, left, right, bottom, top, w, h, valid);
    const auto& m = s.Model_Header;
    // valid is tested first because the extents are still 0 without it. That can happen even after
    // the checks above: 16777216 and 16777217 differ as doubles but are the same float.
    if (valid && (m.Sheet_X1 < left || m.Sheet_X2 > right || m.Sheet_Y1 < bottom || m.Sheet_Y2 > top)) {
        const std::string text = "Warning: The extent of the worksheet (" + short_text(m.Sheet_X1) + "," +
                                 short_text(m.Sheet_Y1) + ")-(" + short_text(m.Sheet_X2) + "," +
                                 short_text(m.Sheet_Y2) +
                                 ") exceeds the geo-referenced base map. The base map cannot be displayed. "
                                 "Continue anyway?";
        if (ui().message_box(text, MsgButtons::YesNo, MsgIcon::Exclamation) != MsgAnswer::Yes) return false;
    }
    return true;
}

} // namespace

double read_field_number(const std::string& text) {
    try {
        return read_typed_number(text);
    } catch (const RuntimeError&) {
        return 0;
    }
}

float read_field_single(const std::string& text) {
    const double v = read_field_number(text);
    // Tested on the double before the conversion; a number too large for a float counts as 0, like
    // unreadable text.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return 0;
    return static_cast<float>(v);
}

// Returns -1 when all was accepted, 0 to 7 for the overlay row that was refused, and 8 for the
// geo-reference, so the caller can tell where the trouble lies. The overlay list and the model
// file are not touched until the checks have passed.
int Maps_OK(const Maps_Form& f) {
    auto& s = state();
    // A decimal comma or a thousands point would be read as another number.
    const auto comma = [](const std::string& caption, const std::string& text) {
        const auto refusal = typed_number_refusal(caption, text, true);
        if (!refusal) return false;
        ui().beep();
        ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "Error");
        return true;
    };
    // Messages count maps from 1, the result from 0: a bad factor in map 3 returns 2.
    for (int i = 0; i < 8; ++i) {
        const Maps_Form::Row& r = f.rows[i];
        const std::string map = " of map " + std::to_string(i + 1);
        if (comma("X" + map, r.Shift_X) || comma("Y" + map, r.Shift_Y) || comma("Factor" + map, r.Factor))
            return i;
    }
    // The index gives axis and point: 0 is X of point 1, 1 is Y of point 1, 2 is X of point 2, 3
    // is Y of point 2.
    for (int i = 0; i < 4; ++i)
        if (comma(std::string(i % 2 == 0 ? "X" : "Y") + " of point " + std::to_string(i / 2 + 1),
                  f.values[i]))
            return 8;
    // The files of the shown overlays must exist.
    for (int i = 0; i < 8; ++i) {
        const Maps_Form::Row& r = f.rows[i];
        // Rows that are not shown may name a file that does not exist.
        if (r.Shown && !core::File_Exists(r.File)) {
            ui().beep();
            ui().message_box("The file " + r.File + " does not exist!", MsgButtons::OK, MsgIcon::Exclamation,
                             "Error");
            return i;
        }
    }
    if (!georeference_checks(f)) return 8;

    // The overlay rows.
    if (!s.DXF_Map_List.dimensioned() || s.DXF_Map_List.ubound() < 8) s.DXF_Map_List.redim_preserve({0, 8});
    for (int i = 0; i < 8; ++i) {
        const Maps_Form::Row& r = f.rows[i];
        // Form rows count from 0, the list from 1.
        core::Map_Overlay& m = s.DXF_Map_List(i + 1);
        m.File = r.File;
        m.Shift_X = read_field_single(r.Shift_X);
        m.Shift_Y = read_field_single(r.Shift_Y);
        m.Factor = read_field_single(r.Factor);
        m.Color = r.Color;
        m.Display = r.Shown ? -1 : 0;
    }

    // Each key by its own write.
    ErrorScope err{"Maps", "ok", Trap::Next};
    const std::string file = s.Model_File;
    // Reports a failed write as error 75 with the file name, raised within the step of that one
    // key.
    auto write = [&](const char* section, const std::string& key, const std::string& value) {
        err.step([&] {
            if (!profile_write_text(file, section, key, value))
                qx::raise(75, error_text(75) + std::string(": ") + file);
        });
    };
    for (int n = 1; n <= 8; ++n) {
        const core::Map_Overlay& m = s.DXF_Map_List(n);
        const std::string i = std::to_string(n);
        write("DXF_MAPS", "FILE#" + i, m.File);
        write("DXF_MAPS", "SHIFT_X" + i, short_text(m.Shift_X));
        write("DXF_MAPS", "SHIFT_Y" + i, short_text(m.Shift_Y));
        write("DXF_MAPS", "FACTOR" + i, short_text(m.Factor));
        write("DXF_MAPS", "DISPLAY" + i, m.Display ? "-1" : "0");
        write("DXF_MAPS", "COLOR" + i, std::to_string(m.Color));
    }
    // Taken over before the keys below are written, because these are written from the state and
    // not from the form.
    s.BaseMap_File = f.raster_file;
    s.BaseMap_Mode = f.raster_visible ? 1 : 0;
    write("GeoReference", "basemap_visible", std::to_string(s.BaseMap_Mode));
    write("GeoReference", "Basemap", s.BaseMap_File);
    write("GeoReference", "P1_PixelX", std::to_string(s.BaseMap_Px1));
    write("GeoReference", "P1_PixelY", std::to_string(s.BaseMap_Py1));
    write("GeoReference", "P1_RealX", short_text(s.BaseMap_X1));
    write("GeoReference", "P1_RealY", short_text(s.BaseMap_Y1));
    write("GeoReference", "P2_PixelX", std::to_string(s.BaseMap_Px2));
    write("GeoReference", "P2_PixelY", std::to_string(s.BaseMap_Py2));
    write("GeoReference", "P2_RealX", short_text(s.BaseMap_X2));
    write("GeoReference", "P2_RealY", short_text(s.BaseMap_Y2));

    // The main window's held pictures go; the picture file is read once more.
    Release_Base_Map_Images();
    // Raises 53 for a missing file; an empty name passes. The release after it makes sure that no
    // picture read for this check stays held.
    err.step([&] { Check_Base_Map_Picture(s.BaseMap_File); });
    Release_Base_Map_Images();
    s.Maps_Dialog_Cancelled = 0;
    return -1;
}

// Reads the same ten keys that Maps_OK writes, so changes made in the state since the last save
// are dropped.
void Restore_Base_Map_State() {
    auto& s = state();
    ErrorScope err{"Maps", "Form_Unload", Trap::Quiet};
    // All values are read in one step: an error partway leaves the fields after it as they were.
    err.step([&] {
        const std::string file = s.Model_File;
        const std::size_t whole = std::numeric_limits<std::size_t>::max();
        auto number = [&](const char* key) {
            return read_field_number(profile_read_text(file, "GeoReference", key, "", whole));
        };
        s.BaseMap_Mode =
            static_cast<std::int16_t>(profile_read_int(file, "GeoReference", "basemap_visible", 0));
        std::string path = profile_read_text(file, "GeoReference", "Basemap", "", whole);
        // Only blanks at the two ends go; those inside the path stay.
        while (!path.empty() && path.back() == ' ')
            path.pop_back();
        while (!path.empty() && path.front() == ' ')
            path.erase(path.begin());
        s.BaseMap_File = path;
        s.BaseMap_Px1 = to_int32(number("P1_PixelX"));
        s.BaseMap_Py1 = to_int32(number("P1_PixelY"));
        s.BaseMap_Px2 = to_int32(number("P2_PixelX"));
        s.BaseMap_Py2 = to_int32(number("P2_PixelY"));
        s.BaseMap_X1 = static_cast<float>(number("P1_RealX"));
        s.BaseMap_Y1 = static_cast<float>(number("P1_RealY"));
        s.BaseMap_X2 = static_cast<float>(number("P2_RealX"));
        s.BaseMap_Y2 = static_cast<float>(number("P2_RealY"));
    });
}

} // namespace qx::display
