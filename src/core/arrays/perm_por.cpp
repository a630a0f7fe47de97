#include "core/arrays/perm_por.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qx::core {

bool Write_Perm_Por(const std::string& Arg) {
    auto& s = state();
    ErrorScope err{"PermPor", "Write_Perm_Por", Trap::Leave};
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW, nlay = s.Model_Header.NLAY;
    const bool permeability = Arg == ".per";
    const int line = permeability ? Mco_Perm_Line : 2;

    // Everything is read and checked before the first layer is stored.
    std::vector<float> zone_map;
    err.step([&] {
        const auto file = existing_dataset_file(Dataset_Zone_Map);
        if (!file)
            raise(53, "The zone map " + dataset_file_required(Dataset_Zone_Map).string() +
                          " does not exist.");
        const std::uint64_t cells = static_cast<std::uint64_t>(std::max(ncol, 0)) *
                                    static_cast<std::uint64_t>(std::max(nrow, 0)) *
                                    static_cast<std::uint64_t>(std::max(nlay, 0));
        BinaryFile in(*file, BinaryFile::Mode::Read);
        if (in.size() < dataset::kHeadBytes + 4 * cells)
            raise(62, "The zone map " + file->string() + " holds fewer than " + std::to_string(ncol) + " x " +
                          std::to_string(nrow) + " x " + std::to_string(nlay) + " values.");
        zone_map.resize(static_cast<std::size_t>(cells));
        in.read_at(dataset::kHeadBytes, std::as_writable_bytes(std::span<float>(zone_map)));
    });
    std::vector<float> zone_values(static_cast<std::size_t>(std::max<int>(s.Max_Zones, 0)) + 1);
    err.step([&] {
        const std::string path = Companion_File(".mco");
        if (!find_nocase(path)) raise(53, "The property-zone file " + path + " does not exist.");
        const Mco_File f = Read_Mco_File(path);
        if (f.lines_read < line)
            raise(62, "The property-zone file " + path + " has no line " + std::to_string(line) + " (" +
                          (permeability ? "Perm" : "Por") + ").");
        for (int z = 1; z <= s.Max_Zones; ++z)
            zone_values[static_cast<std::size_t>(z)] = read_single(Mco_Field(f, line, z));
    });
    std::vector<std::int16_t> zones(zone_map.size());
    err.step([&] {
        for (std::size_t c = 0; c < zone_map.size(); ++c) {
            zones[c] = to_int16(zone_map[c]);
            if (zones[c] < 1 || zones[c] > s.Max_Zones)
                raise(9, "The zone map holds zone " + std::to_string(zones[c]) + ", outside 1 to " +
                             std::to_string(s.Max_Zones) + ".");
        }
    });
    VbArray<float, 3> plane;
    err.step([&] { plane.redim({0, ncol}, {0, nrow}, {1, 1}); });
    for (int k = 1; k <= nlay && !err.left(); ++k) {
        const std::size_t layer = static_cast<std::size_t>(k - 1) * ncol * nrow;
        for (int j = 1; j <= nrow; ++j)
            for (int i = 1; i <= ncol; ++i)
                plane(i, j, 1) = zone_values[static_cast<std::size_t>(
                    zones[layer + static_cast<std::size_t>(j - 1) * ncol + static_cast<std::size_t>(i - 1)])];
        err.step([&] {
            std::int16_t ok = 0;
            Copy_Array_Data(permeability ? Dataset_Permeability : Dataset_Porosity, 1, 1,
                                  static_cast<std::int16_t>(k), plane, ok, -1);
        });
    }
    return !err.failed();
}

} // namespace qx::core
