#pragma once
// The printer: one QPrinter for the run, set up by the printer dialog (ui().choose_printer()), with
// a small page interface in millimetres: begin a document, print lines of text, draw pictures, start
// new pages, end. Tests send the output to a PDF file.

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QFile;
class QImage;
class QPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace qx {

class Printer {
public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The device the printer dialog sets up (a failed begin() puts a fresh one in its place).
    QPrinter& device();
    // Prints into a PDF file from now on (empty: back to the chosen printer).
    void set_output_file(const QString& pdf);
    // The PDF file printed into; empty while a printer is used.
    QString output_file() const;
    // True when the system has a printer installed.
    static bool has_printer();

    // The sheet in millimetres (orientation applied), and its printable area: millimetres from the
    // sheet's top-left corner. Pictures are placed from the printable area's corner.
    QSizeF page_size_mm() const;
    QRectF printable_area_mm() const;

    // Starts a document; false when the printer cannot be opened. The printer stays usable after
    // a failed start: another output file can be set and printing begun again.
    bool begin();
    bool active() const { return painter_ != nullptr; }
    // Writes one line at the left margin and moves down a line; a full page starts the next one.
    void print_line(const QString& text);
    // Draws `image` scaled into the rectangle (millimetres from the printable area's top-left
    // corner), opaque: an image with transparency is put on white first.
    void draw_picture(const QImage& image, double x_mm, double y_mm, double width_mm, double height_mm);
    bool new_page();
    // Ends the document and sends it; false when something failed on the way.
    bool end();

    // Where the next line goes, millimetres from the top of the printable area.
    double current_y_mm() const { return y_mm_; }

    // The open document's painter (null before begin()), its origin at the printable area's
    // top-left corner, and its device units per millimetre: for drawings made on the page itself.
    QPainter* painter() const { return painter_.get(); }
    double dots_per_mm() const;

private:
    // A device that failed to open may stay busy and refuse every later change, its output file
    // among them: a fresh one, set up as the old one was, takes its place.
    void renew();
    // What the document is painted on: the PDF writer while one is open, else the printer.
    QPaintDevice* target() const;

    std::unique_ptr<QPrinter> printer_;
    // A PDF is written through a file this printer opened itself (beneath the model folder's root
    // when it lies there), never by its name afterwards.
    std::unique_ptr<QFile> pdf_file_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPainter> painter_;
    double y_mm_ = 0;
    bool ok_ = true;
};

// The run's one printer.
Printer& printer();

} // namespace qx
