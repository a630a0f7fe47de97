/*
 * Exercises saving, loading, cell entry and row editing for the bore table and the observation
 * table, which both live in the one shared core state. The fixture refills that state with
 * defaults before a test; the test then sets records through s, calls the functions and compares
 * the records or the bytes written in dir. Loading reports trouble by returning false and must
 * leave the table as it was, while a failed save throws. There are more bore records than the 100
 * rows of the table, so several checks look past row 100.
 */
#include "structure/structure_fixture.h"

#include "common/test_support.h"
#include "core/companion/observation_file.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "structure/bore_files.h"

namespace {

using namespace qx;
using namespace qx::structure;
using qx::test::StructureFixture;
using qx::test::write_bytes;

struct BoreFiles : StructureFixture {
    // Bound once at construction, so core::state() has to return the same object throughout a
    // test.
    core::State& s = core::state();

    void SetUp() override {
        StructureFixture::SetUp();
        s.Max_Observations = 10000;
        // Goes past kBoreRows because a later test expects record 101 to hold its default.
        for (int i = 1; i <= kBoreCapacity; ++i)
            s.Observation_Bores(i) = core::Default_Bore_Record(i);
        Clear_Observations();
    }
    std::string file(const std::string& name, const std::string& body) {
        write_bytes(dir / name, body);
        return (dir / name).string();
    }
    core::Bore_Record bore(const char* name, int active, float x, float y, int layer) {
        // Fields not passed in, the colour among them, are those of index 1. The casts below need
        // active and layer to fit 16 bits.
        core::Bore_Record b = core::Default_Bore_Record(1);
        b.name = name;
        b.active = static_cast<std::int16_t>(active);
        b.x = x;
        b.y = y;
        b.layer = static_cast<std::int16_t>(layer);
        return b;
    }
};

TEST_F(BoreFiles, TheDefaultBoreFileHasItsExactLines) {
    Write_Bore_File((dir / "b.BOR").string());
    const auto lines = read_lines(bytes("b.BOR"));
    // One header line, one line of counts and 100 records.
    ASSERT_EQ(lines.size(), 102u);
    EXPECT_EQ(lines[0], "KDWIN5000_BOR_FILE");
    EXPECT_EQ(lines[1], " 100           0             0             0             0 ");
    const std::string zero14 = std::string(13, ' ') + "0";
    // The widths are 3 for active, 14 each for x and y, 4 each for the layer and the number after
    // it, and 14 for the colour. Three blanks and the name, filled up to 8 characters, close the
    // line.
    EXPECT_EQ(lines[2], "  0" + zero14 + zero14 + "   1   0" + "       8388608" + "   1       ");
    EXPECT_EQ(lines[101], "  0" + zero14 + zero14 + "   1   0" + "           128" + "   100     ");
    EXPECT_NE(bytes("b.BOR").find("\r\n"), std::string::npos);
}

TEST_F(BoreFiles, BoresSurviveSaveAndLoadWithTheirDigits) {
    // Floats like these can need nine significant digits to come back unchanged, which the exact
    // comparison at the end demands.
    s.Observation_Bores(1) = bore("WELL-A", -1, 123456.789f, -0.1f, 3);
    s.Observation_Bores(2) = bore("", 0, 12345678.9f, 1e-7f, 1); // an empty name stays empty
    s.Observation_Bores(3) = bore("\u00e9t\u00e9 7", -1, 1, 2, 32767);
    s.Observation_Bores(3).spare = 5;
    s.Observation_Bores(3).colour = 16777215;
    const auto before = s.Observation_Bores;
    Write_Bore_File((dir / "b.BOR").string());
    // Without this the comparison would pass on values still in memory.
    Clear_Bores();
    ASSERT_TRUE(Read_Bore_File((dir / "b.BOR").string()));
    for (int i = 1; i <= kBoreRows; ++i)
        EXPECT_EQ(s.Observation_Bores(i), before(i)) << i;
}

TEST_F(BoreFiles, BothBoreVersionsAreReadAndCountsAreCapped) {
    s.Observation_Bores(7) = bore("OLD", -1, 9, 9, 9);
    // Version 5000 in lower case, names up to a comma or the line end, five records.
    std::string v5 = "kdwin5000_bor_file\r\n 5 0 0 0 0\r\n";
    for (int i = 1; i <= 5; ++i)
        v5 += "-1 1.5 2.5 2 0 255   N" + std::to_string(i) + "\r\n";
    ASSERT_TRUE(Read_Bore_File(file("a.bor", v5)));
    // bore() brings the colour of index 1, so the expected record puts the file's 255 over it.
    EXPECT_EQ(s.Observation_Bores(5), ([&] {
                  core::Bore_Record b = bore("N5", -1, 1.5f, 2.5f, 2);
                  b.colour = 255;
                  return b;
              }()));
    EXPECT_EQ(s.Observation_Bores(7), core::Default_Bore_Record(7)) << "records 6 to 100 are reset";

    // Version 4000 names records by position; a count of 1200 fills 1 to 1000 and reads no more.
    std::string v4 = "KDWIN4000_BOR_FILE\n1200,0,0,0,0\n";
    // Six numbers and no name. The file stops after 1000 records, so trying to read another would
    // meet the end and fail the load.
    for (int i = 1; i <= 1000; ++i)
        v4 += "0," + std::to_string(i) + ",0,1,0,0\n";
    s.Observation_Bores(3).name = "KEEP";
    ASSERT_TRUE(Read_Bore_File(file("b.bor", v4)));
    // "KEEP" gives way to the position 3, filled up to eight characters.
    EXPECT_EQ(s.Observation_Bores(3).name.str(), "3       ");
    EXPECT_EQ(s.Observation_Bores(1000).x, 1000.0f);
    EXPECT_EQ(s.Observation_Bores(1000).name.str(), "1000    ");
}

TEST_F(BoreFiles, AFaultyBoreFileLeavesTheTable) {
    s.Observation_Bores(1) = bore("KEPT", -1, 1, 2, 3);
    const auto before = s.Observation_Bores;
    const char* faulty[] = {
        "KDWIN6000_BOR_FILE\r\n 1 0 0 0 0\r\n 0 1 1 1 0 0 A\r\n",     // header
        "KDWIN5000_BOR_FILE\r\n 3 0 0 0 0\r\n 0 1 1 1 0 0 A\r\n",     // shorter than its count
        "KDWIN5000_BOR_FILE\r\n 1 0 0 0 0\r\n 0 x 1 1 0 0 A\r\n",     // a non-number
        "KDWIN5000_BOR_FILE\r\n 1 0 0 0 0\r\n 0 1 1 99999 0 0 A\r\n", // a layer beyond 16 bits
        "KDWIN5000_BOR_FILE\r\n -1 0 0 0 0\r\n",                      // a negative count
        "KDWIN5000_BOR_FILE\r\n",                                     // no count
    };
    // The faults sit at different depths: the second file holds one good record before it runs
    // out, and that record must not reach the table either.
    for (const char* text : faulty) {
        EXPECT_FALSE(Read_Bore_File(file("f.bor", text))) << text;
        EXPECT_EQ(s.Observation_Bores, before) << text;
    }
    EXPECT_FALSE(Read_Bore_File((dir / "none.bor").string()));

    // A failed save raises and keeps the old file.
    write_bytes(dir / "old.BOR", "old");
    std::filesystem::create_directories(dir / "sub.BOR");
    // The save throws both when a directory stands in the file's place and when the folder does
    // not exist.
    EXPECT_THROW(Write_Bore_File((dir / "sub.BOR").string()), RuntimeError);
    EXPECT_THROW(Write_Bore_File((dir / "no" / "x.BOR").string()), RuntimeError);
    EXPECT_EQ(bytes("old.BOR"), "old");
}

TEST_F(BoreFiles, ObservationFilesKeepNamedRecordsAndCheckTheirHeaderExactly) {
    auto obs = [&](int i, const char* name, float time) {
        core::Observation_Record& o = s.Observation_Data(i);
        o.name = name;
        o.time = time;
        o.weight = 2;
        o.subsidence = -123456.789f;
    };
    obs(1, "  P1", 1.5f);
    obs(2, "", 9); // values without a name are not saved
    obs(3, "P3", 1e20f);
    Write_Observation_Text_File((dir / "o.OBS").string());
    const auto lines = read_lines(bytes("o.OBS"));
    // Header, counts and two records: the nameless one is left out, and the count on the second
    // line is 2 to match.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 6), " 2    ");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 5), "   P1");
    EXPECT_EQ(s.Observation_Data(1).name.str(), "P1      ") << "names are stored again trimmed";

    Clear_Observations();
    ASSERT_TRUE(Read_Observation_Text_File((dir / "o.OBS").string()));
    EXPECT_EQ(s.Observation_Data(1).name.str(), "P1      ");
    EXPECT_EQ(s.Observation_Data(2).name.str(), "P3      ") << "records load back packed";
    EXPECT_EQ(s.Observation_Data(2).time, 1e20f);
    EXPECT_EQ(s.Observation_Data(2).subsidence, -123456.789f);
    // The file gave two records, so record 3 has the default weight 1, not the 2 set above.
    EXPECT_EQ(s.Observation_Data(3).weight, 1.0f);

    const auto before = s.Observation_Data;
    // The bore reader accepts a header in lower case; this one refuses it. The next file promises
    // two records and has one.
    EXPECT_FALSE(Read_Observation_Text_File(file("l.obs", "kdwin5000_obs_file\r\n 0 0 0 0 0\r\n")));
    EXPECT_FALSE(Read_Observation_Text_File(
        file("s.obs", "KDWIN5000_OBS_FILE\r\n 2 0 0 0 0\r\n 1 1 1 1 1 1 1 1 A\r\n")));
    EXPECT_EQ(s.Observation_Data, before);

    // Version 4000: the bore number names the record; number 0 leaves it without a name.
    ASSERT_TRUE(Read_Observation_Text_File(
        file("v4.obs", "KDWIN4000_OBS_FILE\n2 0 0 0 0\n7 1 2 3 4 5 6 7 8\n0 1 2 3 4 5 6 7 8\n")));
    // A record has nine numbers, with the bore number first and the subsidence last, hence 7 and 8
    // here.
    EXPECT_EQ(s.Observation_Data(1).name.str(), "7       ");
    EXPECT_EQ(s.Observation_Data(1).bore_number, 7);
    EXPECT_EQ(s.Observation_Data(1).subsidence, 8.0f);
    EXPECT_EQ(s.Observation_Data(2).name.str(), "        ");
}

TEST_F(BoreFiles, CellEntriesAreCheckedBeforeTheyAreStored) {
    const struct {
        bool bores;
        int col;
        const char* text;
        const char* refusal; // nullptr: stored; "" a beep only
    } cases[] = {
        {true, Bore_Col_X, "1,5", nullptr},
        {true, Bore_Col_X, "1e39", ""},
        {true, Bore_Col_X, "1.000,5", ""},
        {true, Bore_Col_Y, "1.000.000", ""},
        {false, 3, "-1.000,5", ""},
        {true, Bore_Col_Y, "1e-50", nullptr},
        {true, Bore_Col_Layer, "2.5", nullptr},
        {true, Bore_Col_Layer, "32768", ""},
        {true, Bore_Col_Layer, "-40000", ""},
        {true, Bore_Col_Name, "A,B", ""},
        {true, Bore_Col_Name, " \"Q", ""},
        {true, Bore_Col_Name, "LONGNAME12", nullptr},
        {false, Obs_Col_Weight, "-1", "Value must be >= 0"},
        {false, Obs_Col_Time, "1e39", "Value must be >= 0"},
        {false, Obs_Col_Time, "0", nullptr},
        {false, 3, "-1", nullptr},
        {false, 3, "1e39", ""},
        {false, Obs_Col_Name, "P,1", ""},
    };
    // The entries go to record 1 in turn, so a refused one must not disturb what was stored
    // before: x stays 1.5 after "1e39" and "1.000,5" are turned down.
    for (const auto& c : cases) {
        const auto r = c.bores ? Bore_Cell_Entry(1, c.col, c.text) : Observation_Cell_Entry(1, c.col, c.text);
        // An empty result means that the entry was stored; otherwise it carries the message to
        // show.
        if (!c.refusal) {
            EXPECT_FALSE(r) << c.text;
        } else {
            ASSERT_TRUE(r) << c.text;
            EXPECT_EQ(r->message, c.refusal) << c.text;
        }
    }
    const core::Bore_Record& b = s.Observation_Bores(1);
    EXPECT_EQ(b.x, 1.5f);
    // 1e-50 is too small for a float and is stored as 0, whereas 1e39 is too large and is refused.
    EXPECT_EQ(b.y, 0.0f);
    EXPECT_EQ(b.layer, 2) << "halves round to even";
    EXPECT_EQ(b.name.str(), "LONGNAME");
    EXPECT_EQ(s.Observation_Data(1).head, -1.0f);
}

TEST_F(BoreFiles, RowsInsertAndDeleteWithTheirMovedFields) {
    for (int i = 1; i <= kBoreRows; ++i)
        s.Observation_Bores(i).x = float(i);
    // Rows 2 to 99 move down one place, and the old content of row 100 is lost.
    Insert_Bore(2);
    EXPECT_EQ(s.Observation_Bores(2).name.str(), "        ");
    EXPECT_EQ(s.Observation_Bores(2).layer, 1);
    EXPECT_EQ(s.Observation_Bores(3).x, 2.0f);
    EXPECT_EQ(s.Observation_Bores(3).name.str(), "2       ");
    EXPECT_EQ(s.Observation_Bores(3).colour, core::Bore_Palette_Color(3)) << "colour stays with its index";
    EXPECT_EQ(s.Observation_Bores(100).x, 99.0f);
    EXPECT_EQ(s.Observation_Bores(101).x, 0.0f) << "records beyond the table do not move";
    // Closes the gap again. Row 100 is blanked, as the record pushed out by the insert does not
    // come back.
    Delete_Bore(2);
    EXPECT_EQ(s.Observation_Bores(2).x, 2.0f);
    EXPECT_EQ(s.Observation_Bores(100).x, 0.0f);

    // Row 100: insert blanks it, delete blanks it without moving anything.
    s.Observation_Bores(99).x = 99;
    s.Observation_Bores(100).x = 100;
    Insert_Bore(100);
    EXPECT_EQ(s.Observation_Bores(100).x, 0.0f);
    EXPECT_EQ(s.Observation_Bores(99).x, 99.0f);
    s.Observation_Bores(100).x = 100;
    Delete_Bore(100);
    EXPECT_EQ(s.Observation_Bores(100).x, 0.0f);
    EXPECT_EQ(s.Observation_Bores(99).x, 99.0f);

    s.Observation_Data(1).name = "A";
    s.Observation_Data(1).bore_number = 4;
    s.Observation_Data(10000).name = "LAST";
    // Record 10000 is the last, so its name "LAST" drops out when record 9999 moves into its
    // place.
    Insert_Observation(1);
    EXPECT_EQ(s.Observation_Data(2).name.str(), "A       ");
    EXPECT_EQ(s.Observation_Data(1).bore_number, 4) << "the bore number stays with its index";
    EXPECT_EQ(s.Observation_Data(1).weight, 1.0f);
    EXPECT_EQ(s.Observation_Data(10000).name.str(), "        ");
    Delete_Observation(1);
    EXPECT_EQ(s.Observation_Data(1).name.str(), "A       ");
}

} // namespace
