// The raster base map: scale and extent, placement in both views, the turned picture of a rotated
// grid and its cache.

#include "display/maps/maps_options.h"
#include "display/maps/qt/base_map.h"
#include "display/worksheet/layers.h"
#include "display_fixture.h"

#include <QPainter>

#include <cmath>

namespace qx::test {
namespace {

using core::state;
using display::BaseMap_Reference_Point;

struct BaseMap : DisplayFixture {
    TempDir dir;
    std::string picture_path;
    void SetUp() override {
        DisplayFixture::SetUp();
        display::Release_Base_Map_Images();
        picture_path = (dir / "map.bmp").string();
    }
    void TearDown() override {
        display::Release_Base_Map_Images();
        DisplayFixture::TearDown();
    }
    // The reference points of the example: pixel (100, 400) at (1000, 2000), pixel (300, 100) at
    // (1200, 2300): one pixel a unit, the picture covering 900 to 1300 and 1900 to 2400.
    void reference() {
        auto& s = state();
        s.BaseMap_Px1 = 100;
        s.BaseMap_Py1 = 400;
        s.BaseMap_X1 = 1000;
        s.BaseMap_Y1 = 2000;
        s.BaseMap_Px2 = 300;
        s.BaseMap_Py2 = 100;
        s.BaseMap_X2 = 1200;
        s.BaseMap_Y2 = 2300;
    }
    void save(const QImage& img) { ASSERT_TRUE(img.save(QString::fromStdString(picture_path), "BMP")); }
    // A 400 by 500 picture, white, with a black column at pixel x = 50.
    void picture() {
        QImage img(400, 500, QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int y = 0; y < 500; ++y)
            img.setPixel(50, y, qRgb(0, 0, 0));
        save(img);
        auto& s = state();
        s.BaseMap_File = picture_path;
        s.BaseMap_Mode = 1;
        s.Model_Header.Sheet_X1 = 900;
        s.Model_Header.Sheet_Y1 = 1900;
        s.Model_Header.Sheet_X2 = 1300;
        s.Model_Header.Sheet_Y2 = 2400;
    }
    void world_view(float x1, float y_top, float x2, float y_bottom) {
        auto& s = state();
        view_button = 15;
        s.View_X1 = x1;
        s.View_Y1 = y_top;
        s.View_X2 = x2;
        s.View_Y2 = y_bottom;
        s.View_Width = x2 - x1;
        s.View_Height = y_top - y_bottom;
        s.View_Scale = 1;
    }
    const QImage& background() const { return display::base_map_images().background; }
};

TEST_F(BaseMap, ScaleAndExtentOfTheExampleInEitherOrder) {
    for (bool swapped : {false, true}) {
        reference();
        auto& s = state();
        if (swapped) {
            std::swap(s.BaseMap_Px1, s.BaseMap_Px2);
            std::swap(s.BaseMap_X1, s.BaseMap_X2);
        }
        BaseMap_Reference_Point low, high;
        float sx = 0, sy = 0, left = 0, right = 0, bottom = 0, top = 0;
        std::int16_t w = 400, h = 500, valid = 0;
        display::Base_Map_Scale(low, high, sx, sy, left, right, bottom, top, w, h, valid);
        EXPECT_EQ(valid, -1);
        EXPECT_EQ(sx, 1);
        EXPECT_EQ(sy, 1);
        EXPECT_EQ(left, 900);
        EXPECT_EQ(right, 1300);
        EXPECT_EQ(bottom, 1900);
        EXPECT_EQ(top, 2400);
        EXPECT_EQ(low.Py, 400);
        EXPECT_EQ(high.Py, 100);
    }
}

TEST_F(BaseMap, PointsOnOneRowOrSharingARealCoordinate) {
    reference();
    auto& s = state();
    s.BaseMap_Py2 = 400; // the same pixel row: a scale of 0, the extents unwritten
    BaseMap_Reference_Point low, high;
    float sx = 0, sy = 5, left = -1, right = -1, bottom = -1, top = -1;
    std::int16_t w = 400, h = 500, valid = 0;
    display::Base_Map_Scale(low, high, sx, sy, left, right, bottom, top, w, h, valid);
    EXPECT_EQ(valid, -1);
    EXPECT_EQ(sy, 0);
    EXPECT_EQ(left, -1);
    s.BaseMap_Y2 = 2000; // the same real y: not valid
    display::Base_Map_Scale(low, high, sx, sy, left, right, bottom, top, w, h, valid);
    EXPECT_EQ(valid, 0);
}

TEST_F(BaseMap, RealWorldViewShowsTheClipOnlyWhileTheSheetLiesInsideThePicture) {
    reference();
    picture();
    world_view(900, 2400, 1300, 1900);
    display::Show_Base_Map();
    ASSERT_EQ(background().size(), QSize(400, 500)); // touching the edges is inside
    EXPECT_EQ(background().pixel(50, 10), qRgb(0, 0, 0));
    EXPECT_EQ(background().pixel(51, 10), qRgb(255, 255, 255));

    // A view whose left edge lies left of the picture: the clip starts at column 0 and is stretched
    // over the whole view width.
    world_view(850, 2400, 1250, 1900);
    display::Show_Base_Map();
    ASSERT_EQ(background().size(), QSize(400, 500));
    EXPECT_EQ(background().pixel(57, 10), qRgb(0, 0, 0)); // column 50 of 350 stretched to 400

    // Any sheet corner outside the picture, or the base map switched off: nothing.
    for (int c = 0; c < 5; ++c) {
        picture();
        auto& s = state();
        if (c == 0) s.Model_Header.Sheet_X1 = 899.9f;
        if (c == 1) s.Model_Header.Sheet_X2 = 1300.1f;
        if (c == 2) s.Model_Header.Sheet_Y1 = 1899.9f;
        if (c == 3) s.Model_Header.Sheet_Y2 = 2400.1f;
        if (c == 4) s.BaseMap_Mode = 0;
        world_view(900, 2400, 1300, 1900);
        display::Show_Base_Map();
        EXPECT_TRUE(background().isNull()) << c;
    }
}

TEST_F(BaseMap, UnrotatedLocalViewCutsTheGridsRectangle) {
    reference();
    picture();
    grid({100, 100}, {50, 50}, 920, 2300);
    local_view(200, 100);
    display::Show_Base_Map();
    ASSERT_EQ(background().size(), QSize(200, 100));
    // Picture column 50 is real x 950, local x 30.
    EXPECT_EQ(background().pixel(30, 50), qRgb(0, 0, 0));
    EXPECT_EQ(background().pixel(31, 50), qRgb(255, 255, 255));
}

TEST_F(BaseMap, AClipLeavingThePictureFailsInsteadOfPadding) {
    QImage img(10, 10, QImage::Format_RGB32);
    EXPECT_EQ(error_of([&] { display::Clip_Stretch(img, 5, 0, 6, 10, 20, 20); }), 5);
    EXPECT_EQ(error_of([&] { display::Clip_Stretch(img, 0, 0, 10, 10, 0, 20); }), 5);
    EXPECT_EQ(display::Clip_Stretch(img, 0, 0, 10, 10, 20, 5).size(), QSize(20, 5));
}

// A grid turned 30 degrees over a north-up picture: a map line running along the grid's x axis in
// the real world runs horizontally on the worksheet, and the turned picture is kept for the next
// redraw.
TEST_F(BaseMap, RotatedGridTurnsThePictureOnceAndLinesUpWithIt) {
    reference();
    auto& s = state();
    QImage img(400, 500, QImage::Format_RGB32);
    img.fill(Qt::white);
    const float pi = 3.14159265f, a = pi / 6;
    grid({50, 50}, {30, 30}, 1080, 2200, 30);
    s.Grid_Cos = std::cos(a);
    s.Grid_Sin = std::sin(a);
    s.Grid_Rad = a;
    // The grid's centre line along its x axis, drawn into the picture (pixel = real - (900, 2400)).
    float cx = 0, cy = 0;
    display::Local_To_World(50, 30, cx, cy);
    {
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 5));
        const float dx = std::cos(a) * 150, dy = std::sin(a) * 150;
        p.drawLine(QPointF(cx - dx - 900, 2400 - (cy - dy)), QPointF(cx + dx - 900, 2400 - (cy + dy)));
    }
    save(img);
    s.BaseMap_File = picture_path;
    s.BaseMap_Mode = 1;
    s.Model_Header.Sheet_X1 = 900;
    s.Model_Header.Sheet_Y1 = 1900;
    s.Model_Header.Sheet_X2 = 1300;
    s.Model_Header.Sheet_Y2 = 2400;
    local_view(100, 60);
    s.View_Scale = 0.25f; // 400 by 240 pixels
    display::Show_Base_Map();
    ASSERT_EQ(s.BaseMap_Shown, -1);
    const QImage& bg = background();
    ASSERT_EQ(bg.size(), QSize(400, 240));
    // The line crosses the middle row from side to side; rows well above and below stay white.
    int dark_middle = 0, dark_off = 0;
    for (int x = 40; x < 360; x += 8) {
        if (qGray(bg.pixel(x, 120)) < 128) ++dark_middle;
        if (qGray(bg.pixel(x, 60)) < 128 || qGray(bg.pixel(x, 180)) < 128) ++dark_off;
    }
    EXPECT_EQ(dark_middle, 40);
    EXPECT_EQ(dark_off, 0);

    auto rotations = [&] {
        int n = 0;
        for (const auto& st : status)
            if (st == "text 0 4 Rotating the raster map; Please wait!") ++n;
        return n;
    };
    EXPECT_EQ(rotations(), 1);
    display::Show_Base_Map(); // cached: not turned again
    EXPECT_EQ(rotations(), 1);
    EXPECT_EQ(background().size(), QSize(400, 240));
    s.BaseMap_Shown = 0; // a resize: turned again
    display::Show_Base_Map();
    EXPECT_EQ(rotations(), 2);
}

TEST_F(BaseMap, AGridReachingBeyondThePictureShowsNothingAndIsTriedAgain) {
    reference();
    picture();
    auto& s = state();
    // The turned grid's enclosing rectangle leaves the picture on the right; the sheet lies inside.
    grid({100, 100}, {50, 50}, 1200, 2300, 30);
    s.Grid_Cos = std::cos(s.Grid_Rad);
    s.Grid_Sin = std::sin(s.Grid_Rad);
    local_view(200, 100);
    display::Show_Base_Map();
    EXPECT_EQ(s.BaseMap_Shown, 0);
    EXPECT_TRUE(background().isNull());
    EXPECT_TRUE(ui.messages().empty());
    display::Show_Base_Map();
    int placements = 0;
    for (const auto& c : canvas.calls)
        placements += c == "mark Show_Base_Map";
    EXPECT_EQ(placements, 2);
    EXPECT_EQ(s.BaseMap_Shown, 0);
}

TEST_F(BaseMap, RotationEdgesKeepTheBackground) {
    // Turning by 0: the target's left-most column (beyond r) keeps its background.
    QImage source(10, 10, QImage::Format_RGB32), target(10, 10, QImage::Format_RGB32);
    source.fill(qRgb(0, 0, 0));
    target.fill(qRgb(9, 9, 9));
    display::Basmap_rotate(source, target, 0);
    EXPECT_EQ(target.pixel(0, 5), qRgb(9, 9, 9));
    EXPECT_EQ(target.pixel(1, 5), qRgb(0, 0, 0));
    // Corners of a turned picture whose source lies outside keep it too.
    QImage wide(20, 20, QImage::Format_RGB32);
    wide.fill(qRgb(9, 9, 9));
    display::Basmap_rotate(source, wide, 0.5f);
    EXPECT_EQ(wide.pixel(1, 1), qRgb(9, 9, 9));
    EXPECT_EQ(wide.pixel(10, 10), qRgb(0, 0, 0));
}

// The turning as first written: pixel by pixel, each offset used for the four quarters at once.
void turned_pixel_by_pixel(const QImage& source, QImage& target, float angle) {
    const int xs = source.width() / 2, ys = source.height() / 2;
    const int xt = target.width() / 2, yt = target.height() / 2;
    const int r = std::max(xt, yt) - 1;
    const double ca = std::cos(double(angle)), sa = std::sin(double(angle));
    auto copy = [&](int sx, int sy, int tx, int ty) {
        if (sx >= 0 && sx < source.width() && sy >= 0 && sy < source.height() && tx >= 0 &&
            tx < target.width() && ty >= 0 && ty < target.height())
            target.setPixel(tx, ty, source.pixel(sx, sy));
    };
    for (int j = 0; j <= r; ++j) {
        for (int i = 0; i <= r; ++i) {
            const double exact = std::sqrt(double(j) * j + double(i) * i);
            int dx = 0, dy = 0;
            if (exact > 0) {
                const double k = std::nearbyint(exact) / exact;
                dx = int(std::nearbyint(k * (j * ca - i * sa)));
                dy = int(std::nearbyint(k * (i * ca + j * sa)));
            }
            copy(xs + dx, ys + dy, xt + j, yt + i);
            copy(xs - dx, ys - dy, xt - j, yt - i);
            copy(xs + dy, ys - dx, xt + i, yt - j);
            copy(xs - dy, ys + dx, xt - i, yt + j);
        }
    }
}

TEST_F(BaseMap, TheTurnedPictureEqualsThePixelByPixelTurning) {
    struct Case {
        int sw, sh, tw, th;
    };
    // Square and oblong targets, odd and even sides, sources smaller and larger than the target,
    // targets of more than one tile, tiles lying wholly inside both pictures and partly outside.
    const Case cases[] = {{37, 23, 40, 40},    {64, 50, 29, 29},    {20, 45, 31, 17},  {120, 90, 150, 141},
                          {200, 200, 133, 70}, {400, 400, 130, 130}, {300, 260, 300, 300}, {1, 1, 5, 4}};
    const float angles[] = {0.0f, 0.5f, -0.5235988f, 1.2f, 1.5707964f, 3.1415927f, -2.7f, 3.9f};
    for (const Case& c : cases) {
        QImage source(c.sw, c.sh, QImage::Format_RGB32);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
                source.setPixel(x, y, qRgb(x & 255, y & 255, (x * 7 + y * 13) & 255));
        for (const float angle : angles) {
            QImage expected(c.tw, c.th, QImage::Format_RGB32);
            expected.fill(qRgb(1, 2, 3));
            QImage turned = expected.copy();
            turned_pixel_by_pixel(source, expected, angle);
            display::Basmap_rotate(source, turned, angle);
            EXPECT_EQ(turned, expected) << c.sw << "x" << c.sh << " into " << c.tw << "x" << c.th << " at "
                                        << angle;
        }
    }
}

TEST_F(BaseMap, RotationReportsItsFirstErrorWithTheStageAndStops) {
    QImage source(32768, 1, QImage::Format_RGB32), target(4, 4, QImage::Format_RGB32);
    EXPECT_EQ(error_of([&] { display::Basmap_rotate(source, target, 0); }), 6);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0],
              "ERROR occured in subroutine Basmap_rotate with the following code: OverflowL1");
}

TEST_F(BaseMap, TheDecodedPictureIsKeptUntilReleasedOrChanged) {
    reference();
    picture();
    world_view(900, 2400, 1300, 1900);
    display::Show_Base_Map();
    ASSERT_EQ(background().pixel(50, 10), qRgb(0, 0, 0));
    // The same file, rewritten with the same time: the cache still answers.
    const auto time = std::filesystem::last_write_time(picture_path);
    QImage other(400, 500, QImage::Format_RGB32);
    other.fill(Qt::white);
    save(other);
    std::filesystem::last_write_time(picture_path, time);
    display::Show_Base_Map();
    EXPECT_EQ(background().pixel(50, 10), qRgb(0, 0, 0));
    display::Release_Base_Map_Images();
    display::Show_Base_Map();
    EXPECT_EQ(background().pixel(50, 10), qRgb(255, 255, 255));
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

TEST_F(BaseMap, PicturesLoadAsBmpOrJpegAndOthersNameTheirFile) {
    const std::string jpeg = (dir / "map.jpg").string();
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(QString::fromStdString(jpeg), "JPG"));
    EXPECT_EQ(display::Load_Base_Map_Picture(jpeg).size(), QSize(40, 30));
    const std::string text = (dir / "notes.bmp").string();
    write_bytes(text, "not a picture");
    try {
        display::Load_Base_Map_Picture(text);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 481);
        EXPECT_NE(e.text().find(text), std::string::npos);
    }
}

} // namespace
} // namespace qx::test
