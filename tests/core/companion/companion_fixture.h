/*
 * Gives each test a temporary folder and a freshly reset global state whose model paths point at
 * model.qx1 in that folder. The helpers take file names relative to it.
 */
#pragma once
// A model folder for the companion-file tests, with byte helpers.

#include "common/test_support.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/runtime_error.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace qx::test {

class CompanionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        core::reset_state();
        core::Set_Model_Paths((dir.path() / "model.qx1").string());
    }
    // The state outlives the fixture, so this keeps one test's paths and grid from reaching the
    // next.
    void TearDown() override { core::reset_state(); }

    std::filesystem::path file(const std::string& name) const { return dir.path() / name; }
    std::string bytes(const std::string& name) const { return read_bytes(file(name)); }
    void put(const std::string& name, const std::string& content) const { write_bytes(file(name), content); }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

    template <class T> static T at(const std::string& b, std::size_t offset) {
        T v{};
        // A value that does not fit wholly in the bytes reads as zero: 4 bytes at offset 6 of 8
        // would end at 10, so nothing is copied.
        if (offset + sizeof(T) <= b.size()) std::memcpy(&v, b.data() + offset, sizeof(T));
        return v;
    }

    TempDir dir;
};

} // namespace qx::test
