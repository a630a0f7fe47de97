#include "platform/qt/printer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>

namespace qx {

Printer::Printer() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
Printer::~Printer() {
    if (painter_) painter_->end();
}

QPrinter& Printer::device() {
    return *printer_;
}

void Printer::set_output_file(const QString& pdf) {
    printer_->setOutputFormat(pdf.isEmpty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
    printer_->setOutputFileName(pdf);
}

double Printer::dots_per_mm() const {
    return printer_->resolution() / 25.4;
}

bool Printer::begin() {
    if (painter_) return true;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        return false;
    }
    y_mm_ = 0;
    ok_ = true;
    return true;
}

void Printer::print_line(const QString& text) {
    if (!begin()) return;
    const QFontMetricsF fm(painter_->font(), printer_.get());
    const double line_mm = fm.lineSpacing() / dots_per_mm();
    const double page_mm =
        printer_->pageLayout().paintRectPixels(printer_->resolution()).height() / dots_per_mm();
    if (y_mm_ + line_mm > page_mm && y_mm_ > 0) new_page();
    painter_->drawText(QPointF(0, y_mm_ * dots_per_mm() + fm.ascent()), text);
    y_mm_ += line_mm;
}

void Printer::draw_picture(const QImage& image, double x_mm, double y_mm, double width_mm, double height_mm) {
    if (!begin()) return;
    const double d = dots_per_mm();
    painter_->drawImage(QRectF(x_mm * d, y_mm * d, width_mm * d, height_mm * d), image);
    if (y_mm + height_mm > y_mm_) y_mm_ = y_mm + height_mm;
}

bool Printer::new_page() {
    if (!begin()) return false;
    y_mm_ = 0;
    const bool ok = printer_->newPage();
    ok_ = ok_ && ok;
    return ok;
}

bool Printer::end() {
    if (!painter_) return false;
    const bool ok = painter_->end() && ok_;
    painter_.reset();
    return ok;
}

Printer& printer() {
    static Printer p;
    return p;
}

} // namespace qx
