/*
 * Runs the reading and writing of the observation file against real files in the fixture's folder,
 * comparing raw bytes at fixed offsets as well as the tables in the shared state. A first
 * Read_Observation_File fills the tables and creates the file; the tests then change the state or
 * the bytes on disk and call read or write again. The cases cover the default content, a round
 * trip, conversion of an older layout, foreign, empty and cut files, and a write that fails.
 */
#include "core/companion/companion_fixture.h"

#include "core/companion/observation_file.h"
#include "platform/binary_file.h"

namespace {

using namespace qx::core;

// The file sizes expected below follow from this limit: 20 header bytes + 1000 bores of 26 bytes +
// 10000 entries of 42 bytes = 446020.
class ObservationFile : public qx::test::CompanionFixture {
protected:
    void SetUp() override {
        CompanionFixture::SetUp();
        state().Max_Observations = 10000;
    }
};

TEST_F(ObservationFile, ANewFileHoldsTheDefaultTables) {
    auto& s = state();
    Read_Observation_File();
    const std::string b = bytes("model.pol");
    ASSERT_EQ(b.size(), 446020u);
    EXPECT_EQ(b.substr(0, 18), "KDWIN5000_OBS_FILE");
    EXPECT_EQ(at<std::int16_t>(b, 18), 1);
    // Bore 1 at 20: name "1", active 0, layer 1, colour dark blue.
    EXPECT_EQ(b.substr(20, 8), "1       ");
    EXPECT_EQ(at<std::int16_t>(b, 20 + 18), 1);
    // Colours are packed with red in the low byte, then green, then blue, so 128 * 65536 is blue
    // 128 alone.
    EXPECT_EQ(at<std::int32_t>(b, 20 + 22), 128 * 65536);
    // Bore 16 is black, bore 1000 named "1000".
    EXPECT_EQ(at<std::int32_t>(b, 20 + 15 * 26 + 22), 0);
    EXPECT_EQ(b.substr(20 + 999 * 26, 8), "1000    ");
    // Observation entries from 26020: blank names, weight 1.
    EXPECT_EQ(b.substr(26020, 8), std::string(8, ' '));
    EXPECT_EQ(at<float>(b, 26020 + 14), 1.0f);
    EXPECT_EQ(at<float>(b, 26020 + 9999 * 42 + 14), 1.0f);
    // The colour of bore 1 comes back sixteen bores later.
    EXPECT_EQ(s.Observation_Bores(17).colour, 128 * 65536);
    EXPECT_EQ(s.Observation_Named_Count, 0);
}

TEST_F(ObservationFile, WritesAndReadsBackWithTrimmedNames) {
    auto& s = state();
    Read_Observation_File();
    s.Observation_Option = 2;
    s.Observation_Bores(3).name = "B3";
    s.Observation_Bores(3).active = -1;
    s.Observation_Bores(3).x = 1234.5f;
    s.Observation_Bores(3).spare = 77;
    s.Observation_Data(2).name = "  B1";
    s.Observation_Data(2).head = 12.5f;
    s.Observation_Data(10000).name = "last";
    Write_Observation_File();
    // Entries 2 and 10000 have names; the blank ones between them neither count nor end the count.
    EXPECT_EQ(s.Observation_Named_Count, 2);
    // Writing also changes the table in memory: leading blanks go and the name is padded again to
    // 8 characters.
    EXPECT_EQ(s.Observation_Data(2).name.str(), "B1      ");

    const auto bores = s.Observation_Bores;
    const auto data = s.Observation_Data;
    // Spoils one value in memory, so that the comparison with the copies holds only if the read
    // brings it back from disk.
    s.Observation_Bores(3).x = 0;
    Read_Observation_File();
    EXPECT_TRUE(s.Observation_Bores == bores);
    EXPECT_TRUE(s.Observation_Data == data);
    EXPECT_EQ(s.Observation_Option, 2);
    EXPECT_EQ(bytes("model.pol").size(), 446020u);
}

TEST_F(ObservationFile, AnOldLayoutFileIsConverted) {
    auto& s = state();
    qx::RecordWriter w;
    w.text("KDWIN4000_OBS_FILE", 18);
    w.i16(2);
    // An old bore record has 18 bytes and no name; the conversion names the bore after its
    // position, so bore 5 becomes "5".
    for (int i = 1; i <= 1000; ++i) {
        w.i16(i == 5 ? -1 : 0);
        w.f32(static_cast<float>(i));
        w.f32(0);
        w.i16(1);
        w.i16(0);
        w.i32(i);
    }
    for (int i = 1; i <= 6000; ++i) {
        // Old entries refer to a bore by number: 3 turns into the name "3", while 0 means no bore
        // and gives a blank name.
        w.i16(i == 1 ? 3 : 0);
        // The second of the eight reals arrives as the weight, hence the 0.5 at v == 1.
        for (int v = 0; v < 8; ++v)
            w.f32(v == 1 ? 0.5f : 0.0f);
    }
    // 20 + 1000 * 18 + 6000 * 34 = 222020 bytes.
    ASSERT_EQ(w.bytes().size(), 222020u);
    put("model.POL", w.bytes());
    s.Observation_Data(7000).name = "previous"; // from the model opened before

    Read_Observation_File();
    EXPECT_EQ(s.Observation_Option, 2);
    EXPECT_EQ(s.Observation_Bores(5).active, -1);
    EXPECT_EQ(s.Observation_Bores(5).name.str(), "5       ");
    EXPECT_EQ(s.Observation_Bores(5).x, 5.0f);
    EXPECT_EQ(s.Observation_Bores(5).colour, 5);
    EXPECT_EQ(s.Observation_Data(1).name.str(), "3       ");
    EXPECT_EQ(s.Observation_Data(2).name.str(), std::string(8, ' '));
    EXPECT_EQ(s.Observation_Data(1).weight, 0.5f);
    // The old layout ends at entry 6000, so the entries after it must be reset and not keep the
    // names of the previous model.
    EXPECT_EQ(s.Observation_Data(7000).name.str(), std::string(8, ' '));
    EXPECT_EQ(s.Observation_Named_Count, 1);

    // On disk now in the current layout, with the same content.
    const std::string b = bytes("model.POL");
    // The converted file replaces the old one under its existing spelling; a second file in lower
    // case would leave two candidates on a case-sensitive file system.
    EXPECT_FALSE(exists("model.pol"));
    ASSERT_EQ(b.size(), 446020u);
    EXPECT_EQ(b.substr(0, 18), "KDWIN5000_OBS_FILE");
    EXPECT_EQ(b.substr(20 + 4 * 26, 8), "5       ");
    EXPECT_EQ(at<float>(b, 20 + 4 * 26 + 10), 5.0f);
    EXPECT_EQ(b.substr(26020, 8), "3       ");
    const auto bores = s.Observation_Bores;
    Read_Observation_File();
    EXPECT_TRUE(s.Observation_Bores == bores);
}

TEST_F(ObservationFile, OtherFilesAreKeptAsideAndShortFilesReadAsFarAsTheyGo) {
    auto& s = state();
    // A text file under the name: kept as ".pol.bak", replaced by the default file.
    put("model.pol", "bores: 1 2 3\r\n");
    // An earlier backup is there already and has to give way to the new one.
    put("model.pol.bak", "older");
    s.Observation_Bores(1).name = "prev";
    Read_Observation_File();
    EXPECT_EQ(bytes("model.pol.bak"), "bores: 1 2 3\r\n");
    EXPECT_EQ(bytes("model.pol").size(), 446020u);
    EXPECT_EQ(s.Observation_Bores(1).name.str(), "1       ");

    // An empty file just gets the default file.
    put("model.pol", "");
    Read_Observation_File();
    EXPECT_EQ(bytes("model.pol").size(), 446020u);
    // Nothing was worth keeping in the empty file, so the backup of the text file is not
    // overwritten.
    EXPECT_EQ(bytes("model.pol.bak"), "bores: 1 2 3\r\n");

    // A current-layout file cut inside bore 2: what it holds is read, the rest keeps the defaults;
    // nothing is written.
    std::string b = bytes("model.pol");
    b.replace(20, 8, "WELL-A  ");
    // Cut at byte 56: bore 1 is whole, and bore 2 ends after its name and active flag, before x.
    b.resize(20 + 26 + 10);
    put("model.pol", b);
    s.Observation_Data(1).name = "prev";
    Read_Observation_File();
    EXPECT_EQ(s.Observation_Bores(1).name.str(), "WELL-A  ");
    EXPECT_EQ(s.Observation_Bores(2).name.str(), "2       ");
    EXPECT_EQ(s.Observation_Bores(2).layer, 1);
    EXPECT_EQ(s.Observation_Bores(2).colour, 128 * 256);
    EXPECT_EQ(s.Observation_Data(1).name.str(), std::string(8, ' '));
    EXPECT_EQ(bytes("model.pol"), b);
}

TEST_F(ObservationFile, AFailedWriteIsRaisedAndLeavesTheOldFile) {
    auto& s = state();
    Read_Observation_File();
    const std::string old = bytes("model.pol");
    s.Observation_Bores(1).name = "CHANGED";
    s.Observation_Data(1).name = "obs";
    {
        // The limit lasts until the end of this block, so the write after it can succeed.
        qx::test::FileSizeLimit limit(64 * 1024); // the file needs 446020 bytes
        EXPECT_NE(qx::test::error_of([] { Write_Observation_File(); }), 0);
    }
    EXPECT_EQ(bytes("model.pol"), old);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1); // no temporary file is left
    // Entry 1 has a name in memory by now, but the count does not change when the write fails.
    EXPECT_EQ(s.Observation_Named_Count, 0);

    Write_Observation_File();
    EXPECT_EQ(bytes("model.pol").substr(20, 8), "CHANGED ");
    EXPECT_EQ(s.Observation_Named_Count, 1);
}

} // namespace
