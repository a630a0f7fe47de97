/*
 * Finds key lines in the simulator's keyword files and reads the number blocks that follow them. A
 * caller first places the stream with Find_Key_Line or Forward_Reader::find, then calls
 * ReadKleinArray or ReadGrossArray, which read from that position through read_block and
 * Block_Reader into the module's shared arrays. Grid counts can be noted during the search or
 * gathered by Read_Result_Grid, and Check_Result_Grid compares them with the model's before values
 * are used. Blocks are read into a fresh array first, so a failed read leaves the shared one
 * intact.
 */
#include "results/read_nlo.h"

#include "core/formats/keyword_syntax.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>

namespace qx::results {

VbArray<float, 1> Klein_Array;
VbArray<float, 3> NLO_Array;

void Reset_ReadNLO() {
    Klein_Array = {};
    NLO_Array = {};
}

std::optional<double> Value_Within_Double_Range(std::string_view text) {
    try {
        return core::Keyword_Value(text);
    } catch (const RuntimeError& e) {
        // Error 6, overflow, is the one turned into "no value"; other errors go on to the caller
        // unchanged.
        if (e.number() != 6) throw;
        return std::nullopt;
    }
}

namespace {

std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// The value of a value text in single precision; a magnitude beyond the single range raises 6.
float single_value(std::string_view text, const TextStream& in) {
    const std::optional<double> value = Value_Within_Double_Range(text);
    // The 0 merely keeps v defined; a missing value raises in the next statement.
    const double v = value.value_or(0);
    if (!value || std::fabs(v) > FLT_MAX)
        raise(6, "Overflow: the value " + in_quotes(text) + " in " + in_quotes(in.name()) + ", line " +
                     std::to_string(in.token_line()) + ", is beyond the single range.");
    return static_cast<float>(v);
}

// After a grid-count key line ("# I0", "# J0" or "# K0", then only blanks) notes the value on the
// next line in `grid`: the count, or -1 for one that is not a count.
void note_grid_count(const std::string& line, TextStream& in, Result_Grid& grid) {
    // The length test comes first because line[3] is read after it. "# K0  " passes, "# K0X" does
    // not.
    if (line.size() < 4 || line.compare(0, 2, "# ") != 0 || line[3] != '0' ||
        line.find_first_not_of(' ', 4) != std::string::npos)
        return;
    std::int32_t* count = line[2] == 'I'   ? &grid.I0
                          : line[2] == 'J' ? &grid.J0
                          : line[2] == 'K' ? &grid.K0
                                           : nullptr;
    if (!count || in.eof()) return;
    // Takes the value line off the stream. Fractions are cut, so 12.7 gives 12; a 0 becomes -1,
    // which keeps 0 free to mean "not met".
    const double v = read_number(in.line_input());
    *count = v >= 1 && v <= 2147483647.0 ? static_cast<std::int32_t>(v) : -1;
}

} // namespace

// ---- Key lines ----

bool Find_Key_Line(TextStream& in, std::string_view key, Result_Grid* grid) {
    // For a key starting with "#" the search stops at all "#" lines, so that grid counts on the
    // way can be noted; other keys are searched for directly.
    const std::string_view filter = !key.empty() && key[0] == '#' ? std::string_view("#") : key;
    for (;;) {
        const std::optional<std::string> line = in.next_line_starting_with(filter);
        if (!line) return false;
        if (line->compare(0, key.size(), key) == 0) return true;
        if (grid) note_grid_count(*line, in, *grid);
    }
}

std::array<std::int32_t, 3> Model_Result_Counts() {
    const auto& h = core::state().Model_Header;
    // With 10 columns, 20 rows and 5 layers, a cell of 0 gives {10, 20, 5} and any other value
    // {10, 5, 20}.
    if (core::Data_Status(2, 5) == 0) return {h.NCOL, h.NROW, h.NLAY};
    return {h.NCOL, h.NLAY, h.NROW};
}

Result_Grid Read_Result_Grid(const std::string& file) {
    Result_Grid g;
    TextStream in(file);
    // A count of -1 also ends the wait for its key, as it was met though unusable.
    while (g.I0 == 0 || g.J0 == 0 || g.K0 == 0) {
        const std::optional<std::string> line = in.next_line_starting_with("# ");
        if (!line) break;
        note_grid_count(*line, in, g);
    }
    return g;
}

void Check_Result_Grid(const std::string& file, const Result_Grid& found,
                       const std::array<std::int32_t, 3>& expected) {
    const std::int32_t got[3] = {found.I0, found.J0, found.K0};
    bool fits = true;
    // A count of 0 was not in the file and is passed over; -1 differs from a real count, so it
    // leads to the refusal and is shown there as "?".
    for (int n = 0; n < 3; ++n)
        if (got[n] != 0 && got[n] != expected[n]) fits = false;
    if (fits) return;
    auto size = [](std::int32_t a, std::int32_t b, std::int32_t c) {
        auto one = [](std::int32_t v) { return v > 0 ? std::to_string(v) : std::string("?"); };
        return one(a) + " x " + one(b) + " x " + one(c);
    };
    throw Refusal(5, "The result file " + file + " holds a grid of " + size(got[0], got[1], got[2]) +
                         " cells; the open model has " + size(expected[0], expected[1], expected[2]) +
                         " cells.");
}

Forward_Reader::Forward_Reader(const std::string& file) : in_(file) {}

void Forward_Reader::caption(const std::string& text) {
    hooks().show_progress_window(text, 0, Bar_Maximum);
    // Showing the window sets the bar to 0, so the progress made so far is put back.
    if (passed_ > 0) hooks().set_progress_window_value(passed_);
}

void Forward_Reader::step() {
    if (passed_ >= Bar_Maximum) return;
    ++passed_;
    hooks().set_progress_window_value(passed_);
}

bool Forward_Reader::find(std::string_view key) {
    // Kept so that a key that is absent doesn't use up the file: the next search starts from the
    // same place. The bar isn't moved back with it.
    const TextStream::Mark start = in_.tell();
    for (;;) {
        const std::optional<std::string> line = in_.next_line_starting_with("#");
        if (!line) break;
        step();
        if (line->compare(0, key.size(), key) == 0) return true;
    }
    in_.seek(start);
    return false;
}

// ---- Values ----

std::string_view InputNumber(TextStream& FN) {
    return FN.next_token(core::Keyword_Delimiters());
}

Block_Reader::Block_Reader(TextStream& in, std::string key, std::int64_t total)
    : in_(in), key_(std::move(key)), total_(total) {}

// Relies on read() having added the values of the unfinished call to done_ beforehand; otherwise
// the message would give too low a number.
void Block_Reader::ended_early() {
    std::string where = in_quotes(in_.name()) + ", line " + std::to_string(in_.token_line());
    std::string text = "Input past end of file: " + where + ": the block";
    if (!key_.empty()) text += " " + in_quotes(key_);
    text += " ends after " + std::to_string(done_) + " of its " + std::to_string(total_) + " values.";
    raise(62, text);
}

void Block_Reader::read(std::span<float> out) {
    const ByteSet& delimiters = core::Keyword_Delimiters();
    float* p = out.data();
    float* const end = p + out.size();
    while (p < end) {
        // Copies owed from a repeat token come before any new token. With 3 places left, a count
        // of 5 writes one value and leaves 4 pending; 2 fill the rest, and 2 wait for the next
        // read().
        if (pending_ > 0) {
            const std::int64_t take = std::min<std::int64_t>(pending_, end - p);
            std::fill(p, p + take, value_);
            p += take;
            pending_ -= take;
            continue;
        }
        const std::string_view token = in_.next_token(delimiters);
        // A "#" ends the block when it stands at the start of a line; elsewhere the token goes on
        // to the value reader.
        if (token.empty() || (token[0] == '#' && in_.token_at_line_start())) {
            // Counts what this call filled before the end: with 10 wanted and 4 still open, 6 are
            // added.
            done_ += out.size() - static_cast<std::size_t>(end - p);
            ended_early();
        }
        // Tokens without "*" are single values and skip the splitting.
        if (std::memchr(token.data(), '*', token.size()) == nullptr) {
            *p++ = single_value(token, in_);
            continue;
        }
        const core::Keyword_Token t = core::Split_Keyword_Token(token);
        value_ = single_value(t.value, in_);
        *p++ = value_;
        // One copy has just been written, so a count of 1 leaves nothing pending.
        pending_ = t.count - 1;
    }
    done_ += static_cast<std::int64_t>(out.size());
}

namespace {

// Reads a whole block into `target` through a fresh array; a failure reported through the error
// dialog leaves `target` as it was, Retry starts the block again.
template <std::size_t N, class Shape>
bool read_block(const char* procedure, const char* signature, TextStream& FN, std::string_view key,
                std::int64_t count, Shape shape, VbArray<float, N>& target) {
    ErrorScope err{"ReadNLO", procedure, Trap::Dialog, signature};
    // Taken outside the step, so that each attempt can return to the first value of the block.
    const TextStream::Mark start = FN.tell();
    bool read = false;
    err.step([&] {
        FN.seek(start);
        VbArray<float, N> values;
        shape(values);
        Block_Reader reader(FN, std::string(key), count);
        reader.read(values.all());
        // Reached after the whole block was read; an error before this point discards the fresh
        // array and leaves the target untouched.
        target = std::move(values);
        read = true;
    });
    return read;
}

} // namespace

bool ReadKleinArray(std::int32_t iNumber, TextStream& FN, std::string_view key) {
    // A negative count is treated as 0, an empty list.
    const std::int32_t n = iNumber < 0 ? 0 : iNumber;
    return read_block<1>(
        "ReadKleinArray", "[ReadNLO] Function ReadKleinArray(iNumber As Integer, FN As Integer)", FN, key, n,
        [&](VbArray<float, 1>& a) {
            a.redim({1, n});
        },
        Klein_Array);
}

bool ReadGrossArray(std::int32_t ni, std::int32_t nj, std::int32_t nk, TextStream& FN, std::string_view key) {
    // Negative counts become 0 here as well. The total below is multiplied in 64 bits, since 2000
    // x 2000 x 1000 cells would already overflow 32.
    const std::int32_t a = std::max(ni, 0), b = std::max(nj, 0), c = std::max(nk, 0);
    return read_block<3>(
        "ReadGrossArray",
        "[ReadNLO] Function ReadGrossArray(ni As Integer, nj As Integer, nk As Integer, FN As Integer)", FN,
        key, std::int64_t{a} * b * c,
        [&](VbArray<float, 3>& v) {
            v.redim({1, a}, {1, b}, {1, c});
        },
        NLO_Array);
}

} // namespace qx::results
