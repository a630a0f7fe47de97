/*
 * Runs the Print Plot dialog: it keeps the picture's size and margins in one shared settings
 * record, shows them in a scaled preview and prints the worksheet's picture with them. Check
 * boxes, typed keys and the printer choice change the settings, after which SetupPreview
 * recomputes the layout and place_widgets turns it into pixels. Size must be settled before
 * centring, since the margins are derived from it. Show_PrintPlot loads the one form anew before
 * each modal run, and print_rectangle converts the sheet-based margins for the printer.
 */
#include "display/output/qt/print_plot.h"

#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/services/qt/pdf_without_printer.h"
#include "display/device/plot_device.h"
#include "display/output/qt/save_plot.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/canvas_widget.h"
#include "platform/qt/modal.h"
#include "platform/qt/printer.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qx::display {

namespace {

// 1440 twips to the inch divided by 25.4 mm gives about 56.7.
constexpr double kTwipsPerMm = 56.7;
// The sheet box as laid out: 6960 x 4000 twips at (72, 36), in an area of its width plus its left
// offset on both sides.
constexpr double kSheetLeft = 72, kSheetTop = 36, kSheetWidth = 6960, kSheetHeight = 4000;
constexpr double kSheetAreaWidth = kSheetWidth + 2 * kSheetLeft,
                 kSheetAreaHeight = kSheetHeight + 2 * kSheetTop;

// Page quantities, read from the printer whenever needed: the sheet (PW, PH) and the printable
// area (AW, AH), millimetres.
double PW() {
    return printer().page_size_mm().width();
}
double PH() {
    return printer().page_size_mm().height();
}
double AW() {
    return printer().printable_area_mm().width();
}
double AH() {
    return printer().printable_area_mm().height();
}

QString field_text(float v) {
    return QString::fromStdString(short_text(v));
}

// The number at the start of the text; 0 for text without one (or beyond the number range).
double leading_number(const QLineEdit* field) {
    try {
        return read_number(field->text().toStdString());
    } catch (const RuntimeError&) {
        return 0;
    }
}

QPushButton* button(QWidget* parent, const QString& name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    // Without this, Enter in a number box would press one of the dialog's buttons.
    b->setAutoDefault(false);
    return b;
}

// The worksheet's size in pixels; empty without a worksheet window.
QSize worksheet_size() {
    auto* canvas = dynamic_cast<CanvasWidget*>(&worksheet());
    // A default QSize is -1 by -1, so callers test for sizes above 0 rather than for 0.
    return canvas ? canvas->size() : QSize();
}

} // namespace

Print_Settings& print_settings() {
    static Print_Settings s;
    return s;
}

void reset_print_settings() {
    print_settings() = Print_Settings{};
}

PrintPlot::PrintPlot() : QDialog(nullptr) {
    setObjectName(QStringLiteral("PrintPlot"));
    setWindowTitle(QStringLiteral("Print Plot"));
    setModal(true);

    // Twips per screen pixel: at 96 dpi this is 15, so the 6960 twip sheet box is 464 pixels wide.
    // 96 stands in when the dpi is not positive.
    const double tpp = 1440.0 / (logicalDpiX() > 0 ? logicalDpiX() : 96);
    auto* area = new QWidget(this);
    area->setFixedSize(int(kSheetAreaWidth / tpp), int(kSheetAreaHeight / tpp));
    Sheet_ = new QWidget(area);
    Sheet_->setObjectName(QStringLiteral("Sheet"));
    Sheet_->setAutoFillBackground(true);
    QPalette grey = Sheet_->palette();
    grey.setColor(QPalette::Window, QColor(224, 224, 224));
    Sheet_->setPalette(grey);
    Preview_ = new QWidget(Sheet_);
    Preview_->setObjectName(QStringLiteral("Preview"));
    Preview_->setAutoFillBackground(true);
    QPalette white = Preview_->palette();
    white.setColor(QPalette::Window, Qt::white);
    Preview_->setPalette(white);
    Image1_ = new QLabel(Preview_);
    Image1_->setObjectName(QStringLiteral("Image1"));
    // The label stretches the pixmap to its own geometry, so placing the label is all it takes to
    // scale the picture.
    Image1_->setScaledContents(true);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("Frame1"));
    auto* options_layout = new QVBoxLayout(options);
    const char* checks[2] = {"Use full page", "Center on page"};
    for (int i = 0; i < 2; ++i) {
        auto* c = new QCheckBox(QString::fromLatin1(checks[i]), options);
        c->setObjectName(QStringLiteral("Check1_%1").arg(i));
        options_layout->addWidget(c);
        // toggled also fires when code changes the box; load relies on this to apply the stored
        // options.
        connect(c, &QCheckBox::toggled, this, [this, i](bool) { guard_event([&] { Check1_Click(i); }); });
        Check1_[std::size_t(i)] = c;
    }
    const char* frames[2] = {"Image Size (millimeters)", "Margins (millimeters)"};
    const char* labels[4] = {"Width:", "Height:", "Left:", "Top:"};
    std::array<QGroupBox*, 2> frame{};
    for (int f = 0; f < 2; ++f) {
        frame[std::size_t(f)] = new QGroupBox(QString::fromLatin1(frames[f]), this);
        frame[std::size_t(f)]->setObjectName(QStringLiteral("Frame2_%1").arg(f));
        auto* grid = new QGridLayout(frame[std::size_t(f)]);
        for (int j = 0; j < 2; ++j) {
            // Numbers the boxes across both frames: the second frame's first row is 2 * 1 + 0 = 2,
            // the left margin. Text1_KeyUp and the labels use the same numbers.
            const int i = 2 * f + j;
            auto* label = new QLabel(QString::fromLatin1(labels[i]), frame[std::size_t(f)]);
            auto* field = new QLineEdit(frame[std::size_t(f)]);
            field->setObjectName(QStringLiteral("Text1_%1").arg(i));
            field->installEventFilter(this);
            Label1_[std::size_t(i)] = label;
            grid->addWidget(label, j, 0);
            grid->addWidget(field, j, 1);
            Text1_[std::size_t(i)] = field;
        }
    }
    auto* frames_row = new QHBoxLayout;
    frames_row->addWidget(options);
    frames_row->addWidget(frame[0]);
    frames_row->addWidget(frame[1]);

    auto* buttons = new QHBoxLayout;
    const char* captions[3] = {"Print", "Close", "Printer..."};
    for (int i = 0; i < 3; ++i) {
        Command1_[std::size_t(i)] = button(this, QStringLiteral("Command1_%1").arg(i), captions[i]);
        connect(Command1_[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { guard_event([&] { Command1_Click(i); }); });
    }
    Help_ = button(this, QStringLiteral("Help"), "Help");
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
    buttons->addWidget(Command1_[2]);
    buttons->addStretch();
    buttons->addWidget(Command1_[1]);
    buttons->addWidget(Command1_[0]);
    buttons->addWidget(Help_);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    // One shot per start: Text1_KeyDown starts it again only when it is no longer running.
    Timer1_->setSingleShot(true);
    Timer1_->setInterval(1000);
    connect(Timer1_, &QTimer::timeout, this, [this] { guard_event([&] { Timer1_Timer(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(area, 0, Qt::AlignHCenter);
    layout->addLayout(frames_row);
    layout->addLayout(buttons);
}

double PrintPlot::aspect_w() const {
    const QSize size = worksheet_size();
    // Falls back to a square picture when there is no usable worksheet size, which also keeps the
    // divisions by the aspect finite.
    return size.height() > 0 ? double(size.width()) / size.height() : 1;
}

double PrintPlot::aspect_h() const {
    const QSize size = worksheet_size();
    return size.width() > 0 ? double(size.height()) / size.width() : 1;
}

// Fits the largest picture of the worksheet's shape into the printable area. With an area of 200 x
// 280 mm and a worksheet of 800 x 600 pixels, 0.71 is below 1.33, so the width limits: 200 x 150
// mm. The margins put the picture at the area's top left corner, taking the area as centred on the
// sheet: (210 - 200) / 2 = 5 mm.
void PrintPlot::UseFullPage() {
    Print_Settings& p = print_settings();
    const double a = AW() / AH(), w = aspect_w();
    if (a <= w) {
        p.Print_Image_Width = float(AW());
        p.Print_Image_Height = float(AW() / w);
    } else {
        p.Print_Image_Height = float(AH());
        p.Print_Image_Width = float(AH() * w);
    }
    p.Print_Left_Margin = float((PW() - AW()) / 2);
    p.Print_Top_Margin = float((PH() - AH()) / 2);
}

// Centres the stored size on the whole sheet, not on the printable area, so it must run after any
// change of size. A 150 mm wide picture on a 210 mm sheet gets a left margin of 30 mm.
void PrintPlot::CenterOnpage() {
    Print_Settings& p = print_settings();
    p.Print_Top_Margin = float((PH() - p.Print_Image_Height) / 2);
    p.Print_Left_Margin = float((PW() - p.Print_Image_Width) / 2);
    // A picture larger than the sheet would get a negative margin; it starts at the edge instead.
    if (p.Print_Top_Margin < 0) p.Print_Top_Margin = 0;
    if (p.Print_Left_Margin < 0) p.Print_Left_Margin = 0;
}

// Shrinks one side of the sheet box to the page's proportions, then derives the printable area and
// the picture from it. For a 210 x 297 mm page, 0.707 is below 6960 / 4000 = 1.74, so the width
// becomes about 2828 twips. The box is only ever made smaller, so a different page needs the
// design size put back first, as load and the printer button do.
void PrintPlot::SetupPreview() {
    const Print_Settings& p = print_settings();
    Preview_Layout& l = layout_;
    const double r = PW() / PH();
    const double sheet_ratio = l.Sheet_Width / l.Sheet_Height;
    Sheet_->hide();
    if (r <= sheet_ratio)
        l.Sheet_Width = l.Sheet_Height * r;
    else
        l.Sheet_Height = l.Sheet_Width / r;
    l.Sheet_Left = (kSheetAreaWidth - l.Sheet_Width) / 2;
    // Scale of the preview against real size: 2828 twips for a 210 mm page is about 0.24.
    const double k = l.Sheet_Width / (PW() * kTwipsPerMm);
    l.Preview_Width = AW() * kTwipsPerMm * k;
    l.Preview_Height = AH() * kTwipsPerMm * k;
    l.Preview_Left = (l.Sheet_Width - l.Preview_Width) / 2;
    l.Preview_Top = (l.Sheet_Height - l.Preview_Height) / 2;
    // Turns the margin from the sheet's edge into a distance from the printable area's corner, in
    // real millimetres. Dividing by k undoes the preview scale: a 30 mm margin with a 5 mm
    // unprintable edge gives 25.
    l.Image_Left = p.Print_Left_Margin - (l.Preview_Left / kTwipsPerMm) / k;
    l.Image_Top = p.Print_Top_Margin - (l.Preview_Top / kTwipsPerMm) / k;
    l.Image_Width = p.Print_Image_Width;
    // The height is derived from the width, so the preview keeps the worksheet's shape.
    l.Image_Height = p.Print_Image_Width * aspect_h();
    Image1_->setPixmap(QPixmap::fromImage(Worksheet_Picture()));
    place_widgets();
    Sheet_->show();
}

void PrintPlot::place_widgets() {
    const Preview_Layout& l = layout_;
    const double tpp = 1440.0 / (logicalDpiX() > 0 ? logicalDpiX() : 96);
    auto px = [tpp](double twips) { return int(std::lround(twips / tpp)); };
    Sheet_->setGeometry(px(l.Sheet_Left), px(l.Sheet_Top), px(l.Sheet_Width), px(l.Sheet_Height));
    Preview_->setGeometry(px(l.Preview_Left), px(l.Preview_Top), px(l.Preview_Width), px(l.Preview_Height));
    // The preview's own unit is the printer's millimetre.
    const double per_mm = AW() > 0 ? (l.Preview_Width / tpp) / AW() : 0;
    // The clamp keeps an extreme typed size within what an int holds after rounding.
    auto mm = [per_mm](double v) { return int(std::lround(std::clamp(v * per_mm, -1e6, 1e6))); };
    Image1_->setGeometry(mm(l.Image_Left), mm(l.Image_Top), mm(l.Image_Width), mm(l.Image_Height));
}

QRectF PrintPlot::print_rectangle() const {
    const Print_Settings& p = print_settings();
    // The conversion raises an error for a size beyond 16 bits; Print_Picture catches it and shows
    // its text.
    const std::int16_t width = to_int16(p.Print_Image_Width);
    const std::int16_t height = to_int16(p.Print_Image_Height);
    // The margins are measured from the sheet's edges.
    const QRectF area = printer().printable_area_mm();
    // The printer draws from its printable area's corner, so the unprintable edge is taken off: a
    // 30 mm margin with a 5 mm edge becomes 25. The result is negative when the margin is smaller
    // than the edge.
    return {p.Print_Left_Margin - area.left(), p.Print_Top_Margin - area.top(), double(width),
            double(height)};
}

// Prints one page and reports the outcome. Runtime errors are turned into the same failure message
// as a printer that does not begin or end properly, and the busy state is cleared before any
// message appears.
bool PrintPlot::Print_Picture() {
    Printer& printer_ = printer();
    ui().set_busy(true);
    bool ok = false;
    std::string failure, pdf;
    try {
        // Computed before the job begins, so a size out of range stops the print with no page
        // started.
        const QRectF r = print_rectangle();
        // Whatever another command printed into meanwhile, the page goes to the model's own file.
        pdf = core::Print_Into_Pdf_Without_Printer(".pdf");
        if (printer_.begin()) {
            printer_.draw_picture(Worksheet_Picture(), r.x(), r.y(), r.width(), r.height());
            ok = printer_.end();
        }
        if (!ok)
            failure = core::Print_Failure_Text(printer_.device().printerName().toStdString(),
                                               printer_.output_file().toStdString());
    } catch (const RuntimeError& e) {
        // An error while drawing leaves the job open; it is ended here so the printer is not left
        // active.
        if (printer_.active()) printer_.end();
        failure = e.text();
    }
    ui().set_busy(false);
    if (!ok) {
        ui().message_box(failure, MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    core::Tell_Pdf_Written(pdf, windowTitle().toStdString());
    return true;
}

// Prepares the reused form for another showing: the layout goes back to its design size, the
// stored options are replayed through the check boxes, and the fields and preview follow. The PDF
// fallback is set up before the first page quantity is read, because the fitting depends on the
// sheet.
void PrintPlot::load() {
    core::Center_Window(this);
    setResult(QDialog::Rejected);
    Print_Settings& p = print_settings();
    layout_.Sheet_Left = kSheetLeft;
    layout_.Sheet_Top = kSheetTop;
    layout_.Sheet_Width = kSheetWidth;
    layout_.Sheet_Height = kSheetHeight;
    p.Sheet_Design_Height = float(layout_.Sheet_Height);
    p.Sheet_Design_Width = float(layout_.Sheet_Width);
    // Without a printer the page goes into a PDF file beside the model (the preview shows its sheet).
    core::Print_Into_Pdf_Without_Printer(".pdf");
    Timer1_->stop();
    // Width 0 means no size is set yet, so the first showing starts fitted and centred. The same
    // happens after closing with a width of 0.
    if (p.Print_Image_Width == 0) {
        p.Print_Full_Page_Flag = 1;
        p.Print_Center_Flag = 1;
        UseFullPage();
        CenterOnpage();
    }
    // The boxes start off, as in a newly made dialog; switching one on runs its handling.
    for (QCheckBox* c : Check1_) {
        // With signals blocked, clearing a box does not run Check1_Click, which would recompute
        // the settings halfway through loading.
        const QSignalBlocker block(c);
        c->setChecked(false);
    }
    // Switching the box on runs Check1_Click, which fits the picture to the current page again.
    // The flags themselves change only in store_flags, so the second test still sees the stored
    // value.
    if (p.Print_Full_Page_Flag == 1) Check1_[0]->setChecked(true);
    if (p.Print_Center_Flag == 1) Check1_[1]->setChecked(true);
    for (QLineEdit* f : Text1_)
        f->setEnabled(true);
    if (Check1_[0]->isChecked()) {
        Text1_[0]->setEnabled(false);
        Text1_[1]->setEnabled(false);
    }
    if (Check1_[1]->isChecked()) {
        Text1_[2]->setEnabled(false);
        Text1_[3]->setEnabled(false);
    }
    // The worksheet may have changed shape since the last showing, so the height is worked out
    // anew from the kept width.
    p.Print_Image_Height = float(p.Print_Image_Width * aspect_h());
    write_fields();
    SetupPreview();
}

// Setting the text from code sends no key events, so this does not lead back into Text1_KeyUp.
void PrintPlot::write_fields() {
    const Print_Settings& p = print_settings();
    Text1_[0]->setText(field_text(p.Print_Image_Width));
    Text1_[1]->setText(field_text(p.Print_Image_Height));
    Text1_[2]->setText(field_text(p.Print_Left_Margin));
    Text1_[3]->setText(field_text(p.Print_Top_Margin));
}

// Applies both options in a fixed order, size first and margins second, whichever box was clicked.
// Switching an option off frees its two fields and leaves the last numbers as a starting point,
// except that with full page still on, switching centring off returns the margins to those of
// UseFullPage.
void PrintPlot::Check1_Click(int Index) {
    const bool full = Check1_[0]->isChecked(), center = Check1_[1]->isChecked();
    if (Index == 0) {
        Text1_[0]->setEnabled(!full);
        Text1_[1]->setEnabled(!full);
        if (full) UseFullPage();
        if (center) CenterOnpage();
    } else {
        if (full) UseFullPage();
        Text1_[2]->setEnabled(!center);
        Text1_[3]->setEnabled(!center);
        if (center) CenterOnpage();
    }
    write_fields();
    SetupPreview();
}

void PrintPlot::Text1_KeyDown(int) {
    // The preview follows within a second of the first key press; later presses do not put it off.
    if (!Timer1_->isActive()) Timer1_->start();
}

// Writes the typed number into the settings at each key release and keeps the picture's
// proportions. For an 800 x 600 worksheet the height factor is 0.75: a typed width of 100 gives a
// height of 75, and a typed height of 90 gives a width of 120. Only the partner box is rewritten,
// so the cursor in the edited one stays put.
void PrintPlot::Text1_KeyUp(int Index) {
    Print_Settings& p = print_settings();
    // While the text would be read as another number the preview keeps the last good value; Print
    // refuses it.
    if (misread_number(Text1_[std::size_t(Index)]->text().toStdString())) return;
    const float v = float(leading_number(Text1_[std::size_t(Index)]));
    switch (Index) {
    case 0:
        p.Print_Image_Width = v;
        p.Print_Image_Height = float(v * aspect_h());
        Text1_[1]->setText(field_text(p.Print_Image_Height));
        break;
    case 1:
        p.Print_Image_Height = v;
        p.Print_Image_Width = float(v / aspect_h());
        Text1_[0]->setText(field_text(p.Print_Image_Width));
        break;
    case 2:
        p.Print_Left_Margin = v;
        break;
    case 3:
        p.Print_Top_Margin = v;
        break;
    default:
        break;
    }
}

void PrintPlot::Text1_LostFocus(int) {
    // Leaving a box refreshes the preview at once instead of waiting for the timer.
    Timer1_Timer();
}

void PrintPlot::Timer1_Timer() {
    // A typed size moves the centre, so the margins are worked out again before drawing.
    if (Check1_[1]->isChecked()) CenterOnpage();
    SetupPreview();
    // Matters when called from Text1_LostFocus, where the timer may still be running and would
    // refresh a second time.
    Timer1_->stop();
}

// Called only when Print succeeds or Close is accepted, whereas sizes and margins enter the
// settings as they are typed.
void PrintPlot::store_flags() {
    Print_Settings& p = print_settings();
    p.Print_Full_Page_Flag = Check1_[0]->isChecked() ? 1 : 0;
    p.Print_Center_Flag = Check1_[1]->isChecked() ? 1 : 0;
}

// Goes through the boxes in order, disabled ones included, and stops at the first refusal, so the
// user sees one message at a time.
bool PrintPlot::typed_number_refused() {
    for (std::size_t i = 0; i < Text1_.size(); ++i) {
        if (const auto refusal =
                typed_number_refusal(Label1_[i]->text().toStdString(), Text1_[i]->text().toStdString())) {
            ui().beep();
            ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation);
            Text1_[i]->setFocus();
            return true;
        }
    }
    return false;
}

void PrintPlot::Command1_Click(int Index) {
    // Keeps a pending refresh from running while a message box is open or the page is printing.
    Timer1_->stop();
    Print_Settings& p = print_settings();
    switch (Index) {
    case 0:
        if (typed_number_refused()) return;
        // Tests the rounded size, because whole millimetres are printed: 0.5 rounds to 0 and is
        // refused, 0.6 rounds to 1 and passes. The negated form refuses a NaN as well.
        if (!(std::nearbyint(p.Print_Image_Width) > 0 && std::nearbyint(p.Print_Image_Height) > 0)) {
            ui().beep();
            ui().message_box("Please enter a width and a height above 0.", MsgButtons::OK,
                             MsgIcon::Exclamation);
            Text1_[0]->setFocus();
            return;
        }
        // After a failed print the dialog stays open, so the user can choose another printer or
        // try again.
        if (!Print_Picture()) return;
        store_flags();
        accept();
        break;
    case 1:
        // The settings keep what the boxes showed last as a number ("50," of "50,5"): refused
        // rather than kept without a word.
        if (typed_number_refused()) return;
        store_flags();
        accept();
        break;
    case 2:
        ui().choose_printer();
        // SetupPreview only shrinks the box; without this, changing from a tall page to a wide one
        // would fit the new page into the already narrowed box.
        layout_.Sheet_Height = p.Sheet_Design_Height;
        layout_.Sheet_Width = p.Sheet_Design_Width;
        if (Check1_[0]->isChecked()) UseFullPage();
        if (Check1_[1]->isChecked()) CenterOnpage();
        SetupPreview();
        break;
    default:
        break;
    }
}

void PrintPlot::Help_Click() {
    hooks().Call_Help(20);
}

// Watches the four number boxes and always passes the event on, so editing works as usual. The
// filter sees a key press before the box handles it, but by the release the text already holds the
// new character, which is why the number is read there.
bool PrintPlot::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 4; ++i) {
        if (watched != Text1_[std::size_t(i)]) continue;
        if (event->type() == QEvent::KeyPress) guard_event([&] { Text1_KeyDown(i); });
        if (event->type() == QEvent::KeyRelease) guard_event([&] { Text1_KeyUp(i); });
        if (event->type() == QEvent::FocusOut) guard_event([&] { Text1_LostFocus(i); });
    }
    return QDialog::eventFilter(watched, event);
}

PrintPlot& PrintPlot_Form() {
    // Made on first use and never deleted, so later showings reuse the same widgets.
    static PrintPlot* form = new PrintPlot;
    return *form;
}

void Show_PrintPlot() {
    const QSize size = worksheet_size();
    if (size.width() <= 0 || size.height() <= 0) {
        ui().message_box("There is no picture to print.", MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    PrintPlot& form = PrintPlot_Form();
    form.load();
    exec_modal(form);
    // The dialog can also be closed without its buttons; a timer still running would then refresh
    // a hidden form.
    form.Timer1()->stop();
}

} // namespace qx::display
