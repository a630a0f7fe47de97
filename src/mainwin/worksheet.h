#pragma once
// The worksheet model_worksheet: the canvas on which a dataset layer is drawn (a picture box over a
// persistent image and a screen layer). The display defaults set its drawing properties; the
// worksheet display draws on it through the Canvas interface. Its keys and double click go to the
// cell editor.

#include "platform/qt/canvas_widget.h"

#include <array>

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

    // The colour entry (0 to 15) of the last double-click marking; 0 before the first.
    int mark_color = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Shift state at the last real press of each key code.
    std::array<int, 128> press_shift_{};
};

// The key code of a key as the original's key events give it (0 for keys the worksheet ignores),
// and the shift state (1 Shift, 2 Ctrl, 4 Alt, summed).
int worksheet_key_code(int qt_key);
int worksheet_shift_state(Qt::KeyboardModifiers m);
// The original's button code of a mouse button (1 left, 2 right, 4 middle; 0 others), and of the
// set of held buttons.
int worksheet_button(Qt::MouseButton b);
int worksheet_buttons(Qt::MouseButtons b);

} // namespace qx::mainwin
