#pragma once
// Reading the fields of a binary record file that may be shorter than its layout: a field that
// does not lie wholly inside the file keeps the value its target holds (its default).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/binary_file.h"
#include "platform/fixed_text.h"

namespace qx::core {

class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : reader_(bytes), size_(bytes.size()) {}

    void read(std::int16_t& v) {
        if (fits(2))
            v = reader_.i16();
        else
            skip(2);
    }
    void read(std::int32_t& v) {
        if (fits(4))
            v = reader_.i32();
        else
            skip(4);
    }
    void read(float& v) {
        if (fits(4))
            v = reader_.f32();
        else
            skip(4);
    }
    template <std::size_t N> void read(FixedText<N>& v) {
        if (fits(N))
            v = reader_.text(N);
        else
            skip(N);
    }

    void seek(std::size_t position) { reader_.seek(position); }
    std::size_t position() const { return reader_.position(); }

private:
    bool fits(std::size_t n) const { return reader_.position() + n <= size_; }
    void skip(std::size_t n) { reader_.seek(reader_.position() + n); }

    RecordReader reader_;
    std::size_t size_;
};

} // namespace qx::core
