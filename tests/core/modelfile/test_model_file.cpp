/*
 * Tests how a model file, an INI-style text, is read, version-checked and written, with its values
 * held in the process-wide state() in between. A test either writes raw bytes, reads them and
 * checks fields, or sets fields, writes and checks the text. The path must be set before a read or
 * write, because it is kept in state().Model_File. Failures arrive as a numbered RuntimeError, and
 * several tests check that state and files are then as they were before. The last tests cover the
 * status table and a change that commits settings and files together.
 */
#include "common/test_support.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/profile.h"
#include "platform/runtime_error.h"
#include "platform/scripted_ui.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace {

// Declaration order matters: installed refers to ui, and members are destroyed in reverse, so the
// installation ends while ui still exists.
struct ModelFileTest : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};

    // State and hooks outlive a single test, so they are reset on both sides of it. The path goes
    // in after the reset because it is itself part of the state.
    void SetUp() override {
        reset_state();
        reset_hooks();
        open_path("Model.qx1");
    }
    void TearDown() override {
        reset_hooks();
        reset_state();
    }
    void open_path(const std::string& name) { Set_Model_Paths((dir / name).string()); }
    // Flags use -1 for true and 0 for false. The result is copied to last_success only when the
    // reader returns, so an exception leaves the earlier value there.
    void read(bool check_version = false) {
        std::int16_t success = 0, check = check_version ? -1 : 0;
        Read_Model_File(success, check);
        last_success = success;
    }
    std::string file_text() { return read_bytes(state().Model_File); }
    std::int16_t last_success = 0;
};

// With no file on disk the read supplies defaults, and the write is compared byte for byte with a
// stored file. A changed default, key order or number format therefore shows up here.
TEST_F(ModelFileTest, NewFileFromTheDefaults) {
    read();
    Write_Model_File();
    EXPECT_EQ(file_text(), read_bytes(std::string(QX_TEST_DATA) + "/modelfile/new_model.qx1"));
}

TEST_F(ModelFileTest, AMissingFileReadsAsTheDefaults) {
    auto& s = state();
    // The check of all 225 cells below expects 0 here, so the read has to clear what an earlier
    // model left and not just fill in the cells that have a default.
    s.Model_Header.Data_Status(3, 3) = 2; // from an earlier model
    read(true);
    EXPECT_EQ(last_success, -1);
    const auto& h = s.Model_Header;
    EXPECT_EQ(h.NCOL, 30);
    EXPECT_EQ(h.NROW, 30);
    EXPECT_EQ(h.NLAY, 1);
    EXPECT_EQ(h.Sheet_X2, 1000.0f);
    EXPECT_EQ(s.HNOFLO, -999.99f);
    EXPECT_EQ(s.HDRY, -1e30f);
    EXPECT_EQ(s.CINACT, 1e30f);
    EXPECT_EQ(h.BCF_Version, 2);
    EXPECT_EQ(h.Recharge_Flag, 1);
    EXPECT_EQ(s.Simulation_Mode, 1);
    // The description has a fixed width of 132 characters, so an empty one is 132 blanks and not
    // an empty string.
    EXPECT_EQ(h.Model_Description.str(), std::string(132, ' '));
    EXPECT_EQ(s.Grid_Moved, -1);
    EXPECT_EQ(s.Current_Period, 1);
    // This is 12632256, the three bytes of the colour each being 192 and packed as low + 256 x
    // middle + 65536 x high.
    EXPECT_EQ(s.Color_Mesh, 192 + 256 * 192 + 65536 * 192);
    EXPECT_EQ(s.Color_Discharge_Well, 255);
    EXPECT_EQ(s.Color_Recharge_Well, 65536 * 255);
    for (int i = 1; i <= 15; ++i)
        for (int j = 1; j <= 15; ++j)
            EXPECT_EQ(Data_Status(i, j), (i == 7 && j == 10) || (i == 15 && j == 15) ? 2 : 0)
                << i << "," << j;
    // Reading also sizes the grid arrays from the counts: 30 columns and rows give an upper bound
    // of 30, and 31 for the column centres.
    EXPECT_EQ(s.DELR.ubound(), 30);
    EXPECT_EQ(s.Column_Center_X.ubound(), 31);
    EXPECT_EQ(s.Cell_World_Y.ubound(2), 30);
    EXPECT_FALSE(std::filesystem::exists(s.Model_File)); // reading never creates the file
}

TEST_F(ModelFileTest, VersionTestChangesNothing) {
    using namespace std::string_literals;
    // The two refusals spell the file differently. A version below 5000 is reported with the
    // extension in lower case, while content that is no model file is reported under the path
    // exactly as given.
    const std::string old_version = (dir / "Old.qx1").string() + " is not a model file of KD 5.";
    const std::string no_model = (dir / "Old.QX1").string() + " is not a model file of QX 1 or KD 5.";
    // The version limit lies between 4999, refused, and 5000, accepted; a number that cannot be
    // read is refused like an old one. A file of no bytes passes, yet one holding just a line end
    // does not. The s suffix keeps embedded zero bytes, where a plain literal would end at the
    // first one.
    struct Case {
        std::string content;
        bool accepted;
        std::string message = {};
    } cases[] = {{"[INFO]\r\nDESCRIPTION=x\r\n", true},
                 {"[VERSION]\r\nNUMBER=4999\r\n", false, old_version},
                 {"[VERSION]\r\nNUMBER=abc\r\n", false, old_version},
                 {"[version]\r\nnumber=5000\r\n", true},
                 {"[VERSION]\r\nNUMBER=5001\r\n", true},
                 // An older model file without [VERSION]: any section of the model file will do,
                 // as the profile reader takes its header line.
                 {"  [ dimension \r\nNX=3\r\n", true},
                 {"[Animation]\r\n", true},
                 {"", true},
                 // Anything else is no model file: text with other sections or none, or a zero byte.
                 {"Shopping list\nmilk\n[Groceries]\nbread=2\n", false, no_model},
                 {"VERSION NUMBER=5000 DIMENSION\r\n", false, no_model},
                 {"\r\n", false, no_model},
                 {"[VERSION]\r\nNUMBER=5000\r\n\0"s, false, no_model},
                 {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR[INFO]"s, false, no_model}};
    for (const Case& c : cases) {
        write_bytes(dir / "Old.QX1", c.content);
        // Messages accumulate over the cases, so the count of one expected below needs an empty
        // list at the start of each.
        ui.calls.clear();
        EXPECT_EQ(Check_Model_Version((dir / "Old.QX1").string()), c.accepted) << c.content;
        EXPECT_EQ(read_bytes(dir / "Old.QX1"), c.content);
        // Counting the folder's entries shows that the check left no temporary or renamed file
        // beside the one it was given.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << c.content;
        if (!c.accepted) {
            ASSERT_EQ(ui.messages().size(), 1u);
            // The version test names the model file the path names, as the opening would form it.
            EXPECT_EQ(ui.messages()[0], c.message);
            EXPECT_EQ(ui.calls[0].icon, MsgIcon::Critical);
        } else {
            EXPECT_TRUE(ui.calls.empty()) << c.content;
        }
    }
    EXPECT_TRUE(Check_Model_Version((dir / "none.qx1").string()));

    // A refused file ends the read before the state is touched: NCOL is neither the file's 5 nor
    // the default 30 but still the 0 of a reset state.
    write_bytes(dir / "Model.qx1", "[VERSION]\r\nNUMBER=4000\r\n[DIMENSION]\r\nNX=5\r\n");
    read(true);
    EXPECT_EQ(last_success, 0);
    EXPECT_EQ(state().Model_Header.NCOL, 0);
}

TEST_F(ModelFileTest, AValueOutOfItsRangeLeavesTheStateAlone) {
    // Each line breaks the range of its target by type or size: 40000 is above the 16-bit limit of
    // 32767, -32769 is one below its minimum, 99999999999 exceeds 32 bits, and 1E39 and 1e300
    // exceed a float. The message has to name section and key.
    struct Case {
        const char* line;
        const char* key;
    } cases[] = {{"[DIMENSION]\r\nNX=40000\r\n", "[DIMENSION] NX"},
                 // One layer of 4 x 32767 x 32767 bytes would not fit a dataset file.
                 {"[DIMENSION]\r\nNX=32767\r\nNY=32767\r\n", "[DIMENSION] NX"},
                 {"[COLOR]\r\nMESH=99999999999\r\n", "[COLOR] MESH"},
                 {"[OPTIONS]\r\nHNOFLO=1E39\r\n", "[OPTIONS] HNOFLO"},
                 {"[MENUSTATE]\r\nMENU_15_15=-32769\r\n", "[MENUSTATE] MENU_15_15"},
                 {"[DXF_MAPS]\r\nCOLOR8=1e300\r\n", "[DXF_MAPS] COLOR8"}};
    int menu_calls = 0;
    // The hook counts calls through a reference to a local variable; reset_hooks in TearDown drops
    // it afterwards.
    hooks().set_menu_enabled = [&](const std::string&, bool) { ++menu_calls; };
    for (const Case& c : cases) {
        reset_state();
        open_path("Model.qx1");
        // These values differ from both the reset state and the defaults, so a read that stores
        // anything before it fails can be noticed.
        state().Model_Header.NCOL = 7;
        state().Color_Mesh = 5;
        state().Model_Header.Model_Description = "earlier model";
        // The valid LEFT=12 comes before the bad line. Grid_Left must still be 0 afterwards, so
        // the reader has to check the whole file before it stores the first value.
        write_bytes(dir / "Model.qx1", std::string("[GRIDPOSITION]\r\nLEFT=12\r\n") + c.line);
        try {
            read();
            // ADD_FAILURE records the failure without leaving the test, so the state checks and
            // the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.key;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_NE(e.text().find(c.key), std::string::npos) << e.text();
        }
        EXPECT_EQ(state().Model_Header.NCOL, 7);
        EXPECT_EQ(state().Grid_Left, 0.0f);
        EXPECT_EQ(state().Color_Mesh, 5);
        EXPECT_EQ(state().Model_Header.Model_Description.str().substr(0, 13), "earlier model");
        EXPECT_FALSE(state().DELR.dimensioned());
    }
    EXPECT_EQ(menu_calls, 0);

    // A negative count is refused with error 9, unlike the range errors above, which are error 6.
    write_bytes(dir / "Model.qx1", "[DIMENSION]\r\nNZ=-2\r\n");
    try {
        read();
        ADD_FAILURE() << "a negative layer count was taken";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
        EXPECT_NE(e.text().find("[DIMENSION] NZ"), std::string::npos);
    }
}

TEST_F(ModelFileTest, GridCountsMustLeaveOneLayerWithinADatasetFile) {
    // 4000 + 4 x NX x NY bytes may not pass 2,147,483,647.
    struct Case {
        // 32767 x 16384 x 4 + 4000 is 2,147,422,112 and fits; one more row adds 131,068 bytes and
        // passes the limit. The third case swaps the counts, 23170 x 23170 gives 2,147,399,600 and
        // fits, and a zero count needs no cell bytes at all.
        int nx, ny, error;
    } cases[] = {{32767, 16384, 0}, {32767, 16385, 6}, {16385, 32767, 6}, {23170, 23170, 0}, {0, 32767, 0}};
    for (const Case& c : cases) {
        const std::string file = (dir / "Counts.qx1").string();
        write_bytes(file,
                    "[DIMENSION]\r\nNX=" + std::to_string(c.nx) + "\r\nNY=" + std::to_string(c.ny) + "\r\n");
        EXPECT_EQ(qx::test::error_of([&] { Verify_Model_File(file); }), c.error) << c.nx << " x " << c.ny;
    }
}

// Under a memory limit, a grid the counts allow but memory cannot hold is refused as error 7
// naming the counts; no other exception leaves the reader and the state stays as it was.
TEST_F(ModelFileTest, AGridBeyondTheMemoryIsRefusedAsOutOfMemory) {
    // The size rule alone would let this grid through: 4 x 20000 x 20000 + 4000 is 1,600,004,000
    // bytes. It is the allocation that has to fail under the limit set below.
    write_bytes(dir / "Model.qx1", "[DIMENSION]\r\nNX=20000\r\nNY=20000\r\n");
    state().Model_Header.NCOL = 7;
    // The limit is set in a child process because it would otherwise hold for all later tests, and
    // a lowered hard limit cannot be raised again without privilege.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        long pages = 0;
        // The first number in statm is the process's total size in pages.
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        // The child may grow by 512 MiB beyond its present size. With 50,000 pages of 4096 bytes,
        // for example, the limit is 204,800,000 + 536,870,912 = 741,670,912 bytes.
        const rlim_t limit =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (512ull << 20);
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
        // The exit code carries the outcome to the parent: 7 is the expected refusal, 0 no error,
        // 1 a RuntimeError with another number or text, 2 another exception. A changed state gives
        // 3 and overrides the rest.
        int code = 0;
        try {
            read();
        } catch (const RuntimeError& e) {
            code = e.number() == 7 && e.text().find("[DIMENSION] NX=20000, NY=20000") != std::string::npos
                       ? 7
                       : 1;
        } catch (...) {
            code = 2;
        }
        if (state().Model_Header.NCOL != 7 || state().DELR.dimensioned()) code = 3;
        // _exit ends the child at once. Returning instead would run TearDown and the destructor of
        // dir in the child too, deleting the folder the parent still uses.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit, so a child killed by a signal has to
    // stop the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST_F(ModelFileTest, ReadingRules) {
    // The text uses bare LF line ends and mixes valid, over-long and malformed values, so one read
    // shows how each kind is treated.
    write_bytes(dir / "Model.qx1",
                "[OPTIONS]\nRECHARGE=0\nEVAPOTRANSPIRATION=0\nBCF_VERSION=abc\nHNOFLO=-5.5xyz\n"
                "[GRIDPOSITION]\nMOVED=0\nRAD=1.5707964\n"
                "[INFO]\nDESCRIPTION=" +
                    std::string(200, 'd') +
                    "\n"
                    "[DXF_MAPS]\nDISPLAY3=2\nFILE#2=" +
                    std::string(300, 'p') +
                    ".dxf\n"
                    "[CONTOURS]\nLabelPrefix=12345678901234567890123\n"
                    "[GeoReference]\nP1_PixelX=12.5\nP2_RealY=  7.25\n"
                    "[PCG2]\nNBPOL=2.5\n"
                    "[Animation]\ndisplay time=9\n"
                    "[MENUSTATE]\nMENU_7_10=0\nMENU_2_5=1\n");
    read();
    auto& s = state();
    // A stored 0 comes back as 1 for both flags, while the unreadable BCF_VERSION falls back to
    // its default of 2.
    EXPECT_EQ(s.Model_Header.Recharge_Flag, 1);
    EXPECT_EQ(s.Model_Header.Evapotranspiration_Flag, 1);
    EXPECT_EQ(s.Model_Header.BCF_Version, 2);
    // A number is taken from the start of the text, so -5.5xyz gives -5.5.
    EXPECT_EQ(s.HNOFLO, -5.5f);
    // MOVED=0 in the file does not come through: after a read the flag is -1.
    EXPECT_EQ(s.Grid_Moved, -1);
    EXPECT_FLOAT_EQ(s.Grid_Cos, std::cos(1.5707964f));
    EXPECT_EQ(s.Model_Header.Model_Description.str(), std::string(132, 'd'));
    // A display flag is stored as -1 for a nonzero value, here 2.
    EXPECT_EQ(s.DXF_Map_List(3).Display, -1);
    EXPECT_EQ(s.DXF_Map_List(2).File.size(), 304u); // paths are read whole
    EXPECT_EQ(s.DXF_Map_List(1).Factor, 1.0f);
    // The label holds 19 characters, so the last four of the 23 digits are cut off.
    EXPECT_EQ(s.Label_Format_1, "1234567890123456789");
    EXPECT_EQ(s.BaseMap_Px1, 12); // nearest, halves to even
    EXPECT_EQ(s.BaseMap_Y2, 7.25f);
    EXPECT_EQ(s.BaseMap_X1, 0.0f);
    // 2.5 lies halfway and goes to the even 2, the same rounding that turns 12.5 into 12 above.
    EXPECT_EQ(s.PCG2_NBPOL, 2);
    EXPECT_EQ(s.Animation_Display_Time, 0.0f);
    // MENU_7_10=0 is raised to 2, the value a new model has there, while the 1 in cell 2,5 is kept
    // as read.
    EXPECT_EQ(Data_Status(7, 10), 2);
    EXPECT_EQ(Data_Status(2, 5), 1);
}

TEST_F(ModelFileTest, WritingRules) {
    read();
    auto& s = state();
    // A period of 0 is corrected to 1 in the state as well as in the file, so writing can change
    // the state it saves.
    s.Water_Budget_PERIOD = 0;
    s.Animation_Display_Time = 3;
    // A single is written with seven significant digits: 12632256 becomes 1.263226E+07 and comes
    // back as 12632260, which the last check of this test confirms.
    s.Spectrum_Value_1 = 12632256;
    s.DXF_Map_List(3).Display = -1;
    s.Model_Header.Model_Description = "short";
    s.Grid_Moved = 0;
    s.Grid_Left = 0;
    s.Grid_Top = 500;
    Write_Model_File();
    EXPECT_EQ(s.Water_Budget_PERIOD, 1);
    EXPECT_EQ(s.Grid_Moved, 0); // at its default position
    const ProfileFile f(s.Model_File);
    EXPECT_EQ(f.read_text("Water Budget", "PERIOD", "", 20), "1");
    EXPECT_EQ(f.read_text("Animation", "display time", "", 20), "0");
    EXPECT_EQ(f.read_text("COLOR", "MinContour", "", 20), "1.263226E+07");
    EXPECT_EQ(f.read_text("DXF_MAPS", "DISPLAY3", "", 20), "-1");
    EXPECT_NE(file_text().find("DESCRIPTION=short" + std::string(127, ' ') + "\r\n"), std::string::npos);

    // Leaving the default position sets Grid_Moved to -1 during the write, but the text gets the
    // value from before, so state and file differ until the next write.
    s.Grid_Left = 1;
    Write_Model_File();
    EXPECT_EQ(s.Grid_Moved, -1);
    EXPECT_EQ(ProfileFile(s.Model_File).read_text("GRIDPOSITION", "MOVED", "", 20),
              "0"); // until the next write
    read();
    EXPECT_EQ(s.Spectrum_Value_1, 12632260.0f);
}

TEST_F(ModelFileTest, SiblingModelKeepsItsOwnSectionsAndOrder) {
    // The file mixes known names in lower case with a foreign section and a foreign key, to show
    // that writing merges into the existing text and does not replace it.
    const std::string original =
        "[VERSION]\r\nNUMBER=5000\r\n[KD_ONLY]\r\nFoo=bar\r\n[DIMENSION]\r\nnx=12\r\n"
        "Own_Key=1\r\n[Zebra]\r\nz=1\r\n";
    write_bytes(dir / "Model.kd5", original);
    open_path("Model.kd5");
    EXPECT_EQ(state().Model_File, (dir / "Model.kd5").string());
    read(true);
    EXPECT_EQ(state().Model_Header.NCOL, 12);
    Write_Model_File();
    const std::string text = file_text();
    // Searching backwards from position 0 is a test for a prefix. The existing nx line keeps its
    // spelling, and the missing NY goes in at the end of its own section, after Own_Key.
    EXPECT_EQ(text.rfind("[VERSION]\r\nNUMBER=5000\r\n[KD_ONLY]\r\nFoo=bar\r\n[DIMENSION]\r\nnx=12\r\nOwn_"
                         "Key=1\r\nNY=30\r\n",
                         0),
              0u);
    const auto zebra = text.find("[Zebra]\r\nz=1\r\n");
    EXPECT_NE(zebra, std::string::npos);
    // Sections the file did not have, such as [INFO], are added after the existing ones.
    EXPECT_LT(zebra, text.find("[INFO]"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Model.qx1"));
}

TEST_F(ModelFileTest, AHandEditedFileReadsToTheSameState) {
    read();
    auto& s = state();
    s.Model_Header.NCOL = 12;
    s.Model_Header.Model_Description = "Geothermal doublet";
    s.HNOFLO = -1.5f;
    s.Color_River = 65280;
    s.DXF_Map_List(2).File = "/maps/Rivers.dxf";
    s.Label_Format_2 = "m";
    s.SIP1_ACCL = 1.25f;
    Data_Status(10, 13) = 1;
    Write_Model_File();
    const std::string written = file_text();

    // The same content as another editor might leave it: lower-case names, LF line ends, keys in
    // another order, an extra section.
    std::string edited;
    for (char c : written)
        if (c != '\r') edited += c;
    // Each turn starts at a line end and lowers the next line's characters up to its equals sign,
    // so NX=12 becomes nx=12 and the value is left alone. A header has no equals sign before its
    // line end and is skipped.
    for (size_t at = 0; (at = edited.find('\n', at)) != std::string::npos; ++at) {
        const auto eq = edited.find('=', at);
        const auto next = edited.find('\n', at + 1);
        if (eq != std::string::npos && eq < next)
            for (size_t i = at + 1; i < eq; ++i)
                edited[i] = static_cast<char>(std::tolower(edited[i]));
    }
    edited = "[Extra]\nmine=1\n" + edited;
    open_path("Edited.qx1");
    write_bytes(dir / "Edited.qx1", edited);
    // After the reset only the edited file can supply the values. The path went with the old state
    // and has to be set again.
    reset_state();
    open_path("Edited.qx1");
    read(true);

    // Written back to a new file, both give the same text.
    open_path("Again.qx1");
    // A new path is needed because a write into the edited file would keep that file's spelling,
    // order and extra section.
    Write_Model_File();
    EXPECT_EQ(file_text(), written);
}

TEST_F(ModelFileTest, SaveModelSettingsClearsTheChosenFlagGroups) {
    read();
    auto& s = state();
    s.MODFLOW_ASCII_FLAGS_OC = 1;
    s.MT3D_ASCII_FLAGS_MTRCT2 = 1;
    s.MOC3D_ASCII_FLAGS_MOCOBS = 1;
    s.MT3DMS_ASCII_FLAGS_MTMSSSM1 = 1;
    // -1 asks for a group's flags to be cleared and 0 leaves them. The first call must therefore
    // keep the 1, and the second must turn all four into 0.
    std::int16_t no = 0, yes = -1;
    Save_Model_Settings(no, no, no, no);
    EXPECT_EQ(ProfileFile(s.Model_File).read_int("MOC3D_ASCII_FLAGS", "MOCOBS", 9), 1);
    Save_Model_Settings(yes, yes, yes, yes);
    const ProfileFile f(s.Model_File);
    // The default of 9 tells a key that is missing from one that was written as 0.
    EXPECT_EQ(f.read_int("MODFLOW_ASCII_FLAGS", "OC", 9), 0);
    EXPECT_EQ(f.read_int("MT3D_ASCII_FLAGS", "MTRCT2", 9), 0);
    EXPECT_EQ(f.read_int("MOC3D_ASCII_FLAGS", "MOCOBS", 9), 0);
    EXPECT_EQ(f.read_int("MT3DMS_ASCII_FLAGS", "MTMSSSM1", 9), 0);
}

TEST_F(ModelFileTest, AFailedWriteRaises75AndKeepsTheOldFile) {
    read();
    // The folder gone does not exist, so the file cannot be created.
    Set_Model_Paths((dir / "gone" / "Model.qx1").string());
    try {
        Write_Model_File();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 75);
    }
    if (geteuid() == 0) return; // root writes read-only files
    open_path("Model.qx1");
    write_bytes(dir / "Model.qx1", "[VERSION]\r\nNUMBER=5000\r\n");
    std::filesystem::permissions(dir / "Model.qx1", std::filesystem::perms::owner_read);
    EXPECT_THROW(Write_Model_File(), RuntimeError);
    // The old bytes must survive in full; a write that emptied the file before failing would lose
    // the model.
    EXPECT_EQ(file_text(), "[VERSION]\r\nNUMBER=5000\r\n");
}

TEST_F(ModelFileTest, DisplayModeItemsFollowFullExtent) {
    std::map<std::string, bool> enabled;
    std::map<int, bool> pressed;
    // The read itself calls these hooks, so no separate menu refresh is needed. With -1 the global
    // item is enabled and button 15 is down; with 0 the local item is enabled and button 14 is
    // down.
    hooks().set_menu_enabled = [&](const std::string& name, bool on) { enabled[name] = on; };
    hooks().set_toolbar_button_pressed = [&](int button, bool down) { pressed[button] = down; };
    write_bytes(dir / "Model.qx1", "[GRID_APPEARANCE]\r\nDisplayFullExtent=-1\r\n");
    read();
    EXPECT_FALSE(enabled["options_display_mode_local"]);
    EXPECT_TRUE(enabled["options_display_mode_global"]);
    EXPECT_FALSE(pressed[14]);
    EXPECT_TRUE(pressed[15]);
    write_bytes(dir / "Model.qx1", "[GRID_APPEARANCE]\r\nDisplayFullExtent=0\r\n");
    read();
    EXPECT_TRUE(enabled["options_display_mode_local"]);
    EXPECT_TRUE(pressed[14]);
    EXPECT_FALSE(pressed[15]);
}

// This test has no fixture and so resets the shared state itself at both ends. Setting the
// defaults writes only certain cells, which is why the 3 in cell 2,5 survives; an index of 16 is
// outside the table and throws.
TEST(StatusTable, DefaultsAndSolverPacking) {
    reset_state();
    Data_Status(2, 5) = 3;
    Set_Default_Data_Status();
    EXPECT_EQ(Data_Status(1, 3), 2);
    EXPECT_EQ(Data_Status(1, 4), 1);
    EXPECT_EQ(Data_Status(2, 3), 1);
    EXPECT_EQ(Data_Status(5, 5), 2);
    EXPECT_EQ(Data_Status(15, 15), 2);
    EXPECT_EQ(Data_Status(2, 5), 3); // untouched
    EXPECT_THROW(Data_Status(16, 1), RuntimeError);

    // The three options share one 16-bit cell: 2 x 256 + 3 x 16 + 3 = 563. The first is read back
    // from the high byte and the second from the four bits above the lowest four, so 48 alone
    // gives a termination of 3.
    const std::int16_t cell = Pack_Solver_Options(2, 3, Solver_PLU);
    EXPECT_EQ(cell, 2 * 256 + 3 * 16 + 3);
    EXPECT_EQ(Solver_Preconditioner(cell), 2);
    EXPECT_EQ(Solver_Termination(cell), 3);
    EXPECT_EQ(Solver_Termination(48), 3); // the new-model value
    try {
        // 128 x 256 is 32768, one more than a signed 16-bit cell can hold.
        Pack_Solver_Options(128, 0, Solver_BiCGStab);
        FAIL() << "no overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    reset_state();
}

} // namespace

namespace {

// One change of the model's files: the settings a change sets go back when its files are not put
// in place, and stay once they are, whatever fails after (the menus' refresh here).
TEST_F(ModelFileTest, AChangeKeepsItsSettingsExactlyWhenItsFilesAreInPlace) {
    read();
    Write_Model_File();
    const std::string before = file_text();
    // The failing round comes first, because Model.mco from a successful round would still be
    // there and spoil the check that no file was placed.
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "in place" : "not in place");
        Data_Status(3, 12) = 0;
        // Both rounds end in a logic_error, once from the callback and once from the later menu
        // refresh. The exception alone does not tell them apart, so the checks look at the cell
        // and the files.
        EXPECT_THROW(Commit_Model_Change([&](Model_Change& change) {
                         Data_Status(3, 12) = 2;
                         change.add(dir / "Model.mco", "zones");
                         if (!placed) throw std::logic_error("built half");
                     }),
                     std::logic_error); // the menus are not connected: the refresh after the change fails
        EXPECT_EQ(Data_Status(3, 12), placed ? 2 : 0);
        EXPECT_EQ(std::filesystem::exists(dir / "Model.mco"), placed);
        // The model file belongs to the same change: its text differs from before only when the
        // added file was placed too.
        EXPECT_EQ(file_text() != before, placed);
    }
}

} // namespace
