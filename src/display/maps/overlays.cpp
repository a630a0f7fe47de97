/*
 * Draws entries 6 to 8 of the overlay list as points and polylines and supplies the helpers for
 * setting up a drawing pass, reading a map file and checking for Escape. Draw_Line_Map opens the
 * pass with begin_pass, reads each file whole, takes its numbers one by one through LineMapItems,
 * converts them with Map_Point and plots them as they arrive. LineMapItems holds only a view, so
 * the file's text must outlive it. What begin_pass changes is put back partly by end_fields and
 * partly by Draw_Line_Map itself.
 */
#include "display/maps/overlays.h"

#include "core/services/escape_progress.h"
#include "core/services/file_services.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/ui.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

namespace qx::display {

namespace {

using core::state;

constexpr int kStatusRow = 0;

bool separator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A number of a map file that fits single precision, or nothing.
std::optional<float> single_of(std::optional<double> v) {
    // The range is tested while the value is still a double, because converting one beyond float's
    // range is undefined. An item such as 1e39 therefore gives nothing, and the caller keeps its
    // previous coordinate.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*v);
}

} // namespace

// With Factor 2 and Shift_X 100, x = 5 becomes 110. In the local view the offsets from the grid's
// corner are taken before X and Y are overwritten. With Cos 1 and Sin 0 the result is Y = Grid_Top
// - Y, so local Y grows downwards from the top edge.
void Map_Point(const core::Map_Overlay& m, float Cos, float Sin, float x, float y, float& X, float& Y) {
    X = x * m.Factor + m.Shift_X;
    Y = y * m.Factor + m.Shift_Y;
    if (local_view_shown()) {
        auto& s = state();
        const float dx = X - s.Grid_Left, dy = Y - s.Grid_Top;
        X = dx * Cos + dy * Sin;
        Y = dx * Sin - dy * Cos;
    }
}

// Each call that returns true moves pos_ forward, by a field, a comma or both, so loops over the
// items end. In "1,,2" the second item is the empty field before the second comma: it returns true
// with an empty value. A comma after the last number adds no further item.
bool LineMapItems::next(std::optional<double>& value) {
    const std::size_t n = text_.size();
    while (pos_ < n &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
        ++pos_;
    if (pos_ >= n) return false;
    const std::size_t start = pos_;
    while (pos_ < n && !separator(text_[pos_]))
        ++pos_;
    const std::string_view field = text_.substr(start, pos_ - start);
    // Blanks after the field, then one comma belongs to it.
    while (pos_ < n && (text_[pos_] == ' ' || text_[pos_] == '\t'))
        ++pos_;
    if (pos_ < n && text_[pos_] == ',') ++pos_;
    value.reset();
    std::size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    if (i < field.size() && field[i] == '.') ++i;
    // A digit is required after the optional sign and point, so "-.5" goes to read_number while
    // words such as "nan" or "inf" count as items without a number.
    if (i < field.size() && field[i] >= '0' && field[i] <= '9') {
        try {
            value = read_number(field);
        } catch (const RuntimeError&) {
            value.reset();
        }
    }
    return true;
}

namespace maps_detail {

void begin_pass(DrawingPass& pass) {
    auto& h = hooks();
    ErrorScope err{"Maps", "Draw", Trap::Quiet};
    err.step([] { ui().set_busy(true); });
    Canvas& w = worksheet();
    // Kept for the caller, which must restore it itself: end_fields handles only the status
    // fields, the meter and the status bar.
    pass.saved_persistent = w.settings.persistent;
    w.settings.persistent = true;
    err.step([] { ui().progress(0, 100); });
    err.step([&] {
        for (int i = 0; i < 4; ++i)
            h.set_status_label_visible(kStatusRow, i, false);
        h.set_status_label_visible(kStatusRow, 4, true);
    });
    err.step([&] { h.repaint_status_bar(); });
}

void end_fields() {
    auto& h = hooks();
    ErrorScope err{"Maps", "Draw", Trap::Quiet};
    err.step([&] {
        for (int i = 0; i < 4; ++i)
            h.set_status_label_visible(kStatusRow, i, true);
        h.set_status_label_visible(kStatusRow, 4, false);
    });
    err.step([] { ui().progress(-1, 100); });
    err.step([&] { h.repaint_status_bar(); });
}

void show_entry_text(const char* kind, int number) {
    auto& h = hooks();
    ErrorScope err{"Maps", "Draw", Trap::Quiet};
    err.step([] { ui().progress(0, 100); });
    err.step([&] {
        h.set_status_label_text(kStatusRow, 4,
                                std::string(kind) + " " + std::to_string(number) + ";  Press ESC to break");
    });
    err.step([&] { h.repaint_status_bar(); });
}

std::optional<std::string> read_map_file(const std::string& file, const char* procedure) {
    try {
        return read_file_if_there(file);
    } catch (const RuntimeError& e) {
        // Named once for each model opened, not at every redraw.
        static std::string model;
        // The key is the file together with the error text, so the same file failing in another
        // way is named again. Only the latest model is remembered: going to another model and back
        // names its files anew.
        static std::set<std::pair<std::string, std::string>> named;
        if (model != state().Model_Path_Name) {
            model = state().Model_Path_Name;
            named.clear();
        }
        if (named.insert({file, e.text()}).second) {
            ErrorScope err{"Maps", procedure, Trap::Next};
            // Rethrows the exception being handled, so that the scope receives the original error.
            // This works only while the catch block is still active.
            err.step([&] { throw; });
        }
    }
    return std::nullopt;
}

// The position counts in whole blocks of 128 bytes. At byte 1000 of 2000 that is block 7, and 7 *
// 12800 / 2000 = 44.8 gives 45 percent. An empty file returns early, which avoids a division by
// zero; a true result tells the caller to stop reading.
bool file_progress(std::int16_t& counter, std::size_t position, std::size_t length) {
    if (length == 0) return false;
    const double loc = static_cast<double>(position / 128);
    double percent = std::nearbyint(loc * 12800.0 / static_cast<double>(length));
    if (percent > 32767) percent = 32767;
    std::int16_t current = static_cast<std::int16_t>(percent);
    return core::Check_Escape_Progress(counter, current);
}

} // namespace maps_detail

void Draw_Line_Map() {
    auto& s = state();
    if (s.Model_Path_Name.empty()) return;
    if (hooks().window_state() == 1) return;
    maps_detail::DrawingPass pass;
    maps_detail::begin_pass(pass);
    // Read once for the whole pass, so that all maps are turned alike although window events run
    // between them.
    const float cos_a = s.Grid_Cos, sin_a = s.Grid_Sin;

    for (int n = 6; n <= 8; ++n) {
        if (!s.DXF_Map_List.dimensioned() || n > s.DXF_Map_List.ubound()) break;
        const core::Map_Overlay m = s.DXF_Map_List(n);
        if (m.File.empty() || !m.Display) continue;
        const std::optional<std::string> text = maps_detail::read_map_file(m.File, "Draw_Line_Map");
        if (!text) continue;
        // Entries 6 to 8 are shown to the user as line maps 1 to 3.
        maps_detail::show_entry_text("Drawing Line-Map #", n - 5);
        // A zero factor would collapse the whole map into the single point of its shift.
        if (m.Factor == 0) continue;
        Select_Plot_Color(m.Color);
        LineMapItems items(*text);
        std::int16_t counter = 0;
        // The count and the coordinates live outside the reading loop, because an item without a
        // number leaves the last value in force. They start from 0 again for each map.
        std::int16_t count = 0;
        float x = 0, y = 0, px = 0, py = 0;
        std::optional<double> v;
        // One coordinate pair; false at the end of the file.
        auto read_point = [&] {
            if (!items.next(v)) return false;
            if (auto f = single_of(v)) x = *f;
            if (!items.next(v)) return false;
            if (auto f = single_of(v)) y = *f;
            return true;
        };
        // Each group is a count followed by that many coordinate pairs: "3, 0,0, 10,0, 10,5" draws
        // (0,0)-(10,0) and (10,0)-(10,5). A count of 1 draws a point. After a zero or negative
        // count no pairs are read, and the next item is taken as a count.
        while (items.next(v)) {
            if (v && std::isfinite(*v)) {
                const double r = round_half_even(*v);
                // A count outside the 16-bit range is ignored like a missing one, so the previous
                // count applies.
                if (r >= -32768 && r <= 32767) count = static_cast<std::int16_t>(r);
            }
            if (count == 1) {
                if (!read_point()) break;
                float X = 0, Y = 0;
                Map_Point(m, cos_a, sin_a, x, y, X, Y);
                Draw_Point_Screen(X, Y, m.Color);
            } else if (count >= 2) {
                bool ended = false;
                for (int i = 1; i <= count; ++i) {
                    if (!read_point()) {
                        ended = true;
                        break;
                    }
                    // The first pair only sets the start. px and py keep file coordinates, so both
                    // ends of a segment go through Map_Point.
                    if (i >= 2) {
                        float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
                        Map_Point(m, cos_a, sin_a, px, py, X1, Y1);
                        Map_Point(m, cos_a, sin_a, x, y, X2, Y2);
                        Plot_Line(X1, Y1, X2, Y2, m.Color, 0, -1);
                    }
                    px = x;
                    py = y;
                }
                if (ended) break;
            }
            // Asked once per group, not per pair, so Escape takes effect after the current
            // polyline is finished.
            if (maps_detail::file_progress(counter, items.position(), text->size())) break;
        }
        hooks().line_map_window_events();
    }

    ErrorScope err{"Maps", "Draw_Line_Map", Trap::Quiet};
    err.step([] { ui().set_busy(false); });
    err.step([] { worksheet().refresh(); });
    // Put back only after the refresh, which still runs with the pass's persistent setting.
    worksheet().settings.persistent = pass.saved_persistent;
    maps_detail::end_fields();
    hooks().line_map_window_events();
}

} // namespace qx::display
