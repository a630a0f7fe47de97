// The DXF map reader: a scanner over the lines of the file that starts an entity at any line
// naming one of POINT, LINE, CIRCLE, ARC, TEXT, POLYLINE, VERTEX and SOLID, reads the entity's
// groups up to the next group code 0 and draws it when its required groups were seen.

#include "core/display/value_range.h"
#include "core/services/file_services.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/device/stroke_font.h"
#include "display/maps/overlays.h"
#include "display/worksheet/layers.h"
#include "platform/codepage.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/ui.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace qx::display {

namespace {

using core::state;

// The lines of a file, CR LF, LF or a lone CR ending each.
class Lines {
public:
    // Keeps only a view, so the file text must outlive the reader and the lines it hands out.
    explicit Lines(std::string_view text) : text_(text) {}
    bool at_end() const { return pos_ >= text_.size(); }
    std::string_view next() {
        const std::size_t n = text_.size(), start = pos_;
        while (pos_ < n && text_[pos_] != '\n' && text_[pos_] != '\r')
            ++pos_;
        const std::string_view line = text_.substr(start, pos_ - start);
        if (pos_ < n && text_[pos_] == '\r') {
            // CR LF must be taken as one ending. Counted as two it would add an empty line and
            // shift the pairing of group codes and values.
            ++pos_;
            if (pos_ < n && text_[pos_] == '\n') ++pos_;
        } else if (pos_ < n) {
            ++pos_;
        }
        return line;
    }
    std::size_t position() const { return pos_; }
    std::size_t size() const { return text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Looks only at the start of the text: "-.5" and "1abc" pass, "abc" and an empty line do not.
bool has_number(std::string_view s) {
    s = trim(s);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i < s.size() && s[i] == '.') ++i;
    return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

// A value line as a 16-bit integer, or nothing when it holds no number or does not fit.
std::optional<std::int16_t> int16_of(std::string_view s) {
    // Group codes are plain whole numbers: read them directly.
    const std::string_view t = trim(s);
    // Up to four digits give at most 9999, which fits 16 bits without a range check. Signs,
    // fractions and longer numbers take the slower path below.
    if (!t.empty() && t.size() <= 4) {
        int v = 0;
        bool digits = true;
        for (char c : t) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            v = v * 10 + (c - '0');
        }
        if (digits) return static_cast<std::int16_t>(v);
    }
    if (!has_number(s)) return std::nullopt;
    try {
        // Rounds before the range test, a half going to the even neighbour: "2.5" becomes 2, "3.5"
        // becomes 4, and "32767.4" still fits.
        const double r = round_half_even(read_number(s));
        if (r < -32768 || r > 32767) return std::nullopt;
        return static_cast<std::int16_t>(r);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// A value line as a single, or nothing when it holds no number or does not fit.
std::optional<float> single_of(std::string_view s) {
    if (!has_number(s)) return std::nullopt;
    try {
        const double v = read_number(s);
        // The range is tested on the double, because converting a value too large for a float is
        // undefined.
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
        return static_cast<float>(v);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

enum class Kind { None, Point, Line, Circle, Arc, Text, Polyline, Vertex, Solid };

// Exact, case-sensitive match on the trimmed line; other names give None and run() passes over
// them.
Kind kind_of(std::string_view name) {
    if (name == "POINT") return Kind::Point;
    if (name == "LINE") return Kind::Line;
    if (name == "CIRCLE") return Kind::Circle;
    if (name == "ARC") return Kind::Arc;
    if (name == "TEXT") return Kind::Text;
    if (name == "POLYLINE") return Kind::Polyline;
    if (name == "VERTEX") return Kind::Vertex;
    if (name == "SOLID") return Kind::Solid;
    return Kind::None;
}

// The numeric groups an entity reads, by group code: 10 to 13 x, 20 to 23 y, 40, 41, 50, 51.
int field_slot(Kind k, std::int16_t code) {
    // Slots 0 to 7 hold the x and y of up to four points in pairs, 8 to 11 the groups 40, 41, 50
    // and 51. A result of -1 tells entity() to skip the value.
    switch (code) {
    case 10:
    case 20:
        // The point given with the POLYLINE itself is ignored; its corners come from the VERTEX
        // entities that follow.
        return k == Kind::Polyline ? -1 : (code == 10 ? 0 : 1);
    case 11:
    case 21:
        return (k == Kind::Line || k == Kind::Solid) ? (code == 11 ? 2 : 3) : -1;
    case 12:
    case 22:
    case 13:
    case 23:
        // Maps 12, 22, 13, 23 to slots 4, 5, 6, 7. For 23: 4 + (3 - 2) * 2 + 1 = 7.
        return k == Kind::Solid ? 4 + (code % 10 - 2) * 2 + (code >= 20 ? 1 : 0) : -1;
    case 40:
        return (k == Kind::Circle || k == Kind::Arc || k == Kind::Text) ? 8 : -1;
    case 41:
        return k == Kind::Text ? 9 : -1;
    case 50:
        return (k == Kind::Arc || k == Kind::Text) ? 10 : -1;
    case 51:
        return (k == Kind::Arc || k == Kind::Text) ? 11 : -1;
    default:
        return -1;
    }
}

// Reads and draws the DXF map of one entry.
class DxfReader {
public:
    // rgb is held by reference, so the colour components carry over from one map of the pass to
    // the next, while color_ starts again from the map's own colour.
    DxfReader(const core::Map_Overlay& m, std::string_view text, float cos_a, float sin_a,
              std::array<std::int16_t, 3>& rgb)
        : m_(m), lines_(text), cos_(cos_a), sin_(sin_a), rgb_(rgb), color_(m.Color) {}

    // Tests each line that entity() has not consumed. Since entity() stops just after the code 0
    // line, the next line read here is the name of the following entity.
    void run() {
        std::int16_t counter = 0;
        std::string_view current;
        while (!lines_.at_end() && !is_eof(current)) {
            current = trim(lines_.next());
            if (maps_detail::file_progress(counter, lines_.position(), lines_.size())) break;
            // Vertices join up only while one VERTEX follows another. A POLYLINE, SEQEND or other
            // line in between makes the next vertex start a new line.
            if (current != "VERTEX") in_polyline_ = false;
            const Kind k = kind_of(current);
            if (k != Kind::None) entity(k);
        }
    }

private:
    static bool is_eof(std::string_view line) {
        return line.size() == 3 && (line[0] == 'E' || line[0] == 'e') && (line[1] == 'O' || line[1] == 'o') &&
               (line[2] == 'F' || line[2] == 'f');
    }

    // Takes the colour index of group 62. The result stays in color_ for the following entities of
    // this map until another group 62 comes.
    void set_color(std::string_view value) {
        const std::optional<std::int16_t> index = int16_of(value);
        auto& s = state();
        if (index && *index >= 0 && *index <= 255 && s.Color_Palette.dimensioned() &&
            *index <= s.Color_Palette.ubound()) {
            const core::PaletteEntry& e = s.Color_Palette(*index);
            rgb_[0] = to_int16(e.red * 255.0);
            rgb_[1] = to_int16(e.green * 255.0);
            rgb_[2] = to_int16(e.blue * 255.0);
        } else {
            in_polyline_ = false; // a failed lookup: the components stay
        }
        // White is replaced by the colour chosen for the map. Otherwise red is the lowest byte:
        // components 255, 0, 128 give 255 + 65536 * 128 = 8388863. After a failed lookup this
        // still runs, on the components last held.
        if (rgb_[0] == 255 && rgb_[1] == 255 && rgb_[2] == 255)
            color_ = m_.Color;
        else
            color_ = rgb_[0] + 256 * rgb_[1] + 65536 * rgb_[2];
    }

    // Reads pairs of a code line and a value line, in whatever order the groups come, and draws
    // only after the last pair, so a group 62 late in the entity still colours it.
    void entity(Kind k) {
        seen_ = 0;
        bool have_text = false;
        while (!lines_.at_end()) {
            const std::string_view code_line = lines_.next();
            const std::optional<std::int16_t> code = int16_of(code_line);
            if (code && *code == 0) break;
            // A code on the last line has no value and is dropped; the entity is still drawn if
            // its required groups were seen before.
            if (lines_.at_end()) break;
            if (!code) {
                // The value line is skipped along with its unreadable code, otherwise it would be
                // taken as the next code.
                lines_.next();
                continue;
            }
            if (*code == 62) {
                set_color(lines_.next());
                continue;
            }
            if (*code == 1 && k == Kind::Text) {
                text_ = cp1252_to_utf8(lines_.next());
                have_text = true;
                continue;
            }
            const int slot = field_slot(k, *code);
            if (slot < 0) {
                lines_.next(); // a group the map does not use
                continue;
            }
            // An unreadable value leaves the number the slot held before and breaks the running
            // polyline, but the slot still counts as seen.
            if (const std::optional<float> v = single_of(lines_.next()))
                f_[slot] = *v;
            else
                in_polyline_ = false;
            seen_ |= 1u << slot;
        }
        draw(k, have_text);
    }

    bool seen(std::initializer_list<int> slots) const {
        for (int i : slots)
            if (!(seen_ & (1u << i))) return false;
        return true;
    }

    void point(float x, float y, float& X, float& Y) const { Map_Point(m_, cos_, sin_, x, y, X, Y); }

    // The slot lists name the groups an entity cannot do without: a LINE needs slots 0 to 3, that
    // is groups 10, 20, 11 and 21. If one is missing, nothing is drawn.
    void draw(Kind k, bool have_text) {
        auto& s = state();
        float X = 0, Y = 0, X2 = 0, Y2 = 0;
        switch (k) {
        case Kind::Point:
            if (!seen({0, 1})) return;
            point(f_[0], f_[1], X, Y);
            Draw_Point_Screen(X, Y, color_);
            return;
        case Kind::Line:
            if (!seen({0, 1, 2, 3})) return;
            point(f_[0], f_[1], X, Y);
            point(f_[2], f_[3], X2, Y2);
            Plot_Line(X, Y, X2, Y2, color_, 0, -1);
            return;
        case Kind::Circle:
            if (!seen({0, 1, 8})) return;
            point(f_[0], f_[1], X, Y);
            Plot_Circle(1, X, Y, f_[8] * m_.Factor, 0, color_);
            return;
        case Kind::Arc: {
            if (!seen({0, 1, 8, 10, 11})) return;
            float start = f_[10] * s.Deg_To_Rad, end = f_[11] * s.Deg_To_Rad;
            point(f_[0], f_[1], X, Y);
            if (local_view_shown()) {
                // Falls back to a literal when the state holds 0, as fmod by 0 would give no
                // usable angle.
                const double two_pi = s.Two_Pi != 0 ? s.Two_Pi : 2 * 3.14159265358979;
                auto wrap = [&](float a) {
                    // In the local view the arc turns with the grid, so the grid angle is taken
                    // off and the result brought into 0 to 2 pi. Example: 10 degrees on a grid
                    // turned by 30 gives -20; fmod keeps the minus sign, and adding a full turn
                    // makes it 340.
                    double r = std::fmod(double(a) - s.Grid_Rad, two_pi);
                    if (r < 0) r += two_pi;
                    return static_cast<float>(r);
                };
                start = wrap(start);
                end = wrap(end);
            }
            Draw_Arc_Screen(X, Y, f_[8] * m_.Factor, start, end, color_);
            return;
        }
        case Kind::Text: {
            if (!have_text || !seen({0, 1, 8})) return;
            // Groups 41, 50 and 51 are optional. The seen test is needed because f_ may still hold
            // the numbers of an earlier entity.
            const float width = seen({9}) ? f_[9] : 1.0f;
            const float angle = seen({10}) ? f_[10] : 0.0f;
            const float slant = seen({11}) ? f_[11] : 0.0f;
            // The origin is only scaled and shifted here and stays in real-world coordinates.
            // Plot_Vector_Text converts the finished stroke points when FromWorld is set, so the
            // letters turn together with the origin.
            X = f_[0] * m_.Factor + m_.Shift_X;
            Y = f_[1] * m_.Factor + m_.Shift_Y;
            Set_Text_Style(1, angle, slant, 1);
            Plot_Vector_Text(text_, X, Y, f_[8] * m_.Factor * width, local_view_shown() ? -1 : 0, m_.Color, 0,
                             -1);
            return;
        }
        case Kind::Vertex:
            if (!seen({0, 1})) return;
            point(f_[0], f_[1], X, Y);
            // The first vertex has nothing to connect to and is drawn as a point. Later ones pass
            // only their own position to Plot_Vertex.
            if (in_polyline_) {
                Plot_Vertex(X, Y, color_, 0, -1);
            } else {
                in_polyline_ = true;
                Draw_Point_Screen(X, Y, color_);
            }
            return;
        case Kind::Solid: {
            // Corners 3 and 4 change places, so the outline runs 1, 2, 4, 3.
            std::swap(f_[6], f_[4]);
            std::swap(f_[7], f_[5]);
            if (!seen({0, 1, 2, 3, 4, 5, 6, 7})) return;
            // Corners are stored from index 1 and element 0 stays unused.
            float xs[5] = {}, ys[5] = {};
            for (int c = 0; c < 4; ++c)
                point(f_[2 * c], f_[2 * c + 1], xs[c + 1], ys[c + 1]);
            Fill_Polygon_Screen(xs, ys, color_);
            return;
        }
        default:
            return;
        }
    }

    const core::Map_Overlay& m_;
    Lines lines_;
    float cos_, sin_;
    std::array<std::int16_t, 3>& rgb_;
    std::int32_t color_;
    bool in_polyline_ = false;
    // One bit per slot of f_, cleared at the start of each entity. f_ itself is not cleared, so a
    // slot means something only when its bit is set.
    unsigned seen_ = 0;
    float f_[12] = {};
    std::string text_;
};

} // namespace

// Draws entries 1 to 5 of the overlay list, each with its own DxfReader, then hands on to
// Draw_Line_Map. The two early returns skip Draw_Line_Map as well.
void Draw_DXF_Map() {
    auto& s = state();
    worksheet().mark("Draw_DXF_Map");
    if (s.Model_Path_Name.empty()) return;
    if (hooks().window_state() == 1) return;
    maps_detail::DrawingPass pass;
    maps_detail::begin_pass(pass);
    const float cos_a = s.Grid_Cos, sin_a = s.Grid_Sin;
    {
        ErrorScope err{"Maps", "Draw_DXF_Map", Trap::Quiet};
        err.step([] { core::Update_Zoom_Window(); });
    }
    std::array<std::int16_t, 3> rgb{0, 0, 0};

    for (int n = 1; n <= 5; ++n) {
        if (!s.DXF_Map_List.dimensioned() || n > s.DXF_Map_List.ubound()) break;
        {
            ErrorScope err{"Maps", "Draw_DXF_Map", Trap::Quiet};
            err.step([] { ui().progress(0, 100); });
            err.step([] { hooks().set_status_label_text(0, 4, ""); });
            err.step([] { hooks().repaint_status_bar(); });
        }
        // A copy, which the reader refers to for the whole of its run.
        const core::Map_Overlay m = s.DXF_Map_List(n);
        if (m.File.empty() || !m.Display) continue;
        const std::optional<std::string> text = maps_detail::read_map_file(m.File, "Draw_DXF_Map");
        if (!text) continue;
        maps_detail::show_entry_text("Drawing DXF-Map #", n);
        // A factor of 0 would collapse the whole map into a single point.
        if (m.Factor == 0) continue;
        Select_Plot_Color(m.Color);
        ErrorScope err{"Maps", "Draw_DXF_Map", Trap::Quiet};
        err.step([&] { DxfReader(m, *text, cos_a, sin_a, rgb).run(); });
    }

    ErrorScope err{"Maps", "Draw_DXF_Map", Trap::Quiet};
    err.step([] { ui().set_busy(false); });
    // Puts back the setting saved in pass before the line map is drawn.
    worksheet().settings.persistent = pass.saved_persistent;
    maps_detail::end_fields();
    Draw_Line_Map();
}

} // namespace qx::display
