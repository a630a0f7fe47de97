#pragma once
// Opening a mail address, a web page or a document with the desktop's handler (never a shell).

#include <functional>
#include <string>

namespace qx {

// Asks the desktop to open `url` ("mailto:...", "https://..."); false when it could not.
bool open_desktop_url(const std::string& url);

// Tests install a recorder that is called instead (nullptr removes it); its answer is returned.
void set_url_opener(std::function<bool(const std::string&)> opener);

} // namespace qx
