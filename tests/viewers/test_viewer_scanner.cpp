// The viewer's scanner: key lines, tokens, width vectors and parameter blocks with their conversions.

#include "viewer_fixture.h"

#include "platform/text_stream.h"
#include "results/result_store.h"

#include <cmath>

namespace qx::test {
namespace {

using Scanner = ViewerFixture;

// Flattens the array in the order its storage runs, which lets a block be compared with a plain
// list.
std::vector<float> values(const VbArray<float, 3>& a) {
    return {a.all().begin(), a.all().end()};
}

// Each row opens its own text and reads one block. The file's first layer lands in the highest k:
// "3*5 6" over two layers of two cells is 5 5, then 5 6 in the file, so the array holds 5, 6, 5,
// 5.
TEST_F(Scanner, BlockReaderFillsLayersFromTheTopAndConverts) {
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        bool ph;
        int ni, nj, nk;
        std::vector<float> expected; // in array order (i fastest, then j, then k)
    };
    // The key picks the conversion before the pH flag does. VX multiplies by 86400, so 2 gives
    // 172800 even with pH set; PRES also ignores the flag and only drops the sign. For TEMP with
    // pH the result is 3 - log10(value), so 1.0e-4 gives 7.
    const Case cases[] = {
        {"repeat then value", "3*2.5 1.0\n", "TEMP", false, 4, 1, 1, {2.5f, 2.5f, 2.5f, 1.0f}},
        {"exponent", "1.5E-03\n", "TEMP", false, 1, 1, 1, {0.0015f}},
        {"pH of 1.0e-4", "1.0e-4\n", "TEMP", true, 1, 1, 1, {7.0f}},
        {"velocity wins over pH", "2\n", "VX", true, 1, 1, 1, {172800.0f}},
        {"absolute value", "-0.25\n", "POR", false, 1, 1, 1, {0.25f}},
        {"pressure keeps its raw value under pH", "-3\n", "PRES", true, 1, 1, 1, {3.0f}},
        {"first layer of the file is the last k", "1 2\n", "TEMP", false, 1, 1, 2, {2.0f, 1.0f}},
        {"commas, blanks and lines", "1,2\n  3 ,\t4\n", "TEMP", false, 2, 2, 1, {1, 2, 3, 4}},
        {"repeat carries across layers", "3*5 6\n", "TEMP", false, 2, 1, 2, {5, 6, 5, 5}},
        {"last value without a line end", "7 8", "TEMP", false, 2, 1, 1, {7, 8}},
        {"token without a number", "abc 4\n", "TEMP", false, 2, 1, 1, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block reader takes no key argument here; it converts by this shared variable, so it
        // must be set before the read.
        viewers::Viewed_Key = c.key;
        v.Open_File1_Text(c.text);
        VbArray<float, 3> a({1, c.ni}, {1, c.nj}, {1, c.nk});
        // The flag is passed by reference and comes back 0, so every case has to set it anew; -1
        // stands for true.
        std::int16_t ph = c.ph ? -1 : 0;
        v.ReadMatrixElements(c.ni, c.nj, c.nk, a, ph);
        EXPECT_EQ(ph, 0);
        const std::vector<float> got = values(a);
        ASSERT_EQ(got.size(), c.expected.size());
        // The tolerance is relative to the expected value, so an expected 0 must be met exactly.
        for (std::size_t n = 0; n < got.size(); ++n)
            EXPECT_NEAR(got[n], c.expected[n], std::fabs(c.expected[n]) * 1e-6) << n;
    }
    EXPECT_TRUE(errors().empty());
}

// Three cells are asked for and the text holds two, so the read runs past the end of the file,
// which is error 62. The flag is still reset on this path, and the first cell keeps its converted
// value: 3 - log10(1) = 3.
TEST_F(Scanner, ABlockTooShortGoesToTheErrorDialog) {
    ui.answer(2); // leave
    v.Open_File1_Text("1 2\n");
    VbArray<float, 3> a({1, 3}, {1, 1}, {1, 1});
    std::int16_t ph = -1;
    v.ReadMatrixElements(3, 1, 1, a, ph);
    EXPECT_EQ(errors(), std::vector<int>{62});
    EXPECT_EQ(ph, 0);
    EXPECT_EQ(a(1, 1, 1), 3.0f); // what was read stays (as pH)
}

// Z widths are stored in reverse, like the layers: 7 7 5 in the file becomes 5, 7, 7. X widths
// keep the file's order. The second call continues on the line where the first stopped.
TEST_F(Scanner, WidthVectors) {
    v.Open_File1_Text("2*7 5\n1 2*3\n");
    VbArray<float, 1> z({1, 3}), x({1, 3});
    v.ReadVektorElements(3, z, "Z");
    v.ReadVektorElements(3, x, "X");
    EXPECT_EQ(std::vector<float>(z.all().begin(), z.all().end()), (std::vector<float>{5, 7, 7}));
    EXPECT_EQ(std::vector<float>(x.all().begin(), x.all().end()), (std::vector<float>{1, 3, 3}));

    ui.answer(2);
    v.Open_File1_Text("4*1\n");
    v.ReadVektorElements(3, x, "Y");
    EXPECT_EQ(errors(), std::vector<int>{9}); // a repeat past the end
}

TEST_F(Scanner, KeyLines) {
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        bool found;
        int messages;
    };
    // A key must match the whole line apart from trailing blanks. A miss normally gives one
    // message, but the CONC and ANZMINS keys here miss without any.
    const Case cases[] = {
        {"trailing blanks", "# I0\n3\n# TEMP   \n1\n", "# TEMP", true, 0},
        {"longer key", "# TEMPX\n1\n", "# TEMP", false, 1},
        {"leading blank", " # TEMP\n1\n", "# TEMP", false, 1},
        {"case counts", "# temp\n1\n", "# TEMP", false, 1},
        {"CONCM is no CONC line, silently", "# CONCM          1\n1\n", "# CONC", false, 0},
        {"numbered key", "# CONC           1\n# CONC          12\n", "# CONC          12", true, 0},
        {"last line without a line end", "x\n# PRES", "# PRES", true, 0},
        {"silent ANZMINS", "# I0\n", "# ANZMINS", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.calls.clear();
        v.Open_File1_Text(c.text);
        EXPECT_EQ(v.JumpToPos(c.key), c.found);
        EXPECT_EQ(ui.messages().size(), static_cast<std::size_t>(c.messages));
    }
    ui.calls.clear();
    v.Open_File1_Text("# TEMPX\n");
    v.JumpToPos("# TEMP");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Error in file format. Can't find choosen parameter # TEMP"});
}

// Finding "# PRES" leaves the read position behind "# TEMP", so keys have to be asked for in file
// order unless the file is opened again.
TEST_F(Scanner, TheSearchGoesOnlyForward) {
    v.Open_File1_Text("# TEMP\n1\n# PRES\n2\n");
    ASSERT_TRUE(v.JumpToPos("# PRES"));
    EXPECT_FALSE(v.JumpToPos("# TEMP"));
}

// The first message comes from the key search itself, the second from LookForString, which then
// closes the file and returns false.
TEST_F(Scanner, AMissingKeyGetsTwoMessagesClosesTheViewerAndStopsTheCaller) {
    v.Open_File1_Text("# TEMP\n1\n");
    EXPECT_FALSE(v.LookForString("# DELX"));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Error in file format. Can't find choosen parameter # DELX",
                                                      "Error in input file structure: Can't find # DELX"}));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(v.File1_Open());
}

// The result store's reader gets its stream and key as arguments instead of from the viewer's
// state; the repeat must fill the second cell as well.
TEST_F(Scanner, TheViewerAndTheResultStoreReadTheSameWay) {
    VbArray<float, 3> a({1, 2}, {1, 1}, {1, 1});
    std::int16_t ph = 0;
    TextStream file1 = TextStream::from_bytes("2*4.5\n", "file 1");
    results::ReadMatrixElements(&file1, "run.nlo", "TEMP", 2, 1, 1, a, ph);
    EXPECT_EQ(a(2, 1, 1), 4.5f);
}

} // namespace
} // namespace qx::test
