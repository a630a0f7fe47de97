/*
 * Checks the reading of PHRQPITZ.DAT into the element and mineral tables, the unit and pH
 * conversions, and the copying of the database files into a model. ReadPHRQPITZ_Datfile reads from
 * the program folder, fills the shared state and returns the count its argument asks for. Several
 * tests write a small database of their own, because fields are found by column and blocks end at
 * a blank line. Datfiles_available copies from the program folder to the model folder and leaves
 * existing copies alone.
 */
#include "chemdb/pitzer_database.h"
#include "chemdb_fixture.h"

using namespace qx;
using namespace qx::chemdb;
using namespace qx::test;

namespace {

using Pitzer = ChemdbFixture;

TEST_F(Pitzer, ReadsTheShippedDatabase) {
    ship("PHRQPITZ.DAT");
    auto& s = core::state();
    // Argument 1 returns the number of elements and 2 the number of minerals; another value such
    // as 7 gives 0 and no error.
    EXPECT_EQ(ReadPHRQPITZ_Datfile(1), 8);
    EXPECT_EQ(ReadPHRQPITZ_Datfile(2), 4);
    EXPECT_EQ(ReadPHRQPITZ_Datfile(7), 0);
    // The tables are indexed by the element number in the file, not by the order of its lines, so
    // 6 finds NA.
    EXPECT_EQ(s.Element_Name(6), "NA");
    EXPECT_EQ(s.Element_Name(11), "Si");
    EXPECT_EQ(s.Species_Name(10), "SO4-2");
    EXPECT_EQ(s.Species_Name(9), "CO2");
    EXPECT_EQ(s.Element_Value(4), "40.078    "); // kept as it stands
    EXPECT_EQ(s.Mineral_Table(1).Name, "ANHYDRIT");
    // Mineral names keep their full width of eight characters, so a comparison has to allow for
    // the trailing blanks.
    EXPECT_EQ(s.Mineral_Table(4).Name, "QUARTZ  ");
    EXPECT_EQ(s.Mineral_Table(4).Component_Count, 1); // water (3) is not counted
    // Water is left out of the count, but its coefficient is stored, so the count alone does not
    // tell how many slots are in use.
    EXPECT_EQ(s.Mineral_Table(4).Component_Coefficient[1], -2.0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(Pitzer, BlocksRecordsAndTheEndToken) {
    // Each component takes 15 columns, four for the number and eleven for the coefficient, which
    // puts the pairs at columns 1, 16 and 31.
    const std::string fields =
        at(at(at(at("", 1, "   1"), 5, "  0.5"), 16, "   4"), 20, " 1 .5"); // 1 .5 reads 1.5
    write_bytes(program / "PHRQPITZ.DAT",
                crlf({"ELEMENTS", at(at(at(at("AA", 11, " 9"), 16, "1.5"), 31, "Aa+"), 36, ""),
                      at(at("BB", 11, "12"), 31, "Bb-2 x"), at("CC", 11, " 7"), "", "LOOK MIN",
                      "TWOLINE 9999", at(fields, 31, "   9"), "THREE   9999", "   4      1.000",
                      "third line  x", "", "END", "ELEMENTS", at("ZZ", 11, " 1"), ""}));
    auto& s = core::state();
    // Element 1 occurs only in the second ELEMENTS block, behind END, so this mark would be lost
    // if reading went on.
    s.Element_Name(1) = "keep";
    EXPECT_EQ(ReadPHRQPITZ_Datfile(1), 3);
    // Element_Order leads from the place in the file to the element number, and Element_Flag leads
    // back: CC is third and has number 7, so Order(3) is 7 and Flag(7) is 3.
    EXPECT_EQ(s.Element_Order(3), 7);
    EXPECT_EQ(s.Element_Flag(7), 3);
    EXPECT_EQ(s.Element_Flag(12), 2);
    // The species field is five characters wide, so the x behind it is cut off and the blank
    // stays.
    EXPECT_EQ(s.Species_Name(12), "Bb-2 ");
    EXPECT_EQ(s.Element_Name(1), "keep"); // after END nothing is read
    const core::Mineral_Record& m = s.Mineral_Table(1);
    EXPECT_EQ(m.Name, "TWOLINE ");
    // Component 9 has a number but a blank coefficient: it is stored in the third slot, yet the
    // count is 2.
    EXPECT_EQ(m.Component_Count, 2);
    EXPECT_EQ((std::array<std::int16_t, 4>{1, 4, 9, 0}), m.Component_Element);
    EXPECT_EQ(m.Component_Coefficient[0], 0.5);
    EXPECT_EQ(m.Component_Coefficient[1], 1.5);
    EXPECT_EQ(m.Component_Coefficient[3], 0.0);
    EXPECT_EQ(s.Mineral_Table(2).Name, "THREE   ");
    EXPECT_EQ(ReadPHRQPITZ_Datfile(2), 2);
}

TEST_F(Pitzer, BadElementNumbersGoToTheErrorDialog) {
    const struct {
        // A blank or a text is not a number and gives 13, while 31 and 0 are numbers outside the
        // element table and give 9.
        std::string number;
        int error;
    } cases[] = {{"  ", 13}, {"x1", 13}, {"31", 9}, {" 0", 9}};
    for (const auto& c : cases) {
        ui.calls.clear();
        ui.answer(2); // leave
        write_bytes(program / "PHRQPITZ.DAT", crlf({"ELEMENTS", at("AA", 11, c.number), "", "END"}));
        EXPECT_EQ(ReadPHRQPITZ_Datfile(1), 0) << c.number;
        EXPECT_EQ(errors(), std::vector<int>{c.error}) << c.number;
        EXPECT_EQ(ui.of_kind("error")[0].title, "PHRQPITZ.ReadPHRQPITZ_Datfile");
    }
    ui.answer(2);
    std::filesystem::remove(program / "PHRQPITZ.DAT");
    ReadPHRQPITZ_Datfile(1);
    EXPECT_EQ(errors().back(), 53);
}

TEST_F(Pitzer, AMineralNameLineAtTheEndIsNamed) {
    ui.answer(2); // leave
    write_bytes(program / "PHRQPITZ.DAT", crlf({"ELEMENTS", at("AA", 11, " 9"), "", "LOOK MIN", "FIRST   9999",
                                                "   9      1.000", "LAST    9999"}));
    // The result is 0 although FIRST was read completely, so a damaged file gives no partial
    // count.
    EXPECT_EQ(ReadPHRQPITZ_Datfile(2), 0);
    ASSERT_EQ(errors(), std::vector<int>{62});
    EXPECT_EQ(ui.of_kind("error")[0].text, "The mineral LAST of PHRQPITZ.DAT has no component line.");
}

TEST_F(Pitzer, UnitsAndPhConversions) {
    // Blanks around a unit are ignored but capitals matter. Code 0 stands for "mol/kg Water" and
    // also for a text that is not recognised, so the caller cannot tell the two apart.
    const std::pair<std::string, int> units[] = {
        {"mol/kg Water", 0}, {"mmol/L", 1}, {"  mg/L  ", 2}, {"ppm", 3},
        {"mmol/kg Sol.", 4}, {"MG/L", 0},   {"", 0}};
    for (const auto& [name, code] : units)
        EXPECT_EQ(Units_Integer(name), code) << name;
    // The field is in mmol, so the pH is 3 minus its decimal logarithm: 0.1 gives 3 + 1 = 4, and
    // 0.05 gives 3 + 1.30103 = 4.30103.
    EXPECT_EQ(Calculate_mmol_pH("0.1"), "4.0");
    EXPECT_EQ(Calculate_mmol_pH("1 0"), "2.0"); // blanks inside the field are ignored
    EXPECT_EQ(Calculate_mmol_pH("0.05"), "4.30102999566398");
    EXPECT_EQ(Calculate_pH_mmol("4"), "0.1");
    // The way back is 10 to the power of 3 minus pH. An empty text counts as pH 0 and gives 1000
    // without an error, unlike the other direction below.
    EXPECT_EQ(Calculate_pH_mmol(""), "1000");
    EXPECT_EQ(Calculate_pH_mmol("7"), "0.0001");
    // None of these yields a positive number to take the logarithm of, so the result is an empty
    // text and error 5.
    for (const char* bad : {"0", "-1", "", "abc"}) {
        ui.answer(2);
        EXPECT_EQ(Calculate_mmol_pH(bad), "") << bad;
        EXPECT_EQ(errors().back(), 5);
    }
}

TEST_F(Pitzer, InstallsWithoutReplacingAndNamesAMissingSource) {
    write_bytes(program / "PHRQPITZ.DAT", "program database");
    EXPECT_FALSE(Datfiles_available(false)); // no pitzer.dat to copy, and no message
    EXPECT_EQ(bytes("phrqpitz.dat"), "program database");
    EXPECT_TRUE(ui.messages().empty());

    // Gives the model's copy a text of its own, so the next calls show whether it is overwritten.
    write_bytes(model / "phrqpitz.dat", "kept");
    EXPECT_FALSE(Datfiles_available(true));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"pitzer.dat is not beside the program; see the README."});
    EXPECT_EQ(bytes("phrqpitz.dat"), "kept");

    write_bytes(program / "pitzer.dat", "coefficients");
    EXPECT_TRUE(Datfiles_available(true));
    EXPECT_EQ(bytes("pitzer.dat"), "coefficients");
    write_bytes(program / "pitzer.dat", "newer");
    EXPECT_TRUE(Datfiles_available(true));
    EXPECT_EQ(bytes("pitzer.dat"), "coefficients"); // a model's copy is never replaced
    // A missing source file is told by the return value and a message, and the error dialog stays
    // out of it.
    EXPECT_TRUE(errors().empty());
}

} // namespace
