#include "platform/stream_out.h"

#include "platform/codepage.h"

namespace qx {

StreamOut::StreamOut(const std::filesystem::path& target) : file_(resolve_nocase(target)) {}

void StreamOut::print(std::string_view utf8) {
    const std::string bytes = utf8_to_cp1252(utf8);
    file_.write(bytes);
    const std::size_t last_end = bytes.find_last_of("\r\n");
    if (last_end == std::string::npos)
        column_ += static_cast<int>(bytes.size());
    else
        column_ = static_cast<int>(bytes.size() - last_end);
}

void StreamOut::zone() {
    constexpr int kZoneWidth = 14;
    const int next = ((column_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
    file_.write(std::string(static_cast<std::size_t>(next - column_), ' '));
    column_ = next;
}

void StreamOut::close() {
    file_.commit();
}

} // namespace qx
