/*
 * Turns the period table, the grid widths and the layer thicknesses into value lines of the
 * keyword file. Period data goes from ".TRN" through Read_Periods into one shared table, from
 * which Time_Parameter prints three lists of 100 values. Time_Parameter also rescales the lengths
 * in that table, so each call needs a fresh Read_Periods before it. Widths come from ".xy" after a
 * check against the model header: a horizontal model keeps them as two finished text lines, a
 * vertical section prints them at once with the layer thicknesses in between. Reads and prints run
 * as steps of a Writer_Trap that carries the procedure's name.
 */
#include "writer/grid_time_sections.h"

#include "core/companion/free_format_fields.h"
#include "core/formats/keyword_syntax.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "writer/keyword_values.h"
#include "writer/writer_trap.h"

#include <cmath>
#include <optional>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

constexpr int kSlots = 100;

// The widths of ".xy": counts checked against the grid, then NCOL column and NROW row widths.
struct Grid_Widths {
    std::vector<float> delr, delc; // index 0 unused
};

Grid_Widths read_xy() {
    const auto& h = state().Model_Header;
    TextIn in(core::Companion_File(".xy"));
    const double ncol = in.input_number(), nrow = in.input_number(), nlay = in.input_number();
    // The counts are compared as doubles, so a fractional count is a mismatch too. The check must
    // come before the widths are read, since their number is taken from the header and not from
    // the file.
    if (ncol != h.NCOL || nrow != h.NROW || nlay != h.NLAY)
        raise(9, "The grid file " + core::Companion_File(".xy") + " holds a grid of " + short_text(ncol) +
                     " x " + short_text(nrow) + " x " + short_text(nlay) + " cells, the model one of " +
                     std::to_string(h.NCOL) + " x " + std::to_string(h.NROW) + " x " +
                     std::to_string(h.NLAY));
    Grid_Widths w;
    w.delr.assign(static_cast<std::size_t>(h.NCOL) + 1, 0.0f);
    w.delc.assign(static_cast<std::size_t>(h.NROW) + 1, 0.0f);
    for (int i = 1; i <= h.NCOL; ++i)
        w.delr[i] = core::to_single(in.input_number());
    for (int j = 1; j <= h.NROW; ++j)
        w.delc[j] = core::to_single(in.input_number());
    return w;
}

// Equal neighbours joined into runs, in the order of `values`.
std::string run_list(const std::vector<float>& values) {
    // Neighbours join only when exactly equal as floats: 10, 10, 5 becomes the value 10 with count
    // 2, then 5 with count 1.
    std::string line;
    std::size_t i = 0;
    while (i < values.size()) {
        std::size_t j = i + 1;
        while (j < values.size() && values[j] == values[i])
            ++j;
        core::Append_Token(line, point_text(values[i]), static_cast<std::int64_t>(j - i));
        i = j;
    }
    return line;
}

std::vector<float> columns(const Grid_Widths& w) {
    // Drops the unused index 0, which would otherwise appear as a column of width 0.
    return {w.delr.begin() + 1, w.delr.end()};
}

std::vector<float> rows_upward(const Grid_Widths& w) {
    // Runs from the last row to row 1 and stops short of index 0: three rows give delc[3],
    // delc[2], delc[1].
    return {w.delc.rbegin(), w.delc.rend() - 1};
}

// Mean thickness of each layer from ".top" and ".bot", layer 1 first; reported failures leave the
// zeros of the arrays that could not be read.
std::vector<float> mean_thicknesses(const char* module, const char* procedure) {
    const auto& h = state().Model_Header;
    const std::size_t layer = static_cast<std::size_t>(h.NCOL) * static_cast<std::size_t>(h.NROW);
    // Both arrays hold the layers one after another, so layer k (from 0) takes the cells k * layer
    // up to (k + 1) * layer - 1.
    std::vector<float> bot(layer * static_cast<std::size_t>(h.NLAY)), top(bot.size());
    Writer_Trap trap{module, procedure};
    for (const auto& file : {std::pair{".bot", &bot}, std::pair{".top", &top}}) {
        const char* const extension = file.first;
        std::vector<float>* const values = file.second;
        std::string path;
        // The clean-up of non-finite values needs the path and the values of a finished load, so
        // it runs only when the load step succeeded.
        if (trap.step([&] {
                path = core::Companion_File(extension);
                Load_First_Block(path, *values);
            }))
            trap.step([&] { Zero_Non_Finite(*values, h.NCOL, h.NROW, path); });
    }
    std::vector<float> means(static_cast<std::size_t>(h.NLAY));
    for (std::size_t k = 0; k < means.size(); ++k) {
        float sum = 0;
        for (std::size_t c = k * layer; c < (k + 1) * layer; ++c)
            sum += top[c] - bot[c];
        // The absolute value makes the result independent of which surface is the higher one: a
        // mean difference of -2.5 gives 2.5.
        means[k] = std::fabs(static_cast<float>(static_cast<double>(sum) / static_cast<double>(layer)));
    }
    return means;
}

// Passes each value with count 1, where run_list would join equal neighbours. An empty list still
// prints its line.
void print_tokens(TextOut& out, const std::vector<float>& values) {
    std::string line;
    for (float v : values)
        core::Append_Token(line, point_text(v), 1);
    out.print_line(line);
}

} // namespace

Writer_Period_Table& Writer_Periods() {
    // One table for the whole program, built on first use; Read_Periods and Time_Parameter both
    // change it in place.
    static Writer_Period_Table table;
    return table;
}

std::string& DELX_List() {
    static std::string list;
    return list;
}

std::string& DELY_List() {
    static std::string list;
    return list;
}

std::string Time_List_Token(double v) {
    std::string t = default_text(v);
    // A text "5" becomes "5.0 ", "1E+20" becomes "1.0E+20 ", and "0.5" only gains the blank.
    if (t.find('.') == std::string::npos) {
        const std::size_t e = t.find('E');
        t.insert(e == std::string::npos ? t.size() : e, ".0");
    }
    return t + ' ';
}

void Transient_or_SteadyState(TextOut& out) {
    Writer_Trap trap{"Tervan", "Transient_or_SteadyState"};
    trap.step([&] { out.print_line(state().Simulation_Mode == 2 ? "INST" : "STAT"); });
}

void Read_Periods() {
    auto& p = Writer_Periods();
    Writer_Trap trap{"Tervan", "Read_Periods", Trap::Leave};
    // A file that cannot be read leaves zeros, never the periods of an earlier model.
    p = {};
    // Later steps dereference `in`, so none of them may run after a failed open; Trap::Leave and
    // the test of left() in the loop serve that.
    std::optional<TextIn> in;
    trap.step([&] { in.emplace(core::Companion_File(".TRN")); });
    trap.step([&] {
        to_int32(in->input_number()); // the record count, always 100
        p.Writer_Time_Unit = to_int16(in->input_number());
    });
    for (int s = 1; s <= kSlots && !trap.left(); ++s) {
        trap.step([&] {
            p.Period_Data_1[s] = in->input_number();
            p.Period_Data_2[s] = in->input_number();
            p.Period_Data_3[s] = in->input_number();
            p.Period_Data_4[s] = in->input_number();
            // Counted here, before the compaction, which moves active periods but does not change
            // their number.
            if (p.Period_Data_1[s] == -1) ++p.Active_Period_Count;
            p.Period_Data_5[s] = in->input_number();
            to_int32(in->input_number()); // maximum transport steps, not used here
            in->line_input();             // transport step multiplier, not used here
        });
    }
    if (trap.left()) return;
    // Closes the gaps while keeping the order of the active periods. `inactive` is the number of
    // gaps so far, so with flags -1, 0, -1 slot 3 moves to slot 2 and slot 3 is zeroed. Zeroing
    // also clears the flag, so a moved period is not counted twice. An inactive slot that nothing
    // overwrites keeps its other values, so readers must test the flag and not the length.
    int inactive = 0;
    for (int s = 1; s <= kSlots; ++s) {
        if (p.Period_Data_1[s] != -1) {
            ++inactive;
        } else if (inactive > 0) {
            for (auto* column :
                 {&p.Period_Data_1, &p.Period_Data_2, &p.Period_Data_3, &p.Period_Data_4, &p.Period_Data_5}) {
                (*column)[s - inactive] = (*column)[s];
                (*column)[s] = 0;
            }
        }
    }
}

void Time_Parameter(TextOut& out) {
    auto& p = Writer_Periods();
    Writer_Trap trap{"Tervan", "Time_Parameter"};
    // Seconds per unit of the file's lengths, a year counting 365 days. With unit 0 the factor
    // stays 0: the sections are still printed, with zero lengths, and Input_Error marks the input
    // as unusable.
    double factor = 0;
    switch (p.Writer_Time_Unit) {
    case 1:
        factor = 1;
        break;
    case 2:
        factor = 60;
        break;
    case 3:
        factor = 60.0 * 60;
        break;
    case 4:
        factor = 60.0 * 60 * 24;
        break;
    case 5:
        factor = 60.0 * 60 * 24 * 365;
        break;
    case 0:
        ui().beep();
        ui().message_box("Please define first the time unit in: |Time|Periods", MsgButtons::OK,
                         MsgIcon::Exclamation, "Missing Data");
        state().Input_Error = -1;
        break;
    default:
        break;
    }
    auto active = [&](int s) { return p.Period_Data_1[s] == -1; };
    trap.step([&] {
        out.print_line(core::Keyword_Line("DELTATMP"));
        std::string line;
        // Every slot gets a value, active or not, so the list has 100 entries whatever the number
        // of periods.
        for (int s = 1; s <= kSlots; ++s)
            line += active(s) ? Time_List_Token(p.Period_Data_5[s]) : "0.0 ";
        out.print_line(line);
    });
    trap.step([&] {
        out.print_line(core::Keyword_Line("TMAXAR"));
        std::string line;
        double total = 0;
        for (int s = 1; s <= kSlots; ++s) {
            // Changes the shared table, for inactive slots as well. DELTAR below divides these
            // scaled lengths, so this step has to come first, and a second run on the same table
            // would apply the factor twice.
            p.Period_Data_2[s] *= factor;
            if (active(s)) {
                // The list holds end times, not lengths: periods of 10 and 20 days give 864000 and
                // 2592000 seconds.
                total += p.Period_Data_2[s];
                line += Time_List_Token(total);
            } else {
                line += "0.0 ";
            }
        }
        out.print_line(line);
    });
    std::string line;
    for (int s = 1; s <= kSlots; ++s) {
        // The placeholder stands until a step length is computed, so a period that fails keeps its
        // place in the list.
        std::string token = "0.0 ";
        if (active(s))
            trap.step([&] {
                // Division of doubles by zero would give an infinity or NaN without any error, so
                // zero steps are raised by hand. Otherwise 864000 seconds in 10 steps give 86400.
                if (p.Period_Data_3[s] == 0) raise(11);
                token = Time_List_Token(p.Period_Data_2[s] / p.Period_Data_3[s]);
            });
        line += token;
    }
    trap.step([&] {
        out.print_line(core::Keyword_Line("DELTAR"));
        out.print_line(line);
    });
}

void read_grid_size_for_Tervan() {
    Writer_Trap trap{"Tervan", "read_grid_size_for_Tervan", Trap::Leave};
    // A grid file that cannot be read leaves the lists empty, never the widths of an earlier model.
    DELX_List().clear();
    DELY_List().clear();
    trap.step([&] {
        const Grid_Widths w = read_xy();
        DELX_List() = run_list(columns(w));
        DELY_List() = run_list(rows_upward(w));
    });
}

void Dicke_Layer(TextOut& out) {
    const std::int16_t nlay = state().Model_Header.NLAY;
    // Sized and zeroed before the file is opened, so a failed read still yields one value per
    // layer; a negative layer count gives an empty list.
    std::vector<float> thickness(static_cast<std::size_t>(std::max<std::int16_t>(nlay, 0)), 0.0f);
    Writer_Trap trap{"Tervan", "Dicke_Layer"};
    std::optional<TextIn> in;
    trap.step([&] { in.emplace(core::Companion_File(".l")); });
    if (in)
        trap.step([&] {
            // Skips NLAY + 1 lines, the loop starting at 0: with 3 layers, 4 lines are passed
            // before the 3 thicknesses are read.
            for (int n = 0; n <= nlay; ++n)
                in->line_input();
            for (float& t : thickness)
                t = core::to_single(in->input_number());
        });
    // The file's order is kept unless this status cell is 0, in which case the last thickness read
    // is printed first.
    if (Data_Status(2, 5) == 0) std::reverse(thickness.begin(), thickness.end());
    trap.step([&] { print_tokens(out, thickness); });
}

void Top_Bottom_Layer(TextOut& out) {
    std::vector<float> means = mean_thicknesses("Tervan", "Top_Bottom_Layer");
    // mean_thicknesses starts with layer 1, while this line wants the bottom layer first.
    // vertical_grid_size prints the same means unreversed.
    std::reverse(means.begin(), means.end());
    Writer_Trap trap{"Tervan", "Top_Bottom_Layer"};
    trap.step([&] { print_tokens(out, means); });
}

void vertical_grid_size(TextOut& out) {
    Writer_Trap trap{"TervanVertical", "vertical_grid_size", Trap::Leave};
    Grid_Widths w;
    trap.step([&] { w = read_xy(); });
    trap.step([&] {
        out.print_line(core::Keyword_Line("DELX"));
        out.print_line(run_list(columns(w)));
        out.print_line(core::Keyword_Line("DELY"));
    });
    // Without the widths there is nothing to print for DELZ, so the section stops here.
    if (trap.left()) return;
    // In a vertical section the layers lie along DELY and the grid rows along DELZ. The status
    // cell picks the source of the thicknesses: 1 takes them from ".l", 0 averages ".top" and
    // ".bot".
    if (Data_Status(1, 1) == 1)
        Dicke_Layer(out);
    else if (Data_Status(1, 1) == 0)
        trap.step([&] { print_tokens(out, mean_thicknesses("TervanVertical", "vertical_grid_size")); });
    trap.step([&] {
        out.print_line(core::Keyword_Line("DELZ"));
        out.print_line(run_list(rows_upward(w)));
    });
}

} // namespace qx::writer
