/*
 * Shows one section of the viewed grid as a 3D chart in a window of its own and holds the part of
 * the spatial viewer that fills that window. An Apply in cmdShow3D_Click loads the section through
 * the viewer's core, copies the option boxes into the chart and brings the window up. Page Up and
 * Page Down in the window go the other way: they change the viewer's section index and run the
 * same Apply again. A spin is kept up by the viewer's timer, so Back and the close box both stop
 * that timer.
 */
#include "viewers/qt/view3d.h"

#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt_charts/chart3d.h"
#include "platform/ui.h"
#include "viewers/qt/chart_print.h"
#include "viewers/qt/parameter_show_view.h"
#include "viewers/show2d.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qx::viewers {

namespace {
// Layout is worked out in twips and turned into pixels at the end: a window 640 pixels wide counts
// as 9600 twips.
constexpr int kTwipsPerPixel = 15;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

// ---- The chart window ----

View3D::View3D() {
    setObjectName(QStringLiteral("View3D"));
    setWindowTitle(QStringLiteral("Parameter Distribution"));
    // Closing destroys the window with its chart and buttons, while Back just hides it and keeps
    // the chart as it was.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 480);
    chart_ = new charts::Chart3D(this);
    chart_->setObjectName(QStringLiteral("Chart3D1"));
    cmdBack_ = new QPushButton(QStringLiteral("Back"), this);
    cmdBack_->setObjectName(QStringLiteral("cmdBack"));
    cmdPrint_ = new QPushButton(QStringLiteral("Print"), this);
    cmdPrint_->setObjectName(QStringLiteral("cmdPrint"));
    connect(cmdBack_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdBack_Click(); }); });
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdPrint_Click(); }); });
    // Key preview: the window sees the keys of its controls first.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(chart_),
                       static_cast<QWidget*>(cmdBack_), static_cast<QWidget*>(cmdPrint_)})
        w->installEventFilter(this);
    // A hidden window gets no resize event until it is shown, so the first layout is done here,
    // after the chart and both buttons exist.
    Form_Resize();
}

View3D::~View3D() = default;

// Both buttons sit 1500 twips (100 pixels) in from the right edge, Print 500 twips below Back. For
// 640 x 480 pixels, which is 9600 x 7200 twips, Back lands at (8100, 5700) and Print at (8100,
// 6200), or pixels (540, 380) and (540, 413).
View3D_Places View3D_Button_Places(int W, int H) {
    return {QPoint(W - 1500, H - 1500), QPoint(W - 1500, H - 1000)};
}

void View3D::Form_Resize() {
    ErrorScope err{"View3D", "Form_Resize", Trap::Dialog, "[View3D] Private Sub Form_Resize()"};
    err.step([&] {
        const int W = width() * kTwipsPerPixel, H = height() * kTwipsPerPixel;
        chart_->setGeometry(0, 0, W / kTwipsPerPixel, H / kTwipsPerPixel);
        const View3D_Places p = View3D_Button_Places(W, H);
        cmdBack_->move(p.back / kTwipsPerPixel);
        cmdPrint_->move(p.print / kTwipsPerPixel);
        // The chart covers the whole window, so the buttons have to be lifted above it to be seen
        // and clicked.
        cmdBack_->raise();
        cmdPrint_->raise();
    });
}

void View3D::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void View3D::cmdBack_Click() {
    ErrorScope err{"View3D", "cmdBack_Click", Trap::Dialog, "[View3D] Private Sub cmdBack_Click()"};
    err.step([&] {
        // The timer belongs to the viewer window; it is stopped before hiding so that the angles
        // don't go on turning behind a hidden chart.
        if (Parameter_Show_View_Loaded()) Parameter_Show_View_Form().Timer1()->stop();
        hide();
    });
}

void View3D::cmdPrint_Click() {
    ErrorScope err{"View3D", "cmdPrint_Click", Trap::Dialog, "[View3D] Private Sub cmdPrint_Click()"};
    err.step([&] {
        // Without a printer the chart goes into a PDF file of its own beside the model.
        Print_Chart_Page(*this, "_chart.pdf", [&] { return chart_->print(); });
    });
}

// Steps the viewer's section by one and redraws. The text box must be written along with the
// index, because cmdShow3D_Click takes the section from the box again. At either end it beeps and
// draws nothing: with five sections, Page Down on section 5 stays at 5.
void View3D::Form_KeyDown(int KeyCode, int Shift) {
    (void)Shift;
    ErrorScope err{"View3D", "Form_KeyDown", Trap::Dialog,
                   "[View3D] Private Sub Form_KeyDown(KeyCode As Integer, Shift As Integer)"};
    err.step([&] {
        Parameter_Show_View& v = Parameter_Show_View_Form();
        if (KeyCode == 33) {
            if (v.nSchichte() > 1) {
                v.set_nSchichte(static_cast<std::int16_t>(v.nSchichte() - 1));
                v.txtSchichte()->setText(q(short_text(v.nSchichte())));
                v.cmdShow3D_Click();
            } else {
                ui().beep();
            }
        } else if (KeyCode == 34) {
            if (v.nSchichte() + 1 <= v.nSchichteMax()) {
                v.set_nSchichte(static_cast<std::int16_t>(v.nSchichte() + 1));
                v.txtSchichte()->setText(q(short_text(v.nSchichte())));
                v.cmdShow3D_Click();
            } else {
                ui().beep();
                // Also brings an index that was above the maximum back to the last section.
                v.set_nSchichte(v.nSchichteMax());
            }
        }
    });
}

// The filter sits on the window and on its controls. Returning true swallows the page keys, so a
// focused button or the chart doesn't act on them too, and a key pressed in a control doesn't
// travel up to the window and step twice.
bool View3D::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            guard_event([&] { Form_KeyDown(key == Qt::Key_PageUp ? 33 : 34, 0); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void View3D::closeEvent(QCloseEvent* event) {
    // The close box stops the spin, as Back does.
    if (Parameter_Show_View_Loaded()) Parameter_Show_View_Form().Timer1()->stop();
    event->accept();
}

// ---- The drawing (the viewer's Apply) ----

View3D& Parameter_Show_View::view3d() {
    // Created on first demand, so a viewer that has not drawn yet owns no chart window.
    if (!view3d_) view3d_ = new View3D();
    return *view3d_;
}

void Parameter_Show_View::cmdShow3D_Click() {
    ErrorScope err{"Parameter_Show_View", "cmdShow3D_Click", Trap::Dialog,
                   "[Parameter_Show_View] Public Sub cmdShow3D_Click()"};
    // Tested before the busy state is set, so this early return has nothing to undo.
    if (typed_number_refused()) return;
    err.step([&] { ui().set_busy(true); });
    err.step([&] {
        // Outside 1 to nSchichteMax the index is taken into that range and shown, as the box's lost
        // focus does.
        core_.txtSchichte = txtSchichte_->text().toStdString();
        core_.Take_Section_Index();
        txtSchichte_->setText(q(core_.txtSchichte));
    });
    bool stopped = false;
    err.step([&] {
        charts::Chart3D* chart = view3d().Chart3D1();
        // The chart is held from before the load until the last option is set, so that values and
        // options appear together in one drawing.
        chart->set_batch(true);
        // Cleared before the load and read after it: this is how the load reports that it closed
        // the viewer on the way.
        terminated_ = false;
        core_.LoadChartData();
        // A block the file lacks closes the viewer: nothing more is drawn.
        stopped = terminated_;
    });
    if (stopped) {
        // The step that normally ends the busy state is skipped on this path, so it is ended here.
        ui().set_busy(false);
        return;
    }
    err.step([&] {
        charts::Chart3D* chart = view3d().Chart3D1();
        chart->set_batch(true);
        // Must run before Axis_Titles below: building the header also sets the two axis names that
        // the titles are made from. The old header goes in because it is handed back when no plane
        // is set.
        header_ = q(core_.Section_Header(header_.toStdString()));
        chart->set_header(header_, QStringLiteral("Times New Roman"), 11, true);
        for (int n = 0; n < 12; ++n)
            chart->set_option(n, chkOptions_[n]->isChecked());
        chart->set_scales(read_number(txtXScale_->text().toStdString()),
                          read_number(txtYScale_->text().toStdString()));
        chart->set_rotation(read_number(txtXAngle_->text().toStdString()),
                            read_number(txtYAngle_->text().toStdString()),
                            read_number(txtZAngle_->text().toStdString()));
        const auto titles = core_.Axis_Titles();
        for (int a = 0; a < 3; ++a)
            chart->set_axis_title(a, q(titles[static_cast<std::size_t>(a)]));
        // The order of the boxes fixes the grid-line number each one switches, so it must match
        // the numbering of the chart.
        const QCheckBox* grid_boxes[] = {chkXXY_, chkXXZ_, chkYXY_, chkYYZ_, chkZXZ_, chkZYZ_};
        for (int n = 0; n < 6; ++n)
            chart->set_grid_lines(n, grid_boxes[n]->isChecked());
        chart->set_perspective(read_number(txtPerspective_->text().toStdString()));
        bSpinX = chkXSpin_->isChecked();
        bSpinY = chkYSpin_->isChecked();
        bSpinZ = chkZSpin_->isChecked();
        // The flags are taken over at Apply, and the timer runs while at least one axis is to
        // spin.
        if (bSpinX || bSpinY || bSpinZ) {
            Timer1_->start();
        } else {
            Timer1_->stop();
            bSpinX = bSpinY = bSpinZ = false;
        }
        chart->set_batch(false);
        view3d().show();
        view3d().raise();
        ui().set_busy(false);
    });
}

// ---- The spin ----

void Parameter_Show_View::Timer1_Timer() {
    // One tick turns each spinning axis by one degree, in its text box and, when the chart window
    // exists, in the chart.
    ErrorScope err{"Parameter_Show_View", "Timer1_Timer", Trap::Dialog,
                   "[Parameter_Show_View] Private Sub Timer1_Timer()"};
    err.step([&] {
        QLineEdit* boxes[] = {txtXAngle_, txtYAngle_, txtZAngle_};
        const bool flags[] = {bSpinX != 0, bSpinY != 0, bSpinZ != 0};
        for (int n = 0; n < 3; ++n) {
            if (!flags[n]) continue;
            const double a = read_number(boxes[n]->text().toStdString());
            // Wraps at the full circle and keeps fractions: 358 becomes 359, 359 becomes 0 and
            // 359.5 becomes 0.5.
            boxes[n]->setText(q(short_text(a + 1 < 360 ? a + 1 : a - 359)));
            if (view3d_) {
                charts::Chart3D* chart = view3d_->Chart3D1();
                // The angles of the other two axes come from the chart's record and not from their
                // boxes, so a number typed there without Apply does not turn the chart.
                const charts::Chart3D_Record& r = chart->record();
                // Read back from the box, so the chart gets the number exactly as it is displayed.
                const double v = read_number(boxes[n]->text().toStdString());
                chart->set_rotation(n == 0 ? v : r.rotation_x, n == 1 ? v : r.rotation_y,
                                    n == 2 ? v : r.rotation_z);
            }
        }
    });
}

} // namespace qx::viewers
