#include "core/formats/typ_file.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/reader_errors.h"
#include "platform/text_file.h"

namespace qx::core {

Typ_File Default_Typ_File() {
    return Typ_File{{"-----",   "----",  "1.0",  "2.0", "10.0",    "1234567890121", "1.0",
                     "1.0",     "1.0",   "1.0",  "1.0", "1.0",     "1.0E-18",       "1.0E-18",
                     "1.0E-10", "20000", "0.08", "0.0", "1.0E-10", "998.0"}};
}

Typ_File Read_Typ_File(const std::string& path) {
    return only_runtime_errors([&] {
        Typ_File f;
        const auto lines = read_lines(read_whole_file(path));
        for (std::size_t i = 0; i < lines.size() && i < f.lines.size(); ++i)
            f.lines[i] = lines[i];
        return f;
    });
}

void Write_Typ_File(const std::string& path, const Typ_File& f) {
    std::string text;
    for (const std::string& line : f.lines)
        text += line + "\r\n";
    atomic_write(resolve_nocase(path), utf8_to_cp1252(text));
}

} // namespace qx::core
