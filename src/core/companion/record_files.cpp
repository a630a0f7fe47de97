/*
 * Loads the ".upl" and ".ppl" tables from their binary files, or creates a file from the defaults
 * where there is none. Each record type has one fields() template that names its members in file
 * order, and the io() overloads turn it into a read or a write. read_or_create sets the defaults,
 * then runs the tables through that layout in the order its caller lists them. The files carry no
 * tag or count, so that order and the table sizes alone fix where each value lies.
 */
#include "core/companion/record_files.h"

#include "core/companion/field_reader.h"
#include "core/services/busy_pointer.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/files.h"
#include "platform/reader_errors.h"

#include <string>

namespace qx::core {

namespace {

// One layout for reading and writing: `Io` is a FieldReader or a RecordWriter.
void io(FieldReader& r, float& v) {
    r.read(v);
}
void io(FieldReader& r, std::int16_t& v) {
    r.read(v);
}
void io(FieldReader& r, std::int32_t& v) {
    r.read(v);
}
template <std::size_t N> void io(FieldReader& r, FixedText<N>& v) {
    r.read(v);
}
void io(RecordWriter& w, float v) {
    w.f32(v);
}
void io(RecordWriter& w, std::int16_t v) {
    w.i16(v);
}
void io(RecordWriter& w, std::int32_t v) {
    w.i32(v);
}
// Takes N bytes whatever the text's length, the same width that the reading overload expects.
template <std::size_t N> void io(RecordWriter& w, const FixedText<N>& v) {
    w.text(v.str(), N);
}
// Picks the io() overload by element type; the array's length in the record is the number of
// values in the file, so changing it moves everything behind it.
template <class Io, class T, std::size_t N> void io(Io& x, std::array<T, N>& a) {
    for (T& v : a)
        io(x, v);
}

template <class Io> void fields(Io& x, UPL_Entry_Record& e) {
    io(x, e.name);
    io(x, e.reals);
    io(x, e.integers);
}
template <class Io> void fields(Io& x, Group_Record& g) {
    io(x, g.name);
    io(x, g.integer);
}
template <class Io> void fields(Io& x, UPL_Settings_Record& t) {
    io(x, t.integer_1);
    io(x, t.real_1);
    io(x, t.real_2);
    io(x, t.real_3);
    io(x, t.integer_2);
    io(x, t.long_1);
    io(x, t.real_4);
    io(x, t.text);
    io(x, t.integer_3);
    io(x, t.integer_4);
    io(x, t.integer_5);
}
template <class Io> void fields(Io& x, PPL_Entry_Record& e) {
    io(x, e.name);
    io(x, e.reals);
    io(x, e.integers);
}
template <class Io> void fields(Io& x, PPL_Entry_Group_Record& g) {
    io(x, g.name);
    io(x, g.integer_1);
    io(x, g.integer_2);
    io(x, g.integer_3);
    io(x, g.real_1);
    io(x, g.real_2);
    io(x, g.integer_4);
    io(x, g.real_3);
    io(x, g.integer_5);
}
template <class Io> void fields(Io& x, PPL_Settings_Record& t) {
    // The unused members are still read and written, because the reals lie behind them.
    io(x, t.unused_words);
    io(x, t.unused_integer);
    io(x, t.reals);
}

template <class T> void read_table(FieldReader& r, T& record) {
    fields(r, record);
}
// Chosen over the single-record overload for a table; it reads as many records as the table has
// room for, not a number from the file.
template <class T> void read_table(FieldReader& r, VbArray<T, 1>& table) {
    for (T& record : table.all())
        fields(r, record);
}
// Not const, since fields() is shared with the reader, which needs to assign.
template <class T> void write_table(RecordWriter& w, T& record) {
    fields(w, record);
}
template <class T> void write_table(RecordWriter& w, VbArray<T, 1>& table) {
    for (T& record : table.all())
        fields(w, record);
}

// Loads the tables from `extension` (fields past the end of a short file keep their defaults), or
// sets them to `defaults` and writes the file.
template <class... Tables>
void read_or_create(const char* extension, void (*defaults)(State&), Tables&... tables) {
    BusyPointer busy;
    State& s = state();
    // Must come first: the reader leaves a field alone when it does not fit. With 3 bytes left a
    // 4-byte real keeps its default and the position still moves on, so the fields after it keep
    // theirs too.
    defaults(s);
    if (const auto path = find_nocase(Companion_File(extension))) {
        only_runtime_errors([&] {
            const std::string bytes = read_whole_file(*path);
            FieldReader r(bytes);
            (read_table(r, tables), ...);
        });
        return;
    }
    // No file was found, so the tables hold pure defaults here and the new file records those.
    RecordWriter w;
    (write_table(w, tables), ...);
    atomic_write(Companion_File(extension), w.bytes());
}

void upl_defaults(State& s) {
    UPL_Entry_Record entry;
    entry.reals = {0, 0, 0, 0.01f};
    s.UPL_Entries.fill(entry);
    s.UPL_Groups.fill(Group_Record{});
    UPL_Settings_Record& t = s.UPL_Settings;
    // Clears the whole record, so members not named below, such as integer_2, do not keep values
    // from a model opened before.
    t = UPL_Settings_Record{};
    t.integer_1 = 3;
    t.real_1 = 1;
    t.real_2 = 0.01f;
    t.real_3 = 0.01f;
    t.long_1 = 30;
    t.real_4 = 2;
    t.text = "DOVADAR";
    t.integer_3 = 3;
}

void ppl_defaults(State& s) {
    PPL_Entry_Record entry;
    // The second and sixth reals start at 1 and the others at 0; the same entry fills the whole
    // table.
    entry.reals = {0, 1, 0, 0, 0, 1, 0};
    s.PPL_Entries.fill(entry);
    PPL_Entry_Group_Record group;
    group.real_1 = 0.01f;
    group.real_3 = 1;
    s.PPL_Entry_Groups.fill(group);
    s.PPL_Groups.fill(Group_Record{});
    s.PPL_Settings = PPL_Settings_Record{};
    s.PPL_Settings.reals = {10, 2, 0.3f, 0.01f, 8, 10, 10, 0.001f, 0.1f, 25, 0.01f, 3, 3, 0.01f, 3, 1, 1, 1};
}

} // namespace

void Read_UPL_File() {
    State& s = state();
    // The order of the tables is their order in the file, for reading and writing alike.
    read_or_create(".upl", upl_defaults, s.UPL_Entries, s.UPL_Groups, s.UPL_Settings);
}

void Read_PPL_File() {
    State& s = state();
    // The groups lie between the entry groups and the settings; swapping two arguments would read
    // existing files into the wrong tables.
    read_or_create(".ppl", ppl_defaults, s.PPL_Entries, s.PPL_Entry_Groups, s.PPL_Groups, s.PPL_Settings);
}

} // namespace qx::core
