/*
 * Setters store their values in the record r_ and, unless a batch is on, rebuild the whole chart
 * from it; ending a batch rebuilds once for all that was set meanwhile. A rebuild drops the old
 * series and axes, makes new ones, gathers each axis' data range while the series are added, and
 * only then sets ranges and round ticks, which it writes back to the record. Pictures are rendered
 * from the same chart off screen, and printing hands on such a picture.
 */
#include "platform/qt_charts/chart2d.h"

#include "platform/qt_charts/page_picture.h"
#include "platform/qt_charts/round_ticks.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx::charts {

namespace {

constexpr int kTicksWanted = 5;

// The width of the bars of a bar series: 0.8 of the smallest gap between two distinct x values.
double bar_width(const std::vector<QPointF>& points) {
    // Points with a NaN or infinite coordinate are left out here as in redraw, so a bar that is
    // not drawn cannot narrow the others, and NaN never reaches the sort, which needs a strict
    // order.
    std::vector<double> xs;
    xs.reserve(points.size());
    for (const QPointF& p : points)
        if (std::isfinite(p.x()) && std::isfinite(p.y())) xs.push_back(p.x());
    std::sort(xs.begin(), xs.end());
    double gap = std::numeric_limits<double>::max();
    // Equal neighbours are skipped, or one repeated x would give bars of width 0. For x values 1,
    // 1, 3, 4 the gaps are 2 and 1, so the bars are 0.8 wide.
    for (std::size_t i = 1; i < xs.size(); ++i)
        if (xs[i] > xs[i - 1]) gap = std::min(gap, xs[i] - xs[i - 1]);
    return gap == std::numeric_limits<double>::max() ? 0.8 : 0.8 * gap;
}

// Scale values at the whole multiples of a round step within the axis' range, labelled with as many
// decimals as the step needs.
void set_round_ticks(QValueAxis& axis, double lo, double hi, std::vector<double>& ticks, double& step) {
    const Round_Ticks t = round_ticks(lo, hi, kTicksWanted);
    // Without usable ticks the axis keeps its own tick settings, and `ticks` and `step` stay as
    // the caller left them. The negated test also turns away a NaN step.
    if (t.values.empty() || !(t.step > 0)) return;
    ticks = t.values;
    step = t.step;
    // Dynamic ticks lie at the anchor plus multiples of the interval; a fixed tick count would
    // divide the range evenly and miss the round values.
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(t.values.front());
    axis.setTickInterval(t.step);
    // A step of 0.5 has the logarithm -0.3, floored to -1, so one decimal; a step of 20 gives -1,
    // raised to 0. The 1e-9 keeps a logarithm that rounding left just under a whole number from
    // adding a decimal.
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(t.step) + 1e-9)));
    axis.setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f"));
}

} // namespace

struct Chart2D::View {
    QChart* chart = nullptr;
    QChartView* view = nullptr;
    // A QPointer turns null when its series is destroyed elsewhere, so redraw cannot delete one
    // twice.
    std::vector<QPointer<QLineSeries>> bar_lines; // the outlines of the bar series drawn last
};

Chart2D::Chart2D(QWidget* parent) : QWidget(parent), view_(new View) {
    setObjectName(QStringLiteral("Chart2D"));
    view_->chart = new QChart;
    view_->view = new QChartView(view_->chart, this);
    view_->view->setRenderHint(QPainter::Antialiasing, false);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view_->view);
}

Chart2D::~Chart2D() {
    // Frees only the struct of pointers: the chart view is a child of this widget and Qt deletes
    // it, together with its chart, afterwards.
    delete view_;
}

void Chart2D::set_batch(bool on) {
    r_.batch = on;
    if (!on) redraw();
}

void Chart2D::set_header(const QString& text, const QString& font, int size) {
    r_.header_text = text;
    r_.header_font = font;
    r_.header_size = size;
    if (!r_.batch) redraw();
}

void Chart2D::set_axis_titles(const QString& x, const QString& y1, const QString& y2) {
    r_.x_title = x;
    r_.y1_title = y1;
    r_.y2_title = y2;
    if (!r_.batch) redraw();
}

void Chart2D::set_legend(bool on) {
    r_.legend = on;
    if (!r_.batch) redraw();
}

void Chart2D::set_x_axis_font(const QString& font, int size) {
    r_.x_font = font;
    r_.x_font_size = size;
    if (!r_.batch) redraw();
}

void Chart2D::set_legend_size(int size) {
    r_.legend_size = size;
    if (!r_.batch) redraw();
}

void Chart2D::set_x_max(double max) {
    // Stays in force for later series too; clear_series does not unset it.
    r_.x_max = max;
    if (!r_.batch) redraw();
}

void Chart2D::clear_series() {
    r_.series.clear();
    if (!r_.batch) redraw();
}

void Chart2D::add_series(const QString& name, int group, std::vector<QPointF> points) {
    // Any group other than 1 becomes 0, because redraw uses the group as an index into its axes
    // and ranges.
    r_.series.push_back({name, group == 1 ? 1 : 0, std::move(points)});
    if (!r_.batch) redraw();
}

void Chart2D::add_bar_series(const QString& name, std::vector<QPointF> points) {
    r_.series.push_back({name, 0, std::move(points), true});
    if (!r_.batch) redraw();
}

void Chart2D::redraw() {
    ++r_.redraws;
    QChart* c = view_->chart;
    c->removeAllSeries();
    // The areas went first, as they refer to these lines. The lines are children of the chart and
    // would pile up with each redraw if left.
    for (const QPointer<QLineSeries>& l : view_->bar_lines)
        delete l.data();
    view_->bar_lines.clear();
    // removeAxis hands the axis back to the caller, so it must be deleted here. The loop runs over
    // a returned list, not over the chart's own.
    for (QAbstractAxis* a : c->axes())
        c->removeAxis(a), delete a;
    c->setTitle(r_.header_text);
    QFont f(r_.header_font.isEmpty() ? font().family() : r_.header_font);
    if (r_.header_size > 0) f.setPointSize(r_.header_size);
    c->setTitleFont(f);
    c->legend()->setVisible(r_.legend);
    if (r_.legend_size > 0) {
        QFont lf = c->legend()->font();
        lf.setPointSize(r_.legend_size);
        c->legend()->setFont(lf);
    }

    auto* x = new QValueAxis;
    x->setTitleText(r_.x_title);
    if (!r_.x_font.isEmpty() || r_.x_font_size > 0) {
        QFont xf = x->labelsFont();
        if (!r_.x_font.isEmpty()) xf.setFamily(r_.x_font);
        if (r_.x_font_size > 0) xf.setPointSize(r_.x_font_size);
        x->setLabelsFont(xf);
    }
    c->addAxis(x, Qt::AlignBottom);
    QValueAxis* y[2] = {new QValueAxis, nullptr};
    y[0]->setTitleText(r_.y1_title);
    c->addAxis(y[0], Qt::AlignLeft);
    const bool right =
        std::any_of(r_.series.begin(), r_.series.end(), [](const auto& s) { return s.group == 1; });
    if (right) {
        y[1] = new QValueAxis;
        y[1]->setTitleText(r_.y2_title);
        c->addAxis(y[1], Qt::AlignRight);
    }
    // Rows are X, left and right axis, each with minimum and maximum. They start inverted, so a
    // row whose minimum is still above its maximum had no points.
    double range[3][2];
    for (auto& r : range)
        r[0] = std::numeric_limits<double>::max(), r[1] = std::numeric_limits<double>::lowest();
    for (const auto& s : r_.series) {
        if (s.bars) {
            // One outline through every bar (up, across, down to 0), filled down to a line at 0.
            const double half = bar_width(s.points) / 2;
            QList<QPointF> outline, base;
            outline.reserve(4 * static_cast<qsizetype>(s.points.size()));
            for (const QPointF& p : s.points) {
                if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
                const double l = p.x() - half, r = p.x() + half;
                outline << QPointF(l, 0) << QPointF(l, p.y()) << QPointF(r, p.y()) << QPointF(r, 0);
                base << QPointF(l, 0) << QPointF(r, 0);
                // The X axis leaves the rest of the gap beside the outer bars.
                range[0][0] = std::min(range[0][0], l - half / 4);
                range[0][1] = std::max(range[0][1], r + half / 4);
                range[1][0] = std::min({range[1][0], p.y(), 0.0});
                range[1][1] = std::max({range[1][1], p.y(), 0.0});
            }
            auto* upper = new QLineSeries(c);
            auto* lower = new QLineSeries(c);
            view_->bar_lines.emplace_back(upper);
            view_->bar_lines.emplace_back(lower);
            upper->replace(outline);
            lower->replace(base);
            auto* area = new QAreaSeries(upper, lower);
            area->setName(s.name);
            // Series and axis must both be in the chart before they can be attached to each other.
            c->addSeries(area);
            area->attachAxis(x);
            area->attachAxis(y[0]);
            continue;
        }
        auto* line = new QLineSeries;
        line->setName(s.name);
        line->setPointsVisible(false);
        line->setPointLabelsVisible(false);
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(s.points.size()));
        for (const QPointF& p : s.points) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
            points.append(p);
            range[0][0] = std::min(range[0][0], p.x());
            range[0][1] = std::max(range[0][1], p.x());
            range[1 + s.group][0] = std::min(range[1 + s.group][0], p.y());
            range[1 + s.group][1] = std::max(range[1 + s.group][1], p.y());
        }
        line->replace(points);
        c->addSeries(line);
        line->attachAxis(x);
        // Not null for group 1: the right axis was made because such a series exists.
        line->attachAxis(y[s.group]);
    }
    // The set maximum wins over the data, and the minimum is pulled down to it if needed. With x
    // from 2 to 8 and a maximum of 10 the axis runs from 2 to 10.
    if (r_.x_max) {
        range[0][1] = *r_.x_max;
        range[0][0] = std::min(range[0][0], *r_.x_max);
    }
    QValueAxis* axes[3] = {x, y[0], y[1]};
    for (int a = 0; a < 3; ++a) {
        // Cleared before the test below, so an axis without points does not keep the ticks of an
        // earlier drawing.
        r_.ticks[a].clear();
        r_.tick_steps[a] = 0;
        if (!axes[a] || range[a][0] > range[a][1]) continue;
        double lo = range[a][0], hi = range[a][1];
        // An axis needs some length: if all values are 5 it runs from 4 to 6.
        if (lo == hi) lo -= 1, hi += 1;
        axes[a]->setRange(lo, hi);
        set_round_ticks(*axes[a], lo, hi, r_.ticks[a], r_.tick_steps[a]);
    }
}

QImage Chart2D::picture() {
    const QSize size(std::max(width(), 320), std::max(height(), 240));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QChart* c = view_->chart;
    // The size on screen is put back at the end, so taking a picture does not disturb the window's
    // layout.
    const QSizeF kept = c->size();
    c->resize(size);
    QCoreApplication::sendPostedEvents(); // lays the chart out at that size
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    c->scene()->render(&p, QRectF(image.rect()), QRectF(c->pos(), QSizeF(size)));
    p.end();
    c->resize(kept);
    return image;
}

bool Chart2D::print() {
    // Counts attempts, including those that fail.
    ++r_.prints;
    return print_page_picture(picture());
}

} // namespace qx::charts
