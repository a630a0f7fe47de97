/*
 * Draws filled color bands and labelled contour lines of one parameter of the layer data.
 * Draw_Contours paints the fill first and then passes the levels one by one to Contour_Level,
 * which copies the layer into a shared grid and starts a trace at crossed edges not yet used. The
 * tracer walks from square to square, collects points in a fixed buffer and hands finished pieces
 * to Draw_Contour_Line, which cuts gaps for the labels and plots the rest. Trace side, high side
 * and label count live in one global state, and grid and buffer are shared too, so two traces must
 * not overlap.
 */
#include "display/contours/contour_engine.h"

#include "core/display/clip_line.h"
#include "core/display/value_range.h"
#include "core/services/escape_progress.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/device/stroke_font.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/ui.h"

#include <array>
#include <cmath>
#include <vector>

namespace qx::display {

using core::state;

namespace {

ContourEngineState g_contours;
// Not owned: the sink must outlive its registration, which ends with another call of
// set_contour_piece_sink or with reset_contours.
ContourPieceSink* g_sink = nullptr;
constexpr int kStatusRow = 0;

// Working values and edge flags of the nodes (0 To NCOL, 0 To NROW), kept between levels and
// drawings and cleared per level.
struct TraceGrid {
    int ncol = -1, nrow = -1;
    std::vector<float> w;
    std::vector<std::int16_t> flags;
    // Points 0 to kMaxPiecePoint of the piece being traced, hence one element more than the
    // highest index.
    std::array<float, kMaxPiecePoint + 1> line_x{}, line_y{};
    // Columns run fastest, and a row has ncol + 1 entries because index 0 exists. With ncol = 10,
    // node (3, 2) is at 3 + 11 * 2 = 25.
    std::size_t at(int i, int j) const {
        return static_cast<std::size_t>(i) + static_cast<std::size_t>(ncol + 1) * static_cast<std::size_t>(j);
    }
    // Both arrays start at zero for a new level; memory is laid out anew only when the grid size
    // changes.
    void prepare(int nc, int nr) {
        if (nc != ncol || nr != nrow) {
            ncol = nc;
            nrow = nr;
            const std::size_t n = static_cast<std::size_t>(nc + 1) * static_cast<std::size_t>(nr + 1);
            w.assign(n, 0.0f);
            flags.assign(n, 0);
        } else {
            std::fill(w.begin(), w.end(), 0.0f);
            std::fill(flags.begin(), flags.end(), std::int16_t{0});
        }
    }
};
TraceGrid& trace_grid() {
    // One grid serves the whole program, so a piece sink that called Contour_Level would overwrite
    // the trace in progress.
    static TraceGrid g;
    return g;
}

// Swaps the four normal status labels for one message. A call must be paired with
// end_drawing_status, which brings them back and ends the busy state.
void show_drawing_status(const char* text) {
    auto& h = hooks();
    ui().progress(0, 100);
    for (int i = 0; i < 4; ++i)
        h.set_status_label_visible(kStatusRow, i, false);
    h.set_status_label_visible(kStatusRow, 4, true);
    h.set_status_label_text(kStatusRow, 4, text);
    h.repaint_status_bar();
    ui().set_busy(true);
}

void end_drawing_status() {
    auto& h = hooks();
    ui().set_busy(false);
    worksheet().refresh();
    ui().progress(-1, 100);
    for (int i = 0; i < 4; ++i)
        h.set_status_label_visible(kStatusRow, i, true);
    h.set_status_label_visible(kStatusRow, 4, false);
    h.repaint_status_bar();
}

bool parameter_valid() {
    const auto& s = state();
    // The order matters: the upper bound is asked for only after the array is known to be
    // dimensioned.
    return s.Contour_Parameter >= 1 && s.Contour_Parameter <= s.Data_Layer_Count &&
           s.Layer_Data.dimensioned() && s.Contour_Parameter <= s.Layer_Data.ubound(3);
}

std::int16_t progress_of(int done, int count) {
    // The divisor is count + 1. With count = 9, done = 5 gives 50; the line loop ends at 100
    // because it draws count + 1 levels, and the fill loop ends at 90.
    return static_cast<std::int16_t>(std::floor(static_cast<double>(done) / (count + 1) * 100.0));
}

// The tracer of one level: working values, flags and the level's line attributes.
struct Tracer {
    TraceGrid& g;
    const float* X; // X[i] = centre of column i
    const float* Y;
    float L;
    int c1, c2, r1, r2;
    std::int32_t color;
    float height, spacing;
    std::int16_t label_on;

    float w(int i, int j) const { return g.w[g.at(i, j)]; }
    std::int16_t& f(int i, int j) { return g.flags[g.at(i, j)]; }
    // Edge d = 1 runs from node (i, j) to (i + 1, j) and uses bit 1; edge d = 2 runs to (i, j + 1)
    // and uses bit 2. Thus d itself is the mask in set_flag.
    bool flag_set(int i, int j, int d) {
        const std::int16_t F = f(i, j);
        return d == 1 ? (F & 1) != 0 : (F >> 1) != 0;
    }
    void set_flag(int i, int j, int d) { f(i, j) = static_cast<std::int16_t>(f(i, j) | d); }
    // Both ends count as crossed. Contour_Level moves nodes that equal the level slightly away
    // from it, so that a line does not run exactly through a node and cross several edges there.
    bool crossed(int i, int j, int d) const {
        const float a = w(i, j);
        const float b = d == 1 ? w(i + 1, j) : w(i, j + 1);
        return L >= std::min(a, b) && L <= std::max(a, b);
    }

    // Edge_Crossing: the crossing point of the level on edge (i, j, d).
    void Edge_Crossing(int i, int j, int d, float& cx, float& cy) const {
        const float wi = w(i, j);
        float D, w2;
        if (d == 1) {
            D = std::fabs(X[i + 1] - X[i]);
            w2 = w(i + 1, j);
        } else {
            D = std::fabs(Y[j + 1] - Y[j]);
            w2 = w(i, j + 1);
        }
        // Linear interpolation along the edge. For wi = 10, w2 = 20, L = 13 and an edge 100 long,
        // t = 3 * 100 / 10 = 30. The offset is added to node (i, j), so X and Y must grow with
        // their index.
        const float a = std::fabs(L - wi);
        const float b = std::fabs(w2 - wi);
        const float aD = a * D;
        // Equal end values would divide by zero; the crossing then falls on node (i, j).
        const float t = (aD != 0 && b != 0) ? aD / b : 0.0f;
        if (d == 1) {
            cx = X[i] + t;
            cy = Y[j];
        } else {
            cx = X[i];
            cy = Y[j] + t;
        }
    }

    // Flag_Contour_Edges: the edges of excluded nodes count as used.
    void Flag_Contour_Edges() {
        const auto& s = state();
        // Inactive cells are excluded only with this option, while the two marker values and
        // values above 1E+25 are excluded in either case.
        const bool ignore = s.Show_Ignore_Inactive != 0;
        for (int j = r1; j <= r2; ++j) {
            for (int i = c1; i <= c2; ++i) {
                const float v = w(i, j);
                bool excluded = v == s.HNOFLO || v == s.HDRY || v > 1E+25f;
                if (!excluded && ignore && s.Display_Array_1(i, j) == 0) excluded = true;
                if (!excluded) continue;
                // 3 sets the bits of both edges that start at the node. The other two edges belong
                // to the neighbours at j - 1 and i - 1, so they are flagged there. With the four
                // edges used, no trace starts on them or passes through them.
                f(i, j) = 3;
                if (j != 1) set_flag(i, j - 1, 2);
                if (i != 1) set_flag(i - 1, j, 1);
            }
        }
    }

    struct Candidate {
        int i, j, d, next;
    };
    // The three candidate exits of the square on `side` of edge (i, j, d).
    static std::array<Candidate, 3> candidates(int i, int j, int d, int side) {
        // A negative side means the square towards lower j (d = 1) or lower i (d = 2), a positive
        // side the one towards higher indices. The last member is the side of the exit edge that
        // faces away from the square just crossed, so the walk does not turn back. The two
        // adjoining edges come before the opposite one, which settles the choice when a square has
        // several crossed exits.
        if (d == 1) {
            if (side < 0) return {{{i + 1, j - 1, 2, 1}, {i, j - 1, 2, -1}, {i, j - 1, 1, -1}}};
            return {{{i, j, 2, -1}, {i + 1, j, 2, 1}, {i, j + 1, 1, 1}}};
        }
        if (side < 0) return {{{i - 1, j, 1, -1}, {i - 1, j + 1, 1, 1}, {i - 1, j, 2, -1}}};
        return {{{i, j, 1, -1}, {i, j + 1, 1, 1}, {i + 1, j, 2, 1}}};
    }
    // Squares outside the traced window do not exist, so a line ends at its border.
    bool square_exists(int i, int j, int d, int side) const {
        if (side < 0) return d == 1 ? j > r1 : i > c1;
        return d == 1 ? j < r2 : i < c2;
    }

    enum class Found { None, Accept, Close };
    // Takes the first crossed exit that is unused. A used exit is skipped, unless it is the start
    // edge, which means the line has come back to its beginning and is closed.
    Found look(int i, int j, int d, int side, int i0, int j0, int d0, Candidate& out) {
        if (!square_exists(i, j, d, side)) return Found::None;
        for (const Candidate& c : candidates(i, j, d, side)) {
            if (!crossed(c.i, c.j, c.d)) continue;
            if (!flag_set(c.i, c.j, c.d)) {
                out = c;
                return Found::Accept;
            }
            if (c.i == i0 && c.j == j0 && c.d == d0) return Found::Close;
        }
        return Found::None;
    }

    void draw(int last) {
        if (g_sink) g_sink->piece(g.line_x.data(), g.line_y.data(), last);
        Draw_Contour_Line(g.line_x.data(), g.line_y.data(), last, L, color, height, spacing, label_on);
    }

    // Follow_Contour: traces the line through start edge (i0, j0, d0) and draws its pieces.
    void Follow_Contour(int i0, int j0, int d0) {
        auto& cs = g_contours;
        const bool uphill = state().Contour_Option != 0;
        // 0 means that no direction is fixed yet: the negative side is tried first, then the
        // positive one.
        cs.Trace_Side = 0;
        float x0, y0;
        Edge_Crossing(i0, j0, d0, x0, y0);
        set_flag(i0, j0, d0);
        int return_side = 0;
        // A pass follows the line from the start edge in one direction. An open line needs a
        // second pass the other way, because the start edge may lie in its middle. The loop ends
        // when the line closes or a pass adds no point; a pass that adds points flags new edges,
        // so the number of passes is limited.
        for (;;) {
            int i = i0, j = j0, d = d0;
            g.line_x[0] = x0;
            g.line_y[0] = y0;
            int n = 0;      // last point in the buffer
            long total = 0; // points added in this pass
            bool closed = false;
            for (;;) {
                Candidate c{};
                Found found = Found::None;
                int side = cs.Trace_Side > 0 ? 1 : -1;
                found = look(i, j, d, side, i0, j0, d0, c);
                if (found == Found::None && cs.Trace_Side == 0) {
                    side = 1;
                    found = look(i, j, d, side, i0, j0, d0, c);
                }
                if (found == Found::None) break;
                if (found == Found::Close) {
                    // n is below kMaxPiecePoint here, since a full buffer was emptied before, so
                    // the closing point still fits.
                    ++n;
                    g.line_x[static_cast<std::size_t>(n)] = x0;
                    g.line_y[static_cast<std::size_t>(n)] = y0;
                    closed = true;
                    break;
                }
                float px, py;
                Edge_Crossing(c.i, c.j, c.d, px, py);
                ++n;
                ++total;
                g.line_x[static_cast<std::size_t>(n)] = px;
                g.line_y[static_cast<std::size_t>(n)] = py;
                set_flag(c.i, c.j, c.d);
                // total is not reset when a full buffer is drawn, so this block runs once per
                // pass, on its first step.
                if (total == 1) {
                    if (uphill) {
                        const float dx = px - x0, dy = y0 - py;
                        const float ax = X[i0] - x0, ay = y0 - Y[j0];
                        // y grows downward in grid coordinates, so its differences are reversed. A
                        // positive cross product puts node (i0, j0) left of the line. Going right
                        // with the node above gives dx = 1, dy = 0, ay = 1 and cr = 1; if that
                        // node is above the level, the high side is left and -1 is stored. A
                        // return pass runs the other way and sets it again.
                        const float cr = dx * ay - dy * ax;
                        cs.High_Side_Left = (w(i0, j0) > L ? cr > 0 : cr < 0) ? -1 : 0;
                    }
                    // Keeps the side opposite to the first step for the next pass.
                    return_side = -side;
                }
                // A piece that fills the buffer is drawn, and tracing goes on from its last point.
                if (n == kMaxPiecePoint) {
                    draw(n);
                    // The last point is repeated as point 0 of the next piece, so no gap opens
                    // between the two.
                    g.line_x[0] = g.line_x[static_cast<std::size_t>(n)];
                    g.line_y[0] = g.line_y[static_cast<std::size_t>(n)];
                    n = 0;
                }
                i = c.i;
                j = c.j;
                d = c.d;
                cs.Trace_Side = static_cast<std::int16_t>(c.next);
            }
            if (closed) {
                draw(n);
                return;
            }
            if (total == 0) return;
            // n is 0 when the buffer was emptied on the last step, and nothing is left to draw.
            if (n > 0) draw(n);
            cs.Trace_Side = static_cast<std::int16_t>(return_side);
        }
    }
};

void draw_piece(float x1, float y1, float x2, float y2, bool local, std::int32_t color, std::int16_t to_file,
                std::int16_t to_screen) {
    const auto& s = state();
    if (local) {
        // The ends were passed by value, so clipping them leaves the caller's points as they are.
        std::int16_t visible = 0;
        core::Clip_Line(visible, x1, y1, x2, y2, s.Clip_X1, s.Clip_Y1, s.Clip_X2, s.Clip_Y2);
        if (visible) Plot_Line(x1, y1, x2, y2, color, to_file, to_screen);
        return;
    }
    float a, b, c, d;
    // The line is turned about the upper left corner of the grid. Subtracting y from Grid_Top
    // converts the downward grid coordinate first.
    Rotate_Point(s.Grid_Cos, s.Grid_Sin, s.Grid_Left, s.Grid_Top, s.Grid_Left + x1, s.Grid_Top - y1, a, b);
    Rotate_Point(s.Grid_Cos, s.Grid_Sin, s.Grid_Left, s.Grid_Top, s.Grid_Left + x2, s.Grid_Top - y2, c, d);
    Plot_Line(a, b, c, d, color, to_file, to_screen);
}

} // namespace

ContourEngineState& contours() {
    return g_contours;
}

void reset_contours() {
    // Removes the piece sink as well, so a sink has to be set after the reset.
    g_contours = ContourEngineState{};
    g_sink = nullptr;
}

void set_contour_piece_sink(ContourPieceSink* sink) {
    g_sink = sink;
}

float Label_Angle(float X1, float Y1, float X2, float Y2) {
    auto& s = state();
    s.Deg_To_Rad = static_cast<float>(4.0 * std::atan(1.0) / 180.0);
    const float dx = X2 - X1, dy = Y2 - Y1;
    // A vertical line has no finite slope and is answered directly; two equal points also give
    // 270.
    if (dx == 0) return dy > 0 ? 90.0f : 270.0f;
    float a = static_cast<float>(std::atan(dy / dx)) / s.Deg_To_Rad;
    // The arctangent covers -90 to 90, so leftward lines are shifted by half a turn. From (0,0) to
    // (-1,1) it gives -45, which becomes 135; results for leftward lines lie between 90 and 270.
    if (dx < 0) a += 180.0f;
    return a;
}

std::string Contour_Label_Text(float Level) {
    const auto& s = state();
    std::string number;
    if (s.Label_Format_Kind == 0)
        number = fixed_point_text(Level, s.Label_Decimals);
    else if (s.Label_Format_Kind == 1)
        number = exponent_point_text(Level, s.Label_Decimals);
    else
        number = short_text(Level);
    return s.Label_Format_1 + number + s.Label_Format_2;
}

void Draw_Contour_Line(const float* X, const float* Y, int n, float Level, std::int32_t Line_Color,
                       float Label_Height, float Label_Spacing, std::int16_t Label_On) {
    const auto& s = state();
    // n is the index of the last point, so X and Y hold n + 1 points and n segments.
    if (n < 1) return;
    n = std::min(n, kMaxPiecePoint);
    Select_Plot_Color(Line_Color);
    const std::int16_t to_file = s.Plot_Output_Type;
    const std::int16_t to_screen = s.Contour_Display;
    const bool local = local_view_shown();

    const std::string text = Contour_Label_Text(Level);
    Set_Text_Style(1, 0, 0, 1);
    // W is the gap cut into the line for a label. Measuring with 1.1 times the height leaves a
    // little room around the text, and the style must be set before the measurement.
    const float W = Measure_Vector_Text(text, 1.1f * Label_Height);

    struct Label {
        float sx, sy, ex, ey;
        int first, last;
    };
    std::vector<Label> labels;
    if (Label_On != 0) {
        // acc is the length walked and due the length at which the next label starts: half a
        // spacing for the first one, then a full spacing from the end of the label before.
        float acc = 0, due = Label_Spacing / 2;
        int k = 0;
        while (k <= n - 1 && static_cast<int>(labels.size()) < kMaxPieceLabels) {
            const float dx = X[k + 1] - X[k], dy = Y[k + 1] - Y[k];
            const float seg = std::sqrt(dx * dx + dy * dy);
            acc += seg;
            // A segment of length zero is passed over here, which also protects the division by
            // seg below.
            if (seg <= 0 || acc < due) {
                ++k;
                continue;
            }
            // The start lies back from the end of the segment. With acc = 130, due = 100 and seg =
            // 50, over is 30, so the label starts 30 before point k + 1.
            const float over = acc - due;
            const float sx = X[k + 1] - over / seg * dx, sy = Y[k + 1] - over / seg * dy;
            bool found = false;
            float ex = 0, ey = 0;
            int m = k + 1;
            for (; m <= n && !found; ++m) {
                // Distance is measured straight from the label start, not along the line, because
                // the text itself is straight. The first point at least W away ends the segment
                // that is then searched in 100 steps.
                if (std::hypot(X[m] - sx, Y[m] - sy) < W) continue;
                const float fx = m == k + 1 ? sx : X[m - 1], fy = m == k + 1 ? sy : Y[m - 1];
                for (int t = 1; t <= 100; ++t) {
                    const float qx = fx + (X[m] - fx) * static_cast<float>(t) / 100.0f;
                    const float qy = fy + (Y[m] - fy) * static_cast<float>(t) / 100.0f;
                    if (std::hypot(qx - sx, qy - sy) >= W) {
                        ex = qx;
                        ey = qy;
                        found = true;
                        break;
                    }
                }
                // Leaves before the loop increments m, so m stays the end point of the segment
                // that holds the label end; the code below relies on that.
                if (found) break;
            }
            if (!found) {
                ++k;
                continue;
            }
            const float a1 = Label_Angle(sx, sy, ex, ey);
            const float a2 = Label_Angle(X[k], Y[k], X[k + 1], Y[k + 1]);
            // A label is accepted only where the line is nearly straight: its direction must
            // differ by less than 10 degrees from that of the segment it starts on.
            if (std::fabs(a1 - a2) < 10.0f) {
                labels.push_back({sx, sy, ex, ey, k, m - 1});
                due = Label_Spacing;
                // The rest of segment m - 1 after the label counts towards the next spacing. Going
                // on from point m keeps two labels from sharing a segment, which the state codes
                // below depend on.
                acc = std::hypot(X[m] - ex, Y[m] - ey);
                k = m;
            } else {
                // After a refusal the due length grows by the rest of the segment, so the next
                // attempt starts at the following point. With acc = 130 and a start 30 back, due
                // goes from 100 to 130.
                due += std::hypot(X[k + 1] - sx, Y[k + 1] - sy);
                ++k;
            }
        }
    }

    g_contours.Labels_Placed = static_cast<int>(labels.size());
    // Segment states: 0 plain, 1 inside a label, 2 a label starts, 3 one ends, 4 both.
    std::vector<std::uint8_t> states(static_cast<std::size_t>(n), 0);
    for (const Label& l : labels) {
        // A label within one segment gives 1 + 1 + 2 = 4. Over several segments the first gets 2,
        // the last 3, and those between stay 1 and are not drawn.
        for (int k = l.first; k <= l.last; ++k)
            states[static_cast<std::size_t>(k)] = 1;
        states[static_cast<std::size_t>(l.first)] += 1;
        states[static_cast<std::size_t>(l.last)] += 2;
    }
    // q counts the labels started so far. Labels are stored in line order, so q - 1 is the one
    // whose gap is being cut.
    std::size_t q = 0;
    for (int k = 0; k < n; ++k) {
        switch (states[static_cast<std::size_t>(k)]) {
        case 0:
            draw_piece(X[k], Y[k], X[k + 1], Y[k + 1], local, Line_Color, to_file, to_screen);
            break;
        case 2:
            ++q;
            draw_piece(X[k], Y[k], labels[q - 1].sx, labels[q - 1].sy, local, Line_Color, to_file, to_screen);
            break;
        case 3:
            if (q >= 1)
                draw_piece(labels[q - 1].ex, labels[q - 1].ey, X[k + 1], Y[k + 1], local, Line_Color, to_file,
                           to_screen);
            break;
        case 4:
            ++q;
            draw_piece(X[k], Y[k], labels[q - 1].sx, labels[q - 1].sy, local, Line_Color, to_file, to_screen);
            draw_piece(labels[q - 1].ex, labels[q - 1].ey, X[k + 1], Y[k + 1], local, Line_Color, to_file,
                       to_screen);
            break;
        default:
            break;
        }
    }

    if (Label_On == 0) return;
    for (const Label& l : labels) {
        float sx, sy, ex, ey;
        Rotate_Point(s.Grid_Cos, s.Grid_Sin, s.Grid_Left, s.Grid_Top, s.Grid_Left + l.sx, s.Grid_Top - l.sy,
                     sx, sy);
        Rotate_Point(s.Grid_Cos, s.Grid_Sin, s.Grid_Left, s.Grid_Top, s.Grid_Left + l.ex, s.Grid_Top - l.ey,
                     ex, ey);
        // Taken after the rotation, so the angle already includes the turn of the grid.
        float a = Label_Angle(sx, sy, ex, ey);
        float tx = sx, ty = sy;
        // If the high side is not on the left, the text is turned by half a circle and starts from
        // the other end of the gap, so that it reads with the high side on its left.
        if (s.Contour_Option != 0 && g_contours.High_Side_Left == 0) {
            a += 180.0f;
            tx = ex;
            ty = ey;
        }
        Set_Text_Style(1, a, 0, 1);
        Plot_Vector_Text(text, tx, ty, Label_Height, local ? -1 : 0, Line_Color, to_file, to_screen);
    }
}

void Contour_Level(const VbArray<float, 3>& Data, float Level, const VbArray<float, 1>& X,
                   const VbArray<float, 1>& Y, std::int16_t First_Column, std::int16_t Last_Column,
                   std::int16_t First_Row, std::int16_t Last_Row, std::int32_t Line_Color, float Label_Height,
                   float Label_Spacing, std::int16_t Label_On) {
    auto& s = state();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    if (ncol < 1 || nrow < 1 || First_Column < 1 || First_Row < 1 || Last_Column > ncol || Last_Row > nrow)
        return;
    const int p = s.Contour_Parameter;
    if (p < Data.lbound(3) || p > Data.ubound(3)) return;
    // Index 0 must exist, because the tracer takes the address of element 0 and indexes by column
    // and row number from there.
    if (X.lbound() > 0 || X.ubound() < Last_Column || Y.lbound() > 0 || Y.ubound() < Last_Row) return;
    if (Data.ubound(1) < Last_Column || Data.ubound(2) < Last_Row) return;
    TraceGrid& g = trace_grid();
    g.prepare(ncol, nrow);
    // Level 50 turns equal nodes into about 50.0005. For level 0 the product is 0, so a tiny fixed
    // value is used.
    float nudged = Level + Level * 0.00001f;
    if (nudged == 0) nudged = 1E-20f;
    for (int j = First_Row; j <= Last_Row; ++j)
        for (int i = First_Column; i <= Last_Column; ++i) {
            float v = Data(i, j, p);
            if (v == Level) v = nudged;
            g.w[g.at(i, j)] = v;
        }
    // The tracer gets the original level; only the node values were moved.
    Tracer t{g,         &X(0),    &Y(0),      Level,        First_Column,  Last_Column,
             First_Row, Last_Row, Line_Color, Label_Height, Label_Spacing, Label_On};
    t.Flag_Contour_Edges();
    const bool ignore = s.Show_Ignore_Inactive != 0;
    // Stopping one short of the last row and column keeps the neighbours i + 1 and j + 1 inside
    // the window.
    for (int j = First_Row; j <= Last_Row - 1; ++j) {
        for (int i = First_Column; i <= Last_Column - 1; ++i) {
            if (ignore && s.Display_Array_1(i, j) == 0) continue;
            if (t.crossed(i, j, 1) && !t.flag_set(i, j, 1)) t.Follow_Contour(i, j, 1);
            // The flag is read after the first trace, which may already have used this edge.
            if (t.crossed(i, j, 2) && !t.flag_set(i, j, 2)) t.Follow_Contour(i, j, 2);
        }
    }
}

void Fill_Contours(const VbArray<float, 3>&) {
    auto& s = state();
    if (!parameter_valid()) return;
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    if (ncol < 1 || nrow < 1 || s.Layer_Data.ubound(1) < ncol || s.Layer_Data.ubound(2) < nrow) return;
    if (!s.Contour_Table.dimensioned() || s.Contour_Table.ubound() < s.Contour_Count) return;
    std::vector<float> v(static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow));
    const int p = s.Contour_Parameter;
    for (int j = 1; j <= nrow; ++j)
        for (int i = 1; i <= ncol; ++i)
            v[static_cast<std::size_t>(i - 1) +
              static_cast<std::size_t>(ncol) * static_cast<std::size_t>(j - 1)] = s.Layer_Data(i, j, p);
    show_drawing_status("Filling colors; Press ESC to Break");
    const bool skip_inactive = s.Trace_Ignore_Inactive != 0;
    std::int16_t counter = 0;
    // Band b lies between entries b and b + 1, so the table must reach index Contour_Count. Cells
    // outside the bands are not painted.
    for (int b = 0; b <= s.Contour_Count - 1; ++b) {
        const float lo = s.Contour_Table(b).Level, hi = s.Contour_Table(b + 1).Level;
        const std::int32_t color = s.Contour_Table(b).Fill_Color;
        for (int i = 1; i <= ncol; ++i) {
            for (int j = 1; j <= nrow; ++j) {
                if (skip_inactive && s.Display_Array_1(i, j) == 0) continue;
                const float x = v[static_cast<std::size_t>(i - 1) +
                                  static_cast<std::size_t>(ncol) * static_cast<std::size_t>(j - 1)];
                // Both limits belong to the band, so a value equal to a shared level is plotted in
                // both and the later band is painted over the earlier one.
                if (lo <= x && x <= hi)
                    Plot_Filled_Cell(static_cast<std::int16_t>(i), static_cast<std::int16_t>(j), color);
            }
        }
        std::int16_t progress = progress_of(b + 1, s.Contour_Count);
        // Leaves after a whole band; the status is still restored below, and a break here does not
        // keep Draw_Contours from going on to the lines.
        if (core::Check_Escape_Progress(counter, progress)) break;
    }
    end_drawing_status();
}

void Draw_Contours(std::int16_t Clear) {
    auto& s = state();
    Canvas& w = worksheet();
    w.mark("Draw_Contours");
    if (s.Editor_State == 0 || s.Contour_Display != -1) return;
    core::Update_Zoom_Window();
    const bool saved = w.settings.persistent;
    // Set for this drawing and put back at the end; the tests that return early stand before the
    // change.
    w.settings.persistent = true;
    if (Clear) w.clear();
    hooks().set_worksheet_visible(true);
    // The fill comes first so that the lines are plotted on top of it.
    if (s.Show_Fill_Contours) Fill_Contours(s.Layer_Data);
    if (s.Show_Contour_Lines && parameter_valid() && s.Contour_Table.dimensioned() &&
        s.Contour_Table.ubound() >= s.Contour_Count) {
        show_drawing_status("Drawing Contours; Press ESC to Break");
        std::int16_t counter = 0;
        const std::int16_t ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
        // Contour_Count bands have Contour_Count + 1 limits, and a line is drawn for each of them,
        // entry 0 included.
        for (int k = 0; k <= s.Contour_Count; ++k) {
            const core::Contour_Entry e = s.Contour_Table(k);
            Contour_Level(s.Layer_Data, e.Level, s.Column_Center_X, s.Row_Center_Y, 1, ncol, 1, nrow,
                          e.Line_Color, e.Label_Height, e.Label_Spacing, e.Label_On);
            std::int16_t progress = progress_of(k + 1, s.Contour_Count);
            if (core::Check_Escape_Progress(counter, progress)) break;
        }
        end_drawing_status();
    }
    w.settings.persistent = saved;
}

} // namespace qx::display
