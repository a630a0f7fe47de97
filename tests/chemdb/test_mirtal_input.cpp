/*
 * Checks how WriteMIRTALInput turns the fluid file Demo.flu, the mineral file Demo.mco and the
 * database PHRQPITZ.DAT into Fluid1.in to Fluid6.in. The fixture writes the first two with each
 * field at a fixed column, and the tests compare the resulting cards, in which the column
 * positions matter as well. The input files are read again on each call, so a test can replace one
 * of them and call once more. When a call is refused, no Fluid1.in may be left in the model
 * folder.
 */
#include "chemdb/mirtal_input.h"
#include "chemdb_fixture.h"

using namespace qx;
using namespace qx::chemdb;
using namespace qx::test;

namespace {

struct Mirtal : ChemdbFixture {
    // A fluid file of `rows` element rows (NA, CL, S, then more sodium rows).
    void fluids(int rows) {
        std::vector<std::string> lines = {"Formation water", "Fluid 2", "Fluid 3",
                                          "Fluid 4",         "Fluid 5", "Fluid 6"};
        std::string units, temp, hplus, pe, dens;
        for (int f = 0; f < 6; ++f) {
            // The first fluid starts in column 1 and fluid f, counted from 0, in column 15 * f, so
            // the last one is in column 75. The hydrogen-ion fields are wider and use steps of 25.
            const std::size_t c = f == 0 ? 1 : 15 * f;
            units = at(units, c, f == 1 ? "mg/L" : "mmol/L");
            temp = at(temp, c, "25");
            pe = at(pe, c, "4");
            dens = at(dens, c, "1");
            // The second fluid gets 0.1 mmol, which is 1E-4 mol and gives pH 4; the others get
            // 0.0001 mmol, which gives pH 7.
            hplus = at(hplus, f == 0 ? 1 : 25 * f, f == 1 ? "0.1" : "0.0001");
        }
        lines.insert(lines.end(), {"pH", units, temp, hplus, pe, dens, "ELEMENTS"});
        const char* names[] = {"NA", "CL", "S"};
        const char* numbers[] = {" 6 ", " 8 ", " 10 "};
        for (int r = 0; r < rows; ++r) {
            // The first fluid has 10, 11, 12 and so on down the rows, so each row can be
            // recognised in the output. Fluid f has the same value f.5 in each row.
            std::string row =
                at(at(at(names[r % 3], 5, numbers[r % 3]), 10, "22.99"), 25, std::to_string(10 + r));
            for (int f = 1; f < 6; ++f)
                row = at(row, 25 + 15 * f, std::to_string(f) + ".5");
            lines.push_back(row);
        }
        write_bytes(model / "Demo.flu", crlf(lines));
    }
    // A property-zone file whose mineral rows are (name, active, SI).
    void minerals(const std::vector<std::tuple<std::string, bool, std::string>>& rows) {
        // Mineral rows begin after 15 header lines; the flag -1 in column 161 makes a mineral
        // active and column 171 holds its saturation index.
        std::vector<std::string> lines(15, "header");
        for (const auto& [name, active, si] : rows)
            lines.push_back(at(at(at(name, 161, active ? "-1" : " 0"), 171, si), 181, ""));
        lines.push_back("          ");
        write_bytes(model / "Demo.mco", crlf(lines));
    }
};

TEST_F(Mirtal, WritesSixFilesWithCardsInTheirColumns) {
    ship("PHRQPITZ.DAT");
    fluids(3);
    minerals({{"ANHYDRIT", true, "-0.5"}, {"HALITE", false, "1"}, {"QUARTZ", true, ""}});
    ASSERT_TRUE(WriteMIRTALInput());
    const std::string path = core::state().Model_Path_Name;
    // HALITE is not active and is missing from the cards, and the blank index of QUARTZ is written
    // as 0. The element card pairs each element number with its concentration: 6 with 10, 8 with
    // 11, 10 with 12.
    EXPECT_EQ(bytes("Fluid1.in"),
              crlf({path, "0050020000 0 0         0.00000", "SOLUTION 1", "Fluid No.1 = Formation water",
                    "3  0  1   7.0       4         25        1", "  6  10          8  11          10 12",
                    "MINERALS", "ANHYDRIT   2    -4.360    -1.710              -0.5",
                    "   4      1.000  10      1.000", "QUARTZ     2    -3.739     0.000              0",
                    "  11      1.000   3     -2.000", "                -0.0254    -1107.12", "", "END"}));
    // Fluid 2: mg/L (code 2, its digit in column 7) and pH 4.
    const std::string f2 = bytes("Fluid2.in");
    EXPECT_NE(f2.find("\r\n3  0  2   4.0       4"), std::string::npos);
    EXPECT_NE(f2.find("  6  1.5         8  1.5"), std::string::npos);
    for (int f = 3; f <= 6; ++f)
        EXPECT_TRUE(std::filesystem::exists(model / ("Fluid" + std::to_string(f) + ".in")));
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Mirtal, CardLinesAndTheActiveCountReadAfresh) {
    ship("PHRQPITZ.DAT");
    fluids(7);
    minerals({{"ANHYDRIT", true, "0"}});
    ASSERT_TRUE(WriteMIRTALInput());
    const std::string f1 = bytes("Fluid1.in");
    // A card takes five pairs of number and concentration, so seven elements fill one card and put
    // two pairs on the next.
    EXPECT_NE(f1.find("\r\n  6  10          8  11          10 12          6  13          8  14\r\n"
                      "  10 15          6  16\r\nMINERALS\r\n"),
              std::string::npos);

    // Without active minerals the option card changes and no MINERALS block is written, though
    // the last call counted one.
    minerals({{"ANHYDRIT", false, "0"}});
    ASSERT_TRUE(WriteMIRTALInput());
    const std::string again = bytes("Fluid1.in");
    EXPECT_NE(again.find("\r\n0000020000 0 0         0.00000\r\n"), std::string::npos);
    EXPECT_EQ(again.find("MINERALS"), std::string::npos);
    EXPECT_TRUE(again.ends_with("  10 15          6  16\r\nEND\r\n"));

    fluids(0);
    ASSERT_TRUE(WriteMIRTALInput());
    // With no elements an empty card line still stands before END.
    EXPECT_NE(bytes("Fluid1.in").find("25        1\r\n\r\nEND\r\n"), std::string::npos);
}

TEST_F(Mirtal, RefusalsWriteNothing) {
    ship("PHRQPITZ.DAT");
    minerals({{"ANHYDRIT", true, "0"}});
    // 16 rows: more than the cards hold (and more than the database's 8 elements: error 9 first).
    fluids(8);
    write_bytes(model / "Demo.flu",
                read_bytes(model / "Demo.flu") + crlf(std::vector<std::string>(8, "NA   6")));
    ui.answer(2);
    EXPECT_FALSE(WriteMIRTALInput());
    EXPECT_EQ(errors(), std::vector<int>{9});
    EXPECT_FALSE(std::filesystem::exists(model / "Fluid1.in"));

    // 16 rows within a database of enough elements.
    std::string db = read_bytes(program / "PHRQPITZ.DAT");
    std::string extra;
    // Adds the nine element numbers 12 to 20 to the eight of the database. That makes 17, enough
    // for 16 rows, so the limit of 15 elements is what stops the call.
    for (int n = 12; n <= 20; ++n)
        extra += at(at("XX", 11, std::to_string(n)), 31, "X") + "\r\n";
    // The 2 skips the line break of the last element line. The new rows thus go in before the
    // blank line that ends the ELEMENTS block; behind it they would not be read as elements.
    db.insert(db.find("\r\n\r\nLOOK MIN") + 2, extra);
    write_bytes(program / "PHRQPITZ.DAT", db);
    EXPECT_FALSE(WriteMIRTALInput());
    EXPECT_EQ(ui.messages().back(), "MIRTAL takes at most 15 elements.");
    EXPECT_FALSE(std::filesystem::exists(model / "Fluid1.in"));

    fluids(3);
    // ANHYDRIT is known and comes first, so this also shows that nothing is written before the
    // whole mineral list has been looked up.
    minerals({{"ANHYDRIT", true, "0"}, {"CALCITE", true, "0"}});
    EXPECT_FALSE(WriteMIRTALInput());
    EXPECT_EQ(ui.messages().back(), "Mineral CALCITE is not in PHRQPITZ.DAT.");
    EXPECT_FALSE(std::filesystem::exists(model / "Fluid1.in"));

    // A hydrogen-ion field of 0 fails before anything is written.
    minerals({});
    std::string flu = read_bytes(model / "Demo.flu");
    // The new text is padded to the six characters of the old one so that the fields behind it
    // keep their columns. The first match is the field of the first fluid; a pH cannot be formed
    // from 0, as it has no logarithm.
    flu.replace(flu.find("0.0001"), 6, "0     ");
    write_bytes(model / "Demo.flu", flu);
    ui.answer(2);
    EXPECT_FALSE(WriteMIRTALInput());
    EXPECT_EQ(errors().back(), 5);
    EXPECT_FALSE(std::filesystem::exists(model / "Fluid1.in"));
}

} // namespace
