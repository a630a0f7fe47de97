#include "mainwin/worksheet.h"

#include <QPalette>

namespace qx::mainwin {

namespace {
QColor packed(int c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
} // namespace

Worksheet::Worksheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("model_worksheet"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    set_drawing(fill_style_, fill_color_, draw_mode_, back_color_);
}

void Worksheet::set_drawing(int fill_style, int fill_color, int draw_mode, int back_color) {
    fill_style_ = fill_style;
    fill_color_ = fill_color;
    draw_mode_ = draw_mode;
    back_color_ = back_color;
    QPalette p = palette();
    p.setColor(QPalette::Window, packed(back_color));
    setPalette(p);
}

} // namespace qx::mainwin
