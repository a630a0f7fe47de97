#include "mainwin/worksheet.h"

#include "mainwin/cell_editor.h"
#include "platform/guard.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace qx::mainwin {

Worksheet::Worksheet(QWidget* parent) : CanvasWidget(parent) {
    setObjectName(QStringLiteral("model_worksheet"));
    setFocusPolicy(Qt::StrongFocus);
    // Pointer tracking runs without a button held too (the status fields, the cell under it).
    setMouseTracking(true);
}

void Worksheet::set_drawing(int fill_style, int fill_color, int draw_mode, int back_color) {
    settings.fill_style = fill_style;
    settings.fill_color = fill_color;
    settings.draw_mode = draw_mode;
    settings.back_color = back_color;
}

int worksheet_key_code(int qt_key) {
    switch (qt_key) {
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_F12:
        return 123;
    default:
        return 0;
    }
}

int worksheet_shift_state(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

int worksheet_button(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int worksheet_buttons(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

void Worksheet::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        guard_event([] { Abandon_Worksheet_Drag(); });
        return CanvasWidget::keyPressEvent(e);
    }
    const int code = worksheet_key_code(e->key());
    if (code == 0) return CanvasWidget::keyPressEvent(e);
    e->accept();
    const int shift = worksheet_shift_state(e->modifiers());
    if (!e->isAutoRepeat()) press_shift_[code] = shift;
    guard_event([&] { model_worksheet_KeyDown(code, shift); });
}

void Worksheet::keyReleaseEvent(QKeyEvent* e) {
    // Auto-repeat sends releases too; only the real key-up counts.
    const int code = worksheet_key_code(e->key());
    if (code == 0 || e->isAutoRepeat()) return CanvasWidget::keyReleaseEvent(e);
    e->accept();
    // The modifiers held when the key went down count as well: some X servers and input tools
    // release Ctrl before the arrow key.
    const int shift = worksheet_shift_state(e->modifiers()) | press_shift_[code];
    press_shift_[code] = 0;
    guard_event([&] { model_worksheet_KeyUp(code, shift); });
}

// The worksheet point (in its scale) of a widget position.
static QPointF scale_point(const Worksheet& w, const QPointF& p) {
    return {w.scale_left + p.x() * w.scale_width / w.pixel_width(),
            w.scale_top + p.y() * w.scale_height / w.pixel_height()};
}

void Worksheet::mousePressEvent(QMouseEvent* e) {
    e->accept();
    const QPointF p = scale_point(*this, e->position());
    const int button = worksheet_button(e->button());
    const int shift = worksheet_shift_state(e->modifiers());
    guard_event([&] { model_worksheet_MouseDown(button, shift, float(p.x()), float(p.y())); });
}

void Worksheet::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    const QPointF p = scale_point(*this, e->position());
    const int buttons = worksheet_buttons(e->buttons());
    const int shift = worksheet_shift_state(e->modifiers());
    guard_event([&] { model_worksheet_MouseMove(buttons, shift, float(p.x()), float(p.y())); });
}

void Worksheet::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const QPointF p = scale_point(*this, e->position());
    const int button = worksheet_button(e->button());
    const int shift = worksheet_shift_state(e->modifiers());
    guard_event([&] { model_worksheet_MouseUp(button, shift, float(p.x()), float(p.y())); });
}

void Worksheet::focusOutEvent(QFocusEvent* e) {
    // A modal dialog of the editor takes the focus while no drag is under way; any other loss of
    // the focus ends a drag.
    guard_event([] { Abandon_Worksheet_Drag(); });
    CanvasWidget::focusOutEvent(e);
}

void Worksheet::mouseDoubleClickEvent(QMouseEvent* e) {
    // The double click takes the place of the second press; it does not fall through to it.
    e->accept();
    guard_event([] { model_worksheet_DblClick(); });
}

} // namespace qx::mainwin
