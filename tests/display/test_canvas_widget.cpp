// The worksheet canvas over images: persistent and transient drawing, inverting figures, clears.

#include "display_fixture.h"

#include "display/worksheet/drag_feedback.h"
#include "platform/qt/canvas_widget.h"

#include <QImage>

#include <random>
#include <vector>

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

struct CanvasWidgetTest : DisplayFixture {
    CanvasWidget widget;

    void SetUp() override {
        DisplayFixture::SetUp();
        surface = &widget;
        widget.resize(200, 150);
        widget.set_scale(0, 0, 200, 150);
        grid({50, 50}, {40, 40}, 20, 130);
        view_button = 15;
        // Something in the persistent picture to invert over.
        widget.box(10, 10, 120, 90, 0x3060C0, true);
        widget.line(0, 149, 199, 0, 0x00FF00);
    }
};

TEST_F(CanvasWidgetTest, AnInvertedFigureDrawnTwiceRestoresThePicture) {
    const QImage before = widget.screen_image().copy();
    float box[4] = {15, 20, 15, 20};
    Draw_Rubber_Band(box, 100, 80, true);
    EXPECT_NE(widget.screen_image(), before);
    Draw_Rubber_Band(box, 60, 130, true); // moves it
    Draw_Rubber_Band(box, 60, 130, false);
    EXPECT_EQ(widget.screen_image(), before);
    EXPECT_EQ(box[2], 60);
    EXPECT_EQ(box[3], 130);

    Draw_Grid_Outline_Feedback(0, 0, 5, -3, 0.3f);
    EXPECT_NE(widget.screen_image(), before);
    Draw_Grid_Outline_Feedback(0, 0, 5, -3, 0.3f);
    EXPECT_EQ(widget.screen_image(), before);
    // The drag shapes never reach the persistent picture; the mode ends on.
    EXPECT_EQ(widget.persistent_image(), before);
    EXPECT_TRUE(widget.settings.persistent);
    EXPECT_EQ(widget.settings.draw_mode, 13);

    // Inverting with any pen colour, filled boxes included.
    widget.settings.draw_mode = 6;
    widget.settings.persistent = false;
    for (int pass = 0; pass < 2; ++pass) {
        widget.box(30, 30, 70, 60, 0x123456, true);
        widget.circle(100, 75, 20, 0xFFFFFF);
        widget.point(5, 5, 0);
    }
    EXPECT_EQ(widget.screen_image(), before);
}

TEST_F(CanvasWidgetTest, TransientDrawingGoesWithATransientClear) {
    const QImage before = widget.persistent_image().copy();
    widget.settings.persistent = false;
    widget.line(0, 0, 199, 149, 0xFF);
    EXPECT_NE(widget.screen_image(), before);
    EXPECT_EQ(widget.persistent_image(), before);
    widget.clear(); // off: only what was drawn outside the persistent image
    EXPECT_EQ(widget.screen_image(), before);

    widget.line(0, 0, 199, 149, 0xFF);
    widget.refresh();
    EXPECT_EQ(widget.screen_image(), before);
}

TEST_F(CanvasWidgetTest, APersistentClearKeepsTheBackgroundPicture) {
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(QColor(1, 2, 3));
    widget.set_picture(picture);
    widget.settings.back_color = 0xFFFFFF;
    widget.settings.persistent = true;
    widget.clear();
    const QImage& img = widget.persistent_image();
    EXPECT_EQ(img.pixelColor(5, 5), QColor(1, 2, 3));
    EXPECT_EQ(img.pixelColor(50, 50), QColor(255, 255, 255));
    EXPECT_EQ(widget.screen_image(), img);
}

TEST_F(CanvasWidgetTest, UserScaleMapsToPixels) {
    widget.settings.persistent = true;
    widget.clear();
    widget.set_scale(100, 300, 300, 150); // y grows upward
    widget.box(100, 300, 110, 290, 0x0000FF, true);
    const QImage& img = widget.persistent_image();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(12, 12), QColor(255, 255, 255));
}

// The batches draw exactly the pixels of their elements drawn one by one: dense cells, lines along
// rows, columns and slanted, quadrilaterals small and large, partly or wholly off the surface, into
// the persistent picture and onto the screen only, in copy and invert mode.
TEST_F(CanvasWidgetTest, BatchesDrawThePixelsOfTheirElements) {
    std::mt19937 random(7);
    auto at = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    std::vector<Canvas::Rect> cells, lines;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 60; ++c)
            if ((r * 7 + c * 3) % 5 < 3)
                cells.push_back({c * 3.3f, r * 2.9f, (c + 1) * 3.3f, (r + 1) * 2.9f});
    for (int i = 0; i < 60; ++i)
        cells.push_back({at(-50, 250), at(-50, 200), at(-50, 250), at(-50, 200)});
    for (int i = 0; i <= 70; ++i) {
        lines.push_back({i * 2.9f, 0, i * 2.9f, 149});                // columns, many of a pixel apart
        lines.push_back({i % 2 ? 0 : 1.5f, i * 2.1f, 199, i * 2.1f}); // rows, some short of the edge
    }
    for (int i = 0; i < 80; ++i) {
        const float x = at(-40, 240), y = at(-40, 190);
        lines.push_back({x, y, i % 3 ? x + at(-60, 60) : x, i % 3 == 1 ? y : y + at(-60, 60)});
    }
    std::vector<Canvas::Quad> quads;
    for (int i = 0; i < 150; ++i) {
        const int x = int(at(-20, 210)), y = int(at(-20, 160)), size = i % 2 ? 1 : int(at(2, 30));
        quads.push_back(
            {{x, x + size, x + size / 2, x - size / 3}, {y, y + size / 3, y + size, y + size / 2}});
    }
    for (int mode : {13, 6}) {
        for (bool persistent : {true, false}) {
            CanvasWidget one;
            one.resize(200, 150);
            one.set_scale(0, 150, 200, 0); // y upward
            widget.set_scale(0, 150, 200, 0);
            for (CanvasWidget* w : {&widget, &one}) {
                w->settings.persistent = true;
                w->settings.draw_mode = 13;
                w->clear();
                w->box(10, 10, 120, 90, 0x3060C0, true);
                w->settings.draw_mode = mode;
                w->settings.persistent = persistent;
            }
            widget.fill_boxes(cells, 0x00A0FF);
            one.Canvas::fill_boxes(cells, 0x00A0FF);
            widget.lines_with_ends(lines, 0x808080);
            one.Canvas::lines_with_ends(lines, 0x808080);
            widget.fill_quads(quads, 0x102030);
            one.Canvas::fill_quads(quads, 0x102030);
            EXPECT_EQ(widget.screen_image(), one.screen_image()) << mode << " " << persistent;
            EXPECT_EQ(widget.persistent_image(), one.persistent_image()) << mode << " " << persistent;
            EXPECT_EQ(widget.settings, one.settings);
            EXPECT_EQ(widget.current_x, one.current_x);
            EXPECT_EQ(widget.current_y, one.current_y);
        }
    }
}

} // namespace
} // namespace qx::test
