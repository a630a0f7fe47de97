#pragma once
// The picture-box stand-in: a widget over two images, the persistent picture and the screen
// (persistent picture plus what was drawn outside it). Drawing follows the Canvas settings; draw
// mode 6 inverts the pixels under the pen, without antialiasing, so a figure drawn twice restores
// the picture bit for bit.

#include "platform/canvas.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

class QPainter;

namespace qx {

class CanvasWidget : public QWidget, public Canvas {
    Q_OBJECT
public:
    explicit CanvasWidget(QWidget* parent = nullptr);
    ~CanvasWidget() override;

    int pixel_width() const override { return std::max(1, width()); }
    int pixel_height() const override { return std::max(1, height()); }

    void clear() override;
    void line(float x1, float y1, float x2, float y2, std::int32_t color) override;
    void box(float x1, float y1, float x2, float y2, std::int32_t color, bool filled) override;
    void point(float x, float y, std::int32_t color) override;
    void circle(float x, float y, float r, std::int32_t color) override;
    void arc(float x, float y, float r, float start, float end, std::int32_t color) override;
    void polygon(const int* xs, const int* ys, int count) override;
    void refresh() override;
    void fill_boxes(std::span<const Rect> boxes, std::int32_t color) override;
    void fill_pixel_runs(std::span<const PixelRun> runs, std::int32_t color) override;
    void lines_with_ends(std::span<const Rect> lines, std::int32_t color) override;
    void fill_quads(std::span<const Quad> quads, std::int32_t color) override;

    // A rectangle of pixels, corners included.
    struct PixelBox {
        int x1, y1, x2, y2;
    };

    // The picture under all drawing, unscaled at the top-left corner; clearing keeps it.
    void set_picture(const QImage& picture);
    // The persistent picture and the screen as they are now.
    const QImage& persistent_image();
    const QImage& screen_image();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    template <class F> void draw(F&& f);
    template <class F> void each_image(F&& f);
    void unshare_screen();
    QRgb* pixels(int which);
    bool straight_line(QPoint a, QPoint b, std::int32_t color);
    void fill_pixels(QPoint a, QPoint b, std::int32_t color);
    // Pixel rectangles (corners included, clipped here) filled with one colour.
    void fill_rects(const std::vector<PixelBox>& rects, std::int32_t color);
    // Solid one-pixel lines along rows (y, x1, x2) and columns (x, y1, y2), ends included.
    struct Span {
        int at, from, to;
    };
    void fill_spans(std::vector<Span>& rows, std::vector<Span>& columns, std::int32_t color);
    QPainter& painter(int which);
    void end_painters();
    void fill_background(QImage& img);
    QPointF to_pixel(float x, float y);
    // Follows the widget's size: the images grow or shrink at their bottom-right edges.
    void sync_size();

    QImage persistent_, screen_, picture_;
    bool screen_shared_ = true; // the screen shows the persistent picture as it is
    std::unique_ptr<QPainter> painters_[2];
};

} // namespace qx
