/*
 * Loads model datasets into arrays and turns values into the repeat-count tokens of the keyword
 * file. Write_Array_Parameter is the main path: it sizes the shared Work_Array to the grid, loads
 * a dataset's first block, replaces non-finite values, marks cells by a negative sign and prints
 * the result. Distribution and Verteilung stop after loading and leave the values in Work_Array
 * for their caller. As they share this one array, each load overwrites the previous one. The work
 * is cut into trapped steps so that an array is still printed after a failed load.
 */
#include "writer/keyword_values.h"

#include "core/arrays/dataset_layout.h"
#include "core/formats/keyword_syntax.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "writer/writer_trap.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace qx::writer {

namespace fs = std::filesystem;

namespace {

using core::state;

// A single value has no prefix: three times 2.5 starts with "3*", one 2.5 with nothing.
void put_count(std::string& line, std::int64_t count) {
    if (count == 1) return;
    char buf[24];
    line.append(buf, std::to_chars(buf, buf + sizeof buf, count).ptr);
    line += '*';
}

// A token: the count prefix, the value's text and a blank.
void put_token(std::string& line, std::int64_t count, std::string_view text) {
    put_count(line, count);
    line += text;
    line += ' ';
}

// write_point_text returns the end of what it wrote into buf, so the text's length is the
// difference of the two pointers and no terminator is needed.
void put_real(std::string& line, float v, std::int64_t count) {
    if (!std::isfinite(v)) v = 0; // never a token the simulator cannot read (reported by the loader)
    char buf[kPointTextMax];
    put_token(line, count, std::string_view(buf, static_cast<std::size_t>(write_point_text(buf, v) - buf)));
}

void put_integer(std::string& line, float v, std::int64_t count) {
    if (!std::isfinite(v)) v = 0;
    put_token(line, count, plain_text(v));
}

struct Grid {
    std::int64_t ncol, nrow, nlay;
    std::int64_t cells() const { return ncol * nrow * nlay; }
};

Grid grid() {
    const auto& h = state().Model_Header;
    return {h.NCOL, h.NROW, h.NLAY};
}

// The name's last four characters.
std::string last_four(const std::string& s) {
    // Shorter names come back whole. "NoFile" gives "File", which Write_Array_Parameter tests for.
    return s.size() >= 4 ? s.substr(s.size() - 4) : s;
}

} // namespace

const char* Writer_Module(Grid_Axes axes) {
    return axes == Grid_Axes::Horizontal ? "Tervan" : "TervanVertical";
}

// ---- Tokens ----------------------------------------------------------------------------------

void Format_Print(TextOut& out, float value, std::int32_t count) {
    Writer_Trap trap{"Tervan", "Format_Print"};
    trap.step([&] {
        std::string token;
        put_real(token, value, count);
        out.print(token);
    });
}

void Format_Print(TextOut& out, double value, std::int32_t count) {
    Writer_Trap trap{"Tervan", "Format_Print"};
    trap.step([&] {
        std::string token;
        put_token(token, count, point_text(std::isfinite(value) ? value : 0.0));
        out.print(token);
    });
}

void Format_Print(TextOut& out, std::string_view value, std::int32_t count) {
    Writer_Trap trap{"Tervan", "Format_Print"};
    // The default stays in place when the first step rejects the text, so the second step still
    // prints a token and the number of values in the file stays right: "abc" with count 3 gives
    // "3*0.".
    std::string text = "0.";
    trap.step([&] {
        std::string_view t = value;
        const std::size_t first = t.find_first_not_of(" \t");
        t = first == std::string_view::npos ? std::string_view()
                                            : t.substr(first, t.find_last_not_of(" \t") - first + 1);
        if (!is_number_text(t)) raise(13, "\"" + std::string(value) + "\" is not a number");
        text = point_text(t);
    });
    trap.step([&] {
        std::string token;
        put_token(token, count, text);
        out.print(token);
    });
}

void Format_Print_Integer(TextOut& out, double value, std::int32_t count) {
    Writer_Trap trap{"Tervan", "Format_Print"};
    trap.step([&] {
        // A whole number is an integer item of the file, written with all its digits.
        std::string text;
        // Below 9.0e15 a double holds every whole number exactly, so the cast loses nothing:
        // 250000 prints as 250000, without an exponent. Other values use the float's text when
        // they survive the round trip through float, which keeps them short.
        if (std::nearbyint(value) == value && std::fabs(value) < 9.0e15)
            text = std::to_string(static_cast<std::int64_t>(value));
        else
            text = value == static_cast<float>(value) ? plain_text(static_cast<float>(value))
                                                      : plain_text(value);
        std::string token;
        put_token(token, count, text);
        out.print(token);
    });
}

// ---- Dataset arrays --------------------------------------------------------------------------

void Load_First_Block(const fs::path& path, std::span<float> values) {
    // Cleared before anything can fail, so a missing or too short dataset leaves zeros and no
    // values from an earlier load.
    std::fill(values.begin(), values.end(), 0.0f);
    // The file is opened beneath the model folder and sized by what was opened: a link out, a
    // swapped folder or what is no regular file is refused naming it, never sized by its path.
    std::optional<BinaryFile> in;
    try {
        in.emplace(path, BinaryFile::Mode::Read);
    } catch (const Refusal&) {
        // Passed on before any error number is looked at, so a refused file is not taken for a
        // missing one.
        throw;
    } catch (const RuntimeError& e) {
        if (e.number() == 53) return; // a missing dataset reads as zeros
        throw;
    }
    // A grid of 150 cells needs the head plus 600 bytes. A longer file is accepted and only its
    // first block is read.
    const std::uint64_t need = core::dataset::kHeadBytes + 4 * static_cast<std::uint64_t>(values.size());
    const std::uint64_t size = in->size();
    if (size < need)
        raise(62, "The dataset file " + in->path().string() +
                      " is shorter than its tables and first block (" + std::to_string(size) + " of " +
                      std::to_string(need) + " bytes)");
    in->read_at(core::dataset::kHeadBytes, std::as_writable_bytes(values));
    in->close();
}

// Replaces every non-finite value before reporting, and reports only the first one. The error is
// raised after the loop, so the array is fit for printing even though the call ends with an error.
void Zero_Non_Finite(std::span<float> values, std::int64_t ncol, std::int64_t nrow, std::string_view array) {
    std::optional<std::size_t> first;
    for (std::size_t n = 0; n < values.size(); ++n)
        if (!std::isfinite(values[n])) {
            if (!first) first = n;
            values[n] = 0.0f;
        }
    if (!first) return;
    ncol = std::max<std::int64_t>(ncol, 1);
    nrow = std::max<std::int64_t>(nrow, 1);
    const auto n = static_cast<std::int64_t>(*first);
    // Turns the flat index back into column, row and layer, counted from 1: with 10 columns and 5
    // rows, index 67 is cell (8, 2, 2).
    Raise_Non_Finite(array, "cell (" + std::to_string(n % ncol + 1) + ", " +
                                std::to_string(n / ncol % nrow + 1) + ", " +
                                std::to_string(n / (ncol * nrow) + 1) + ")");
}

// The message says the value is written as 0, so the caller must have replaced it already.
void Raise_Non_Finite(std::string_view array, std::string_view place) {
    raise(6, std::string(array) + " holds a value that is no finite number at " + std::string(place) +
                 "; it is written as 0.");
}

// Bounds start at 1, and a grid with any extent below 1 is refused before the array is touched.
// The grid may have changed since the last use, so loaders call this first.
void Size_Work_Array() {
    const Grid g = grid();
    if (g.ncol < 1 || g.nrow < 1 || g.nlay < 1) raise(9, "The grid has no cells");
    state().Work_Array.redim({1, static_cast<std::int32_t>(g.ncol)}, {1, static_cast<std::int32_t>(g.nrow)},
                             {1, static_cast<std::int32_t>(g.nlay)});
}

namespace {

void load_into_work_array(const std::string& extension, const char* module, const char* procedure) {
    Writer_Trap trap{module, procedure};
    // Without a sized array there is nothing to load into, and its old shape might not fit the
    // grid.
    if (!trap.step([] { Size_Work_Array(); })) return;
    trap.step([&] { Load_First_Block(core::Companion_File(extension), state().Work_Array.all()); });
}

} // namespace

void Distribution(const std::string& extension) {
    load_into_work_array(extension, "Tervan", "Distribution");
}

void Verteilung(const std::string& extension) {
    load_into_work_array(extension, "TervanVertical", "Verteilung");
}

// Marks cells through the sign: where the boundary dataset holds exactly -1, 0.1 becomes -0.1, and
// a value already negative stays so. A missing boundary file loads as zeros and marks nothing; a
// failed load leaves the values as they were.
void Constant_Parameter(const std::string& boundary_path, Grid_Axes axes) {
    Writer_Trap trap{Writer_Module(axes), "Constant_Parameter"};
    auto& work = state().Work_Array;
    if (!work.dimensioned()) return;
    std::vector<float> codes;
    if (!trap.step([&] {
            codes.resize(work.all().size());
            Load_First_Block(boundary_path, codes);
        }))
        return;
    std::span<float> values = work.all();
    for (std::size_t c = 0; c < values.size(); ++c)
        if (codes[c] == -1.0f) values[c] = -std::fabs(values[c]);
}

// Run-length encodes the grid on one line. The running value and its count live outside stretch,
// so a run goes on across rows and layers: with row 2 holding 5 7 7 and row 1 holding 7 7 3, a
// horizontal grid prints 5, four times 7, then 3. The last run is still open after the loops and
// needs the closing emit.
void Write_Grid_Line(TextOut& out, const VbArray<float, 3>& values, Grid_Axes axes, bool integer_form) {
    const std::int64_t ncol = values.ubound(1), nrow = values.ubound(2), nlay = values.ubound(3);
    const float* data = values.data();
    std::string line;
    if (ncol * nrow * nlay == 1) {
        put_real(line, data[0], 1);
        out.print(line);
        out.line();
        return;
    }
    line.reserve(static_cast<std::size_t>(std::min<std::int64_t>(ncol * nrow * nlay, 1 << 20)) * 4);
    bool have = false;
    float current = 0;
    std::int64_t count = 0;
    auto emit = [&] {
        if (integer_form)
            put_integer(line, current, count);
        else
            put_real(line, current, count);
    };
    auto stretch = [&](std::int64_t j, std::int64_t k) {
        // Start of row j in layer k, both counted from 1: with 10 columns and 5 rows, row 2 of
        // layer 2 starts at index 60.
        const float* p = data + ((k - 1) * nrow + (j - 1)) * ncol;
        for (std::int64_t i = 0; i < ncol; ++i) {
            const float v = p[i];
            if (have && v == current) {
                ++count;
                continue;
            }
            if (have) emit();
            current = v;
            count = 1;
            have = true;
        }
    };
    // Horizontal grids go from the last layer to the first, and within each from the last row to
    // the first. Vertical grids take the rows from last to first and run through the layers upward
    // from 1 in each, matching the swapped J and K extents.
    if (axes == Grid_Axes::Horizontal) {
        for (std::int64_t k = nlay; k >= 1; --k)
            for (std::int64_t j = nrow; j >= 1; --j)
                stretch(j, k);
    } else {
        for (std::int64_t j = nrow; j >= 1; --j)
            for (std::int64_t k = 1; k <= nlay; ++k)
                stretch(j, k);
    }
    if (have) emit();
    out.print(line);
    out.line();
}

void Write_Array_Parameter(const std::string& file, TextOut& out, Grid_Axes axes) {
    const char* procedure =
        axes == Grid_Axes::Horizontal ? "Tervan_time_independent_Parameter" : "time_independent_parameter";
    Writer_Trap trap{Writer_Module(axes), procedure};
    auto& work = state().Work_Array;
    // An empty line still follows the keyword when the grid has no cells.
    if (!trap.step([] { Size_Work_Array(); })) {
        trap.step([&] { out.line(); });
        return;
    }
    if (file == "NoFile") {
        std::span<float> all = work.all();
        std::fill(all.begin(), all.end(), 0.1f);
    } else {
        // The check for non-finite values runs only on a block that was loaded. Its error does not
        // stop the printing below, which then shows zeros in those places.
        if (trap.step([&] { Load_First_Block(file, work.all()); }))
            trap.step([&] { Zero_Non_Finite(work.all(), work.ubound(1), work.ubound(2), file); });
    }
    // The ending chooses the boundary dataset whose -1 codes turn values negative: ".per" uses
    // ".ibd", ".por" uses ".hbo" and "NoFile" uses ".tic". Other arrays keep their signs. The
    // comparison is case-sensitive.
    const std::string tail = last_four(file);
    std::string boundary;
    if (tail == ".per")
        boundary = ".ibd";
    else if (tail == ".por")
        boundary = ".hbo";
    else if (tail == "File")
        boundary = ".tic";
    if (!boundary.empty()) {
        std::string path;
        trap.step([&] { path = core::Companion_File(boundary); });
        if (!path.empty()) Constant_Parameter(path, axes);
    }
    trap.step([&] { Write_Grid_Line(out, work, axes, tail == ".mds"); });
}

void Tervan_time_independent_Parameter(const std::string& file, TextOut& out) {
    Write_Array_Parameter(file, out, Grid_Axes::Horizontal);
}

void time_independent_parameter(const std::string& file, TextOut& out) {
    Write_Array_Parameter(file, out, Grid_Axes::Vertical);
}

} // namespace qx::writer
