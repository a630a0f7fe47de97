#pragma once
// The chart Chart3D of the spatial viewer's chart window: a surface or a 2-D projection of one
// section grid. It records every setting it is given (tests read the record) and draws the nearest
// Qt offers: a Q3DSurface in a window container for the surface, and its own painter for the
// projection (Mesh and Shaded both off, as at the start): ten equal colour bands from the grid's minimum to its
// maximum ("Zones"), contour lines at the band edges ("Contour") and a legend ("Legend").
// Settings are taken while batching is on and drawn once when it is switched off.

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QLabel;
class Q3DSurface;
class QSurface3DSeries;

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
enum Chart3D_Option { Mesh, Shaded, Contour, Zones, Solid, HiddenLines, XMesh, YMesh, Legend, DoubleBuffer,
                      ContouredFloor, ZonedFloor };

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
    // The projection of the grid drawn into an image of `size`.
    QImage projection_image(QSize size) const { return draw_projection(r_, size); }
    // The projection of a record's grid with its options (no window needed).
    static QImage draw_projection(const Chart3D_Record& r, QSize size);
    // What the window shows: the projection, or the surface rendered to an image.
    QImage picture();
    // Prints the picture on the run's printer without a dialog; false when printing failed.
    bool print();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void draw_surface();

    Chart3D_Record r_;
    QLabel* projection_view_;
    QWidget* surface_container_ = nullptr;
    Q3DSurface* graph_ = nullptr;
    QSurface3DSeries* series_ = nullptr;
};

} // namespace qx::charts
