/*
 * Computes the heat carried by the flow along the temperature gradient, cell by cell, from
 * cell-centre temperatures and face velocities. Calculate_ugradT first checks the four inputs
 * against the counts of the result, then takes the cell widths from the model state in the order
 * of the values, and sums the three directions. The finished field goes to the caller's array and
 * then to the shared NLO_Array, replacing the field held there.
 */
#include "results/ugradt.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/runtime_error.h"
#include "results/read_nlo.h"

#include <array>
#include <cmath>
#include <vector>

namespace qx::results {

namespace {

// The lower bounds must be 1 as well as the extents right, because the loops of Calculate_ugradT
// index the arrays directly from 1.
void check_shape(const VbArray<float, 3>& a, const std::array<std::int32_t, 3>& n) {
    if (!a.dimensioned() || a.empty()) raise(9);
    for (int d = 0; d < 3; ++d)
        if (a.lbound(d + 1) != 1 || a.ubound(d + 1) != n[d]) raise(9);
}

// Widths along each index, 1-based (entry 0 unused).
std::array<std::vector<float>, 3> widths() {
    const auto& s = core::state();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW, nlay = s.Model_Header.NLAY;
    const bool horizontal = core::Data_Status(2, 5) == 0;
    auto layer = [&](int k) { return s.Layer_Real_Array(k - 1); };
    std::array<std::vector<float>, 3> w;
    w[0].assign(static_cast<std::size_t>(ncol) + 1, 0.0f);
    for (int i = 1; i <= ncol; ++i)
        w[0][i] = s.DELR(i);
    std::vector<float> rows(static_cast<std::size_t>(nrow) + 1, 0.0f);
    // The values run against the model's row numbers: with 3 rows, rows[1] is DELC(3) and rows[3]
    // is DELC(1).
    for (int j = 1; j <= nrow; ++j)
        rows[j] = s.DELC(nrow - j + 1);
    std::vector<float> layers(static_cast<std::size_t>(nlay) + 1, 0.0f);
    for (int k = 1; k <= nlay; ++k)
        layers[k] = horizontal ? layer(nlay - k + 1) : layer(k);
    if (horizontal) {
        w[1] = std::move(rows);
        w[2] = std::move(layers);
    } else {
        w[1] = std::move(layers);
        w[2] = std::move(rows);
    }
    return w;
}

} // namespace

std::int64_t Calculate_ugradT(const VbArray<float, 3>& fTemp, const VbArray<float, 3>& fVX,
                              const VbArray<float, 3>& fVY, const VbArray<float, 3>& fVZ,
                              VbArray<float, 3>& fUGradT) {
    const std::array<std::int32_t, 3> n = Model_Result_Counts();
    for (const VbArray<float, 3>* a : {&fTemp, &fVX, &fVY, &fVZ})
        check_shape(*a, n);
    const std::array<std::vector<float>, 3> w = widths();
    const int ni = n[0], nj = n[1], nk = n[2];
    // The output must not be one of the inputs: it gets its new bounds here, before they are read.
    fUGradT.redim({0, ni}, {0, nj}, {0, nk});
    std::int64_t not_formed = 0;
    const VbArray<float, 3>& T = fTemp;
    // The face term between cells a (lower) and b (upper) along one direction.
    auto term = [](float v, float t_lower, float t_upper, float w_lower, float w_upper) {
        // Widths 2 and 4 put the centres 3 apart; temperatures 10 and 16 then give a gradient of
        // 2, and a velocity of 0.5 makes the term 1.
        const float gradient = (t_upper - t_lower) / (w_upper / 2 + w_lower / 2);
        const float product = v * gradient;
        return product;
    };
    for (int k = 1; k <= nk; ++k) {
        for (int j = 1; j <= nj; ++j) {
            for (int i = 1; i <= ni; ++i) {
                const float t = T(i, j, k);
                float lower = 0, upper = 0;
                // Velocity i - 1 belongs to the face between cells i - 1 and i, velocity i to the
                // face after cell i, so the last velocity along a direction is not read.
                if (i > 1) lower = term(fVX(i - 1, j, k), T(i - 1, j, k), t, w[0][i - 1], w[0][i]);
                if (i < ni) upper = term(fVX(i, j, k), t, T(i + 1, j, k), w[0][i], w[0][i + 1]);
                // An inner cell has two faces to average, an end cell one. A direction of one cell
                // has none and divides 0 by 1.
                const float cx = (i == 1 || i == ni) ? 1.0f : 2.0f;
                const float along_i = (lower + upper) / cx;
                lower = upper = 0;
                if (j > 1) lower = term(fVY(i, j - 1, k), T(i, j - 1, k), t, w[1][j - 1], w[1][j]);
                if (j < nj) upper = term(fVY(i, j, k), t, T(i, j + 1, k), w[1][j], w[1][j + 1]);
                const float cy = (j == 1 || j == nj) ? 1.0f : 2.0f;
                const float along_j = (lower + upper) / cy;
                lower = upper = 0;
                if (k > 1) lower = term(fVZ(i, j, k - 1), T(i, j, k - 1), t, w[2][k - 1], w[2][k]);
                if (k < nk) upper = term(fVZ(i, j, k), t, T(i, j, k + 1), w[2][k], w[2][k + 1]);
                const float cz = (k == 1 || k == nk) ? 1.0f : 2.0f;
                const float along_k = (lower + upper) / cz;
                float value = along_i + along_j + along_k;
                // One direction that cannot be formed discards the sum of the whole cell, which
                // still counts once.
                if (!std::isfinite(value)) {
                    value = 0;
                    ++not_formed;
                }
                fUGradT(i, j, k) = value;
            }
        }
    }
    // The copy starts at 1 because Write_VTK compares extents with the grid's counts: bounds 0 to
    // ni would be one entry too many.
    NLO_Array.redim({1, ni}, {1, nj}, {1, nk});
    for (int k = 1; k <= nk; ++k)
        for (int j = 1; j <= nj; ++j)
            for (int i = 1; i <= ni; ++i)
                NLO_Array(i, j, k) = fUGradT(i, j, k);
    return not_formed;
}

} // namespace qx::results
