/*
 * Fills a three-dimensional array from the number tokens behind a key line, moving forward through
 * an open text stream. It works in three stages, each under the error dialog: create the array,
 * find the key, read the values. Leaving at any stage returns nothing, while continuing after a
 * bad value resumes the fill at the next position.
 */
#include "viewers/read_array_from_nlo.h"

#include "core/formats/keyword_syntax.h"
#include "platform/error_scope.h"
#include "platform/runtime_error.h"
#include "results/read_nlo.h"

#include <cmath>
#include <limits>

namespace qx::viewers {

std::optional<VbArray<float, 3>> Read_Array_From_NLO(TextStream& FN, const std::string& sKey, std::int16_t ni,
                                                     std::int16_t nj, std::int16_t nk,
                                                     const std::function<void()>& step) {
    ErrorScope err{"WellLogs", "Read_Array_From_NLO", Trap::Dialog,
                   "[WellLogs] Function Read_Array_From_NLO(FN As Integer, sKey As String, ni As Integer, "
                   "nj As Integer, nk As Integer) As Single()"};
    // The work is done in the shared NLO_Array, which keeps the values after the call; the caller
    // gets a copy.
    auto& a = results::NLO_Array;
    err.step([&] {
        if (ni < 1 || nj < 1 || nk < 1) raise(9, "array bounds " + std::to_string(ni) + " x " + std::to_string(nj) +
                                                     " x " + std::to_string(nk));
        a = VbArray<float, 3>{{1, ni}, {1, nj}, {1, nk}};
    });
    if (err.left()) return std::nullopt;

    // Key search: whole lines from the position on; the key line itself is consumed.
    err.step([&] {
        while (!FN.eof()) {
            const std::string line = FN.line_input();
            if (line.compare(0, sKey.size(), sKey) == 0) return;
        }
    });
    if (err.left()) return std::nullopt;

    const auto& delimiters = core::Keyword_Delimiters();
    // The repeat state and the three indices live outside the step, so a failure in the middle of
    // the fill does not lose the place.
    std::int64_t repeat = 0;
    float last = 0;
    int i = 1, j = nj, k = nk;
    while (k >= 1 && !err.left()) {
        err.step([&] {
            // The loops have no start values so that they can be re-entered anywhere; each inner
            // index is reset when the next outer one advances.
            for (; k >= 1; --k, j = nj) {
                for (; j >= 1; --j, i = 1) {
                    for (; i <= ni; ++i) {
                        if (step) step();
                        if (repeat == 0) {
                            const std::string_view token = FN.next_token(delimiters);
                            if (token.empty())
                                raise(62, "Input past end of file: " + FN.name() + ", key \"" + sKey + "\"");
                            const core::Keyword_Token t = core::Split_Keyword_Token(token);
                            const double v = core::Keyword_Value(t.value);
                            // Compared as a double before narrowing, since a value beyond the
                            // single range can't be converted meaningfully. The repeat count is
                            // still 0 at this point, so after a continued failure the next
                            // position reads a new token.
                            if (std::abs(v) > std::numeric_limits<float>::max())
                                raise(6, FN.name() + ", line " + std::to_string(FN.token_line()));
                            last = static_cast<float>(v);
                            repeat = t.count;
                        }
                        a(i, j, k) = last;
                        --repeat;
                    }
                }
            }
        });
        // A continued failure goes on with the next position.
        if (k >= 1 && !err.left()) {
            // Moves on by one in the order of the loops. With ni = 2 and nj = 3, a failure at (2,
            // 1, k) resumes at (1, 3, k - 1).
            if (++i > ni) {
                i = 1;
                if (--j < 1) {
                    j = nj;
                    --k;
                }
            }
        }
    }
    if (err.left()) return std::nullopt;
    return a;
}

} // namespace qx::viewers
