/*
 * Fills, reworks and applies a table of value ranges kept in the shared display state, where a row
 * pairs a range with a colour, a value and an option. Typed cells and trace files fill it, the
 * gradient and level split spread colours and bounds over its active rows, and the table search
 * runs it over the editor's layer. A row whose minimum lies above its maximum matches no cell, so
 * reversed rows have to be swapped before the search. The single-range search takes its range as
 * arguments instead, with the same arithmetic.
 */
#include "structure/trace_table.h"

#include "core/companion/free_format_fields.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/typed_numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace qx::structure {

namespace {

constexpr int kRows = core::DisplayState::Trace_Rows;
// Slightly below the true smallest single, 2^-149 or about 1.4012985E-45, so Typed_Single does not
// cut that number itself to 0.
constexpr double kSmallestSingle = 1.401298E-45;

// Each part is rounded and clamped before packing, so a gradient step that drifts past 255 cannot
// carry into the next byte; 255, 128, 0 gives 255 + 256 * 128 = 33023.
int rgb(float red, float green, float blue) {
    auto part = [](float v) { return static_cast<int>(std::clamp(std::nearbyint(v), 0.0f, 255.0f)); };
    return part(red) + 256 * part(green) + 65536 * part(blue);
}

struct Components {
    float red, green, blue;
};

// Undoes the packing of rgb(): 16711935 gives blue 255, green 0, red 255. Because the divisions
// round down, red and green stay within 0 to 255 even for a negative colour.
Components split(std::int32_t c) {
    const double blue = std::floor(c / 65536.0);
    const double green = std::floor((c - 65536.0 * blue) / 256.0);
    const double red = c - 65536.0 * blue - 256.0 * green;
    return {static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue)};
}

int active_rows() {
    const auto& s = core::state();
    int n = 0;
    for (int i = 1; i <= kRows; ++i)
        if (s.Trace_Active[std::size_t(i)] != 0) ++n;
    return n;
}

// A changed value: the sum or product in double precision, taken only within the single range.
float changed(float v, float value, int option) {
    double r = v;
    switch (option) {
    case 1:
        return value;
    case 2:
        r = static_cast<double>(v) + value;
        break;
    case 3:
        r = static_cast<double>(v) * value;
        break;
    default:
        return v;
    }
    // The negated test also catches a NaN. A cell of 3E38 multiplied by 2 would be 6E38, beyond
    // FLT_MAX, so it keeps 3E38.
    if (!(std::fabs(r) <= FLT_MAX)) return v;
    return static_cast<float>(r);
}

// A missing or too small array counts the cell as active, so the search skips nothing on its
// account.
bool inactive_at(const VbArray<float, 2>& display, int c, int r) {
    if (!display.dimensioned() || display.ubound(1) < c || display.ubound(2) < r) return false;
    return display(c, r) == 0;
}

} // namespace

const char* Trace_Option_Text(int option) {
    static constexpr const char* kWords[] = {"Display Only", "Replace", "Add", "Multiply"};
    return option >= 0 && option <= 3 ? kWords[option] : "";
}

std::optional<float> Typed_Single(const std::string& text, bool commas_are_points) {
    std::string t = text;
    if (commas_are_points) std::replace(t.begin(), t.end(), ',', '.');
    // A decimal comma or a thousands point ("1.000,5" became "1.000.5") would be read as another number.
    if (misread_number(t, true)) return std::nullopt;
    double v = 0;
    try {
        v = read_typed_number(t);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    if (!(std::fabs(v) <= FLT_MAX)) return std::nullopt;
    // The cast alone would round 1E-45 up to the smallest single; this test makes it 0.
    if (v != 0 && std::fabs(v) < kSmallestSingle) return 0.0f;
    return static_cast<float>(v);
}

std::string Default_Trace_File() {
    return core::Model_Stem() + ".TRS";
}

std::string Trace_File_Text() {
    const auto& s = core::state();
    std::string text = std::string(kTraceTag) + "\r\n";
    for (std::size_t i = 1; i <= kRows; ++i) {
        // Read_Trace_File takes the six fields in this same order, so both must change together.
        text += sign_blank(s.Trace_Active[i]) + " " + sign_blank(s.Trace_Color[i]) + " " +
                sign_blank_exact(s.Trace_Minimum[i]) + " " + sign_blank_exact(s.Trace_Maximum[i]) + " " +
                sign_blank_exact(s.Trace_Value[i]) + " " + sign_blank(s.Trace_Option[i]) + "\r\n";
    }
    return text;
}

void Write_Trace_File(const std::string& path) {
    TextOut out(path, TextOut::Mode::Output);
    out.print(Trace_File_Text());
    out.close();
}

bool Read_Trace_File(const std::string& path) {
    const std::optional<std::string> read = read_file_if_there(path);
    if (!read) return false;
    const std::string& bytes = *read;
    const std::size_t eol = bytes.find_first_of("\r\n");
    // The tag has to be the whole first line, up to the first CR or LF.
    if (bytes.substr(0, eol) != kTraceTag) return false;
    auto& s = core::state();
    core::FreeFormatFields in(eol == std::string::npos ? std::string() : bytes.substr(eol));
    // A field that cannot be read is passed over and keeps the row's value.
    auto field = [&](auto& target) {
        try {
            in.into(target);
        } catch (const RuntimeError&) {
        }
    };
    for (std::size_t i = 1; i <= kRows; ++i) {
        field(s.Trace_Active[i]);
        // Brings a non-zero flag to -1, also one kept because its field was unreadable.
        // Trace_Cell_Entry can store other non-zero numbers, so the functions here test against 0,
        // not -1.
        if (s.Trace_Active[i] != 0) s.Trace_Active[i] = -1;
        field(s.Trace_Color[i]);
        field(s.Trace_Minimum[i]);
        field(s.Trace_Maximum[i]);
        field(s.Trace_Value[i]);
        field(s.Trace_Option[i]);
    }
    return true;
}

bool Trace_Cell_Entry(int row, int col, const std::string& text) {
    if (row < 1 || row > kRows) return true;
    const std::optional<float> v = Typed_Single(text, true);
    if (!v) return false;
    if (col == Trace_Col_Active || col == Trace_Col_Options) {
        // The range is tested on the rounded number, before the conversion to 16 bits: 32767.4
        // passes as 32767, 32767.6 is refused as 32768.
        const double r = round_half_even(*v);
        if (r < -32768 || r > 32767) return false;
    }
    auto& s = core::state();
    const auto i = std::size_t(row);
    switch (col) {
    case Trace_Col_Active:
        s.Trace_Active[i] = to_int16(*v);
        break;
    case Trace_Col_Minimum:
        s.Trace_Minimum[i] = *v;
        break;
    case Trace_Col_Maximum:
        s.Trace_Maximum[i] = *v;
        break;
    case Trace_Col_Value:
        s.Trace_Value[i] = *v;
        break;
    case Trace_Col_Options:
        s.Trace_Option[i] = to_int16(*v);
        break;
    default:
        break;
    }
    return true;
}

void Swap_Reversed_Trace_Rows() {
    auto& s = core::state();
    for (std::size_t i = 1; i <= kRows; ++i)
        if (s.Trace_Active[i] != 0 && s.Trace_Minimum[i] > s.Trace_Maximum[i])
            std::swap(s.Trace_Minimum[i], s.Trace_Maximum[i]);
}

void Trace_Gradient() {
    auto& s = core::state();
    const int n = active_rows();
    // With one active row the number of steps would be 0 and the divisions below would have no
    // usable result.
    if (n < 2) return;
    Components c = split(s.Color_Min_Trace);
    const Components end = split(s.Color_Max_Trace);
    const float steps = static_cast<float>(n - 1);
    const float dr = (end.red - c.red) / steps, dg = (end.green - c.green) / steps,
                db = (end.blue - c.blue) / steps;
    for (std::size_t i = 1; i <= kRows; ++i) {
        if (s.Trace_Active[i] == 0) continue;
        // Coloured before stepping, so the first active row gets the minimum colour and the last
        // the maximum. From red 0 to 255 over three active rows the step is 127.5, giving 0, 128
        // and 255.
        s.Trace_Color[i] = rgb(c.red, c.green, c.blue);
        c.red += dr;
        c.green += dg;
        c.blue += db;
    }
}

void Trace_Level_Split() {
    auto& s = core::state();
    const int n = active_rows();
    if (n == 0) return;
    // From 0 to 10 over four active rows the step is 2.5, giving 0 to 2.5, 2.5 to 5 and so on.
    // Neighbours share a bound, so no gap opens, and the search gives a cell exactly on it to the
    // earlier row.
    const float step = (s.Trace_Level_Max - s.Trace_Level_Min) / static_cast<float>(n);
    float level = s.Trace_Level_Min;
    for (std::size_t i = 1; i <= kRows; ++i) {
        if (s.Trace_Active[i] == 0) continue;
        s.Trace_Minimum[i] = level;
        level += step;
        s.Trace_Maximum[i] = level;
    }
}

int Run_Trace_Search(const std::function<bool(int column)>& escape,
                     const std::function<void(int column, int row, std::int32_t color)>& fill) {
    auto& s = core::state();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    const int slot = std::max<int>(1, s.Trace_Slot);
    // The layer must cover the whole grid and the slot, because the loops below index it without
    // further tests.
    if (!s.Layer_Data.dimensioned() || s.Layer_Data.ubound(1) < ncol || s.Layer_Data.ubound(2) < nrow ||
        s.Layer_Data.ubound(3) < slot)
        return 0;
    // The rows taking part, in order; the table does not change while the search runs.
    std::vector<std::size_t> rows;
    for (std::size_t i = 1; i <= kRows; ++i)
        if (s.Trace_Active[i] != 0) rows.push_back(i);
    const bool skip_inactive = s.Trace_Ignore_Inactive != 0;
    int columns = 0;
    for (int c = 1; c <= ncol; ++c) {
        // Columns already searched keep their changes when the search ends here.
        if (escape && escape(c)) break;
        ++columns;
        for (int r = 1; r <= nrow; ++r) {
            if (skip_inactive && inactive_at(s.Display_Array_1, c, r)) continue;
            float& v = s.Layer_Data(c, r, slot);
            for (std::size_t i : rows) {
                // Both bounds belong to the range; the negated form lets a NaN cell match no row.
                if (!(s.Trace_Minimum[i] <= v && v <= s.Trace_Maximum[i])) continue;
                v = changed(v, s.Trace_Value[i], s.Trace_Option[i]);
                if (fill) fill(c, r, s.Trace_Color[i]);
                // Stopping keeps later rows from seeing the changed value: if row 1 adds 5 to 0..1
                // and row 2 doubles 5..6, a cell of 1 ends as 6, not 12.
                break;
            }
        }
    }
    return columns;
}

// Unlike the table search, this does not consult Trace_Ignore_Inactive, so inactive cells in the
// range are hit too.
int Modify_Cell_Values(int slot, float minimum, float maximum, float value, int option, std::int32_t color,
                       const std::function<void(int column, int row, std::int32_t color)>& fill) {
    auto& s = core::state();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    if (!s.Layer_Data.dimensioned() || s.Layer_Data.ubound(1) < ncol || s.Layer_Data.ubound(2) < nrow ||
        slot < 1 || s.Layer_Data.ubound(3) < slot)
        return 0;
    // The options of the dialog's buttons in the order of the table's codes.
    static constexpr int kCode[] = {1, 2, 3, 0};
    // Option 2 becomes code 3, multiply; an option outside 0 to 3 falls back to display only.
    const int code = option >= 0 && option <= 3 ? kCode[option] : 0;
    // Tested once for the whole grid, so the write to Display_Array_1 in the loop stays inside its
    // bounds.
    const bool boundary = s.Parameter_Array_No(1) == 5 && s.Display_Array_1.dimensioned() &&
                          s.Display_Array_1.ubound(1) >= ncol && s.Display_Array_1.ubound(2) >= nrow;
    int hits = 0;
    for (int c = 1; c <= ncol; ++c) {
        for (int r = 1; r <= nrow; ++r) {
            float& v = s.Layer_Data(c, r, slot);
            if (!(minimum <= v && v <= maximum)) continue;
            // Counts a cell in the range even when it is only displayed or its result was too
            // large to store.
            ++hits;
            if (code != 0) {
                v = changed(v, value, code);
                if (boundary) s.Display_Array_1(c, r) = v;
            }
            if (fill) fill(c, r, color);
        }
    }
    return hits;
}

} // namespace qx::structure
