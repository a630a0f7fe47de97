/*
 * Turns worksheet mouse events into work on the zone table: drawing a zone node by node, dragging
 * a node, reordering overlapping zones, entering values and deleting. While Zone_Digitizing is
 * set, the open zone is the last one in the table, and the node after Node_Count is its loose end
 * under the pointer. A left press may grab a node, moves carry it, and the release either ends
 * that drag or passes the click to Digitize_Zone. Tracking keeps Current_Zone at the zone under
 * the pointer, and the value entry, the reordering and the deletion depend on it.
 */
#include "mainwin/zone_editor.h"

#include "core/display/status_line.h"
#include "core/state/state.h"
#include "core/zones/zone_geometry.h"
#include "display/device/plot_device.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "display/worksheet/zone_drawing.h"
#include "mainwin/kdwin.h"
#include "mainwin/worksheet.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "structure/qt/value_dialogs.h"

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace qx::mainwin {

using display::DrawingState;
using display::redraw_zone;

namespace {

constexpr int kSetValue = 4, kModelGrid = 14, kFullExtent = 15;
constexpr int kCtrlKey = 2;

core::State& st() {
    return core::state();
}

// Null while no main window is loaded; the helpers below then skip the grab, the focus and the
// release.
Worksheet* sheet_or_null() {
    kdwin* w = loaded_main_window();
    return w ? w->model_worksheet() : nullptr;
}

bool down(int button) {
    kdwin* w = loaded_main_window();
    return w && w->button_value(button) == 1;
}

// The same mapping as the worksheet's mouse code uses, and the two must agree, since both supply
// points for the same nodes. Without a main window the point comes back unchanged.
void world_point(float X, float Y, float& xw, float& yw) {
    const auto& s = st();
    xw = X;
    yw = Y;
    if (down(kModelGrid) && !down(kFullExtent)) {
        xw = s.Grid_Left + s.Grid_Cos * X + s.Grid_Sin * Y;
        yw = s.Grid_Top + s.Grid_Sin * X - s.Grid_Cos * Y;
    }
}

void confine_pointer() {
    if (Worksheet* w = sheet_or_null()) w->grabMouse();
}

void focus_sheet() {
    if (Worksheet* w = sheet_or_null()) w->setFocus();
}

void zones_message(const std::string& text) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Zones");
}

} // namespace

void release_zone_pointer() {
    Worksheet* w = sheet_or_null();
    if (w && QWidget::mouseGrabber() == w) w->releaseMouse();
}

// The pointer has been grabbed since the first node of an open zone, so dropping that zone must
// also let it go. When nothing was dropped, a grab held for something else stays.
void Drop_Zone_Being_Drawn() {
    if (core::Drop_Open_Zone()) release_zone_pointer();
}

// With no zone open, it highlights the zone under the pointer and makes it current. With one open,
// it moves the loose side; MoveFlag false only takes that side off, which Digitize_Zone needs
// before it fixes a node or closes the zone.
void Track_Zone_Pointer(float X, float Y, bool MoveFlag) {
    auto& s = st();
    float xw = 0, yw = 0;
    world_point(X, Y, xw, yw);
    if (!s.Zone_Digitizing) {
        std::int16_t z = 0;
        if (core::Zone_At_Point(xw, yw, z)) {
            // Zones are repainted only when the pointer enters another one: the old one goes back
            // to black and the new one turns blue.
            if (z != s.Current_Zone) {
                redraw_zone(s.Current_Zone, kZoneWhite, kZoneBlack);
                Draw_Zone(z, kZoneWhite, kZoneBlue);
            }
            s.Current_Zone = z;
            core::Status_Cell_Value_Text();
        } else if (s.Current_Zone != 0) {
            redraw_zone(s.Current_Zone, kZoneWhite, kZoneBlack);
            s.Current_Zone = 0;
            core::Status_Cell_Value_Text();
        }
    }
    DrawingState keep;
    Canvas* c = keep.canvas();
    if (!c) return;
    c->settings.draw_mode = 6;
    c->settings.persistent = false;
    if (s.Zone_Digitizing && s.Zone_Count >= 1) {
        core::Zone_Record& z = s.Zone_Table(s.Zone_Count);
        const std::int16_t n = z.Node_Count;
        // The loose end is written at n + 1, so a zone with 40 nodes also uses entry 41.
        if (n < 1 || n > 40) return;
        // Drawn inverting, so this first draw removes the side left by the last move. It has to
        // come before the loose end gets its new place.
        Draw_Zone_Outline(s.Zone_Count, n, kZoneRed);
        if (MoveFlag) {
            z.Node_X(n + 1) = xw;
            z.Node_Y(n + 1) = yw;
            Draw_Zone_Outline(s.Zone_Count, n, kZoneRed);
        }
    }
}

// Handles one click: starts a zone, closes the open one, adds a node to it, or beeps when the
// point suits none of these.
void Digitize_Zone(float X, float Y) {
    auto& s = st();
    float xw = 0, yw = 0;
    world_point(X, Y, xw, yw);
    if (!s.Zone_Digitizing) {
        core::Check_Node_Position(xw, yw);
        // Tested before the count goes up, so zone 20 is the last that can be started.
        if (s.Zone_Count >= 20) {
            zones_message("Too many zones!\r\nThe maximum number of zones is 20.");
            s.Left_Button_Held = 0;
            return;
        }
        ++s.Zone_Count;
        s.Zone_Digitizing = -1;
        core::Zone_Record& z = s.Zone_Table(s.Zone_Count);
        z.Node_Count = 1;
        // The loose end starts on the first node, so the first move has a valid side to take off.
        z.Node_X(1) = z.Node_X(2) = xw;
        z.Node_Y(1) = z.Node_Y(2) = yw;
        Draw_Zone_Node(s.Zone_Count, 1, kZoneWhite, kZoneRed);
        confine_pointer();
        return;
    }
    const std::int16_t open = s.Zone_Count;
    core::Zone_Record& z = s.Zone_Table(open);
    std::int16_t fz = 0, fn = 0;
    const bool found = core::Find_Zone_Node(xw, yw, fz, fn);
    const bool ok = core::Check_Node_Position(xw, yw);
    // Closing takes at least three nodes and a click that snaps to the first. With two nodes, a
    // click found on one of them neither closes nor adds, and ends in the beep.
    const bool closing = core::Snap_To_First_Node(open, xw, yw) && z.Node_Count >= 3 && ok;
    // A node of the open zone cannot be used twice, but one of another zone can, so zones may
    // share corners.
    const bool adding = ok && !(found && fz == open);
    if (closing) {
        // Must run while Zone_Digitizing is still set, because the tracking takes off the loose
        // side only then.
        Track_Zone_Pointer(X, Y, false);
        s.Zone_Digitizing = 0;
        core::Normalize_Zone(open);
        Draw_Zone(open, kZoneWhite, kZoneBlack);
        release_zone_pointer();
        return;
    }
    if (adding) {
        Track_Zone_Pointer(X, Y, false);
        if (z.Node_Count >= 40) {
            s.Left_Button_Held = 0;
            zones_message("Too many nodes!\r\nThe maximum number of nodes is 40.\r\n"
                          "Close the zone or Press the right mouse button to abort.");
            return;
        }
        ++z.Node_Count;
        const std::int16_t n = z.Node_Count;
        // The new node and the new loose end share one place. Going from 3 to 4 nodes sets entries
        // 4 and 5 and draws side 3, which is now fixed.
        z.Node_X(n) = z.Node_X(n + 1) = xw;
        z.Node_Y(n) = z.Node_Y(n + 1) = yw;
        Draw_Zone_Outline(open, static_cast<std::int16_t>(n - 1), kZoneRed);
        Draw_Zone_Node(open, n, kZoneWhite, kZoneRed);
        return;
    }
    ui().beep();
}

void Zone_Left_Press(int Shift, float xw, float yw) {
    auto& s = st();
    if (Shift == kCtrlKey) {
        if (s.Current_Zone == 0 || s.Zone_Digitizing) return;
        // Collects the zones that contain the point and sorts them by area within their own table
        // places, smallest first. If zones 2 and 5 have areas 90 and 30, their records change
        // places and zone 2 becomes the small one; zones elsewhere keep their numbers.
        std::vector<std::pair<std::int16_t, float>> list;
        for (std::int16_t z = 1; z <= s.Zone_Count && z <= 20; ++z)
            if (core::Zone_Of_Cell(xw, yw, z)) list.emplace_back(z, core::Zone_Area(z));
        const std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i; j < n; ++j) {
                if (list[i].second > list[j].second) {
                    s.Zone_Swap_Record = s.Zone_Table(list[i].first);
                    s.Zone_Table(list[i].first) = s.Zone_Table(list[j].first);
                    s.Zone_Table(list[j].first) = s.Zone_Swap_Record;
                    // Only the areas are swapped in the list: the table numbers stay, as they are
                    // the places being filled.
                    std::swap(list[i].second, list[j].second);
                }
            }
        }
        core::Status_Cell_Value_Text();
        Draw_Zones();
        focus_sheet();
        return;
    }
    // While a zone is open a press grabs nothing; the release adds the node.
    if (s.Zone_Digitizing) return;
    float x = xw, y = yw;
    s.Node_Grabbed = core::Find_Zone_Node(x, y, s.Grabbed_Zone, s.Grabbed_Node) ? -1 : 0;
    if (s.Node_Grabbed) confine_pointer();
}

void Zone_Right_Press() {
    auto& s = st();
    // With a zone open, the right button aborts the drawing instead of asking for values.
    if (s.Zone_Digitizing) {
        core::Drop_Open_Zone();
        release_zone_pointer();
        display::Clear_Worksheet_Transient();
        Draw_Zones();
        return;
    }
    if (s.Current_Zone == 0) return;
    const int count = s.Edit_Values_Per_Cell == 1    ? 1
                      : s.Edit_Values_Per_Cell == 16 ? 2
                      : s.Edit_Values_Per_Cell == 17 ? 3
                                                     : 0;
    if (count) {
        structure::Show_Zone_Values(count);
        core::Status_Cell_Value_Text();
        const std::int16_t dataset = s.Parameter_Array_No(1);
        // For these data sets an accepted change also repaints the contours, and the grid and the
        // DXF map after them, as the contours would cover both.
        const bool full = !s.Dialog_Cancelled &&
                          ((count == 1 && (dataset == 5 || dataset == 40)) || (count == 2 && dataset == 11));
        if (full) {
            display::Draw_Contours(-1);
            display::Draw_Model_Grid(s.Current_Layer, -1, -1);
            display::Draw_DXF_Map();
        }
    }
    Draw_Zones();
    focus_sheet();
}

void Zone_Node_Drag(float xw, float yw) {
    auto& s = st();
    if (s.Zone_Digitizing || !s.Node_Grabbed) return;
    const std::int16_t z = s.Grabbed_Zone, n = s.Grabbed_Node;
    // The zone and node were noted at the press, so they are checked against the table as it is
    // now.
    if (z < 1 || z > s.Zone_Count || n < 1 || n > s.Zone_Table(z).Node_Count) return;
    DrawingState keep;
    Canvas* c = keep.canvas();
    if (!c) return;
    c->settings.persistent = false;
    c->settings.draw_mode = 6;
    // Moving node n changes the two sides that meet there: for node 3, sides 2 and 3. Both are
    // taken off by inverting at the old place and drawn again after the move.
    Draw_Zone_Outline(z, static_cast<std::int16_t>(n - 1), kZoneBlack);
    Draw_Zone_Outline(z, n, kZoneBlack);
    std::int16_t fz = 0, fn = 0;
    core::Find_Zone_Node(xw, yw, fz, fn);
    core::Zone_Record& rec = s.Zone_Table(z);
    rec.Node_X(n) = xw;
    rec.Node_Y(n) = yw;
    Draw_Zone_Outline(z, static_cast<std::int16_t>(n - 1), kZoneBlack);
    Draw_Zone_Outline(z, n, kZoneBlack);
}

// Tells a finished node drag from a click. A grabbed node that was not moved is let go and the
// release still counts as a click.
void Zone_Left_Release(float X, float Y, float xw, float yw) {
    auto& s = st();
    if (s.Node_Grabbed && s.Pointer_Moved && !s.Zone_Digitizing) {
        // A drag ends wherever the pointer is let go.
        s.Node_Grabbed = 0;
        if (Worksheet* w = sheet_or_null()) {
            display::Clear_Worksheet_Transient();
            w->repaint();
        }
        // The outline has changed shape, so the zone is normalized again, as it is on closing.
        if (s.Grabbed_Zone >= 1 && s.Grabbed_Zone <= s.Zone_Count) core::Normalize_Zone(s.Grabbed_Zone);
        Draw_Zones();
        focus_sheet();
        release_zone_pointer();
        return;
    }
    if (s.Node_Grabbed) {
        s.Node_Grabbed = 0;
        release_zone_pointer();
    }
    std::int16_t fz = 0, fn = 0;
    const bool found = core::Find_Zone_Node(xw, yw, fz, fn);
    // A drag that grabbed nothing and ends on a node is no click.
    if (!s.Zone_Digitizing && s.Pointer_Moved && found) return;
    // Takes the worksheet point, not the world point, because Digitize_Zone converts it itself.
    Digitize_Zone(X, Y);
}

void Delete_Current_Zone() {
    auto& s = st();
    // Only a zone of the table can go (Delete All leaves no zone selected).
    if (s.Current_Zone < 1 || s.Current_Zone > s.Zone_Count) return;
    const std::int16_t count = s.Zone_Count;
    // Closes the gap by moving later zones down one place: deleting zone 2 of 5 moves 3, 4 and 5
    // to 2, 3 and 4.
    for (std::int16_t z = s.Current_Zone; z < count; ++z)
        s.Zone_Table(z) = s.Zone_Table(z + 1);
    s.Zone_Count = static_cast<std::int16_t>(count - 1);
    // The old count names the place left free at the end; it is emptied so that a zone added there
    // later does not inherit its parameter or values.
    core::Zone_Record& after = s.Zone_Table(count);
    after.Node_Count = 0;
    after.Parameter_No = 0;
    for (int k = 1; k <= 16; ++k)
        after.Values(k) = 0;
    // The number now belongs to the next zone or to none, so the selection is dropped.
    s.Current_Zone = 0;
    display::Clear_Worksheet_Transient();
    Draw_Zones();
    focus_sheet();
}

} // namespace qx::mainwin
