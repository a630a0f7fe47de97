/*
 * Writes a histogram's class table as comma-separated text and reads it back. Load_Histogram_Data
 * takes the three statistics from the first line, one integer from each of the next two, and then
 * goes item by item through the class rows, so its reads must follow the order in which
 * Save_Histogram_Data prints. Cell types are not stored: cell_of decides by Whole_Number_Text on
 * loading, so a text cell "12" comes back as a number.
 */
#include "viewers/histogram_file.h"

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_units.h"
#include "viewers/file_stem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx::viewers {

namespace {

// The smallest room a class row takes in the file: three commas and one more byte.
constexpr std::size_t kRowBytes = 4;

float single_of(double v, const std::filesystem::path& file) {
    // Checked before the cast, because converting a double beyond float's range is undefined: 1E39
    // raises 6. NaN compares false here and passes through.
    if (std::abs(v) > std::numeric_limits<float>::max()) raise(6, "Overflow: " + file.string() + ", line 1");
    return static_cast<float>(v);
}

Histogram_Cell cell_of(const std::string& item) {
    if (item.empty()) return std::monostate{};
    if (Whole_Number_Text(item)) return read_number(strip_blanks(item));
    return item;
}

} // namespace

std::filesystem::path Histogram_File(const std::string& Result_File) {
    return less_extension(Result_File) + ".his";
}

bool Whole_Number_Text(std::string_view text) {
    std::string t(strip_blanks(text));
    // Folds the exponent letter so that "1e5" and "1E5" get the same answer.
    std::replace(t.begin(), t.end(), 'e', 'E');
    return is_number_text(t);
}

std::string Histogram_Cell_Text(const Histogram_Cell& c) {
    if (const double* d = std::get_if<double>(&c)) return default_text(*d);
    if (const std::string* s = std::get_if<std::string>(&c)) return *s;
    return {};
}

void Save_Histogram_Data(const std::filesystem::path& file, const Histogram_Data& d) {
    TextOut out(file, TextOut::Mode::Output);
    out.print_line(plain_text(d.Mean_Value) + ", " + plain_text(d.Std_Deviation) + ", " +
                   sign_blank(d.Variance_Value) + " ");
    out.print_line(sign_blank(d.Parameter_Index) + " ");
    out.print_line(sign_blank(static_cast<std::int64_t>(d.rows.size())) + " ");
    for (const Histogram_Row& row : d.rows) {
        std::string line;
        for (const Histogram_Cell& c : row)
            line += Histogram_Cell_Text(c) + ", ";
        out.print_line(line);
    }
    out.close();
}

void Load_Histogram_Data(const std::filesystem::path& file, Histogram_Data& d) {
    TextIn in(file);
    {
        const std::string line = in.line_input();
        FreeFormatCursor items(line);
        float* const stats[3] = {&d.Mean_Value, &d.Std_Deviation, &d.Variance_Value};
        for (float* s : stats) {
            const std::optional<double> v = items.next_number();
            if (!v || !items.last_field_had_number())
                raise(13,
                      "Type mismatch: " + file.string() + ", line 1 holds no mean, deviation and variance");
            *s = single_of(*v, file);
        }
    }
    d.Parameter_Index = to_int16(read_number(strip_blanks(in.line_input())));
    d.UserDataRows = to_int32(read_number(strip_blanks(in.line_input())));
    d.rows.clear();
    // The count read stays in UserDataRows even when it is negative; `rows` is already empty by
    // now.
    if (d.UserDataRows <= 0) return;
    const std::size_t rows = static_cast<std::size_t>(d.UserDataRows);
    // Dividing the bytes left, instead of multiplying the row count, cannot overflow: 40 bytes
    // left allow at most 10 rows.
    if (rows > (in.size() - in.position()) / kRowBytes)
        raise(62, "Input past end of file: " + file.string() + " cannot hold its " + std::to_string(rows) +
                      " class rows");
    d.rows.resize(rows);
    for (Histogram_Row& row : d.rows) {
        for (Histogram_Cell& c : row)
            c = cell_of(in.input_text());
        in.input_text(); // the empty item after the row's last ", "
    }
}

} // namespace qx::viewers
