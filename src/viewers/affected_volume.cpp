/*
 * Splits the cells of a field at the midpoint of its value range and sums the cell volumes on
 * either side. Thicknesses come from the layer file and are passed in as a vector, while column
 * and row widths are taken from the open model's state, so field, thicknesses and model must
 * describe the same grid. The result file is consulted separately, to find which concentration
 * block a caller should read as the field.
 */
#include "viewers/affected_volume.h"

#include "core/formats/keyword_syntax.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_stream.h"
#include "results/read_nlo.h"
#include "results/result_store.h"

namespace qx::viewers {

std::vector<float> Read_Layer_Thicknesses(const std::string& layer_file, int nlay) {
    TextStream in{layer_file};
    // Slot 0 is kept so that layer numbers index directly. A negative count gives just that slot,
    // and neither loop below then runs.
    std::vector<float> t(static_cast<std::size_t>(std::max(nlay, 0)) + 1, 0.0f);
    // Runs nlay + 1 times, so with three layers four lines are passed over. From there on the
    // reading goes by token, so thicknesses may share a line or be spread over several.
    for (int line = 0; line <= nlay; ++line)
        in.line_input();
    for (int k = 1; k <= nlay; ++k) {
        const std::string_view token = in.next_token(core::Keyword_Delimiters());
        if (token.empty())
            raise(62, "Input past end of file: " + layer_file + " ends before the thickness of layer " +
                          std::to_string(k) + ".");
        t[static_cast<std::size_t>(k)] = read_single(token);
    }
    return t;
}

namespace {

// The number on the line after `key`, read from the start of the file; 0 without the key.
std::int32_t count_of(const std::string& file, std::string_view key) {
    TextStream in{file};
    // Through this 0 a file without "# ANZSUBS" ends up with an empty tracer key instead of an
    // error.
    if (!results::Find_Key_Line(in, key)) return 0;
    return to_int32(read_number(results::InputNumber(in)));
}

} // namespace

std::string First_Tracer_Key(const std::string& result_file) {
    const std::int32_t substances = count_of(result_file, "# ANZSUBS");
    const std::int32_t components = count_of(result_file, "# ANZCHEM");
    // With 5 substances and 3 components the tracer is number 4; with 3 and 3 there is none.
    if (components < 0 || substances <= components) return {};
    return results::Conc_Key(components + 1);
}

Affected_Volume Measure_Affected_Volume(const VbArray<float, 3>& values,
                                        const std::vector<float>& thickness) {
    const auto& s = core::state();
    const bool horizontal = core::Data_Status(2, 5) == 0;
    const std::int32_t ni = values.ubound(1), nj = values.ubound(2), nk = values.ubound(3);
    // Seeded from a cell and not from zero, so that a field lying wholly above or below zero keeps
    // its own range. The field needs at least one cell on each axis.
    float smallest = values(1, 1, 1), largest = values(1, 1, 1);
    for (std::int32_t k = 1; k <= nk; ++k)
        for (std::int32_t j = 1; j <= nj; ++j)
            for (std::int32_t i = 1; i <= ni; ++i) {
                const float v = values(i, j, k);
                if (v > largest) largest = v;
                if (v < smallest) smallest = v;
            }
    // The vector's own indexing does not check its range, and index 0 would silently give a zero
    // thickness.
    const auto layer = [&](std::int32_t n) {
        if (n < 1 || static_cast<std::size_t>(n) >= thickness.size())
            raise(9, "Subscript out of range: no thickness of layer " + std::to_string(n) + ".");
        return thickness[static_cast<std::size_t>(n)];
    };
    // Values 2, 3 and 10 give 6, so only the 10 counts above. In a uniform field the threshold
    // equals every value and the whole volume falls below.
    const float threshold = (largest + smallest) / 2;
    Affected_Volume v;
    for (std::int32_t k = 1; k <= nk; ++k)
        for (std::int32_t j = 1; j <= nj; ++j) {
            // Second axis from its end: rows on horizontal grids, sections on the others.
            const std::int32_t second = nj - j + 1;
            // With nj = 4, j = 1 means second = 4: a horizontal grid pairs DELC(4) with the
            // thickness of layer k, the others pair DELC(k) with the thickness of layer 4.
            const float width = horizontal ? s.DELC(second) : s.DELC(k);
            const float height = horizontal ? layer(k) : layer(second);
            for (std::int32_t i = 1; i <= ni; ++i) {
                const float volume = s.DELR(i) * width * height;
                if (values(i, j, k) > threshold)
                    v.above = v.above + volume;
                else
                    v.below = v.below + volume;
            }
        }
    return v;
}

std::string Affected_Volume_Text(const Affected_Volume& v) {
    return "Volume of values above mean: " + short_text(v.above) +
           " m^3\n\rVolume of values below mean: " + short_text(v.below) + " m^3";
}

} // namespace qx::viewers
