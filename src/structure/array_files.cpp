/*
 * Writes a layer of cells as text in four layouts and combines array or grid files into a block of
 * values. An export takes each cell's edited text or its value, builds the whole text in memory
 * and then hands it to the atomic write. An import reads the whole file, takes it apart item by
 * item and combines the numbers into a copy of the block. That copy replaces the block only after
 * the last value was read, so each refusal on the way leaves the block as it was. The x-y exports
 * also need the grid position and the no-data markers from the shared state.
 */
#include "structure/array_files.h"

#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/typed_numbers.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace qx::structure {

namespace {

constexpr int kWrapFields = 20;
constexpr int kFieldText = 13;
constexpr int kPrintZone = 14;
constexpr double kMaxCells = 250000;
constexpr double kMaxGridCount = 500;
constexpr double kValueLimit = 1E+30;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// NaN is tested first because it passes both range comparisons. The limits come before the cast,
// since converting a double beyond the single range is undefined.
float to_single(double d) {
    if (std::isnan(d)) return 0.0F;
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

// One value field: a blank, then the text right-aligned in 13 characters (a longer text whole).
void put_field(std::string& out, std::string_view text) {
    out += ' ';
    // "12.5" gets nine blanks here after the separating one, which makes a field of 14 characters.
    // The separating blank is written even for a longer text, so neighbouring fields never run
    // together.
    if (text.size() < kFieldText) out.append(kFieldText - text.size(), ' ');
    out += text;
}

void put_short(std::string& out, float v) {
    char buf[kNumberTextMax];
    put_field(out, std::string_view(buf, static_cast<std::size_t>(write_short_text(buf, v) - buf)));
}

void put_sign_blank(std::string& out, float v) {
    put_field(out, sign_blank(v));
}

// The text of a cell as the export writes it: an edited text that is a plain number as typed,
// any other edited text as the value the number rule gives; an untouched cell by its value.
void put_cell(std::string& out, const Array_Cells& cells, int c, int r) {
    // The `edited` function itself may be unset, so it is tested before it is called; a null
    // result means the cell was not edited.
    const std::string* t = cells.edited ? cells.edited(c, r) : nullptr;
    // Keeping the typed text preserves digits that a conversion to single would change. The blanks
    // around it are removed first so that they do not count towards the field width.
    if (t && Plain_Number_Text(*t)) {
        std::string_view v(*t);
        while (!v.empty() && is_blank(v.front()))
            v.remove_prefix(1);
        while (!v.empty() && is_blank(v.back()))
            v.remove_suffix(1);
        put_field(out, v);
    } else {
        put_short(out, t ? Cell_Text_Value(*t) : cells.value(c, r));
    }
}

// Gives the same value that put_cell would write, but as a number, so the x-y exports can compare
// an edited cell with the no-data markers.
float cell_value(const Array_Cells& cells, int c, int r) {
    const std::string* t = cells.edited ? cells.edited(c, r) : nullptr;
    return t ? Cell_Text_Value(*t) : cells.value(c, r);
}

void put_header(std::string& out, int ncol, int nrow) {
    std::string first = integer_item(ncol);
    // Padding the first count to 14 characters makes the second one start in column 15.
    if (first.size() < kPrintZone) first.append(kPrintZone - first.size(), ' ');
    out += first;
    out += integer_item(nrow);
    out += "\r\n";
}

// Items of free-format text: leading blanks are skipped; an item ends at a blank, a comma or a line
// end, and the delimiter is consumed together with the blanks before it; an empty line (or an empty
// place between commas) is one empty item.
class Item_Reader {
public:
    explicit Item_Reader(std::string_view bytes) : b_(bytes) {}

    bool at_end() const { return pos_ >= b_.size(); }

    // The next item; nothing at the end of the text.
    std::optional<std::string_view> next() {
        while (pos_ < b_.size() && is_blank(b_[pos_]))
            ++pos_;
        if (pos_ >= b_.size()) return std::nullopt;
        const std::size_t start = pos_;
        while (pos_ < b_.size() && !is_blank(b_[pos_]) && b_[pos_] != ',' && b_[pos_] != '\r' &&
               b_[pos_] != '\n')
            ++pos_;
        const std::string_view item = b_.substr(start, pos_ - start);
        // Blanks after the item are passed before the delimiter is looked at, so "1 , 2" gives two
        // items, while "1,,2" gives an empty one in the middle.
        while (pos_ < b_.size() && is_blank(b_[pos_]))
            ++pos_;
        if (pos_ < b_.size()) {
            // When only blanks separate two items, neither branch moves the position and the next
            // call starts at the following item.
            if (b_[pos_] == ',')
                ++pos_;
            else
                skip_line_end();
        }
        return item;
    }

    // The rest of the current line and its line end.
    std::string_view line() {
        const std::size_t start = pos_;
        while (pos_ < b_.size() && b_[pos_] != '\r' && b_[pos_] != '\n')
            ++pos_;
        const std::string_view l = b_.substr(start, pos_ - start);
        skip_line_end();
        return l;
    }

private:
    void skip_line_end() {
        // CR LF is consumed as one line end. Taken as two, it would produce an additional empty
        // item, which read_item counts as the value 0.
        if (pos_ < b_.size() && b_[pos_] == '\r') {
            ++pos_;
            if (pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
        } else if (pos_ < b_.size() && b_[pos_] == '\n') {
            ++pos_;
        }
    }

    // Only a view: the bytes must outlive the reader and the items it returns.
    std::string_view b_;
    std::size_t pos_ = 0;
};

enum class Item_Status { Ok, End, Not_Number };

// Reads one number and tells the end of the text apart from an item that is no number, because the
// import words its refusal differently for the two. `value` is set only with Ok.
Item_Status read_item(Item_Reader& in, double& value) {
    const auto item = in.next();
    if (!item) return Item_Status::End;
    // An empty item counts as zero, so "1,,2" reads as 1, 0, 2.
    if (item->empty()) {
        value = 0;
        return Item_Status::Ok;
    }
    if (!Plain_Number_Text(*item)) return Item_Status::Not_Number;
    try {
        value = read_typed_number(*item);
    } catch (const RuntimeError&) {
        // A number beyond the double range becomes an infinity of the sign typed; Combine_Value
        // later limits it to 1E+30 or -1E+30. Leading blanks are already gone, so the first
        // character shows the sign.
        value = (*item)[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return Item_Status::Ok;
}

Load_Outcome refusal(std::string text, MsgIcon icon = MsgIcon::Exclamation) {
    return {false, std::move(text), icon};
}

std::string ends_early(const std::string& name) {
    return "The file " + name + " ends before all values were read.";
}
std::string not_a_number(const std::string& name) {
    return "The file " + name + " holds a value that is not a number.";
}

std::string trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

float Cell_Text_Value(std::string_view text) {
    std::string t(text);
    // A decimal comma is accepted this way: "1,5" is read as 1.5.
    for (char& c : t)
        if (c == ',') c = '.';
    try {
        return to_single(read_typed_number(t));
    } catch (const RuntimeError&) {
        // Beyond the double range: the largest single of the sign typed.
        const auto p = t.find_first_not_of(" \t\n");
        return p != std::string::npos && t[p] == '-' ? -FLT_MAX : FLT_MAX;
    }
}

bool Plain_Number_Text(std::string_view text) {
    // The number must be followed by nothing but blanks up to the end of the text, so "1.5 m" is
    // not a plain number.
    std::size_t i = leading_number_end(text);
    if (i == std::string_view::npos) return false;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    return i == text.size();
}

std::string Export_Array_Text(const Array_Cells& cells, Export_Form form) {
    const int ncol = cells.ncol, nrow = cells.nrow;
    std::string out;
    // An estimate that avoids repeated growth: 14 characters for one field, or 44 for three fields
    // and a line end. Longer texts still fit, as the string grows when needed.
    out.reserve(static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow) *
                    (form == Export_Form::Wrap || form == Export_Form::Rows ? 14 : 44) +
                64);
    switch (form) {
    case Export_Form::Wrap:
    case Export_Form::Rows:
        put_header(out, ncol, nrow);
        for (int r = 1; r <= nrow; ++r) {
            for (int c = 1; c <= ncol; ++c) {
                put_cell(out, cells, c, r);
                // No break is added after the last column, because the row's own line end follows.
                // With 40 columns a row takes two lines of 20 and no empty third one.
                if (form == Export_Form::Wrap && c % kWrapFields == 0 && c < ncol) out += "\r\n";
            }
            out += "\r\n";
        }
        break;
    case Export_Form::Model_XY:
    case Export_Form::World_XY: {
        const core::State& s = core::state();
        const float hdry = s.HDRY, hnoflo = s.HNOFLO, cinact = s.CINACT;
        for (int r = 1; r <= nrow; ++r) {
            for (int c = 1; c <= ncol; ++c) {
                const float v = cell_value(cells, c, r);
                // Both sides are singles, so the markers are matched exactly. An edited cell whose
                // text gives a marker's value is left out too.
                if (v == hdry || v == hnoflo || v == cinact) continue;
                const float xc = s.Column_Center_X(c), yc = s.Row_Center_Y(r);
                if (form == Export_Form::Model_XY) {
                    put_sign_blank(out, xc);
                    // The y axis is turned round: with an edge at 300 and a row center at 50, the
                    // point is written at 250.
                    put_sign_blank(out, s.Row_Edge_Y(nrow) - yc);
                    put_cell(out, cells, c, r);
                } else {
                    float x = 0, y = 0;
                    // The offsets are applied to the grid's left and top first, and the point is
                    // then rotated about that corner into x and y.
                    display::Rotate_Point(s.Grid_Cos, s.Grid_Sin, s.Grid_Left, s.Grid_Top, s.Grid_Left + xc,
                                          s.Grid_Top - yc, x, y);
                    put_sign_blank(out, x);
                    put_sign_blank(out, y);
                    // This form writes the value already read for the marker test, whereas the
                    // model form writes an edited plain number as typed.
                    put_sign_blank(out, v);
                }
                out += "\r\n";
            }
        }
        break;
    }
    }
    return out;
}

void Export_Array(const std::string& path, const Array_Cells& cells, Export_Form form) {
    atomic_write(path, Export_Array_Text(cells, form));
}

float Combine_Value(Load_Mode mode, float cell, double file_value) {
    // Limited while still a double, so the conversion to single below cannot overflow, even for
    // the infinities that read_item returns.
    if (file_value < -kValueLimit) file_value = -kValueLimit;
    if (file_value > kValueLimit) file_value = kValueLimit;
    const float w = static_cast<float>(file_value);
    float result = cell;
    switch (mode) {
    case Load_Mode::Replace:
        result = w;
        break;
    case Load_Mode::Add:
        result = w + cell;
        break;
    case Load_Mode::Subtract:
        result = cell - w;
        break;
    case Load_Mode::Multiply:
        // A cell of 1E+10 times 1E+30 exceeds the single range of about 3.4E+38, so the final test
        // keeps the cell at 1E+10.
        result = w * cell;
        break;
    case Load_Mode::Divide:
        // Division by zero leaves the cell alone. The test is on the narrowed value, so a file
        // value of 1E-50, which becomes 0 as a single, is skipped as well.
        if (w != 0.0F) result = cell / w;
        break;
    }
    // A result beyond single precision leaves the cell as it was.
    return std::isfinite(result) ? result : cell;
}

Load_Outcome Load_Array_File(const std::string& path, const std::string& name, int file_type, Load_Mode mode,
                             int start_column, int start_row, Value_Block& block) {
    if (file_type != 0 && file_type != 1) return {true, {}, MsgIcon::None};
    std::string bytes;
    try {
        bytes = read_whole_file(path);
    } catch (const RuntimeError& e) {
        return refusal(e.text());
    }
    Item_Reader in(bytes);
    if (file_type == 1) {
        std::string first = trim(in.line());
        // The tag is compared in capitals, so "dsaa" is accepted too.
        for (char& ch : first)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (first != "DSAA") return refusal(trim(name) + "is not a SURFER .GRD file.", MsgIcon::Critical);
    }
    double nc = 0, nr = 0;
    for (double* count : {&nc, &nr}) {
        const Item_Status st = read_item(in, *count);
        if (st == Item_Status::End) return refusal(ends_early(name));
        if (st == Item_Status::Not_Number) return refusal(not_a_number(name));
        *count = static_cast<float>(*count);
    }
    if (file_type == 0) {
        // The product is formed in double, so it is compared before anything is converted to
        // integers; 500 by 500 is exactly the limit and passes.
        if (nc * nr > kMaxCells)
            return refusal("The file " + name +
                               " contains more than 250000 cell values.\r\n"
                               "The maximum number of cells is 250000.",
                           MsgIcon::Critical);
    } else {
        // Reading the counts already consumed their line end, so these are the three lines with
        // the x, y and z ranges, which the import does not use.
        for (int k = 0; k < 3; ++k)
            in.line();
        if (nc <= 0 || nc > kMaxGridCount || nr <= 0 || nr > kMaxGridCount)
            return refusal("The file " + name +
                               " contains invalid number of columns or rows.\r\n"
                               "Valid range of the number of rows/column is 1 to 500.",
                           MsgIcon::Critical);
    }
    const auto ncols = static_cast<std::int32_t>(round_half_even(nc));
    const auto nrows = static_cast<std::int32_t>(round_half_even(nr));
    // Catches counts that round to nothing: 0.4 passes the range test of a grid file but becomes 0
    // here. Halves go to the even neighbour, so 2.5 columns count as 2.
    if (ncols < 1 || nrows < 1) return refusal("The file " + name + " holds no values.");

    Value_Block copy = block;
    // `i` and `j` count from 1 within the file, so with start column 3 the file's first column
    // lands in column 3. The sums use 64 bits so that a large start cell cannot overflow them.
    auto place = [&](std::int32_t i, std::int32_t j, double w) {
        const std::int64_t c = static_cast<std::int64_t>(start_column) + i - 1;
        const std::int64_t r = static_cast<std::int64_t>(start_row) + j - 1;
        if (c < 1 || r < 1 || c > copy.ncol || r > copy.nrow) return;
        float& v = copy.at(static_cast<int>(c), static_cast<int>(r));
        v = Combine_Value(mode, v, w);
    };
    for (std::int32_t step = 0; step < nrows; ++step) {
        // A grid file holds its lowest row first: of 10 rows, the first one read goes to row 10.
        // An array file runs from the top down.
        const std::int32_t j = file_type == 0 ? step + 1 : nrows - step;
        for (std::int32_t i = 1; i <= ncols; ++i) {
            double w = 0;
            // Each value is read even when its cell lies outside the block, since skipping it
            // would shift all the values after it.
            const Item_Status st = read_item(in, w);
            if (st == Item_Status::End) return refusal(ends_early(name));
            if (st == Item_Status::Not_Number) return refusal(not_a_number(name));
            place(i, j, w);
        }
        // A grid row is followed by one separating item, whatever it holds; the last one may be
        // missing at the end of the file.
        if (file_type == 1 && !in.next() && step + 1 < nrows) return refusal(ends_early(name));
    }
    block = std::move(copy);
    return {true, {}, MsgIcon::None};
}

} // namespace qx::structure
