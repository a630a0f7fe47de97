#pragma once
// The chart Chart2D of the temporal chart: line series over one X axis, each on a left (group 0)
// or a right (group 1) value axis, with a header, axis titles and a legend. It records every setting
// it is given (tests read the record). Drawing is held while a chart is being built (batch on) and
// done once when the batch ends. Each series is set in one call, as one point list, without point
// markers or labels.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace qx::charts {

struct Chart2D_Series {
    QString name;
    int group = 0; // 0 the left value axis, 1 the right one
    std::vector<QPointF> points;
    bool bars = false; // drawn as bars from 0 to each point's y
};

struct Chart2D_Record {
    bool batch = false;
    int redraws = 0;
    QString header_text, header_font;
    int header_size = 0;
    QString x_title, y1_title, y2_title;
    std::optional<double> x_max; // the X axis' maximum; unset: the largest X value drawn
    bool legend = true;
    QString x_font; // the X axis labels' font and size (0: the chart's own)
    int x_font_size = 0;
    int legend_size = 0; // the legend's type size (0: the chart's own)
    std::vector<Chart2D_Series> series;
    int prints = 0;
    // The scale values of the X, the left and the right value axis as last drawn: round values,
    // each a whole multiple of its axis' step (empty for an axis not drawn).
    std::vector<double> ticks[3];
    double tick_steps[3] = {0, 0, 0};
};

class Chart2D : public QWidget {
    Q_OBJECT
public:
    explicit Chart2D(QWidget* parent = nullptr);
    ~Chart2D() override;

    const Chart2D_Record& record() const { return r_; }

    // Holds drawing while on; switching it off draws what was set.
    void set_batch(bool on);
    void set_header(const QString& text, const QString& font, int size);
    void set_axis_titles(const QString& x, const QString& y1, const QString& y2);
    void set_legend(bool on);
    void set_x_axis_font(const QString& font, int size);
    void set_legend_size(int size);
    // The X axis ends at `max` (its minimum stays the smallest X value drawn).
    void set_x_max(double max);
    // Removes every series.
    void clear_series();
    // Adds a series with all its points.
    void add_series(const QString& name, int group, std::vector<QPointF> points);
    // Adds a series on the left value axis whose points are drawn as filled bars from 0 up (or
    // down) to their y, centred on their x, all of one width: 0.8 of the smallest gap between two
    // distinct x values (0.8 with fewer than two). The value axes then take in 0.
    void add_bar_series(const QString& name, std::vector<QPointF> points);

    // The chart as a picture of the widget's size (at least 320 x 240).
    QImage picture();
    // Prints the picture on the run's printer without a dialog; false when printing failed.
    bool print();

private:
    void redraw();

    Chart2D_Record r_;
    struct View;
    View* view_ = nullptr;
};

} // namespace qx::charts
