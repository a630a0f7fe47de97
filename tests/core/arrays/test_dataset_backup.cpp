#include "core/arrays/dataset_fixture.h"

#include "common/version_census.h"
#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_file.h"
#include "core/state/state.h"
#include "platform/change/disk.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/scripted_ui.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using qx::test::error_of;

using namespace qx::core;
using DatasetBackup = qx::test::DatasetFixture;

TEST_F(DatasetBackup, DataDatasetIsBackedUpAndRestored) {
    Copy_T_Files(1403, 0.0f); // no zone map yet: created filled with 0, then backed up
    const std::string created = bytes("model.mds");
    ASSERT_EQ(created.size(), 4048u);
    EXPECT_EQ(bytes("model.T1403"), created);

    qx::test::write_bytes(file("model.mds"), "edited");
    Restore_T_File(1403);
    EXPECT_EQ(bytes("model.mds"), created);
    EXPECT_FALSE(std::filesystem::exists(file("model.T1403")));
    // The editor's own put-back (Leave Editor > No) keeps nothing of the values it discards.
    EXPECT_FALSE(std::filesystem::exists(file("model.mds.kept")));

    // Without a backup nothing changes, and the caller learns which file was not put back.
    try {
        Restore_T_File(1403);
        ADD_FAILURE() << "no error";
    } catch (const qx::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.text(),
                  file("model.mds").string() + " cannot be put back as it was: its backup is missing.");
    }
    EXPECT_EQ(bytes("model.mds"), created);

    // A short file is replaced by a whole one before it is backed up.
    qx::test::write_bytes(file("model.per"), "short");
    Copy_T_Files(1401, 2.0f);
    EXPECT_EQ(bytes("model.per").size(), 4048u);
    EXPECT_EQ(f32_at(bytes("model.T1401"), 4000), 2.0f);
}

TEST_F(DatasetBackup, AFailedRestoreNamesTheFileAndKeepsTheBackup) {
    qx::test::write_bytes(file("model.T1401"), "backup");
    std::filesystem::create_directory(file("model.per")); // the dataset file cannot be replaced
    try {
        Restore_T_File(1401);
        ADD_FAILURE() << "no error";
    } catch (const qx::RuntimeError& e) {
        EXPECT_EQ(e.text(),
                  file("model.per").string() +
                      " cannot be put back as it was (Path/File access error: " + file("model.per").string() +
                      "); its earlier values stay in " + file("model.T1401").string() + ".");
    }
    EXPECT_EQ(bytes("model.T1401"), "backup");

    // A file that holds the backup's bytes already is not written again.
    std::filesystem::remove(file("model.per"));
    qx::test::write_bytes(file("model.per"), "backup");
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(file("model.per").c_str(), &before), 0);
    Restore_T_File(1401);
    EXPECT_FALSE(std::filesystem::exists(file("model.T1401")));
    ASSERT_EQ(::stat(file("model.per").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // a replacement would be a new file
}

TEST_F(DatasetBackup, ZoneFilesGetAWorkingCopy) {
    state().Zone_Block_Size = 20 * 390 + 20;

    Copy_T_Files(1503, 0.0f); // missing: created (tag, period table, two empty layers), then copied
    const std::string created = bytes("model.mdz");
    EXPECT_EQ(created.size(), 2018u + 2u * 7820u);
    EXPECT_EQ(created.substr(0, 18), "KDWIN5000_ZONEFILE");
    EXPECT_EQ(i16_at(created, 18), 1);
    EXPECT_EQ(bytes("model.{Z}"), created);

    // An untagged old file (any case): copied, then converted in both places.
    qx::test::write_bytes(file("model.MDZ"), std::string(320 + 80 * 6640, '\0'));
    std::filesystem::remove(file("model.mdz"));
    Copy_T_Files(1503, 0.0f);
    const std::string converted = bytes("model.{Z}");
    EXPECT_EQ(converted.size(), 2018u + 80u * 7820u);
    EXPECT_EQ(converted.substr(0, 18), "KDWIN5000_ZONEFILE");
    EXPECT_EQ(bytes("model.MDZ"), converted);
    // A tagged file is copied as it is.
    qx::test::write_bytes(file("model.MDZ"), created);
    Copy_T_Files(1503, 0.0f);
    EXPECT_EQ(bytes("model.{Z}"), created);
    EXPECT_FALSE(std::filesystem::exists(file("model.T1503")));

    // A number without a file extension is refused.
    EXPECT_EQ(error_of([] { Copy_T_Files(1600, 0.0f); }), 52);
    EXPECT_EQ(error_of([] { Restore_T_File(99); }), 52);
}

// A backup found as a file (file_look) is put back and removed only while it is that very file:
// one that stands in its place at a look before the read, after it, or just before the removal is
// kept, and the dataset's file is written only with what was read of the file found. A look that
// fails is named and changes nothing.
TEST_F(DatasetBackup, AFoundBackupIsPutBackAndRemovedOnlyWhileItIsTheFileFound) {
    static std::filesystem::path backup;
    static int swap_at = 0, looks = 0, fail_at = 0;
    backup = file("model.T1401");
    struct Unhook {
        ~Unhook() { qx::File_Look_Hook = nullptr; }
    } unhook;
    qx::File_Look_Hook = [](const std::filesystem::path& p) {
        if (p != backup) return 0;
        ++looks;
        if (looks == fail_at) return EIO;
        if (looks == swap_at) {
            qx::test::write_bytes(backup.parent_path() / "later", "another editing's");
            std::filesystem::rename(backup.parent_path() / "later", backup);
        }
        return 0;
    };
    struct Row {
        int swap_at, fail_at;
        bool result;
        std::string dataset, backup; // afterwards ("" for no file)
    };
    for (const Row& row : std::vector<Row>{
             {0, 0, true, "earlier", ""},
             {1, 0, false, "present", "another editing's"}, // before the read
             {2, 0, false, "present", "another editing's"}, // after the read
             {3, 0, false, "earlier", "another editing's"}, // just before the removal
             {0, 1, false, "present", "earlier"},           // the look fails
             {0, 2, false, "present", "earlier"},
             {0, 3, false, "earlier", "earlier"},
         }) {
        SCOPED_TRACE("swap at " + std::to_string(row.swap_at) + ", fail at " + std::to_string(row.fail_at));
        qx::test::write_bytes(backup, "earlier");
        qx::test::write_bytes(file("model.per"), "present");
        const qx::FileId found = qx::file_look(backup).id;
        looks = 0;
        swap_at = row.swap_at;
        fail_at = row.fail_at;
        if (row.fail_at) {
            try {
                Restore_T_File(1401, backup, found);
                ADD_FAILURE() << "no error";
            } catch (const qx::RuntimeError& e) {
                EXPECT_EQ(e.number(), 75);
                EXPECT_NE(e.text().find(std::string(qx::error_text(75)) + ": " + backup.string()),
                          std::string::npos)
                    << e.text();
            }
        } else {
            EXPECT_EQ(Restore_T_File(1401, backup, found), row.result);
        }
        swap_at = fail_at = 0;
        EXPECT_EQ(bytes("model.per"), row.dataset);
        EXPECT_EQ(std::filesystem::exists(backup) ? bytes("model.T1401") : "", row.backup);
    }

    // The No to the question: only the file found goes.
    for (const int swap : {0, 1}) {
        qx::test::write_bytes(backup, "earlier");
        const qx::FileId found = qx::file_look(backup).id;
        looks = 0;
        swap_at = swap;
        EXPECT_EQ(Remove_Found_Backup(backup, found), swap == 0);
        EXPECT_EQ(std::filesystem::exists(backup), swap != 0);
    }
    swap_at = 0;
    std::filesystem::remove(backup);
    EXPECT_TRUE(Remove_Found_Backup(backup, qx::FileId(1))); // gone already
}

// A backup found at an opening, which no record of ours binds, is put back keeping what it
// replaces: the dataset's present file takes the first free "<file>.kept" (a second name of the
// very file, its number and time as they were) unless the backup holds its very bytes or they stand
// at a name no save of a model writes (a ".kept", ".earlier", ".newer" or ".moved" file of the
// user's own). Any other file vouches for nothing: another dataset of this model or another model's
// file (a later save changes them), a hidden file, another backup, another user's file, a file the
// same answer writes. A write that fails takes the kept name back. Each time every version the
// folder held stands in some file after.
TEST_F(DatasetBackup, AFoundBackupPutBackKeepsThePresentFileUnlessItsBytesAreKeptAlready) {
    namespace fs = std::filesystem;
    struct Row {
        const char* name;
        std::function<void(const fs::path& folder)> arrange; // beside "earlier" in the backup, "present"
        const char* kept;                                    // where the present values go; nullptr: none
        bool fails = false;                                  // the write of the dataset's file fails
        bool root = false;                                   // needs root (a file of another user)
    };
    const Row rows[] = {
        {"in no other file", [](const fs::path&) {}, "model.per.kept"},
        {"the kept name taken",
         [](const fs::path& f) { qx::test::write_bytes(f / "model.per.kept", "kept before"); },
         "model.per.kept2"},
        {"in another visible file",
         [](const fs::path& f) { qx::test::write_bytes(f / "per copy", "present"); }, "model.per.kept"},
        {"in another dataset of this model",
         [](const fs::path& f) { qx::test::write_bytes(f / "model.hea", "present"); }, "model.per.kept"},
        {"in another model's dataset",
         [](const fs::path& f) { qx::test::write_bytes(f / "other.per", "present"); }, "model.per.kept"},
        {"in a kept file of the user's own",
         [](const fs::path& f) { qx::test::write_bytes(f / "model.hea.kept", "present"); }, nullptr},
        {"in an earlier file of the user's own",
         [](const fs::path& f) { qx::test::write_bytes(f / "model.per.earlier2", "present"); }, nullptr},
        {"in a hidden file only", [](const fs::path& f) { qx::test::write_bytes(f / ".per", "present"); },
         "model.per.kept"},
        {"in another backup only",
         [](const fs::path& f) { qx::test::write_bytes(f / "model.T1402", "present"); }, "model.per.kept"},
        {"in a file the same answer writes",
         [](const fs::path& f) { qx::test::write_bytes(f / "model.por", "present"); }, "model.per.kept"},
        {"in another user's kept file only",
         [](const fs::path& f) {
             qx::test::write_bytes(f / "model.hea.kept", "present");
             ASSERT_EQ(::chown((f / "model.hea.kept").c_str(), 65534, 65534), 0);
         },
         "model.per.kept", false, true},
        {"the file holds the backup already",
         [](const fs::path& f) { qx::test::write_bytes(f / "model.per", "earlier"); }, nullptr},
        {"no present file", [](const fs::path& f) { fs::remove(f / "model.per"); }, nullptr},
        {"the write fails", [](const fs::path&) {}, nullptr, true},
    };
    struct Unhook {
        ~Unhook() { qx::Whole_File_Write_Hook = nullptr; }
    } unhook;
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.root && ::geteuid() != 0) continue; // another user's file needs root
        const fs::path folder = file("r" + std::to_string(++i));
        fs::create_directory(folder);
        Set_Model_Paths((folder / "model.qx1").string());
        const fs::path per = folder / "model.per", backup = folder / "model.T1401";
        qx::test::write_bytes(backup, "earlier");
        qx::test::write_bytes(per, "present");
        row.arrange(folder);
        struct stat before {};
        const bool present = ::stat(per.c_str(), &before) == 0;
        const qx::test::VersionCensus census(folder);
        const auto tree = qx::test::tree_bytes(folder);
        const qx::FileId found = qx::file_look(backup).id;
        qx::Whole_File_Write_Hook = row.fails ? +[](const fs::path&) { return ENOSPC; } : nullptr;
        std::optional<Kept_Present> kept;
        if (row.fails) {
            try {
                Restore_Found_Backup(1401, backup, found, std::nullopt, kept);
                ADD_FAILURE() << "no error";
            } catch (const qx::RuntimeError& e) {
                EXPECT_EQ(e.text().rfind(per.string() + " cannot be put back as it was (Disk full", 0), 0u)
                    << e.text();
            }
            qx::Whole_File_Write_Hook = nullptr;
            EXPECT_FALSE(kept);
            EXPECT_EQ(qx::test::tree_bytes(folder), tree); // the kept name taken back
            continue;
        }
        EXPECT_TRUE(Restore_Found_Backup(1401, backup, found, std::nullopt, kept));
        EXPECT_EQ(census.lost(folder), "");
        EXPECT_EQ(qx::test::read_bytes(per), "earlier");
        EXPECT_FALSE(fs::exists(backup));
        if (!row.kept) {
            EXPECT_FALSE(kept) << kept->kept;
            continue;
        }
        EXPECT_TRUE(kept) << "the present values were not kept";
        if (!kept) continue;
        EXPECT_EQ(kept->file, per);
        EXPECT_EQ(kept->kept, folder / row.kept);
        EXPECT_EQ(qx::test::read_bytes(folder / row.kept), "present");
        struct stat after {};
        ASSERT_TRUE(present);
        ASSERT_EQ(::stat((folder / row.kept).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

// A found backup of an editing that was saved is given a name of its own beside the dataset's
// file, never over a file: "<file>.earlier", then ".earlier2" while that is taken. One whose bytes
// stand at the dataset's file itself goes instead, and one that is no longer the file found stays.
TEST_F(DatasetBackup, AFoundBackupOfASavedEditingIsNamedBesideItsFile) {
    namespace fs = std::filesystem;
    const fs::path per = file("model.per"), backup = file("model.T1401");
    qx::test::write_bytes(per, "saved");
    struct Row {
        const char* name;
        const char* backup;  // its bytes
        const char* earlier; // the name it takes; nullptr: it goes
        bool found = true;
    };
    const Row rows[] = {
        {"first", "earlier 1", "model.per.earlier"},
        {"the name taken", "earlier 2", "model.per.earlier2"},
        {"the saved values", "saved", nullptr},
        {"another file now", "earlier 3", nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qx::test::write_bytes(backup, row.backup);
        const qx::FileId found = qx::file_look(backup).id;
        if (!row.found) {
            fs::remove(backup);
            qx::test::write_bytes(backup, "written since");
        }
        const qx::test::VersionCensus census(dir.path());
        const Named_Backup named = Name_Found_Backup(backup, found, Backup_Print(backup), per);
        EXPECT_EQ(named.found, row.found);
        EXPECT_EQ(census.lost(dir.path()), "");
        EXPECT_EQ(bytes("model.per"), "saved");
        if (!row.found) {
            EXPECT_EQ(bytes("model.T1401"), "written since");
            continue;
        }
        EXPECT_FALSE(fs::exists(backup));
        EXPECT_EQ(named.earlier, row.earlier ? file(row.earlier) : fs::path());
        if (row.earlier) {
            EXPECT_EQ(bytes(row.earlier), row.backup);
        }
    }
    EXPECT_EQ(bytes("model.per.earlier"), "earlier 1");
}

} // namespace
