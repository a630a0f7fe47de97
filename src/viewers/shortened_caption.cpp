/*
 * Turns a file path into a window caption, cutting the middle out of a long one.
 */
#include "viewers/shortened_caption.h"

#include "viewers/file_stem.h"

namespace qx::viewers {

std::string Shortened_Caption(const std::string& path) {
    const std::string shown = less_extension(path);
    if (path.size() <= 100) return shown;
    // The extension counts toward the limit, so the stem may have fewer than 50 characters, where
    // the subtraction would wrap around.
    return shown.substr(0, 50) + "..." + shown.substr(shown.size() >= 50 ? shown.size() - 50 : 0);
}

} // namespace qx::viewers
