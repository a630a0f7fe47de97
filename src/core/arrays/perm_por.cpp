/*
 * Builds a porosity or permeability array by looking up the value of each cell's property zone.
 * Both entry points follow the same path: read the zone map, read one value per zone, check the
 * zone numbers, then fill a single reused plane layer by layer. One stores into the model's
 * dataset and reports errors through an error scope; the other stores into a file belonging to a
 * change and lets errors reach its caller. The grid size and the highest zone number come from the
 * shared state.
 */
#include "core/arrays/perm_por.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/model_change.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace qx::core {

namespace {

// The zone map's values of every cell: of `built` (a zone map a change builds) when given, else of
// the model's file.
std::vector<float> read_zone_map(const std::filesystem::path* built = nullptr) {
    const auto& s = state();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW, nlay = s.Model_Header.NLAY;
    const auto file = built ? std::optional(*built) : existing_dataset_file(Dataset_Zone_Map);
    if (!file)
        raise(53, "The zone map " + dataset_file_required(Dataset_Zone_Map).string() + " does not exist.");
    // The factors are widened before multiplying, because a grid of 2000 x 2000 x 1000 has
    // 4,000,000,000 cells, more than a 32-bit int holds. A negative dimension counts as 0.
    const std::uint64_t cells = static_cast<std::uint64_t>(std::max(ncol, 0)) *
                                static_cast<std::uint64_t>(std::max(nrow, 0)) *
                                static_cast<std::uint64_t>(std::max(nlay, 0));
    BinaryFile in(*file, BinaryFile::Mode::Read);
    // Tested before the vector is allocated, so that a short file is refused without first
    // reserving memory for the whole grid. A grid of 10 x 20 x 3 needs 600 values, that is 2400
    // bytes after the head.
    if (in.size() < dataset::kHeadBytes + 4 * cells)
        raise(62, "The zone map " + file->string() + " holds fewer than " + std::to_string(ncol) + " x " +
                      std::to_string(nrow) + " x " + std::to_string(nlay) + " values.");
    std::vector<float> zone_map(static_cast<std::size_t>(cells));
    in.read_at(dataset::kHeadBytes, std::as_writable_bytes(std::span<float>(zone_map)));
    return zone_map;
}

// The value of every zone (index 1 to Max_Zones) on the target's line of the property-zone file:
// `mco` when given, else the file on disk.
std::vector<float> read_zone_values(bool permeability, const Mco_File* mco) {
    const auto& s = state();
    const int line = permeability ? Mco_Perm_Line : 2;
    // One element more than there are zones lets a zone number serve directly as the index;
    // element 0 stays 0 and belongs to no zone.
    std::vector<float> values(static_cast<std::size_t>(std::max<int>(s.Max_Zones, 0)) + 1);
    const std::string path = Companion_File(".mco");
    // Declared outside the branch because mco may point to it until the function returns.
    Mco_File read;
    if (!mco) {
        if (!find_nocase(path)) raise(53, "The property-zone file " + path + " does not exist.");
        read = Read_Mco_File(path);
        mco = &read;
    }
    if (mco->lines_read < line)
        raise(62, "The property-zone file " + path + " has no line " + std::to_string(line) + " (" +
                      (permeability ? "Perm" : "Por") + ").");
    for (int z = 1; z <= s.Max_Zones; ++z)
        values[static_cast<std::size_t>(z)] = read_single(Mco_Field(*mco, line, z));
    return values;
}

// The zone of every cell; a zone outside 1 to Max_Zones is refused.
std::vector<std::int16_t> zones_of(const std::vector<float>& zone_map) {
    const auto& s = state();
    std::vector<std::int16_t> zones(zone_map.size());
    for (std::size_t c = 0; c < zone_map.size(); ++c) {
        zones[c] = to_int16(zone_map[c]);
        // The test uses the converted number, the same one that fill_layer takes as an index
        // without checking again. With Max_Zones 5 the value list has 6 elements, so a zone 6 let
        // through here would read past its end.
        if (zones[c] < 1 || zones[c] > s.Max_Zones)
            raise(9, "The zone map holds zone " + std::to_string(zones[c]) + ", outside 1 to " +
                         std::to_string(s.Max_Zones) + ".");
    }
    return zones;
}

// Layer k of the array: each cell's zone value.
void fill_layer(VbArray<float, 3>& plane, int k, const std::vector<std::int16_t>& zones,
                const std::vector<float>& zone_values) {
    const auto& h = state().Model_Header;
    const int ncol = h.NCOL, nrow = h.NROW;
    // Cells lie with columns running fastest, then rows, then layers. With NCOL 10 and NROW 20,
    // cell (4, 3) of layer 2 is at 200 + 2 x 10 + 3 = 223. The layer goes into index 1 of the
    // plane whatever k is, since the plane holds one layer at a time.
    const std::size_t layer = static_cast<std::size_t>(k - 1) * ncol * nrow;
    for (int j = 1; j <= nrow; ++j)
        for (int i = 1; i <= ncol; ++i)
            plane(i, j, 1) = zone_values[static_cast<std::size_t>(
                zones[layer + static_cast<std::size_t>(j - 1) * ncol + static_cast<std::size_t>(i - 1)])];
}

std::int16_t dataset_of(const std::string& Arg) {
    // Anything other than ".per" selects porosity, in step with the choice of the line in
    // read_zone_values.
    return Arg == ".per" ? Dataset_Permeability : Dataset_Porosity;
}

} // namespace

bool Write_Perm_Por(const std::string& Arg) {
    const auto& h = state().Model_Header;
    ErrorScope err{"PermPor", "Write_Perm_Por", Trap::Leave};
    const bool permeability = Arg == ".per";

    // Everything is read and checked before the first layer is stored.
    std::vector<float> zone_map;
    err.step([&] { zone_map = read_zone_map(); });
    std::vector<float> zone_values;
    err.step([&] { zone_values = read_zone_values(permeability, nullptr); });
    std::vector<std::int16_t> zones;
    err.step([&] { zones = zones_of(zone_map); });
    VbArray<float, 3> plane;
    err.step([&] { plane.redim({0, h.NCOL}, {0, h.NROW}, {1, 1}); });
    // A failed layer ends the loop, so later layers are not attempted; layers stored before it are
    // not put back here.
    for (int k = 1; k <= h.NLAY && !err.left(); ++k) {
        fill_layer(plane, k, zones, zone_values);
        err.step([&] {
            std::int16_t ok = 0;
            Copy_Array_Data(dataset_of(Arg), 1, 1, static_cast<std::int16_t>(k), plane, ok, -1);
        });
    }
    return !err.failed();
}

void Build_Perm_Por(const std::string& Arg, Model_Change& change, const Mco_File* mco,
                    const std::filesystem::path* zone_map_file) {
    const auto& h = state().Model_Header;
    const std::int16_t dataset = dataset_of(Arg);
    // The inputs are read and checked before the array is added to the change, so a bad zone map
    // or value line raises with nothing added for this dataset.
    const std::vector<float> zone_map = read_zone_map(zone_map_file);
    const std::vector<float> zone_values = read_zone_values(Arg == ".per", mco);
    const std::vector<std::int16_t> zones = zones_of(zone_map);
    VbArray<float, 3> plane;
    plane.redim({0, h.NCOL}, {0, h.NROW}, {1, 1});
    const std::filesystem::path built = Add_Built_Array(change, dataset);
    // The callback refills the shared plane for the layer asked for. It holds references to locals
    // of this function, so it must not be kept beyond this call.
    Store_Array_Layers(built, dataset, 1, 1, static_cast<std::int16_t>(h.NLAY), plane,
                       [&](std::int16_t k) { fill_layer(plane, k, zones, zone_values); });
}

} // namespace qx::core
