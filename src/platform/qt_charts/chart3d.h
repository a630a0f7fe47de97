#pragma once
// The chart Chart3D of the spatial viewer's chart window: a surface or a 2-D projection of one
// section grid, drawn with our own painter. It records every setting it is given (tests read the
// record); settings are taken while batching is on and drawn once when it is switched off.
//
// The surface: the grid's values over the section plane, turned about X, Y and Z, scaled (the first
// axis's length and the value axis's height in per cent of the second axis's length) and seen with
// the perspective (1 to 100, larger is flatter). Cells are drawn back to front, so nearer cells hide
// farther ones. Neither "Mesh" nor "Shaded" gives the 2-D projection instead. Both pictures carry
// the header, the three axis titles, the axis scales, the grid lines and the legend. A text is drawn
// only where no other text, no axis line and no part of the picture runs through it: the surface's
// axes lie on the outline of its box with their numbers outside it, each number beside its tick; an
// axis shows the numbers that find room (its first and last always, unless the axis is shorter on
// screen than two of them, when it shows none, nor its title), and a title that would meet a text or
// the picture moves off it.
//
// Levels: ten equal steps from the grid's minimum to its maximum; a grid of equal values has one
// band. Colours run from blue through green to red.

#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;

namespace qx::charts {

// A rectangular grid: grid lines along two axes and one value per grid point, first axis fastest.
struct Chart3D_Grid {
    std::int32_t count1 = 0, count2 = 0;
    float origin1 = 0, origin2 = 0;
    std::vector<double> spacing1, spacing2;
    std::vector<float> values;
};

// The plot options by index: Mesh, Shaded, Contour, Zones, Solid, Hidden Lines, X Mesh, Y Mesh,
// Legend, Double Buffer, Contoured Floor, Zoned Floor.
enum Chart3D_Option {
    Mesh,
    Shaded,
    Contour,
    Zones,
    Solid,
    HiddenLines,
    XMesh,
    YMesh,
    Legend,
    DoubleBuffer,
    ContouredFloor,
    ZonedFloor
};

struct Chart3D_Record {
    bool batch = false;
    int redraws = 0;
    QString header_text, header_font;
    int header_size = 0;
    bool header_underline = false;
    std::array<bool, 12> options{};
    double x_scale = 100, y_scale = 100;
    double rotation_x = 0, rotation_y = 0, rotation_z = 0;
    double perspective = 0;
    std::array<QString, 3> axis_titles;
    // X axis on XY and XZ, Y axis on XY and YZ, Z axis on XZ and YZ.
    std::array<bool, 6> grid_lines{};
    Chart3D_Grid grid;
    int prints = 0;
};

// The levels of a grid: `bands` bands (ten, or one for equal values) from `lo` to `hi`.
struct Chart3D_Levels {
    double lo = 0, hi = 0;
    int bands = 1;
    // The band of a value (values outside go to the first or last band).
    int band(double v) const;
    // The lower edge of band k; edge(bands) is the upper edge of the top band.
    double edge(int k) const;
};
Chart3D_Levels chart3d_levels(const Chart3D_Grid& grid);
// The colour of band k of ten (the ramp of both pictures' legend).
QColor chart3d_band_colour(int band);

// One drawn primitive, as the painter draws it (tests read the list).
enum class Chart3D_Role {
    Header,
    AxisTitle,
    Scale,
    Axis,
    Grid,
    LegendBand,
    LegendLabel,
    Projection,
    Base,
    Wall,
    Cell,
    Contour,
    Mesh,
    HiddenMesh,
    FloorZone,
    FloorContour
};
struct Chart3D_Shape {
    enum Kind { Polygon, Line, Text };
    Kind kind = Polygon;
    Chart3D_Role role = Chart3D_Role::Cell;
    QPolygonF points; // corners, the two ends of a line, or the text's centre
    QColor colour;    // fill, line or text colour
    bool dashed = false;
    QString text;
    QFont font;
    QRectF box;       // the rectangle a text takes
    int axis = -1;    // the axis (0 X, 1 Y, 2 value) of an axis line, its ticks, numbers and title
    int cell = -1;    // a cell's (or wall's) index: first-axis index + count1 * second-axis index
    int band = -1;    // the band of a zone
    double depth = 0; // distance behind the picture's centre (surface parts)
};

class Chart3D : public QWidget {
    Q_OBJECT
public:
    explicit Chart3D(QWidget* parent = nullptr);
    ~Chart3D() override;

    const Chart3D_Record& record() const { return r_; }

    void set_batch(bool on);
    void set_header(const QString& text, const QString& font, int size, bool underline);
    void set_option(int index, bool on);
    void set_scales(double x, double y);
    void set_rotation(double x, double y, double z);
    void set_axis_title(int axis, const QString& title);
    void set_grid_lines(int which, bool on);
    void set_perspective(double value);
    void set_grid(Chart3D_Grid grid);

    // True while the chart draws the 2-D projection.
    bool projection() const { return !r_.options[Mesh] && !r_.options[Shaded]; }
    // The projection's cells, bands and contours drawn into an image of `size`.
    QImage projection_image(QSize size) const { return draw_projection(r_, size); }
    // The projection's cells of a record's grid with its options (no window needed).
    static QImage draw_projection(const Chart3D_Record& r, QSize size);
    // The same into `image`, whose pixels are reused when it has that size already.
    static void draw_projection(const Chart3D_Record& r, QSize size, QImage& image);
    // Draws the whole chart of a record (surface or projection with its header, titles, scales,
    // grid lines and legend) into `area`; with `shapes`, every drawn primitive is added to it.
    static void paint(QPainter& p, const Chart3D_Record& r, QRect area,
                      std::vector<Chart3D_Shape>* shapes = nullptr);
    // The primitives of the picture of a record at `size`, in drawing order.
    static std::vector<Chart3D_Shape> shapes(const Chart3D_Record& r, QSize size);
    // What the window shows.
    QImage picture() const;
    // Prints the picture on the run's printer without a dialog (the same drawing, scaled to the
    // page's width), into whatever output the printer has (the window sets a PDF file beside the
    // model when there is no printer); false when printing failed.
    bool print();
    // Paints since the chart was made, and those drawn into the chart's own image first.
    int paints() const { return paints_; }
    int buffered_paints() const { return buffered_paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();

    Chart3D_Record r_;
    QImage buffer_;
    int paints_ = 0, buffered_paints_ = 0;
};

} // namespace qx::charts
