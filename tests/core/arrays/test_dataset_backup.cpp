#include "core/arrays/dataset_fixture.h"

#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_file.h"
#include "core/state/state.h"
#include "platform/change/disk.h"
#include "platform/runtime_error.h"
#include "platform/scripted_ui.h"

#include <vector>

#include <sys/stat.h>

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

} // namespace
