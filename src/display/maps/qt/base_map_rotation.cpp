// The base map under a rotated grid in the local view: the picture is cut around the grid, made
// square in model units, turned against the grid's angle and cut to the grid's rectangle.

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/maps/qt/base_map.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <vector>

namespace qx::display {

namespace {

using core::state;

constexpr int kStatusRow = 0;

std::int16_t R(double v) {
    return to_int16(v);
}

// Nearest integer, halves to even (the processor's rounding mode).
inline int nearest(double v) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return static_cast<int>(std::nearbyint(v));
#endif
}

// Turns the source into the target's square of half-width r around (xt, yt). The target's pixel
// (j, i) from the centre lies in the direction phi = atan(i / j) (pi / 2 for j = 0) at the
// whole-pixel radius rho; turned by the angle (cos and sin of phi + angle by the sum rules) it
// reads the source at the offset (dx, dy) from the source's centre. Each offset serves the four
// quarters of the square. Reads outside the source give nothing (that target pixel is not
// written); writes outside the target are dropped. The square goes in tiles so that reads and
// writes stay near each other; the meter moves once a row of tiles is done.
void turn_square(const QRgb* src, qsizetype src_stride, int sw, int sh, QRgb* dst, qsizetype dst_stride, int tw,
                 int th, int xs, int ys, int xt, int yt, int r, double ca, double sa) {
    constexpr int kTile = 32;
    if (r < 0) return;
    const unsigned usw = unsigned(sw), ush = unsigned(sh), utw = unsigned(tw), uth = unsigned(th);
    // n * cos, n * sin and n * n for n = 0 .. r, and one more for reading in pairs.
    const std::size_t count = std::size_t(r) + 2;
    std::vector<double> nc(count), ns(count), nn(count);
    for (std::size_t n = 0; n < count; ++n) {
        nc[n] = int(n) * ca;
        ns[n] = int(n) * sa;
        nn[n] = double(n) * double(n);
    }
    const QRgb* const centre = src + qsizetype(ys) * src_stride + xs;
    auto copy = [=](int sx, int sy, int tx, int ty) {
        if (unsigned(sx) < usw && unsigned(sy) < ush && unsigned(tx) < utw && unsigned(ty) < uth)
            dst[qsizetype(ty) * dst_stride + tx] = src[qsizetype(sy) * src_stride + sx];
    };
    // The radius's factor nearest(rho) / rho depends on j * j + i * i alone: worked out once for the
    // tile of rows a and columns b, it serves the tile of rows b and columns a too. kk[j - a0][i - b0];
    // the spare row and columns take the reads in pairs past a tile's end.
    alignas(16) double kk[kTile + 1][kTile + 2] = {};
    // The offsets of one row of a tile (i from i0).
    alignas(16) int ox[kTile + 2], oy[kTile + 2];
    // The tile of rows j0..j1 and columns i0..i1; `mirrored` when its factors are kk[i - i0][j - j0].
    auto tile = [&](int j0, int j1, int i0, int i1, bool mirrored) {
        // A tile whose reads and writes all fall inside both pictures goes without the checks: no
        // offset is longer than the whole-pixel radius of the tile's far corner.
        const int reach = int(std::ceil(std::sqrt(double(j1) * j1 + double(i1) * i1))) + 1;
        const int far = std::max(i1, j1);
        const bool target_inside = xt - far >= 0 && xt + far < tw && yt - far >= 0 && yt + far < th;
        const bool inside =
            target_inside && xs - reach >= 0 && xs + reach < sw && ys - reach >= 0 && ys + reach < sh;
        for (int j = j0; j <= j1; ++j) {
#if defined(__SSE2__)
            // Two at a time, each step the same rounded operation as one at a time.
            const __m128d jc = _mm_set1_pd(nc[std::size_t(j)]), js = _mm_set1_pd(ns[std::size_t(j)]);
            for (int i = i0; i <= i1; i += 2) {
                const __m128d k = mirrored ? _mm_set_pd(kk[i + 1 - i0][j - j0], kk[i - i0][j - j0])
                                           : _mm_load_pd(&kk[j - j0][i - i0]);
                const __m128i dx = _mm_cvtpd_epi32(_mm_mul_pd(k, _mm_sub_pd(jc, _mm_loadu_pd(&ns[std::size_t(i)]))));
                const __m128i dy = _mm_cvtpd_epi32(_mm_mul_pd(k, _mm_add_pd(_mm_loadu_pd(&nc[std::size_t(i)]), js)));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(ox + (i - i0)), dx);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(oy + (i - i0)), dy);
            }
#else
            for (int i = i0; i <= i1; ++i) {
                const double k = mirrored ? kk[i - i0][j - j0] : kk[j - j0][i - i0];
                ox[i - i0] = nearest(k * (nc[std::size_t(j)] - ns[std::size_t(i)]));
                oy[i - i0] = nearest(k * (nc[std::size_t(i)] + ns[std::size_t(j)]));
            }
#endif
            // The centre has no direction.
            if (j == 0 && i0 == 0) ox[0] = oy[0] = 0;
            // The four target pixels and their source pixels by stride from the centres.
            QRgb* t1 = dst + qsizetype(yt + i0) * dst_stride + (xt + j); // (xt + j, yt + i)
            QRgb* t2 = dst + qsizetype(yt - i0) * dst_stride + (xt - j); // (xt - j, yt - i)
            QRgb* t3 = dst + qsizetype(yt - j) * dst_stride + (xt + i0); // (xt + i, yt - j)
            QRgb* t4 = dst + qsizetype(yt + j) * dst_stride + (xt - i0); // (xt - i, yt + j)
            if (inside) {
                for (int n = 0; n <= i1 - i0; ++n) {
                    const qsizetype dx = ox[n], dy = oy[n];
                    t1[n * dst_stride] = centre[dy * src_stride + dx];
                    t2[-n * dst_stride] = centre[-dy * src_stride - dx];
                    t3[n] = centre[-dx * src_stride + dy];
                    t4[-n] = centre[dx * src_stride - dy];
                }
            } else if (target_inside) {
                // Only the reads can leave their picture.
                auto in = [=](int x, int y) { return unsigned(xs + x) < usw && unsigned(ys + y) < ush; };
                for (int n = 0; n <= i1 - i0; ++n) {
                    const qsizetype dx = ox[n], dy = oy[n];
                    if (in(ox[n], oy[n])) t1[n * dst_stride] = centre[dy * src_stride + dx];
                    if (in(-ox[n], -oy[n])) t2[-n * dst_stride] = centre[-dy * src_stride - dx];
                    if (in(oy[n], -ox[n])) t3[n] = centre[-dx * src_stride + dy];
                    if (in(-oy[n], ox[n])) t4[-n] = centre[dx * src_stride - dy];
                }
            } else {
                for (int i = i0; i <= i1; ++i) {
                    const int dx = ox[i - i0], dy = oy[i - i0];
                    copy(xs + dx, ys + dy, xt + j, yt + i);
                    copy(xs - dx, ys - dy, xt - j, yt - i);
                    copy(xs + dy, ys - dx, xt + i, yt - j);
                    copy(xs - dy, ys + dx, xt - i, yt + j);
                }
            }
        }
    };
    for (int a0 = 0; a0 <= r; a0 += kTile) {
        const int a1 = std::min(r, a0 + kTile - 1);
        for (int b0 = a0; b0 <= r; b0 += kTile) {
            const int b1 = std::min(r, b0 + kTile - 1);
            for (int j = a0; j <= a1; ++j) {
#if defined(__SSE2__)
                const __m128d jj = _mm_set1_pd(nn[std::size_t(j)]);
                for (int i = b0; i <= b1; i += 2) {
                    const __m128d exact = _mm_sqrt_pd(_mm_add_pd(jj, _mm_loadu_pd(&nn[std::size_t(i)])));
                    _mm_store_pd(&kk[j - a0][i - b0], _mm_div_pd(_mm_cvtepi32_pd(_mm_cvtpd_epi32(exact)), exact));
                }
#else
                for (int i = b0; i <= b1; ++i) {
                    const double exact = std::sqrt(double(j) * j + double(i) * i);
                    kk[j - a0][i - b0] = exact > 0 ? nearest(exact) / exact : 0;
                }
#endif
            }
            tile(a0, a1, b0, b1, false);
            if (b0 != a0) tile(b0, b1, a0, a1, true);
        }
        // Left are the tiles past a1 both ways: (r - a1) squared of the r squared offsets.
        const double left = double(r - a1);
        ui().progress(int(r - left * left / std::max(r, 1)), std::max(r, 1));
    }
}

QRgb background_color() {
    if (qGuiApp) return QGuiApplication::palette().color(QPalette::Window).rgb();
    return qRgb(240, 240, 240);
}

} // namespace

void Basmap_rotate(const QImage& Source_Picture, QImage& Target_Picture, float Rotation_Angle) {
    auto& h = hooks();
    std::string stage = "L1";
    bool progress_shown = false;
    try {
        if (Source_Picture.width() > 32767 || Source_Picture.height() > 32767 ||
            Target_Picture.width() > 32767 || Target_Picture.height() > 32767)
            raise(6);
        const int xs = Source_Picture.width() / 2, ys = Source_Picture.height() / 2;
        const int xt = Target_Picture.width() / 2, yt = Target_Picture.height() / 2;
        stage = "L2";
        const int r = std::max(xt, yt) - 1;
        if (Target_Picture.format() != QImage::Format_RGB32 &&
            Target_Picture.format() != QImage::Format_ARGB32)
            Target_Picture = Target_Picture.convertToFormat(QImage::Format_RGB32);
        const QImage source = (Source_Picture.format() == QImage::Format_RGB32 ||
                               Source_Picture.format() == QImage::Format_ARGB32)
                                  ? Source_Picture
                                  : Source_Picture.convertToFormat(QImage::Format_RGB32);
        const int sw = source.width(), sh = source.height();
        const int tw = Target_Picture.width(), th = Target_Picture.height();
        // Rows are reached by stride from the first pixel; the target is detached once here.
        const QRgb* const src = reinterpret_cast<const QRgb*>(source.constBits());
        const qsizetype src_stride = source.bytesPerLine() / qsizetype(sizeof(QRgb));
        QRgb* const dst = reinterpret_cast<QRgb*>(Target_Picture.bits());
        const qsizetype dst_stride = Target_Picture.bytesPerLine() / qsizetype(sizeof(QRgb));
        stage = "L3";
        ui().progress(0, std::max(r, 1));
        progress_shown = true;
        for (int i = 0; i < 4; ++i)
            h.set_status_label_visible(kStatusRow, i, false);
        h.set_status_label_text(kStatusRow, 4, "Rotating the raster map; Please wait!");
        h.set_status_label_visible(kStatusRow, 4, true);
        h.repaint_status_bar();
        stage = "L4";
        // Every position is a 16-bit number: beyond that the turning overflows.
        const double reach = std::ceil(std::sqrt(2.0) * (r + 1)) + 1;
        if (std::max(xs, ys) + reach > 32767 || std::max(xt, yt) + r > 32767) raise(6);
        const double ca = std::cos(double(Rotation_Angle)), sa = std::sin(double(Rotation_Angle));
        turn_square(src, src_stride, sw, sh, dst, dst_stride, tw, th, xs, ys, xt, yt, r, ca, sa);
        stage = "L5";
        for (int i = 0; i < 4; ++i)
            h.set_status_label_visible(kStatusRow, i, true);
        h.set_status_label_visible(kStatusRow, 4, false);
        ui().progress(-1, 100);
        h.repaint_status_bar();
    } catch (const EndProgram&) {
        throw;
    } catch (const std::exception& e) {
        const RuntimeError err = as_runtime_error(e);
        ui().message_box("ERROR occured in subroutine Basmap_rotate with the following code: " + err.text() +
                             stage,
                         MsgButtons::OK, MsgIcon::Critical);
        if (progress_shown) {
            ErrorScope quiet{"Maps", "Basmap_rotate", Trap::Quiet};
            quiet.step([&] {
                for (int i = 0; i < 4; ++i)
                    h.set_status_label_visible(kStatusRow, i, true);
                h.set_status_label_visible(kStatusRow, 4, false);
            });
            quiet.step([] { ui().progress(-1, 100); });
        }
        throw err;
    }
}

void Place_Base_Map(BaseMap_Reference_Point& Low_Point, BaseMap_Reference_Point&, float& Scale_X,
                    float& Scale_Y, std::int16_t& Map_Ready) {
    auto& s = state();
    BaseMapImages& im = base_map_images();
    ErrorScope err{"Maps", "Place_Base_Map", Trap::Quiet};
    Map_Ready = 0;
    im.PC3 = QImage();
    const float gw = s.Column_Edge_X(s.Model_Header.NCOL), gh = s.Row_Edge_Y(s.Model_Header.NROW);
    const float theta = s.Grid_Rad;
    float cx[5] = {}, cy[5] = {}, xc = 0, yc = 0;
    err.step([&] {
        const float px[4] = {0, gw, gw, 0}, py[4] = {0, 0, gh, gh};
        for (int i = 0; i < 4; ++i)
            Rotate_Point(s.Grid_Cos, s.Grid_Sin, s.Grid_Left, s.Grid_Top, s.Grid_Left + px[i],
                         s.Grid_Top - py[i], cx[i + 1], cy[i + 1]);
        Rotate_Point(s.Grid_Cos, s.Grid_Sin, s.Grid_Left, s.Grid_Top, s.Grid_Left + gw / 2,
                     s.Grid_Top - gh / 2, xc, yc);
    });
    float min_x = 1.0e30f, max_x = -1.0e30f, min_y = 1.0e30f, max_y = -1.0e30f;
    for (int i = 1; i <= 4; ++i) {
        if (cx[i] > max_x) max_x = cx[i];
        if (cx[i] < min_x) min_x = cx[i];
        if (cy[i] > max_y) max_y = cy[i];
        if (cy[i] < min_y) min_y = cy[i];
    }
    int p1 = 0, p2 = 0, q1 = 0, q2 = 0;
    err.step([&] {
        p1 = R(Low_Point.Px + (min_x - Low_Point.X) * Scale_X);
        p2 = R(Low_Point.Px + (max_x - Low_Point.X) * Scale_X);
        q1 = R(Low_Point.Py - (min_y - Low_Point.Y) * Scale_Y);
        q2 = R(Low_Point.Py - (max_y - Low_Point.Y) * Scale_Y);
        if (p1 <= 0) p1 = 0;
        if (p2 <= 0) p2 = 0;
    });
    const float bw = max_x - min_x, bh = max_y - min_y;
    int w1 = 0, h1 = 0;
    err.step([&] {
        const int cw = std::abs(p1 - p2), ch = std::abs(q1 - q2);
        if (cw > ch) {
            w1 = cw;
            h1 = R(double(w1) * bh / bw);
        } else {
            h1 = ch;
            w1 = R(double(h1) * bw / bh);
        }
        im.Pic1 = Clip_Stretch(im.PC1, p1, q2, cw, ch, w1, h1);
    });
    im.PC1 = QImage();
    err.step([&] {
        if (im.Pic1.isNull()) raise(5);
        const double W1 = im.Pic1.width(), H1 = im.Pic1.height();
        const int w2 = R(std::fabs(W1 * std::cos(-theta)) + std::fabs(H1 * std::sin(-theta)));
        const int h2 = R(std::fabs(W1 * std::sin(-theta)) + std::fabs(H1 * std::cos(-theta)));
        if (w2 <= 0 || h2 <= 0) raise(5);
        im.Pic2 = QImage(w2, h2, QImage::Format_RGB32);
        im.Pic2.fill(background_color());
    });
    err.step([&] { Basmap_rotate(im.Pic1, im.Pic2, -theta); });
    im.PC2 = err.failed() ? QImage() : im.Pic2;
    im.Pic1 = QImage();
    im.Pic2 = QImage();
    float tx[5] = {}, ty[5] = {};
    const float bx[4] = {min_x - xc, min_x - xc, max_x - xc, max_x - xc};
    const float by[4] = {min_y - yc, max_y - yc, max_y - yc, min_y - yc};
    for (int i = 0; i < 4; ++i) {
        tx[i + 1] = static_cast<float>(double(bx[i]) * std::cos(-double(theta)) +
                                       double(by[i]) * std::sin(-double(theta)));
        ty[i + 1] = static_cast<float>(-double(bx[i]) * std::sin(-double(theta)) +
                                       double(by[i]) * std::cos(-double(theta)));
    }
    float mnx = 1.0e30f, mxx = -1.0e30f, mny = 1.0e30f, mxy = -1.0e30f;
    for (int i = 1; i <= 4; ++i) {
        if (tx[i] > mxx) mxx = tx[i];
        if (tx[i] < mnx) mnx = tx[i];
        if (ty[i] > mxy) mxy = ty[i];
        if (ty[i] < mny) mny = ty[i];
    }
    err.step([&] {
        if (im.PC2.isNull()) raise(5);
        const float w2 = float(im.PC2.width()), h2 = float(im.PC2.height());
        int a = R(float((-gw / 2 - mnx) / (mxx - mnx)) * w2);
        const int c = R(float((mxy - gh / 2) / (mxy - mny)) * h2);
        int b = R(float((gw / 2 - mnx) / (mxx - mnx)) * w2);
        const int d = R(float((gh / 2 + mxy) / (mxy - mny)) * h2);
        if (a <= 0) a = 0;
        if (b <= 0) b = 0;
        im.PC3 = Clip_Stretch(im.PC2, a, c, std::abs(a - b) - 1, std::abs(c - d) - 1,
                              R(s.View_Width / s.View_Scale), R(s.View_Height / s.View_Scale));
    });
    im.PC2 = QImage();
    if (!err.failed()) Map_Ready = -1;
}

} // namespace qx::display
