/*
 * Loads the file with each line converted to Windows-1252, so that a column in a line is a byte
 * offset, and hands lines out by number from 1.
 */
#include "core/formats/dhm_file.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

namespace qx::core {

const std::string& Dhm_File::line(int n) const {
    // Checked before the subtraction below, so zero and negative numbers raise as well.
    if (n < 1 || n > line_count()) raise(62);
    return lines[static_cast<std::size_t>(n - 1)];
}

Dhm_File Read_Dhm_File(const std::string& path) {
    Dhm_File f;
    for (const std::string& l : read_lines(read_whole_file(path)))
        f.lines.push_back(utf8_to_cp1252(l));
    return f;
}

} // namespace qx::core
