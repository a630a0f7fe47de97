#pragma once
// Fixed-length text: always exactly N characters. A shorter value is padded with blanks at the
// end, a longer one keeps its first N characters. Held as UTF-8; lengths count characters
// (code points), not bytes. A new value is N blanks.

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
        std::size_t chars = 0;
        std::size_t end = 0;
        // Stop at the first byte of character N + 1; continuation bytes (10xxxxxx) start none.
        for (; end < value.size(); ++end) {
            if ((static_cast<unsigned char>(value[end]) & 0xC0) != 0x80) {
                if (chars == N) break;
                ++chars;
            }
        }
        s_.assign(value.substr(0, end));
        s_.append(N - chars, ' ');
    }

    std::string s_;
};

} // namespace qx
