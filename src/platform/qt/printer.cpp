/*
 * Draws text lines and pictures, placed in millimetres, on a printer or into a PDF file. The
 * drawing methods call begin() themselves, so a job starts with the first output and lasts until
 * end(). For a PDF with a file name the painter works on a QPdfWriter over an already opened file,
 * while the QPrinter still supplies layout and resolution. The position down the page and the
 * success flag are shared by all drawing calls and reset when a job begins.
 */
#include "platform/qt/printer.h"

#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <fcntl.h>
#include <unistd.h>

namespace qx {

Printer::Printer() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
// The painter has to finish while its device still exists; unlike end(), this reports no failure.
Printer::~Printer() {
    if (painter_) painter_->end();
}

QPaintDevice* Printer::target() const {
    if (pdf_) return pdf_.get();
    return printer_.get();
}

QPrinter& Printer::device() {
    return *printer_;
}

void Printer::set_output_file(const QString& pdf) {
    printer_->setOutputFormat(pdf.isEmpty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
    printer_->setOutputFileName(pdf);
}

QString Printer::output_file() const {
    return printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName() : QString();
}

bool Printer::has_printer() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

QSizeF Printer::page_size_mm() const {
    return printer_->pageLayout().fullRect(QPageLayout::Millimeter).size();
}

QRectF Printer::printable_area_mm() const {
    return printer_->pageLayout().paintRect(QPageLayout::Millimeter);
}

// Resolution is in dots per inch and an inch is 25.4 mm, so 600 dpi gives about 23.6 dots per mm.
double Printer::dots_per_mm() const {
    return printer_->resolution() / 25.4;
}

// Swaps in a new QPrinter after a failed start, carrying over the settings copied here; others
// return to their defaults. References obtained earlier from device() are invalid afterwards.
void Printer::renew() {
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setOutputFormat(printer_->outputFormat());
    if (printer_->outputFormat() == QPrinter::NativeFormat && !printer_->printerName().isEmpty())
        fresh->setPrinterName(printer_->printerName());
    fresh->setOutputFileName(printer_->outputFileName());
    fresh->setPageLayout(printer_->pageLayout());
    fresh->setCopyCount(printer_->copyCount());
    fresh->setColorMode(printer_->colorMode());
    fresh->setDuplex(printer_->duplex());
    printer_ = std::move(fresh);
}

bool Printer::begin() {
    if (painter_) return true;
    // A PDF file is written as every file is: a link out of its folder is replaced, not followed,
    // and the file is opened once (beneath the model folder's root when it lies there) and written
    // through that descriptor.
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
        int fd = -1;
        try {
            const auto file = file_to_write(printer_->outputFileName().toStdString(), WriteUse::Rewrite);
            fd = open_regular(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        } catch (const Refusal&) {
            renew();
            throw; // the folder is no longer the model's: said in its own words
        } catch (const RuntimeError&) {
        }
        auto out = std::make_unique<QFile>();
        // A RuntimeError above leaves fd at -1 and ends here as false. Once open() succeeds the
        // QFile owns the descriptor; until then it must be closed by hand.
        if (fd < 0 || !out->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0) ::close(fd);
            renew();
            return false;
        }
        pdf_file_ = std::move(out);
        pdf_ = std::make_unique<QPdfWriter>(pdf_file_.get());
        // The same resolution as the printer's keeps dots_per_mm() valid for both devices.
        pdf_->setResolution(printer_->resolution());
        pdf_->setPageLayout(printer_->pageLayout());
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(target())) {
        // Released in order of use: the painter draws on the writer, which writes to the file.
        painter_.reset();
        pdf_.reset();
        pdf_file_.reset();
        renew();
        return false;
    }
    // Pictures go into a PDF compressed without loss (by default they would be stored as JPEG,
    // blurring the plot's lines and fills).
    painter_->setRenderHint(QPainter::LosslessImageRendering);
    y_mm_ = 0;
    ok_ = true;
    return true;
}

void Printer::print_line(const QString& text) {
    if (!begin()) return;
    const QFontMetricsF fm(painter_->font(), target());
    const double line_mm = fm.lineSpacing() / dots_per_mm();
    const double page_mm =
        printer_->pageLayout().paintRectPixels(printer_->resolution()).height() / dots_per_mm();
    // With 277 mm of page and 5 mm lines, a line at 270 fits, but one at 275 would reach 280 and
    // starts a new page. The test for y above 0 keeps a line taller than the page from leaving a
    // blank page first.
    if (y_mm_ + line_mm > page_mm && y_mm_ > 0) new_page();
    painter_->drawText(QPointF(0, y_mm_ * dots_per_mm() + fm.ascent()), text);
    y_mm_ += line_mm;
}

void Printer::draw_picture(const QImage& image, double x_mm, double y_mm, double width_mm, double height_mm) {
    if (!begin()) return;
    const double d = dots_per_mm();
    const QRectF target(x_mm * d, y_mm * d, width_mm * d, height_mm * d);
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, image);
        painter_->drawImage(target, opaque);
    } else {
        painter_->drawImage(target, image);
    }
    // The position only moves down: a picture from 20 to 70 mm leaves it at 90 if text already
    // reached there.
    if (y_mm + height_mm > y_mm_) y_mm_ = y_mm + height_mm;
}

bool Printer::new_page() {
    if (!begin()) return false;
    y_mm_ = 0;
    const bool ok = pdf_ ? pdf_->newPage() : printer_->newPage();
    // One failed page makes end() return false, even if later pages succeed.
    ok_ = ok_ && ok;
    return ok;
}

bool Printer::end() {
    if (!painter_) return false;
    bool ok = painter_->end() && ok_;
    painter_.reset();
    pdf_.reset();
    if (pdf_file_) {
        // Testing ok last makes the flush run even when painting has already failed.
        ok = pdf_file_->flush() && pdf_file_->error() == QFileDevice::NoError && ok;
        pdf_file_.reset(); // closes the file
    }
    return ok;
}

Printer& printer() {
    static Printer p;
    return p;
}

} // namespace qx
