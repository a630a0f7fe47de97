/*
 * Places the monitoring points in grid cells and numbers the files of the active ones.
 * Calculate_Monitoring turns each point's coordinates into a column and row through find_cell,
 * stores them in the shared state where the log import reads them, and then gives out file
 * suffixes in point order. Monitoring_File_Point goes the other way, from a file's number to its
 * point, and must count active points by the same rule.
 */
#include "viewers/monitoring_location.h"

#include "core/companion/program_outputs.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/ui.h"

namespace qx::viewers {

namespace {

constexpr int kPoints = 100;

// The cell of point n as (column, row), or zeros when it lies outside the grid's area.
std::pair<int, int> find_cell(int n) {
    auto& s = core::state();
    const auto& bore = s.Observation_Bores(n);
    const auto& h = s.Model_Header;
    float x = bore.x, y = bore.y;
    // Turns the point into the grid's own axes about the corner (Grid_Left, Grid_Top). With cosine
    // 0 and sine 1, an offset of (10, 5) becomes x = left + 5, y = top - 10.
    if (s.Grid_Angle != 0) {
        const float dx = bore.x - s.Grid_Left, dy = bore.y - s.Grid_Top;
        x = s.Grid_Left + s.Grid_Cos * dx + s.Grid_Sin * dy;
        y = s.Grid_Top - s.Grid_Sin * dx + s.Grid_Cos * dy;
    }
    // Left of the grid or above it is as much outside as beyond the far edges.
    if (x < s.Grid_Left || y > s.Grid_Top) return {0, 0};
    int column = 0;
    float widths = 0;
    for (int c = 1; c <= h.NCOL; ++c) {
        widths += s.DELR(c);
        // A point on a shared edge goes to the first cell that reaches it: with widths 10 and 10,
        // x = left + 10 is column 1. Rows do the same downward from the top.
        if (static_cast<float>(s.Grid_Left + widths) >= x) {
            column = c;
            break;
        }
    }
    int row = 0;
    float heights = 0;
    for (int r = 1; r <= h.NROW; ++r) {
        heights += s.DELC(r);
        if (y >= static_cast<float>(s.Grid_Top - heights)) {
            row = r;
            break;
        }
    }
    if (column == 0 || row == 0) return {0, 0};
    return {column, row};
}

} // namespace

std::string Monitoring_File_Suffix(int n) {
    return core::Monitoring_Suffix(n);
}

int Monitoring_File_Point(int n) {
    const auto& s = core::state();
    int active = 0;
    // With points 2 and 5 active, file 2 gives point 5 and file 3 gives 0.
    for (int p = 1; p <= kPoints; ++p)
        if (s.Observation_Bores(p).active == -1 && ++active == n) return p;
    return 0;
}

void Calculate_Monitoring() {
    auto& s = core::state();
    ErrorScope err{"WellLogs", "Calculate_Monitoring", Trap::Dialog, "[WellLogs] Function Calculate_Monitoring()"};
    const bool horizontal = core::Data_Status(2, 5) == 0;
    for (int n = 1; n <= kPoints && !err.left(); ++n) {
        err.step([&] {
            const auto& bore = s.Observation_Bores(n);
            // Leaves this step only; the point's stored cell stays as it was.
            if (bore.x == 0 || bore.y == 0 || bore.layer == 0) return;
            auto [column, row] = find_cell(n);
            // A layer outside the model is treated like a place outside the grid.
            if (bore.layer < 1 || bore.layer > s.Model_Header.NLAY) column = row = 0;
            if (column == 0) {
                ui().message_box("Monitoring Point " + std::to_string(n) +
                                     " not in Grid area. Will be shut to non-active.",
                                 MsgButtons::OK, MsgIcon::Exclamation, "Message");
                // Zeros mark a point without a cell, which the log import passes over.
                s.Monitor_X(n) = s.Monitor_Y(n) = s.Monitor_Flag(n) = 0;
                return;
            }
            s.Monitor_X(n) = static_cast<std::int16_t>(column);
            // Monitor_Y holds the second index of the result arrays and Monitor_Flag the remaining
            // one. Row 7 in layer 2 is stored as 7 and 2 on a horizontal grid, otherwise as 2 and
            // 7.
            if (horizontal) {
                s.Monitor_Y(n) = static_cast<std::int16_t>(row);
                s.Monitor_Flag(n) = bore.layer;
            } else {
                s.Monitor_Y(n) = bore.layer;
                s.Monitor_Flag(n) = static_cast<std::int16_t>(row);
            }
        });
    }
    int active = 0;
    for (int n = 1; n <= kPoints && !err.left(); ++n)
        s.Monitor_File_No(n) = s.Observation_Bores(n).active == -1 ? Monitoring_File_Suffix(++active) : "-";
}

} // namespace qx::viewers
