/*
 * Keeps result fields in a binary *.rvb store beside the *.nlo text file and checks the bytes, the
 * messages and the fallbacks. The store has a 1000-byte head, whose first 100 floats are the
 * parameter numbers of the slots, and then one block of 4-byte floats per slot, with a length
 * fixed by the grid. ReadArray takes a field from the text file and stores it, and GetArray
 * fetches a stored field or reads on in the open result file. Slots are given in the order of
 * saving, so the sequence of calls decides the offsets a test expects.
 */
#include "results_fixture.h"

#include "core/formats/rvb_file.h"
#include "platform/text_stream.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using namespace qx;
using namespace qx::results;
using qx::test::read_bytes;
using qx::test::ResultsFixture;

struct ResultStore : ResultsFixture {
    // A result file of the 3 x 2 x 2 grid: each field's values are base + 1 .. base + 12 in file
    // order (top layer first).
    std::string nlo;
    std::string rvb;

    void SetUp() override {
        ResultsFixture::SetUp();
        grid(3, 2, 2);
        std::string text = "# I0\r\n       3\r\n# J0\r\n       2\r\n# K0\r\n       2\r\n";
        // With base -100 the pressures run from -99 to -88, so the change to absolute values is
        // visible. A line ends after six values, which is one layer.
        for (auto [key, base] : {std::pair{"TEMP", 0}, {"PRES", -100}, {"VX", 0}}) {
            text += std::string("# ") + key + "\r\n";
            for (int n = 1; n <= 12; ++n)
                text += std::to_string(base + n) + (n % 6 == 0 ? "\r\n" : " ");
        }
        text += Conc_Key(1) + "\r\n12*0.5\r\n" + Conc_Key(2) + "\r\n12*0.25\r\n";
        nlo = file("run.nlo", text);
        rvb = (dir / "run.rvb").string();
    }

    // Reads the store anew at each call, so it sees the latest save. The offset is in bytes, the
    // count in floats, and the range must lie within the file.
    std::vector<float> floats(std::size_t offset, std::size_t count) {
        const std::string bytes = read_bytes(rvb);
        std::vector<float> v(count);
        std::memcpy(v.data(), bytes.data() + offset, count * 4);
        return v;
    }
};

TEST_F(ResultStore, ANewStoreThenASecondParameterThenARewriteInPlace) {
    ASSERT_TRUE(ReadArray("# TEMP", 1, nlo));
    // The head plus 12 cells of 4 bytes: 1048.
    EXPECT_EQ(std::filesystem::file_size(rvb), 1000u + 4 * 12);
    std::vector<float> dir_entries = floats(0, 100);
    EXPECT_EQ(dir_entries[0], 1.0f);
    for (int s = 1; s < 100; ++s)
        EXPECT_EQ(dir_entries[s], 0.0f);
    // The file's first block is the top layer (2): column fastest, then row.
    EXPECT_EQ(floats(1000, 12), (std::vector<float>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    // The text file starts with the top layer, so its 1 belongs to layer 2, while the store begins
    // with layer 1 and therefore with 7.
    EXPECT_EQ(NLO_Array(1, 1, 2), 1);
    EXPECT_EQ(NLO_Array(3, 2, 1), 12);

    ASSERT_TRUE(ReadArray("# PRES", 2, nlo)); // absolute values
    EXPECT_EQ(std::filesystem::file_size(rvb), 1000u + 2 * 4 * 12);
    EXPECT_EQ(floats(0, 2), (std::vector<float>{1, 2}));
    // Slot 2 starts 48 bytes behind slot 1. Its first cell is the seventh in the text, -100 + 7 =
    // -93, stored as 93.
    EXPECT_EQ(floats(1000 + 48, 3), (std::vector<float>{93, 92, 91}));

    // Temperature again rewrites slot 1 and leaves slot 2 alone.
    std::string text = read_bytes(nlo);
    text.replace(text.find("# TEMP\r\n1 "), 10, "# TEMP\r\n-5 ");
    test::write_bytes(nlo, text);
    ASSERT_TRUE(ReadArray("# TEMP", 1, nlo));
    EXPECT_EQ(std::filesystem::file_size(rvb), 1000u + 2 * 4 * 12);
    // The changed value is the first of the top layer, the second half of slot 1, hence 6 x 4 = 24
    // bytes into it.
    EXPECT_EQ(floats(1000 + 24, 1), std::vector<float>{-5}); // a temperature keeps its sign
    EXPECT_EQ(floats(1000 + 48, 1), std::vector<float>{93});
    EXPECT_TRUE(errors().empty());
}

TEST_F(ResultStore, AVerticalSectionIsReadAsColumnsLayersRows) {
    grid(2, 3, 1, 1); // 2 columns, 3 rows, 1 layer, a vertical section: the file holds 2 x 1 x 3
    const std::string section =
        file("v.nlo", "# I0\r\n 2\r\n# J0\r\n 1\r\n# K0\r\n 3\r\n# TEMP\r\n1 2 3 4 5 6\r\n");
    // The array takes the file's order of columns, layers, rows, and the blocks fill the last
    // index from its upper end: 1 goes to (1, 1, 3) and 6 to (2, 1, 1).
    ASSERT_TRUE(ReadArray("# TEMP", 1, section));
    EXPECT_EQ(NLO_Array.ubound(1), 2);
    EXPECT_EQ(NLO_Array.ubound(2), 1);
    EXPECT_EQ(NLO_Array.ubound(3), 3);
    EXPECT_EQ(NLO_Array(1, 1, 3), 1); // the first block is the top section
    EXPECT_EQ(NLO_Array(2, 1, 1), 6);
    EXPECT_EQ(std::filesystem::file_size(dir / "v.rvb"), 1000u + 4 * 6);
}

TEST_F(ResultStore, Conversions) {
    // The parameter number chooses the rule: 2, 3 and 4 take the absolute value, 7 and 9 multiply
    // by 86400, and 1, 5 and 12 leave the value as it is.
    const std::tuple<std::int16_t, float, float> cases[] = {
        {1, -2.5f, -2.5f}, {2, -2.5f, 2.5f},      {3, -0.1f, 0.1f},      {4, -1e-12f, 1e-12f},
        {5, -1.0f, -1.0f}, {7, 1.0e-6f, 0.0864f}, {9, -1.0f, -86400.0f}, {12, -3.0f, -3.0f},
    };
    for (auto [number, in, out] : cases) {
        float v = in;
        // The result is returned and also written back into the argument, so the loop works on a
        // copy.
        EXPECT_FLOAT_EQ(Umrechnungen(number, v), out) << number;
        EXPECT_FLOAT_EQ(v, out) << number;
    }
    // The tracer number is right-aligned: the blanks shrink from 11 to 10 for two digits and the
    // key stays 18 characters long.
    EXPECT_EQ(Conc_Key(3), "# CONC" + std::string(11, ' ') + "3");
    EXPECT_EQ(Conc_Key(10), "# CONC" + std::string(10, ' ') + "10");
    ASSERT_TRUE(ReadArray("# VX", 7, nlo));
    EXPECT_FLOAT_EQ(floats(1000, 1)[0], 7 * 86400.0f);
}

TEST_F(ResultStore, TheHundredFirstParameterIsOutOfRange) {
    // SaveArray stores the global array as it stands, so its bounds must be set first; 12 cells
    // make the 48 bytes per slot.
    NLO_Array.redim({1, 3}, {1, 2}, {1, 2});
    for (std::int16_t n = 1; n <= 100; ++n)
        ASSERT_TRUE(SaveArray(static_cast<std::int16_t>(n + 20), nlo));
    EXPECT_EQ(std::filesystem::file_size(rvb), 1000u + 100 * 48);
    // Parameters 21 to 120 fill the 100 slots, so 55 is found in slot 35. The answer 101 for
    // parameter 1 is one past the last slot, and saving it is refused without lengthening the
    // file.
    EXPECT_EQ(Compare_Parameter(1), 101);
    EXPECT_EQ(Compare_Parameter(55), 35);
    EXPECT_FALSE(SaveArray(1, nlo));
    EXPECT_EQ(errors(), std::vector<int>{9});
    EXPECT_EQ(std::filesystem::file_size(rvb), 1000u + 100 * 48);
}

TEST_F(ResultStore, AStoreOfAnotherLengthIsNeitherReadNorAddedTo) {
    ASSERT_TRUE(ReadArray("# TEMP", 1, nlo));
    // A full block would end at 1048, so at 1040 the length no longer fits the grid.
    std::filesystem::resize_file(rvb, 1000 + 40); // cut short
    const std::string before = read_bytes(rvb);
    EXPECT_FALSE(ReadArray("# PRES", 2, nlo));
    EXPECT_EQ(read_bytes(rvb), before);
    ASSERT_EQ(ui.messages().size(), 1u); // SaveArray's refusal
    EXPECT_NE(ui.messages()[0].find("run.rvb"), std::string::npos);
    ui.calls.clear();

    // GetArray reads the result file instead (each time) and names the store once.
    TextStream file1 = TextStream::from_bytes("12*99 12*98\n", "file 1");
    VbArray<float, 3> view({1, 3}, {1, 2}, {1, 2});
    std::int16_t ph = 0;
    GetArray("TEMP", 3, 2, 2, view, ph, "", nlo, &file1, "TEMP");
    EXPECT_EQ(view(1, 1, 1), 99);
    GetArray("TEMP", 3, 2, 2, view, ph, "", nlo, &file1, "TEMP");
    EXPECT_EQ(view(1, 1, 1), 98);
    EXPECT_EQ(view(3, 2, 2), 98);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find("run.rvb"), std::string::npos);
}

TEST_F(ResultStore, GetArrayReadsTheSlotOrFallsBack) {
    ASSERT_TRUE(ReadArray("# TEMP", 1, nlo));
    ASSERT_TRUE(ReadArray(Conc_Key(2), 11, nlo));
    // The result file's blocks, read in turn by the fallbacks.
    TextStream file1 = TextStream::from_bytes("12*1000 12*2 12*3 12*4\n", "file 1");
    VbArray<float, 3> view({1, 3}, {1, 2}, {1, 2});
    std::int16_t ph = 0;
    GetArray("TEMP", 3, 2, 2, view, ph, "", nlo, &file1, "TEMP");
    EXPECT_EQ(view(1, 1, 1), 7);
    EXPECT_EQ(view(1, 1, 2), 1);
    GetArray("CONC", 3, 2, 2, view, ph, "Tracer 2", nlo, &file1, "CONC");
    EXPECT_EQ(view(2, 2, 2), 0.25f);
    // Not stored, a title other than "Tracer t", a key outside the table: the result file, in the
    // array's counts and with the pH flag, which the reader clears.
    ph = -1;
    GetArray("XYZ", 3, 2, 2, view, ph, "", nlo, &file1, "XYZ");
    EXPECT_EQ(view(3, 2, 2), 0.0f); // -log10(1000 / 1000): the first block, none read before
    EXPECT_EQ(ph, 0);
    // Three fallbacks consume the blocks of 2, 3 and 4 in turn, so 4 remains. Neither PRES nor
    // tracer 1 was stored, and "Ca 2" is no tracer title although tracer 2 is there.
    for (auto [key, title] : {std::pair{"PRES", ""}, {"CONC", "Tracer 1"}, {"CONC", "Ca 2"}})
        GetArray(key, 3, 2, 2, view, ph, title, nlo, &file1, key);
    EXPECT_EQ(view(3, 2, 2), 4.0f);
    EXPECT_TRUE(ui.messages().empty());
    // Tracer t has the number 9 + t; a title outside the known tracers gives 0.
    EXPECT_EQ(Store_Number("CONC", "Tracer 3"), 12);
    EXPECT_EQ(Store_Number("CONC", "Tracer 33"), 0);
    EXPECT_EQ(Store_Number("VZ", ""), 9);
}

TEST_F(ResultStore, MissingFilesAndKeysAndOtherGrids) {
    EXPECT_FALSE(ReadArray("# DICHTE", 5, nlo));
    EXPECT_FALSE(ReadArray("# TEMP", 1, (dir / "none.nlo").string()));
    grid(3, 3, 2);
    EXPECT_FALSE(ReadArray("# TEMP", 1, nlo));
    EXPECT_EQ(errors(), (std::vector<int>{62, 53}));
    const auto messages = ui.messages();
    ASSERT_EQ(messages.size(), 1u); // the refusal of the other grid
    EXPECT_NE(messages[0].find("3 x 2 x 2"), std::string::npos);
    EXPECT_NE(ui.of_kind("error")[0].text.find("# DICHTE"), std::string::npos);
    EXPECT_NE(ui.of_kind("error")[1].text.find("none.nlo"), std::string::npos);
    // The three failures, a missing key, a missing file and another grid, come before the store is
    // created.
    EXPECT_FALSE(std::filesystem::exists(rvb));
}

TEST_F(ResultStore, TheAgeCheckInWholeSeconds) {
    test::write_bytes(rvb, std::string(1000, '\0'));
    const auto t = std::filesystem::last_write_time(nlo);
    // Equal times count as up to date; one second more on the text file makes the store too old.
    std::filesystem::last_write_time(rvb, t);
    EXPECT_TRUE(Compare_Age_NLO_RVB(nlo));
    std::filesystem::last_write_time(nlo, t + std::chrono::seconds(1));
    EXPECT_FALSE(Compare_Age_NLO_RVB(nlo));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0],
              "The binary result file *.rvb is older than the TERVAN *.nlo result.\n\r"
              "You should update the binary result file in Tools|Convert Data to Binary.\n\r"
              "Data for the Result Viewer are now taken from the *.nlo file.");
    EXPECT_EQ(ui.beeps(), 1);
    std::filesystem::last_write_time(rvb, t + std::chrono::seconds(2));
    EXPECT_TRUE(Compare_Age_NLO_RVB(nlo));
}

} // namespace
