/*
 * Checks that an unset hook throws a logic_error naming itself and a set one receives its
 * argument.
 */
#include "core/services/hooks.h"

#include <gtest/gtest.h>

namespace {

TEST(Hooks, AnUnfilledHookFailsLoudlyWithItsName) {
    qx::reset_hooks();
    try {
        qx::hooks().Call_Help(85);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("Call_Help"), std::string::npos);
    }
    int seen = 0;
    qx::hooks().Call_Help = [&](int context) { seen = context; };
    qx::hooks().Call_Help(85);
    EXPECT_EQ(seen, 85);
    // The lambda refers to the local seen, so it must not outlive this test.
    qx::reset_hooks();
    EXPECT_FALSE(qx::hooks().Call_Help);
}

} // namespace
