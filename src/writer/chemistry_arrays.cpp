#include "writer/chemistry_arrays.h"

#include "chemdb/dh_solutions.h"
#include "chemdb/pitzer_database.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "writer/chemistry_components.h"
#include "writer/text_fields.h"
#include "writer/writer_trap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

// A table entry of a number text: its decimal point made sure ("0" -> "0.", "1E-05" -> "1.E-05");
// an empty field reads "0."; other text is kept for the token printer to report.
std::string entry_text(const std::string& field) {
    const std::string t = trim(field);
    if (t.empty()) return "0.";
    return is_number_text(t) ? point_text(std::string_view(t)) : t;
}

// A concentration field trimmed, its exponent letter made "E" (1.5e-3 is 1.5E-3).
std::string concentration_text(std::string_view field) {
    std::string t = trim(field);
    for (char& c : t)
        if (c == 'e') c = 'E';
    return t;
}

// Columns of fluid s (1 to 6) on the unit, temperature and density lines.
std::size_t fluid_column(int s) {
    return s == 1 ? 1 : static_cast<std::size_t>(15 * (s - 1));
}

// Reads lines 1 to n of a file; raises 62 naming it when it has fewer.
std::vector<std::string> first_lines(const std::string& path, int n) {
    TextIn in(path);
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        if (in.eof()) throw RuntimeError(62, "Input past end of file: " + path);
        lines.push_back(in.line_input());
    }
    return lines;
}

std::string fluid_file() {
    switch (Chemistry_Family()) {
    case Chem_Family::Kinetic:
        return core::Companion_File(".nkf");
    case Chem_Family::Debye_Hueckel:
        return core::Companion_File(".dhf");
    default:
        return core::Companion_File(".flu");
    }
}

void fill_table(int first, int last, const std::string& text) {
    auto& t = Fluid_Conc_Table();
    t.first = first;
    t.entries.assign(static_cast<std::size_t>(last - first + 1), text);
}

std::string& entry(int i) {
    auto& t = Fluid_Conc_Table();
    return t.entries.at(static_cast<std::size_t>(i - t.first));
}

// The concentrations of the Debye-Hückel solutions 1 to 6 (no later ones), in mmol/L only.
void dh_composition(int k) {
    const int count = std::min<int>(chemdb::Solution_Count(), 6);
    fill_table(1, std::max(count, 1), "0.");
    if (count < 1)
        throw RuntimeError(5, "The Debye-Hückel fluid file " + fluid_file() + " holds no solution.");
    for (int s = 1; s <= count; ++s) {
        const chemdb::Solution_Record& solution = chemdb::Solutions()(s);
        if (k == 1) {
            Reports_Fail_Run database_reports;
            entry(s) = entry_text(chemdb::Calculate_pH_mmol(plain_text(solution.pH)));
            continue;
        }
        if (fold_case(trim(solution.Units)) != "mmol/l")
            throw RuntimeError(5, "The unit of solution " + std::to_string(s) + " is \"" +
                                      trim(solution.Units) +
                                      "\"; Debye-Hückel concentrations are written in mmol/L only.");
        const int element = chemdb::Common_Order()(k - 1);
        for (int e = 1; e <= solution.Element_Count; ++e)
            if (solution.Position(e) == element)
                entry(s) = entry_text(default_text(solution.Concentration(e)));
    }
}

void fluid_composition(int k) {
    fill_table(1, 6, "0.");
    const std::string path = fluid_file();
    if (k == 1) {
        const auto lines = first_lines(path, 10);
        const std::size_t ph_column[] = {1, 25, 50, 75, 100, 125};
        for (int s = 1; s <= 6; ++s)
            entry(s) = entry_text(columns(lines[9], ph_column[s - 1], 20));
        return;
    }
    const auto lines = first_lines(path, k + 12);
    const std::string& row = lines[static_cast<std::size_t>(k + 11)];
    const double weight = read_number(columns(row, 10, 14));
    for (int s = 1; s <= 6; ++s) {
        const std::string c = concentration_text(columns(row, static_cast<std::size_t>(15 * s + 10), 14));
        const std::int16_t unit = chemdb::Units_Integer(trim(columns(lines[7], fluid_column(s), 14)));
        if (unit == 1) {
            if (!c.empty() && !is_number_text(c))
                raise(13, "The concentration \"" + c + "\" of fluid " + std::to_string(s) + " on line " +
                              std::to_string(k + 12) + " of " + path + " is not a number");
            entry(s) = entry_text(c);
            continue;
        }
        const double density = read_number(columns(lines[11], fluid_column(s), 14));
        const std::string value = Conc_Recalculate(unit, 1, c, density, weight);
        entry(s) = value;
        if (read_number(value) < 0) return;
    }
}

void mineral_composition(int k) {
    const int zones = state().Max_Zones;
    fill_table(1, zones, "0.");
    const std::string path = mineral_file();
    TextIn in(path);
    auto next = [&] {
        if (in.eof()) throw RuntimeError(62, "Input past end of file: " + path);
        return in.line_input();
    };
    for (int i = 0; i < 15; ++i)
        next();
    const bool every_row = Chemistry_Family() == Chem_Family::Kinetic;
    const std::size_t active_column = static_cast<std::size_t>(zones) * 10 + 11;
    int counted = 0;
    std::string row;
    while (counted < k) {
        row = next();
        if (every_row || columns(row, active_column, 2) == "-1") ++counted;
    }
    for (int z = 1; z <= zones; ++z)
        entry(z) = entry_text(columns(row, static_cast<std::size_t>(10 * z + 1), 10));
}

void tracer_composition(int k) {
    fill_table(0, 5, "0.");
    int active = 0;
    for (int slot = 1; slot <= 5; ++slot) {
        if (!Tracer_List()(slot).active) continue;
        if (++active == k) entry(slot) = point_text(Tracer_List()(slot).concentration);
    }
}

// The distribution array's cells in the order the writer takes them, as runs of one index: the
// cell's value rounded half to even. A cell whose value is no number ends the list (no table has an
// entry for it). Made once for all the arrays written from one distribution.
struct Index_Run {
    double index;
    float first;         // the run's first cell value, named when no entry has the index
    std::uint32_t count; // cells (a longer run goes on in the next)
};

std::vector<Index_Run> index_runs(Grid_Axes axes) {
    const auto& s = state();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW, nlay = s.Model_Header.NLAY;
    const auto& work = s.Work_Array;
    work(1, 1, 1);
    work(ncol, nrow, nlay); // both corners inside the array: the raw rows below are too
    const std::size_t row_stride = static_cast<std::size_t>(work.ubound(1) - work.lbound(1) + 1);
    const std::size_t layer_stride =
        row_stride * static_cast<std::size_t>(work.ubound(2) - work.lbound(2) + 1);
    const std::size_t col0 = static_cast<std::size_t>(1 - work.lbound(1));
    const std::size_t row0 = static_cast<std::size_t>(1 - work.lbound(2));
    const std::size_t lay0 = static_cast<std::size_t>(1 - work.lbound(3));
    std::vector<Index_Run> runs;
    // Adds row r of layer l; false after a cell that is no number.
    auto stretch = [&](int r, int l) {
        const float* p = work.data() + (static_cast<std::size_t>(l - 1) + lay0) * layer_stride +
                         (static_cast<std::size_t>(r - 1) + row0) * row_stride + col0;
        for (int c = 0; c < ncol; ++c) {
            const float x = p[c];
            // Whole numbers (every float from 2^23 on is one) are their own index: the rounding
            // only for the others.
            double v;
            if (std::fabs(x) < 8388608.0f && static_cast<float>(static_cast<int>(x)) == x)
                v = static_cast<int>(x);
            else
                v = round_half_even(x);
            if (!runs.empty() && runs.back().index == v &&
                runs.back().count < std::numeric_limits<std::uint32_t>::max()) {
                ++runs.back().count;
                continue;
            }
            runs.push_back({v, x, 1});
            if (std::isnan(v)) return false;
        }
        return true;
    };
    if (axes == Grid_Axes::Horizontal) {
        for (int l = nlay; l >= 1; --l)
            for (int r = nrow; r >= 1; --r)
                if (!stretch(r, l)) return runs;
    } else {
        for (int r = nrow; r >= 1; --r)
            for (int l = 1; l <= nlay; ++l)
                if (!stretch(r, l)) return runs;
    }
    return runs;
}

// Each cell's entry in the given order, equal texts in runs. The cells' index runs are made here,
// or kept in `kept` for the next array of the same distribution. The entries' tokens are checked and
// made once per array; an entry that is not a number goes to Format_Print at each of its runs, which
// reports it and writes "0.".
void write_fluid_array(TextOut& out, Grid_Axes axes, std::optional<std::vector<Index_Run>>* kept = nullptr) {
    const bool horizontal = axes == Grid_Axes::Horizontal;
    Writer_Trap trap{Writer_Module(axes), horizontal ? "Write_Fluid_Array" : "Vert_Write_Fluid_Array",
                     Trap::Leave};
    // The open piece of the line: line[0, used).
    std::string line;
    std::size_t used = 0;
    trap.step([&] {
        const Fluid_Table& table = Fluid_Conc_Table();
        // Entries compared by their trimmed text: one class per distinct text.
        std::vector<std::string> texts, tokens;
        std::vector<bool> number;
        std::vector<int> cls(table.entries.size());
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            const std::string t = trim(table.entries[i]);
            std::size_t c = 0;
            while (c < texts.size() && texts[c] != t)
                ++c;
            if (c == texts.size()) {
                texts.push_back(t);
                number.push_back(is_number_text(t));
                tokens.push_back(number.back() ? point_text(std::string_view(t)) + ' ' : std::string());
            }
            cls[i] = static_cast<int>(c);
        }
        std::optional<std::vector<Index_Run>> own;
        if (!kept) kept = &own;
        if (!*kept) *kept = index_runs(axes);
        const std::vector<Index_Run>& runs = **kept;
        // The line goes to the file in pieces that stay in the cache, each run's count, "*" and token
        // (with its blank) put straight into the piece.
        constexpr std::size_t kPiece = 1u << 16;
        std::size_t longest = 0;
        for (const std::string& t : tokens)
            longest = std::max(longest, t.size());
        line.resize(kPiece + 24 + longest);
        int current = -1;
        std::int64_t count = 0;
        auto emit = [&] {
            const auto k = static_cast<std::size_t>(current);
            if (!number[k]) {
                out.print_ascii({line.data(), used});
                used = 0;
                Format_Print(out, texts[k], to_int32(static_cast<double>(count)));
                return;
            }
            char* w = line.data() + used;
            if (count != 1) {
                w = std::to_chars(w, w + 24, count).ptr;
                *w++ = '*';
            }
            const std::string& token = tokens[k];
            std::memcpy(w, token.data(), token.size());
            used = static_cast<std::size_t>(w - line.data()) + token.size();
            if (used >= kPiece) {
                out.print_ascii({line.data(), used});
                used = 0;
            }
        };
        const double first = table.first, last = table.last();
        // Runs of one class go on across the index runs (and row ends); a run stays open until a
        // cell of another class comes, so the tokens before a failing cell end with the last
        // finished run.
        for (const Index_Run& run : runs) {
            if (!(run.index >= first && run.index <= last)) table.at(run.first); // raises 9 naming it
            const int k = cls[static_cast<std::size_t>(static_cast<int>(run.index) - table.first)];
            if (k != current) {
                if (count > 0) emit();
                current = k;
                count = 0;
            }
            count += run.count;
        }
        if (count > 0) emit();
        out.print_ascii({line.data(), used});
        used = 0;
        out.line();
    });
    // After a failure the tokens before the failing cell stand on the open line.
    if (used > 0) out.print_ascii({line.data(), used});
}

void distribution(TextOut& out, const std::string& kind, std::int16_t& selector, Grid_Axes axes) {
    const bool horizontal = axes == Grid_Axes::Horizontal;
    const char* procedure = horizontal ? "Chemical_Distribution" : "Chemical_Vertical";
    auto& s = state();
    int n = 0;
    std::string extension;
    if (kind == "CONCM") {
        extension = ".mds";
        n = s.Active_Mineral_Count;
        selector = 0;
    } else if (selector == 1) {
        extension = ".fds";
        n = s.Species_Count;
    } else if (selector == 2) {
        extension = ".itr";
        n = s.SCON_Count - s.Species_Count;
    }
    if (extension.empty()) return;
    if (horizontal)
        Distribution(extension);
    else
        Verteilung(extension);
    const auto& h = s.Model_Header;
    const bool one_cell = h.NCOL == 1 && h.NROW == 1 && h.NLAY == 1;
    const double cells = static_cast<double>(h.NCOL) * h.NROW * h.NLAY;
    // The distribution's cells as index runs, made with the first array and kept for the others.
    std::optional<std::vector<Index_Run>> runs;
    for (int i = 1; i <= n; ++i) {
        if (horizontal && s.Input_Error) break;
        Writer_Trap trap{Writer_Module(axes), procedure, Trap::Leave};
        const int index = selector == 2 ? s.Species_Count + i : i;
        if (index < 100)
            out.print_line("# " + kind + std::string(index < 10 ? 11 : 10, ' ') + std::to_string(index));
        // A failing composition is reported on its own and its array still written from the table
        // as far as it was filled; the horizontal writer then stops at the next item.
        Writer_Trap composition{"Tervan", "Composition", Trap::Leave};
        composition.step([&] { Composition(i, kind, selector); });
        // Room for this array and the ones after it, taken to be alike, at once: a token a cell at
        // most, each its entry with a point and a blank (at most 1 GiB is asked for). A text held
        // in memory is then never copied while it grows; a file's text goes to the file in pieces
        // and needs no more room than one.
        if (!one_cell && cells > 0) {
            std::size_t longest = 2;
            for (const std::string& e : Fluid_Conc_Table().entries)
                longest = std::max(longest, e.size() + 1);
            out.reserve_more(static_cast<std::size_t>(
                std::min((cells * static_cast<double>(longest + 1) + 64) * (n - i + 1), 1073741824.0)));
        }
        if (one_cell) {
            trap.step([&] { out.print_line(trim(Fluid_Conc_Table().at(s.Work_Array(1, 1, 1)))); });
        } else {
            write_fluid_array(out, axes, &runs);
        }
    }
}

void temp_mirtal(Grid_Axes axes) {
    const bool horizontal = axes == Grid_Axes::Horizontal;
    Writer_Trap trap{Writer_Module(axes), "Temp_MIRTAL", Trap::Leave};
    if (horizontal)
        Distribution(".fds");
    else
        Verteilung(".fds");
    fill_table(1, 6, "");
    trap.step([&] {
        const std::string path = fluid_file();
        if (Chemistry_Family() != Chem_Family::Debye_Hueckel) {
            const auto lines = first_lines(path, 9);
            for (int s = 1; s <= 6; ++s)
                entry(s) = entry_text(columns(lines[8], fluid_column(s), s == 1 ? 14 : 15));
            return;
        }
        TextIn in(path);
        int n = 0;
        while (!in.eof() && n < 6) {
            const std::string line = trim(in.line_input());
            const std::size_t end = line.find_first_of(" \t");
            if (fold_case(line.substr(0, end)) != "temp" || end == std::string::npos) continue;
            entry(++n) = entry_text(trim(line.substr(end)));
        }
        if (n == 0) throw RuntimeError(5, "The fluid file " + path + " gives no temperature.");
        Fluid_Conc_Table().entries.resize(static_cast<std::size_t>(n));
    });
}

} // namespace

const std::string& Fluid_Table::at(double cell_value) const {
    const double v = round_half_even(cell_value);
    if (!(v >= first && v <= last()))
        throw RuntimeError(9, "The distribution value " + plain_text(cell_value) + " names no entry " +
                                  std::to_string(first) + " to " + std::to_string(last()) + ".");
    return entries[static_cast<std::size_t>(static_cast<int>(v) - first)];
}

Fluid_Table& Fluid_Conc_Table() {
    static Fluid_Table table;
    return table;
}

void Composition(int k, const std::string& kind, std::int16_t selector) {
    if (kind == "CONCM") {
        mineral_composition(k);
    } else if (kind == "CONC" && selector == 1) {
        if (Chemistry_Family() == Chem_Family::Debye_Hueckel)
            dh_composition(k);
        else
            fluid_composition(k);
    } else if (kind == "CONC" && selector == 2) {
        tracer_composition(k);
    }
}

std::string Conc_Recalculate(std::int16_t unit, std::int16_t target, const std::string& value, double density,
                             double weight) {
    if (unit == 0) {
        ui().beep();
        ui().message_box("The species concentration unit of one or more fluid(s) is(are) in mol/kg Water and "
                         "can't be recalculated for the simulation.\n\r\r"
                         "Please, rework the choosen unit and the corresponding concentration values for ALL "
                         "solutions (Fluid 1-6)\n\r"
                         "in: |Chemistry|Fluids Composition.",
                         MsgButtons::OK, MsgIcon::Exclamation, "Message");
        state().Input_Error = -1;
        const double v = -read_number(value);
        return v == 0 ? fixed_point_text(0, 4) : default_text(v);
    }
    Writer_Trap trap{"Tervan", "Conc_Recalculate"};
    std::string result = value;
    trap.step([&] {
        const std::string text = concentration_text(value);
        if (text.empty()) {
            result = "0.";
            return;
        }
        if (!is_number_text(text)) {
            result = "0.";
            raise(13, "The concentration \"" + trim(value) + "\" is not a number");
        }
        double v = read_number(text);
        int u = unit;
        for (int guard = 0; u != target && guard < 4; ++guard) {
            const double divisor = u == 2 ? density : u == 3 ? weight : 1;
            if (divisor == 0) throw RuntimeError(11);
            if (u == 1)
                v *= weight;
            else if (u == 2)
                v /= density;
            else if (u == 3)
                v /= weight;
            else
                v *= density;
            u = u % 4 + 1;
        }
        if (v < 0) {
            result = default_text(v);
            return;
        }
        const std::string printed = default_text(v);
        const std::size_t e = printed.find('E');
        if (e == std::string::npos)
            result = fixed_point_text(v, 4);
        else
            result = fixed_point_text(read_number(printed.substr(0, e)), 3) + printed.substr(e);
    });
    return result;
}

void Chemical_Distribution(TextOut& out, const std::string& kind, std::int16_t& selector) {
    distribution(out, kind, selector, Grid_Axes::Horizontal);
}

void Chemical_Vertical(TextOut& out, const std::string& kind, std::int16_t& selector) {
    distribution(out, kind, selector, Grid_Axes::Vertical);
}

void Write_Fluid_Array(TextOut& out) {
    write_fluid_array(out, Grid_Axes::Horizontal);
}

void Vert_Write_Fluid_Array(TextOut& out) {
    write_fluid_array(out, Grid_Axes::Vertical);
}

void Temp_MIRTAL() {
    temp_mirtal(Grid_Axes::Horizontal);
}

void Vertical_Temp_MIRTAL() {
    temp_mirtal(Grid_Axes::Vertical);
}

std::int16_t Read_FLU_Datfile() {
    Writer_Trap trap{"Tervan", "Read_FLU_Datfile"};
    std::int16_t count = 0;
    trap.step([&] {
        const std::string path = core::Companion_File(".flu");
        TextIn in(path);
        std::string line13;
        for (int i = 1; i <= 13; ++i)
            line13 = in.eof() ? std::string() : in.line_input();
        if (!line13.starts_with("ELEMENTS"))
            throw RuntimeError(5, "Line 13 of " + path + " is not \"ELEMENTS\".");
        int rows = 0;
        while (!in.eof()) {
            in.line_input();
            ++rows;
        }
        count = to_int16(rows + 1.0);
    });
    return count;
}

} // namespace qx::writer
