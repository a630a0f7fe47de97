// The contour level table's file work: level files, the colour spread, default levels and the
// column-wide actions.

#include "display_fixture.h"

#include "display/contours/contour_engine.h"
#include "display/contours/contour_levels.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Tests the level table below the user interface: writing and reading level files, default levels,
// colour spread and labelling. Set-up puts the model's path in a temporary folder, so
// LoadContourData finds just the files a test wrote there, and fills a 4 by 3 grid with data from
// 10 to 20. The functions work on state().Contour_Table and on the range and label settings in
// contours().
struct ContourLevelFiles : DisplayFixture {
    TempDir dir;
    void SetUp() override {
        DisplayFixture::SetUp();
        reset_contours();
        grid({30, 30, 30, 30}, {40, 40, 40}); // diagonal 120 x 120: 169.7056...
        auto& s = state();
        core::Set_Model_Paths((dir / "demo.qx1").string());
        s.Contour_Parameter = 1;
        s.Data_Layer_Count = 1;
        s.Layer_Data.redim({0, 4}, {0, 3}, {1, 1});
        // The twelve cells climb in steps of 10/11; cell (2, 2) is step 5 and holds about 14.55.
        // The last cell is then set to 20 outright, so the maximum does not hang on float
        // rounding.
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 4; ++i)
                s.Layer_Data(i, j, 1) = 10 + float((i - 1) + 4 * (j - 1)) * 10.0f / 11.0f;
        s.Layer_Data(4, 3, 1) = 20;
    }
    void TearDown() override {
        reset_contours();
        DisplayFixture::TearDown();
    }
    // Fills the entries with values that a careless conversion would lose: fractions with no exact
    // binary form, negative fill colours, a Label_On of 2, tiny spacings and reserved bytes that
    // differ from level to level.
    void eleven_levels() {
        auto& s = state();
        s.Contour_Count = 10;
        s.Contour_Table.redim({0, 10});
        for (int k = 0; k <= 10; ++k) {
            auto& e = s.Contour_Table(k);
            e.Level = 0.1f * float(k) - 0.3f;
            e.Line_Color = 0x123456 + k;
            e.Fill_Color = -k;
            e.Label_On = std::int16_t(k % 3);
            e.Label_Height = 1.0f / float(k + 3);
            e.Label_Spacing = 1e-30f * float(k);
            e.Reserved = {std::uint8_t(k), 1, 2, 3, 4, 5, 6, std::uint8_t(255 - k)};
        }
    }
};

TEST_F(ContourLevelFiles, ElevenLevelsMake332BytesThatReadBackBitForBit) {
    eleven_levels();
    const std::string path = (dir / "a.ctr").string();
    Write_Contour_File(path);
    const std::string bytes = read_bytes(path);
    ASSERT_EQ(bytes.size(), 332u);
    // The count comes first, low byte first, and holds the highest index 10 rather than the eleven
    // entries.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x0a\x00", 2));
    float level = 0;
    // Level is the first field of an entry, so that of entry 4 starts at byte 2 + 4 * 30 = 122.
    std::memcpy(&level, bytes.data() + 2 + 30 * 4, 4);
    EXPECT_EQ(level, state().Contour_Table(4).Level);
    // Byte 2 + 300 + 29 = 331 closes the file; for entry 10 it was set to 255 - 10 = 245.
    EXPECT_EQ(static_cast<unsigned char>(bytes[2 + 30 * 10 + 29]), 245); // the last reserved byte
    const auto back = Read_Contour_File(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count, 10);
    EXPECT_EQ(back->Table, state().Contour_Table);
}

TEST_F(ContourLevelFiles, WritingOverALongerFileKeepsItsTail) {
    const std::string path = (dir / "b.ctr").string();
    write_bytes(path, std::string(500, '\xab'));
    eleven_levels();
    Write_Contour_File(path);
    const std::string bytes = read_bytes(path);
    ASSERT_EQ(bytes.size(), 500u);
    // Writing replaces the first 332 bytes and does not cut the file, so 500 - 332 = 168 old bytes
    // stay. Reading goes by the count and ignores them.
    EXPECT_EQ(bytes.substr(332), std::string(168, '\xab'));
    const auto back = Read_Contour_File(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count, 10);
    EXPECT_EQ(back->Table, state().Contour_Table);
}

TEST_F(ContourLevelFiles, DamagedFilesAreRefusedAndTheModelOpensWithDefaults) {
    eleven_levels();
    const std::string good = Contour_File_Bytes(10, state().Contour_Table);
    // The bytes FF FF are -1 as a signed 16-bit count; everything after them is still sound.
    const std::string negative = std::string("\xff\xff", 2) + good.substr(2);
    // Refused in turn: a negative count, a last entry one byte short, half a count, and an empty
    // file.
    for (const std::string& bytes : {negative, good.substr(0, 331), std::string("\x01", 1), std::string()}) {
        write_bytes(dir / "x.ctr", bytes);
        EXPECT_FALSE(Read_Contour_File((dir / "x.ctr").string())) << bytes.size();
    }
    // A missing file raises error 53 instead of giving the empty result that damaged contents
    // give.
    EXPECT_EQ(error_of([&] { Read_Contour_File((dir / "missing.ctr").string()); }), 53);

    // The model's own file damaged: default levels and one message.
    const std::string own = Model_Contour_File();
    EXPECT_EQ(own, (dir / "demo.ctr").string());
    write_bytes(own, negative);
    LoadContourData();
    EXPECT_EQ(state().Contour_Count, 10);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{own + " is not a contour level file."}));
    EXPECT_EQ(ui.of_kind("message")[0].icon, MsgIcon::Exclamation);
}

TEST_F(ContourLevelFiles, AModelWithoutALevelFileOpensWithElevenBlackLabelledLevels) {
    auto& s = state();
    s.Spectrum_Value_1 = 255;
    s.Spectrum_Value_2 = 16711680;
    LoadContourData();
    ASSERT_EQ(s.Contour_Count, 10);
    // The diagonal is about 169.71, so labels are about 1.70 high and 16.97 apart.
    const float d = std::sqrt(120.0f * 120.0f + 120.0f * 120.0f);
    for (int k = 0; k <= 10; ++k) {
        const auto& e = s.Contour_Table(k);
        EXPECT_NEAR(e.Level, 10 + k, 1e-4) << k;
        EXPECT_EQ(e.Label_On, 1);
        // The spectrum is set above, yet the levels made on opening stay black: the spread is not
        // applied here.
        EXPECT_EQ(e.Line_Color, 0);
        EXPECT_EQ(e.Fill_Color, 0);
        EXPECT_FLOAT_EQ(e.Label_Height, d / 100);
        EXPECT_FLOAT_EQ(e.Label_Spacing, d / 10);
    }
    // Having no level file is normal and silent, whereas a damaged one brings a message.
    EXPECT_TRUE(ui.messages().empty());
    // A level file present is read as it stands.
    eleven_levels();
    const auto saved = s.Contour_Table;
    Write_Contour_File(Model_Contour_File());
    s.Contour_Table.redim({0, 0});
    s.Contour_Count = 0;
    LoadContourData();
    EXPECT_EQ(s.Contour_Count, 10);
    EXPECT_EQ(s.Contour_Table, saved);
}

TEST_F(ContourLevelFiles, AssignColorSpreadsTheSpectrumRoundingHalvesToEven) {
    auto& s = state();
    s.Contour_Count = 2;
    s.Contour_Table.redim({0, 2});
    s.Spectrum_Value_1 = 255;      // red
    s.Spectrum_Value_2 = 16711680; // blue
    std::int16_t which = 0;
    AssignColor(which);
    EXPECT_EQ(s.Contour_Table(0).Line_Color, 255);
    // Halfway between red and blue, each channel is 127.5 and goes to the even 128.
    EXPECT_EQ(s.Contour_Table(1).Line_Color, 128 + 65536 * 128);
    EXPECT_EQ(s.Contour_Table(2).Line_Color, 16711680);
    // With which at 0 only the line colours are spread; 1 picks the fill colours.
    EXPECT_EQ(s.Contour_Table(1).Fill_Color, 0);
    // One entry keeps its colours.
    s.Contour_Count = 0;
    s.Contour_Table.redim({0, 0});
    s.Contour_Table(0).Fill_Color = 77;
    which = 1;
    AssignColor(which);
    EXPECT_EQ(s.Contour_Table(0).Fill_Color, 77);
}

TEST_F(ContourLevelFiles, LevelCountsRoundHalvesToEvenAndTooManyAreRefused) {
    struct Case {
        float min, max, interval;
        int count;
    };
    // The steps are 2.5, 3.5 and 0, giving counts 2, 4 and 0. The levels therefore stop at 4 short
    // of 5, run to 8 past 7, or consist of the single level 3.
    for (const Case& c : {Case{0, 5, 2, 2}, Case{0, 7, 2, 4}, Case{3, 3, 1, 0}}) {
        contours().Contour_Min = c.min;
        contours().Contour_Max = c.max;
        contours().Contour_Interval = c.interval;
        ASSERT_TRUE(Build_Contour_Levels());
        ASSERT_EQ(state().Contour_Count, c.count);
        for (int k = 0; k <= c.count; ++k)
            EXPECT_FLOAT_EQ(state().Contour_Table(k).Level, c.min + c.interval * float(k));
    }
    const auto kept = state().Contour_Table;
    contours().Contour_Min = 0;
    contours().Contour_Max = 1;
    // This asks for about 100000 steps, more than the file's 16-bit count can hold. The table from
    // the last accepted case must survive.
    contours().Contour_Interval = 1e-5f;
    EXPECT_FALSE(Build_Contour_Levels());
    EXPECT_EQ(state().Contour_Table, kept);
    EXPECT_EQ(ui.beeps(), 1);
    ASSERT_EQ(ui.messages(),
              (std::vector<std::string>{"Too many contour levels; choose a larger interval."}));
    EXPECT_EQ(ui.of_kind("message")[0].icon, MsgIcon::Critical);
}

TEST_F(ContourLevelFiles, LabelFirstAndFrequency) {
    auto& s = state();
    s.Contour_Count = 7;
    s.Contour_Table.redim({0, 7});
    struct Case {
        std::int16_t first, frequency;
        std::vector<int> on;
    };
    // The first label is counted from 1: first 2 with frequency 3 marks entries 1, 4 and 7. A
    // frequency of 32767 leaves just the first one, and first 7 with frequency 1 marks entries 6
    // and 7.
    for (const Case& c : {Case{2, 3, {0, 1, 0, 0, 1, 0, 0, 1}}, Case{1, 32767, {1, 0, 0, 0, 0, 0, 0, 0}},
                          Case{7, 1, {0, 0, 0, 0, 0, 0, 1, 1}}}) {
        contours().First_Labelled = c.first;
        contours().Label_Frequency = c.frequency;
        Label_Contour_Levels();
        std::vector<int> on;
        for (int k = 0; k <= 7; ++k)
            on.push_back(s.Contour_Table(k).Label_On);
        EXPECT_EQ(on, c.on) << c.first << " " << c.frequency;
    }
}

} // namespace
} // namespace qx::test
