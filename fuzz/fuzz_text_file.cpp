// The Windows-1252 text reader: lines, numeric and text fields read one after another as the
// sequential readers mix them, and the lines of a whole file.

#include "fuzz_support.h"

#include "platform/codepage.h"
#include "platform/text_file.h"

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::as_user([&] {
        for (const std::string& line : read_lines(bytes))
            utf8_to_cp1252(line); // every byte comes back
    });
    fuzz::as_user([&] {
        TextIn in = TextIn::from_bytes(bytes);
        // The first byte chooses the sequence of statements, two bits a statement.
        unsigned pattern = data[0];
        for (int n = 0; n < 10000 && !in.eof(); ++n) {
            switch (pattern & 3) {
            case 0:
                in.line_input();
                break;
            case 1:
                in.input_number();
                break;
            case 2:
                in.input_text();
                break;
            default:
                in.seek(in.position() + 1);
                break;
            }
            pattern = (pattern >> 2) | ((pattern & 3) << 6);
        }
    });
    return 0;
}
