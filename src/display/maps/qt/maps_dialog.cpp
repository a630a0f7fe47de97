/*
 * Runs the modal dialog for the vector overlays and the raster base map: it copies the shared
 * state into widgets, lets the user edit and preview, and hands the texts to Maps_OK().
 * Show_Maps_Dialog() calls load() before running the dialog, and every way out passes through
 * done(), which calls unload(). Vector rows live only in the widgets until OK, whereas the raster
 * file and the picked reference points go into the state at once, so a cancelled run has to
 * restore them. The preview follows one path: a fit, scroll or zoom sets the visible window in
 * picture pixels, and Draw_Reference_Points() then draws the marks and updates the extent text.
 * That order matters because the size of the marks is taken from the window.
 */
#include "display/maps/qt/maps_dialog.h"

#include "core/modelfile/status_table.h"
#include "core/services/file_services.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "display/maps/maps_options.h"
#include "display/maps/qt/base_map.h"
#include "display/maps/qt/picture_view.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qx::display {

namespace {

using core::state;

// Page indexes follow the order of the addTab() calls in the constructor; a page inserted before
// these shifts both.
constexpr int kVectorPage = 0;
constexpr int kRasterPage = 1;
constexpr double kZoomStep = 0.5;
constexpr double kLargestView = 32767;
const char* const kMapFilter = "AutoCAD DXF (*.dxf)|*.dxf|Line Map (*.bln)|*.bln|All Files (*.*)|*.*";
const char* const kRasterFilter = "Windows Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|All Files (*.*)|*.*";

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
std::string str(const QString& s) {
    return s.toStdString();
}

// Lets pending events such as repaints run while clicks and keys stay queued, so user input cannot
// enter another handler halfway through a zoom or scroll.
void process_events() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Goes through QString because it lowers letters beyond ASCII too, which a bytewise conversion of
// UTF-8 text would not.
std::string lowered(std::string s) {
    return str(qs(s).toLower());
}

} // namespace

maps::maps(QWidget* parent) : QDialog(parent) {
    setObjectName("maps");
    setWindowTitle("Maps Options");
    auto* top = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    top->addWidget(SSTab1);

    // Page "Vector Graphics": five DXF rows, then the line maps 8, 7, 6 from the top.
    auto* vector_page = new QWidget;
    auto* vector_layout = new QVBoxLayout(vector_page);
    // Builds one group box of overlay rows. The entries are overlay numbers counted from 1 and set
    // the order on screen, while the widget arrays count from 0: entry 8 is the top row of the
    // second box but uses index 7.
    auto frame = [&](const char* title, std::initializer_list<int> entries, int heading_index) {
        auto* box = new QGroupBox(title);
        auto* g = new QGridLayout(box);
        g->addWidget(new QLabel("Filename"), 0, 2);
        g->addWidget(new QLabel("X"), 0, 3);
        // Kept as a member, unlike the other headings, because load() switches it between Y and Z.
        heading_y[heading_index] = new QLabel("Y");
        heading_y[heading_index]->setObjectName(QString("Heading_Y_%1").arg(heading_index));
        g->addWidget(heading_y[heading_index], 0, 4);
        g->addWidget(new QLabel("Factor"), 0, 5);
        int row = 1;
        for (int entry : entries) {
            const int i = entry - 1;
            DXF_color[i] = new QPushButton;
            DXF_color[i]->setObjectName(QString("DXF_color_%1").arg(i));
            DXF_color[i]->setFixedSize(24, 20);
            DXF_check[i] = new QCheckBox;
            DXF_check[i]->setObjectName(QString("DXF_check_%1").arg(i));
            Dxf_Files[i] = new QLineEdit;
            Dxf_Files[i]->setObjectName(QString("Dxf_Files_%1").arg(i));
            Dxf_Files[i]->setMinimumWidth(300);
            Dxf_Files[i]->setContextMenuPolicy(Qt::CustomContextMenu);
            DXF_shift_X[i] = new QLineEdit;
            DXF_shift_X[i]->setObjectName(QString("DXF_shift_X_%1").arg(i));
            DXF_shift_Y[i] = new QLineEdit;
            DXF_shift_Y[i]->setObjectName(QString("DXF_shift_Y_%1").arg(i));
            DXF_factor[i] = new QLineEdit;
            DXF_factor[i]->setObjectName(QString("DXF_factor_%1").arg(i));
            for (QLineEdit* e : {DXF_shift_X[i], DXF_shift_Y[i], DXF_factor[i]})
                e->setMaximumWidth(90);
            g->addWidget(DXF_color[i], row, 0);
            g->addWidget(DXF_check[i], row, 1);
            g->addWidget(Dxf_Files[i], row, 2);
            g->addWidget(DXF_shift_X[i], row, 3);
            g->addWidget(DXF_shift_Y[i], row, 4);
            g->addWidget(DXF_factor[i], row, 5);
            ++row;
            // The index is captured by value; the loop variable is gone by the time the button is
            // clicked.
            connect(DXF_color[i], &QPushButton::clicked, this, [this, i] { DXF_color_Click(i); });
            connect(Dxf_Files[i], &QLineEdit::customContextMenuRequested, this,
                    [this, i](const QPoint&) { Dxf_Files_MouseDown(i, 2); });
        }
        vector_layout->addWidget(box);
    };
    frame("DXF File", {1, 2, 3, 4, 5}, 0);
    frame("Line Map File", {8, 7, 6}, 1);
    vector_layout->addWidget(
        new QLabel("Click the right mouse button on the filename fields to select files"));
    vector_layout->addStretch();
    SSTab1->addTab(vector_page, "Vector Graphics");

    // Page "Raster Graphics".
    auto* raster_page = new QWidget;
    auto* raster_layout = new QVBoxLayout(raster_page);
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(new QLabel("Filename:"));
    RasterFile = new QLineEdit;
    RasterFile->setObjectName("RasterFile");
    RasterFile->setReadOnly(true);
    file_row->addWidget(RasterFile, 1);
    MapsOpenFile = new QToolButton;
    MapsOpenFile->setObjectName("MapsOpenFile");
    MapsOpenFile->setText("...");
    MapsOpenFile->setToolTip("Load Raster Map");
    file_row->addWidget(MapsOpenFile);
    Basemap_visible_check = new QCheckBox("Raster Graphic Visible");
    Basemap_visible_check->setObjectName("Basemap_visible_check");
    file_row->addWidget(Basemap_visible_check);
    raster_layout->addLayout(file_row);
    auto* body = new QHBoxLayout;
    CSPicture1 = new PictureView;
    CSPicture1->setObjectName("CSPicture1");
    CSPicture1->setMinimumSize(400, 300);
    body->addWidget(CSPicture1, 1);
    auto* points = new QVBoxLayout;
    for (int k = 0; k < 2; ++k) {
        auto* box = new QGroupBox(k == 0 ? "Point 1" : "Point 2");
        auto* g = new QGridLayout(box);
        Command1[k] = new QPushButton("Set");
        Command1[k]->setObjectName(QString("Command1_%1").arg(k));
        g->addWidget(Command1[k], 0, 0, 1, 2);
        g->addWidget(new QLabel("X="), 1, 0);
        coordinate_label[k] = new QLabel("Y=");
        coordinate_label[k]->setObjectName(QString("Label_Y_%1").arg(k));
        g->addWidget(coordinate_label[k], 2, 0);
        for (int c = 0; c < 2; ++c) {
            // Fields 0 and 1 are the two coordinates of point 1, fields 2 and 3 those of point 2;
            // load() and Draw_Reference_Points() rely on this order.
            const int idx = 2 * k + c;
            ValueEdit[idx] = new QLineEdit;
            ValueEdit[idx]->setObjectName(QString("ValueEdit_%1").arg(idx));
            g->addWidget(ValueEdit[idx], 1 + c, 1);
            connect(ValueEdit[idx], &QLineEdit::textChanged, this, [this, idx] { ValueEdit_Change(idx); });
        }
        connect(Command1[k], &QPushButton::clicked, this, [this, k] { Command1_Click(k); });
        points->addWidget(box);
    }
    points->addStretch();
    body->addLayout(points);
    raster_layout->addLayout(body, 1);
    SSTab1->addTab(raster_page, "Raster Graphics");

    // Below the pages: the extent at the left, the buttons at the right.
    auto* bottom = new QHBoxLayout;
    auto* extent_box = new QVBoxLayout;
    ExtentLabel = new QLabel("Extent of the map (in real-world coordinates):");
    ExtentLabel->setObjectName("ExtentLabel");
    Extent = new QLabel;
    Extent->setObjectName("Extent");
    extent_box->addWidget(ExtentLabel);
    extent_box->addWidget(Extent);
    bottom->addLayout(extent_box);
    bottom->addStretch();
    cmdOK = new QPushButton("OK");
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("Cancel");
    cmdCancel->setObjectName("cmdCancel");
    cmdHelp = new QPushButton("Help");
    cmdHelp->setObjectName("cmdHelp");
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdHelp);
    top->addLayout(bottom);

    connect(cmdOK, &QPushButton::clicked, this, [this] { guard_event([this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { guard_event([this] { cmdCancel_Click(); }); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { guard_event([this] { cmdHelp_Click(); }); });
    connect(MapsOpenFile, &QToolButton::clicked, this,
            [this] { guard_event([this] { MapsOpenFile_Click(); }); });
    // The signal reports only the new page, so the lambda keeps the last one itself. load()
    // switches pages with signals blocked, which can leave this copy at the vector page while the
    // raster page is shown; the next switch then goes to the vector page, where SSTab1_Click()
    // does not use the previous index.
    int previous = SSTab1->currentIndex();
    connect(SSTab1, &QTabWidget::currentChanged, this, [this, previous](int now) mutable {
        const int before = previous;
        previous = now;
        SSTab1_Click(before);
    });
    CSPicture1->on_mouse_down = [this](int button, int shift, QPointF pos, bool inside) {
        guard_event([&] { CSPicture1_MouseDown(button, shift, float(pos.x()), float(pos.y()), inside); });
    };
    // Shift value 4 selects the whole-picture branch of CSPicture1_MouseDown(), which makes no use
    // of the position.
    CSPicture1->on_whole_picture = [this] { guard_event([this] { CSPicture1_MouseDown(1, 4, 0, 0); }); };
}

maps::~maps() = default;

// Keeps the exact number as a property of the button, since color_face() reads it back from there
// and not from the style sheet. Red is in the lowest byte: 255 gives #ff0000 and 65280 gives
// #00ff00.
void maps::set_color_face(int index, std::int32_t color) {
    DXF_color[index]->setProperty("color", color);
    const QColor c(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    DXF_color[index]->setStyleSheet(QString("background-color: %1; border: 1px solid black;").arg(c.name()));
}

std::int32_t maps::color_face(int index) const {
    return DXF_color[index]->property("color").toInt();
}

void maps::show_extent(bool on) {
    Extent->setVisible(on);
    ExtentLabel->setVisible(on);
}

bool maps::picking() const {
    return base_map_dialog_state().Pick_Point != 0;
}

// Fills the dialog from the shared state. The same dialog object serves several runs, so whatever
// an earlier run left behind, such as zoom, scroll, picking and the unloaded_ flag, has to be
// reset here.
void maps::load() {
    auto& s = state();
    unloaded_ = false;
    // While this is set, ValueEdit_Change() returns at once, so filling the fields does not redraw
    // a picture that belongs to the previous run.
    loading_ = true;
    core::Center_Window(this);
    const bool section = core::Data_Status(2, 5) != 0;
    for (int k = 0; k < 2; ++k) {
        coordinate_label[k]->setText(section ? "Z=" : "Y=");
        heading_y[k]->setText(section ? "Z" : "Y");
    }
    show_extent(false);
    // Starts out as cancelled: unless this is cleared before the dialog ends, unload() restores
    // the base map state.
    s.Maps_Dialog_Cancelled = -1;
    // The rows use elements 1 to 8, so the upper bound must be at least 8 before the loop reads
    // them; entries already present are preserved.
    if (!s.DXF_Map_List.dimensioned() || s.DXF_Map_List.ubound() < 8) s.DXF_Map_List.redim_preserve({0, 8});
    for (int i = 0; i < 8; ++i) {
        const core::Map_Overlay& m = s.DXF_Map_List(i + 1);
        Dxf_Files[i]->setText(qs(m.File));
        DXF_shift_X[i]->setText(qs(sign_blank(m.Shift_X)));
        DXF_shift_Y[i]->setText(qs(sign_blank(m.Shift_Y)));
        DXF_factor[i]->setText(qs(sign_blank(m.Factor)));
        set_color_face(i, m.Color);
        DXF_check[i]->setChecked(m.Display != 0);
    }
    // Blocked so that SSTab1_Click() does not fit and draw before the new picture is loaded.
    SSTab1->blockSignals(true);
    SSTab1->setCurrentIndex(kRasterPage);
    SSTab1->blockSignals(false);
    const float values[4] = {s.BaseMap_X1, s.BaseMap_Y1, s.BaseMap_X2, s.BaseMap_Y2};
    for (int i = 0; i < 4; ++i) {
        ValueEdit[i]->blockSignals(true);
        ValueEdit[i]->setText(qs(plain_text(values[i])));
        ValueEdit[i]->blockSignals(false);
    }
    RasterFile->setText(qs(s.BaseMap_File));
    Basemap_visible_check->setChecked(s.BaseMap_Mode == 1);
    Basemap_visible_check->setEnabled(core::File_Exists(s.BaseMap_File));
    base_map_dialog_state().BaseMap_Previous_File = s.BaseMap_File;
    base_map_dialog_state().Pick_Point = 0;
    // With a zoom of 0, CSPicture1_MouseDown() ignores clicks, which also keeps it from dividing
    // by zero; Display_Whole_Map() sets the real value.
    CSPicture1->zoom = 0;
    CSPicture1->scroll_x = CSPicture1->scroll_y = 0;
    loading_ = false;
    fit_on_show_ = false;
    if (CSPicture1->load(RasterFile->text()) && SSTab1->currentIndex() == kRasterPage &&
        CSPicture1->image_width() > 0) {
        Display_Whole_Map();
        Draw_Reference_Points();
        // A dialog that is still hidden gets its fit repeated by showEvent(); one already on
        // screen has its final size.
        fit_on_show_ = !isVisible();
    }
}

void maps::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!fit_on_show_) return;
    // Cleared first so that only the first show after load() fits the picture; a later show event
    // keeps the zoom and scroll the user has chosen.
    fit_on_show_ = false;
    // Before the dialog was shown the view had no size of its own yet: the fit and the size of the
    // reference marks are taken again at the size it is shown with.
    guard_event([this] {
        if (SSTab1->currentIndex() != kRasterPage || CSPicture1->image_width() <= 0) return;
        CSPicture1->scroll_x = CSPicture1->scroll_y = 0;
        CSPicture1->refresh();
        Display_Whole_Map();
        Draw_Reference_Points();
    });
}

// Fits the picture into the view and makes that zoom the reference for the zoom steps. It returns
// without touching the zoom when the file does not exist or no picture is loaded.
void maps::Display_Whole_Map() {
    auto& s = state();
    if (!core::File_Exists(s.BaseMap_File)) return;
    PictureView& v = *CSPicture1;
    if (v.image_width() <= 0 || v.image_height() <= 0) return;
    // The smaller ratio wins so that both sides fit. A picture of 800 x 400 in a view of 400 x 300
    // gives 0.5 and 0.75, so the zoom is 0.5 and the window covers 800 x 600 picture pixels.
    const double zx = double(v.view_width()) / v.image_width();
    const double zy = double(v.view_height()) / v.image_height();
    v.zoom = zx < zy ? zx : zy;
    v.window_width = v.view_width() / v.zoom;
    v.window_height = v.view_height() / v.zoom;
    v.window_x = v.window_y = 0;
    Whole_Map_Zoom = static_cast<float>(v.zoom);
    v.viewport()->update();
    process_events();
}

// Limits scrolling to the part of the zoomed picture that exceeds the view. A width of 800 at zoom
// 0.75 is 600; in a view of 400 the scroll may run from 0 to 200. A picture smaller than the view
// leaves no room, so its scroll is 0.
void maps::clamp_scroll() {
    PictureView& v = *CSPicture1;
    const double room_x = std::max(0.0, v.image_width() * v.zoom - v.view_width());
    const double room_y = std::max(0.0, v.image_height() * v.zoom - v.view_height());
    v.scroll_x = std::clamp(v.scroll_x, 0.0, room_x);
    v.scroll_y = std::clamp(v.scroll_y, 0.0, room_y);
}

// Brings everything in line after a change of zoom or scroll; the zoom must be above zero.
// Clamping comes first because the window origin is derived from the scroll, and the marks come
// last because they need the new window size and must follow the repaint.
void maps::view_changed() {
    PictureView& v = *CSPicture1;
    clamp_scroll();
    v.refresh();
    v.window_width = v.view_width() / v.zoom;
    v.window_height = v.view_height() / v.zoom;
    // Rounds the scroll in the same way as CSPicture1_MouseDown(), so the window and the clicked
    // positions agree.
    v.window_x = std::nearbyint(v.scroll_x) / v.zoom;
    v.window_y = std::nearbyint(v.scroll_y) / v.zoom;
    process_events();
    Draw_Reference_Points();
}

// Draws both reference marks in picture coordinates, then works out the extent of the map from the
// points and the typed coordinates. It does not erase old marks, so callers refresh the picture
// first where needed.
void maps::Draw_Reference_Points() {
    auto& s = state();
    PictureView& v = *CSPicture1;
    const float x1 = float(s.BaseMap_Px1), y1 = float(s.BaseMap_Py1);
    const float x2 = float(s.BaseMap_Px2), y2 = float(s.BaseMap_Py2);
    const int saved_mode = v.draw_mode;
    v.draw_mode = 6;
    // Marks appear only when the points differ in both directions; a single picked point, with the
    // other still at zero, is drawn. Within this, a point with a zero coordinate gets no mark.
    if (x1 != x2 && y1 != y2) {
        // One hundredth of the larger window side keeps the marks equally large on screen at any
        // zoom: a window of 800 gives 8 picture pixels, which at zoom 0.5 are 4 screen pixels.
        const float sz = float(std::max(v.window_width, v.window_height) / 100);
        if (x1 != 0 && y1 != 0) {
            v.draw_line(x1 - sz, y1, x1 + sz, y1);
            v.draw_line(x1, y1 - sz, x1, y1 + sz);
            v.line_width = 2;
            // Strokes of a figure 1 to the lower right of the cross, as Y grows downwards: a stem
            // of two units and a flag to the left.
            const float tx = x1 + sz, ty = y1 + sz;
            v.draw_line(tx, ty, tx, ty + 2 * sz);
            v.draw_line(tx, ty, tx - sz, ty + sz);
            v.line_width = 1;
        }
        if (x2 != 0 && y2 != 0) {
            v.draw_line(x2 - sz, y2, x2 + sz, y2);
            v.draw_line(x2, y2 - sz, x2, y2 + sz);
            v.line_width = 2;
            // Strokes of a figure 2; each line_to() continues from the end of the previous stroke,
            // so their order shapes the figure.
            const float tx = x2 + sz, ty = y2 + sz;
            v.draw_line(tx, ty, tx, ty + sz / 2);
            v.draw_line(tx, ty, tx + sz, ty);
            v.line_to(tx + sz, ty + sz / 2);
            v.line_to(tx, ty + 2 * sz);
            v.line_to(tx + sz, ty + 2 * sz);
            v.line_width = 1;
        }
    }
    v.draw_mode = saved_mode;
    if ((x1 != 0 || y1 != 0) && (x2 != 0 || y2 != 0)) {
        // The typed coordinates enter the state only for the call of Base_Map_Scale(), which is
        // not given them as arguments. The stored values are put back afterwards, so typing alone
        // does not change them.
        const float kept[4] = {s.BaseMap_X1, s.BaseMap_Y1, s.BaseMap_X2, s.BaseMap_Y2};
        s.BaseMap_X1 = read_field_single(str(ValueEdit[0]->text()));
        s.BaseMap_Y1 = read_field_single(str(ValueEdit[1]->text()));
        s.BaseMap_X2 = read_field_single(str(ValueEdit[2]->text()));
        s.BaseMap_Y2 = read_field_single(str(ValueEdit[3]->text()));
        BaseMap_Reference_Point low, high;
        float sx = 0, sy = 0, left = 0, right = 0, bottom = 0, top = 0;
        // Capped before the narrowing, as a side above 32767 would not fit into 16 bits.
        std::int16_t w = static_cast<std::int16_t>(std::min(v.image_width(), 32767));
        std::int16_t h = static_cast<std::int16_t>(std::min(v.image_height(), 32767));
        Base_Map_Scale(low, high, sx, sy, left, right, bottom, top, w, h, Extent_Valid);
        s.BaseMap_X1 = kept[0];
        s.BaseMap_Y1 = kept[1];
        s.BaseMap_X2 = kept[2];
        s.BaseMap_Y2 = kept[3];
        if (Extent_Valid) {
            show_extent(true);
            Extent->setText(qs("(" + short_text(left) + "," + short_text(bottom) + ")-(" + short_text(right) +
                               "," + short_text(top) + ")"));
        } else {
            show_extent(false);
        }
    } else {
        show_extent(false);
    }
}

// Handles clicks on the picture according to shift: 0 centres the view or picks a point, 1 zooms
// in, 2 zooms out and 4 shows the whole picture. Only case 0 leaves the switch by break, so the
// picking code below is reached by plain clicks alone.
void maps::CSPicture1_MouseDown(int, int shift, float x, float y, bool inside) {
    auto& s = state();
    PictureView& v = *CSPicture1;
    if (!inside) {
        ui().beep();
        return;
    }
    if (v.zoom <= 0) return;
    // Converts a view position into picture pixels with the zoom that was valid at the click: x
    // 100 with scroll 50 at zoom 0.5 is picture pixel 300.
    const float px = static_cast<float>((x + std::nearbyint(v.scroll_x)) / v.zoom);
    const float py = static_cast<float>((y + std::nearbyint(v.scroll_y)) / v.zoom);
    // Uses the current zoom, so a new zoom must be assigned before the call. Pixel 300 at zoom 1
    // in a view 400 wide gives scroll 100, which puts the pixel in the middle.
    auto centre = [&] {
        v.scroll_x = px * v.zoom - v.view_width() / 2.0;
        v.scroll_y = py * v.zoom - v.view_height() / 2.0;
    };
    switch (shift) {
    case 0:
        if (base_map_dialog_state().Pick_Point == 0) {
            centre();
            view_changed();
        }
        break;
    case 1: {
        // Steps are half of the fitted zoom, not of the current one: from a fit at 0.5 the zoom
        // goes to 0.75, then 1.0. Zooming out reaches 0.25, and the next step would be 0 and is
        // refused.
        const double zoom = v.zoom + kZoomStep * Whole_Map_Zoom;
        if (v.view_width() * zoom >= kLargestView || v.view_height() * zoom >= kLargestView) {
            ui().beep();
            return;
        }
        v.zoom = zoom;
        centre();
        view_changed();
        return;
    }
    case 2: {
        // The zoom stays above zero: a step that would reach it only beeps.
        const double zoom = v.zoom - kZoomStep * Whole_Map_Zoom;
        if (zoom <= 1e-9) {
            ui().beep();
            return;
        }
        v.zoom = zoom;
        centre();
        view_changed();
        return;
    }
    case 4:
        v.zoom = Whole_Map_Zoom;
        v.scroll_x = v.scroll_y = 0;
        v.refresh();
        Display_Whole_Map();
        Draw_Reference_Points();
        return;
    default:
        return;
    }
    auto& pick = base_map_dialog_state().Pick_Point;
    if (pick != 0) {
        // A reference point lies on the picture: a click beside it (in the band shown when the
        // picture is smaller than the view) is refused and picking goes on.
        if (px < 0 || py < 0 || px > float(v.image_width()) || py > float(v.image_height())) {
            ui().beep();
            return;
        }
        // end_picking() leaves Pick_Point alone, so the number is still there to choose the point;
        // it is reset only after the mark is drawn.
        end_picking();
        if (pick == 1) {
            s.BaseMap_Px1 = to_int32(px);
            s.BaseMap_Py1 = to_int32(py);
        } else if (pick == 2) {
            s.BaseMap_Px2 = to_int32(px);
            s.BaseMap_Py2 = to_int32(py);
        }
        v.refresh();
        Draw_Reference_Points();
        pick = 0;
    }
}

// Undoes the cursor and mouse grab of Command1_Click(). The grab is released only if this viewport
// holds it, so the call does no harm when no picking is under way.
void maps::end_picking() {
    if (QWidget::mouseGrabber() == CSPicture1->viewport()) CSPicture1->viewport()->releaseMouse();
    CSPicture1->viewport()->unsetCursor();
}

// Starts picking point index + 1, as Pick_Point 0 means that none is being picked. The grab sends
// clicks elsewhere to the picture too; Qt allows it only for a visible widget.
void maps::Command1_Click(int index) {
    auto& s = state();
    CSPicture1->viewport()->setCursor(Qt::CrossCursor);
    if (CSPicture1->isVisible()) CSPicture1->viewport()->grabMouse(Qt::CrossCursor);
    s.BaseMap_Shown = 0;
    base_map_dialog_state().Pick_Point = static_cast<std::int16_t>(index + 1);
}

// The extent label lies below both pages, so it has to be hidden on the vector page; returning to
// the raster page fits the picture again and recomputes the extent.
void maps::SSTab1_Click(int previous_tab) {
    if (SSTab1->currentIndex() == kRasterPage && previous_tab == kVectorPage) {
        Display_Whole_Map();
        Draw_Reference_Points();
    } else if (SSTab1->currentIndex() == kVectorPage) {
        show_extent(false);
    }
}

// Runs at each change of the text, so the extent follows the typing. The index does not matter, as
// all four fields are read again.
void maps::ValueEdit_Change(int) {
    if (loading_) return;
    if (SSTab1->currentIndex() == kRasterPage) {
        CSPicture1->refresh();
        Draw_Reference_Points();
    }
}

// Puts the chosen file name into the row; the state is untouched until OK. A RuntimeError from the
// file dialog is treated like a cancelled choice, leaving the field as it was.
void maps::Dxf_Files_MouseDown(int index, int button) {
    if (button != 2) return;
    FileDialogRequest r;
    r.title = "Map Files";
    r.filter = kMapFilter;
    std::optional<std::string> chosen;
    try {
        chosen = ui().open_file(r);
    } catch (const RuntimeError&) {
        return;
    }
    if (chosen) Dxf_Files[index]->setText(qs(lowered(*chosen)));
}

// The chosen color stays on the button until cmdOK_Click() collects it; a cancelled or failed
// choice changes nothing.
void maps::DXF_color_Click(int index) {
    std::optional<std::int32_t> c;
    try {
        c = ui().choose_color(color_face(index));
    } catch (const RuntimeError&) {
        return;
    }
    if (!c) return;
    set_color_face(index, *c);
    cmdOK->setFocus();
}

// Takes a raster file into the state at once, because the preview functions work from there;
// unload() takes the choice back if the dialog is cancelled.
void maps::MapsOpenFile_Click() {
    auto& s = state();
    FileDialogRequest r;
    r.title = "Raster Graphics";
    r.filter = kRasterFilter;
    std::optional<std::string> chosen;
    try {
        chosen = ui().open_file(r);
    } catch (const RuntimeError&) {
        return;
    }
    if (!chosen) return;
    const std::string path = lowered(*chosen);
    RasterFile->setText(qs(path));
    if (!core::File_Exists(path)) {
        // The field always shows BaseMap_File, which the checks of OK test.
        s.BaseMap_File = path;
        Basemap_visible_check->setEnabled(false);
        return;
    }
    Basemap_visible_check->setEnabled(true);
    // Choosing the same path again reloads and refits the picture but keeps the reference points
    // and the typed coordinates.
    if (path != s.BaseMap_File) {
        s.BaseMap_File = path;
        const auto& h = s.Model_Header;
        const float corners[4] = {h.Sheet_X1, h.Sheet_Y1, h.Sheet_X2, h.Sheet_Y2};
        // Must precede the filling of the fields: each changed text runs ValueEdit_Change(), and
        // with all points at zero that draws no marks on the old picture and only hides the
        // extent.
        s.BaseMap_Px1 = s.BaseMap_Py1 = s.BaseMap_Px2 = s.BaseMap_Py2 = 0;
        for (int i = 0; i < 4; ++i)
            ValueEdit[i]->setText(qs(plain_text(corners[i])));
        CSPicture1->scroll_x = CSPicture1->scroll_y = 0;
        s.BaseMap_Shown = 0;
    }
    if (!CSPicture1->load(qs(s.BaseMap_File)) || CSPicture1->image_width() == 0 ||
        CSPicture1->image_height() == 0)
        return;
    Display_Whole_Map();
    Draw_Reference_Points();
}

// Collects the raw texts and lets Maps_OK() judge them. A result of -1 closes the dialog; 0 to 7
// moves the focus to that file row, and any other result just leaves the dialog open.
void maps::cmdOK_Click() {
    Maps_Form f;
    for (int i = 0; i < 8; ++i) {
        Maps_Form::Row& r = f.rows[i];
        r.File = str(Dxf_Files[i]->text());
        r.Shift_X = str(DXF_shift_X[i]->text());
        r.Shift_Y = str(DXF_shift_Y[i]->text());
        r.Factor = str(DXF_factor[i]->text());
        r.Color = color_face(i);
        r.Shown = DXF_check[i]->isChecked();
    }
    for (int i = 0; i < 4; ++i)
        f.values[i] = str(ValueEdit[i]->text());
    f.raster_file = str(RasterFile->text());
    f.raster_visible = Basemap_visible_check->isChecked();
    f.picture_width = CSPicture1->image_width();
    f.picture_height = CSPicture1->image_height();
    const int result = Maps_OK(f);
    if (result >= 0 && result < 8) Dxf_Files[result]->setFocus();
    if (result != -1) return;
    CSPicture1->load(QString());
    accept();
}

void maps::cmdCancel_Click() {
    state().Maps_Dialog_Cancelled = -1;
    reject();
}

void maps::cmdHelp_Click() {
    hooks().Call_Help(79);
}

// Ends a run once, however often it is called, until load() clears the flag again.
void maps::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    end_picking();
    base_map_dialog_state().Pick_Point = 0;
    // Picking and the file choice are undone from the model file.
    if (state().Maps_Dialog_Cancelled) Restore_Base_Map_State();
}

// Both accept() and reject() arrive here. unload() comes first, so the mouse is released before
// the dialog hides and the state is settled before the caller of the modal run continues.
void maps::done(int r) {
    if (r == QDialog::Rejected) state().Maps_Dialog_Cancelled = -1;
    unload();
    QDialog::done(r);
}

void maps::closeEvent(QCloseEvent* e) {
    state().Maps_Dialog_Cancelled = -1;
    QDialog::closeEvent(e);
}

// While a point is being picked, Escape stops only the picking; without this branch QDialog would
// reject the whole dialog.
void maps::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && picking()) {
        end_picking();
        base_map_dialog_state().Pick_Point = 0;
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

maps& maps_dialog() {
    // Owned by the window that was active when it was made; made again once that window is gone.
    static QPointer<maps> dialog;
    if (!dialog) dialog = new maps(QApplication::activeWindow());
    return *dialog;
}

// load() runs before the dialog is shown, which is why the fit of the picture may have to wait for
// showEvent().
void Show_Maps_Dialog() {
    maps& d = maps_dialog();
    d.load();
    exec_modal(d);
}

} // namespace qx::display
