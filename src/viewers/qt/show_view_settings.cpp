// The chart-view controls of the spatial viewer: plot type, plot options, scales, perspective,
// rotation angles with their spin boxes, grid lines; the key filter and limits of the number boxes.

#include "viewers/qt/parameter_show_view.h"

#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/numbers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "Parameter_Show_View";

constexpr const char* kOptionCaptions[12] = {"Mesh",   "Shaded", "Contour", "Zones",  "Solid",         "Hidden Lines",
                                             "X Mesh", "Y Mesh", "Legend",  "Double Buffer", "Contoured Floor",
                                             "Zoned Floor"};
constexpr bool kOptionInitial[12] = {true, true, false, true, false, false, true, true, true, true, false, false};

struct Limits {
    double upper, lower;
    const char* upper_text;
    const char* lower_text;
};

} // namespace

QWidget* Parameter_Show_View::build_chart_controls() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    auto* plot_row = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("Plot :"), panel);
    label1->setObjectName(QStringLiteral("Label1"));
    plot_row->addWidget(label1);
    const char* plot_captions[] = {"2D Projection", "3D Surface"};
    for (int n = 0; n < 2; ++n) {
        auto* o = new QRadioButton(QString::fromUtf8(plot_captions[n]), panel);
        o->setObjectName(QStringLiteral("OptPlot_%1").arg(n));
        plot_row->addWidget(o);
        OptPlot_[static_cast<std::size_t>(n)] = o;
    }
    OptPlot_[1]->setChecked(true);
    for (int n = 0; n < 2; ++n)
        connect(OptPlot_[static_cast<std::size_t>(n)], &QRadioButton::toggled, this, [this, n](bool on) {
            if (on) guard_event([&] { OptPlot_Click(n); });
        });
    plot_row->addStretch(1);
    column->addLayout(plot_row);

    Frame1_ = new QGroupBox(QStringLiteral("Plot Properties"), panel);
    Frame1_->setObjectName(QStringLiteral("Frame1_1"));
    auto* grid = new QGridLayout(Frame1_);
    for (int n = 0; n < 12; ++n) {
        auto* c = new QCheckBox(QString::fromUtf8(kOptionCaptions[n]), Frame1_);
        c->setObjectName(QStringLiteral("chkOptions_%1").arg(n));
        c->setChecked(kOptionInitial[n]);
        chkOptions_[static_cast<std::size_t>(n)] = c;
        if (n == 5) c->setVisible(false); // "Hidden Lines": kept, saved and read, never shown
        else grid->addWidget(c, n / 3, n % 3);
        connect(c, &QCheckBox::toggled, this, [this, n] { guard_event([&] { chkOptions_Click(n); }); });
    }
    auto line = [&](const char* name, const char* text, QWidget* parent) {
        auto* e = new QLineEdit(QString::fromUtf8(text), parent);
        e->setObjectName(QString::fromUtf8(name));
        e->installEventFilter(this);
        return e;
    };
    auto* lblScale = new QLabel(QStringLiteral("Scale:"), Frame1_);
    lblScale->setObjectName(QStringLiteral("lblScale"));
    txtXScale_ = line("txtXScale", "150", Frame1_);
    txtYScale_ = line("txtYScale", "100", Frame1_);
    grid->addWidget(lblScale, 4, 0);
    grid->addWidget(txtXScale_, 4, 1);
    grid->addWidget(txtYScale_, 4, 2);
    lblPerspective_ = new QLabel(QStringLiteral("Perspective :"), Frame1_);
    lblPerspective_->setObjectName(QStringLiteral("lblPerspective"));
    txtPerspective_ = line("txtPerspective", "2.5", Frame1_);
    grid->addWidget(lblPerspective_, 5, 0);
    grid->addWidget(txtPerspective_, 5, 1);
    column->addWidget(Frame1_);

    auto* angles = new QGroupBox(panel);
    auto* ag = new QGridLayout(angles);
    lblAngle_ = new QLabel(QStringLiteral("Angle:"), angles);
    lblAngle_->setObjectName(QStringLiteral("lblAngle"));
    ag->addWidget(lblAngle_, 0, 0);
    auto angle_row = [&](int row, const char* axis, const char* text, QLabel*& label, QLineEdit*& box,
                         QCheckBox*& spin) {
        label = new QLabel(QString::fromUtf8(axis), angles);
        label->setObjectName(QStringLiteral("lbl%1Angle").arg(QString::fromUtf8(axis)));
        box = line((std::string("txt") + axis + "Angle").c_str(), text, angles);
        spin = new QCheckBox(QStringLiteral("Spin"), angles);
        spin->setObjectName(QStringLiteral("chk%1Spin").arg(QString::fromUtf8(axis)));
        ag->addWidget(label, row, 1);
        ag->addWidget(box, row, 2);
        ag->addWidget(spin, row, 3);
    };
    angle_row(0, "X", "45", lblXAngle_, txtXAngle_, chkXSpin_);
    angle_row(1, "Y", "0", lblYAngle_, txtYAngle_, chkYSpin_);
    angle_row(2, "Z", "45", lblZAngle_, txtZAngle_, chkZSpin_);

    auto* lblGridlines = new QLabel(QStringLiteral("Grid Lines:"), angles);
    lblGridlines->setObjectName(QStringLiteral("lblGridlines"));
    ag->addWidget(lblGridlines, 3, 0);
    auto grid_box = [&](const char* name, const char* caption, int row, int col) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), angles);
        c->setObjectName(QString::fromUtf8(name));
        ag->addWidget(c, row, col);
        return c;
    };
    const char* rows[] = {"lblXGrid", "lblYGrid", "lblZGrid"};
    for (int r = 0; r < 3; ++r) {
        auto* l = new QLabel(QString(QChar('X' + r)), angles);
        l->setObjectName(QString::fromUtf8(rows[r]));
        ag->addWidget(l, 4 + r, 1);
    }
    chkXXY_ = grid_box("chkXXY", "XY", 4, 2);
    chkXXZ_ = grid_box("chkXXZ", "XZ", 4, 3);
    chkYXY_ = grid_box("chkYXY", "XY", 5, 2);
    chkYYZ_ = grid_box("chkYYZ", "YZ", 5, 3);
    chkZXZ_ = grid_box("chkZXZ", "XZ", 6, 2);
    chkZYZ_ = grid_box("chkZYZ", "YZ", 6, 3);
    column->addWidget(angles);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(1);
    connect(Timer1_, &QTimer::timeout, this, [this] { guard_event([&] { Timer1_Timer(); }); });
    return panel;
}

QLineEdit* Parameter_Show_View::box(const char* name) const {
    return findChild<QLineEdit*>(QString::fromUtf8(name));
}

QCheckBox* Parameter_Show_View::check(const char* name) const {
    return findChild<QCheckBox*>(QString::fromUtf8(name));
}

void Parameter_Show_View::OptPlot_Click(int Index) {
    ErrorScope err{kModule, "OptPlot_Click", Trap::Dialog,
                   "[Parameter_Show_View] Public Sub OptPlot_Click(Index As Integer)"};
    err.step([&] {
        if (Index != 0 && Index != 1) return;
        const bool surface = Index == 1;
        Frame1_->setTitle(surface ? QStringLiteral("3D Surface / Plot Properties")
                                  : QStringLiteral("2D Projection / Plot Properties"));
        chkOptions_[0]->setChecked(surface);
        chkOptions_[1]->setChecked(surface);
        for (int n : {0, 6, 7, 1, 4, 10, 11, 5})
            chkOptions_[static_cast<std::size_t>(n)]->setEnabled(surface);
        if (surface) chkOptions_[3]->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{lblPerspective_, txtPerspective_, lblAngle_, lblXAngle_,
                                                          txtXAngle_, chkXSpin_, lblYAngle_, txtYAngle_, chkYSpin_,
                                                          lblZAngle_, txtZAngle_, chkZSpin_})
            w->setEnabled(surface);
    });
}

void Parameter_Show_View::chkOptions_Click(int Index) {
    (void)Index;
    const bool mesh = chkOptions_[0]->isChecked();
    chkOptions_[6]->setEnabled(mesh);
    chkOptions_[7]->setEnabled(mesh);
}

void Parameter_Show_View::CheckKeyCode(int& KeyAscii) {
    const bool digit = KeyAscii >= 48 && KeyAscii <= 57;
    if (!(digit || KeyAscii == 46 || KeyAscii == 8 || KeyAscii == 9)) KeyAscii = 0;
}

bool Parameter_Show_View::number_key_dropped(QLineEdit* box, QKeyEvent* key) {
    int code = 0;
    switch (key->key()) {
    case Qt::Key_Backspace: code = 8; break;
    case Qt::Key_Tab: code = 9; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: code = 13; break;
    default:
        // Keys without a character (arrows, Delete, Home, End) are no key presses.
        if (key->text().isEmpty() || key->text().at(0).unicode() == 127 || (key->modifiers() & Qt::ControlModifier))
            return false;
        code = key->text().at(0).unicode();
    }
    if (code == 9) return false;
    CheckKeyCode(code);
    if (code == 0) return true;
    if (code == 8) return false;
    // Typing adds at most the box's number of characters; code may write more.
    int limit = 10;
    if (box == txtXScale_ || box == txtYScale_) limit = 3;
    else if (box == txtPerspective_) limit = 5;
    return box->text().size() - box->selectedText().size() >= limit;
}

void Parameter_Show_View::number_box_LostFocus(QLineEdit* box) {
    struct Rule {
        QLineEdit* box;
        const char* name;
        double upper, lower;
    };
    const Rule rules[] = {{txtXAngle_, "txtXAngle", 360, 0},     {txtYAngle_, "txtYAngle", 360, 0},
                          {txtZAngle_, "txtZAngle", 360, 0},     {txtXScale_, "txtXScale", 5000, 1},
                          {txtYScale_, "txtYScale", 500, 1},     {txtPerspective_, "txtPerspective", 100, 1}};
    for (const Rule& r : rules) {
        if (r.box != box) continue;
        const std::string proc = std::string(r.name) + "_LostFocus";
        ErrorScope err{kModule, proc, Trap::Dialog, "[Parameter_Show_View] Private Sub " + proc + "()"};
        err.step([&] {
            const double v = read_number(box->text().toStdString());
            if (v > r.upper) box->setText(QString::fromStdString(short_text(r.upper)));
            else if (v < r.lower) box->setText(QString::fromStdString(short_text(r.lower)));
        });
    }
}

void Parameter_Show_View::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        cmdShow3D_Click();
    }
}

} // namespace qx::viewers

