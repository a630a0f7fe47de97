// The worksheet canvas over images: persistent and transient drawing, inverting figures, clears.

#include "display_fixture.h"

#include "display/worksheet/drag_feedback.h"
#include "platform/qt/canvas_widget.h"

#include <QImage>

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

} // namespace
} // namespace qx::test
