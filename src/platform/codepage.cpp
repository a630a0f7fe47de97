/*
 * Converts text between Windows-1252 bytes and UTF-8, and builds and reads fixed-width fields with
 * these conversions. Both directions copy runs of ASCII whole and treat the other characters
 * singly. They share one table, read by index when decoding and searched when encoding, so a
 * change to an entry reaches both. Decoding has an answer for any byte, while encoding raises at
 * the first character it cannot write, so no partial text is returned. Field widths count
 * Windows-1252 bytes, not UTF-8 bytes.
 */
#include "platform/codepage.h"

#include "platform/runtime_error.h"

#include <cstdint>
#include <cstring>

namespace qx {

namespace {

// Characters of the bytes 0x80-0x9F. The five bytes Windows-1252 leaves undefined keep their own
// value as a control character. Every other byte is its own code point.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80-0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88-0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90-0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98-0x9F
};

constexpr char32_t code_point_of(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b;
}

// Length of the run of ASCII bytes at the start of [p, end).
std::size_t ascii_run(const char* p, const char* end) {
    const char* start = p;
    // Tests eight bytes at once by their top bits, for which the byte order does not matter;
    // memcpy is used because p may be unaligned. The byte loop below finishes a word that holds a
    // high byte and a tail shorter than eight.
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ull) break;
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return static_cast<std::size_t>(p - start);
}

// Knows only the two-byte and three-byte forms, so c must lie from U+0080 to U+FFFF; ASCII is
// copied by the caller, and the table holds nothing larger. U+20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char hex_digit(unsigned v) {
    return "0123456789ABCDEF"[v & 0xF];
}

[[noreturn]] void raise_unencodable(char32_t c) {
    std::string name = "U+";
    // At least four digits, more only where the value needs them: U+0416, U+1F600, U+10FFFF.
    int digits = c > 0xFFFF ? (c > 0xFFFFF ? 6 : 5) : 4;
    for (int i = digits - 1; i >= 0; --i)
        name.push_back(hex_digit(static_cast<unsigned>(c >> (4 * i))));
    raise(5, "The character " + name + " cannot be written in the Windows-1252 code page.");
}

[[noreturn]] void raise_invalid(unsigned char b, std::size_t offset) {
    std::string text = "The text is not valid UTF-8 (byte 0x";
    text.push_back(hex_digit(b >> 4));
    text.push_back(hex_digit(b));
    text += " at offset " + std::to_string(offset) + ").";
    raise(5, std::move(text));
}

// The Windows-1252 byte of a character from U+0080 up.
char encode_high(char32_t c) {
    // From A0 to FF the character and its byte have the same value. Below that only the table
    // decides: U+20AC is entry 0 and gives 0x80, while U+0080 is in no entry and raises.
    if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(c);
    for (unsigned i = 0; i < 32; ++i)
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    raise_unencodable(c);
}

bool is_continuation(unsigned char b) {
    return utf8_continuation(static_cast<char>(b));
}

} // namespace

std::string cp1252_to_utf8(std::string_view bytes) {
    std::string out;
    // Room for some growth only, as a high byte turns into two or three; the string grows further
    // if needed.
    out.reserve(bytes.size() + bytes.size() / 8);
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        std::size_t n = ascii_run(p, end);
        out.append(p, n);
        p += n;
        while (p < end && static_cast<unsigned char>(*p) >= 0x80)
            append_utf8(out, code_point_of(*p++));
    }
    return out;
}

std::string utf8_to_cp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* p = begin;
    const auto* end = begin + utf8.size();
    while (p < end) {
        std::size_t n = ascii_run(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end));
        out.append(reinterpret_cast<const char*>(p), n);
        p += n;
        if (p == end) break;

        // One multi-byte character: reject overlong forms, surrogates and anything above U+10FFFF.
        unsigned char b0 = *p;
        std::size_t offset = static_cast<std::size_t>(p - begin);
        int len;
        char32_t c;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        // C0 and C1 could only begin overlong forms of ASCII, and 80 to BF cannot begin a
        // character; they reach the last branch, as F5 and above do.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            c = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            c = b0 & 0x0F;
            // A second byte below A0 here would be an overlong form. After ED, one above 9F would
            // give a surrogate; the limits for F0 and F4 likewise bar overlong forms and values
            // past U+10FFFF.
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            c = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            raise_invalid(b0, offset);
        }
        // Must precede any look at p[1], which may lie past the end. A character cut off there is
        // reported by its first byte.
        if (end - p < len) raise_invalid(b0, offset);
        if (p[1] < lo || p[1] > hi) raise_invalid(p[1], offset + 1);
        for (int i = 1; i < len; ++i) {
            if (!is_continuation(p[i])) raise_invalid(p[i], offset + static_cast<std::size_t>(i));
            // Each following byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
            c = (c << 6) | (p[i] & 0x3F);
        }
        out.push_back(encode_high(c));
        p += len;
    }
    return out;
}

std::string fixed_field_bytes(std::string_view utf8, std::size_t width) {
    std::string bytes = utf8_to_cp1252(utf8);
    // Cutting after the conversion keeps characters whole, as each is one byte by now. It also
    // means that a character beyond the width still raises if it has no byte.
    bytes.resize(width, ' ');
    return bytes;
}

std::string cp1252_field(std::string_view raw_line, std::size_t first_column, std::size_t width) {
    std::size_t start = first_column > 0 ? first_column - 1 : 0;
    // substr shortens a width that runs past the end but throws for a start beyond it, hence this
    // test. Column 3 with width 2 of "ABCDE" gives "CD".
    if (start >= raw_line.size()) return {};
    return cp1252_to_utf8(raw_line.substr(start, width));
}

} // namespace qx
