/*
 * Builds, loads, saves and edits the contour level table kept in the shared state, where
 * Contour_Count is the last index, so a count of N means N + 1 levels. Loading parses the level
 * file into a separate table and moves it into the state once complete, falling back to default
 * levels otherwise. Building takes the range and interval the level dialog left in contours(),
 * creates the levels and then spreads both colour spectra over them. The label functions rewrite
 * one column of an existing table.
 */
#include "display/contours/contour_levels.h"

#include "core/display/value_range.h"
#include "core/services/file_services.h"
#include "core/state/state.h"
#include "display/contours/contour_engine.h"
#include "platform/binary_file.h"
#include "platform/numbers.h"
#include "platform/ui.h"

#include <cmath>
#include <cstring>

namespace qx::display {

using core::Contour_Entry;
using core::state;

// The field order must stay the same as in Parse_Contour_File. One record is 4 + 4 + 4 + 2 + 4 + 4
// + 8 = 30 bytes, so a count of 10 gives 2 + 11 * 30 = 332 bytes. The table must hold entries 0 to
// count.
std::string Contour_File_Bytes(std::int16_t count, const VbArray<Contour_Entry, 1>& table) {
    RecordWriter w;
    w.i16(count);
    for (int k = 0; k <= count; ++k) {
        const Contour_Entry& e = table(k);
        w.f32(e.Level);
        w.i32(e.Line_Color);
        w.i32(e.Fill_Color);
        w.i16(e.Label_On);
        w.f32(e.Label_Height);
        w.f32(e.Label_Spacing);
        w.raw(std::as_bytes(std::span(e.Reserved)));
    }
    return w.bytes();
}

std::optional<ContourLevelData> Parse_Contour_File(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    RecordReader r(bytes);
    const std::int16_t count = r.i16();
    if (count < 0) return std::nullopt;
    // Checking the whole length here lets the loop below read and copy without testing each field.
    if (bytes.size() < 2 + std::size_t{kContourRecordBytes} * (std::size_t(count) + 1)) return std::nullopt;
    ContourLevelData out;
    out.Count = count;
    out.Table.redim({0, count});
    for (int k = 0; k <= count; ++k) {
        Contour_Entry& e = out.Table(k);
        e.Level = r.f32();
        e.Line_Color = r.i32();
        e.Fill_Color = r.i32();
        e.Label_On = r.i16();
        e.Label_Height = r.f32();
        e.Label_Spacing = r.f32();
        // The reserved bytes are carried over unchanged, so loading and saving a table preserves
        // them.
        const std::size_t at = r.position();
        std::memcpy(e.Reserved.data(), bytes.data() + at, e.Reserved.size());
        r.seek(at + e.Reserved.size());
    }
    return out;
}

void Write_Contour_File(const std::string& path) {
    const auto& s = state();
    const std::string bytes = Contour_File_Bytes(s.Contour_Count, s.Contour_Table);
    BinaryFile f(path, BinaryFile::Mode::Update);
    f.write_at(0, std::as_bytes(std::span(bytes.data(), bytes.size())));
    f.close();
}

std::optional<ContourLevelData> Read_Contour_File(const std::string& path) {
    BinaryFile f(path, BinaryFile::Mode::Read);
    const std::uint64_t size = f.size();
    if (size < 2) return std::nullopt;
    // The count is read first and fixes how much to load, so a long tail is never brought into
    // memory. The largest count, 32767, needs 2 + 30 * 32768 = 983042 bytes.
    std::string bytes(2, '\0');
    f.read_at(0, std::as_writable_bytes(std::span(bytes.data(), bytes.size())));
    RecordReader head(bytes);
    const std::int16_t count = head.i16();
    if (count < 0) return std::nullopt;
    const std::uint64_t need = 2 + std::uint64_t{kContourRecordBytes} * (std::uint64_t(count) + 1);
    if (size < need) return std::nullopt;
    bytes.resize(need);
    f.read_at(2, std::as_writable_bytes(std::span(bytes.data() + 2, bytes.size() - 2)));
    f.close();
    return Parse_Contour_File(bytes);
}

std::string Model_Contour_File() {
    return core::Model_Stem() + ".ctr";
}

std::string Not_A_Contour_File_Text(const std::string& path) {
    return path + " is not a contour level file.";
}

// Uses the outer edges of the last column and row as the two sides. Sides of 300 and 400 give 500,
// from which new_levels derives a label spacing of 50 and a height of 5.
float Grid_Diagonal() {
    const auto& s = state();
    const float x = s.Column_Edge_X(s.Model_Header.NCOL), y = s.Row_Edge_Y(s.Model_Header.NROW);
    return std::sqrt(x * x + y * y);
}

// Each colour channel runs linearly from the first end colour at entry 0 to the second at entry n.
// From 255 to 16711680 with n = 10, entry 1 has red 229.5 and blue 25.5, rounded to 230 and 26. A
// count of 0 returns early, before the division by n, and leaves the colour as it is.
void AssignColor(std::int16_t& Which) {
    auto& s = state();
    const float c1 = Which == 0 ? s.Spectrum_Value_1 : s.Spectrum_Value_3;
    const float c2 = Which == 0 ? s.Spectrum_Value_2 : s.Spectrum_Value_4;
    const int n = s.Contour_Count;
    if (n == 0) return;
    // Red is the lowest byte and blue the highest. A float holds every 24-bit colour exactly, so
    // the split loses nothing.
    auto split = [](float c, float& r, float& g, float& b) {
        b = std::floor(c / 65536.0f);
        g = std::floor((c - 65536.0f * b) / 256.0f);
        r = c - 65536.0f * b - 256.0f * g;
    };
    float r1, g1, b1, r2, g2, b2;
    split(c1, r1, g1, b1);
    split(c2, r2, g2, b2);
    const float dr = (r2 - r1) / static_cast<float>(n), dg = (g2 - g1) / static_cast<float>(n),
                db = (b2 - b1) / static_cast<float>(n);
    float r = r1, g = g1, b = b1;
    for (int k = 0; k <= n; ++k) {
        // Only the stored colour is rounded; r, g and b keep their fractions so rounding does not
        // build up over the levels.
        const auto rr = static_cast<std::int32_t>(std::nearbyint(r));
        const auto gg = static_cast<std::int32_t>(std::nearbyint(g));
        const auto bb = static_cast<std::int32_t>(std::nearbyint(b));
        const std::int32_t color = rr + 256 * gg + 65536 * bb;
        if (Which == 0)
            s.Contour_Table(k).Line_Color = color;
        else
            s.Contour_Table(k).Fill_Color = color;
        r += dr;
        g += dg;
        b += db;
    }
}

namespace {

// Replaces the whole table, so earlier label choices and colours are lost. Each level is its
// predecessor plus step. Fill_Color is not set here.
void new_levels(int count, float first, float step, float diagonal) {
    auto& s = state();
    VbArray<Contour_Entry, 1> table;
    table.redim({0, count});
    for (int k = 0; k <= count; ++k) {
        Contour_Entry& e = table(k);
        e.Level = k == 0 ? first : table(k - 1).Level + step;
        e.Label_On = 1;
        e.Label_Spacing = diagonal / 10;
        e.Line_Color = 0;
        e.Label_Height = diagonal / 100;
    }
    s.Contour_Table = std::move(table);
    s.Contour_Count = static_cast<std::int16_t>(count);
}

} // namespace

void Default_Contour_Levels() {
    auto& s = state();
    const float d = Grid_Diagonal();
    float mx = 0, mn = 0;
    core::Get_Layer_Value_Range(s.Contour_Parameter, s.Contour_Range_Mode, mx, mn);
    const float step = (mx - mn) / 10;
    new_levels(10, mn, step, d);
}

void LoadContourData() {
    const std::string path = Model_Contour_File();
    if (!core::File_Exists(path)) {
        Default_Contour_Levels();
        return;
    }
    // A file that fails to open or read raises its error before the state is touched.
    std::optional<ContourLevelData> levels = Read_Contour_File(path);
    if (!levels) {
        Default_Contour_Levels();
        ui().message_box(Not_A_Contour_File_Text(path), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    auto& s = state();
    s.Contour_Count = levels->Count;
    s.Contour_Table = std::move(levels->Table);
}

// Contour_Interval must be above 0, as the level dialog ensures. A range of 0 to 10 by 3 rounds
// 3.33 to 3 and gives 0, 3, 6, 9; 0 to 11 rounds 3.67 to 4 and ends at 12, past the maximum.
bool Build_Contour_Levels() {
    const auto& c = contours();
    const float d = Grid_Diagonal();
    const float span = (c.Contour_Max - c.Contour_Min) / c.Contour_Interval;
    const double count = round_half_even(static_cast<double>(span));
    // The negated comparison also refuses a count that is not a number.
    if (!(count <= 32767) || count < 0) {
        ui().beep();
        ui().message_box("Too many contour levels; choose a larger interval.", MsgButtons::OK,
                         MsgIcon::Critical);
        return false;
    }
    new_levels(static_cast<int>(count), c.Contour_Min, c.Contour_Interval, d);
    std::int16_t which = 0;
    AssignColor(which);
    which = 1;
    AssignColor(which);
    return true;
}

void Label_Contour_Levels() {
    auto& s = state();
    const auto& c = contours();
    for (int k = 0; k <= s.Contour_Count; ++k) {
        const int level = k + 1;
        // The frequency is tested first because the remainder by 0 is undefined. First 2 and
        // frequency 3 label levels 2, 5 and 8, which are entries 1, 4 and 7.
        const bool on = c.Label_Frequency > 0 && level >= c.First_Labelled &&
                        (level - c.First_Labelled) % c.Label_Frequency == 0;
        s.Contour_Table(k).Label_On = on ? 1 : 0;
    }
}

void Set_All_Label_Heights(float value) {
    auto& s = state();
    for (int k = 0; k <= s.Contour_Count; ++k)
        s.Contour_Table(k).Label_Height = value;
}

void Set_All_Label_Spacings(float value) {
    auto& s = state();
    for (int k = 0; k <= s.Contour_Count; ++k)
        s.Contour_Table(k).Label_Spacing = value;
}

} // namespace qx::display
