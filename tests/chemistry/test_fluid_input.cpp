/*
 * Checks the way of a fluid input from the dialog's data to the files and back. FluidsSave checks
 * the fields, writes the compositions to "Demo.flu", or to "Demo.nkf" when status cell (10, 13) is
 * 5, stores the BetaC values in "Demo.izv" and then sets status cells. Fluids_Load builds the rows
 * from the element catalogue first and then fills in the stored compositions and BetaC. The tests
 * start from one small valid input and spoil or change single fields, so that a result can be put
 * down to that field.
 */
#include "chemistry/chemistry_fixture.h"
#include "chemistry/fluid_input.h"
#include "common/typed_number_texts.h"
#include "core/formats/flu_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/settings_files.h"

#include <filesystem>
#include <fstream>

namespace qx::chemistry {
namespace {

using test::at;
using test::crlf;

// Supplies the valid input shared by the tests and a helper for the file lines that repeat one
// text for all six solutions.
struct FluidFiles : test::ChemistryFixture {
    // Ca has concentrations in the first two solutions and Cl has none anywhere, so one input
    // covers both an element that gets a row in the file and one that does not. Each call returns
    // a new object, which a test may spoil freely.
    Fluid_Input two_elements() {
        Fluid_Input in;
        for (auto& s : in.solution) {
            s.temperature = "25";
            s.pH = "7";
            s.pe = "4";
            s.density = "1";
        }
        in.solution[0].title = "Formation water of the test";
        in.solution[1].units = "mg/L";
        Fluid_Row ca;
        ca.element = "Ca";
        ca.order = 4;
        ca.molar_weight = "40.08";
        ca.betac = "0.5";
        ca.conc[0] = "2.5";
        ca.conc[1] = "100.2";
        Fluid_Row cl;
        cl.element = "Cl";
        cl.order = 12;
        cl.molar_weight = "35.45";
        cl.betac = "0.25";
        in.rows = {ca, cl};
        return in;
    }
    // The H+ line has its own column positions, chosen with `hplus`; the other lines use the
    // common field columns.
    static std::string six(const std::string& text, bool hplus = false) {
        std::string line;
        for (int s = 0; s < 6; ++s)
            line = at(line,
                      static_cast<std::size_t>(hplus ? core::Flu_Hplus_Column(s) : core::Flu_Field_Column(s)),
                      text);
        return line;
    }
};

TEST_F(FluidFiles, SaveWritesTheGoldenFileAndEveryBetaC) {
    // The second argument is the number of rows to write, here both.
    ASSERT_TRUE(SaveFluidsInput(two_elements(), 2));
    std::string units = at(at("mmol/L", 15, "mg/L"), 30, "mmol/L");
    for (int s = 3; s < 6; ++s)
        units = at(units, static_cast<std::size_t>(core::Flu_Field_Column(s)), "mmol/L");
    // The row has the name at column 1, the element number between blanks at 5, the molar weight
    // at 10 and the concentration of solution s at 25 + 15 * s, so the second one starts at column
    // 40.
    std::string ca = at(at(at("Ca", 5, " 4 "), 10, "40.08"), 25, "2.5");
    ca = at(ca, 40, "100.2");
    for (int s = 2; s < 6; ++s)
        ca = at(ca, static_cast<std::size_t>(25 + 15 * s), "0.");
    // Six title lines, six lines of values and the heading come before the rows. The pH is stored
    // as an H+ concentration: pH 7 is 10^-7 mol/L, which is 0.0001 mmol/L.
    const std::string expected =
        crlf({"Formation water of the test", "", "", "", "", "", six("Imbalance"), units, six("25"),
              six("0.0001", true), six("4"), six("1"), "ELEMENTS", ca});
    EXPECT_EQ(bytes("Demo.flu"), expected);
    // The element that is zero everywhere has no row but keeps its BetaC.
    EXPECT_EQ(core::Get_IZV_Data("Pitzer_BetaC", "Cl"), "12\t0.25");
    EXPECT_EQ(core::Get_IZV_Data("Pitzer_BetaC", "Ca"), "4\t0.5");
}

TEST_F(FluidFiles, TheKineticModelWritesNkfAndAnEmptyCatalogueOnlyTheFixedLines) {
    // Status cell (10, 13) selects the model, and 5 is the kinetic one. It has to be set before
    // saving because it decides which file is written.
    core::Data_Status(10, 13) = 5;
    Fluid_Input in = two_elements();
    // A count of 0 leaves out both rows that `in` holds, and their BetaC entries with them.
    ASSERT_TRUE(SaveFluidsInput(in, 0));
    EXPECT_FALSE(std::filesystem::exists(model / "Demo.flu"));
    const std::string text = bytes("Demo.nkf");
    // 13 lines are the six titles, the six value lines and the ELEMENTS heading.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
    EXPECT_EQ(core::Get_IZV_Data("Pitzer_BetaC", "Ca"), "");
}

TEST_F(FluidFiles, TooWideFieldsPushTheRestOfTheRowOntoANewLine) {
    core::Flu_File f;
    core::Flu_Element_Row r;
    // Five characters fill columns 1 to 5, but the element number starts at column 5, so
    // everything after the name moves to a new line.
    r.name = "Abcde";
    r.number = "7";
    r.molar_weight = "1";
    r.conc = {"123456789012345", "2", "3", "4", "5", "6"};
    f.rows.push_back(r);
    const std::string text = core::Flu_File_Text(f);
    // Skips the heading itself: "ELEMENTS" and CR LF are 10 characters.
    const std::string rows = text.substr(text.find("ELEMENTS\r\n") + 10);
    std::string row = at(at(at("", 5, " 7 "), 10, "1"), 25, "123456789012345");
    for (int s = 1; s < 6; ++s)
        row = at(row, static_cast<std::size_t>(25 + 15 * s), std::to_string(s + 1));
    // A concentration of 15 characters ends just before the next column; one more pushes the rest.
    EXPECT_EQ(rows, crlf({"Abcde", row}));
    f.rows[0].name = "Abcd";
    // Sixteen characters from column 25 reach column 40, where the next concentration starts. The
    // shorter name now ends at column 4, so the number stays on its line and the break comes only
    // after this field. The fields moved down keep their columns, hence the 39 blanks.
    f.rows[0].conc[0] = "1234567890123456";
    const std::string pushed = core::Flu_File_Text(f);
    EXPECT_EQ(pushed.substr(pushed.find("ELEMENTS\r\n") + 10),
              crlf({at(at(at("Abcd", 5, " 7 "), 10, "1"), 25, "1234567890123456"),
                    std::string(39, ' ') + row.substr(39)}));
}

TEST_F(FluidFiles, ReadingBackGivesTheSavedSolutions) {
    ASSERT_TRUE(SaveFluidsInput(two_elements(), 2));
    Fluid_Input back = two_elements();
    // Clears what the reader is to supply, so that the values found later come from the file and
    // not from two_elements.
    for (auto& r : back.rows)
        r.conc = {"0.", "0.", "0.", "0.", "0.", "0."};
    back.solution[1].units.clear();
    ReadFluFile((model / "Demo.flu").string(), back);
    EXPECT_EQ(back.solution[0].title, "Formation water of the test");
    // Typed as "7"; the text is formed anew from the stored H+ concentration, hence the decimal.
    EXPECT_EQ(back.solution[0].pH, "7.0");
    EXPECT_EQ(back.solution[1].units.substr(0, 4), "mg/L");
    EXPECT_EQ(back.solution[0].charge, "Imbalance");
    // The reader takes the whole field of 14 characters and does not trim it: "2.5" and 11 blanks.
    EXPECT_EQ(back.rows[0].conc[0], "2.5           ");
    EXPECT_EQ(back.rows[0].conc[1], "100.2         ");
    // Cl was zero everywhere and so has no row in the file; the reader leaves its value as it was.
    EXPECT_EQ(back.rows[1].conc[0], "0.");
    EXPECT_TRUE(ui.of_kind("message").empty());
}

TEST_F(FluidFiles, AnUnknownElementRowIsReportedOnceAndSkipped) {
    const std::string row_ca = at(at("Ca", 5, " 4 "), 25, "3");
    const std::string row_cl = at(at("Cl", 5, " 12 "), 25, "9");
    // Twelve empty lines take the place of the titles and values, as the rows are looked for below
    // the heading.
    std::vector<std::string> lines(12, "");
    lines.push_back("ELEMENTS");
    // An unknown row stands before each known one, which shows that reading goes on after both.
    // Just the first of them, Xx, gets a message.
    for (const auto& l : {at("Xx", 25, "1"), row_ca, at("Yy", 25, "1"), row_cl})
        lines.push_back(l);
    std::ofstream(model / "odd.flu", std::ios::binary) << crlf(lines);
    Fluid_Input in = two_elements();
    ReadFluFile((model / "odd.flu").string(), in);
    // No padding here, since the line ends right after the value.
    EXPECT_EQ(in.rows[0].conc[0], "3");
    EXPECT_EQ(in.rows[1].conc[0], "9");
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_NE(ui.of_kind("message")[0].text.find("Xx"), std::string::npos);
}

TEST_F(FluidFiles, OkRefusesFieldsThatAreNoNumberOrTooWideAndWritesNothing) {
    // Each entry spoils one field and gives the words by which the message must name it. Index 0
    // is called Formation Water and the others Solution index + 1, so solution[2] is Solution 3.
    // Some texts are no number, others are too wide for their field, such as the concentration of
    // 16 characters.
    const struct {
        void (*spoil)(Fluid_Input&);
        const char* named;
    } cases[] = {
        {[](Fluid_Input& in) { in.solution[2].pH = "seven"; }, "pH of Solution 3"},
        {[](Fluid_Input& in) { in.solution[0].temperature = "1234567890"; },
         "temperature of Formation Water"},
        {[](Fluid_Input& in) { in.solution[5].density = "x"; }, "density of Solution 6"},
        {[](Fluid_Input& in) { in.rows[1].conc[3] = "1.23456789012345"; },
         "concentration of Cl of Solution 4"},
        {[](Fluid_Input& in) { in.rows[0].betac = "0,5"; }, "BetaC of Ca"},
        {[](Fluid_Input& in) { in.solution[1].units = "mmol/kg Solution"; }, "unit of Solution 2"},
        {[](Fluid_Input& in) { in.solution[4].charge = "NEUTRAL12345"; }, "charge option of Solution 5"},
    };
    for (const auto& c : cases) {
        Fluid_Input in = two_elements();
        c.spoil(in);
        const std::string m = Check_Fluids_Input(in);
        EXPECT_NE(m.find(c.named), std::string::npos) << m;
        // Empties the record of the user interface, so that the count below belongs to this save
        // alone.
        ui.calls.clear();
        EXPECT_FALSE(FluidsSave(in));
        EXPECT_EQ(ui.of_kind("message").size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(model / "Demo.flu"));
    EXPECT_EQ(core::Data_Status(10, 12), 0);
    // The unspoilt input passes, so each refusal above comes from its one changed field.
    EXPECT_EQ(Check_Fluids_Input(two_elements()), "");
}

TEST_F(FluidFiles, AFailedWriteSetsNoStatusCell) {
    // A directory that has the name of the output file makes opening it for writing fail, although
    // the input is valid.
    std::filesystem::create_directory(model / "Demo.flu");
    EXPECT_FALSE(FluidsSave(two_elements()));
    // The cells tell the rest of the program that the data exist, so they may be set only after
    // the file has been written.
    EXPECT_EQ(core::Data_Status(10, 12), 0);
    EXPECT_EQ(core::Data_Status(1, 2), 0);
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_NE(ui.of_kind("message")[0].text.find("Demo.flu"), std::string::npos);
}

TEST_F(FluidFiles, PhrqpitzInputFillsOnlyTheCurrentSolution) {
    // Flags element 4, the order number of Ca. Element 7, also used in the input, is neither
    // flagged nor in the rows, and is the one reported.
    core::state().Element_Flag(4) = 1;
    // One line holds several groups of element number and concentration: 4 with 1.25 and 7 with
    // 2.0. The concentration is taken over with its leading blanks.
    const std::string groups = at(at(at(at("", 3, " 4"), 6, "      1.25"), 18, " 7"), 21, "       2.0");
    std::ofstream(model / "w.IN", std::ios::binary)
        << crlf({"title", " 102345678 1", "", "Brine",
                 at(at(at(at(at("", 1, " 1"), 3, "  0"), 6, " 2"), 11, "6.5"), 41, "1.1"), groups, "END"});
    Fluid_Input in = two_elements();
    // The last argument is the index of the current solution, so 2 fills Solution 3. The Ca value
    // of solution[0] is compared below to show that the others are left alone.
    Read_PHRQPITZ_Input((model / "w.IN").string(), in, 2);
    EXPECT_EQ(in.solution[2].title, "Brine");
    EXPECT_EQ(in.solution[2].charge, "pH");
    EXPECT_EQ(in.solution[2].units, "mg/L");
    EXPECT_EQ(in.rows[0].conc[2], "      1.25");
    EXPECT_EQ(in.rows[1].conc[2], "0.");
    EXPECT_EQ(in.rows[0].conc[0], "2.5");
    EXPECT_EQ(core::state().IZV_Table(2, 4), 2);
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_EQ(ui.of_kind("message")[0].text, "Element No.7 not in Data Base");
    // The number in the caption counts from 1 and the result from 0; a caption of another form
    // gives back the second argument.
    EXPECT_EQ(Solution_Of_Caption("Solution 4", 0), 3);
    EXPECT_EQ(Solution_Of_Caption("Other", 2), 2);
}

TEST_F(FluidFiles, OpeningTakesTheCatalogueThenTheStoredCompositionsAndBetaC) {
    ship("PHRQPITZ.DAT");
    // Nothing has been saved yet, so this shows the rows of the catalogue with the default
    // solutions.
    Fluid_Input fresh = Fluids_Load();
    ASSERT_EQ(fresh.rows.size(), 8u);
    EXPECT_EQ(fresh.rows[0].element, "CA");
    EXPECT_EQ(fresh.rows[0].order, 4);
    EXPECT_EQ(fresh.rows[0].species, "Ca+2");
    EXPECT_EQ(fresh.rows[0].molar_weight, "40.078    "); // columns 16-25 as they stand
    EXPECT_EQ(fresh.rows[7].element, "Si");
    EXPECT_EQ(fresh.rows[3].conc[5], "0.");
    EXPECT_EQ(fresh.rows[3].betac, "0.");
    EXPECT_EQ(fresh.solution[2].title, "Title Solution 3");
    EXPECT_EQ(fresh.solution[2].units, "mmol/L");
    EXPECT_EQ(fresh.solution[2].pH, "7.0");

    // Changes two elements in two different solutions, so a mix-up of rows or columns would show
    // after reloading.
    fresh.rows[0].conc[0] = "2.5";
    fresh.rows[4].conc[3] = "1.5";
    fresh.rows[0].betac = "0.5";
    fresh.solution[2].units = "ppm";
    fresh.solution[3].pH = "8";
    ASSERT_TRUE(FluidsSave(fresh));
    EXPECT_EQ(core::Data_Status(10, 12), 2);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    // K has no concentration and no row in the file, yet its BetaC is stored with its order
    // number, 7.
    EXPECT_EQ(core::Get_IZV_Data("Pitzer_BetaC", "K"), "7\t0.");
    // A key without a tab is taken whole; a missing key gives an empty BetaC.
    std::ofstream(model / "Demo.izv", std::ios::binary) << "[Pitzer_BetaC]\r\nCA=\t4\t0.5\r\nMG= 0.7 \r\n";
    // Preset to another value, so that the 3 expected below must have been set by loading.
    core::state().Unit_Code(2) = 1;
    const Fluid_Input back = Fluids_Load();
    EXPECT_EQ(back.rows[0].conc[0], "2.5           ");
    EXPECT_EQ(back.rows[4].conc[3], "1.5           ");
    EXPECT_EQ(back.rows[1].conc[0], "0.");
    EXPECT_EQ(back.rows[0].betac, "0.5");
    EXPECT_EQ(back.rows[1].betac, "0.7");
    EXPECT_EQ(back.rows[2].betac, "");
    EXPECT_EQ(back.solution[3].pH, "8.0");
    EXPECT_EQ(core::state().Unit_Code(2), 3);
    EXPECT_TRUE(errors().empty());
}

TEST_F(FluidFiles, TheKineticCatalogueOffersItsSpeciesLessTheFirstAndLast) {
    core::Data_Status(10, 13) = 5;
    // The third line gives the number of species lines that follow the column heading, here 4.
    std::vector<std::string> lines = {"# header", "# species", "4", "# name  value"};
    const char* species[] = {"Ca+2", "SO4-2", "HCO3-", "e-"};
    // The value at column 25 is made from the index, so HCO3- at index 2 has "2.5" and a shift by
    // one row would be noticed.
    for (int i = 0; i < 4; ++i)
        lines.push_back(
            at(at(at("", 1, std::to_string(i + 1)), 9, species[i]), 25, std::to_string(i) + ".5"));
    std::ofstream(model / "components.dat", std::ios::binary) << crlf(lines);
    Fluid_Input in = Fluids_Load();
    ASSERT_EQ(in.rows.size(), 2u);
    EXPECT_EQ(in.rows[0].species, "SO4-2");
    // The element name is the species without its charge: "SO4-2" becomes "SO4".
    EXPECT_EQ(in.rows[0].element, "SO4");
    EXPECT_EQ(in.rows[1].species, "HCO3-");
    EXPECT_EQ(in.rows[1].molar_weight, "2.5");
    // Names of the kinetic catalogue compare trimmed, over five columns.
    in.rows[1].conc[4] = "3.25";
    ASSERT_TRUE(FluidsSave(in));
    EXPECT_TRUE(std::filesystem::exists(model / "Demo.nkf"));
    // A second load reads the catalogue again and matches the saved row by name. The value comes
    // back padded to 14 characters.
    EXPECT_EQ(Fluids_Load().rows[1].conc[4], "3.25          ");
    EXPECT_TRUE(ui.of_kind("message").empty());
}

// A species count the reader refuses (reported through its error dialog) still comes back as its
// text: one far below zero gives no rows, one far above the table's 28.
TEST_F(FluidFiles, AKineticSpeciesCountFarOutOfRangeGivesNoRows) {
    core::Data_Status(10, 13) = 5;
    for (const char* count : {"-1E+30", "1E+30"}) {
        std::ofstream(model / "components.dat", std::ios::binary)
            << crlf({"# header", "# species", count, "# name  value"});
        // The answer has to be queued before loading, because the reader opens its error dialog
        // during the call.
        ui.answer(2);
        const Fluid_Input in = Fluids_Load();
        EXPECT_FALSE(errors().empty()) << count;
        // Both counts raise the error, but a negative one leaves no rows while a huge one is cut
        // to the 28 rows of the table.
        EXPECT_EQ(in.rows.size(), count[0] == '-' ? 0u : 28u) << count;
    }
}

TEST_F(FluidFiles, TheSolubilityFunctionModelsAllowOnlyTheirElements) {
    // Models 2 and 4 restrict the elements, 0 and 5 do not. Zero is judged by value, so "0", "0."
    // and "0.000" all pass for MG. Names are compared with regard to case, as "SI" is refused and
    // "Si" passes under model 4, and the padded "S " is recognised.
    const struct {
        int model;
        const char* element;
        const char* conc;
        bool refused;
    } cases[] = {
        {2, "MG", "0.1", true},    {2, "MG", "0", false}, {2, "MG", "0.", false},
        {2, "MG", "0.000", false}, {2, "S ", "5", false}, {4, "SI", "1", true},
        {4, "Si", "1", false},     {0, "MG", "1", false}, {5, "MG", "1", false},
    };
    for (const auto& c : cases) {
        core::Data_Status(10, 13) = static_cast<std::int16_t>(c.model);
        Fluid_Input in = two_elements();
        // Clears the Ca row, so that the second row alone decides the result.
        in.rows[0].conc = {"0", "0", "0", "0", "0", "0"};
        in.rows[1].element = c.element;
        // The value stands in the last solution, so a check that stopped at an earlier one would
        // miss it.
        in.rows[1].conc[5] = c.conc;
        ui.calls.clear();
        // True means refused here, the opposite of FluidsSave, where true means saved.
        EXPECT_EQ(Check_Input_Regarding_Interpol(in), c.refused) << c.model << c.element << c.conc;
        EXPECT_EQ(ui.of_kind("message").size(), c.refused ? 1u : 0u);
    }
    core::Data_Status(10, 13) = 2;
    Fluid_Input in = two_elements();
    // MG still has the Ca concentrations and K gets one too, so two rows offend and one message is
    // expected.
    in.rows[0].element = "MG";
    in.rows[1].element = "K ";
    in.rows[1].conc[5] = "1";
    ui.calls.clear();
    EXPECT_FALSE(FluidsSave(in));
    ASSERT_EQ(ui.of_kind("message").size(), 1u); // the first offending row only
    EXPECT_EQ(ui.of_kind("message")[0].title, "Wrong Data");
    EXPECT_EQ(ui.of_kind("message")[0].text,
              "Only elements CA, NA, CL, and S allowed to input when using the anhydrite solubility "
              "function!\n\r\rCheck the fluid data and put in null for all other elements.");
    EXPECT_FALSE(std::filesystem::exists(model / "Demo.flu"));
    EXPECT_EQ(core::Data_Status(10, 12), 0);
}

} // namespace
} // namespace qx::chemistry

namespace qx::chemistry {
namespace {

// Typed texts of the composition table as the input writer takes them: a decimal comma, a point
// grouping thousands or a word is refused naming element, solution and text, with nothing written;
// a small "e" is stored as the writer's "E"; an empty concentration is refused, an empty BetaC only
// where its element goes into the file.
TEST_F(FluidFiles, TableTextsTheWriterWouldNotTakeAsANumberAreRefusedNamingRowColumnAndText) {
    // A good save first, so that there are files whose bytes can be compared after each refused
    // one.
    ASSERT_TRUE(FluidsSave(two_elements()));
    const std::string flu = bytes("Demo.flu"), izv = bytes("Demo.izv"), qx1 = bytes("Demo.qx1");
    // BetaC belongs to the element and not to a solution, but its message names Formation Water
    // all the same. A BetaC that is no number is refused even for Cl, which has no row in the
    // file, and an exponent written with "D" is refused as well.
    const struct {
        bool betac; // else the concentration of Cl in Solution 3
        const char* row;
        const char* typed;
        const char* where;
    } cases[] = {
        {false, "Cl", "12,5", "The concentration of Cl of Solution 3"},
        {false, "Cl", "1.000,5", "The concentration of Cl of Solution 3"},
        {false, "Cl", "1.000.000", "The concentration of Cl of Solution 3"},
        {false, "Cl", "abc", "The concentration of Cl of Solution 3"},
        {false, "Cl", "1.5D-3", "The concentration of Cl of Solution 3"},
        {true, "Ca", "0,5", "The BetaC of Ca of Formation Water"},
        {true, "Ca", "1.000,5", "The BetaC of Ca of Formation Water"},
        {true, "Cl", "1.000.000", "The BetaC of Cl of Formation Water"}, // Cl is in no solution
        {true, "Ca", "abc", "The BetaC of Ca of Formation Water"},
    };
    for (const auto& c : cases) {
        Fluid_Input in = two_elements();
        Fluid_Row& row = in.rows[std::string(c.row) == "Ca" ? 0 : 1];
        (c.betac ? row.betac : row.conc[2]) = c.typed;
        ui.calls.clear();
        EXPECT_FALSE(FluidsSave(in)) << c.typed;
        ASSERT_EQ(ui.of_kind("message").size(), 1u) << c.typed;
        EXPECT_EQ(ui.of_kind("message")[0].text,
                  std::string(c.where) + ": \"" + c.typed + "\"" +
                      " is not a number; use a point as the decimal sign and no thousands separator.");
        EXPECT_EQ(ui.beeps(), 1);
        // All three files are compared, as a refusal halfway through the save could leave one of
        // them changed.
        EXPECT_EQ(bytes("Demo.flu"), flu) << c.typed;
        EXPECT_EQ(bytes("Demo.izv"), izv) << c.typed;
        EXPECT_EQ(bytes("Demo.qx1"), qx1) << c.typed;
    }

    // A number beyond the double range, and one too long for its field of the file, are refused too.
    const struct {
        bool betac;
        const char* typed;
        std::string message;
    } sized[] = {
        {false, "1e400",
         test::refusal_of("The concentration of Cl of Solution 3", "1e400", test::kTooLargeForDouble)},
        {true, "-1E400",
         test::refusal_of("The BetaC of Cl of Formation Water", "-1E400", test::kTooLargeForDouble)},
        {false, "0.000012345678901",
         test::refusal_of("The concentration of Cl of Solution 3", "0.000012345678901",
                          "is too long; its field of the file takes 14 characters.")},
    };
    for (const auto& c : sized) {
        Fluid_Input in = two_elements();
        (c.betac ? in.rows[1].betac : in.rows[1].conc[2]) = c.typed;
        ui.calls.clear();
        EXPECT_FALSE(FluidsSave(in)) << c.typed;
        EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message});
        // The overflow must be caught by the check and told as a plain refusal, not reach the
        // general error dialog.
        EXPECT_FALSE(test::error_trap_shown(ui));
        EXPECT_EQ(bytes("Demo.flu"), flu) << c.typed;
    }

    // Empty fields: a concentration always needs a value; a BetaC where its element is in the file.
    const struct {
        void (*spoil)(Fluid_Input&);
        const char* message;
    } empties[] = {
        {[](Fluid_Input& in) { in.rows[1].conc[2] = "  "; },
         "The concentration of Cl of Solution 3 is empty; a number is needed there."},
        {[](Fluid_Input& in) { in.rows[0].betac = ""; },
         "The BetaC of Ca of Formation Water is empty; the element is in the composition, so a number is "
         "needed there."},
    };
    for (const auto& c : empties) {
        Fluid_Input in = two_elements();
        c.spoil(in);
        ui.calls.clear();
        EXPECT_FALSE(FluidsSave(in));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(bytes("Demo.flu"), flu);
    }

    // A small "e" is stored as the writer takes it; an empty BetaC of an element in no solution stays.
    Fluid_Input in = two_elements();
    // The outer blanks are dropped and the "e" is raised, so " 1.5e-3 " is stored as "1.5E-3".
    in.rows[0].conc[2] = " 1.5e-3 ";
    in.rows[0].betac = "2.5e-1";
    in.rows[1].betac = "";
    in.solution[3].density = "1.02e0";
    ui.calls.clear();
    ASSERT_TRUE(FluidsSave(in));
    // Neither a message nor a beep: the changed spelling is not reported to the user.
    EXPECT_TRUE(ui.calls.empty());
    const core::Flu_File f = core::Read_Flu_File((model / "Demo.flu").string());
    // Cl is still zero everywhere, so Ca has the one row; this is also why the empty BetaC of Cl
    // is accepted.
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].conc[2], "1.5E-3");
    EXPECT_EQ(f.density[3], "1.02E0");
    EXPECT_EQ(core::Get_IZV_Data("Pitzer_BetaC", "Ca"), "4\t2.5E-1");
    // The entry keeps the order number and its tab with nothing behind it, so the BetaC stays
    // empty and does not become a zero.
    EXPECT_NE(bytes("Demo.izv").find("Cl=\t12\t\r\n"), std::string::npos) << bytes("Demo.izv");
}

} // namespace
} // namespace qx::chemistry
