/*
 * Stores one layer of one period of the shared zone table on disk and reads it back. Saving and
 * loading use the same offset arithmetic: the period's slot gives a group number, and group and
 * layer give the block. Both first drop a zone still being drawn, so that an unfinished polygon is
 * not counted. Loading fills a local copy, replaces the table afterwards and then normalises the
 * zones, because end nodes and bounding boxes are derived from the nodes. Conversion rewrites an
 * untagged file into the same layout.
 */
#include "core/zones/zone_file.h"

#include "core/arrays/dataset_numbers.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "core/zones/zone_geometry.h"
#include "platform/binary_file.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <cstring>
#include <vector>

namespace qx::core {

namespace {

constexpr char kZoneTag[] = "KDWIN5000_ZONEFILE";
constexpr char kOldZoneTag[] = "KDWIN4000_ZONEFILE";
constexpr int kTagLength = 18;
constexpr int kPeriodSlots = 1000;
// The first block follows 18 tag bytes and 1000 slots of 2 bytes: 18 + 2000 = 2018.
constexpr std::uint64_t kFirstBlock = 2018; // offset of byte 2019
// 20 header bytes and 20 slots of 390 bytes make 20 + 7800 = 7820.
constexpr std::uint64_t kBlockSize = 7820;
// Node count, parameter number, 16 values and 40 node pairs take 2 + 4 + 64 + 320 = 390 bytes.
constexpr std::uint64_t kSlotSize = 390;
constexpr int kMaxZones = 20, kMaxNodes = 40;

std::span<const std::byte> as_bytes(const std::string& s) {
    return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

std::string read_bytes(const BinaryFile& f, std::uint64_t offset, std::size_t n) {
    std::string out(n, '\0');
    f.read_at(offset, {reinterpret_cast<std::byte*>(out.data()), n});
    return out;
}

std::int16_t read_i16(const BinaryFile& f, std::uint64_t offset) {
    const std::string b = read_bytes(f, offset, 2);
    return RecordReader(b).i16();
}

float read_f32(const BinaryFile& f, std::uint64_t offset) {
    const std::string b = read_bytes(f, offset, 4);
    return RecordReader(b).f32();
}

// Groups follow one another, each NLAY blocks long. With NLAY 4, group 2 and layer 3 start at 2018
// + 4 * 7820 + 2 * 7820 = 48938. Group and layer must be at least 1, since the subtractions are
// unsigned and 0 would wrap; the callers check both first.
std::uint64_t block_offset(std::int16_t group, std::int16_t layer) {
    const std::uint64_t nlay =
        static_cast<std::uint64_t>(std::max<std::int16_t>(state().Model_Header.NLAY, 0));
    return kFirstBlock + (static_cast<std::uint64_t>(group) - 1) * nlay * kBlockSize +
           (static_cast<std::uint64_t>(layer) - 1) * kBlockSize;
}

std::filesystem::path zone_file_path(std::int16_t file_no) {
    if (file_no == 0) return resolve_nocase(Companion_File(".{Z}"));
    return dataset_file_required(file_no);
}

void check_period_and_layer(std::int16_t period, std::int16_t layer) {
    if (period < 1 || period > kPeriodSlots || layer < 1) raise(9);
}

// A single count as the 16-bit number it stands for, refused outside 0 to `most`.
std::int16_t checked_count(float v, int most) {
    const std::int16_t n = to_int16(v);
    if (n < 0 || n > most) raise(9);
    return n;
}

} // namespace

void Create_Zone_File(std::int16_t dataset) {
    auto& s = state();
    if (is_data_number(dataset)) dataset = static_cast<std::int16_t>(dataset + 100);
    const std::int32_t block = s.Zone_Block_Size;
    const std::int16_t nlay = s.Model_Header.NLAY;
    if (block <= 0 || nlay < 0) raise(9);
    std::string bytes(kZoneTag);
    bytes.append(2 * kPeriodSlots, '\0');
    bytes[18] = 1; // period 1 lies in group 1 (16-bit little-endian)
    bytes.append(static_cast<std::size_t>(nlay) * static_cast<std::size_t>(block), '\0');
    // The file is written before the table is emptied, so a write that raises leaves the zones in
    // memory.
    atomic_write(dataset_file_required(dataset), bytes);
    Clear_Zones();
    s.Current_Zone = 0;
}

void Load_Zones(std::int16_t Period, std::int16_t Layer, std::int16_t FileNo, bool& Found, bool ClearFirst) {
    auto& s = state();
    Drop_Zone_Being_Drawn();
    if (!s.Edit_Integer_Values) return;
    // Found starts as true and is taken back on the two paths that find no data.
    Found = true;
    check_period_and_layer(Period, Layer);
    const auto path = find_nocase(zone_file_path(FileNo));
    if (!path) {
        Found = false;
        return;
    }
    BinaryFile f(*path, BinaryFile::Mode::Read);
    // Period 3 has its slot at 18 + 2 * 2 = 22.
    const std::int16_t group = read_i16(f, 18 + 2 * static_cast<std::uint64_t>(Period - 1));
    if (group == 0) {
        if (ClearFirst) Clear_Zones();
        Found = false;
        return;
    }
    if (group < 0) raise(9);
    const std::uint64_t b = block_offset(group, Layer);
    const std::int16_t count = checked_count(read_f32(f, b), kMaxZones);
    // The whole block is read and checked before the table changes.
    std::vector<Zone_Record> zones(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        // Zone 3 is read at b + 20 + 2 * 390 = b + 800.
        const std::uint64_t at = b + 20 + kSlotSize * (i - 1);
        const std::string slot = read_bytes(f, at, kSlotSize);
        RecordReader r(slot);
        Zone_Record& z = zones[static_cast<std::size_t>(i - 1)];
        // The reader walks the slot in file order, so these reads must keep their sequence. Pairs
        // after Node_Count are left unread.
        z.Node_Count = r.i16();
        if (z.Node_Count < 0 || z.Node_Count > kMaxNodes) raise(9);
        z.Parameter_No = r.f32();
        for (int k = 1; k <= 16; ++k)
            z.Values(k) = r.f32();
        for (int n = 1; n <= z.Node_Count; ++n) {
            z.Node_X(n) = r.f32();
            z.Node_Y(n) = r.f32();
        }
    }
    f.close();
    // Without ClearFirst, entries above the new count keep their old contents but lie outside
    // Zone_Count.
    if (ClearFirst) Clear_Zones();
    s.Zone_Count = count;
    for (int i = 1; i <= count; ++i) {
        Zone_Record& z = s.Zone_Table(i);
        const Zone_Record& in = zones[static_cast<std::size_t>(i - 1)];
        z.Node_Count = in.Node_Count;
        z.Parameter_No = in.Parameter_No;
        for (int k = 1; k <= 16; ++k)
            z.Values(k) = in.Values(k);
        for (int n = 1; n <= in.Node_Count; ++n) {
            z.Node_X(n) = in.Node_X(n);
            z.Node_Y(n) = in.Node_Y(n);
        }
        // Rebuilds the repeated end nodes, which the file does not hold, and for a zone with nodes
        // replaces values 13 to 16 by the bounding box.
        Normalize_Zone(static_cast<std::int16_t>(i));
    }
}

void Save_Zones(std::int16_t Period, std::int16_t Layer, std::int16_t FileNo) {
    auto& s = state();
    Drop_Zone_Being_Drawn();
    if (!s.Edit_Integer_Values) return;
    check_period_and_layer(Period, Layer);
    if (FileNo != 0 && is_data_number(FileNo)) FileNo = static_cast<std::int16_t>(FileNo + 100);
    // Tested before the file is opened, so a bad count changes nothing on disk.
    if (s.Zone_Count < 0 || s.Zone_Count > kMaxZones) raise(9);
    BinaryFile f(zone_file_path(FileNo), BinaryFile::Mode::Update);
    f.write_at(0, as_bytes(kZoneTag));
    const std::uint64_t slot_at = 18 + 2 * static_cast<std::uint64_t>(Period - 1);
    std::int16_t group = read_i16(f, slot_at);
    // A period without a group gets the number after the largest in the table. With period 1 in
    // group 1 and period 5 in group 2, the first save of period 3 takes group 3 and leaves the
    // blocks of the other groups alone.
    if (group == 0) {
        const std::string table = read_bytes(f, 18, 2 * kPeriodSlots);
        RecordReader r(table);
        std::int16_t largest = 0;
        for (int p = 0; p < kPeriodSlots; ++p)
            largest = std::max(largest, r.i16());
        // Group numbers are 16-bit, so 32767 has no successor.
        if (largest >= 32767) raise(6);
        group = static_cast<std::int16_t>(largest + 1);
        RecordWriter w;
        w.i16(group);
        f.write_at(slot_at, as_bytes(w.bytes()));
    }
    if (group < 0) raise(9);
    const std::uint64_t b = block_offset(group, Layer);
    RecordWriter head;
    // The count as a single and four zero integers make 4 + 16 = 20 bytes, hence the slots start
    // at b + 20.
    head.f32(s.Zone_Count);
    for (int k = 0; k < 4; ++k)
        head.i32(0);
    f.write_at(b, as_bytes(head.bytes()));
    for (int i = 1; i <= s.Zone_Count; ++i) {
        const Zone_Record& z = s.Zone_Table(i);
        RecordWriter w;
        const int nodes = std::clamp<int>(z.Node_Count, 0, kMaxNodes);
        w.i16(z.Node_Count);
        w.f32(z.Parameter_No);
        for (int k = 1; k <= 16; ++k)
            w.f32(z.Values(k));
        for (int n = 1; n <= nodes; ++n) {
            w.f32(z.Node_X(n));
            w.f32(z.Node_Y(n));
        }
        f.write_at(b + 20 + kSlotSize * (i - 1), as_bytes(w.bytes()));
    }
    f.close();
}

void Convert_Zone_File(const std::string& SourceName, const std::string& WorkName) {
    {
        // The inner scope ends before the files are replaced below, so this handle is gone by
        // then.
        BinaryFile work(WorkName, BinaryFile::Mode::Read);
        const std::string tag = read_bytes(work, 0, kTagLength);
        if (tag == kZoneTag || tag == kOldZoneTag) return;
    }
    const std::string old = read_whole_file(SourceName);
    RecordReader r(old);
    const auto f32_at = [&](std::uint64_t offset) {
        r.seek(offset);
        return r.f32();
    };
    // The new image is built whole (and every old count checked) before anything is written.
    RecordWriter w;
    w.raw(as_bytes(kZoneTag));
    w.i16(1);
    for (int p = 2; p <= kPeriodSlots; ++p)
        w.i16(0);
    std::string image = w.bytes();
    // The image holds 80 blocks whatever NLAY is. In group 1 the group term of block_offset is
    // zero, so layers 1 to 80 are found here.
    image.resize(kFirstBlock + 80 * kBlockSize, '\0');
    for (int i = 1; i <= 80; ++i) {
        const std::uint64_t b = kFirstBlock + kBlockSize * (i - 1);
        // The old file opens with 80 single flags, 320 bytes. A layer takes 20 zone flags and 20
        // records of 8 + 40 * 8 = 328 bytes, so 80 + 6560 = 6640, and layer 2 starts at 6960.
        const std::uint64_t old_block = 320 + 6640 * static_cast<std::uint64_t>(i - 1);
        RecordWriter block;
        // Without the flag -1 a zero count is enough, since the image is already filled with
        // zeros.
        if (to_int16(f32_at(4 * static_cast<std::uint64_t>(i - 1))) != -1) {
            block.f32(0);
        } else {
            int n = 0;
            for (int j = 1; j <= kMaxZones; ++j)
                if (f32_at(old_block + 4 * (j - 1)) != 0) ++n;
            block.f32(static_cast<float>(n));
            for (int k = 0; k < 4; ++k)
                block.i32(0);
            // The zones of the set flags go into slots 1 to n in flag order.
            std::size_t m = 0;
            for (int j = 1; j <= kMaxZones; ++j) {
                if (f32_at(old_block + 4 * (j - 1)) == 0) continue;
                const std::uint64_t rec = old_block + 80 + 328 * static_cast<std::uint64_t>(j - 1);
                // The limit of 40 nodes also keeps the zone within its slot; a longer one would
                // make the unsigned padding length below wrap.
                const std::int16_t c = checked_count(f32_at(rec), kMaxNodes);
                const float value = f32_at(rec + 4);
                block.i16(c);
                block.f32(0);
                block.f32(value);
                for (int k = 2; k <= 16; ++k)
                    block.f32(0);
                r.seek(rec + 8);
                for (int n = 1; n <= c; ++n) {
                    block.f32(r.f32());
                    block.f32(r.f32());
                }
                ++m;
                // Pads to the end of slot m. A first zone of 4 nodes fills 2 + 4 + 64 + 32 = 102
                // bytes of its slot and gets 288 zero bytes, so the next zone starts on a slot
                // boundary.
                block.raw(as_bytes(std::string(20 + kSlotSize * m - block.bytes().size(), '\0')));
            }
        }
        const std::string& bytes = block.bytes();
        std::memcpy(image.data() + b, bytes.data(), std::min<std::size_t>(bytes.size(), kBlockSize));
    }
    atomic_write(WorkName, image);
    atomic_write(SourceName, image);
}

void Drop_Zone_Being_Drawn() {
    const Hooks& h = hooks();
    // Drop_Open_Zone stands first because it must run even when no hook is set; the hook runs only
    // after a zone was really dropped.
    if (Drop_Open_Zone() && h.release_zone_pointer) h.release_zone_pointer();
}

} // namespace qx::core
