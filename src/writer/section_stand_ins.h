#pragma once
// Stand-ins for the section writers of the keyword file that are not built yet. Each writes its
// key lines (the key lines its caller does not write) and reports "<key> is not written yet"
// (writer_trap.h), which marks the run as failed.

#include "platform/text_file.h"

#include <initializer_list>
#include <string_view>

namespace qx::writer {

// Writes "# <key>" for each of `keys`, then reports `reported_key` for `procedure`.
void Section_Stand_In(TextOut& out, std::string_view procedure, std::string_view reported_key,
                      std::initializer_list<std::string_view> keys = {});

} // namespace qx::writer
