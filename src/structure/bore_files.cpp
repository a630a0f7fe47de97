/*
 * Keeps the tables of observation bores and observations: reads and writes them as tagged text
 * files, checks texts typed into their cells, and inserts, deletes or clears rows. The tables live
 * in the shared state, which the editing functions change in place. The readers instead fill a
 * copy and move it into the state after the last field has passed, so a file that fails halfway
 * changes nothing. The writers put the newer tag; the readers also accept the older one, whose
 * records carry no names.
 */
#include "structure/bore_files.h"

#include "core/companion/observation_file.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/number_print.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_units.h"
#include "platform/typed_numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace qx::structure {

namespace {

constexpr const char* kBoreTag = "KDWIN5000_BOR_FILE";
constexpr const char* kOldBoreTag = "KDWIN4000_BOR_FILE";
constexpr const char* kObsTag = "KDWIN5000_OBS_FILE";
constexpr const char* kOldObsTag = "KDWIN4000_OBS_FILE";
constexpr int kRealWidth = 14;

// A real in `width` columns: the sign-blank form that reads back to the same single, right-aligned;
// a longer form is written whole between blanks.
void print_real(TextOut& out, int width, float v) {
    const std::string text = sign_blank_exact(v);
    // The text must be shorter than the width, so at least one blank stays before it. A text of 14
    // characters already takes the other branch, which adds the blanks that keep it apart from its
    // neighbours in a free-format read.
    if (static_cast<int>(text.size()) < width) {
        out.print(right_aligned(text, std::size_t(width)));
    } else {
        out.print(text.front() == ' ' ? text : " " + text);
        out.print(" ");
    }
}

// The count line: five integers starting at the print zones 1, 15, 29, 43 and 57.
void print_count_line(TextOut& out, int count) {
    out.print(integer_item(count));
    // The readers expect these four zeros: they read four integers after the count and ignore
    // them.
    for (int i = 0; i < 4; ++i) {
        out.zone();
        out.print(integer_item(0));
    }
    out.line();
}

// Free-format fields of a file, each checked: a missing field or one without a number fails.
class Checked_Fields {
public:
    explicit Checked_Fields(std::string bytes) : bytes_(std::move(bytes)), in_(TextIn::from_bytes(bytes_)) {}

    std::optional<std::string> line() {
        try {
            return in_.line_input();
        } catch (const RuntimeError&) {
            return std::nullopt;
        }
    }

    bool number(double& v) {
        // Looks ahead in the bytes without moving the reader, so the check comes before anything
        // is consumed.
        std::size_t p = in_.position();
        while (p < bytes_.size() &&
               (bytes_[p] == ' ' || bytes_[p] == '\t' || bytes_[p] == '\r' || bytes_[p] == '\n'))
            ++p;
        if (p >= bytes_.size()) return false;
        // A comma at this place is an empty field and is left to input_number. Any other text must
        // begin with a number within the next 64 characters, so a name in a number's place fails
        // the read.
        if (bytes_[p] != ',' && !begins_with_number(std::string_view(bytes_).substr(p, 64))) return false;
        try {
            v = in_.input_number();
        } catch (const RuntimeError&) {
            return false;
        }
        return true;
    }
    bool single(float& v) {
        double d = 0;
        // Written as a negated comparison so that NaN, for which each comparison is false, is
        // refused too. `v` keeps its value on failure.
        if (!number(d) || !(std::fabs(d) <= FLT_MAX)) return false;
        v = static_cast<float>(d);
        return true;
    }
    template <class Int> bool integer(Int& v) {
        double d = 0;
        if (!number(d)) return false;
        try {
            // The size of the target picks the 16-bit or 32-bit conversion; a value it cannot hold
            // raises an error and fails the field.
            if constexpr (sizeof(Int) == 2)
                v = to_int16(d);
            else
                v = to_int32(d);
        } catch (const RuntimeError&) {
            return false;
        }
        return true;
    }
    // The name that ends a record: empty when the last number ended its line (or the file).
    std::string name() {
        const std::size_t p = in_.position();
        // The byte just before the position tells whether the last number also consumed its line
        // end. Without this test a record with no name would take the first field of the next
        // record as its name.
        if (p >= bytes_.size() || p == 0 || bytes_[p - 1] == '\n' || bytes_[p - 1] == '\r') return {};
        try {
            return in_.input_text();
        } catch (const RuntimeError&) {
            return {};
        }
    }

private:
    // Declared before in_, because members are initialised in this order and in_ is built from
    // these bytes. number() and name() also use the reader's position as an index into them.
    std::string bytes_;
    TextIn in_;
};

// A cell text as a number: "," read as "." when asked, the number at its start (blanks before it
// skipped); nothing when it is beyond the single range or would be read as another number
// ("1.000,5", ",5" without the commas read as points).
std::optional<double> cell_number(const std::string& text, bool commas_are_points) {
    std::string t = text;
    if (commas_are_points) std::replace(t.begin(), t.end(), ',', '.');
    // A decimal comma or a thousands point ("1.000,5" became "1.000.5") would be read as another number.
    if (misread_number(t)) return std::nullopt;
    try {
        const double v = read_number(t);
        // Refuses NaN as well as large values, so callers can narrow the result to single without
        // overflow.
        if (!(std::fabs(v) <= FLT_MAX)) return std::nullopt;
        return v;
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// A name the files can carry: no comma, and no double quote at its start.
bool storable_name(const std::string& text) {
    // The files are read back in free format, where a comma would end the name early and a leading
    // double quote would open a quoted text.
    if (text.find(',') != std::string::npos) return false;
    // Blanks before the quote do not hide it. A name of blanks alone is accepted.
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos || text[first] != '"';
}

// Copies only the fields listed here: the spare value and the colour stay with the row when bores
// are shifted.
void move_bore(core::Bore_Record& to, const core::Bore_Record& from) {
    to.name = from.name;
    to.active = from.active;
    to.x = from.x;
    to.y = from.y;
    to.layer = from.layer;
}

// Leaves the spare value and the colour of the row as they are, in line with move_bore.
void blank_bore(core::Bore_Record& b) {
    b.name = "";
    b.active = 0;
    b.x = b.y = 0;
    b.layer = 1;
}

// The bore number belongs to the row, not to the observation, so it is saved before the whole
// record is copied and put back afterwards.
void move_observation(core::Observation_Record& to, const core::Observation_Record& from) {
    const std::int16_t bore = to.bore_number;
    to = from;
    to.bore_number = bore;
}

// Resets the record to its defaults but keeps the row's bore number, as move_observation does.
void blank_observation(core::Observation_Record& o) {
    const std::int16_t bore = o.bore_number;
    o = core::Default_Observation_Record();
    o.bore_number = bore;
}

} // namespace

void Write_Bore_File(const std::string& path) {
    const auto& s = core::state();
    TextOut out(path, TextOut::Mode::Output);
    out.print_line(kBoreTag);
    // All kBoreRows rows are written, named or not, so the count is fixed.
    print_count_line(out, kBoreRows);
    for (int i = 1; i <= kBoreRows; ++i) {
        const core::Bore_Record& b = s.Observation_Bores(i);
        Print_Fixed_String(out, 3, b.active, false);
        print_real(out, kRealWidth, b.x);
        print_real(out, kRealWidth, b.y);
        Print_Fixed_String(out, 4, b.layer, false);
        Print_Fixed_String(out, 4, b.spare, false);
        Print_Exp_Number(out, kRealWidth, b.colour, false);
        // The name comes last and is set off by blanks, so the reader finds it on the same line
        // after the colour.
        out.print("   ");
        out.print_line(b.name.str());
    }
    out.close();
}

void Write_Observation_Text_File(const std::string& path) {
    auto& s = core::state();
    std::int16_t count = 0;
    // The count stands before the records, so it is taken first. It must equal the number of
    // records the loop writes, because the reader takes that many.
    core::Count_Named_Records(count);
    TextOut out(path, TextOut::Mode::Output);
    out.print_line(kObsTag);
    print_count_line(out, count);
    for (int i = 1; i <= s.Max_Observations; ++i) {
        const core::Observation_Record& o = s.Observation_Data(i);
        const std::string name(strip_blanks(o.name.str(), " "));
        // Rows without a name are left out, so the table closes up when read back: names in rows 1
        // and 4 return in rows 1 and 2.
        if (name.empty()) continue;
        // The reader indexes the same table by column number less one, so its order fixes the
        // order of the numbers in the file.
        for (float core::Observation_Record::*field : Observation_Fields)
            print_real(out, kRealWidth, o.*field);
        out.print("   ");
        out.print_line(name);
    }
    out.close();
}

bool Read_Bore_File(const std::string& path) {
    const auto bytes = read_file_if_there(path);
    if (!bytes) return false;
    Checked_Fields in(*bytes);
    const auto header = in.line();
    if (!header) return false;
    // Capitals are compared here, so the bore tag may be written in any case.
    const std::string tag = upper_case(*header);
    const bool v5 = tag == kBoreTag;
    if (!v5 && tag != kOldBoreTag) return false;
    std::int32_t n = 0, ignored = 0;
    // A negative count is refused; a count of 0 is valid and gives a table of default bores.
    if (!in.integer(n) || n < 0) return false;
    for (int k = 0; k < 4; ++k)
        if (!in.integer(ignored)) return false;

    auto& s = core::state();
    VbArray<core::Bore_Record, 1> bores = s.Observation_Bores;
    // A file with fewer bores must not leave old ones behind, so these rows get their defaults
    // before the file's records are filled in.
    for (int i = 1; i <= kBoreRows; ++i)
        bores(i) = core::Default_Bore_Record(i);
    // Records beyond the capacity are not read, and the file is still accepted.
    for (int i = 1; i <= std::min(n, kBoreCapacity); ++i) {
        core::Bore_Record& b = bores(i);
        // The tests run from left to right and stop at the first failure, so their order must
        // match the order in which Write_Bore_File prints the fields.
        if (!in.integer(b.active) || !in.single(b.x) || !in.single(b.y) || !in.integer(b.layer) ||
            !in.integer(b.spare) || !in.integer(b.colour))
            return false;
        // A record of the older file has no name and gets its row number, so the third bore is
        // called "3".
        b.name = v5 ? in.name() : std::to_string(i);
    }
    s.Observation_Bores = std::move(bores);
    return true;
}

bool Read_Observation_Text_File(const std::string& path) {
    const auto bytes = read_file_if_there(path);
    if (!bytes) return false;
    Checked_Fields in(*bytes);
    const auto header = in.line();
    if (!header) return false;
    // This tag is compared exactly as written, unlike the bore tag.
    const bool v5 = *header == kObsTag;
    if (!v5 && *header != kOldObsTag) return false;
    std::int32_t n = 0, ignored = 0;
    if (!in.integer(n) || n < 0) return false;
    for (int k = 0; k < 4; ++k)
        if (!in.integer(ignored)) return false;

    auto& s = core::state();
    // The smaller of the set maximum and the array's upper bound, so the loops below stay inside
    // the array.
    const int count = std::min<int>(s.Max_Observations, s.Observation_Data.ubound());
    VbArray<core::Observation_Record, 1> data = s.Observation_Data;
    for (int i = 1; i <= count; ++i)
        data(i) = core::Default_Observation_Record();
    for (int i = 1; i <= std::min(n, count); ++i) {
        core::Observation_Record& o = data(i);
        // Only a record of the older file starts with a bore number; with the newer tag the number
        // keeps its default.
        if (!v5 && !in.integer(o.bore_number)) return false;
        for (int col = Obs_Col_Time; col <= Obs_Col_Subsidence; ++col)
            if (!in.single(o.*Observation_Fields[col - 1])) return false;
        // For the older file the bore number also serves as the name. Number 0 gives an empty
        // name, and the writer would skip such a row.
        if (v5)
            o.name = in.name();
        else
            o.name = o.bore_number != 0 ? std::to_string(o.bore_number) : std::string();
    }
    s.Observation_Data = std::move(data);
    return true;
}

// No result means the entry was stored, or that the row or column takes none; a Cell_Refusal means
// the record is unchanged.
std::optional<Cell_Refusal> Bore_Cell_Entry(int record, int col, const std::string& text) {
    auto& s = core::state();
    if (record < 1 || record > kBoreRows) return std::nullopt;
    core::Bore_Record& b = s.Observation_Bores(record);
    switch (col) {
    case Bore_Col_Name:
        if (!storable_name(text)) return Cell_Refusal{};
        b.name = text;
        return std::nullopt;
    case Bore_Col_Active: {
        const auto v = cell_number(text, true);
        // The limit applies to the number before conversion, so 32767.4 is refused.
        if (!v || std::fabs(*v) > 32767) return Cell_Refusal{};
        b.active = to_int16(*v);
        return std::nullopt;
    }
    case Bore_Col_X:
    case Bore_Col_Y: {
        const auto v = cell_number(text, true);
        if (!v) return Cell_Refusal{};
        (col == Bore_Col_X ? b.x : b.y) = static_cast<float>(*v);
        return std::nullopt;
    }
    case Bore_Col_Layer: {
        const auto v = cell_number(text, true);
        if (!v) return Cell_Refusal{};
        // Here rounding comes before the range test, so 32767.4 becomes 32767 and is accepted.
        // Halves go to the even neighbour: 2.5 gives layer 2.
        const double r = round_half_even(*v);
        if (r < -32768 || r > 32767) return Cell_Refusal{};
        b.layer = static_cast<std::int16_t>(r);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<Cell_Refusal> Observation_Cell_Entry(int record, int col, const std::string& text) {
    auto& s = core::state();
    if (record < 1 || record > s.Max_Observations) return std::nullopt;
    core::Observation_Record& o = s.Observation_Data(record);
    if (col == Obs_Col_Name) {
        // The number is only a check, and the name is stored as typed. Commas are not turned into
        // points here, and storable_name refuses them.
        if (!cell_number(text, false) || !storable_name(text)) return Cell_Refusal{};
        o.name = text;
        return std::nullopt;
    }
    if (col < Obs_Col_Time || col > Obs_Col_Subsidence) return std::nullopt;
    const auto v = cell_number(text, true);
    if (col == Obs_Col_Time || col == Obs_Col_Weight) {
        // A missing number and a negative one get the same message. The remaining columns accept
        // negative values.
        if (!v || *v < 0) return Cell_Refusal{"Value must be >= 0"};
    } else if (!v) {
        return Cell_Refusal{};
    }
    o.*Observation_Fields[col - 1] = static_cast<float>(*v);
    return std::nullopt;
}

void Insert_Bore(int k) {
    auto& b = core::state().Observation_Bores;
    if (k < 1 || k > kBoreRows) return;
    // Runs from the bottom up so that each row is copied before it is overwritten. The bore in the
    // last row drops out of the table.
    for (int i = kBoreRows; i >= k + 1; --i)
        move_bore(b(i), b(i - 1));
    blank_bore(b(k));
}

void Delete_Bore(int k) {
    auto& b = core::state().Observation_Bores;
    if (k < 1 || k > kBoreRows) return;
    // Runs from the top down, pulling each following row up by one; the last row would then appear
    // twice, so it is blanked.
    for (int i = k; i <= kBoreRows - 1; ++i)
        move_bore(b(i), b(i + 1));
    blank_bore(b(kBoreRows));
}

void Insert_Observation(int k) {
    auto& s = core::state();
    const int n = s.Max_Observations;
    if (k < 1 || k > n) return;
    // Goes from the last row upwards for the same reason as in Insert_Bore; the last observation
    // is lost, while the bore numbers stay in their rows.
    for (int i = n; i >= k + 1; --i)
        move_observation(s.Observation_Data(i), s.Observation_Data(i - 1));
    blank_observation(s.Observation_Data(k));
}

void Delete_Observation(int k) {
    auto& s = core::state();
    const int n = s.Max_Observations;
    if (k < 1 || k > n) return;
    // Each row takes the observation below it but keeps its own bore number.
    for (int i = k; i <= n - 1; ++i)
        move_observation(s.Observation_Data(i), s.Observation_Data(i + 1));
    blank_observation(s.Observation_Data(n));
}

void Clear_Bores() {
    auto& s = core::state();
    // Replaces whole records, so unlike Delete_Bore this also resets the spare value and the
    // colour.
    for (int i = 1; i <= kBoreRows; ++i)
        s.Observation_Bores(i) = core::Default_Bore_Record(i);
}

void Clear_Observations() {
    auto& s = core::state();
    // The bore numbers go back to their default too, which deleting row by row would not do.
    for (int i = 1; i <= s.Max_Observations; ++i)
        s.Observation_Data(i) = core::Default_Observation_Record();
}

} // namespace qx::structure
