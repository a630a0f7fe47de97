/*
 * Checks the text of the keyword sections for rock, transport, fractal, mineral and option data.
 * The tests follow one path: write the model files, run a section writer through written(), and
 * compare the bytes. For the rock arrays, ".mds" gives each cell a zone number and ".mco" holds
 * one value per zone, so a cell's token is found through its zone. Array and transport faults go
 * to errors, those of the option file sections to the user interface; both set state().Input_Error
 * to -1.
 */
#include "core/formats/mco_file.h"
#include "writer/izv_sections.h"
#include "writer/rock_sections.h"
#include "writer_fixture.h"

using namespace qx;
using namespace qx::core;
using namespace qx::writer;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

struct RockSections : test::WriterFixture {
    // Three zones on the 3 x 2 x 2 grid; in file order (column fastest) layer 1 holds 1 1 2 / 2 2 3,
    // layer 2 holds 3 3 3 / 1 2 3.
    void three_zones() {
        dataset(".mds", {1, 1, 2, 2, 2, 3, 3, 3, 3, 1, 2, 3});
        Mco_File f = Fresh_Mco_File(15);
        // The position in the list is the zone number: zone 1 has 1E-10, zone 2 has 2E-10 and zone
        // 3 has 3.5E-10.
        f.line(4) = Mco_Zone_Line(4, "Compress", {"1E-10", "2E-10", "3.5E-10"});
        f.line(5) = Mco_Zone_Line(5, "ANISOI", {"1", "2.5", "1E-1"});
        f.line(10) = Mco_Zone_Line(10, "Capacity", {"2.06", "2", "2.5E0"});
        // The minus on zone 1 is a switch for the whole array and not part of the value. It moves
        // to the first cell written, whatever its zone, and the other cells of zone 1 get 2.5.
        f.line(11) = Mco_Zone_Line(11, "Cond", {"-2.5", "3", "2.9"});
        Write_Mco_File(file(".mco").string(), f);
    }
    std::string written(const std::function<void(TextOut&)>& write) {
        // Each call starts the same file afresh, so a test can call this repeatedly and compare
        // only the latest section.
        TextOut out(dir / "out.txt", TextOut::Mode::Output);
        write(out);
        return out.bytes();
    }
};

TEST(ZoneToken, TextsGetTheirPointAndUnits) {
    // RHOCM is scaled by a million. A text without an exponent keeps its digits and gets "E6"
    // appended, as in "2.06E6". One that has an exponent is calculated instead, so "2.5E0" becomes
    // "2500000." and "1.E-6" becomes "1.".
    struct Case {
        const char* key;
        const char* text;
        const char* token;
    } cases[] = {
        {"ANISOI", "0.25", "0.25"},    {"ANISOI", " 1 ", "1."}, {"ANISOI", "1E-10", "1.E-10"},
        {"ANISOI", "1e-10", "1.E-10"}, {"ANISOI", "", "0."},    {"ANISOI", "-2.5", "-2.5"},
        {"RHOCM", "2.06", "2.06E6"},   {"RHOCM", "2", "2.E6"},  {"RHOCM", "2.5E0", "2500000."},
        {"RHOCM", "1.E-6", "1."},      {"RHOCM", "", "0."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zone_Token(c.key, c.text), c.token) << c.key << " " << c.text;
    // A decimal comma and a point after the exponent are refused here by throwing;
    // Matrix_Parameter turns a bad text into a report.
    EXPECT_THROW(Zone_Token("HPR", "1,5"), RuntimeError);
    EXPECT_THROW(Zone_Token("HPR", "1E-10."), RuntimeError);
}

TEST_F(RockSections, ThreeZonesInBothTraversals) {
    three_zones();
    // The horizontal order starts with layer 2, row 2, and meets the zones 1 2 3, 3 3 3, 2 2 3, 1
    // 1 2. That is why ANISOI has a run of four 1.E-1: one cell of the first row and the three of
    // the next.
    EXPECT_EQ(written([](TextOut& o) {
                  for (const char* k : {"ANISOI", "RHOCM", "WLFM0", "HPR"})
                      Matrix_Parameter(o, k);
                  COMPM(o, Grid_Axes::Horizontal);
              }),
              "# ANISOI\r\n1. 2.5 4*1.E-1 2*2.5 1.E-1 2*1. 2.5 \r\n"
              "# RHOCM\r\n2.06E6 2.E6 4*2500000. 2*2.E6 2500000. 2*2.06E6 2.E6 \r\n"
              "# WLFM0\r\n-2.5 3. 4*2.9 2*3. 2.9 2*2.5 3. \r\n"
              "# HPR\r\n12*0. \r\n"
              "# COMP3D\r\n1.E-10 2.E-10 4*3.5E-10 2*2.E-10 3.5E-10 2*1.E-10 2.E-10 \r\n");
    // Rows from the top, layers from the bottom: the first cell is of zone 2 and carries the switch.
    EXPECT_EQ(written([](TextOut& o) { Matrix_Vertical(o, "WLFM0"); }),
              "# WLFM0\r\n-3. 3. 2.9 2.5 3. 2.9 2*2.5 3. 3*2.9 \r\n");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(state().Input_Error, 0);
}

TEST_F(RockSections, OneZoneAndOneCell) {
    Mco_File f = Fresh_Mco_File(15);
    // Even with one zone the switch splits the run: the first cell is -2.5 and the other eleven
    // are 2.5.
    f.line(11) = Mco_Zone_Line(11, "Cond", {"-2.5"});
    Write_Mco_File(file(".mco").string(), f);
    Write_Typ_File(file(".typ").string(), Default_Typ_File());
    uniform(".mds", 1);
    // With one zone the compressibility becomes a single value under COMPM, where several zones
    // give an array under COMP3D.
    EXPECT_EQ(written([](TextOut& o) {
                  Matrix_Parameter(o, "ANISOJ");
                  Matrix_Parameter(o, "WLFM0");
                  COMPM(o, Grid_Axes::Horizontal);
              }),
              "# ANISOJ\r\n12*1. \r\n# WLFM0\r\n-2.5 11*2.5 \r\n# COMPM\r\n1.0E-10\r\n");
    // A single cell is written as a bare value, without the blank that closes an array line.
    grid(1, 1, 1);
    uniform(".mds", 1);
    EXPECT_EQ(written([](TextOut& o) {
                  Matrix_Parameter(o, "RHOCM");
                  Matrix_Parameter(o, "WLFM0");
              }),
              "# RHOCM\r\n2.06E6\r\n# WLFM0\r\n-2.5\r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(RockSections, BadZonesAreReportedAndTheArrayIsStillWritten) {
    // With six cells per layer, the seventh value is cell (1, 1, 2), the first of the two with
    // zone 16. The file was made for 15 zones.
    dataset(".mds", {1, 1, 1, 1, 1, 1, 16, 16, 1, 1, 1, 1});
    Mco_File f = Fresh_Mco_File(15);
    f.line(12) = Mco_Zone_Line(12, "HPF", {"abc"});
    Write_Mco_File(file(".mco").string(), f);
    EXPECT_EQ(written([](TextOut& o) { Matrix_Parameter(o, "HPR"); }), "# HPR\r\n12*0. \r\n");
    // One report per fault, not per cell: ten cells use the bad text of zone 1 and two use zone
    // 16.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].substr(0, 26), "13 Tervan Matrix_Parameter");
    EXPECT_NE(errors[0].find("\"abc\""), std::string::npos);
    EXPECT_NE(errors[1].find("zone number 16 of cell (1, 1, 2)"), std::string::npos);
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(RockSections, TransportConstants) {
    // The transport switch is not set yet, so the fixed values are written without a ".tma" file.
    EXPECT_EQ(written([](TextOut& o) { Transport_Properties(o); }),
              "# MDIFS1\r\n0.5E-08\r\n# MDIFD1\r\n0.000\r\n# MDIFD2\r\n0.000\r\n# MDIFD3\r\n0.000\r\n"
              "# DIFTS1\r\n2.01\r\n# DIFLS1\r\n2.01\r\n");
    Data_Status(10, 7) = 1;
    // The first number gets "E-08" appended to its text. Of the other two, "-2.0" is kept as it is
    // and "2" gains its point.
    write_bytes(file(".tma"), "0.5, -2.0, 2\r\n");
    EXPECT_EQ(written([](TextOut& o) { Transport_Properties(o); }),
              "# MDIFS1\r\n0.5E-08\r\n# MDIFD1\r\n0.000\r\n# MDIFD2\r\n0.000\r\n# MDIFD3\r\n0.000\r\n"
              "# DIFTS1\r\n-2.0 \r\n# DIFLS1\r\n2. \r\n");
    EXPECT_TRUE(errors.empty());
    // A coefficient with its own exponent is reported, not glued to a second one.
    write_bytes(file(".tma"), "5E-01, 2, 2\r\n");
    const std::string text = written([](TextOut& o) { Transport_Properties(o); });
    // The value is still scaled by calculation: 5E-01 times 1E-08 is 5.E-09.
    EXPECT_EQ(text.substr(0, 21), "# MDIFS1\r\n5.E-09\r\n# M");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 30), "13 Tervan Transport_Properties");
    EXPECT_EQ(state().Input_Error, -1);
    // A missing file leaves the keys out.
    errors.clear();
    std::filesystem::remove(file(".tma"));
    // With the switch on there is no return to the fixed values.
    EXPECT_EQ(written([](TextOut& o) { Transport_Properties(o); }), "");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RockSections, FractalExponents) {
    Typ_File typ = Default_Typ_File();
    // The line holds two numbers separated by "#". The first exponent is taken from the left one
    // unless the coupling code says otherwise; the 2 and the 10 stay the same in all three cases.
    typ.line(3) = "1.0 # 0.05";
    Write_Typ_File(file(".typ").string(), typ);
    EXPECT_EQ(written([](TextOut& o) { FRACEXP(o); }), "1. \r\n2. \r\n10. \r\n");
    // The W in the coupling code selects the number after the "#", so the first exponent changes
    // from 1. to 0.05.
    typ.line(2) = "-W-- # 750";
    Write_Typ_File(file(".typ").string(), typ);
    EXPECT_EQ(written([](TextOut& o) { FRACEXP(o); }), "0.05 \r\n2. \r\n10. \r\n");
    // W still asks for the second number, and without a "#" it reads as 0.
    typ.line(3) = "1.05"; // no critical porosity
    Write_Typ_File(file(".typ").string(), typ);
    EXPECT_EQ(written([](TextOut& o) { FRACEXP(o); }), "0. \r\n2. \r\n10. \r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(RockSections, ActiveMinerals) {
    Mco_File f = Fresh_Mco_File(15);
    auto row = [](const char* name, bool active) {
        // The activity flag follows the 15 zone values and eight blanks; " 0" is padded to the
        // width of "-1".
        return Mco_Zone_Line(16, name, std::vector<std::string>(15, "0.")) + std::string(8, ' ') +
               (active ? "-1" : " 0");
    };
    f.line(16) = row("Calcite", true);
    f.line(17) = row("Quartz", false);
    f.line(18) = row("Dolomite", true);
    f.line(19) = ""; // an empty line ends the block
    f.line(20) = row("Gypsum", true);
    Write_Mco_File(file(".mco").string(), f);
    // The 9 shows that entries beyond the returned count are not cleared. A caller must go by the
    // count and not by the contents of the array.
    state().Active_Minerals(3) = 9;
    EXPECT_EQ(Read_mco(), 2);
    EXPECT_EQ(state().Active_Minerals(1), 1);
    EXPECT_EQ(state().Active_Minerals(2), 3);
    EXPECT_EQ(state().Active_Minerals(3), 9); // left as it was

    // A block that runs to the end of the file.
    std::string text;
    for (int n = 1; n <= 15; ++n)
        text += f.line(n) + "\r\n";
    // The last row has no line end and must still be counted.
    text += row("Calcite", true);
    write_bytes(file(".mco"), text);
    EXPECT_EQ(Read_mco(), 1);

    // The kinetic model takes every named row from ".nkm"; a 21st active mineral is refused.
    Data_Status(10, 13) = 5;
    // The flags play no part here: both names count although neither has one. The result of 2
    // cannot come from ".mco", which now holds a single mineral.
    write_bytes(file(".nkm"), std::string(15, '\n') + "Calcite\nQuartz\n \n");
    EXPECT_EQ(Read_mco(), 2);
    // Back to the ordinary model, or the 21 rows in ".mco" would not be read.
    Data_Status(10, 13) = 0;
    text.clear();
    for (int n = 1; n <= 15; ++n)
        text += f.line(n) + "\r\n";
    for (int m = 0; m < 21; ++m)
        text += row("M", true) + "\r\n";
    write_bytes(file(".mco"), text);
    EXPECT_THROW(Read_mco(), RuntimeError);
}

// Adds the option file to the rock fixture, so written() and the model files are available here
// too.
struct IzvSections : RockSections {
    void izv(const std::string& text) { write_bytes(file(".izv"), text); }
};

TEST_F(IzvSections, CouplingAndPicard) {
    Data_Status(11, 2) = 1;
    // There is no option file yet, so these are the built-in values.
    EXPECT_EQ(written([](TextOut& o) { Write_koppx(o); }),
              "# KOPPX_FLAG\r\n 0 1 0 0 0\r\n# KOPPX_FIELD\r\n998.0 0.61 4.5E-10 4179.0 8.9E-04 \r\n");
    EXPECT_EQ(written([](TextOut& o) { Write_PICARD(o); }),
              "# PICARD\r\n1\r\n# CHI\r\n 0.5\r\n# MAXPICARDIT\r\n5\r\n# ABSPICARDF\r\n 0.001\r\n"
              "# ABSPICARDT\r\n 0.001\r\n# ABSPICARDS\r\n0\r\n");
    // Values read from the file are converted to numbers: 12.9 iterations are cut to 12, "0.01x"
    // is read up to the x, and 0.75 loses its leading zero. The missing limit becomes 0.
    izv("[koppx]\r\nConduct=0.7\r\n[PICARD]\r\nActive=1\r\nChi=0.75\r\nIteration=12.9\r\nFlowLimit=1E-4\r\n"
        "HeatLimit=0.01x\r\n");
    EXPECT_EQ(written([](TextOut& o) { Write_koppx(o); }),
              "# KOPPX_FLAG\r\n 0 1 0 0 0\r\n# KOPPX_FIELD\r\n998.0 0.7 4.5E-10 4179.0 8.9E-04 \r\n");
    EXPECT_EQ(written([](TextOut& o) { Write_PICARD(o); }),
              "# PICARD\r\n 1 \r\n# CHI\r\n .75 \r\n# MAXPICARDIT\r\n 12 \r\n# ABSPICARDF\r\n .0001 \r\n"
              "# ABSPICARDT\r\n .01 \r\n# ABSPICARDS\r\n 0 \r\n");
    EXPECT_EQ(state().Input_Error, 0);

    // A water property that is no number never reaches the input: its values line is not written.
    izv("[koppx]\r\nCompress=4.5e-10\r\nDensity=\r\n");
    // An empty entry is accepted; only a text that is present and is no number is refused.
    EXPECT_NO_THROW(Check_koppx());
    izv("[koppx]\r\nViscosity=8,9E-04\r\n");
    // The flags and the key are already out when the bad value is met, so only the line of values
    // is absent.
    EXPECT_EQ(written([](TextOut& o) { Write_koppx(o); }), "# KOPPX_FLAG\r\n 0 1 0 0 0\r\n# KOPPX_FIELD\r\n");
    const auto reported = ui.of_kind("error");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].title, "Tervan.Write_koppx");
    EXPECT_EQ(reported[0].text, "The value \"8,9E-04\" of Viscosity in [koppx] of the option file " +
                                    file(".izv").string() + " is not a number");
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(IzvSections, MultipleContinuaZones) {
    struct Case {
        const char* text;
        std::vector<long long> zones;
    } cases[] = {
        {"1,3,5", {1, 3, 5}}, {"1,3,5 ", {1, 3, 5}}, {"1,,3", {1, 3}}, {" 2, 4 ,", {2, 4}}, {"", {}},
        {"a1b2,x", {12}},
    };
    // Only the digits of an item count, so "a1b2" gives 12. An item without digits is dropped,
    // which also covers doubled and trailing commas.
    for (const Case& c : cases)
        EXPECT_EQ(Multiple_Continua_Zones(c.text), c.zones) << c.text;
}

TEST_F(IzvSections, MultipleContinuaBlock) {
    // The block is written only for exactly 1; here 1.5 is not cut to 1 as the iteration count is.
    for (const char* active : {"0", "", "1.5"}) {
        izv(std::string("[BOX]\r\nactive=") + active + "\r\nP_Zones=1\r\n");
        EXPECT_EQ(written([](TextOut& o) { Write_Multiple_Continua(o); }), "") << active;
    }
    // Each property has four places, A to D, and a missing one is written as 0. Tort_D alone
    // therefore gives 0 0 0 1.5.
    izv("[BOX]\r\nactive=1\r\nP_Zones=1,3,5 "
        "\r\nDens_A=2650\r\nDens_B=2700.5\r\nApert_A=0.001\r\nTort_D=1.5\r\n");
    EXPECT_EQ(written([](TextOut& o) { Write_Multiple_Continua(o); }),
              "# BOX\r\n 3 \r\n 1  3  5 \r\n 2650  2700.5  0  0 \r\n .001  0  0  0 \r\n 0  0  0  1.5 \r\n");
    EXPECT_TRUE(ui.messages().empty());

    // The first text yields no zone at all. The second has 16 items, and the repeated 1 counts
    // again.
    const std::string refused[] = {"-", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,1"};
    for (const std::string& zones : refused) {
        ui.calls.clear();
        state().Input_Error = 0;
        izv("[BOX]\r\nactive=1\r\nP_Zones=" + zones + "\r\n");
        // The key has already been written when the list is refused, so it stands without a body.
        EXPECT_EQ(written([](TextOut& o) { Write_Multiple_Continua(o); }), "# BOX\r\n") << zones;
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.of_kind("message")[0].title, "Incomplete Data");
        EXPECT_EQ(ui.of_kind("message")[0].icon, MsgIcon::Critical);
        EXPECT_EQ(state().Input_Error, -1);
    }
    // The calls were cleared before each pass, so this message belongs to the last list, the one
    // with too many zones.
    EXPECT_EQ(ui.messages()[0].substr(0, 69),
              "Multiple continua are chosen to be active on more property zones than");
}

} // namespace
