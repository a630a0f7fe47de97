/*
 * Converts text and hands it straight to the replacing file, tracking the column so that zones can
 * be padded.
 */
#include "platform/stream_out.h"

#include "platform/codepage.h"
#include "platform/text_file.h"

namespace qx {

StreamOut::StreamOut(const std::filesystem::path& target) : file_(resolve_nocase(target)) {}

void StreamOut::print(std::string_view utf8) {
    const std::string bytes = utf8_to_cp1252(utf8);
    file_.write(bytes);
    column_ = column_after(column_, bytes);
}

void StreamOut::zone() {
    const int next = next_zone_column(column_);
    // From column 5 this writes 10 spaces to reach 15.
    file_.write(std::string(static_cast<std::size_t>(next - column_), ' '));
    column_ = next;
}

void StreamOut::close() {
    file_.commit();
}

} // namespace qx
