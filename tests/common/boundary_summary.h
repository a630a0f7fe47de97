/*
 * Recounts zeros and negatives row by row and stops at the first row whose stored counts differ,
 * giving gtest a failure text with both pairs of counts.
 */
#pragma once
// Checks that the row summaries of a boundary array agree with its values, counted afresh.

#include "core/state/boundary_codes.h"

#include <gtest/gtest.h>

namespace qx::test {

inline testing::AssertionResult summary_right(const core::BoundaryCodes& codes) {
    using Kind = core::BoundaryCodes::Kind;
    // An array not yet dimensioned has no rows to compare, so it passes.
    if (!codes.dimensioned()) return testing::AssertionSuccess();
    for (int j = codes.lbound(2); j <= codes.ubound(2); ++j) {
        // The second index is the row; both counters restart for each one.
        int zeros = 0, negatives = 0;
        for (int i = codes.lbound(1); i <= codes.ubound(1); ++i) {
            // Each comparison adds 1 or 0, and values above 0 enter neither count: 0, -1, 2, 0
            // gives 2 zeros and 1 negative.
            zeros += codes(i, j) == 0;
            negatives += codes(i, j) < 0;
        }
        if (codes.count(Kind::Zero, j) != zeros || codes.count(Kind::Negative, j) != negatives)
            return testing::AssertionFailure()
                   << "row " << j << ": summary " << codes.count(Kind::Zero, j) << " zeros, "
                   << codes.count(Kind::Negative, j) << " below 0; values " << zeros << " zeros, " << negatives
                   << " below 0";
    }
    return testing::AssertionSuccess();
}

} // namespace qx::test
