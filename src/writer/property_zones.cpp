/*
 * Exports the property-zone map as a text table with one line per cell. Export_Property_Zones
 * first reads the layer extents, the zone map and the grid widths into local arrays, and only then
 * opens the output. It walks the cells in the order of the model's orientation and hands each one
 * to cell_line, which lays out the four numbers in fixed columns.
 */
#include "writer/property_zones.h"

#include "core/companion/free_format_fields.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/ui.h"
#include "writer/keyword_values.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

// Copies the widths into a vector still indexed from 1, with element 0 unused, so the cell loops
// can use grid numbers directly.
std::vector<float> widths(const VbArray<float, 1>& w, int n) {
    std::vector<float> v(static_cast<std::size_t>(std::max(n, 0)) + 1, 0.0f);
    for (int i = 1; i <= n; ++i)
        v[static_cast<std::size_t>(i)] = w(i);
    return v;
}

// One cell line: the four values, each in the number print form (its sign-blank text and one
// blank), in print zones of 14 columns. The line is made whole and added in one piece.
void cell_line(TextOut& out, float a, float b, float c, float zone) {
    constexpr std::size_t kValues = 4;
    // Each value has room for its longest text plus 16 characters: up to 14 of zone padding, the
    // sign blank and the closing blank.
    char line[kValues * (kNumberTextMax + 16)];
    char* p = line;
    int column = 1;
    const float values[kValues] = {a, b, c, zone};
    for (std::size_t n = 0; n < kValues; ++n) {
        if (n > 0) {
            // Pads to the next zone: " 10 " ends before column 5, so the second value starts at
            // column 15 after 10 blanks.
            const int next = next_zone_column(column);
            std::memset(p, ' ', static_cast<std::size_t>(next - column));
            p += next - column;
            column = next;
        }
        char* start = p;
        *p = ' ';
        char* end = write_short_text(p + 1, values[n]);
        if (p[1] == '-') { // a negative number's sign takes the blank's place
            std::memmove(p, p + 1, static_cast<std::size_t>(end - p - 1));
            --end;
        }
        *end++ = ' ';
        column += static_cast<int>(end - start);
        p = end;
    }
    out.print_ascii(std::string_view(line, static_cast<std::size_t>(p - line)));
    out.line();
}

} // namespace

void Export_Property_Zones() {
    const auto& s = state();
    const auto& h = s.Model_Header;
    const int ncol = h.NCOL, nrow = h.NROW, nlay = h.NLAY;
    if (ncol < 1 || nrow < 1 || nlay < 1) raise(9, "The grid has no cells");

    // Layer extents: NLAY + 1 lines skipped, then NLAY numbers.
    std::vector<float> extent(static_cast<std::size_t>(nlay) + 1, 0.0f);
    {
        // The input is read before the output is opened, so an error here leaves an existing
        // export alone.
        TextIn in(core::Companion_File(".l"));
        for (int n = 0; n <= nlay; ++n)
            in.line_input();
        for (int k = 1; k <= nlay; ++k)
            extent[static_cast<std::size_t>(k)] = core::to_single(in.input_number());
    }
    std::vector<float> zones(static_cast<std::size_t>(ncol) * nrow * nlay, 0.0f);
    Load_First_Block(core::Companion_File(".mds"), zones);
    const std::vector<float> delr = widths(s.DELR, ncol), delc = widths(s.DELC, nrow);
    auto zone = [&](int i, int j, int k) {
        // Column fastest, from 1: with 3 columns and 2 rows, cell (2, 1, 2) is element 1 + 3 * (0
        // + 2 * 1) = 7.
        return zones[static_cast<std::size_t>(i - 1) +
                     static_cast<std::size_t>(ncol) *
                         (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(nrow) * (k - 1))];
    };

    TextOut out(std::filesystem::path(s.Model_Directory) / "PropZones.dat", TextOut::Mode::Output);
    const bool horizontal = Data_Status(2, 5) == 0;
    out.print_line("Property Zones from Quorvex");
    // A vertical section exchanges rows and layers, so the counts here, the extents in each line
    // and the loop order below must change together.
    out.print_line("x-y-z: " + std::to_string(ncol) + " " + std::to_string(horizontal ? nrow : nlay) + " " +
                   std::to_string(horizontal ? nlay : nrow));
    out.print_line("delX, delY, delZ, Zone Number");
    out.reserve_more(zones.size() * 48); // four short numbers in their zones, a line each
    if (horizontal) {
        for (int k = nlay; k >= 1; --k)
            for (int j = nrow; j >= 1; --j)
                for (int i = 1; i <= ncol; ++i)
                    cell_line(out, delr[i], delc[j], extent[k], zone(i, j, k));
    } else {
        // Rows are the outermost loop here and still run backwards, while layers run forwards.
        for (int j = nrow; j >= 1; --j)
            for (int k = 1; k <= nlay; ++k)
                for (int i = 1; i <= ncol; ++i)
                    cell_line(out, delr[i], extent[k], delc[j], zone(i, j, k));
    }
    out.close();
    ui().message_box("Done!", MsgButtons::OK, MsgIcon::None, "Property Zones Export");
}

} // namespace qx::writer
