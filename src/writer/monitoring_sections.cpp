/*
 * Turns the active observation bores into cell indices and writes them as three lines of 100
 * numbers, one line per axis. Monitoring runs locate for each active bore, closes the gaps left by
 * inactive ones and then prints the Monitor arrays of the shared state. PMONIFR is separate: it
 * prints period values from Writer_Periods, without a key line.
 */
#include "writer/monitoring_sections.h"

#include "core/formats/keyword_syntax.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "writer/grid_time_sections.h"
#include "writer/writer_trap.h"

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

constexpr int kPoints = 100;

void clear_slot(int p) {
    auto& s = state();
    s.Monitor_X(p) = 0;
    s.Monitor_Y(p) = 0;
    s.Monitor_Flag(p) = 0;
}

// Finds the cell of point p; false when it lies outside the grid or its layer outside 1 to NLAY.
bool locate(int p) {
    // Turns the bore into the grid's own axes about the corner (Grid_Left, Grid_Top), so that the
    // edge tests below can be plain comparisons. The Monitor slots are filled only when a cell is
    // found.
    auto& s = state();
    const auto& bore = s.Observation_Bores(p);
    const auto& h = s.Model_Header;
    const bool horizontal = Data_Status(2, 5) == 0;
    double x = bore.x, y = bore.y;
    if (s.Grid_Angle != 0) {
        const double dx = x - s.Grid_Left, dy = y - s.Grid_Top;
        x = s.Grid_Cos * dx + s.Grid_Sin * dy + s.Grid_Left;
        y = -s.Grid_Sin * dx + s.Grid_Cos * dy + s.Grid_Top;
    }
    // The grid spans Grid_Left to the right and Grid_Top downwards; a point before either edge is
    // as much outside as one beyond the far edges.
    if (x < s.Grid_Left || static_cast<float>(y) > s.Grid_Top) return false;
    int column = 0;
    double right = s.Grid_Left;
    for (int i = 1; i <= h.NCOL; ++i) {
        right += s.DELR(i);
        // A point on a shared edge belongs to the nearer column: with widths 10 and 20 from
        // Grid_Left = 0, x = 10 gives column 1 and x = 10.5 column 2.
        if (right >= x) {
            column = i;
            break;
        }
    }
    int row = 0;
    float depth = 0;
    for (int j = 1; j <= h.NROW; ++j) {
        depth += s.DELC(j);
        if (static_cast<float>(y) >= s.Grid_Top - depth) {
            row = j;
            break;
        }
    }
    // Column or row is still 0 when the point lies beyond the far right or bottom edge.
    if (column == 0 || row == 0 || bore.layer < 1 || bore.layer > h.NLAY) return false;
    s.Monitor_X(p) = static_cast<std::int16_t>(column);
    if (horizontal) {
        // Rows are counted from the top here but written from the other end: with NROW = 10, row 1
        // becomes 10. Layers are reversed likewise, only in a horizontal model.
        s.Monitor_Y(p) = static_cast<std::int16_t>(h.NROW - row + 1);
        s.Monitor_Flag(p) = static_cast<std::int16_t>(h.NLAY + 1 - bore.layer);
    } else {
        s.Monitor_Y(p) = bore.layer;
        s.Monitor_Flag(p) = static_cast<std::int16_t>(h.NROW - row + 1);
    }
    return true;
}

std::string index_line(const VbArray<std::int16_t, 1>& values) {
    std::string line;
    for (int p = 1; p <= kPoints; ++p)
        line += std::to_string(values(p)) + ' ';
    return line;
}

} // namespace

void Monitoring(TextOut& out) {
    auto& s = state();
    Writer_Trap trap{"Tervan", "Monitoring", Trap::Leave};
    for (int p = 1; p <= kPoints && !trap.left(); ++p) {
        clear_slot(p);
        if (s.Observation_Bores(p).active == 0) continue;
        bool inside = false;
        trap.step([&] { inside = locate(p); });
        if (trap.left()) return;
        if (!inside) {
            clear_slot(p);
            ui().beep();
            ui().message_box("Monitoring Point " + std::to_string(p) +
                                 " not in Grid area. Will be shut to non-active.",
                             MsgButtons::OK, MsgIcon::Exclamation, "Message");
        }
    }
    // Close the gaps of inactive records; a point outside the grid keeps its slot.
    int inactive = 0;
    // Ascending order matters, since each record moves into a lower slot already emptied or moved.
    // With bores 2 and 4 active, 2 goes to slot 1 and 4 to slot 2.
    for (int p = 1; p <= kPoints; ++p) {
        if (s.Observation_Bores(p).active == 0) {
            ++inactive;
        } else if (inactive > 0) {
            s.Monitor_X(p - inactive) = s.Monitor_X(p);
            s.Monitor_Y(p - inactive) = s.Monitor_Y(p);
            s.Monitor_Flag(p - inactive) = s.Monitor_Flag(p);
            clear_slot(p);
        }
    }
    // All 100 slots are printed, the unused ones as 0.
    trap.step([&] {
        out.print_line(core::Keyword_Line("PMONIX"));
        out.print_line(index_line(s.Monitor_X));
        out.print_line(core::Keyword_Line("PMONIY"));
        out.print_line(index_line(s.Monitor_Y));
        out.print_line(core::Keyword_Line("PMONIZ"));
        out.print_line(index_line(s.Monitor_Flag));
    });
}

void PMONIFR(TextOut& out) {
    Writer_Trap trap{"Tervan", "PMONIFR", Trap::Leave};
    trap.step([&] {
        const auto& p = Writer_Periods();
        std::string line;
        for (int slot = 1; slot <= 100; ++slot)
            line += plain_text(p.Period_Data_4[slot]) + ' ';
        out.print_line(line);
    });
}

} // namespace qx::writer
