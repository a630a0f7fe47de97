#pragma once
// The binary result store beside a result file ("well.nlo" keeps its store in "well.rvb"): a flat
// file without header, little-endian.
//
//   offset 0, 400 bytes   directory: 100 single-precision entries, entry s (1 to 100) the parameter
//                         number kept in slot s (1.0, 2.0, ...), 0 for a free slot
//   offset 400, 600 bytes never written
//   offset 1000 + 4(s-1)N slot s: N single-precision values, N the cells of the grid, the first
//                         index fastest (column, then row, then layer, layer 1 first)
//
// Slots are taken in order from slot 1 and entries are never cleared, so the first entry 0 ends the
// list of stored parameters. A file shorter than 400 bytes reads as a directory of zeros. A store
// is trusted only when its length is 1000 + 4 x (stored parameters) x N for the N cells read; a
// store without parameters counts as new.
//
// Parameter numbers: 1 TEMP, 2 PRES, 3 POR, 4 PERM, 5 DICHTE, 6 PHI, 7 VX, 8 VY, 9 VZ, 9 + t tracer t.

#include "platform/binary_file.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qx::core {

constexpr int Rvb_Slots = 100;
constexpr std::uint64_t Rvb_Directory_Bytes = 400;
constexpr std::uint64_t Rvb_Data_Offset = 1000;

// Entry s of the directory is element s - 1.
using Rvb_Directory = std::array<float, Rvb_Slots>;

// The store of a result file: its path less the last four characters, plus ".rvb".
std::string Rvb_Path(std::string_view result_file);

Rvb_Directory Read_Rvb_Directory(const BinaryFile& f);
// Writes entry `slot` (1 to 100) alone.
void Write_Rvb_Entry(BinaryFile& f, int slot, float number);

// The count of entries before the first 0.
int Rvb_Stored_Count(const Rvb_Directory& d);

// Offset of slot `slot` (from 1) for fields of `cells` values.
constexpr std::uint64_t Rvb_Slot_Offset(int slot, std::uint64_t cells) {
    return Rvb_Data_Offset + 4 * static_cast<std::uint64_t>(slot - 1) * cells;
}

// True when a store of `length` bytes with this directory may be read or added to for fields of
// `cells` values: it holds no parameter yet, or its length is exactly that of its stored slots.
bool Rvb_Length_Fits(std::uint64_t length, const Rvb_Directory& d, std::uint64_t cells);

// One positioned block transfer of a whole slot.
void Read_Rvb_Slot(const BinaryFile& f, int slot, std::span<float> values);
void Write_Rvb_Slot(BinaryFile& f, int slot, std::span<const float> values);

} // namespace qx::core
