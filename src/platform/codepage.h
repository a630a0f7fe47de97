#pragma once
// Windows-1252 on disk, UTF-8 in memory.
//
// Every byte 0x00-0xFF decodes to exactly one character and that character encodes back to the
// same byte, so text of unknown content survives a read and a rewrite unchanged. The five bytes
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters
// U+0081, U+008D, U+008F, U+0090 and U+009D.

#include "platform/text_units.h" // utf8_length

#include <cstddef>
#include <string>
#include <string_view>

namespace qx {

// Windows-1252 bytes to UTF-8. Never fails.
std::string cp1252_to_utf8(std::string_view bytes);

// UTF-8 to Windows-1252 bytes. A character without a Windows-1252 byte, or text that is not valid
// UTF-8, raises run-time error 5 naming the character (or the offending byte); nothing is replaced.
std::string utf8_to_cp1252(std::string_view utf8);

// A fixed-width field for disk: the text converted to Windows-1252 (one byte per character), then
// cut or padded with blanks to exactly `width` bytes. Raises the conversion error.
std::string fixed_field_bytes(std::string_view utf8, std::size_t width);

// The reader's side: the bytes of a raw Windows-1252 line in columns first_column ..
// first_column + width - 1 (columns counted from 1, one byte each; 0 is taken as 1), converted to
// UTF-8. Columns beyond the end of the line give a shorter (or empty) field; nothing is trimmed.
std::string cp1252_field(std::string_view raw_line, std::size_t first_column, std::size_t width);

} // namespace qx
