#pragma once
// The worksheet model_worksheet: the canvas on which a dataset layer is drawn. It keeps the
// drawing properties that the display defaults set; the worksheet display draws on it.

#include <QWidget>

namespace qx::mainwin {

class Worksheet : public QWidget {
    Q_OBJECT
public:
    explicit Worksheet(QWidget* parent = nullptr);

    // Fill style (0 solid), fill colour, drawing mode (13 copy pen) and background colour,
    // colours packed as red + 256 * green + 65536 * blue.
    void set_drawing(int fill_style, int fill_color, int draw_mode, int back_color);
    int FillStyle() const { return fill_style_; }
    int FillColor() const { return fill_color_; }
    int DrawMode() const { return draw_mode_; }
    int BackColor() const { return back_color_; }

private:
    int fill_style_ = 1;
    int fill_color_ = 0;
    int draw_mode_ = 13;
    int back_color_ = 0xFFFFFF;
};

} // namespace qx::mainwin
