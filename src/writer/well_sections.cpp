/*
 * Turns the time-dependent well datasets into value lines of the keyword file. collect has to run
 * first: it fills Well_Data and NWELAR with the wells of each period and puts the union of their
 * cells in row 0, where a well's position is its number in the later lines. Work_Array is the
 * shared scratch table: fill_well_table or SCON fills it, and print_runs prints and then shrinks
 * it, so it must be filled anew before the next print.
 */
#include "writer/well_sections.h"

#include "core/arrays/dataset_file.h"
#include "core/formats/keyword_syntax.h"
#include "core/formats/sco_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "writer/keyword_values.h"
#include "writer/writer_trap.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;
using core::Well_Record;

constexpr int kPeriodSlots = 100;

// K decides first, then J, then I. The merge in fill_well_table and the cell scan in iwl_wellar
// rely on this order, so it can only change together with the loops in collect.
auto order_key(const Well_Record& w) {
    return std::make_tuple(w.K, w.J, w.I);
}

void too_many_wells(int period) {
    state().Input_Error = -1;
    ui().beep();
    ui().message_box("More than " + std::to_string(state().Max_Wells) + " wells in stress period " +
                         std::to_string(period) + ".",
                     MsgButtons::OK, MsgIcon::Exclamation, "Warning");
}

// The rates and temperatures of every layer of one period: values(i, j, k).
struct Period_Layers {
    VbArray<float, 3> rate, temperature;
};

// Reads each layer into a buffer whose third index is 0 and copies it as one block into layer k.
// This needs the first index to run fastest in both arrays, so that a layer is NCOL * NROW
// adjoining values.
void read_period(int period, Period_Layers& layers) {
    const auto& h = state().Model_Header;
    VbArray<float, 3> one({1, h.NCOL}, {1, h.NROW}, {0, 0});
    for (int k = 1; k <= h.NLAY; ++k) {
        std::int16_t ok = 0;
        for (auto [dataset, target] :
             {std::pair{std::int16_t{11}, &layers.rate}, std::pair{std::int16_t{299}, &layers.temperature}}) {
            core::read_array(dataset, 0, static_cast<std::int16_t>(period), static_cast<std::int16_t>(k), one,
                             0, ok, 0);
            std::copy_n(&one(1, 1, 0), static_cast<std::size_t>(h.NCOL) * h.NROW, &(*target)(1, 1, k));
        }
    }
}

void collect(Grid_Axes axes) {
    auto& s = state();
    const bool horizontal = axes == Grid_Axes::Horizontal;
    const char* procedure = horizontal ? "Get_Well_Data" : "Vertical_Get_Well_Data";
    ErrorScope err{Writer_Module(axes), procedure, Trap::Dialog,
                   std::string("[") + Writer_Module(axes) + "] Function " + procedure + "()"};
    const auto& h = s.Model_Header;
    const int max_wells = s.Max_Wells;
    const int periods = std::min<int>(std::max<int>(h.NPER, 0), static_cast<int>(s.NWELAR.ubound(1)));
    err.step([&] {
        s.Well_Data.redim({0, std::max<int>(h.NPER, 0)}, {1, max_wells});
        // Clears all entries, not just those up to NPER, because Set_NWELAR prints a fixed number
        // of them.
        for (std::int64_t p = s.NWELAR.lbound(1); p <= s.NWELAR.ubound(1); ++p)
            s.NWELAR(p) = 0;
    });
    if (err.left()) return;
    Period_Layers layers;
    err.step([&] {
        layers.rate.redim({1, h.NCOL}, {1, h.NROW}, {1, h.NLAY});
        layers.temperature.redim({1, h.NCOL}, {1, h.NROW}, {1, h.NLAY});
    });
    for (int p = 1; p <= periods && !err.left(); ++p) {
        err.step([&] {
            read_period(p, layers);
            int n = 0;
            bool reported = false;
            // Adds one cell as a well of period p. A rate of exactly 0 means no well, whatever the
            // temperature; beyond max_wells the cell is dropped, with one message for the period.
            auto take = [&](int c, int r, int l, std::int16_t I, std::int16_t J, std::int16_t K) {
                const float rate = layers.rate(c, r, l);
                if (rate == 0) return;
                if (n >= max_wells) {
                    if (!reported) too_many_wells(p);
                    reported = true;
                    return;
                }
                ++n;
                s.Well_Data(p, n) = {rate, layers.temperature(c, r, l), I, J, K};
            };
            const int nrow = h.NROW, ncol = h.NCOL, nlay = h.NLAY;
            if (horizontal) {
                // K and J count layers and rows from the other end, so both loops run downwards to
                // give ascending K, J, I. With NROW 3 and NLAY 2, row 3 of layer 2 becomes J 1, K
                // 1.
                for (int l = nlay; l >= 1; --l)
                    for (int r = nrow; r >= 1; --r)
                        for (int c = 1; c <= ncol; ++c)
                            take(c, r, l, static_cast<std::int16_t>(c),
                                 static_cast<std::int16_t>(nrow - r + 1),
                                 static_cast<std::int16_t>(nlay - l + 1));
            } else {
                // Here rows turn into K, reversed, and layers into J, in their own order: with
                // NROW 3, row 3 of layer 2 becomes K 1, J 2. Rows are therefore the outer loop.
                for (int r = nrow; r >= 1; --r)
                    for (int l = 1; l <= nlay; ++l)
                        for (int c = 1; c <= ncol; ++c)
                            take(c, r, l, static_cast<std::int16_t>(c), static_cast<std::int16_t>(l),
                                 static_cast<std::int16_t>(nrow - r + 1));
            }
            // Stored last, so a period whose reading fails keeps the count 0.
            s.NWELAR(p) = n;
        });
    }
    // The union list in row 0, in well order.
    err.step([&] {
        // The list stays sorted and free of duplicates as it grows: cells with I 2 and 5 in period
        // 1 and I 3 and 5 in period 2, at the same J and K, give 2, 3, 5.
        std::vector<Well_Record> all;
        for (int p = 1; p <= periods; ++p) {
            bool reported = false;
            for (int w = 1; w <= s.NWELAR(p); ++w) {
                Well_Record cell = s.Well_Data(p, w);
                cell.Flow_Rate = cell.Injection_Temperature = 0;
                const auto at =
                    std::lower_bound(all.begin(), all.end(), cell, [](const auto& a, const auto& b) {
                        return order_key(a) < order_key(b);
                    });
                if (at != all.end() && order_key(*at) == order_key(cell)) continue;
                // Tested after the duplicate check, so a cell already listed causes no message
                // when the list is full.
                if (static_cast<int>(all.size()) >= max_wells) {
                    if (!reported) too_many_wells(p);
                    reported = true;
                    continue;
                }
                all.insert(at, cell);
            }
        }
        for (std::size_t m = 0; m < all.size(); ++m)
            s.Well_Data(0, static_cast<std::int64_t>(m) + 1) = all[m];
        s.NWELAR(0) = static_cast<std::int32_t>(all.size());
    });
    if (err.failed()) s.Input_Error = -1;
}

// Work_Array shaped well slot x period slot with each union well's value per period.
void fill_well_table(float Well_Record::*field) {
    // Merges two lists in the same order, w moving through the period's wells and m through the
    // union. If the union is A, B, C and the period has A and C, slots 1 and 3 are filled and slot
    // 2 gets no value.
    auto& s = state();
    const int max_wells = s.Max_Wells;
    s.Work_Array.redim({1, max_wells}, {1, kPeriodSlots}, {1, 1});
    const int periods =
        std::min<int>(s.Well_Data.dimensioned() ? static_cast<int>(s.Well_Data.ubound(1)) : 0, kPeriodSlots);
    const int wells = s.Well_Data.dimensioned() ? s.NWELAR(0) : 0;
    for (int p = 1; p <= periods; ++p) {
        int w = 1;
        const int n = s.NWELAR(p);
        for (int m = 1; m <= wells; ++m) {
            const Well_Record& u = s.Well_Data(0, m);
            // Skips wells of the period that the union had no room for; otherwise the first of
            // them would block those behind it.
            while (w <= n && order_key(s.Well_Data(p, w)) < order_key(u))
                ++w;
            if (w <= n && order_key(s.Well_Data(p, w)) == order_key(u)) {
                s.Work_Array(m, p, 1) = s.Well_Data(p, w).*field;
                ++w;
            }
        }
    }
}

void print_runs(TextOut& out, const char* procedure) {
    Writer_Trap trap{"Tervan", procedure, Trap::Leave};
    std::string bad_place; // the first value the simulator could not read, written as 0.
    trap.step([&] {
        auto& work = state().Work_Array;
        const std::span<float> all = work.all();
        // Non-finite values are replaced before the runs are formed, since a NaN does not even
        // equal itself and would break up a run.
        for (std::size_t n = 0; n < all.size(); ++n)
            if (!std::isfinite(all[n])) {
                if (bad_place.empty()) {
                    // The first index runs fastest, so with 100 rows n = 205 gives well 6, period
                    // 3.
                    const auto rows = static_cast<std::size_t>(std::max(work.ubound(1), 1));
                    bad_place =
                        "well " + std::to_string(n % rows + 1) + ", period " + std::to_string(n / rows + 1);
                }
                all[n] = 0.0f;
            }
        std::string line;
        std::size_t i = 0;
        while (i < all.size()) {
            std::size_t j = i + 1;
            while (j < all.size() && all[j] == all[i])
                ++j;
            core::Append_Token(line, point_text(all[i]), static_cast<std::int64_t>(j - i));
            i = j;
        }
        out.print_line(line);
        state().Work_Array.redim({1, 2}, {1, 1}, {1, 1});
    });
    // Raised in a step of its own after the line is out, so the file keeps its line and the trap
    // still reports the bad value.
    if (!bad_place.empty())
        trap.step([&] { Raise_Non_Finite(std::string("The well array of ") + procedure, bad_place); });
}

// Writes for each cell its well's number in row 0, or 0, with zeros gathered into counts. Four
// cells with a well at the third give "2*0 1 1*0".
void iwl_wellar(TextOut& out, Grid_Axes axes) {
    auto& s = state();
    const bool horizontal = axes == Grid_Axes::Horizontal;
    Writer_Trap trap{Writer_Module(axes), horizontal ? "IWL_WELLAR" : "Vertical_IWL_WELLAR"};
    trap.step([&] {
        const auto& h = s.Model_Header;
        const int kdim = horizontal ? h.NLAY : h.NROW, jdim = horizontal ? h.NROW : h.NLAY, idim = h.NCOL;
        const int wells = s.Well_Data.dimensioned() ? s.NWELAR(0) : 0;
        std::string line;
        int placed = 0;
        std::int64_t zeros = 0;
        for (int k = 1; k <= kdim; ++k)
            for (int j = 1; j <= jdim; ++j)
                for (int i = 1; i <= idim; ++i) {
                    // Cells and wells come in the same order, so only the next unplaced well can
                    // match.
                    const Well_Record* next = placed < wells ? &s.Well_Data(0, placed + 1) : nullptr;
                    if (next && next->I == i && next->J == j && next->K == k) {
                        ++placed;
                        if (zeros > 0) line += std::to_string(zeros) + "*0 ";
                        line += std::to_string(placed) + ' ';
                        zeros = 0;
                    } else {
                        ++zeros;
                        // Zeros behind the last well have no later well to write them out, so the
                        // last cell does it.
                        if (i == idim && j == jdim && k == kdim) line += std::to_string(zeros) + "*0";
                    }
                }
        out.print_line(line);
    });
    trap.step([&] {
        s.Work_Array.redim({1, s.Max_Wells}, {1, kPeriodSlots}, {1, 1});
        out.print_line(core::Keyword_Line("WELLAR"));
        fill_well_table(&Well_Record::Flow_Rate);
    });
    Print_Well_Arrays(out);
}

} // namespace

void Get_Well_Data() {
    collect(Grid_Axes::Horizontal);
}

void Vertical_Get_Well_Data() {
    collect(Grid_Axes::Vertical);
}

void Set_NWELAR(TextOut& out) {
    auto& s = state();
    Writer_Trap trap{"Tervan", "Set_NWELAR"};
    bool any = false;
    trap.step([&] {
        std::string line;
        for (int p = 1; p <= kPeriodSlots; ++p) {
            line += std::to_string(s.NWELAR(p)) + ' ';
            any = any || s.NWELAR(p) != 0;
        }
        out.print_line(line);
    });
    if (!any) Data_Status(4, 3) = 0;
    trap.step([] { core::Update_Menus(); });
}

void TCON(TextOut& out) {
    Writer_Trap trap{"Tervan", "TCON", Trap::Leave};
    // After a failed fill no value line is written, so a half-filled table is not printed.
    if (!trap.step([] { fill_well_table(&Well_Record::Injection_Temperature); })) return;
    Print_Well_Arrays(out);
}

void SCON(TextOut& out) {
    auto& s = state();
    Writer_Trap trap{"Tervan", "SCON"};
    const int substances = s.SCON_Count;
    const bool debye_hueckel = Data_Status(10, 13) == 1 || Data_Status(10, 13) == 3;
    // The table lies where the source-concentration dialog keeps it: ".dhs" for the Debye-Hückel
    // models 1 and 3, ".sco" for every other model.
    const char* table_file = core::Sco_Extension(Data_Status(10, 13));
    const int wells = s.Well_Data.dimensioned() ? s.NWELAR(0) : 0;
    core::Sco_Table table;
    // Zeros of the expected size stand ready in case the read fails, since the trap then goes on
    // with the next step.
    table.rows.assign(static_cast<std::size_t>(wells) * (std::max(substances, 0) + 5), 0.0f);
    trap.step([&] {
        table = core::Read_Sco_File(core::Companion_File(table_file), static_cast<std::size_t>(wells),
                                    static_cast<std::size_t>(substances + 5));
    });
    // first_zero - 1 is compared with the substance count: if entries 1 to 4 are set and entry 5
    // is 0, it is 4. With a start of 3, a 0 in the first two entries does not end the search.
    const int start = debye_hueckel && s.Species_Count != 0 ? 3 : 1;
    int first_zero = 101;
    for (int f = start; f <= 100; ++f)
        if (table.substances[f - 1] == 0) {
            first_zero = f;
            break;
        }
    // The rows belong to the wells they were saved for: a changed well list gets zero concentrations.
    const bool wells_match = core::Sco_Cells_Match(table, static_cast<std::size_t>(substances + 5),
                                                   core::Shown_Well_Cells(Data_Status(2, 5) == 0));
    bool printed = false;
    trap.step([&] {
        s.Work_Array.redim({1, 100}, {1, s.Max_Wells}, {1, 1});
        if (first_zero - 1 != substances || !wells_match) return;
        // The first five values of a row are skipped. With 3 substances a row is 8 long, so the
        // second well's first concentration is at index 13 and goes to Work_Array (1, 2, 1).
        for (int w = 0; w < wells; ++w)
            for (int c = 0; c < substances; ++c)
                s.Work_Array(c + 1, w + 1, 1) =
                    table.rows[static_cast<std::size_t>(w) * (substances + 5) + c + 5];
        printed = true;
    });
    if (printed) {
        Print_SCON(out);
        return;
    }
    ui().beep();
    // When the species count differs too, the species message is shown instead.
    if (!wells_match && first_zero - 1 == substances)
        ui().message_box("The wells have changed since the injected concentrations were saved.\n\r"
                         "All reinjected concentrations will be set to zero in the input file!",
                         MsgButtons::OK, MsgIcon::Exclamation, "Warning");
    else
        ui().message_box(
            "The total number of species do not coincide with the reinjected species concentrations\n\r"
            "All reinjected concentrations will be set to zero in the input file!",
            MsgButtons::OK, MsgIcon::Exclamation, "Warning");
    // As many zeros as the full table has entries: Max_Wells 100 gives "10000*0.".
    trap.step([&] { out.print_line(std::to_string(100 * static_cast<std::int64_t>(s.Max_Wells)) + "*0."); });
}

void IWL_WELLAR(TextOut& out) {
    iwl_wellar(out, Grid_Axes::Horizontal);
}

void Vertical_IWL_WELLAR(TextOut& out) {
    iwl_wellar(out, Grid_Axes::Vertical);
}

void Print_Well_Arrays(TextOut& out) {
    print_runs(out, "Print_Well_Arrays");
}

void Print_SCON(TextOut& out) {
    print_runs(out, "Print_SCON");
}

} // namespace qx::writer
