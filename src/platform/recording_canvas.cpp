/*
 * Turns each drawing call into one line of text: the call's name, its numbers and, for shapes, an
 * ending with the colour and modes. Settings are read during the call, so changing them later
 * leaves earlier lines as they were. Most shapes also move the current point, which later calls
 * can then see.
 */
#include "platform/recording_canvas.h"

#include "platform/numbers.h"

namespace qx {

namespace {
// Each number brings its own leading space, so the result joins straight onto the call's name.
std::string nums(std::initializer_list<float> values) {
    std::string s;
    for (float v : values) {
        s += ' ';
        s += short_text(v);
    }
    return s;
}
} // namespace

std::vector<std::string> RecordingCanvas::only(const std::string& prefix) const {
    std::vector<std::string> out;
    // A bare prefix can match several kinds of call: "p" finds both point and polygon lines, and
    // an empty one finds every line.
    for (const auto& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

std::string RecordingCanvas::tail(std::int32_t color) const {
    return " c=" + short_text(color) + " m=" + short_text(std::int64_t{settings.draw_mode}) +
           " p=" + (settings.persistent ? "1" : "0");
}

void RecordingCanvas::clear() {
    calls.push_back(std::string("clear p=") + (settings.persistent ? "1" : "0"));
}

void RecordingCanvas::line(float x1, float y1, float x2, float y2, std::int32_t color) {
    calls.push_back("line" + nums({x1, y1, x2, y2}) + tail(color));
    current_x = x2;
    current_y = y2;
}

void RecordingCanvas::box(float x1, float y1, float x2, float y2, std::int32_t color, bool filled) {
    calls.push_back((filled ? "fill" : "box") + nums({x1, y1, x2, y2}) + tail(color));
    current_x = x2;
    current_y = y2;
}

void RecordingCanvas::point(float x, float y, std::int32_t color) {
    calls.push_back("point" + nums({x, y}) + tail(color));
    current_x = x;
    current_y = y;
}

void RecordingCanvas::circle(float x, float y, float r, std::int32_t color) {
    calls.push_back("circle" + nums({x, y, r}) + " f=" + short_text(std::int64_t{settings.fill_style}) +
                    tail(color));
    // The current point becomes the centre, not a point on the rim.
    current_x = x;
    current_y = y;
}

void RecordingCanvas::arc(float x, float y, float r, float start, float end, std::int32_t color) {
    calls.push_back("arc" + nums({x, y, r, start, end}) + tail(color));
    // As with a circle, the centre is kept, not the end of the arc.
    current_x = x;
    current_y = y;
}

// Takes its colour from the fill setting, as no colour is passed, and leaves the current point
// alone. Corners are written as pairs, for example "polygon 0,0 10,0 10,5" before the ending.
void RecordingCanvas::polygon(const int* xs, const int* ys, int count) {
    std::string s = "polygon";
    for (int i = 0; i < count; ++i)
        s += ' ' + short_text(std::int64_t{xs[i]}) + ',' + short_text(std::int64_t{ys[i]});
    calls.push_back(s + tail(settings.fill_color));
}

void RecordingCanvas::refresh() {
    calls.push_back("refresh");
}

void RecordingCanvas::mark(const char* step) {
    calls.push_back(std::string("mark ") + step);
}

} // namespace qx
