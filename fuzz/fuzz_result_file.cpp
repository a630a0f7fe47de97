// The result-file readers: the buffered text stream with a small window, the key-line search with
// its grid counts, list and grid blocks by the token rule, and the Result Viewer data file
// ("IRGRID").

#include "fuzz_support.h"

#include "core/formats/keyword_syntax.h"
#include "platform/text_stream.h"
#include "results/irgrid_ascii.h"
#include "results/read_nlo.h"

#include <vector>

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz::begin_input();
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The first byte chooses the window (16 to 271 bytes) and the block sizes.
    const std::size_t window = 16 + data[0];
    fuzz::as_user([&] {
        TextStream in = TextStream::from_bytes(bytes, "f.nlo", window);
        results::Result_Grid grid;
        if (!results::Find_Key_Line(in, "# TEMP", &grid)) return;
        const TextStream::Mark mark = in.tell();
        std::vector<float> values(1 + data[0] % 64);
        results::Block_Reader reader(in, "# TEMP", static_cast<std::int64_t>(values.size()) * 2);
        reader.read(values);
        in.seek(mark);
        reader.read(values);
        in.line_input();
    });
    fuzz::as_user([&] {
        TextStream in = TextStream::from_bytes(bytes, "f.nlo", window);
        for (int n = 0; n < 10000 && !in.eof(); ++n) {
            if (n % 7 == 3) {
                in.line_input();
                continue;
            }
            const std::string_view token = in.next_token(core::Keyword_Delimiters());
            if (token.empty()) break;
            core::Keyword_Value(core::Split_Keyword_Token(token).value);
        }
    });
    fuzz::as_user([&] {
        results::Irgrid_Data grid;
        results::Read_Irgrid(fuzz::put_file("v.DAT", bytes), grid);
        results::Irgrid_Ascii_Text(grid);
    });
    return 0;
}
