#include "mainwin/worksheet.h"

namespace qx::mainwin {

Worksheet::Worksheet(QWidget* parent) : CanvasWidget(parent) {
    setObjectName(QStringLiteral("model_worksheet"));
    setFocusPolicy(Qt::StrongFocus);
}

void Worksheet::set_drawing(int fill_style, int fill_color, int draw_mode, int back_color) {
    settings.fill_style = fill_style;
    settings.fill_color = fill_color;
    settings.draw_mode = draw_mode;
    settings.back_color = back_color;
}

} // namespace qx::mainwin
