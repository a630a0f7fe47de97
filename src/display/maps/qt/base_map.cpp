/*
 * Cuts the part of the raster base map that lies under the current view, stretches it to the
 * view's pixel size and makes it the worksheet's background. Show_Base_Map_Picture loads the file
 * through a one-picture cache, gets scale and extent from Base_Map_Scale and then treats the world
 * view, the unrotated grid and the rotated grid separately. For a rotated grid, Place_Base_Map
 * takes its source from PC1 and leaves the turned picture in PC3, which later redraws reuse while
 * BaseMap_Shown is set.
 */
#include "display/maps/qt/base_map.h"

#include "core/display/value_range.h"
#include "core/services/file_services.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/worksheet/layers.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/qt/canvas_widget.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QImageReader>

#include <cmath>
#include <filesystem>
#include <utility>

namespace qx::display {

namespace {

using core::state;

// The decoded picture of the last file loaded, by path and modification time.
struct PictureCache {
    std::string path;
    std::filesystem::file_time_type time{};
    QImage image;
};
PictureCache& picture_cache() {
    static PictureCache c;
    return c;
}

// R(v): nearest, halves to even, as a 16-bit integer (6 beyond its range).
std::int16_t R(double v) {
    return to_int16(v);
}

// A null picture removes the background. The copy in base_map_images is updated even when the
// worksheet is not a CanvasWidget.
void set_background(const QImage& picture) {
    base_map_images().background = picture;
    if (auto* w = dynamic_cast<CanvasWidget*>(&worksheet())) w->set_picture(picture);
}

} // namespace

BaseMapImages& base_map_images() {
    static BaseMapImages images;
    return images;
}

// PC3 is left alone because it belongs to BaseMap_Shown: while that flag is set, a redraw uses PC3
// without preparing it again.
void Release_Base_Map_Pictures() {
    BaseMapImages& im = base_map_images();
    im.PC1 = QImage();
    im.PC2 = QImage();
    im.Pic1 = QImage();
    im.Pic2 = QImage();
    picture_cache() = PictureCache{};
}

QImage Load_Base_Map_Picture(const std::string& path) {
    PictureCache& c = picture_cache();
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    // A failed time query sets ec instead of throwing. The cache is then passed over, and the
    // reader decides whether the picture can be loaded.
    if (!ec && !c.image.isNull() && c.path == path && c.time == time) return c.image;
    QImageReader reader(QString::fromStdString(path));
    QImage image = reader.read();
    if (image.isNull()) raise(481, "Invalid picture: " + path);
    // Converted before it is cached, so that redraws do not repeat the conversion.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    // Reached only after a successful decode, so a failed load leaves the earlier cache entry
    // intact.
    c.path = path;
    c.time = time;
    c.image = image;
    return image;
}

QImage Clip_Stretch(const QImage& source, int left, int top, int width, int height, int target_width,
                    int target_height) {
    // QImage::copy would fill the area outside the source instead of failing, hence the check. In
    // a picture 100 wide, left 90 with width 10 is accepted and width 11 raises 5.
    if (source.isNull() || left < 0 || top < 0 || width <= 0 || height <= 0 || target_width <= 0 ||
        target_height <= 0 || left + width > source.width() || top + height > source.height())
        raise(5);
    return source.copy(left, top, width, height)
        .scaled(target_width, target_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void Show_Base_Map_Picture() {
    auto& s = state();
    BaseMapImages& im = base_map_images();
    // Cleared first, so that each early return below leaves the worksheet without a base map.
    set_background(QImage());
    if (s.BaseMap_Mode != 1 || s.BaseMap_File.empty() || !core::File_Exists(s.BaseMap_File)) return;
    bool busy = false;
    try {
        im.PC1 = Load_Base_Map_Picture(s.BaseMap_File);
        if (im.PC1.width() > 32767 || im.PC1.height() > 32767) raise(6);
        std::int16_t width = static_cast<std::int16_t>(im.PC1.width());
        std::int16_t height = static_cast<std::int16_t>(im.PC1.height());
        BaseMap_Reference_Point low, high;
        float scale_x = 0, scale_y = 0, left = 0, right = 0, bottom = 0, top = 0;
        std::int16_t valid = 0;
        Base_Map_Scale(low, high, scale_x, scale_y, left, right, bottom, top, width, height, valid);
        if (!valid) return;
        const auto& h = s.Model_Header;
        // The whole sheet must lie within the picture's extent: a sheet from 0 to 100 gets no map
        // from a picture covering 10 to 200.
        if (!(left <= h.Sheet_X1 && h.Sheet_X2 <= right && bottom <= h.Sheet_Y1 && h.Sheet_Y2 <= top)) return;
        ui().set_busy(true);
        // Remembered so that the last step also ends the busy state after an error in the cutting.
        busy = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const int view_w = R(s.View_Width / s.View_Scale), view_h = R(s.View_Height / s.View_Scale);
        float grid_w = 0, grid_h = 0;
        bool whole_grid = false;
        // The grid's extent, in the local view only.
        auto grid_extent = [&] {
            grid_w = s.Column_Edge_X(h.NCOL);
            grid_h = s.Row_Edge_Y(h.NROW);
            // The comparison is exact; a view differing at any edge is cut out as a zoom.
            whole_grid = s.View_X1 == 0 && s.View_Y1 == 0 && s.View_X2 == grid_w && s.View_Y2 == grid_h;
        };
        if (world_view_shown()) {
            core::Update_Zoom_Window();
            // Pixels are counted from the low reference point: with low.Px 100, low.X 1000 and
            // scale 0.5, a clip edge at 1200 falls on column 200. Rows are subtracted because they
            // count downwards, so d, from Clip_Y2, serves as the top of the cut.
            int a = R(low.Px + (s.Clip_X1 - low.X) * scale_x), b = R(low.Px + (s.Clip_X2 - low.X) * scale_x);
            const int c = R(low.Py - (s.Clip_Y1 - low.Y) * scale_y),
                      d = R(low.Py - (s.Clip_Y2 - low.Y) * scale_y);
            // Clip_Stretch refuses a negative column, so the cut starts at the picture's edge: a =
            // -2 and b = 50 give a width of 50.
            if (a <= 0) a = 0;
            if (b <= 0) b = 0;
            set_background(Clip_Stretch(im.PC1, a, d, std::abs(a - b), std::abs(c - d), view_w, view_h));
            im.PC1 = QImage();
        } else if (s.Grid_Angle == 0) {
            grid_extent();
            int a, b, c, d;
            if (whole_grid) {
                a = R((s.Grid_Left - left) * scale_x);
                c = R((top - s.Grid_Top) * scale_y);
                b = R((s.Grid_Left + grid_w - left) * scale_x);
                d = R((top - (s.Grid_Top - grid_h)) * scale_y);
            } else {
                // View coordinates are offsets from the grid's top left corner, with Y counted
                // downwards, so they are first turned into real-world positions.
                a = R((s.View_X1 + s.Grid_Left - left) * scale_x);
                c = R((top - (s.Grid_Top - s.View_Y1)) * scale_y);
                b = R((s.Grid_Left + s.View_X2 - left) * scale_x);
                d = R((top - (s.Grid_Top - s.View_Y2)) * scale_y);
            }
            if (a <= 0) a = 0;
            if (b <= 0) b = 0;
            set_background(Clip_Stretch(im.PC1, a, c, std::abs(a - b), std::abs(c - d), view_w, view_h));
            im.PC1 = QImage();
        } else {
            grid_extent();
            // Place_Base_Map sets the flag to -1 on success and 0 on failure, so a failed attempt
            // is repeated at the next redraw. Code that changes the grid's angle or the map must
            // clear the flag, or the old PC3 stays in use.
            if (!s.BaseMap_Shown) Place_Base_Map(low, high, scale_x, scale_y, s.BaseMap_Shown);
            if (s.BaseMap_Shown) {
                if (whole_grid) {
                    set_background(im.PC3);
                } else {
                    const float w3 = float(im.PC3.width()), h3 = float(im.PC3.height());
                    // PC3 covers exactly the grid, so shares of the grid become shares of the
                    // picture: 25 of a grid width of 100 in a picture 800 wide is column 200.
                    int a = R(s.View_X1 / grid_w * w3), c = R(s.View_Y1 / grid_h * h3);
                    int b = R(s.View_X2 / grid_w * w3);
                    const int d = R(s.View_Y2 / grid_h * h3);
                    if (a <= 0) a = 0;
                    if (b <= 0) b = 0;
                    set_background(
                        Clip_Stretch(im.PC3, a, c, std::abs(a - b), std::abs(c - d), view_w, view_h));
                }
            }
        }
    } catch (const EndProgram&) {
        // Stands before the general handler so that a program end is passed on and not taken for a
        // picture error.
        throw;
    } catch (const std::exception&) {
        // Other errors, including those raised by Clip_Stretch, end here without a message and
        // leave no background.
        set_background(QImage());
    }
    if (busy) ui().set_busy(false);
}

} // namespace qx::display
