// The boundary arrays' row summaries under every kind of write.

#include "common/boundary_summary.h"
#include "core/state/boundary_codes.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using qx::VbArray;
using qx::core::BoundaryCodes;
using qx::test::summary_right;
using Kind = BoundaryCodes::Kind;

TEST(BoundaryCodes, EveryWriteKeepsTheRowSummariesRight) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BoundaryCodes codes;
    codes.redim({0, 5}, {0, 3});
    EXPECT_EQ(codes.count(Kind::Zero, 1), 6); // every value starts at 0
    struct Step {
        std::string what;
        std::function<void()> write;
    };
    const std::vector<Step> steps = {
        {"entries", [&] {
             codes(1, 1) = -1;
             codes(2, 1) = -0.0f; // counts as 0
             codes(3, 2) = nan;   // neither 0 nor below 0
             codes(3, 2) = 5;
             codes(4, 3) = codes(1, 1); // one entry copied to another
         }},
        {"a row", [&] {
             const std::vector<float> row = {1, -2, 0, nan};
             codes.write_row(2, 1, row);
         }},
        {"a filled array", [&] { codes.fill(1); }},
        {"an array assigned", [&] {
             VbArray<float, 2> a({0, 2}, {1, 2});
             a(0, 1) = -3;
             codes = a;
         }},
        {"a copy", [&] {
             BoundaryCodes other = codes;
             other(1, 2) = -4;
             codes = other;
             codes(1, 2) = 0;
         }},
        {"redimmed", [&] { codes.redim({1, 3}, {1, 1}); }},
    };
    for (const Step& step : steps) {
        step.write();
        EXPECT_TRUE(summary_right(codes)) << step.what;
    }
    // A row that the bounds lack has no marked cells; an index outside them raises 9 unchanged.
    EXPECT_EQ(codes.count(Kind::Zero, 9), 0);
    EXPECT_THROW(codes(4, 1) = 0, qx::RuntimeError);
    EXPECT_THROW(codes.write_row(1, 3, std::vector<float>{0, 0}), qx::RuntimeError);
    EXPECT_TRUE(summary_right(codes));
}

TEST(BoundaryCodes, CountsBetweenColumnsFromEitherSide) {
    BoundaryCodes codes;
    codes.redim({0, 9}, {1, 1});
    codes.fill(1);
    for (int i : {0, 2, 3, 8, 9})
        codes(i, 1) = 0;
    codes(5, 1) = -1;
    struct Case {
        int c1, c2, zeros, negatives;
    };
    // Narrow ranges are counted inside, wide ones by the summary less the columns outside.
    const Case cases[] = {{1, 8, 3, 1}, {0, 9, 5, 1}, {2, 3, 2, 0}, {4, 7, 0, 1}, {5, 4, 0, 0}, {9, 9, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(codes.count_between(Kind::Zero, 1, c.c1, c.c2), c.zeros) << c.c1 << ".." << c.c2;
        EXPECT_EQ(codes.count_between(Kind::Negative, 1, c.c1, c.c2), c.negatives) << c.c1 << ".." << c.c2;
    }
}

} // namespace
