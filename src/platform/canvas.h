#pragma once
// The worksheet's drawing surface, as the display code sees it: a picture box with a user scale,
// a persistent image under a screen-only layer, and the drawing properties the display sets.
// The program's surface is a widget over images (platform/qt/canvas_widget.h); tests use the
// RecordingCanvas, which records every call.

#include <cstdint>
#include <span>
#include <string>

namespace qx {

class Canvas {
public:
    // Drawing properties, read at each drawing call. Colours are red + 256 * green + 65536 * blue.
    struct Settings {
        bool persistent = true;      // drawing goes into the persistent image (and the screen)
        int draw_mode = 13;          // 13 copy pen, 6 invert the pixels under the pen
        int draw_style = 0;          // 0 solid, 1 dashed, 2 dotted
        int draw_width = 1;          // pen width in pixels
        int fill_style = 1;          // 0 solid, 1 transparent
        std::int32_t fill_color = 0; // interior of boxes, circles and polygons
        std::int32_t fore_color = 0; // outline of polygons
        std::int32_t back_color = 0xFFFFFF;
        friend bool operator==(const Settings&, const Settings&) = default;
    };

    virtual ~Canvas() = default;

    Settings settings;

    // User scale: the coordinates of the upper-left and of the lower-right corner.
    void set_scale(float left, float top, float right, float bottom) {
        scale_left = left;
        scale_top = top;
        scale_width = right - left;
        scale_height = bottom - top;
    }
    float scale_left = 0, scale_top = 0, scale_width = 1, scale_height = 1;
    // The end of the last element drawn (user coordinates).
    float current_x = 0, current_y = 0;

    // Size of the surface in pixels.
    virtual int pixel_width() const = 0;
    virtual int pixel_height() const = 0;

    // Clears: with the persistent mode on, the whole picture down to the background picture; off,
    // only what was drawn outside the persistent image.
    virtual void clear() = 0;
    // A line from (x1, y1) to (x2, y2); the current point becomes (x2, y2).
    virtual void line(float x1, float y1, float x2, float y2, std::int32_t color) = 0;
    // A box with corners (x1, y1) and (x2, y2): filled with `color` when `filled`, otherwise an
    // outline in `color` with the interior filled as the fill style says.
    virtual void box(float x1, float y1, float x2, float y2, std::int32_t color, bool filled) = 0;
    // One pixel.
    virtual void point(float x, float y, std::int32_t color) = 0;
    // A circle of radius r (in units of the x scale), its interior filled as the fill style says.
    virtual void circle(float x, float y, float r, std::int32_t color) = 0;
    // An unfilled arc from angle `start` to `end` (radians, counter-clockwise from east).
    virtual void arc(float x, float y, float r, float start, float end, std::int32_t color) = 0;
    // A polygon given in pixels, filled with the fill colour (non-zero winding) and outlined in
    // the foreground colour.
    virtual void polygon(const int* xs, const int* ys, int count) = 0;
    // Resets the screen to the persistent image (transient drawing goes).
    virtual void refresh() = 0;

    // Batches of one colour, for drawing many elements at once. Each does exactly what its calls
    // one by one do (a device may draw the batch in any order where that gives the same pixels);
    // a recording device records the single calls.
    struct Rect {
        float x1, y1, x2, y2;
    };
    struct Quad {
        int xs[4], ys[4];
    };
    // box(x1, y1, x2, y2, color, true) for each.
    virtual void fill_boxes(std::span<const Rect> boxes, std::int32_t color) {
        for (const Rect& b : boxes)
            box(b.x1, b.y1, b.x2, b.y2, color, true);
    }
    // For each, a line with both end points set: point(x1, y1), line(x1, y1, x2, y2), point(x2, y2).
    virtual void lines_with_ends(std::span<const Rect> lines, std::int32_t color) {
        for (const Rect& l : lines) {
            point(l.x1, l.y1, color);
            line(l.x1, l.y1, l.x2, l.y2, color);
            point(l.x2, l.y2, color);
        }
    }
    // polygon() of each quadrilateral with the fill and foreground colours set to `color` (and
    // restored afterwards).
    virtual void fill_quads(std::span<const Quad> quads, std::int32_t color) {
        const std::int32_t fill = settings.fill_color, fore = settings.fore_color;
        settings.fill_color = settings.fore_color = color;
        for (const Quad& q : quads)
            polygon(q.xs, q.ys, 4);
        settings.fill_color = fill;
        settings.fore_color = fore;
    }
    // Pixels x1 to x2 of pixel row y (0 the top row, 0 the left column).
    struct PixelRun {
        int y, x1, x2;
    };
    // Sets each pixel of the runs to `color`, as point() at the pixel's centre does.
    virtual void fill_pixel_runs(std::span<const PixelRun> runs, std::int32_t color) {
        const int w = pixel_width(), h = pixel_height();
        if (w < 1 || h < 1) return;
        for (const PixelRun& r : runs)
            for (int x = r.x1; x <= r.x2; ++x)
                point(scale_left + (x + 0.5f) * scale_width / w, scale_top + (r.y + 0.5f) * scale_height / h,
                      color);
    }
    // Names the drawing step that follows (a recording device keeps it; the screen ignores it).
    virtual void mark(const char* /*step*/) {}
};

} // namespace qx
