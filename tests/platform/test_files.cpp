#include "common/test_support.h"
#include "platform/binary_file.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qx;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace {

using qx::test::error_of;

// One rule for every lookup: the exact spelling; else the one match whose stem (before the first
// dot) is spelled as asked; else the only match. Several and none preferred: missing.
TEST(Files, OneCaseRuleFindsTheModelsOwnFileOrNone) {
    const struct {
        std::vector<const char*> files;
        const char* asked;
        const char* found; // nullptr: none
    } cases[] = {
        {{"Model.TRN"}, "model.trn", "Model.TRN"},              // the only match
        {{"DEMO.PER"}, "demo.per", "DEMO.PER"},                 // a model made where case does not count
        {{"Model.TRN", "model.trn"}, "model.trn", "model.trn"}, // the exact spelling
        {{"m.trn", "M.TRN"}, "m.TRN", "m.trn"},                 // the stem spelled as asked
        {{"m.trn", "M.TRN"}, "M.trn", "M.TRN"},
        {{"m.pol.BAK", "M.POL.bak"}, "m.pol.bak", "m.pol.BAK"}, // the stem ends at the first dot
        {{"Model.TRN", "model.trn"}, "MODEL.trn", nullptr},     // neither is the model's
        {{"M.trn", "M.TRN"}, "m.TRN", nullptr},
        {{"m.trn", "m.TRN"}, "m.Trn", nullptr}, // both preferred: no one file
        {{"M.trn", "M.TRN", "m.trn"}, "m.TRN", "m.trn"},
        {{}, "none.xy", nullptr},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* f : c.files)
            write_bytes(dir / f, f);
        SCOPED_TRACE(c.asked);
        const auto found = find_nocase(dir / c.asked);
        EXPECT_EQ(found, c.found ? std::optional(dir / c.found) : std::nullopt);
        // A reader opens the same file or meets a missing one; a writer rewrites it or makes the
        // name as asked.
        if (c.found) {
            EXPECT_EQ(read_whole_file(dir / c.asked), c.found);
            EXPECT_EQ(resolve_nocase(dir / c.asked), dir / c.found);
        } else {
            EXPECT_EQ(error_of([&] { read_whole_file(dir / c.asked); }), 53);
            EXPECT_FALSE(try_read_whole_file(dir / c.asked));
            EXPECT_EQ(resolve_nocase(dir / c.asked), dir / c.asked);
        }
        EXPECT_EQ(case_variants(dir / c.asked).size(), c.files.size());
    }
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.xy");
    EXPECT_FALSE(find_nocase(dir / "FOLDER.XY")); // folders are not files
    EXPECT_TRUE(case_variants(dir / "FOLDER.XY").empty());
}

TEST(Files, AWholeFileIsReadWhateverItsSizeOrKind) {
    TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{300001}}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 % 251);
        write_bytes(dir / "f.bin", bytes);
        EXPECT_EQ(read_whole_file(dir / "f.bin"), bytes) << size;
        EXPECT_EQ(try_read_whole_file(dir / "f.bin"), bytes) << size;
    }
    // A file whose size the system does not tell beforehand.
    const std::string status = read_whole_file("/proc/self/status");
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_NE(status.find("VmRSS:"), std::string::npos);
}

TEST(Files, AMissingFileGives53AMissingFolder76) {
    TempDir dir;
    write_bytes(dir / "plain", "");
    const struct {
        fs::path path;
        int error;
    } cases[] = {
        {dir / "none.xy", 53},
        {dir / "gone" / "m.xy", 76},
        {dir / "gone" / "deeper" / "m.xy", 76},
        {dir / "plain" / "m.xy", 76}, // a file where the folder should be
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { read_whole_file(c.path); }), c.error) << c.path;
        EXPECT_EQ(error_of([&] { TextIn in(c.path); }), c.error) << c.path;
        EXPECT_EQ(error_of([&] { BinaryFile in(c.path, BinaryFile::Mode::Read); }), c.error) << c.path;
    }
    // A copy names the file it did not find.
    try {
        copy_to_new_file(dir / "none.xy", dir / "copy.xy");
        ADD_FAILURE() << "copied a missing file";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.text(), "File not found: " + (dir / "none.xy").string());
    }
    EXPECT_FALSE(fs::exists(dir / "copy.xy"));
}

TEST(Files, AtomicReplaceKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    write_bytes(dir / "m.typ", "old");
    chmod((dir / "m.typ").c_str(), 0640);
    atomic_write(dir / "m.typ", "new");
    EXPECT_EQ(read_bytes(dir / "m.typ"), "new");
    struct stat st {};
    stat((dir / "m.typ").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The permission bits of `p`, the special ones (set-user-ID, set-group-ID, sticky) included.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A new file made from another takes the source's permission bits less those the umask clears, as
// cp does: a model on a FAT stick shows every file 0777, and its copy in the home folder must not
// be writable by every local user. A file that is there keeps its own bits; a new file made from
// nothing takes the usual ones less the umask.
TEST(Files, ANewFileMadeFromAnotherTakesTheSourcesBitsLessTheUmask) {
    const struct {
        mode_t source, umask, copy;
    } cases[] = {
        {0777, 022, 0755},                     // a FAT or exFAT disk's file
        {0644, 022, 0644},  {0600, 022, 0600}, // a private file stays private
        {04755, 022, 0755},                    // never a set-user-ID copy
        {0777, 077, 0700},  {0444, 027, 0440}, {0666, 0, 0666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " under umask " + std::to_string(c.umask));
        TempDir dir;
        write_bytes(dir / "from.dat", "copied");
        ASSERT_EQ(::chmod((dir / "from.dat").c_str(), c.source), 0);
        write_bytes(dir / "older.dat", "older");
        ASSERT_EQ(::chmod((dir / "older.dat").c_str(), 0640), 0);
        const mode_t before = ::umask(c.umask);
        copy_to_new_file(dir / "from.dat", dir / "copy.dat");
        mode_t read_mode = 0, opened_mode = 0;
        const std::string read = read_whole_file(dir / "from.dat", &read_mode);
        const std::string opened = read_copy_source(dir / "from.dat", &opened_mode);
        write_copy(dir / "written.dat", read, read_mode);
        write_copy(dir / "opened.dat", opened, opened_mode);
        write_copy(dir / "older.dat", opened, opened_mode);
        atomic_write(dir / "fresh.dat", "made from nothing");
        ::umask(before);
        for (const char* copy : {"copy.dat", "written.dat", "opened.dat"}) {
            EXPECT_EQ(read_bytes(dir / copy), "copied") << copy;
            EXPECT_EQ(mode_of(dir / copy), c.copy) << copy;
        }
        EXPECT_EQ(read_bytes(dir / "older.dat"), "copied");
        EXPECT_EQ(mode_of(dir / "older.dat"), 0640u);
        EXPECT_EQ(mode_of(dir / "fresh.dat"), 0666 & ~c.umask);
        EXPECT_EQ(mode_of(dir / "from.dat"), c.source);
    }
}

// The text of the run-time error `f` raises, with its number in front ("75: ..."); empty when none.
template <class F> std::string numbered_error_of(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return std::to_string(e.number()) + ": " + e.text();
    }
    return {};
}

// Every refusal names the file: "75: Path/File access error: <file>".
TEST(Files, AFailedReplaceKeepsTheOldFile) {
    TempDir dir;
    const auto refusal = [](const std::filesystem::path& p) {
        return "75: Path/File access error: " + p.string();
    };
    EXPECT_EQ(numbered_error_of([&] { atomic_write(dir / "missing" / "m.typ", "x"); }),
              refusal(dir / "missing" / "m.typ"));
    std::filesystem::create_directory(dir / "m.mco");
    EXPECT_EQ(numbered_error_of([&] { atomic_write(dir / "m.mco", "x"); }), refusal(dir / "m.mco"));
    EXPECT_EQ(numbered_error_of([&] { ReplacingFile f(dir / "m.mco"); }), refusal(dir / "m.mco"));
    if (geteuid() == 0) return; // root writes into read-only folders and files
    write_bytes(dir / "locked.typ", "old");
    chmod((dir / "locked.typ").c_str(), 0444);
    EXPECT_EQ(numbered_error_of([&] { atomic_write(dir / "locked.typ", "new"); }),
              refusal(dir / "locked.typ"));
    EXPECT_EQ(read_bytes(dir / "locked.typ"), "old");
    auto ro = dir / "ro";
    std::filesystem::create_directory(ro);
    write_bytes(ro / "m.typ", "old");
    chmod(ro.c_str(), 0555);
    EXPECT_EQ(numbered_error_of([&] { atomic_write(ro / "m.typ", "new"); }), refusal(ro / "m.typ"));
    EXPECT_EQ(numbered_error_of([&] { atomic_write(ro / "new.typ", "new"); }), refusal(ro / "new.typ"));
    chmod(ro.c_str(), 0755);
    EXPECT_EQ(read_bytes(ro / "m.typ"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ro), {}), 1);
}

TEST(Files, AStreamedReplaceAppearsOnlyWhenCommitted) {
    TempDir dir;
    const auto p = dir / "plot.dxf";
    write_bytes(p, "old");
    chmod(p.c_str(), 0640);
    {
        ReplacingFile f(p);
        f.write("new ");
        f.write(std::string(100000, 'x')); // beyond the buffer
        EXPECT_EQ(read_bytes(p), "old");
        f.commit();
    }
    EXPECT_EQ(read_bytes(p).size(), 100004u);
    EXPECT_EQ(std::filesystem::status(p).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    {
        ReplacingFile f(p);
        f.write("dropped"); // never committed
    }
    EXPECT_EQ(read_bytes(p).size(), 100004u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(replace_check(dir / "new.dxf"), 0); // a new name checks nothing into being
    EXPECT_FALSE(std::filesystem::exists(dir / "new.dxf"));
    EXPECT_EQ(replace_check(dir / "no" / "x.dxf"), 76);
    EXPECT_EQ(replace_check(dir.path()), 75);
}

TEST(Files, AFailedReplaceByAStreamIsRefusedForAReadOnlyFile) {
    TempDir dir;
    if (geteuid() == 0) return; // root writes into read-only folders and files
    write_bytes(dir / "locked.dxf", "old");
    chmod((dir / "locked.dxf").c_str(), 0444);
    EXPECT_EQ(replace_check(dir / "locked.dxf"), 70);
    EXPECT_EQ(numbered_error_of([&] { ReplacingFile f(dir / "locked.dxf"); }),
              "70: Permission denied: " + (dir / "locked.dxf").string());
    auto ro = dir / "ro";
    std::filesystem::create_directory(ro);
    chmod(ro.c_str(), 0555);
    EXPECT_EQ(replace_check(ro / "new.dxf"), 70);
    EXPECT_EQ(numbered_error_of([&] { ReplacingFile f(ro / "new.dxf"); }),
              "70: Permission denied: " + (ro / "new.dxf").string());
    chmod(ro.c_str(), 0755);
    EXPECT_EQ(read_bytes(dir / "locked.dxf"), "old");
}

TEST(Files, AppendCreatesThenAppends) {
    TempDir dir;
    append_to_file(dir / "error.log", "a\r\n");
    append_to_file(dir / "error.log", "b\r\n");
    EXPECT_EQ(read_bytes(dir / "error.log"), "a\r\nb\r\n");
    EXPECT_EQ(error_of([&] { append_to_file(dir / "no" / "error.log", "x"); }), 76);
}

} // namespace
