/*
 * Extracts the grid columns under the monitoring points from a result file and writes them as a
 * text log. Import_Data_Monitor first works out the layer centres and the points that qualify,
 * then reads one field after another and keeps just the values at those points, and finally prints
 * a block per point. A field is known by its position in `order`, which the printing code repeats
 * as plain indices, so the two must change together. Each stage runs in err.step; err.left()
 * afterwards tells whether to stop, while a passed-over error lets the import go on.
 */
#include "viewers/import_data_monitor.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_stream.h"
#include "platform/ui.h"
#include "platform/vb_array.h"
#include "viewers/balance_boundary.h"
#include "viewers/file_stem.h"
#include "viewers/read_array_from_nlo.h"

#include <cmath>
#include <limits>
#include <vector>

namespace qx::viewers {

namespace {

// Point numbers run from 1 to this. The bar of the writing stage has its maximum of 100 as a
// literal, so a change here has to reach it too.
constexpr int kPoints = 100;

// "# CONC" or "# CONCM" with the index right-aligned after the key as the result file writes it.
std::string numbered_key(const std::string& key, int index) {
    // Index and padding together fill 12 places for 1 to 99: 7 gets 11 blanks before it, 12 gets
    // 10.
    const std::string digits = std::to_string(index);
    return key + std::string(index < 10 ? 11 : 10, ' ') + digits;
}

// The count on the line after the first line from here that begins with `key`; 0 when none.
int read_count(TextStream& in, const char* key) {
    // The search starts at the stream's present position, so counts have to be asked for in the
    // order the file holds them.
    if (!in.next_line_starting_with(key)) return 0;
    if (in.eof()) return 0;
    // Rounds to a whole number, a half going to the even neighbour in the default rounding mode
    // (2.5 gives 2). The range check comes before the cast to int, so a negative count or one
    // above 32767 raises 6.
    const double v = std::nearbyint(read_number(in.line_input()));
    if (v < 0 || v > std::numeric_limits<std::int16_t>::max()) raise(6, std::string(key) + ": " + plain_text(v));
    return static_cast<int>(v);
}

std::tm clock_now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string format_time(const std::tm& t, const char* format) {
    char buf[128];
    // strftime returns 0 when the text does not fit the buffer, which makes the result an empty
    // string.
    const std::size_t n = std::strftime(buf, sizeof buf, format, &t);
    return std::string(buf, n);
}

} // namespace

// Minerals are named only behind substances: (2, 1) ends in ", 2*CONC, 1*MIN", while (0, 3) adds
// nothing. The digits must touch the star, since Read_Log_Counts walks back over them from there.
std::string Log_Titles(int nSubs, int nMins) {
    std::string t = " I0, J0, Depth, Perm, Por, Density, Head, Temp, Vx, Vy, Vz, Pres";
    if (nSubs > 0) {
        t += ", " + std::to_string(nSubs) + "*CONC";
        if (nMins > 0) t += ", " + std::to_string(nMins) + "*MIN";
    }
    return t;
}

void Import_Data_Monitor(const std::string& result_file, const std::string& /*title*/, const Monitor_Import_Window& w) {
    auto& s = core::state();
    ErrorScope err{"WellLogs", "Import_Data_Monitor", Trap::Dialog, "[WellLogs] Function Import_Data_Monitor()"};
    const auto caption = [&](const std::string& text) {
        if (w.caption) w.caption(text);
    };
    int bar_value = 0, bar_max = 0;
    const auto bar = [&](int value, int maximum) {
        bar_value = value;
        bar_max = maximum;
        if (w.bar) w.bar(value, maximum);
    };

    const auto& h = s.Model_Header;
    const bool horizontal = core::Data_Status(2, 5) == 0;
    // The vertical direction of the log is nK. On a non-horizontal grid rows and layers change
    // places, so nJ counts layers and nK rows, matching what Calculate_Monitoring puts in
    // Monitor_Y.
    const std::int16_t nI = h.NCOL;
    const std::int16_t nJ = horizontal ? h.NROW : h.NLAY;
    const std::int16_t nK = horizontal ? h.NLAY : h.NROW;

    // Heights of the layer (row) centres above the base of the lowest one.
    std::vector<float> depth(static_cast<std::size_t>(std::max<int>(nK, 0)) + 1, 0.0f);
    err.step([&] {
        std::vector<float> t(depth.size(), 0.0f);
        if (horizontal) {
            // Replaces the whole vector, so the result has to be indexed from 1 and reach nK, as
            // the sums below read it.
            t = Layerdicke();
        } else {
            for (int k = 1; k <= nK; ++k)
                t[k] = s.DELC(k);
        }
        // Works upward from layer nK, the lowest. With thicknesses 2, 4, 6 for layers 1 to 3 the
        // centres are 3 for layer 3, 3 + 3 + 2 = 8 for layer 2 and 8 + 2 + 1 = 11 for layer 1.
        if (nK >= 1) depth[nK] = t[nK] / 2;
        for (int k = nK - 1; k >= 1; --k)
            depth[k] = depth[k + 1] + t[k + 1] / 2 + t[k] / 2;
    });
    if (err.left()) return;

    // The points that get a block, and their columns of every field (field f, point p, layer k).
    std::vector<int> points;
    // A zero coordinate means the point has no cell. The upper limits keep a location that does
    // not fit this grid from indexing outside the field arrays. The ascending order matters to the
    // writing loop.
    for (int n = 1; n <= kPoints; ++n)
        if (s.Observation_Bores(n).active == -1 && s.Monitor_X(n) != 0 && s.Monitor_Y(n) != 0 &&
            s.Monitor_X(n) <= nI && s.Monitor_Y(n) <= nJ)
            points.push_back(n);
    std::vector<std::vector<float>> fields; // per field: points.size() * nK values
    // Stores a field as one run of nK values per point, so that the full grid array can be
    // released after each field. With nK = 5, the third point (p = 2) has its layer 3 at 2 * 5 + 2
    // = 12.
    const auto keep = [&](const VbArray<float, 3>& a, bool absolute) {
        std::vector<float> column(points.size() * static_cast<std::size_t>(std::max<int>(nK, 0)));
        for (std::size_t p = 0; p < points.size(); ++p)
            for (int k = 1; k <= nK; ++k) {
                const float v = a(s.Monitor_X(points[p]), s.Monitor_Y(points[p]), k);
                column[p * nK + (k - 1)] = absolute ? std::fabs(v) : v;
            }
        fields.push_back(std::move(column));
    };

    bar(0, h.NCOL * h.NROW * h.NLAY);
    caption("Data Load and Store (Monitoring Points)");
    int nSubs = 0, nMins = 0;
    std::optional<TextStream> in;
    err.step([&] { in.emplace(result_file); });
    if (err.left()) return;
    if (core::Data_Status(10, 7) != 0 || core::Data_Status(10, 8) != 0) {
        err.step([&] { nSubs = read_count(*in, "# ANZSUBS"); });
        // This count is not used, but reading it moves the stream on towards "# ANZMINS", and a
        // value out of range still raises 6.
        err.step([&] { read_count(*in, "# ANZCHEM"); });
        err.step([&] { nMins = read_count(*in, "# ANZMINS"); });
        if (err.left()) return;
    }

    struct Field {
        std::string key, caption;
        bool absolute;
    };
    // Positions matter twice: they give the sequence in which the stream is searched and the field
    // numbers used for printing. Substances follow from 9 on, then minerals.
    std::vector<Field> order = {{"# PRES", "Load pressure data", true},      {"# POR", "Load porosity data", true},
                                {"# DICHTE", "Load density data", false},    {"# PERM", "Load permeability data", true},
                                {"# PHI", "Load hydraulic head data", false}, {"# VX", "Load Vx data", false},
                                {"# VY", "Load Vy data", false},             {"# VZ", "Load Vz data", false},
                                {"# TEMP", "Load temperature data", false}};
    for (int sub = 1; sub <= nSubs; ++sub)
        order.push_back({numbered_key("# CONC", sub), "Load concentration data: Substance " + std::to_string(sub), false});
    for (int m = 1; m <= nMins; ++m)
        order.push_back({numbered_key("# CONCM", m), "Load mineral data: Mineral " + std::to_string(m), false});
    const auto step = [&] {
        // Stops a field that reports more steps than the grid has cells. The window hears of every
        // 4096th step and the last one only, which keeps the callback from slowing the read.
        if (bar_value >= bar_max) raise(380, "Invalid property value");
        ++bar_value;
        if (w.bar && (bar_value % 4096 == 0 || bar_value == bar_max)) w.bar(bar_value, bar_max);
    };
    for (const auto& f : order) {
        err.step([&] {
            bar(0, bar_max);
            caption(f.caption);
            auto a = Read_Array_From_NLO(*in, f.key, nI, nJ, nK, step);
            if (!a) raise(9, f.key);
            keep(*a, f.absolute);
        });
        // Past this return, a failed field has to be filled up, or later fields would slide down
        // one index and be printed under the wrong titles.
        if (err.left()) return;
        // A field that failed and was passed over logs zeros.
        while (fields.size() < static_cast<std::size_t>(&f - order.data()) + 1)
            fields.emplace_back(points.size() * static_cast<std::size_t>(std::max<int>(nK, 0)), 0.0f);
    }
    in.reset();

    std::optional<TextOut> out;
    err.step([&] { out.emplace(less_extension(result_file) + ".cal", TextOut::Mode::Output); });
    if (err.left()) return;
    bar(0, 100);
    const std::tm now = w.now ? *w.now : clock_now();
    bool head_written = false;
    std::size_t p = 0;
    for (int n = 1; n <= kPoints; ++n) {
        bar(bar_value + 1, 100);
        caption("Data Load and Store (Monitoring Point " + std::to_string(n) + ")");
        // `points` is ascending, so one index can follow n: for points 3 and 7, p stays 0 until n
        // = 3 and then waits at 1 until n = 7.
        if (p >= points.size() || points[p] != n) continue;
        err.step([&] {
            auto& o = *out;
            // The head is written with the first block, so a run without qualifying points leaves
            // a log with no lines.
            if (!head_written) {
                o.print_line(less_extension(result_file));
                o.print(format_time(now, "%x"));
                o.zone();
                o.print_line(format_time(now, "%X") + Log_Titles(nSubs, nMins));
                head_written = true;
            }
            o.print_line("Monitoring Point: " + std::string(s.Observation_Bores(n).name.str()));
            const auto value = [&](std::size_t field, int k) { return fields[field][p * nK + (k - 1)]; };
            // Lowest layer first, so Depth increases down the block.
            for (int k = nK; k >= 1; --k) {
                o.print("  " + std::to_string(s.Monitor_X(n)));
                o.tab(15);
                o.print(std::to_string(s.Monitor_Y(n)));
                // Depth, Perm, Por, Density, Head, Temp, Vx, Vy, Vz, Pres by their fields.
                const float row[] = {depth[k],    value(3, k), value(1, k), value(2, k), value(4, k),
                                     value(8, k), value(5, k), value(6, k), value(7, k), value(0, k)};
                for (int c = 0; c < 10; ++c) {
                    // Ten columns, 14 apart, from 29 to 155. The concentrations after them are
                    // separated by blanks alone.
                    o.tab(29 + 14 * c);
                    o.print(plain_text(row[c]));
                }
                for (int e = 0; e < nSubs + nMins; ++e)
                    o.print(" " + plain_text(value(9 + e, k)) + " ");
                o.line();
            }
        });
        // Stands outside the step so that a block with a passed-over error still hands on to the
        // next point's values.
        ++p;
        if (err.left()) break;
    }
    // The log is stored as far as it came, also after a trapped error.
    if (err.left()) {
        // The import is already ending on an error, so one more from closing is dropped here and
        // does not leave the function.
        try {
            out->close();
        } catch (const std::exception&) {
        }
        return;
    }
    err.step([&] { out->close(); });
    if (err.left()) return;
    const std::string name = less_extension(s.Model_Name);
    // failed() also covers errors that were passed over, so a log with zero-filled fields is
    // reported as not complete and the button is disabled.
    if (!err.failed()) {
        ui().message_box("File " + name + ".cal sucessfully written.", MsgButtons::OK, MsgIcon::Information,
                         "Import Data");
        if (w.view_graph_enabled) w.view_graph_enabled(true);
    } else {
        ui().message_box("Error occured -> " + name + ".cal not complete.", MsgButtons::OK, MsgIcon::Exclamation,
                         "Import Data");
        if (w.view_graph_enabled) w.view_graph_enabled(false);
    }
}

} // namespace qx::viewers
