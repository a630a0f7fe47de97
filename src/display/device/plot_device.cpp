/*
 * Draws lines, circles, boxes, cells and polygons on the worksheet canvas and, when an output flag
 * is set, writes lines, circles and boxes to a plot file as HPGL or DXF text. Open_Plot_File
 * writes the header, Select_Plot_Color sets the colour for the entities that follow, the
 * primitives add them, and Close_Plot_File or Discard_Plot_File ends the run. Format, scale and
 * grid position are read from the shared state at each call, so they must stay unchanged while a
 * file is open. HPGL gets scaled plotter units, DXF gets world coordinates.
 */
#include "display/device/plot_device.h"

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/number_memo.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::display {

namespace {

using core::state;

constexpr int kLocalViewButton = 14;
constexpr int kWorldViewButton = 15;

// The open plot file: written beside its target and put in its place when it is closed without a
// failed write.
struct PlotFile {
    // Null while no file is open. Destroying the object without commit leaves the target file as
    // it was.
    std::unique_ptr<ReplacingFile> f;
};
PlotFile& plot_file() {
    static PlotFile pf;
    return pf;
}

// The DXF colour last chosen for a colour while the open file is written.
struct LastColor {
    // Needed because colour 0 is a real colour, black: without the flag a fresh record would match
    // it and hand back index 0.
    bool valid = false;
    std::int32_t color = 0;
    std::int16_t index = 0;
};
LastColor& last_color() {
    static LastColor c;
    return c;
}

bool to_hpgl(std::int16_t to_file) {
    return to_file && state().Plot_Format_Name == "HPGL";
}
bool to_dxf(std::int16_t to_file) {
    return to_file && state().Plot_Format_Name == "DXF";
}

// Writes to the open plot file; without one nothing is written. A failed write is remembered.
// Everything the device writes (group codes, entity names, HPGL commands, numbers) is ASCII, which
// Windows-1252 keeps as it is.
inline void put(std::string_view text) {
    // The one place where text reaches the file, so the primitives need no test for an open file
    // of their own.
    if (ReplacingFile* f = plot_file().f.get()) f->write(text);
}
void put_line(std::string_view text) {
    put(text);
    put("\r\n");
}

std::string trimmed(float v) {
    return short_text(v);
}

float plotter_x(float x) {
    return x / state().Plot_Scale;
}
// Local y grows downwards and plotter y upwards, so y is measured from the lower edge of the last
// row. With that edge at 500 and a scale of 2, y = 100 gives 200 and y = 500 gives 0.
float plotter_y(float y) {
    auto& s = state();
    return (s.Row_Edge_Y(s.Model_Header.NROW) - y) / s.Plot_Scale;
}

// The closing semicolon belongs to the point, so a caller only puts the command in front: "PU" and
// a point make one complete command.
std::string hpgl_point(float x, float y) {
    return trimmed(plotter_x(x)) + "," + trimmed(plotter_y(y)) + ";";
}

void dxf_entity(const char* kind) {
    put_line("  0");
    put_line(kind);
    put_line("  8");
    put_line("0");
    const auto index = plot_device().DXF_Color_Index;
    // Index 0 means no colour was chosen. Group 62 is then left out and the entity takes the
    // colour of its layer.
    if (index != 0) {
        put_line(" 62");
        put_line(integer_item(index));
    }
}

// The coordinate texts of the open file's points: cells share their corners with their neighbours.
Sign_Blank_Memo& coordinate_texts() {
    static Sign_Blank_Memo memo;
    return memo;
}

void dxf_point(const char* gx, const char* gy, float x, float y) {
    float X = 0, Y = 0;
    Local_To_World(x, y, X, Y);
    put_line(gx);
    put_line(coordinate_texts().text(X));
    put_line(gy);
    put_line(coordinate_texts().text(Y));
}

// A DXF entity put together before it goes to the file at once.
class Dxf_Text {
public:
    void line(std::string_view text) {
        // The 2 counts the line end. With 505 bytes held, a text of 6 needs 8 where 7 are free, so
        // the buffer is written out first. A text longer than the whole buffer goes straight to
        // the file, after the held lines, which keeps the order.
        if (text.size() + 2 > sizeof buf_ - size_) {
            put(std::string_view(buf_, size_));
            size_ = 0;
            if (text.size() + 2 > sizeof buf_) {
                put_line(text);
                return;
            }
        }
        std::memcpy(buf_ + size_, text.data(), text.size());
        size_ += text.size();
        buf_[size_++] = '\r';
        buf_[size_++] = '\n';
    }
    // The entity's head, as dxf_entity writes it.
    void entity(const char* kind) {
        line("  0");
        line(kind);
        line("  8");
        line("0");
        const auto index = plot_device().DXF_Color_Index;
        if (index != 0) {
            line(" 62");
            line(integer_item(index));
        }
    }
    // A point, as dxf_point writes it.
    void point(const char* gx, const char* gy, float x, float y) {
        float X = 0, Y = 0;
        Local_To_World(x, y, X, Y);
        line(gx);
        line(coordinate_texts().text(X));
        line(gy);
        line(coordinate_texts().text(Y));
    }
    // Must be called after the last line of an entity: there is no destructor that writes what is
    // still held.
    void flush() {
        put(std::string_view(buf_, size_));
        size_ = 0;
    }

private:
    char buf_[512];
    std::size_t size_ = 0;
};

// Runs one step of a drawing procedure: a step that fails is skipped.
template <class F> void quietly(F&& f) {
    ErrorScope err{"Plot", "", Trap::Quiet};
    err.step(std::forward<F>(f));
}

} // namespace

PlotDeviceState& plot_device() {
    static PlotDeviceState d;
    return d;
}

// Plot_Output_Type belongs to the shared state and is not changed here.
void reset_plot_device() {
    plot_file().f.reset();
    last_color() = LastColor{};
    plot_device() = PlotDeviceState{};
}

Canvas& worksheet() {
    return hooks().model_worksheet();
}

bool local_view_shown() {
    return hooks().toolbar_button_value(kLocalViewButton) == 1;
}
bool world_view_shown() {
    return hooks().toolbar_button_value(kWorldViewButton) == 1;
}

// Local x runs right and local y down from the grid's upper left corner, hence the minus before y.
// For a corner at (1000, 2000), the point (30, 40) becomes (1030, 1960) unturned and (1040, 2030)
// with cosine 0 and sine 1.
void Local_To_World(float x, float y, float& X, float& Y) {
    auto& s = state();
    Rotate_Point(s.Grid_Cos, s.Grid_Sin, s.Grid_Left, s.Grid_Top, s.Grid_Left + x, s.Grid_Top - y, X, Y);
}

// The inverse of Local_To_World, valid while Grid_Cos and Grid_Sin belong to the same angle. With
// the corner at (1000, 2000), cosine 0 and sine 1, (1040, 2030) comes back as (30, 40).
void World_To_Local(float X, float Y, float& x, float& y) {
    auto& s = state();
    x = (X - s.Grid_Left) * s.Grid_Cos + (Y - s.Grid_Top) * s.Grid_Sin;
    y = (X - s.Grid_Left) * s.Grid_Sin - (Y - s.Grid_Top) * s.Grid_Cos;
}

void Rotate_Point(float CosA, float SinA, float Xc, float Yc, float X, float Y, float& Xr, float& Yr) {
    const float dx = X - Xc, dy = Y - Yc;
    Xr = Xc + (dx * CosA - dy * SinA);
    Yr = Yc + (dx * SinA + dy * CosA);
}

// ---- Plot file ----

void Open_Plot_File() {
    auto& s = state();
    PlotFile& pf = plot_file();
    // Drops a file still open, without its trailer. If creating the new one then raises, no file
    // is open and put writes nothing.
    pf.f.reset();
    pf.f = std::make_unique<ReplacingFile>(std::filesystem::path(s.Plot_File_Name));
    // The palette may differ from one file to the next, so no colour match is carried over.
    last_color() = LastColor{};
    plot_device().Plot_File_Number = 1;
    if (s.Plot_Output_Type && s.Plot_Format_Name == "HPGL") {
        // One scale serves both axes, so shapes keep their proportions; the larger ratio makes the
        // whole view fit into 10000 by 7200 units. A view of 20000 by 7200 gives ratios 2 and 1,
        // so scale 2 and a plot of 10000 by 3600.
        s.Plot_Scale = std::max(s.View_Width / 10000.0f, s.View_Height / 7200.0f);
        // A view without extent would give scale 0, by which every plotter coordinate is divided.
        if (s.Plot_Scale == 0) s.Plot_Scale = 1;
        put("IN;");
        put_line("VS10.0;SP1;");
        put("FT 1;");
        put("IP 0,0,");
        put(sign_blank(s.View_Width / s.Plot_Scale) + ",");
        put_line(sign_blank(s.View_Height / s.Plot_Scale) + ";");
    }
    if (s.Plot_Output_Type && s.Plot_Format_Name == "DXF") {
        put_line("  0");
        put_line("SECTION");
        put_line("  2");
        put_line("ENTITIES");
    }
}

void Close_Plot_File() {
    auto& s = state();
    PlotFile& pf = plot_file();
    if (pf.f) {
        if (s.Plot_Format_Name == "HPGL") put("PU;SP0;");
        if (s.Plot_Format_Name == "DXF") {
            put_line("  0");
            put_line("ENDSEC");
            put_line("  0");
            put_line("EOF");
        }
    }
    // The file is taken out of the shared record and the flags are cleared before commit, because
    // commit can raise. The device then already counts as closed, and the file object is released
    // on leaving.
    const std::unique_ptr<ReplacingFile> f = std::move(pf.f);
    plot_device().Plot_File_Number = 0;
    s.Plot_Output_Type = 0;
    if (f) f->commit(); // raises the first failed write; the old file then stays
}

void Discard_Plot_File() {
    plot_file().f.reset();
    plot_device().Plot_File_Number = 0;
    state().Plot_Output_Type = 0;
}

// Splits the colour into its three parts from the top down. For 4227327, blue is 64, the rest
// 33023 gives green 128, and red is 255. Without Plot_Output_Type nothing is chosen and the
// earlier DXF index stays.
void Select_Plot_Color(std::int32_t Color) {
    auto& s = state();
    if (!s.Plot_Output_Type) return;
    const double c = Color;
    const double blue = std::floor(c / 65536);
    const double green = std::floor((c - blue * 65536) / 256);
    const double red = c - blue * 65536 - green * 256;
    if (s.Plot_Format_Name == "HPGL") {
        // Each part of 127 or more adds its weight, which gives pens 1 to 8: black 1, pure blue 2,
        // pure green 3, pure red 5, white 8.
        const int pen = 1 + 4 * (red >= 127) + 2 * (green >= 127) + (blue >= 127);
        put("SP" + short_text(std::int64_t{pen}) + ";");
    }
    if (s.Plot_Format_Name == "DXF") {
        // The table does not change while a file is written: a colour chosen again finds the same
        // entry.
        LastColor& last = last_color();
        if (plot_file().f && last.valid && last.color == Color) {
            plot_device().DXF_Color_Index = last.index;
            return;
        }
        const float r = float(red / 255), g = float(green / 255), b = float(blue / 255);
        std::int16_t best_index = 0;
        float best = 1e30f;
        // Entry 0 is passed over because index 0 stands for no colour. If the palette has no entry
        // from 1 on, the result stays 0 and entities carry no colour group.
        const int top = std::min(255, s.Color_Palette.ubound(1));
        for (int i = 1; i <= top; ++i) {
            const core::PaletteEntry& e = s.Color_Palette(i);
            const float d = std::fabs(r - e.red) + std::fabs(g - e.green) + std::fabs(b - e.blue);
            // The distance is the sum of the three absolute differences. Through <= the later of
            // two equally near entries wins: if 7 and 255 tie, 255 is taken.
            if (d <= best) {
                best = d;
                best_index = static_cast<std::int16_t>(i);
            }
        }
        plot_device().DXF_Color_Index = best_index;
        if (plot_file().f) last = LastColor{true, Color, best_index};
    }
}

// ---- Primitives ----

namespace {

void line_to_file(float X1, float Y1, float X2, float Y2, std::int16_t ToFile) {
    // Moves to the start with the pen up, then draws to the end with the pen down.
    if (to_hpgl(ToFile)) quietly([&] { put("PU" + hpgl_point(X1, Y1) + "PD" + hpgl_point(X2, Y2)); });
    if (to_dxf(ToFile)) {
        quietly([&] {
            dxf_entity("LINE");
            dxf_point(" 10", " 20", X1, Y1);
            dxf_point(" 11", " 21", X2, Y2);
        });
    }
}

void solid_to_file(float X1, float Y1, float X2, float Y2) {
    const std::int16_t active = state().Plot_Output_Type;
    // The pen goes to one corner and RA fills the rectangle up to the opposite one. There is no
    // flag argument here: Plot_Output_Type itself decides.
    if (to_hpgl(active)) quietly([&] { put("PU" + hpgl_point(X1, Y1) + "RA" + hpgl_point(X2, Y2)); });
    if (to_dxf(active)) {
        quietly([&] {
            if (!plot_file().f) return;
            Dxf_Text t;
            t.entity("SOLID");
            // SOLID expects its third and fourth corners crosswise, not round the edge. In
            // perimeter order the box would come out as two triangles meeting in the middle.
            const float xs[4] = {X1, X2, X1, X2}, ys[4] = {Y1, Y1, Y2, Y2};
            const char* codes[4][3] = {
                {" 10", " 20", " 30"}, {" 11", " 21", " 31"}, {" 12", " 22", " 32"}, {" 13", " 23", " 33"}};
            for (int i = 0; i < 4; ++i) {
                t.point(codes[i][0], codes[i][1], xs[i], ys[i]);
                t.line(codes[i][2]);
                t.line("0");
            }
            t.flush();
        });
    }
}

// The worksheet pixel of each corner of a polygon given in the coordinates of the view shown;
// false when the view has no scale or a corner lies nowhere (a coordinate that is not a number, as
// a map's corner turned after it overflowed gives): such a polygon is not drawn.
bool polygon_pixels(const float Xs[5], const float Ys[5], bool local, Canvas::Quad& q) {
    auto& s = state();
    if (s.View_Scale == 0) return false;
    for (int i = 0; i < 4; ++i) {
        // Corners are counted from 1 in the input and from 0 in the quad. floor, unlike a plain
        // cast, puts -0.5 into pixel -1 and not into 0.
        const double col = std::floor((double(Xs[i + 1]) - s.View_X1) / s.View_Scale);
        // Local y grows downwards like pixel rows, world y upwards, so the difference is reversed.
        // At scale 2, local y 40 from a top of 0 and world y 1960 from a top of 2000 both give row
        // 20.
        const double row = local ? std::floor((double(Ys[i + 1]) - s.View_Y1) / s.View_Scale)
                                 : std::floor((double(s.View_Y1) - Ys[i + 1]) / s.View_Scale);
        // Must come before the casts: clamp lets a NaN through, and converting one to int is
        // undefined. Infinities pass this test and are clamped.
        if (std::isnan(col) || std::isnan(row)) return false;
        q.xs[i] = int(std::clamp(col, -1.0e6, 1.0e6));
        q.ys[i] = int(std::clamp(row, -1.0e6, 1.0e6));
    }
    return true;
}

} // namespace

// Color reaches only the worksheet; the file line takes the colour of the last Select_Plot_Color.
// The two parts are separate steps, so a failed drawing on the worksheet still leaves the line in
// the file.
void Plot_Line(float X1, float Y1, float X2, float Y2, std::int32_t Color, std::int16_t ToFile,
               std::int16_t ToScreen) {
    if (ToScreen) {
        quietly([&] {
            Canvas& w = worksheet();
            w.point(X1, Y1, Color);
            w.line(X1, Y1, X2, Y2, Color);
            w.point(X2, Y2, Color);
        });
    }
    line_to_file(X1, Y1, X2, Y2, ToFile);
}

void Plot_Line_File(float X1, float Y1, float X2, float Y2, std::int16_t ToFile) {
    line_to_file(X1, Y1, X2, Y2, ToFile);
}

void Plot_Solid_File(float X1, float Y1, float X2, float Y2) {
    solid_to_file(X1, Y1, X2, Y2);
}

void Plot_Lines_Screen(std::span<const Canvas::Rect> Lines, std::int32_t Color) {
    if (!Lines.empty()) quietly([&] { worksheet().lines_with_ends(Lines, Color); });
}

void Plot_Solids_Screen(std::span<const Canvas::Rect> Boxes, std::int32_t Color) {
    if (!Boxes.empty()) quietly([&] { worksheet().fill_boxes(Boxes, Color); });
}

void Plot_Pixel_Runs_Screen(std::span<const Canvas::PixelRun> Runs, std::int32_t Color) {
    if (!Runs.empty()) quietly([&] { worksheet().fill_pixel_runs(Runs, Color); });
}

void Fill_Polygons_Screen(std::span<const PolygonCorners> Polygons, std::int32_t Color) {
    if (Polygons.empty()) return;
    quietly([&] {
        // The view is asked once for the whole batch. A polygon that has no pixels is left out by
        // itself and the others are still drawn.
        const bool local = local_view_shown();
        std::vector<Canvas::Quad> quads;
        quads.reserve(Polygons.size());
        for (const PolygonCorners& p : Polygons) {
            Canvas::Quad q{};
            if (polygon_pixels(p.xs, p.ys, local, q)) quads.push_back(q);
        }
        if (!quads.empty()) worksheet().fill_quads(quads, Color);
    });
}

void Plot_Vertex(float X, float Y, std::int32_t Color, std::int16_t, std::int16_t ToScreen) {
    if (!ToScreen) return;
    // The line starts at the canvas's current point, so an earlier call must have placed it. This
    // step does not run under quietly: an error reaches the caller.
    Canvas& w = worksheet();
    w.line(w.current_x, w.current_y, X, Y, Color);
}

void Plot_Circle(std::int16_t FillStyle, float X, float Y, float R, std::int16_t ToFile, std::int32_t Color) {
    quietly([&] {
        Canvas& w = worksheet();
        const int saved = w.settings.fill_style;
        w.settings.fill_style = FillStyle;
        w.circle(X, Y, R, Color);
        w.settings.fill_style = saved;
    });
    // The radius is a length, so it is only divided by the scale, without the flip used for y. At
    // scale 2 a radius of 50 is written as 25 here and as 50 in DXF, since turning the grid keeps
    // lengths.
    if (to_hpgl(ToFile))
        quietly([&] { put("PU" + hpgl_point(X, Y) + "CI" + trimmed(R / state().Plot_Scale) + ", 15;"); });
    if (to_dxf(ToFile)) {
        quietly([&] {
            dxf_entity("CIRCLE");
            dxf_point(" 10", " 20", X, Y);
            put_line(" 40");
            put_line(sign_blank(R));
        });
    }
}

void Plot_Solid(float X1, float Y1, float X2, float Y2, std::int32_t Color) {
    quietly([&] { worksheet().box(X1, Y1, X2, Y2, Color, true); });
    solid_to_file(X1, Y1, X2, Y2);
}

void Plot_Filled_Cell(std::int16_t Col, std::int16_t Row, std::int32_t Color) {
    auto& s = state();
    // Comes before the drawing because Plot_Solid does not pass its colour on to the file.
    Select_Plot_Color(Color);
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool have = false;
    quietly([&] {
        // Cell n lies between edges n - 1 and n, so column 1 reaches from edge 0 to edge 1.
        X1 = s.Column_Edge_X(Col - 1);
        Y1 = s.Row_Edge_Y(Row - 1);
        X2 = s.Column_Edge_X(Col);
        Y2 = s.Row_Edge_Y(Row);
        // Reached only when all four edges were read. After a failure the cell is left out and not
        // drawn with some coordinates still 0.
        have = true;
    });
    if (!have) return;
    if (local_view_shown()) {
        std::int16_t visible = 0;
        // Cut before drawing, so worksheet and plot file get the same clipped box.
        Clip_Rectangle(visible, X1, Y1, X2, Y2, s.Clip_X1, s.Clip_Y1, s.Clip_X2, s.Clip_Y2);
        if (visible) Plot_Solid(X1, Y1, X2, Y2, Color);
    }
    if (world_view_shown()) {
        float xs[5] = {}, ys[5] = {};
        // Here the corners run round the edge, as a polygon needs, and not crosswise as in
        // solid_to_file. This branch draws on the worksheet only.
        const float lx[4] = {X1, X2, X2, X1}, ly[4] = {Y1, Y1, Y2, Y2};
        for (int i = 0; i < 4; ++i)
            Local_To_World(lx[i], ly[i], xs[i + 1], ys[i + 1]);
        Fill_Polygon_Screen(xs, ys, Color);
    }
}

void Fill_Polygon_Screen(const float Xs[5], const float Ys[5], std::int32_t Color) {
    quietly([&] {
        Canvas::Quad q{};
        if (!polygon_pixels(Xs, Ys, local_view_shown(), q)) return;
        Canvas& w = worksheet();
        // The canvas settings are shared with later drawing, so both colours are set for this
        // polygon only and then put back.
        const auto saved_fill = w.settings.fill_color, saved_fore = w.settings.fore_color;
        w.settings.fill_color = Color;
        w.settings.fore_color = Color;
        w.polygon(q.xs, q.ys, 4);
        w.settings.fill_color = saved_fill;
        w.settings.fore_color = saved_fore;
    });
}

void Draw_Arc_Screen(float X, float Y, float R, float StartAngle, float EndAngle, std::int32_t Color) {
    quietly([&] {
        Canvas& w = worksheet();
        const int saved = w.settings.fill_style;
        w.settings.fill_style = 1;
        w.arc(X, Y, R, StartAngle, EndAngle, Color);
        w.settings.fill_style = saved;
    });
}

void Draw_Point_Screen(float X, float Y, std::int32_t Color) {
    quietly([&] { worksheet().point(X, Y, Color); });
}

} // namespace qx::display
