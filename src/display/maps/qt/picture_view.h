#pragma once
// The base-map picture view of the maps dialog: a picture shown at a zoom factor from a scroll
// offset, painting only its visible window, with the reference marks as lines over it.

#include <QAbstractScrollArea>
#include <QImage>
#include <QLineF>

#include <functional>
#include <vector>

namespace qx::display {

class PictureView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // Loads a picture (an empty name empties the view); false when it cannot be read.
    bool load(const QString& path);
    int image_width() const { return image_.width(); }
    int image_height() const { return image_.height(); }
    const QImage& image() const { return image_; }
    // The view's size in screen pixels.
    int view_width() const;
    int view_height() const;

    // Screen pixels per picture pixel, and the scroll offset in screen pixels of the zoomed picture.
    double zoom = 0;
    double scroll_x = 0, scroll_y = 0;
    // The visible window in picture pixels.
    double window_x = 0, window_y = 0, window_width = 0, window_height = 0;

    // Marks: a line between two picture points, or from the end of the last line.
    int line_width = 1;
    int draw_mode = 13;
    void draw_line(float x1, float y1, float x2, float y2);
    void line_to(float x, float y);
    // Redraws the picture without marks.
    void refresh();
    // The marks drawn since the last refresh.
    struct Mark {
        QLineF line;
        int width;
    };
    const std::vector<Mark>& marks() const { return marks_; }

    // A press of a mouse button: button (1 left, 2 right, 4 middle), modifier sum (Shift 1, Ctrl 2,
    // Alt 4) and the position in screen pixels of the view; inside false for a press outside the
    // view while the mouse is grabbed.
    std::function<void(int button, int shift, QPointF pos, bool inside)> on_mouse_down;
    // The context menu's "Whole Picture".
    std::function<void()> on_whole_picture;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QImage image_;
    std::vector<Mark> marks_;
    QPointF last_{};
};

} // namespace qx::display
