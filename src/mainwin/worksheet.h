#pragma once
// The worksheet model_worksheet: the canvas on which a dataset layer is drawn (a picture box over a
// persistent image and a screen layer). The display defaults set its drawing properties; the
// worksheet display draws on it through the Canvas interface.

#include "platform/qt/canvas_widget.h"

namespace qx::mainwin {

class Worksheet : public CanvasWidget {
    Q_OBJECT
public:
    explicit Worksheet(QWidget* parent = nullptr);

    // Fill style (0 solid), fill colour, drawing mode (13 copy pen) and background colour,
    // colours packed as red + 256 * green + 65536 * blue.
    void set_drawing(int fill_style, int fill_color, int draw_mode, int back_color);
    int FillStyle() const { return settings.fill_style; }
    int FillColor() const { return settings.fill_color; }
    int DrawMode() const { return settings.draw_mode; }
    int BackColor() const { return settings.back_color; }
};

} // namespace qx::mainwin
