/*
 * Prepares everything the drawing code reads, without a window. The font is loaded on the first
 * call; after that each call renews the canvas, points the hooks at it and at fixed answers, and
 * derives the grid, the view and the overlay from the bits of one byte. The hooks reach the canvas
 * and the button number through namespace-level state, so both are still there after the call has
 * returned.
 */
#include "fuzz_worksheet.h"

#include "core/display/color_palette.h"
#include "core/display/default_settings.h"
#include "core/display/grid_coordinates.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/device/stroke_font.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qx::fuzz {

namespace fs = std::filesystem;

namespace {

// Draws nothing; keeps the end of the last element as a surface does.
class NullCanvas final : public Canvas {
public:
    int pixel_width() const override { return 800; }
    int pixel_height() const override { return 600; }
    void clear() override {}
    void line(float, float, float x2, float y2, std::int32_t) override { at(x2, y2); }
    void box(float, float, float x2, float y2, std::int32_t, bool) override { at(x2, y2); }
    void point(float x, float y, std::int32_t) override { at(x, y); }
    void circle(float x, float y, float, std::int32_t) override { at(x, y); }
    void arc(float x, float y, float, float, float, std::int32_t) override { at(x, y); }
    void polygon(const int*, const int*, int) override {}
    void refresh() override {}

private:
    void at(float x, float y) {
        current_x = x;
        current_y = y;
    }
};

NullCanvas& canvas() {
    static NullCanvas c;
    return c;
}

// The view button that reads as pressed: 14 for the local view, 15 for the real world. The hook
// looks it up at each query.
int view_button = 14;

// The stroke font of the program, copied once into the scratch program folder and read once.
void load_font() {
    // The initializer of a static runs once per process, so later inputs skip the copy and the
    // read.
    static const bool loaded = [] {
        const fs::path from = fs::path(QX_FUZZ_DATA) / "SCREEN.FON";
        std::error_code ec;
        fs::copy_file(from, program_folder() / "SCREEN.FON", fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
            std::abort();
        }
        display::Load_Vector_Font();
        return true;
    }();
    (void)loaded;
}

} // namespace

void begin_worksheet(const std::string& model_path, std::uint8_t choice, core::Map_Overlay& overlay) {
    load_font();
    auto& s = core::state();
    display::reset_plot_device();
    // Drops the current point and the scale left by the input before, so that they cannot carry
    // over into this one.
    canvas() = NullCanvas{};
    view_button = (choice & 1) ? 14 : 15;

    Hooks& h = hooks();
    h.model_worksheet = []() -> Canvas& { return canvas(); };
    h.toolbar_button_value = [](int i) { return i == view_button ? 1 : 0; };
    h.worksheet_loaded = [] { return true; };
    h.set_status_label_text = [](int, int, const std::string&) {};
    h.set_status_label_visible = [](int, int, bool) {};
    h.repaint_status_bar = [] {};
    h.line_map_window_events = [] {};
    h.release_zone_pointer = [] {};

    core::Set_Default_Settings();
    core::Init_Color_Palette();
    s.Model_Path_Name = model_path;

    static const float angles[] = {0, 30, 90, 225};
    s.Model_Header.NCOL = s.Model_Header.NROW = 10;
    s.Dimension_Geometry(10, 10);
    for (int i = 1; i <= 10; ++i)
        s.DELR(i) = s.DELC(i) = 100;
    s.Grid_Left = 1000;
    s.Grid_Top = 2000;
    s.Grid_Angle = angles[(choice >> 1) & 3];
    s.Grid_Rad = s.Grid_Angle * s.Deg_To_Rad;
    core::Calc_Cell_Coordinates();

    // The view over the grid with a margin of a cell, in the coordinates of the shown view.
    const bool local = choice & 1;
    s.View_X1 = local ? -100 : -500;
    s.View_Y1 = local ? -100 : 3500;
    s.View_Width = local ? 1200 : 3000;
    // Three quarters matches the 800 x 600 pixels of the canvas, which gives both axes the same
    // scale.
    s.View_Height = s.View_Width * 3 / 4;
    s.View_X2 = s.View_X1 + s.View_Width;
    // Y grows downward in the local view and upward in the real world: -100 + 900 = 800 against
    // 3500 - 2250 = 1250. The clip bounds below are sorted for that reason.
    s.View_Y2 = local ? s.View_Y1 + s.View_Height : s.View_Y1 - s.View_Height;
    s.View_Scale = s.View_Width / 800;
    s.Clip_X1 = s.View_X1;
    s.Clip_X2 = s.View_X2;
    s.Clip_Y1 = std::min(s.View_Y1, s.View_Y2);
    s.Clip_Y2 = std::max(s.View_Y1, s.View_Y2);
    canvas().set_scale(s.View_X1, s.View_Y1, s.View_X2, s.View_Y2);

    static const float factors[] = {1, 0.001f, 2, 1000, -1, 1e30f, 3.4e38f, 1e-30f};
    static const float shifts[] = {0, 1e5f, -3e38f, 1e38f};
    // For example, a choice of 0x5a gives the real-world view, angles[1] = 30, factors[3] = 1000
    // and shifts[1] = 1e5.
    overlay.Factor = factors[(choice >> 3) & 7];
    overlay.Shift_X = shifts[(choice >> 6) & 3];
    // Half the X shift with its sign turned, so -3e38 becomes 1.5e38 and stays within the single
    // range.
    overlay.Shift_Y = -overlay.Shift_X / 2;
    overlay.Color = 0x00FF00;
    overlay.Display = -1;
}

} // namespace qx::fuzz
