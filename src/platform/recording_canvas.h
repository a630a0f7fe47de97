#pragma once
// A drawing surface for tests: records every call as a line of text and draws nothing.

#include "platform/canvas.h"

#include <string>
#include <vector>

namespace qx {

class RecordingCanvas final : public Canvas {
public:
    RecordingCanvas(int width = 800, int height = 600) : width_(width), height_(height) {}

    // One entry per call, for example "line 0 0 10 5 c=12632256 m=13 p=1" or "mark Draw_Bores";
    // numbers in their short text form; m the draw mode, p the persistent mode (1 on).
    std::vector<std::string> calls;

    // Only the calls that start with `prefix`.
    std::vector<std::string> only(const std::string& prefix) const;

    int pixel_width() const override { return width_; }
    int pixel_height() const override { return height_; }
    void set_pixel_size(int width, int height) {
        width_ = width;
        height_ = height;
    }

    void clear() override;
    void line(float x1, float y1, float x2, float y2, std::int32_t color) override;
    void box(float x1, float y1, float x2, float y2, std::int32_t color, bool filled) override;
    void point(float x, float y, std::int32_t color) override;
    void circle(float x, float y, float r, std::int32_t color) override;
    void arc(float x, float y, float r, float start, float end, std::int32_t color) override;
    void polygon(const int* xs, const int* ys, int count) override;
    void refresh() override;
    void mark(const char* step) override;

private:
    std::string tail(std::int32_t color) const;
    int width_, height_;
};

} // namespace qx
