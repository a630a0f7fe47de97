/*
 * Prints the key lines in the caller's order before reporting, so the headings are already handed
 * to the output when the report goes out.
 */
#include "writer/section_stand_ins.h"

#include "core/formats/keyword_syntax.h"
#include "writer/writer_trap.h"

#include <string>

namespace qx::writer {

void Section_Stand_In(TextOut& out, std::string_view procedure, std::string_view reported_key,
                      std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys)
        out.print_line(core::Keyword_Line(key));
    Report_Not_Written(std::string(reported_key), std::string(procedure));
}

} // namespace qx::writer
