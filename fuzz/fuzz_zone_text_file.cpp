// The text zone file of Value > Zones > Load: read into the zone table; what was read is saved and
// loaded again (the same zones come back), drawn over the worksheet in the view and at the grid
// angle that the first byte chooses, and tried as the zone editor and the ">>" transfer try zones
// (the zone under a point, the cells of a zone, areas, the node near a point).

#include "fuzz_support.h"
#include "fuzz_worksheet.h"

#include "core/state/state.h"
#include "core/zones/zone_geometry.h"
#include "core/zones/zone_text_file.h"
#include "display/worksheet/zone_drawing.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qx;

namespace {

std::vector<std::int16_t> node_counts() {
    const auto& s = core::state();
    std::vector<std::int16_t> v;
    for (int z = 1; z <= s.Zone_Count; ++z)
        v.push_back(s.Zone_Table(z).Node_Count);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto& folder = fuzz::begin_input();
    core::Map_Overlay unused;
    fuzz::begin_worksheet((folder / "Model.qx1").string(), data[0], unused);
    auto& s = core::state();
    s.Edit_Integer_Values = -1;
    s.Editor_State = 2;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::as_user([&] {
        if (!core::Read_Zone_File_Text(bytes)) return;
        const std::vector<std::int16_t> read = node_counts();
        if (!core::Read_Zone_File_Text(core::Zone_File_Text()) || node_counts() != read) {
            std::fprintf(stderr, "The zones saved do not load again as the same zones.\n");
            std::abort();
        }
        display::Draw_Zones();
        for (std::int16_t z = 1; z <= s.Zone_Count; ++z) {
            s.Current_Zone = z;
            display::redraw_zone(z, display::kZoneWhite, display::kZoneBlue);
            core::Zone_Area(z);
            for (int i = 1; i <= s.Model_Header.NCOL; ++i)
                for (int j = 1; j <= s.Model_Header.NROW; ++j)
                    core::Zone_Of_Cell(s.Cell_World_X(i, j), s.Cell_World_Y(i, j), z);
        }
        for (int i = 0; i <= s.Model_Header.NCOL; ++i)
            for (int j = 0; j <= s.Model_Header.NROW; ++j) {
                std::int16_t zone = 0, node = 0;
                float x = s.Cell_World_X(i, j), y = s.Cell_World_Y(i, j);
                core::Zone_At_Point(x, y, zone);
                core::Find_Zone_Node(x, y, zone, node);
            }
    });
    return 0;
}
