/*
 * Reads one field of a result file into a three-dimensional array and counts its values into
 * classes. The reader checks the file's grid, moves a fresh stream to the parameter's key line,
 * then takes tokens from that same stream until every cell is filled, so nothing else may read
 * from it in between. Reading runs in error-scope steps whose progress is held outside them; the
 * counting afterwards works on the finished array alone and raises its errors directly to the
 * caller.
 */
#include "viewers/histogram_field.h"

#include "core/formats/keyword_syntax.h"
#include "platform/error_scope.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "results/read_nlo.h"

#include <cmath>
#include <limits>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "Histogram";

// A value stored in a cell of the field: beyond the single range raises 6.
float cell_value(double v, const TextStream& in) {
    // Tested before the cast, since converting a double beyond the single range is undefined in
    // C++.
    if (std::abs(v) > std::numeric_limits<float>::max())
        raise(6, "Overflow: " + in.name() + ", line " + std::to_string(in.token_line()));
    return static_cast<float>(v);
}

} // namespace

bool Per_Day(std::string_view shown_text) {
    return shown_text == "VX" || shown_text == "VY" || shown_text == "VZ";
}

bool JumpToPos(TextStream& in, std::string_view sSearchWord) {
    ErrorScope err{kModule, "JumpToPos", Trap::Dialog,
                   "[Histogram] Public Function JumpToPos(sSearchWord As String) As Boolean"};
    // The length is taken from the trimmed line but the text is compared from the line's first
    // character. For "# POR", the line "# POR  " matches, "# POROUS" fails on length, and " # POR"
    // has the right length but begins with a blank. A blank line has length 0.
    const auto matches = [&](std::string_view line) {
        const std::size_t first = line.find_first_not_of(' ');
        const std::size_t trimmed =
            first == std::string_view::npos ? 0 : line.find_last_not_of(' ') - first + 1;
        return trimmed == sSearchWord.size() && line.substr(0, sSearchWord.size()) == sSearchWord;
    };
    bool found = false;
    err.step([&] {
        while (!in.eof()) {
            if (matches(in.line_input())) {
                found = true;
                return;
            }
        }
    });
    return found;
}

bool LookForString(TextStream& in, const std::string& sSearchWord) {
    ErrorScope err{kModule, "LookForString", Trap::Dialog,
                   "[Histogram] Public Sub LookForString(sSearchWord As String)"};
    // The search only moves forward, so a key line lying before the stream's position is reported
    // as not found.
    if (JumpToPos(in, sSearchWord)) return true;
    err.step([&] {
        ui().message_box("Error in output file structure: Can't find " + sSearchWord, MsgButtons::OK,
                         MsgIcon::Exclamation);
    });
    return false;
}

std::optional<VbArray<float, 3>>
Get_Matrix_from_NLO(const std::string& Result_File, std::int16_t Parameter_Index, std::string_view shown_text,
                    std::int16_t ncol, std::int16_t nrow, std::int16_t nlay, const Field_Progress& progress) {
    ErrorScope err{kModule, "Get_Matrix_from_NLO", Trap::Dialog,
                   "[Histogram] Public Sub Get_Matrix_from_NLO()"};
    VbArray<float, 3> field;
    std::optional<TextStream> in;
    // Set as the last act of the step, so it tells a completed opening from one given up after an
    // error.
    bool ready = false;
    err.step([&] {
        if (ncol < 1 || nrow < 1 || nlay < 1)
            raise(9, "grid " + std::to_string(ncol) + " x " + std::to_string(nrow) + " x " +
                         std::to_string(nlay));
        // A file of another grid would spread its values over the wrong cells and counts.
        results::Check_Result_Grid(Result_File, results::Read_Result_Grid(Result_File),
                                   results::Model_Result_Counts());
        field.redim({1, ncol}, {1, nrow}, {1, nlay});
        in.emplace(Result_File);
        ready = true;
    });
    if (!ready) return std::nullopt;

    std::string key;
    // For an index outside the list the key stays empty and no search is made, leaving the stream
    // at the start of the file.
    if (Parameter_Index >= 0 && Parameter_Index < static_cast<int>(Histogram_Parameters.size())) {
        key = Histogram_Parameters[static_cast<std::size_t>(Parameter_Index)].key;
        if (!LookForString(*in, key)) return std::nullopt;
    }

    const bool per_day = Per_Day(shown_text);
    // Widened before multiplying: 1000 x 1000 x 3000 cells already exceed a 32-bit integer.
    const std::int64_t cells = std::int64_t{ncol} * nrow * nlay;
    if (progress.prepare) progress.prepare("Count Parameter Frequency", cells);

    // The read goes on where a retried failure stopped.
    std::int64_t repeat = 0;
    float repeat_value = 0;
    int k = nlay;
    std::size_t at = 0; // the next cell of layer k, rows from 1 up, columns fastest
    bool done = false;
    err.step([&] {
        const ByteSet& delimiters = core::Keyword_Delimiters();
        // The cell index is reset when moving to the next layer and not on entering one; otherwise
        // a repeated step would begin the current layer again.
        for (; k >= 1; --k, at = 0) {
            const std::span<float> layer = field.layer(k);
            for (; at < layer.size(); ++at) {
                if (progress.step) progress.step();
                double v;
                // For "3*2.5" this cell takes 2.5 and repeat drops to 2, which serves the next two
                // cells without reading a token. The counter is not reset between rows or layers,
                // so a run may cross into the next layer.
                if (repeat == 0) {
                    const std::string_view token = in->next_token(delimiters);
                    if (token.empty())
                        raise(62, "Input past end of file: " + in->name() + ", key \"" + key + "\"");
                    if (token.find('*') != std::string_view::npos) {
                        const core::Keyword_Token t = core::Split_Keyword_Token(token);
                        // Kept unscaled, because the factor per day is applied to each cell as it
                        // is stored; scaling here too would apply it twice.
                        repeat_value = cell_value(core::Keyword_Value(t.value), *in);
                        repeat = t.count;
                        v = repeat_value;
                        --repeat;
                    } else {
                        v = core::Keyword_Value(token);
                    }
                } else {
                    v = repeat_value;
                    --repeat;
                }
                // The range is checked again after scaling: 1e34 fits a single, but times 86400 it
                // is 8.64e38 and raises the overflow.
                layer[at] = cell_value(per_day ? v * kSecondsPerDay : v, *in);
            }
        }
        done = true;
    });
    if (!done) return std::nullopt;
    return field;
}

Histogram_Statistics Get_Frequency(const VbArray<float, 3>& field, std::span<const float> Class_Bound,
                                   std::vector<std::int32_t>& Class_Frequency) {
    if (Class_Bound.empty()) raise(9, "The table holds no class.");
    // Without this check the mean and the variance would be divided by zero.
    if (field.size() == 0) raise(9, "No field was read.");
    Class_Frequency.assign(Class_Bound.size(), 0);
    const int top = field.ubound(3), bottom = field.lbound(3);
    const std::size_t classes = Class_Bound.size();
    float sum = 0;
    // Layers are added from the top number down, in the order they were read. A single-precision
    // sum depends on the order of its additions, so another order can change the last digits.
    for (int k = top; k >= bottom; --k)
        for (const float v : field.layer(k)) {
            sum += v;
            // The bounds must ascend for the classes to be meaningful, as the first fit wins. With
            // bounds 1, 2 and 5 a value of 2 goes to the second class; 6 goes to none but still
            // enters the statistics, so the counts may total less than the cells.
            for (std::size_t r = 0; r < classes; ++r)
                if (v <= Class_Bound[r]) {
                    ++Class_Frequency[r];
                    break;
                }
        }
    const double n = static_cast<double>(field.size());
    Histogram_Statistics s;
    // The mean is rounded to single here, and the second pass measures deviations from that
    // rounded value.
    s.Mean_Value = static_cast<float>(sum / n);
    float squares = 0;
    for (int k = top; k >= bottom; --k)
        for (const float v : field.layer(k)) {
            const double d = static_cast<double>(s.Mean_Value) - v;
            squares = static_cast<float>(squares + d * d);
        }
    // Values 1, 2, 3 and 6 have mean 3 and squares 4 + 1 + 0 + 9 = 14, giving variance 3.5 and a
    // deviation of about 1.87.
    s.Variance_Value = static_cast<float>(squares / n);
    s.Std_Deviation = static_cast<float>(std::pow(static_cast<double>(s.Variance_Value), 0.5));
    return s;
}

} // namespace qx::viewers
