/*
 * Pins down an array whose bounds are chosen at run time, each dimension given as a {lower, upper}
 * pair. Accesses that must fail run inside a lambda passed to error_of, which turns the raised
 * error into a number; 9 is Visual Basic's "Subscript out of range". The cases go from an
 * undimensioned array through bounds checks, redimensioning and memory layout to copies and moves.
 */
#include "common/test_support.h"
#include "platform/vb_array.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

using qx::VbArray;

// Runs `f` and returns the run-time error number it raised, 0 when none.
using qx::test::error_of;

TEST(VbArray, UndimensionedRaises9OnEveryAccess) {
    VbArray<float, 1> a1;
    VbArray<float, 3> a3;
    EXPECT_TRUE(a1.empty());
    EXPECT_FALSE(a1.dimensioned());
    EXPECT_EQ(a1.size(), 0u);
    EXPECT_EQ(error_of([&] { a1(0); }), 9);
    EXPECT_EQ(error_of([&] { a1.lbound(1); }), 9);
    EXPECT_EQ(error_of([&] { a1.ubound(1); }), 9);
    EXPECT_EQ(error_of([&] { a3(0, 0, 0); }), 9);
    EXPECT_EQ(error_of([&] { a3.layer(0); }), 9);
}

TEST(VbArray, IndexOutsideAnyBoundRaises9) {
    VbArray<std::int16_t, 2> s({1, 15}, {1, 15});
    EXPECT_EQ(s.size(), 225u);
    EXPECT_EQ(s.lbound(1), 1);
    EXPECT_EQ(s.ubound(2), 15);
    EXPECT_EQ(error_of([&] { s.lbound(0); }), 9);
    EXPECT_EQ(error_of([&] { s.ubound(3); }), 9);
    s(1, 1) = 1;
    s(15, 15) = 2;
    EXPECT_EQ(s(1, 1) + s(15, 15), 3);

    const std::pair<int, int> bad2[] = {{0, 1}, {16, 1}, {1, 0}, {1, 16}, {-1, -1}};
    for (auto [i, j] : bad2)
        EXPECT_EQ(error_of([&] { s(i, j); }), 9) << i << "," << j;

    VbArray<float, 3> g({0, 4}, {0, 3}, {1, 2});
    g(4, 3, 2) = 1.0f;
    // Each triple breaks exactly one bound, so no dimension's check can hide behind another's. In
    // {0, 0, 0} it is the third index that fails, as that dimension starts at 1.
    const int bad3[][3] = {{5, 0, 1}, {-1, 0, 1}, {0, 4, 1}, {0, -1, 1}, {0, 0, 0}, {0, 0, 3}};
    for (auto& b : bad3)
        EXPECT_EQ(error_of([&] { g(b[0], b[1], b[2]); }), 9) << b[0] << b[1] << b[2];

    // The const reference keeps the temporary alive to the end of the test and selects the const
    // form of the index operator.
    const VbArray<int, 1>& c = VbArray<int, 1>({-2, 2});
    EXPECT_EQ(c(-2), 0);
    EXPECT_EQ(error_of([&] { c(-3); }), 9);
    EXPECT_EQ(error_of([&] { c(3); }), 9);
}

TEST(VbArray, EmptyDimensionOnlyForOneBelowLowerBound) {
    VbArray<int, 1> a({1, 0});
    EXPECT_TRUE(a.dimensioned());
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.lbound(), 1);
    EXPECT_EQ(a.ubound(), 0);
    EXPECT_EQ(error_of([&] { a(1); }), 9);
    EXPECT_EQ(error_of([&] { a(0); }), 9);

    VbArray<int, 2> b({0, 3}, {0, 3});
    b(1, 1) = 5;
    // An upper bound one below the lower, as in {1, 0} above, gives an empty dimension; {5, 3} and
    // {1, -1} lie two below and are refused.
    EXPECT_EQ(error_of([&] { b.redim({0, 3}, {5, 3}); }), 9);
    EXPECT_EQ(error_of([&] { b.redim({1, -1}, {0, 3}); }), 9);
    EXPECT_EQ(b(1, 1), 5) << "a refused redim leaves the array as it was";
}

TEST(VbArray, RedimClearsAndPreserveKeepsOverlap) {
    VbArray<int, 2> a({0, 3}, {0, 2});
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 3; ++i)
            a(i, j) = 10 * i + j + 1;

    VbArray<int, 2> p = a;
    p.redim_preserve({1, 5}, {-1, 1});
    for (int j = -1; j <= 1; ++j)
        for (int i = 1; i <= 5; ++i) {
            // Old and new bounds overlap in i 1 to 3 and j 0 to 1: p(3, 1) stays 32, while p(4, 0)
            // and p(1, -1) are new and 0. The + 1 in the fill keeps a preserved element from being
            // 0 itself.
            const bool kept = i <= 3 && j >= 0;
            EXPECT_EQ(p(i, j), kept ? 10 * i + j + 1 : 0) << i << "," << j;
        }

    VbArray<std::string, 3> s({0, 1}, {0, 1}, {1, 2});
    s(1, 1, 2) = "x";
    s.redim_preserve({0, 1}, {0, 1}, {1, 3});
    EXPECT_EQ(s(1, 1, 2), "x");
    EXPECT_EQ(s(1, 1, 3), "");

    VbArray<int, 1> u;
    u.redim_preserve({0, 2});
    EXPECT_EQ(u.size(), 3u);

    a.redim({0, 3}, {0, 2});
    for (int v : a.all())
        EXPECT_EQ(v, 0);
}

TEST(VbArray, FirstIndexFastestAndLayerIsContiguous) {
    VbArray<float, 3> g({0, 2}, {0, 1}, {1, 3});
    // With extents 3, 2 and 3 the steps between neighbours are 1, 3 and 3 * 2 = 6 elements.
    EXPECT_EQ(&g(1, 0, 1), &g(0, 0, 1) + 1);
    EXPECT_EQ(&g(0, 1, 1), &g(0, 0, 1) + 3);
    EXPECT_EQ(&g(0, 0, 2), &g(0, 0, 1) + 6);

    auto layer = g.layer(2);
    EXPECT_EQ(layer.size(), 6u);
    EXPECT_EQ(layer.data(), &g(0, 0, 2));
    // Offset 5 is 2 + 1 * 3, the last element of layer 2.
    layer[5] = 7.5f;
    EXPECT_EQ(g(2, 1, 2), 7.5f);
    EXPECT_EQ(error_of([&] { g.layer(0); }), 9);
    EXPECT_EQ(error_of([&] { g.layer(4); }), 9);
    EXPECT_EQ(g.all().size(), 18u);
    EXPECT_EQ(g.data(), &g(0, 0, 1));
}

TEST(VbArray, CopyMoveFillAndEquality) {
    VbArray<int, 2> a({1, 2}, {1, 2});
    a.fill(4);
    VbArray<int, 2> b = a;
    EXPECT_EQ(a, b);
    b(2, 2) = 5;
    EXPECT_NE(a, b);
    EXPECT_EQ(a(2, 2), 4);

    EXPECT_NE((VbArray<int, 1>({0, 1})), (VbArray<int, 1>({1, 2}))) << "same values, other bounds";
    EXPECT_NE((VbArray<int, 1>()), (VbArray<int, 1>({1, 0}))) << "undimensioned is not 1 To 0";

    VbArray<int, 2> m = std::move(b);
    EXPECT_EQ(m(2, 2), 5);
    EXPECT_FALSE(b.dimensioned());
    EXPECT_EQ(error_of([&] { b(1, 1); }), 9);
}

} // namespace
