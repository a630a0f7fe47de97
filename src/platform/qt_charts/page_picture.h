#pragma once
// A chart's picture printed alone on a page: as wide as the printable area, its height in
// proportion (cut to the area's height).

#include "platform/qt/printer.h"

#include <QImage>

#include <algorithm>

namespace qx::charts {

// Prints `image` as one document; false when the printer could not be opened or the print failed.
inline bool print_page_picture(const QImage& image) {
    Printer& p = printer();
    if (!p.begin()) return false;
    const QRectF area = p.printable_area_mm();
    const double width = area.width();
    const double height = image.width() > 0 ? width * image.height() / image.width() : 0;
    p.draw_picture(image, 0, 0, width, std::min(height, area.height()));
    return p.end();
}

} // namespace qx::charts
