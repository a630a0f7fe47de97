/*
 * Shows a picture scaled by a zoom factor from a scroll offset and draws red marks over it. Marks
 * are kept in picture coordinates and converted to screen pixels at each paint, so they follow
 * zooming and scrolling. Loading, marking and refreshing only schedule a repaint; the public zoom
 * and scroll fields are read when it happens, so whoever changes them must also request an update.
 * Mouse presses go out through callbacks.
 */
#include "display/maps/qt/picture_view.h"

#include "platform/command_scope.h"

#include <QContextMenuEvent>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace qx::display {

PictureView::PictureView(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

bool PictureView::load(const QString& path) {
    marks_.clear();
    if (path.isEmpty()) {
        image_ = QImage();
        viewport()->update();
        return true;
    }
    QImageReader reader(path);
    QImage img = reader.read();
    // The old picture is replaced even when reading fails, so after a false result the view is
    // empty, not stale.
    image_ = img;
    viewport()->update();
    return !img.isNull();
}

int PictureView::view_width() const {
    return viewport()->width();
}
int PictureView::view_height() const {
    return viewport()->height();
}

void PictureView::draw_line(float x1, float y1, float x2, float y2) {
    marks_.push_back({QLineF(x1, y1, x2, y2), line_width});
    // The end point is kept for line_to; neither refresh nor load resets it.
    last_ = QPointF(x2, y2);
    viewport()->update();
}

void PictureView::line_to(float x, float y) {
    draw_line(float(last_.x()), float(last_.y()), x, y);
}

void PictureView::refresh() {
    marks_.clear();
    viewport()->update();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    if (image_.isNull() || zoom <= 0) return;
    // Only the part of the picture in the view is scaled and drawn.
    const QRectF view(0, 0, view_width(), view_height());
    // At zoom 0.5, scroll 100 and a 400 pixel view, the source starts at picture pixel 200 and
    // spans 800; a 600 pixel wide picture clips that to 400, drawn 200 pixels wide from the left
    // edge.
    const QRectF source(scroll_x / zoom, scroll_y / zoom, view.width() / zoom, view.height() / zoom);
    const QRectF clipped = source.intersected(QRectF(0, 0, image_.width(), image_.height()));
    if (!clipped.isEmpty()) {
        const QRectF target((clipped.x() * zoom - scroll_x), (clipped.y() * zoom - scroll_y),
                            clipped.width() * zoom, clipped.height() * zoom);
        p.drawImage(target, image_, clipped);
    }
    for (const Mark& m : marks_) {
        p.setPen(QPen(QColor(255, 0, 0), m.width));
        const QPointF a(m.line.x1() * zoom - scroll_x, m.line.y1() * zoom - scroll_y);
        const QPointF b(m.line.x2() * zoom - scroll_x, m.line.y2() * zoom - scroll_y);
        p.drawLine(a, b);
    }
}

void PictureView::mousePressEvent(QMouseEvent* e) {
    int button = 0;
    if (e->button() == Qt::LeftButton) button = 1;
    if (e->button() == Qt::RightButton) button = 2;
    if (e->button() == Qt::MiddleButton) button = 4;
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift += 1;
    if (e->modifiers() & Qt::ControlModifier) shift += 2;
    if (e->modifiers() & Qt::AltModifier) shift += 4;
    // A right click outside picking opens the context menu.
    if (button == 2 && QWidget::mouseGrabber() != viewport()) {
        e->ignore();
        return;
    }
    // Positions are those of the viewport; while it grabs the mouse it gets every press, and only
    // those over it count.
    const QPointF pos = e->position();
    // A press outside the view can arrive only while the viewport grabs the mouse; it is still
    // reported, with inside false.
    const bool inside = viewport()->rect().contains(pos.toPoint());
    if (on_mouse_down) on_mouse_down(button, shift, pos, inside);
    e->accept();
}

void PictureView::contextMenuEvent(QContextMenuEvent* e) {
    if (!on_whole_picture || (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) return;
    QMenu menu(this);
    QAction* whole = menu.addAction(tr("Whole Picture"));
    QAction* chosen = menu.exec(e->globalPos());
    qx::user_waited(); // the menu waited for the user: the held folder is checked again
    // A dismissed menu returns null, which never equals the action.
    if (chosen == whole) on_whole_picture();
}

} // namespace qx::display
