/*
 * Turns the ticked rows of the mass-balance table into consecutive entries of the shared
 * Balance_Points, each with the area of its cell's face. Thicknesses are handed to the area
 * calculation as an argument, so one read of the layer file serves all rows; the other two cell
 * sizes come from the open model's state.
 */
#include "viewers/balance_boundary.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "viewers/affected_volume.h"

namespace qx::viewers {

std::vector<float> Layerdicke() {
    return Read_Layer_Thicknesses(core::Companion_File(".l"), core::state().Model_Header.NLAY);
}

double Face_Area(int i, int j, int k, int direction, const std::vector<float>& thickness) {
    const auto& s = core::state();
    if (k < 1 || static_cast<std::size_t>(k) >= thickness.size())
        raise(9, "Subscript out of range: no thickness of layer " + std::to_string(k) + ".");
    const double layer = thickness[static_cast<std::size_t>(k)];
    const double dx = s.DELR(i);
    const bool horizontal = core::Data_Status(2, 5) == 0;
    // With DELR 10, DELC 20 and thickness 5, direction 1 gives 10 * 5 = 50 on a horizontal grid
    // and 10 * 20 = 200 on the others; direction 0 gives 100 on both.
    const double dy = horizontal ? static_cast<double>(s.DELC(j)) : layer;
    const double dz = horizontal ? layer : static_cast<double>(s.DELC(j));
    switch (direction) {
    case 0:
        return dy * dz;
    case 1:
        return dx * dz;
    default:
        return dx * dy;
    }
}

int Get_Balance_Boundary(const std::vector<Boundary_Row>& rows, int direction) {
    auto& points = core::state().Balance_Points;
    std::vector<float> thickness;
    bool read = false;
    int n = 1;
    for (const Boundary_Row& r : rows) {
        if (!r.use) continue;
        // Read at the first ticked row, so a table with no ticks needs no layer file.
        if (!read) {
            thickness = Layerdicke();
            read = true;
        }
        // Unticked rows leave no gap, because n moves on only after an entry is filled. Entries
        // beyond the returned count keep their earlier contents, so readers must stop at that
        // count.
        auto& p = points(n);
        p.Point_Name = r.name;
        p.Cell_I = to_int16(r.i);
        p.Cell_J = to_int16(r.j);
        p.Cell_K = to_int16(r.k);
        p.File_No = r.file_no;
        p.Face_Area = Face_Area(p.Cell_I, p.Cell_J, p.Cell_K, direction, thickness);
        ++n;
    }
    return n - 1;
}

} // namespace qx::viewers
