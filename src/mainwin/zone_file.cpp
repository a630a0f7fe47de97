/*
 * Builds an empty zone file in memory and writes it in one go; the zone table is emptied only
 * afterwards, so a raised error leaves it as it was.
 */
#include "mainwin/zone_file.h"

#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace qx::mainwin {

namespace {

constexpr char kZoneTag[] = "KDWIN5000_ZONEFILE";
constexpr int kPeriodSlots = 1000;

} // namespace

void Create_Zone_File(std::int16_t dataset) {
    auto& s = core::state();
    if (core::is_data_number(dataset)) dataset = static_cast<std::int16_t>(dataset + 100);
    const std::int32_t block = s.Zone_Block_Size;
    const std::int16_t nlay = s.Model_Header.NLAY;
    if (block <= 0 || nlay < 0) raise(9);
    std::string bytes(kZoneTag);
    bytes.append(2 * kPeriodSlots, '\0');
    // The tag fills bytes 0 to 17, so byte 18 is the low byte of period slot 1; the layer blocks
    // start at 2018.
    bytes[18] = 1; // period 1 lies in group 1 (16-bit little-endian)
    bytes.append(static_cast<std::size_t>(nlay) * static_cast<std::size_t>(block), '\0');
    atomic_write(core::dataset_file_required(dataset), bytes);
    s.Zone_Count = 0;
    s.Current_Zone = 0;
}

} // namespace qx::mainwin
