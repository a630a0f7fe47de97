/*
 * Cuts a chosen result file's path to its stem and checks a back-up extension, as pure string work
 * without disk access.
 */
#include "settings/serialized_run_names.h"

#include <cctype>

namespace qx::settings {

std::string Result_File_Stem(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    // Starts after the last slash, so full stops in folder names do not count.
    std::size_t dot = path.find('.', name);
    if (dot == std::string::npos) return path;
    const std::size_t second = path.find('.', dot + 1);
    if (second != std::string::npos) dot = second;
    return path.substr(0, dot);
}

bool Valid_Second_Extension(const std::string& ext) {
    if (ext.empty()) return false;
    // The cast matters: isalnum() is undefined for negative char values.
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

} // namespace qx::settings
