/*
 * Checks a one-line formula and evaluates it cell by cell over the blocks of a result file.
 * Read_Formula splits the text, Formula_Fault checks that operands and operators alternate, and
 * Convert_Formula reads one block at a time and folds it into a running result through
 * begin_result and apply. There is no operator precedence: "TEMP + PRES * POR" means (TEMP + PRES)
 * * POR. The finished result is moved into the shared NLO_Array before Write_VTK is called.
 * Calculate_Array does the same folding for operands that are already in memory.
 */
#include "results/formula.h"

#include "core/services/busy_pointer.h"
#include "core/services/hooks.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_stream.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "results/read_nlo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <span>

namespace qx::results {

namespace {

constexpr const char* kModule = "ConvertFormula";
constexpr const char* kTitle = "Convert Data";
// An untouched formula box is recognised by comparing with exactly this text, so the two must stay
// the same.
constexpr const char* kInitialFormula = "Formula for data conversion";

bool digits_only(const std::string& s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The number after the "CONC" or "CONCM" of an operand, 0 when there is none of 1 to 99.
int conc_number(const std::string& operand) {
    // "CONCM" is tested first because it also starts with "CONC"; with the shorter stem, "CONCM12"
    // would leave "M12" and fail the digit test.
    const std::string rest = operand.substr(starts_with(operand, "CONCM") ? 5 : 4);
    // The limit of two digits also keeps std::stoi in range. "CONC7" gives 7, while "CONC" and
    // "CONC100" give 0, as does "CONC0" through the conversion itself.
    if (!digits_only(rest) || rest.size() > 2) return 0;
    return std::stoi(rest);
}

// The special forms are decided before the general rule for names. Otherwise "CONC100" or a bare
// "GEOLOGY" would pass as an ordinary alphanumeric key.
bool is_operand(const std::string& item) {
    if (item == "GWB") return true;
    if (starts_with(item, "CONC")) return conc_number(item) >= 1;
    if (starts_with(item, "GEOLOGY")) return digits_only(item.substr(7));
    // The cast matters: std::isalpha is undefined for negative values, which a plain char can hold
    // for characters beyond ASCII.
    if (item.empty() || !std::isalpha(static_cast<unsigned char>(item[0]))) return false;
    return std::ranges::all_of(item, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool is_operator(const std::string& item) {
    return item == "+" || item == "-" || item == "*" || item == "/";
}

} // namespace

std::vector<std::string> Read_Formula(const std::string& formula) {
    const std::string s(strip_blanks(formula, " "));
    std::vector<std::string> items;
    std::size_t start = 0;
    // The loop adds an item before it tests for the end, so even an empty formula gives one
    // (empty) item and the list is never empty.
    for (;;) {
        const std::size_t blank = s.find(' ', start);
        items.push_back(s.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return items;
}

std::optional<std::string> Formula_Fault(const std::vector<std::string>& items) {
    // Even places need an operand, odd places an operator. In "TEMP * 5" the item at place 2 is
    // "5", which is not an operand because it does not begin with a letter, so "5" is returned.
    for (std::size_t n = 0; n < items.size(); ++n)
        if (n % 2 == 0 ? !is_operand(items[n]) : !is_operator(items[n])) return items[n];
    // The list must have at least one item, since back() would also be called for a size of 0;
    // Read_Formula guarantees that.
    if (items.size() % 2 == 0) return items.back(); // an operator without its operand
    return std::nullopt;
}

std::string Operand_Key(const std::string& sKey) {
    if (starts_with(sKey, "CONC")) {
        const std::string stem = starts_with(sKey, "CONCM") ? "CONCM" : "CONC";
        const int n = conc_number(sKey);
        // Padding keeps the length fixed: "CONC7" becomes 4 letters, 11 blanks and 1 digit,
        // "CONC12" 4 letters, 10 blanks and 2 digits, both 16 characters.
        return stem + std::string(n < 10 ? 11 : 10, ' ') + std::to_string(n);
    }
    // The zone number is not part of the key in the file; begin_result takes it from the item
    // itself.
    if (starts_with(sKey, "GEOLOGY")) return "GEOLOGY";
    return sKey;
}

const std::array<double, 121>& GWB_Chemistry() {
    // Built on the first call and shared by later ones.
    static const std::array<double, 121> table = [] {
        // Starts at zero, so the places outside the ranges below (0, 1 and 96 to 120) stay 0.
        std::array<double, 121> t{};
        const struct {
            int from, to;
            double value;
        } ranges[] = {{2, 3, 0.0001947},   {4, 4, 0.001279},    {5, 5, 0.00127},     {6, 6, 0.001258},
                      {7, 9, 0.001245},    {10, 13, 0.001205},  {14, 19, 0.001152},  {20, 20, 0.001074},
                      {21, 29, 0.00106},   {30, 30, 0.0009416}, {31, 39, 0.0009284}, {40, 49, 0.0008095},
                      {50, 59, 0.0006772}, {60, 69, 0.0005447}, {70, 79, 0.0004121}, {80, 89, 0.0002793},
                      {90, 91, 0.0001461}, {92, 95, 0.0001192}};
        for (const auto& r : ranges)
            for (int i = r.from; i <= r.to; ++i)
                t[static_cast<std::size_t>(i)] = r.value;
        // Scales the entries after filling: place 4 becomes 0.001279 * 200 = 0.2558.
        for (int i = 1; i <= 120; ++i)
            t[static_cast<std::size_t>(i)] *= 200;
        return t;
    }();
    return table;
}

namespace {

// The result's start from the first operand's cells in `result` (read in place): the zone mask of a
// "GEOLOGY" operand; "GWB" starts from zeros; any other operand is taken as it is.
void begin_result(const std::string& first, std::span<float> result) {
    // Must run just once and before the first operator, because it compares the raw zone numbers.
    // For "GEOLOGY3" the cells 3, 1, 3 become 1, 0, 1; a second run would compare those ones and
    // zeros with 3.
    if (starts_with(first, "GEOLOGY")) {
        const double zone = read_number(first.substr(7));
        for (float& v : result)
            v = static_cast<double>(v) == zone ? 1.0f : 0.0f;
    } else if (first == "GWB") {
        std::fill(result.begin(), result.end(), 0.0f);
    }
}

// Applies `op` with the next operand (`item`, its cells `b`) to the result in one pass; returns the
// count of divisions by zero.
std::int64_t apply(const std::string& op, const std::string& item, const float* b, std::span<float> result) {
    const std::size_t cells = result.size();
    float* r = result.data();
    std::int64_t by_zero = 0;
    // Tested before the operators and without touching b, so b need not point to a block for this
    // item.
    if (item == "GWB") {
        const auto& table = GWB_Chemistry();
        for (float& v : result) {
            const double whole = std::floor(static_cast<double>(v));
            // A running value of 4.7 takes place 4, and -0.5 rounds down to -1 and gives 0. NaN
            // fails both comparisons and also gives 0, so the index stays within the table.
            v = whole >= 0 && whole <= 120 ? static_cast<float>(table[static_cast<std::size_t>(whole)]) : 0.0f;
        }
    } else if (op == "+") {
        // b must have at least as many cells as the result; the size is not checked here. The sum
        // is formed in double and rounded once on storing.
        for (std::size_t c = 0; c < cells; ++c)
            r[c] = static_cast<float>(static_cast<double>(r[c]) + static_cast<double>(b[c]));
    } else if (op == "-") {
        for (std::size_t c = 0; c < cells; ++c)
            r[c] = static_cast<float>(static_cast<double>(r[c]) - static_cast<double>(b[c]));
    } else if (op == "*") {
        for (std::size_t c = 0; c < cells; ++c)
            r[c] = static_cast<float>(static_cast<double>(r[c]) * static_cast<double>(b[c]));
    } else if (op == "/") {
        for (std::size_t c = 0; c < cells; ++c) {
            const double y = b[c];
            // A zero divisor leaves 0 instead of infinity or NaN, and later operators carry on
            // from that 0.
            if (y == 0) {
                r[c] = 0;
                ++by_zero;
            } else {
                r[c] = static_cast<float>(static_cast<double>(r[c]) / y);
            }
        }
    }
    return by_zero;
}

} // namespace

std::int64_t Calculate_Array(const std::vector<std::string>& items, const std::vector<std::vector<float>>& operands,
                             std::vector<float>& result) {
    // The largest operand sets the size, so an empty vector standing for "GWB" does not matter.
    std::size_t cells = 0;
    for (const auto& o : operands)
        cells = std::max(cells, o.size());
    result.assign(cells, 0.0f);
    if (items.empty()) return 0;
    // The first operand must hold the full number of cells, as that many are copied.
    if (items[0] != "GWB") std::copy_n(operands[0].begin(), cells, result.begin());
    begin_result(items[0], result);
    std::int64_t by_zero = 0;
    // The operator at m works with the item at m + 1: m = 1 uses operands[1], m = 3 uses
    // operands[2]. A "GWB" item therefore needs its own place in operands too.
    for (std::size_t m = 1; m + 1 < items.size(); m += 2)
        by_zero += apply(items[m], items[m + 1], operands[(m + 1) / 2].data(), result);
    return by_zero;
}

void Convert_Formula(const std::string& file, const std::string& formula, const Vtk_Dataset* dataset) {
    ErrorScope err{kModule, "cmdConvert_Click", Trap::Dialog, "[ConvertFormula] Private Sub cmdConvert_Click()"};
    if (!find_nocase(file)) {
        ui().message_box("Default file does not exist!\n\rPlease browse for a valid file.", MsgButtons::OK,
                         MsgIcon::None, kTitle);
        return;
    }
    if (!dataset) {
        ui().message_box("No data set type chosen!\n\rPlease opt for one.", MsgButtons::OK, MsgIcon::None, kTitle);
        return;
    }
    if (formula == kInitialFormula) {
        ui().message_box("No formula defined!\n\rPlease define calculation.", MsgButtons::OK, MsgIcon::None, kTitle);
        return;
    }
    const std::vector<std::string> items = Read_Formula(formula);
    const std::optional<std::string> fault = Formula_Fault(items);
    if (fault) {
        ui().message_box("The formula cannot be used: " + *fault, MsgButtons::OK, MsgIcon::None, kTitle);
        return;
    }

    core::BusyPointer busy;
    const std::array<std::int32_t, 3> counts = Model_Result_Counts();
    // The first operand's block becomes the result; each later operator is applied as soon as its
    // block is read (left to right, as the formula is evaluated), so one block is held besides it.
    VbArray<float, 3> result;
    bool begun = false;
    // A name here means a key was not found; if it stays empty while read is false, the reading
    // stopped for another reason.
    std::string missing;
    bool read = false;
    std::int64_t by_zero = 0;
    err.step([&] {
        hooks().show_progress_window("", 0, Forward_Reader::Bar_Maximum);
        Forward_Reader in(file);
        // Used only when "GWB" comes first and there is no block to take the shape from. Negative
        // counts are held at 0 here and raise their error after the reading.
        const VbBounds b1{1, std::max(counts[0], 0)}, b2{1, std::max(counts[1], 0)}, b3{1, std::max(counts[2], 0)};
        for (std::size_t n = 0; n < items.size(); n += 2) {
            if (items[n] != "GWB") {
                in.caption("Reading " + items[n] + ", patience ...");
                const std::string key = Operand_Key(items[n]);
                // The search only goes forward, so a block that lies before the previous operand
                // is not found. Returning here leaves read false, and nothing is written.
                if (!in.find("# " + key)) {
                    missing = items[n];
                    return;
                }
                if (!ReadGrossArray(counts[0], counts[1], counts[2], in.stream(), "# " + key)) return;
            }
            if (n == 0) {
                if (items[0] == "GWB")
                    result.redim(b1, b2, b3);
                else
                    result = std::move(NLO_Array);
                continue;
            }
            // Put off until a second operand is at hand. Until then the result is still the
            // unchanged first block, which can be handed back to NLO_Array if the reading stops.
            if (!begun) begin_result(items[0], result.all());
            begun = true;
            // For "TEMP * CONC1 / PRES", n = 2 applies "*" with CONC1 and n = 4 applies "/" with
            // PRES.
            by_zero += apply(items[n - 1], items[n], NLO_Array.data(), result.all());
        }
        in.caption("Calculating values, patience ...");
        in.step();
        read = true;
    });
    // Short of a block, NLO_Array keeps the last block read.
    if (!read && !begun && result.dimensioned() && !NLO_Array.dimensioned() && items[0] != "GWB")
        NLO_Array = std::move(result);
    if (read) {
        err.step([&] {
            // A formula of one operand never reaches the operator step, so its start is made here;
            // "GEOLOGY3" alone gives the mask of zone 3.
            if (!begun) begin_result(items[0], result.all());
            NLO_Array = std::move(result);
            if (counts[0] < 0 || counts[1] < 0 || counts[2] < 0)
                NLO_Array.redim({1, counts[0]}, {1, counts[1]}, {1, counts[2]}); // raises 9
            Vtk_Options options;
            options.Dataset = *dataset;
            options.Formula = true;
            Write_VTK(file, "Calc", options);
        });
    }
    // Closed before the message boxes below are shown.
    err.step([&] { hooks().hide_progress_window(); });
    if (!missing.empty()) {
        ui().message_box("The block of " + missing + " is not found in " + file +
                             ".\n\rOperands are read in the order of their blocks in the file; nothing is written.",
                         MsgButtons::OK, MsgIcon::None, kTitle);
        return;
    }
    if (read && by_zero > 0)
        ui().message_box("The formula divided by zero in " + std::to_string(by_zero) +
                             " cells; they hold 0.",
                         MsgButtons::OK, MsgIcon::None, kTitle);
}

} // namespace qx::results
