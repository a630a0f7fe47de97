/*
 * Moves whole grid fields between memory and a binary store, where a slot's place follows from its
 * number and the cell count alone; the directory tells which slots are filled and whether the
 * file's length suits the grid.
 */
#include "core/formats/rvb_file.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the store is little-endian");

namespace qx::core {

std::string Rvb_Path(std::string_view result_file) {
    const std::string_view stem =
        result_file.size() >= 4 ? result_file.substr(0, result_file.size() - 4) : "";
    return std::string(stem) + ".rvb";
}

Rvb_Directory Read_Rvb_Directory(const BinaryFile& f) {
    Rvb_Directory d{};
    if (f.size() < Rvb_Directory_Bytes) return d;
    f.read_at(0, std::as_writable_bytes(std::span<float>(d)));
    return d;
}

void Write_Rvb_Entry(BinaryFile& f, int slot, float number) {
    f.write_at(4 * static_cast<std::uint64_t>(slot - 1), std::as_bytes(std::span<const float>(&number, 1)));
}

int Rvb_Stored_Count(const Rvb_Directory& d) {
    int n = 0;
    while (n < Rvb_Slots && d[n] != 0)
        ++n;
    return n;
}

// With 2 stored slots and 50 cells the length must equal the offset of slot 3, 1000 + 4 x 2 x 50 =
// 1400 bytes. A store written for another cell count fails here.
bool Rvb_Length_Fits(std::uint64_t length, const Rvb_Directory& d, std::uint64_t cells) {
    const int stored = Rvb_Stored_Count(d);
    return stored == 0 || length == Rvb_Slot_Offset(stored + 1, cells);
}

void Read_Rvb_Slot(const BinaryFile& f, int slot, std::span<float> values) {
    f.read_at(Rvb_Slot_Offset(slot, values.size()), std::as_writable_bytes(values));
}

void Write_Rvb_Slot(BinaryFile& f, int slot, std::span<const float> values) {
    f.write_at(Rvb_Slot_Offset(slot, values.size()), std::as_bytes(values));
}

} // namespace qx::core
