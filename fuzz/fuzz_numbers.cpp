// The number reader: the leading-number rule, single precision, the checked conversions, the
// free-format fields and the profile integer, and the written forms of what was read.

#include "fuzz_support.h"

#include "platform/numbers.h"
#include "platform/profile.h"

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::as_user([&] {
        const double d = read_number(text);
        begins_with_number(text);
        short_text(d);
        sign_blank(d);
        plain_text(d);
        to_int16(d);
    });
    fuzz::as_user([&] {
        const float f = read_single(text);
        short_text(f);
        plain_text(f);
        to_int32(f);
    });
    fuzz::as_user([&] { profile_integer(text); });
    fuzz::as_user([&] {
        FreeFormatCursor cursor(text);
        for (int n = 0; n < 100000; ++n) {
            const auto v = cursor.next_number();
            if (!v) break;
            cursor.last_field_had_number();
        }
    });
    return 0;
}
