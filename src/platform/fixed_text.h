#pragma once
// Fixed-length text: always exactly N characters. A shorter value is padded with blanks at the
// end, a longer one keeps its first N characters. Held as UTF-8; lengths count characters
// (code points), not bytes. A new value is N blanks.

#include "platform/text_units.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qx {

template <std::size_t N> class FixedText {
public:
    FixedText() : s_(N, ' ') {}
    explicit FixedText(std::string_view value) { assign(value); }

    FixedText& operator=(std::string_view value) {
        assign(value);
        return *this;
    }
    FixedText& operator=(const std::string& value) { return *this = std::string_view(value); }
    FixedText& operator=(const char* value) { return *this = std::string_view(value); }

    // The N characters, trailing blanks included.
    const std::string& str() const noexcept { return s_; }

    static constexpr std::size_t length() noexcept { return N; }

    friend bool operator==(const FixedText&, const FixedText&) = default;

private:
    void assign(std::string_view value) {
        s_.assign(value.substr(0, utf8_prefix_bytes(value, N)));
        s_.append(N - utf8_length(s_), ' ');
    }

    std::string s_;
};

} // namespace qx
