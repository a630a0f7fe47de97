/*
 * Gives each test a clean slate: the global state, hooks and error reporters are reset before and
 * after it, and in between the model paths point into the fixture's own folder. Tests then read
 * the dataset files there as raw bytes and pick numbers out by offset.
 */
#pragma once
// A model folder with a small grid for the dataset-file tests, and byte helpers for its files.

#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/runtime_error.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace qx::test {

class DatasetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        core::reset_state();
        reset_hooks();
        reset_error_reporters();
        core::Set_Model_Paths((dir.path() / "model.qx1").string());
        core::Init_File_Extensions();
        // Set after the reset because the grid lives in the global state.
        grid(3, 2, 2);
    }
    void TearDown() override {
        core::reset_state();
        reset_hooks();
        reset_error_reporters();
    }

    static void grid(std::int16_t ncol, std::int16_t nrow, std::int16_t nlay) {
        auto& h = core::state().Model_Header;
        h.NCOL = ncol;
        h.NROW = nrow;
        h.NLAY = nlay;
    }

    std::filesystem::path file(const std::string& name) const { return dir.path() / name; }
    std::string bytes(const std::string& name) const { return read_bytes(file(name)); }

    // Offsets count bytes from 0, so 18 reads bytes 18 and 19. Past the end it gives 0, just like
    // a stored 0.
    static std::int16_t i16_at(const std::string& b, std::size_t at) {
        std::int16_t v = 0;
        if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
        return v;
    }
    static float f32_at(const std::string& b, std::size_t at) {
        float v = 0;
        if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    // Grows a short string with zero bytes first: offset 18 in an empty one leaves 20 bytes.
    static void put_i16(std::string& b, std::size_t at, std::int16_t v) {
        if (b.size() < at + 2) b.resize(at + 2, '\0');
        std::memcpy(b.data() + at, &v, 2);
    }

    TempDir dir;
};

} // namespace qx::test
