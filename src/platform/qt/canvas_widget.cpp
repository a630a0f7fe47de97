/*
 * Draws into two images of the widget's size, a persistent picture (index 0) and a screen (index
 * 1), and paints the widget from one of them. Calls in user units pass through PixelMap to become
 * whole pixels, are then clipped, and reach the images through each_image, either by direct pixel
 * writes or by a QPainter kept open between calls. While screen_shared_ is set the persistent
 * picture serves as the screen too; the first drawing with persistent mode off splits them, and
 * clear() or refresh() joins them again. sync_size has to run before sizes are used, and open
 * painters have to end before an image is copied, replaced or handed out.
 */
#include "platform/qt/canvas_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace qx {

namespace {

// The lowest byte is red, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor packed(std::int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Pixel positions far outside the surface are held to a range the painter handles.
double held(double v) {
    // Only a NaN differs from itself. It becomes 0 here, since clamp would let it through and its
    // conversion to an integer is undefined.
    if (!(v == v)) return 0;
    return std::clamp(v, -1.0e6, 1.0e6);
}

// floor(held(v)), by a conversion to a whole number (exact within the held range).
double floor_held(double v) {
    v = held(v);
    const auto whole = static_cast<std::int64_t>(v);
    // The conversion cuts toward zero, which is one too high for negative fractions: -2.5 gives
    // -2, which is greater than -2.5, so 1 is taken off to reach -3. 2.5 stays at 2.
    return static_cast<double>(whole - (static_cast<double>(whole) > v ? 1 : 0));
}

} // namespace

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent) {
    // Tells Qt not to erase the widget before painting; paintEvent therefore has to cover the
    // whole exposed area, and it does so from an image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    persistent_ = QImage(1, 1, QImage::Format_RGB32);
    fill_background(persistent_);
    screen_ = persistent_.copy();
}

CanvasWidget::~CanvasWidget() {
    // A painter has to end while the image it paints on still exists.
    end_painters();
}

// Opens the painter on first use and leaves it open, which saves the set-up cost for long series
// of small drawings. Pen, brush and composition mode carry over from call to call, so each drawing
// sets the ones it relies on.
QPainter& CanvasWidget::painter(int which) {
    auto& p = painters_[which];
    if (!p) {
        p = std::make_unique<QPainter>(which == 0 ? &persistent_ : &screen_);
        p->setRenderHint(QPainter::Antialiasing, false);
    }
    return *p;
}

void CanvasWidget::end_painters() {
    for (auto& p : painters_)
        if (p) {
            p->end();
            p.reset();
        }
}

void CanvasWidget::fill_background(QImage& img) {
    // The picture lies unscaled at the top left; the colour shows wherever it does not reach.
    img.fill(packed(settings.back_color));
    if (!picture_.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, picture_);
    }
}

namespace {

// The user scale of a surface of w x h pixels.
struct PixelMap {
    // The sizes are copied when the map is built, so a map is good only until the scale or the
    // surface size changes.
    double w, h, left, top, width, height;
    PixelMap(const Canvas& c, int pw, int ph)
        : w(pw), h(ph), left(c.scale_left), top(c.scale_top), width(c.scale_width), height(c.scale_height) {}
    QPointF operator()(float x, float y) const {
        // A scale without extent maps everything to 0 instead of dividing by zero. A negative
        // extent turns the axis round: with top 10, height -10 and 100 pixels, y = 10 falls on 0
        // and y = 0 on 100.
        const double px = width != 0 ? (double(x) - left) * w / width : 0;
        const double py = height != 0 ? (double(y) - top) * h / height : 0;
        // The far edges of the scale fall on the last pixel, so the grid's outer frame shows.
        double cx = floor_held(px), cy = floor_held(py);
        // On 200 pixels for a scale from 0 to 10, x = 2.5 gives 50 and x = 10 gives 200, moved to
        // 199. Only that one position is moved; 201 and beyond stay outside, to be clipped later.
        if (cx == w) cx = w - 1;
        if (cy == h) cy = h - 1;
        return QPointF(cx, cy);
    }
};

// Joins pixel boxes of one colour as they come: boxes of the same rows that touch or overlap,
// then boxes of the same columns (a run of cells along a row, then the runs of the next rows).
class BoxJoiner {
public:
    using Box = CanvasWidget::PixelBox;
    // Holds a reference to the output, which has to outlive the joiner. The output is complete
    // only after finish().
    explicit BoxJoiner(std::vector<Box>& out) : out_(out) {}
    void add(int x1, int y1, int x2, int y2) {
        const Box b{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        if (!have_run_) {
            run_ = b;
            have_run_ = true;
        } else if (b.y1 == run_.y1 && b.y2 == run_.y2 && b.x1 <= run_.x2 + 1 && b.x2 >= run_.x1 - 1) {
            run_.x1 = std::min(run_.x1, b.x1);
            run_.x2 = std::max(run_.x2, b.x2);
        } else {
            end_run();
            run_ = b;
        }
    }
    void finish() {
        // The run goes first, as it may still extend the block. Without this call the last run and
        // the last block would be lost.
        if (have_run_) end_run();
        have_run_ = false;
        if (have_block_) out_.push_back(block_);
        have_block_ = false;
    }

private:
    // Moves the finished run into the block when both span the same columns and their rows touch
    // or overlap; otherwise the block is put out and the run starts a new one. Runs 0-7 on rows
    // 0-1 and on rows 2-3 end as one box on rows 0-3.
    void end_run() {
        if (have_block_ && run_.x1 == block_.x1 && run_.x2 == block_.x2 && run_.y1 <= block_.y2 + 1 &&
            run_.y2 >= block_.y1 - 1) {
            block_.y1 = std::min(block_.y1, run_.y1);
            block_.y2 = std::max(block_.y2, run_.y2);
            return;
        }
        if (have_block_) out_.push_back(block_);
        block_ = run_;
        have_block_ = true;
    }
    std::vector<Box>& out_;
    Box run_{}, block_{};
    bool have_run_ = false, have_block_ = false;
};

} // namespace

QPointF CanvasWidget::to_pixel(float x, float y) {
    // Brings the images to the widget's present size first, so the pixel found fits the images
    // about to be drawn on.
    sync_size();
    return PixelMap(*this, screen_.width(), screen_.height())(x, y);
}

// The screen as its own image: until something is drawn outside the persistent picture, the
// screen is the persistent picture itself.
void CanvasWidget::unshare_screen() {
    if (!screen_shared_) return;
    // The assignment below replaces the image a screen painter would be working on.
    end_painters();
    screen_ = persistent_.copy();
    screen_shared_ = false;
}

// Runs `f` on each image the drawing goes to: the persistent picture (and the screen when it has
// drawing of its own) while the persistent mode is on, the screen only while it is off.
template <class F> void CanvasWidget::each_image(F&& f) {
    // Has to come before the two tests: with persistent mode off and the screen still shared,
    // neither of them would hold and the drawing would go nowhere.
    if (!settings.persistent) unshare_screen();
    if (settings.persistent) f(0);
    if (!screen_shared_) f(1);
    update();
}

// Runs `f` with a painter set up from the settings on each image the drawing goes to.
template <class F> void CanvasWidget::draw(F&& f) {
    each_image([&](int which) {
        QPainter& p = painter(which);
        // Mode 6 inverts what is already there, whatever the pen colour; every other mode simply
        // paints over. The mode is compared first because the painter keeps it from the last
        // drawing.
        const auto mode = settings.draw_mode == 6 ? QPainter::RasterOp_NotDestination
                                                  : QPainter::CompositionMode_SourceOver;
        if (p.compositionMode() != mode) p.setCompositionMode(mode);
        f(p);
    });
}

// The pixels of an image for writing while its painter may be active (the raster painter writes
// straight into them; a shared image is detached with its painter ended first).
QRgb* CanvasWidget::pixels(int which) {
    QImage& img = which == 0 ? persistent_ : screen_;
    // bits() gives a shared image its own copy of the data, and a painter still open would go on
    // writing into the old one. An unshared image keeps its painter.
    if (!img.isDetached() && painters_[which]) {
        painters_[which]->end();
        painters_[which].reset();
    }
    return reinterpret_cast<QRgb*>(img.bits());
}

// A solid line of one pixel's width along a row or a column, written straight into the images.
bool CanvasWidget::straight_line(QPoint a, QPoint b, std::int32_t color) {
    // False hands the line back to the caller for the painter: slanted, wide and dashed lines are
    // not done here. True means finished, also for a line that lies wholly off the surface.
    if ((a.x() != b.x() && a.y() != b.y()) || settings.draw_width > 1 || settings.draw_style != 0)
        return false;
    const int w = persistent_.width(), h = persistent_.height();
    int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    // Has to precede the clipping, which then leaves at least one pixel in each direction, so
    // count below is never less than 1.
    if (x2 < 0 || y2 < 0 || x1 >= w || y1 >= h) return true;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, w - 1);
    y2 = std::min(y2, h - 1);
    const bool invert = settings.draw_mode == 6;
    const QRgb value = packed(color).rgb();
    each_image([&](int which) {
        QRgb* bits = pixels(which);
        const int stride = (which == 0 ? persistent_ : screen_).bytesPerLine() / 4;
        // A column is walked by whole image rows, a row by single pixels. From (3,5) to (3,9) the
        // step is stride and the count 5, as both ends are included.
        const int step = x1 == x2 ? stride : 1;
        const int count = x1 == x2 ? y2 - y1 + 1 : x2 - x1 + 1;
        QRgb* p = bits + y1 * stride + x1;
        // Inverting flips the top byte too, so it is set again to keep the pixel in the 0xFFRRGGBB
        // form of RGB32. Drawing the same line twice restores the old colours.
        if (invert) {
            for (int i = 0; i < count; ++i, p += step)
                *p = ~*p | 0xFF000000u;
        } else if (step == 1) {
            std::fill_n(p, count, value);
        } else {
            for (int i = 0; i < count; ++i, p += step)
                *p = value;
        }
    });
    return true;
}

namespace {
QPen pen_for(const Canvas::Settings& s, std::int32_t color) {
    QPen pen(packed(color));
    pen.setWidth(std::max(1, s.draw_width));
    // A cosmetic pen has its width in pixels, whatever transformation the painter has.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Dash patterns apply to thin lines only; a pen wider than one pixel is solid for styles 1 to
    // 4. Style 5 below removes the line at any width.
    if (s.draw_width <= 1) {
        if (s.draw_style == 1) pen.setStyle(Qt::DashLine);
        if (s.draw_style == 2) pen.setStyle(Qt::DotLine);
        if (s.draw_style == 3) pen.setStyle(Qt::DashDotLine);
        if (s.draw_style == 4) pen.setStyle(Qt::DashDotDotLine);
    }
    if (s.draw_style == 5) pen.setStyle(Qt::NoPen);
    return pen;
}
} // namespace

// A filled box, both corners included, written straight into the images.
void CanvasWidget::fill_pixels(QPoint a, QPoint b, std::int32_t color) {
    const int w = persistent_.width(), h = persistent_.height();
    const int x1 = std::max(std::min(a.x(), b.x()), 0), x2 = std::min(std::max(a.x(), b.x()), w - 1);
    const int y1 = std::max(std::min(a.y(), b.y()), 0), y2 = std::min(std::max(a.y(), b.y()), h - 1);
    // A box with nothing on the surface returns before each_image, so it neither splits the screen
    // from the persistent picture nor asks for a repaint.
    if (x1 > x2 || y1 > y2) return;
    const bool invert = settings.draw_mode == 6;
    const QRgb value = packed(color).rgb();
    each_image([&](int which) {
        QRgb* bits = pixels(which);
        const int stride = (which == 0 ? persistent_ : screen_).bytesPerLine() / 4;
        for (int y = y1; y <= y2; ++y) {
            QRgb* p = bits + y * stride + x1;
            if (invert) {
                for (int x = x1; x <= x2; ++x, ++p)
                    *p = ~*p | 0xFF000000u;
            } else {
                std::fill_n(p, x2 - x1 + 1, value);
            }
        }
    });
}

// Expects each box with its corners in ascending order, as BoxJoiner puts them out. It always
// overwrites and takes no notice of draw_mode, so its callers deal with inverting first.
void CanvasWidget::fill_rects(const std::vector<PixelBox>& rects, std::int32_t color) {
    const int w = persistent_.width(), h = persistent_.height();
    const QRgb value = packed(color).rgb();
    bool any = false;
    for (const PixelBox& r : rects)
        any = any || (r.x2 >= 0 && r.y2 >= 0 && r.x1 < w && r.y1 < h);
    // With every box off the surface the images stay shared and no repaint is requested.
    if (!any) return;
    each_image([&](int which) {
        QRgb* bits = pixels(which);
        const int stride = (which == 0 ? persistent_ : screen_).bytesPerLine() / 4;
        for (const PixelBox& r : rects) {
            const int x1 = std::max(r.x1, 0), x2 = std::min(r.x2, w - 1);
            const int y1 = std::max(r.y1, 0), y2 = std::min(r.y2, h - 1);
            if (x1 > x2 || y1 > y2) continue;
            for (int y = y1; y <= y2; ++y)
                std::fill_n(bits + std::size_t(y) * stride + x1, x2 - x1 + 1, value);
        }
    });
}

// Rows are filled span by span after joining the spans of each row; a column's pixels are set
// only in rows that a row span does not already cover whole, band by band of rows so that the
// pixels written lie close together.
void CanvasWidget::fill_spans(std::vector<Span>& rows, std::vector<Span>& columns, std::int32_t color) {
    const int w = persistent_.width(), h = persistent_.height();
    // Drops spans off the surface and trims the rest, packing the kept ones at the front of the
    // same vector. For rows, at is y and from to to are x; for columns it is the other way round,
    // hence the swapped sizes in the two calls.
    auto clipped = [](std::vector<Span>& spans, int along, int across) {
        std::size_t n = 0;
        for (Span s : spans) {
            if (s.at < 0 || s.at >= across || s.to < 0 || s.from >= along) continue;
            s.from = std::max(s.from, 0);
            s.to = std::min(s.to, along - 1);
            spans[n++] = s;
        }
        spans.resize(n);
    };
    clipped(rows, w, h);
    clipped(columns, h, w);
    if (rows.empty() && columns.empty()) return;
    std::sort(rows.begin(), rows.end(),
              [](const Span& a, const Span& b) { return a.at != b.at ? a.at < b.at : a.from < b.from; });
    // Join the spans of each row; note the rows covered whole.
    std::vector<unsigned char> whole(static_cast<std::size_t>(h), 0);
    std::size_t n = 0;
    for (const Span& s : rows) {
        // The sort makes it enough to look at the last joined span. On one row 0-3, 4-9 and 12-15
        // become 0-9 and 12-15. n never passes the span being read, so joining in place is sound.
        if (n > 0 && rows[n - 1].at == s.at && s.from <= rows[n - 1].to + 1) {
            rows[n - 1].to = std::max(rows[n - 1].to, s.to);
        } else {
            rows[n++] = s;
        }
    }
    rows.resize(n);
    for (const Span& s : rows)
        if (s.from == 0 && s.to == w - 1) whole[s.at] = 1;
    constexpr int kBand = 16;
    // Rounded up, so a last partial band counts: 40 rows make 3 bands, the third with rows 32 to
    // 39.
    const int bands = (h + kBand - 1) / kBand;
    std::vector<unsigned char> band_whole(static_cast<std::size_t>(bands), 1);
    // Bands start out as covered, and one row that is not covered whole is enough to clear the
    // mark. Columns need no work in a band that keeps it.
    for (int y = 0; y < h; ++y)
        if (!whole[y]) band_whole[y / kBand] = 0;
    // The column spans of each band that is not covered whole, by a count and a placement pass.
    std::vector<int> first(static_cast<std::size_t>(bands) + 1, 0);
    // A span is counted in each band it crosses, one place further on than its band, so that the
    // running sum turns counts into start positions: counts 2, 0, 3 become first = 0, 2, 2, 5.
    for (const Span& s : columns)
        for (int b = s.from / kBand; b <= s.to / kBand; ++b)
            if (!band_whole[b]) ++first[b + 1];
    for (int b = 0; b < bands; ++b)
        first[b + 1] += first[b];
    std::vector<int> in_band(static_cast<std::size_t>(first[bands]));
    // A moving copy of the start positions: the placement pass advances it, while first keeps the
    // bounds that the drawing loop needs.
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int i = 0; i < int(columns.size()); ++i)
        for (int b = columns[i].from / kBand; b <= columns[i].to / kBand; ++b)
            if (!band_whole[b]) in_band[next[b]++] = i;
    const QRgb value = packed(color).rgb();
    each_image([&](int which) {
        QRgb* bits = pixels(which);
        const std::size_t stride = std::size_t((which == 0 ? persistent_ : screen_).bytesPerLine() / 4);
        for (const Span& s : rows)
            std::fill_n(bits + std::size_t(s.at) * stride + s.from, s.to - s.from + 1, value);
        for (int b = 0; b < bands; ++b) {
            const int top = b * kBand, bottom = std::min(h, top + kBand) - 1;
            for (int k = first[b]; k < first[b + 1]; ++k) {
                const Span& s = columns[in_band[k]];
                // A column listed in several bands is cut to the rows of the present one: rows 10
                // to 40 are drawn as 10-15, 16-31 and 32-40.
                const int y2 = std::min(s.to, bottom);
                for (int y = std::max(s.from, top); y <= y2; ++y)
                    if (!whole[y]) bits[std::size_t(y) * stride + s.at] = value;
            }
        }
    });
}

void CanvasWidget::fill_boxes(std::span<const Rect> boxes, std::int32_t color) {
    if (boxes.empty()) return;
    // Inverting depends on how often a pixel is touched, and joining would touch the shared edges
    // once instead of once for each box. The same holds for the other batch calls that hand mode 6
    // to Canvas.
    if (settings.draw_mode == 6) {
        Canvas::fill_boxes(boxes, color);
        return;
    }
    sync_size();
    const PixelMap map(*this, screen_.width(), screen_.height());
    std::vector<PixelBox> rects;
    BoxJoiner joiner(rects);
    // Cells share their edges: each edge is turned into a pixel once, kept by the bits of its value
    // (a row's top and bottom, and the columns in a table).
    constexpr std::uint32_t kSlots = 4096;
    std::vector<std::uint32_t> keys(kSlots);
    // The smallest int marks an empty slot. It cannot be a real pixel, since PixelMap holds
    // positions to about a million either way.
    std::vector<int> values(kSlots, std::numeric_limits<int>::min());
    auto columns = [&](float x) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
        // The product's top 12 bits pick one of the 4096 slots, so kSlots and the shift have to
        // change together. Two edges that meet in a slot replace each other, which costs a new
        // calculation but never gives a wrong pixel.
        const std::uint32_t slot = (bits * 2654435761u) >> 20;
        if (values[slot] == std::numeric_limits<int>::min() || keys[slot] != bits) {
            keys[slot] = bits;
            values[slot] = map(x, 0).toPoint().x();
        }
        return values[slot];
    };
    float y1 = 0, y2 = 0;
    int row1 = 0, row2 = 0;
    bool rows_known = false;
    for (const Rect& b : boxes) {
        // Boxes that follow each other in one grid row have the same y1 and y2, so their rows are
        // worked out once for the whole run.
        if (!rows_known || b.y1 != y1 || b.y2 != y2) {
            y1 = b.y1;
            y2 = b.y2;
            row1 = map(0, y1).toPoint().y();
            row2 = map(0, y2).toPoint().y();
            rows_known = !(y1 != y1 || y2 != y2); // a NaN never equals itself
        }
        joiner.add(columns(b.x1), row1, columns(b.x2), row2);
    }
    // Puts the last run and block into rects, which have to be complete before they are filled.
    joiner.finish();
    fill_rects(rects, color);
    // The current point ends at the last box's second corner in user units, as if the boxes had
    // been drawn singly by box().
    current_x = boxes.back().x2;
    current_y = boxes.back().y2;
}

void CanvasWidget::fill_pixel_runs(std::span<const PixelRun> runs, std::int32_t color) {
    if (runs.empty()) return;
    if (settings.draw_mode == 6) {
        Canvas::fill_pixel_runs(runs, color);
        return;
    }
    sync_size();
    const int w = persistent_.width(), h = persistent_.height();
    const QRgb value = packed(color).rgb();
    each_image([&](int which) {
        QRgb* bits = pixels(which);
        const int stride = (which == 0 ? persistent_ : screen_).bytesPerLine() / 4;
        for (const PixelRun& r : runs) {
            // Both ends of a run belong to it. A run with x1 beyond x2, from the start or after
            // clipping, is skipped.
            const int x1 = std::max(r.x1, 0), x2 = std::min(r.x2, w - 1);
            if (r.y < 0 || r.y >= h || x1 > x2) continue;
            std::fill_n(bits + std::size_t(r.y) * stride + x1, x2 - x1 + 1, value);
        }
    });
    // Half a pixel is added to land on the pixel's centre in user units: column 49 of 100 on a
    // scale from 0 to 10 gives 4.95, which maps back to column 49.
    current_x = scale_left + (runs.back().x2 + 0.5f) * scale_width / w;
    current_y = scale_top + (runs.back().y + 0.5f) * scale_height / h;
}

void CanvasWidget::lines_with_ends(std::span<const Rect> lines, std::int32_t color) {
    if (lines.empty()) return;
    // Joined spans can stand only for solid lines of one pixel drawn over the background; in mode
    // 6 a crossing would have to be inverted once for each line.
    if (settings.draw_mode == 6 || settings.draw_style != 0 || settings.draw_width > 1) {
        Canvas::lines_with_ends(lines, color);
        return;
    }
    sync_size();
    const PixelMap map(*this, screen_.width(), screen_.height());
    std::vector<Span> rows, columns;
    std::vector<QLineF> slanted;
    for (const Rect& l : lines) {
        const QPointF a = map(l.x1, l.y1), b = map(l.x2, l.y2);
        const QPoint pa = a.toPoint(), pb = b.toPoint();
        // A line that falls on a single pixel also lands here, as a row span of length one.
        if (pa.y() == pb.y()) {
            rows.push_back({pa.y(), std::min(pa.x(), pb.x()), std::max(pa.x(), pb.x())});
        } else if (pa.x() == pb.x()) {
            columns.push_back({pa.x(), std::min(pa.y(), pb.y()), std::max(pa.y(), pb.y())});
        } else {
            slanted.emplace_back(a, b);
            // The end points, set after the line.
            rows.push_back({pa.y(), pa.x(), pa.x()});
            rows.push_back({pb.y(), pb.x(), pb.x()});
        }
    }
    if (!slanted.empty()) {
        draw([&](QPainter& p) {
            p.setPen(pen_for(settings, color));
            p.setBrush(Qt::NoBrush);
            p.drawLines(slanted.data(), int(slanted.size()));
        });
    }
    // Comes after the painter, so the end pixels of slanted lines are set whether or not the
    // painter included them.
    fill_spans(rows, columns, color);
    current_x = lines.back().x2;
    current_y = lines.back().y2;
}

void CanvasWidget::fill_quads(std::span<const Quad> quads, std::int32_t color) {
    if (quads.empty()) return;
    if (settings.draw_mode == 6) {
        Canvas::fill_quads(quads, color);
        return;
    }
    sync_size();
    const int w = persistent_.width(), h = persistent_.height();
    std::vector<PixelBox> rects;
    BoxJoiner joiner(rects);
    // Pointers into the caller's quads, used only before this call returns.
    std::vector<const Quad*> shapes;
    for (const Quad& q : quads) {
        const auto [x_lo, x_hi] = std::minmax_element(q.xs, q.xs + 4);
        const auto [y_lo, y_hi] = std::minmax_element(q.ys, q.ys + 4);
        if (*x_hi < 0 || *y_hi < 0 || *x_lo >= w || *y_lo >= h) continue;
        // An extent of at most 1 means no more than 2 x 2 pixels, which a plain box can fill.
        // Style 5 is left out because a polygon without its outline covers other pixels than the
        // full box.
        if (*x_hi - *x_lo <= 1 && *y_hi - *y_lo <= 1 && settings.draw_style != 5)
            joiner.add(*x_lo, *y_lo, *x_hi, *y_hi);
        else
            shapes.push_back(&q);
    }
    joiner.finish();
    // Small quads are filled before the larger shapes, out of their given order; with one colour
    // for all of them the order does not show.
    fill_rects(rects, color);
    if (!shapes.empty()) {
        draw([&](QPainter& p) {
            p.setPen(pen_for(settings, color));
            p.setBrush(QBrush(packed(color)));
            QPoint corners[4];
            for (const Quad* q : shapes) {
                for (int i = 0; i < 4; ++i)
                    corners[i] = QPoint(q->xs[i], q->ys[i]);
                p.drawPolygon(corners, 4, Qt::WindingFill);
            }
        });
    }
}

void CanvasWidget::clear() {
    sync_size();
    // fill_background may open a painter of its own on the image, and an image takes only one at a
    // time.
    end_painters();
    // With persistent mode off the persistent picture is left alone, and clearing only drops what
    // was drawn on the screen over it.
    if (settings.persistent) fill_background(persistent_);
    screen_shared_ = true;
    current_x = scale_left;
    current_y = scale_top;
    update();
}

void CanvasWidget::refresh() {
    end_painters();
    // Drops the drawing made with persistent mode off. The old screen image is not touched;
    // unshare_screen replaces it when it is next needed.
    screen_shared_ = true;
    update();
}

void CanvasWidget::line(float x1, float y1, float x2, float y2, std::int32_t color) {
    const QPointF a = to_pixel(x1, y1), b = to_pixel(x2, y2);
    // Rows and columns are written directly; the painter gets what straight_line turns down.
    if (!straight_line(a.toPoint(), b.toPoint(), color)) {
        draw([&](QPainter& p) {
            p.setPen(pen_for(settings, color));
            p.setBrush(Qt::NoBrush);
            p.drawLine(a, b);
        });
    }
    current_x = x2;
    current_y = y2;
}

void CanvasWidget::box(float x1, float y1, float x2, float y2, std::int32_t color, bool filled) {
    const QPointF a = to_pixel(x1, y1), b = to_pixel(x2, y2);
    if (filled) {
        // A filled box takes the given colour for its whole area and ignores fill_style and
        // fill_color, which matter only for the outlined box below.
        fill_pixels(a.toPoint(), b.toPoint(), color);
        current_x = x2;
        current_y = y2;
        return;
    }
    // Puts the corners in order, since the two points may be given either way round.
    const QRectF r = QRectF(a, b).normalized();
    draw([&](QPainter& p) {
        p.setPen(pen_for(settings, color));
        p.setBrush(settings.fill_style == 0 ? QBrush(packed(settings.fill_color)) : QBrush(Qt::NoBrush));
        p.drawRect(r);
    });
    current_x = x2;
    current_y = y2;
}

void CanvasWidget::point(float x, float y, std::int32_t color) {
    const QPointF a = to_pixel(x, y);
    const int px = int(a.x()), py = int(a.y());
    // A point off the surface draws nothing but still becomes the current point.
    if (px >= 0 && py >= 0 && px < persistent_.width() && py < persistent_.height()) {
        const QRgb value = packed(color).rgb();
        each_image([&](int which) {
            const int stride = (which == 0 ? persistent_ : screen_).bytesPerLine() / 4;
            QRgb& p = pixels(which)[py * stride + px];
            p = settings.draw_mode == 6 ? (~p | 0xFF000000u) : value;
        });
    }
    current_x = x;
    current_y = y;
}

void CanvasWidget::circle(float x, float y, float r, std::int32_t color) {
    const QPointF c = to_pixel(x, y);
    // The radius is measured on the horizontal scale alone, so the circle stays round when the two
    // scales differ: r = 2 on a width of 10 over 200 pixels gives 40. The absolute value allows
    // for a reversed scale.
    const double rp = scale_width != 0 ? std::abs(double(r) * screen_.width() / scale_width) : 0;
    const double rr = std::floor(held(rp));
    draw([&](QPainter& p) {
        p.setPen(pen_for(settings, color));
        p.setBrush(settings.fill_style == 0 ? QBrush(packed(settings.fill_color)) : QBrush(Qt::NoBrush));
        p.drawEllipse(c, rr, rr);
    });
    current_x = x;
    current_y = y;
}

void CanvasWidget::arc(float x, float y, float r, float start, float end, std::int32_t color) {
    const QPointF c = to_pixel(x, y);
    const double rp = scale_width != 0 ? std::abs(double(r) * screen_.width() / scale_width) : 0;
    const double rr = std::floor(held(rp));
    // Qt takes arc angles in sixteenths of a degree, while start and end come in radians: a
    // quarter turn becomes 90 * 16 = 1440.
    const double to16 = 180.0 / std::numbers::pi * 16.0;
    double span = double(end) - start;
    // An arc that passes the zero angle has its end below its start; a full turn is added. From
    // 270 to 90 degrees the span is -180 and becomes 180.
    if (span < 0) span += 2 * std::numbers::pi;
    draw([&](QPainter& p) {
        p.setPen(pen_for(settings, color));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr), int(std::lround(start * to16)),
                  int(std::lround(span * to16)));
    });
    current_x = x;
    current_y = y;
}

void CanvasWidget::polygon(const int* xs, const int* ys, int count) {
    if (count < 2) return;
    // The corners are pixels already, so no PixelMap is used, but the images still have to match
    // the widget before the bounds are tested. The current point is not moved.
    sync_size();
    // A polygon off the surface is passed over; one of a pixel or two (a cell of a dense grid) is
    // filled straight into the images.
    const auto [x_lo, x_hi] = std::minmax_element(xs, xs + count);
    const auto [y_lo, y_hi] = std::minmax_element(ys, ys + count);
    if (*x_hi < 0 || *y_hi < 0 || *x_lo >= persistent_.width() || *y_lo >= persistent_.height()) return;
    if (*x_hi - *x_lo <= 1 && *y_hi - *y_lo <= 1 && settings.draw_style != 5) {
        fill_pixels(QPoint(*x_lo, *y_lo), QPoint(*x_hi, *y_hi), settings.fill_color);
        return;
    }
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(xs[i], ys[i]);
    draw([&](QPainter& p) {
        p.setPen(pen_for(settings, settings.fore_color));
        p.setBrush(QBrush(packed(settings.fill_color)));
        // The winding rule also fills areas where the outline crosses itself.
        p.drawPolygon(poly, Qt::WindingFill);
    });
}

void CanvasWidget::set_picture(const QImage& picture) {
    // Nothing is redrawn here: the picture appears when fill_background next runs, on a clear() in
    // persistent mode or on a change of size.
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
}

const QImage& CanvasWidget::persistent_image() {
    sync_size();
    // Ends open painters so that the caller gets a finished image. The reference is to the member
    // itself, so later drawing changes what it shows.
    end_painters();
    return persistent_;
}

const QImage& CanvasWidget::screen_image() {
    sync_size();
    end_painters();
    return screen_shared_ ? persistent_ : screen_;
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
    sync_size();
    end_painters();
    QPainter p(this);
    // Copies just the exposed rectangle, pixel for pixel; source and target coincide because
    // sync_size has matched the sizes.
    p.drawImage(e->rect(), screen_shared_ ? persistent_ : screen_, e->rect());
}

void CanvasWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    sync_size();
}

void CanvasWidget::sync_size() {
    // At least one pixel each way, because a QImage without extent is null and cannot be drawn on.
    const QSize size(std::max(1, width()), std::max(1, height()));
    // Testing one image is enough, as both are replaced together in the loop below. They have to
    // stay equal in size: positions use the screen's size and clipping the persistent picture's.
    if (size == screen_.size()) return;
    end_painters();
    for (QImage* img : {&persistent_, &screen_}) {
        QImage next(size, QImage::Format_RGB32);
        fill_background(next);
        QPainter p(&next);
        // The old drawing keeps its pixels at the top left, unscaled. Growth shows background, and
        // what no longer fits is lost.
        p.drawImage(0, 0, *img);
        // The painter has to let go of next before the image is moved into the member.
        p.end();
        *img = std::move(next);
    }
}

} // namespace qx
