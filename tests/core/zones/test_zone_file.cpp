// The binary zone file of a dataset: byte-exact partial saves, the limits, the conversion of old
// files and the zone still being drawn.

#include "common/test_support.h"
#include "common/zone_table.h"
#include "core/arrays/dataset_numbers.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "platform/binary_file.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::write_bytes;

// The blocks start after the 18-byte tag and 2000 bytes of two-byte period entries, which is 1000
// periods. A slot is 2 bytes of node count, 4 of parameter number, 64 for 16 values and 320 for 40
// nodes, so 390. A block is a 20-byte head and 20 slots, so 7820.
constexpr std::size_t kBlocks = 2018, kBlock = 7820, kSlot = 390;

// A file without any saved zones: the tag, then a 0 for each period, which means that the period
// has no group yet.
std::string fresh_file() {
    return std::string("KDWIN5000_ZONEFILE") + std::string(2000, '\0');
}

std::int16_t i16_at(const std::string& b, std::size_t at) {
    return RecordReader(std::string_view(b).substr(at)).i16();
}
float f32_at(const std::string& b, std::size_t at) {
    return RecordReader(std::string_view(b).substr(at)).f32();
}

struct ZoneFile : ::testing::Test, test::ZoneFiles {
    int released = 0; // pointers freed by the worksheet
    void SetUp() override {
        reset_state();
        reset_hooks();
        Init_File_Extensions();
        Set_Model_Paths((dir / "m.qx1").string());
        auto& s = state();
        // The same 7820 bytes as kBlock. Together with the two layers it fixes the file offsets
        // the tests expect, since a group holds one block per layer.
        s.Zone_Block_Size = 20 * 390 + 20;
        s.Model_Header.NLAY = 2;
        s.Edit_Integer_Values = -1;
        s.View_Scale = 1;
        hooks().release_zone_pointer = [this] { ++released; };
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it has to be gone before the fixture is.
        hooks().release_zone_pointer.reset();
        reset_hooks();
        reset_state();
    }
};

// The bytes Save_Zones writes for one zone.
std::string slot_bytes(const core::Zone_Record& z) {
    RecordWriter w;
    w.i16(z.Node_Count);
    w.f32(z.Parameter_No);
    for (int k = 1; k <= 16; ++k)
        w.f32(z.Values(k));
    for (int n = 1; n <= z.Node_Count; ++n) {
        w.f32(z.Node_X(n));
        w.f32(z.Node_Y(n));
    }
    return w.bytes();
}

TEST_F(ZoneFile, PeriodsGetTheirGroupsInTheOrderOfTheirFirstSave) {
    struct Save {
        std::int16_t period, layer;
        float value;
    };
    // Both orders save the same two layers, so only the group numbers and block positions differ.
    // When period 3 is saved first it gets group 1, and its layer 2 lands at 2018 + 7820 = 9838.
    // Period 1 then gets group 2, with its layer 1 at 2018 + 2 * 7820 = 17658.
    const std::vector<std::vector<Save>> orders = {{{3, 2, 32}, {1, 1, 11}}, {{1, 1, 11}, {3, 2, 32}}};
    for (const auto& order : orders) {
        write_bytes(work(), fresh_file());
        for (const Save& sv : order) {
            core::Clear_Zones();
            zone(1, {{0, 0}, {100, 0}, {100, 50}}, sv.value);
            Save_Zones(sv.period, sv.layer, 0);
        }
        const std::string b = read_bytes(work());
        std::string want = fresh_file();
        for (std::size_t g = 1; g <= order.size(); ++g) {
            const Save& sv = order[g - 1];
            // The entry is a two-byte integer with its low byte first, so one byte is enough for
            // these small group numbers. Period 3 has its entry at byte 22.
            want[18 + 2 * (sv.period - 1)] = static_cast<char>(g);
            const std::size_t at = kBlocks + (g - 1) * 2 * kBlock + (sv.layer - 1) * kBlock;
            // The zone is built again just as it was for the save, so the expected bytes come from
            // the same normalised nodes and box values.
            core::Clear_Zones();
            zone(1, {{0, 0}, {100, 0}, {100, 50}}, sv.value);
            RecordWriter head;
            head.f32(1);
            const std::string block =
                head.bytes() + std::string(16, '\0') + slot_bytes(state().Zone_Table(1));
            // The file grows only as far as the last byte written, not to the end of the block or
            // group, and skipped blocks read as zeros. A block with one triangle ends 20 + 94 =
            // 114 bytes after its start.
            if (want.size() < at + block.size()) want.resize(at + block.size(), '\0');
            want.replace(at, block.size(), block);
        }
        EXPECT_EQ(b, want) << "first period saved: " << order[0].period;
        for (const Save& sv : order) {
            ASSERT_TRUE(load(sv.period, sv.layer));
            EXPECT_EQ(state().Zone_Count, 1);
            EXPECT_EQ(state().Zone_Table(1).Values(1), sv.value);
        }
        // The entry of period 2 is still 0, so the load returns false, and it also empties the
        // table left by the load before.
        EXPECT_FALSE(load(2, 1)); // never saved
        EXPECT_EQ(state().Zone_Count, 0);
    }
}

TEST_F(ZoneFile, ASmallerSaveKeepsTheOldSlotsAndLoadsOnlyItsZones) {
    write_bytes(work(), fresh_file());
    for (std::int16_t z = 1; z <= 5; ++z)
        zone(z, {{0, 0}, {10.0f * z, 0}, {10.0f * z, 10}}, z);
    Save_Zones(1, 1, 0);
    const std::string five = read_bytes(work());
    // Only the count is lowered and the records of zones 4 and 5 stay in the table. The saved
    // count of 3 alone decides what a later load takes.
    state().Zone_Count = 3;
    Save_Zones(1, 1, 0);
    const std::string three = read_bytes(work());
    ASSERT_EQ(three.size(), five.size());
    EXPECT_EQ(f32_at(three, kBlocks), 3.0f);
    // Slot 4 starts at 2018 + 20 + 3 * 390 = 3208. From there on the old bytes have to stay, and
    // the file is not shortened.
    const std::size_t slot4 = kBlocks + 20 + 3 * kSlot;
    EXPECT_EQ(three.substr(slot4), five.substr(slot4));
    ASSERT_TRUE(load(1, 1));
    EXPECT_EQ(state().Zone_Count, 3);
    EXPECT_EQ(state().Zone_Table(3).Values(1), 3.0f);
    // Zones beyond the loaded count are emptied in the table, so nothing of the old zone 4 shows
    // through.
    EXPECT_EQ(state().Zone_Table(4).Node_Count, 0);
}

TEST_F(ZoneFile, CountsBeyondTheTableAreRefusedBeforeTheTableChanges) {
    struct Case {
        const char* what;
        float zones;
        // The table holds 20 zones of 40 nodes, so 21 and 41 are the first counts that do not fit.
        // Negative counts are refused as well.
        std::int16_t nodes;
    } cases[] = {{"21 zones", 21, 3}, {"-1 zones", -1, 3}, {"41 nodes", 1, 41}, {"-2 nodes", 1, -2}};
    for (const Case& c : cases) {
        std::string b = fresh_file();
        // Gives period 1 group 1; with an entry of 0 the load would return false before it came to
        // the planted counts.
        b[18] = 1;
        b.resize(kBlocks + 2 * kBlock, '\0');
        RecordWriter head;
        head.f32(c.zones);
        b.replace(kBlocks, 4, head.bytes());
        RecordWriter nodes;
        nodes.i16(c.nodes);
        b.replace(kBlocks + 20, 2, nodes.bytes());
        write_bytes(work(), b);
        core::Clear_Zones();
        zone(1, {{0, 0}, {10, 0}, {10, 10}}, 7);
        try {
            load(1, 1);
            ADD_FAILURE() << c.what << " was read";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 9) << c.what;
        }
        // The zone with value 7 is still there, so the counts have to be checked before the table
        // is cleared or filled.
        EXPECT_EQ(state().Zone_Count, 1) << c.what;
        EXPECT_EQ(state().Zone_Table(1).Values(1), 7.0f) << c.what;
    }
}

// An old untagged file: 80 layer flags, then per layer 20 zone flags and 20 records of 328 bytes.
std::string old_file(const std::vector<int>& zone_flags, std::int16_t nodes_of_first = 3) {
    std::string b(320 + 80 * 6640, '\0');
    RecordWriter flag;
    flag.f32(-1);
    b.replace(0, 4, flag.bytes()); // layer 1 has zones
    for (std::size_t j = 0; j < zone_flags.size(); ++j) {
        if (!zone_flags[j]) continue;
        RecordWriter f;
        f.f32(-1);
        b.replace(320 + 4 * j, 4, f.bytes());
        RecordWriter r;
        // The chosen node count goes to the zone at index 1, the first one flagged in both
        // callers. Three nodes are written in any case, since the count alone has to cause the
        // refusal.
        r.f32(j == 1 ? nodes_of_first : 3);
        r.f32(100.0f + j); // the zone's value
        for (int n = 0; n < 3; ++n) {
            r.f32(static_cast<float>(10 * j + n));
            r.f32(static_cast<float>(n == 2 ? 20 : 0));
        }
        b.replace(400 + 328 * j, r.bytes().size(), r.bytes());
    }
    return b;
}

TEST_F(ZoneFile, AnOldFileIsConvertedWithItsZonesPackedAndTheirValues) {
    const fs::path source = dir / "m.toz";
    // The zones at index 1 and 3 are flagged and must move up to slots 1 and 2, with their values
    // 101 and 103 and first x coordinates 10 and 30.
    const std::string old = old_file({0, 1, 0, 1});
    write_bytes(source, old);
    write_bytes(work(), old);
    Convert_Zone_File(source.string(), work().string());
    const std::string b = read_bytes(work());
    EXPECT_EQ(read_bytes(source), b);
    EXPECT_EQ(b.substr(0, 18), "KDWIN5000_ZONEFILE");
    EXPECT_EQ(i16_at(b, 18), 1);
    EXPECT_EQ(f32_at(b, kBlocks), 2.0f);
    // Layer 2 had no zones, yet its block is there with a count of 0.
    EXPECT_EQ(f32_at(b, kBlocks + kBlock), 0.0f);
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const std::size_t at = kBlocks + 20 + slot * kSlot;
        EXPECT_EQ(i16_at(b, at), 3);
        EXPECT_EQ(b.substr(at + 2, 4), std::string(4, '\0')); // parameter 0.0
        EXPECT_EQ(f32_at(b, at + 6), 101.0f + 2 * slot);
        // The first node follows the count, the parameter number and the 16 values: 2 + 4 + 64 =
        // 70.
        EXPECT_EQ(f32_at(b, at + 70), 10.0f * (2 * slot + 1));
    }
    ASSERT_TRUE(load(1, 1));
    EXPECT_EQ(state().Zone_Count, 2);
    EXPECT_EQ(state().Zone_Table(2).Values(1), 103.0f);

    // A tagged file stays as it is; an old zone of 41 nodes is refused with nothing written.
    Convert_Zone_File(source.string(), work().string());
    EXPECT_EQ(read_bytes(work()), b);
    const std::string bad = old_file({0, 1}, 41);
    write_bytes(source, bad);
    write_bytes(work(), bad);
    try {
        Convert_Zone_File(source.string(), work().string());
        ADD_FAILURE() << "converted";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    // Both files have to be unchanged, so the conversion must check the node counts before it
    // writes to either of them.
    EXPECT_EQ(read_bytes(work()), bad);
    EXPECT_EQ(read_bytes(source), bad);
}

TEST_F(ZoneFile, AZoneStillBeingDrawnIsDroppedBeforeASave) {
    write_bytes(work(), fresh_file());
    zone(1, {{0, 0}, {10, 0}, {10, 10}});
    auto& s = state();
    s.Zone_Count = 2;
    // With this flag set the last zone counts as unfinished. The save takes it off the count,
    // clears the flag and releases its pointer once, and the file then holds only zone 1.
    s.Zone_Digitizing = -1;
    s.Zone_Table(2).Node_Count = 2;
    Save_Zones(1, 1, 0);
    EXPECT_EQ(s.Zone_Count, 1);
    EXPECT_FALSE(s.Zone_Digitizing);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(f32_at(read_bytes(work()), kBlocks), 1.0f);
}

} // namespace
