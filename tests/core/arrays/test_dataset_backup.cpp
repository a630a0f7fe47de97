#include "core/arrays/dataset_fixture.h"

#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_file.h"
#include "platform/scripted_ui.h"

#include <vector>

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

    // Without a backup nothing changes and nothing is said.
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed(ui);
    Restore_T_File(1403);
    EXPECT_EQ(bytes("model.mds"), created);
    EXPECT_TRUE(ui.of_kind("message").empty());

    // A short file is replaced by a whole one before it is backed up.
    qx::test::write_bytes(file("model.per"), "short");
    Copy_T_Files(1401, 2.0f);
    EXPECT_EQ(bytes("model.per").size(), 4048u);
    EXPECT_EQ(f32_at(bytes("model.T1401"), 4000), 2.0f);
}

TEST_F(DatasetBackup, AFailedRestoreIsReportedAndKeepsTheBackup) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed(ui);
    qx::test::write_bytes(file("model.T1401"), "backup");
    std::filesystem::create_directory(file("model.per")); // the dataset file cannot be replaced
    Restore_T_File(1401);
    EXPECT_EQ(bytes("model.T1401"), "backup");
    const auto messages = ui.of_kind("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Application Error");
    EXPECT_NE(messages[0].text.find("Restore_T_File"), std::string::npos);
    EXPECT_NE(messages[0].text.find("ARRAYIO"), std::string::npos);
}

TEST_F(DatasetBackup, ZoneFilesGetAWorkingCopy) {
    std::vector<std::string> calls;
    qx::hooks().Create_Zone_File = [&](std::int16_t n) {
        calls.push_back("create " + std::to_string(n));
        qx::test::write_bytes(file("model.mdz"), "KDWIN5000_ZONEFILE");
    };
    qx::hooks().Convert_Zone_File = [&](const std::string& zone, const std::string& copy) {
        calls.push_back("convert " + std::filesystem::path(zone).filename().string() + " " +
                        std::filesystem::path(copy).filename().string());
    };

    Copy_T_Files(1503, 0.0f); // missing: created, then copied
    EXPECT_EQ(bytes("model.{Z}"), "KDWIN5000_ZONEFILE");
    qx::test::write_bytes(file("model.MDZ"), "old zones");
    std::filesystem::remove(file("model.mdz"));
    Copy_T_Files(1503, 0.0f); // existing (any case): copied, then converted
    EXPECT_EQ(bytes("model.{Z}"), "old zones");
    EXPECT_EQ(calls, (std::vector<std::string>{"create 1503", "convert model.MDZ model.{Z}"}));
    EXPECT_FALSE(std::filesystem::exists(file("model.T1503")));

    // A number without a file extension is refused.
    EXPECT_EQ(error_of([] { Copy_T_Files(1600, 0.0f); }), 52);
    EXPECT_EQ(error_of([] { Restore_T_File(99); }), 52);
}

} // namespace
