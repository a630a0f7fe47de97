/*
 * Sends a URL to one process-wide replaceable function when one is set, otherwise to
 * QDesktopServices; the function-local static is constructed on first use, whatever the start-up
 * order.
 */
#include "platform/qt/desktop_url.h"

#include <QDesktopServices>
#include <QUrl>

namespace qx {

namespace {
std::function<bool(const std::string&)>& opener() {
    static std::function<bool(const std::string&)> o;
    return o;
}
} // namespace

bool open_desktop_url(const std::string& url) {
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void set_url_opener(std::function<bool(const std::string&)> o) {
    opener() = std::move(o);
}

} // namespace qx
