/*
 * Checks which settings file is read and written: the per-user file, the one in the program
 * folder, or the option file beside the open model. Tests write raw bytes, call the readers and
 * writers with the program folder's path, and compare returned values and file contents. Failures
 * appear as messages in the scripted interface, so an empty call list means that nothing was
 * reported.
 */
#include "core/services/settings_files.h"

#include "core/core_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qx::core {
namespace {

using test::read_bytes;
using test::write_bytes;

struct SettingsFilesTest : test::CoreFixture {
    // The path handed to each call; the functions turn to the per-user file by themselves.
    std::string ini() const { return (program / "qx.ini").string(); }
    std::filesystem::path user_ini() const { return User_Settings_File(); }
    void write_user_ini(const std::string& text) {
        std::filesystem::create_directories(user_ini().parent_path());
        write_bytes(user_ini(), text);
    }
};

TEST_F(SettingsFilesTest, ReadsEachKeyPerUserFirstThenFromTheProgramFolder) {
    EXPECT_EQ(GetModelPath(ini()), "");
    EXPECT_FALSE(Settings_File_Exists(ini()));

    write_bytes(ini(), "[HELP]\r\nFORMAT=Html\r\n");
    EXPECT_TRUE(Settings_File_Exists(ini()));
    EXPECT_EQ(GetModelPath(ini()), ""); // no section PATH
    EXPECT_EQ(GetHelpFormat(ini()), "Html");

    // Sections and keys match in any letter case. The fallback works key by key: the path now
    // comes from this file while FORMAT still comes from the program folder.
    write_user_ini("[path]\r\nmodelpath=/home/u/models\r\n");
    EXPECT_EQ(GetModelPath(ini()), "/home/u/models");
    EXPECT_EQ(GetHelpFormat(ini()), "Html"); // the per-user file lacks it
    write_user_ini("[HELP]\r\nFORMAT=Windows\r\n");
    EXPECT_EQ(GetHelpFormat(ini()), "Windows");
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(SettingsFilesTest, WritesWhereTheNextReadLooks) {
    // No per-user file and a writable program folder: the program folder's file.
    SaveModelPath("/data/a", ini());
    EXPECT_EQ(read_bytes(ini()), "[PATH]\r\nMODELPATH=/data/a\r\n");
    EXPECT_FALSE(std::filesystem::exists(user_ini()));

    // Once a per-user file exists, every write goes there.
    write_user_ini("");
    // An empty per-user file is enough to attract the writes; its content plays no part.
    SaveHelpFormat("Html", ini());
    SaveModelPath("/data/b", ini());
    EXPECT_EQ(read_bytes(user_ini()), "[HELP]\r\nFORMAT=Html\r\n[PATH]\r\nMODELPATH=/data/b\r\n");
    EXPECT_EQ(GetModelPath(ini()), "/data/b");
    // The older value stays in the program folder's file, hidden from reads by the per-user one.
    EXPECT_EQ(read_bytes(ini()), "[PATH]\r\nMODELPATH=/data/a\r\n");
}

TEST_F(SettingsFilesTest, AProgramFolderThatCannotBeWrittenSendsTheWritePerUser) {
    // This folder is never created, so no qx.ini can be written into it.
    set_program_folder(dir / "missing");
    const std::string missing_ini = (dir / "missing" / "qx.ini").string();
    SaveHelpFormat("Windows", missing_ini);
    EXPECT_EQ(GetHelpFormat(missing_ini), "Windows");
    EXPECT_EQ(read_bytes(user_ini()), "[HELP]\r\nFORMAT=Windows\r\n");
    // True although missing_ini itself does not exist, because the per-user file counts.
    EXPECT_TRUE(Settings_File_Exists(missing_ini));
}

TEST_F(SettingsFilesTest, ThePerUserFileIsUtf8TheProgramFolderFileWindows1252) {
    // A folder name with characters Windows-1252 lacks is kept per user.
    const std::string folder = "/data/\xce\xa9mega \xe6\xb0\xb4/\xc3\xa4";
    write_user_ini("");
    SaveModelPath(folder, ini());
    // The bytes go into the file unchanged, as UTF-8.
    EXPECT_EQ(read_bytes(user_ini()), "[PATH]\r\nMODELPATH=" + folder + "\r\n");
    EXPECT_EQ(GetModelPath(ini()), folder);
    EXPECT_TRUE(ui.calls.empty());

    // The program folder's file is shared with the Windows program: "\xc3\xa4" is stored as 0xE4.
    std::filesystem::remove(user_ini());
    SaveModelPath("/data/\xc3\xa4", ini());
    EXPECT_EQ(read_bytes(ini()), "[PATH]\r\nMODELPATH=/data/\xe4\r\n");
    // Reading converts the single byte back, so callers get UTF-8 from either file.
    EXPECT_EQ(GetModelPath(ini()), "/data/\xc3\xa4");
}

TEST_F(SettingsFilesTest, AFailedWriteIsReported) {
    // Neither the program folder nor the per-user folder can be written.
    write_bytes(dir / "blocker", "x");
    // Copied before setenv, which may invalidate the pointer from getenv. The variable must be set
    // when the test starts, since a std::string cannot be made from null.
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    // blocker is a plain file, so no folder can be created beneath it.
    setenv("XDG_CONFIG_HOME", (dir / "blocker").c_str(), 1);
    SaveModelPath("/x", (dir / "missing" / "qx.ini").string());
    // Restored before the assertions, because a failing ASSERT_EQ leaves the test at once and
    // later tests would keep the unusable folder.
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].rfind("module: GLO\r\nfunction: SaveModelPath\r\n\r\n", 0), 0u);
}

TEST_F(SettingsFilesTest, ModelPathIsReadWholeOtherValuesAt299Characters) {
    // Both values are 400 characters long, so only the limit of the reader can make their results
    // differ.
    const std::string long_path = "/" + std::string(399, 'p');
    const std::string long_format(400, 'f');
    write_bytes(ini(), "[PATH]\r\nMODELPATH=" + long_path + "\r\n[HELP]\r\nFORMAT=" + long_format + "\r\n");
    EXPECT_EQ(GetModelPath(ini()), long_path);
    EXPECT_EQ(GetHelpFormat(ini()), long_format.substr(0, 299));
}

TEST_F(SettingsFilesTest, OptionFileBesideTheModel) {
    struct Case {
        std::string model, izv;
    } cases[] = {{"a.qx1", "a.izv"}, {"b.kd5", "b.izv"}};
    for (const Case& c : cases) {
        open_model(dir / c.model);
        EXPECT_TRUE(Save_IZV_Data("PICARD", "MAXIT", "25"));
        EXPECT_EQ(read_bytes(dir / c.izv), "[PICARD]\r\nMAXIT=25\r\n") << c.model;
        std::string buffer = "old content";
        EXPECT_EQ(Get_IZV_Data("picard", "maxit", buffer), "25");
        EXPECT_EQ(buffer, "25");
        // A missing key empties the buffer too, so the 25 of the call before does not linger.
        EXPECT_EQ(Get_IZV_Data("PICARD", "NEVER", buffer), "");
        EXPECT_EQ(buffer, "");
    }
    // An existing option file in another case is the one read and rewritten.
    open_model(dir / "c.qx1");
    write_bytes(dir / "C.IZV", "[koppx]\r\nK=1\r\n");
    Save_IZV_Data("koppx", "K", std::string(400, 'v'));
    EXPECT_FALSE(std::filesystem::exists(dir / "c.izv"));
    EXPECT_EQ(Get_IZV_Data("KOPPX", "k"), std::string(299, 'v'));
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(SettingsFilesTest, WithoutAModelTheOptionFileIsNotTouched) {
    std::string buffer = "old";
    EXPECT_EQ(Get_IZV_Data("PICARD", "MAXIT", buffer), "");
    EXPECT_EQ(buffer, "");
    EXPECT_FALSE(Save_IZV_Data("PICARD", "MAXIT", "25"));
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0],
              "module: GLO\r\nfunction: Get_IZV_Data\r\n\r\n5: Invalid procedure call or argument");
    EXPECT_EQ(ui.messages()[1].rfind("module: GLO\r\nfunction: Save_IZV_Data\r\n", 0), 0u);
    // An empty model path with the extension added would give this name in the current folder.
    EXPECT_FALSE(std::filesystem::exists(".izv"));
}

TEST_F(SettingsFilesTest, AFailedOptionFileWriteIsReported) {
    open_model(dir / "gone" / "a.qx1");
    EXPECT_FALSE(Save_IZV_Data("PICARD", "MAXIT", "25"));
    ASSERT_EQ(ui.messages().size(), 1u);
    // The message ends with the full path of the option file, derived from the model's name.
    EXPECT_EQ(ui.messages()[0], "module: GLO\r\nfunction: Save_IZV_Data\r\n\r\n75: Path/File access error\r\n"
                                "case variable: Path/File access error: " +
                                    (dir / "gone" / "a.izv").string());
}

} // namespace
} // namespace qx::core
