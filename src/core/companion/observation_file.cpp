/*
 * Keeps the bore and observation tables of the shared state in step with the binary file ".pol". A
 * load resets the tables, reads the file whole, and lets the tag at its start choose between the
 * current layout, the older one and a foreign file. Depending on the caller, the load may then
 * write the current layout back. Reading and writing each spell out the field order, so a change
 * to one must be made in the other. Loading and writing both end by trimming the names and
 * counting them.
 */
#include "core/companion/observation_file.h"

#include "core/companion/field_reader.h"
#include "core/services/busy_pointer.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qx::core {

namespace {

constexpr std::string_view kTag = "KDWIN5000_OBS_FILE";
constexpr std::string_view kOldTag = "KDWIN4000_OBS_FILE";
constexpr int kBores = 1000;
constexpr int kOldObservations = 6000;

// Red, green and blue of the 16 default bore colours.
constexpr int kPalette[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                 {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                 {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                 {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

void set_defaults(State& s) {
    s.Observation_Option = 1;
    for (int i = 1; i <= kBores; ++i)
        s.Observation_Bores(i) = Default_Bore_Record(i);
    const Observation_Record blank = Default_Observation_Record();
    for (auto& o : s.Observation_Data.all())
        o = blank;
}

// The bore fields after the name, as both layouts hold them.
void read_bore_fields(FieldReader& r, Bore_Record& b) {
    // Must match the order in file_bytes, spare field included: the fields have no markers, so one
    // left out would shift everything behind it.
    r.read(b.active);
    r.read(b.x);
    r.read(b.y);
    r.read(b.layer);
    r.read(b.spare);
    r.read(b.colour);
}

// The observation fields after the name, as both layouts hold them.
void read_observation_fields(FieldReader& r, Observation_Record& o) {
    // The bore number and eight reals make the 34 bytes of an older record; the current layout
    // puts the 8-byte name in front, giving 42.
    r.read(o.bore_number);
    for (float* f : {&o.time, &o.weight, &o.head, &o.drawdown, &o.concentration, &o.compaction,
                     &o.preconsolidation_head, &o.subsidence})
        r.read(*f);
}

// Writes fixed-width records with nothing between them, unused entries too, so that an entry's
// offset follows from its index: bore 2 starts at 20 + 26 = 46.
std::string file_bytes(const State& s) {
    RecordWriter w;
    w.text(kTag, kTag.size());
    w.i16(s.Observation_Option);
    for (int i = 1; i <= kBores; ++i) {
        const Bore_Record& b = s.Observation_Bores(i);
        w.text(b.name.str(), 8);
        w.i16(b.active);
        w.f32(b.x);
        w.f32(b.y);
        w.i16(b.layer);
        w.i16(b.spare);
        w.i32(b.colour);
    }
    for (int i = 1; i <= s.Max_Observations; ++i) {
        const Observation_Record& o = s.Observation_Data(i);
        w.text(o.name.str(), 8);
        w.i16(o.bore_number);
        for (float f : {o.time, o.weight, o.head, o.drawdown, o.concentration, o.compaction,
                        o.preconsolidation_head, o.subsidence})
            w.f32(f);
    }
    return w.bytes();
}

} // namespace

std::int32_t Bore_Palette_Color(int index) {
    // The second modulo brings negative indexes into range: -1 gives -1, then 15, which is white.
    // Bore 17 gives 1, so its colour is 128 * 65536 = 8388608.
    const int* c = kPalette[((index % 16) + 16) % 16];
    return c[0] + 256 * c[1] + 65536 * c[2];
}

Bore_Record Default_Bore_Record(int i) {
    Bore_Record b;
    b.name = std::to_string(i);
    b.layer = 1;
    b.colour = Bore_Palette_Color(i);
    return b;
}

Observation_Record Default_Observation_Record() {
    Observation_Record o;
    o.weight = 1;
    return o;
}

namespace {

// Loads the tables; `write_back` lets a converted, missing or foreign file be replaced on disk.
void read_tables(bool write_back) {
    BusyPointer busy;
    State& s = state();
    ErrorScope err{"Observations", "Read_Observation_File", Trap::Quiet};
    // Comes before any reading, since a short file leaves the fields it lacks untouched and a
    // foreign or missing one fills nothing.
    set_defaults(s);
    const std::filesystem::path name = resolve_nocase(Companion_File(".pol"));
    std::string bytes;
    err.step([&] {
        // One open looks and reads, beneath the held folder.
        if (auto there = read_file_if_there(name)) bytes = std::move(*there);
    });
    // A missing, empty or unread file gives an empty tag, which matches neither layout and goes to
    // the last branch.
    const std::string_view tag = std::string_view(bytes).substr(0, kTag.size());
    FieldReader r(bytes);

    if (tag == kOldTag) {
        // This layout holds no names. The bores keep the numbers that set_defaults gave them as
        // names, and each observation is named after its bore below.
        err.step([&] {
            r.seek(kTag.size());
            r.read(s.Observation_Option);
            for (int i = 1; i <= kBores; ++i)
                read_bore_fields(r, s.Observation_Bores(i));
            for (int i = 1; i <= kOldObservations; ++i) {
                Observation_Record& o = s.Observation_Data(i);
                read_observation_fields(r, o);
                // Bore number 0 marks an unused record, whose name must stay empty or
                // Count_Named_Records would count it; bore number 12 gives the name "12".
                o.name = o.bore_number == 0 ? std::string() : std::to_string(o.bore_number);
            }
        });
        if (write_back) err.step([] { Write_Observation_File(); });
    } else if (tag == kTag) {
        err.step([&] {
            r.seek(kTag.size());
            r.read(s.Observation_Option);
            for (int i = 1; i <= kBores; ++i) {
                Bore_Record& b = s.Observation_Bores(i);
                r.read(b.name);
                read_bore_fields(r, b);
            }
            for (int i = 1; i <= s.Max_Observations; ++i) {
                Observation_Record& o = s.Observation_Data(i);
                r.read(o.name);
                read_observation_fields(r, o);
            }
        });
    } else {
        // A file of another kind is kept aside before the default file replaces it; a file that
        // could not be read or kept aside stays as it is.
        bool replace = write_back && !err.failed();
        err.step([&] {
            // An empty or missing file has nothing worth keeping, so it is replaced without a
            // ".pol.bak".
            if (!replace || bytes.empty()) return;
            if (root_rename(name, resolve_nocase(Companion_File(".pol.bak"))) != 0) {
                // Cleared before the raise, because the trap around this step ends it there and
                // the write below looks at the flag.
                replace = false;
                qx::raise(error_number_for(std::error_code(errno, std::generic_category()), 75));
            }
        });
        if (replace) err.step([] { Write_Observation_File(); });
    }
    // Runs for each kind of file, and without write_back too, as the count belongs to the tables
    // in memory.
    err.step([&] { Count_Named_Records(s.Observation_Named_Count); });
}

} // namespace

void Read_Observation_File() {
    read_tables(true);
}

void Load_Observation_Tables() {
    read_tables(false);
}

std::optional<std::string> Foreign_Observation_File_Bytes() {
    const std::filesystem::path name = resolve_nocase(Companion_File(".pol"));
    auto there = read_file_if_there(name); // one open looks and reads
    if (!there) return std::nullopt;
    std::string bytes = std::move(*there);
    const std::string_view tag = std::string_view(bytes).substr(0, kTag.size());
    // The same test by which read_tables picks its last branch, so the bytes returned are those it
    // would move aside.
    if (bytes.empty() || tag == kTag || tag == kOldTag) return std::nullopt;
    return bytes;
}

std::string Observation_File_Bytes() {
    return file_bytes(state());
}

void Write_Observation_File() {
    BusyPointer busy;
    State& s = state();
    // Written beside the old file and renamed over it, so a failed write leaves the old file.
    atomic_write(resolve_nocase(Companion_File(".pol")), file_bytes(s));
    // Reached only after the write succeeded: a write that raises leaves the names and the count
    // as they were.
    Count_Named_Records(s.Observation_Named_Count);
}

void Count_Named_Records(std::int16_t& Count) {
    State& s = state();
    Count = 0;
    for (int i = 1; i <= s.Max_Observations; ++i) {
        Observation_Record& o = s.Observation_Data(i);
        std::string_view name = o.name.str();
        // For "  P 1   " the first non-blank is at 2, which leaves "P 1   "; the last is then at
        // 2, which leaves "P 1". The blank inside stays.
        const auto first = name.find_first_not_of(' ');
        name = first == std::string_view::npos ? std::string_view() : name.substr(first);
        // For an empty name find_last_not_of gives npos, and npos + 1 wraps to 0, so the name
        // stays empty.
        name = name.substr(0, name.find_last_not_of(' ') + 1);
        o.name = std::string(name);
        if (!name.empty()) ++Count;
    }
}

} // namespace qx::core
