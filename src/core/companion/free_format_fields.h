#pragma once
// Numbers of a companion text file read one field after another in free format (separated by
// blanks, tabs, commas or line ends), stored into the types of the shared tables.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/numbers.h"

namespace qx::core {

class FreeFormatFields {
public:
    // The file's bytes; the reader keeps its own copy.
    explicit FreeFormatFields(std::string bytes) : bytes_(std::move(bytes)), cursor_(bytes_) {}
    // The cursor points into the reader's own bytes: a copy or move would leave it behind.
    FreeFormatFields(const FreeFormatFields&) = delete;
    FreeFormatFields& operator=(const FreeFormatFields&) = delete;

    // The next field, whatever it holds, or nothing at the end of the text (fields passed over).
    std::optional<double> next() { return cursor_.next_number(); }
    // The next field as a number, or nothing at the end of the text. A field that does not begin
    // with a number ("abc"; "12abc" reads 12, an empty field between commas 0) raises 13 once it
    // has been taken, so a reader's trap passes over it.
    std::optional<double> number();
    // As number(); raises 62 at the end of the text.
    double required();

    // The next field stored in `target` as the original's Input # statement stored it: integers
    // rounded half to even, a value outside the target's range raising 6 after the field has been
    // taken, a field without a number raising 13 (the target keeping its value). At the end of the
    // text `target` keeps its value and false is returned.
    bool into(std::int16_t& target);
    bool into(std::int32_t& target);
    bool into(float& target);

    bool at_end() const { return cursor_.at_end(); }

private:
    std::string bytes_;
    FreeFormatCursor cursor_;
};

// `v` in single precision; raises 6 beyond the single range.
float to_single(double v);

} // namespace qx::core
