/*
 * Checks how ".dhf" solution files are read into the shared solution table, ordered by element
 * name, searched for a charge mark and turned into a PHREEQC input file. The tests put a Demo.dhf
 * into the model folder, either through Write_Dhf_File or as raw bytes, and then call the function
 * under test. Read_dhf has to run before Check_Order_Elements, Load_Fluid_DH_Conc and
 * Alphabetic_Order_DH_Input, because these work on what it has read. Where a call is meant to
 * fail, the reply to the error dialog is usually queued with ui.answer beforehand, and the
 * reported numbers are read back through errors().
 */
#include "chemdb/dh_database.h"
#include "chemdb/dh_solutions.h"
#include "chemdb/phreeqc_input.h"
#include "chemdb_fixture.h"
#include "core/formats/dhf_file.h"
#include "core/services/settings_files.h"

using namespace qx;
using namespace qx::chemdb;
using namespace qx::test;

namespace {

struct DhSolutions : ChemdbFixture {
    std::int16_t bound = 0;
    void SetUp() override {
        ChemdbFixture::SetUp();
        std::filesystem::copy_file(shipped_data() / "mirtaldh.dat", model / "mirtaldh.dat");
        // This number goes to Fill_Species_Array and later to Read_dhf. With 0 in its place
        // Read_dhf still counts the elements but leaves position 0, as ReadOrderAndConcentrations
        // shows.
        bound = SpeciesNumber((model / "mirtaldh.dat").string());
        Fill_Species_Array((model / "mirtaldh.dat").string(), bound);
    }
    std::string dhf() const { return (model / "Demo.dhf").string(); }
};

// Fixes the header values so that tests differ only in title, positions and elements. The two
// lists are passed on as given, with no check that they agree in length or order; the golden test
// pairs {9, 11} with Cl before Na.
core::Dhf_Solution_Out solution(const std::string& title, std::vector<int> positions,
                                std::vector<core::Dhf_Element> elements) {
    core::Dhf_Solution_Out s;
    s.title = title;
    s.units = "mmol/kgw";
    s.pH = "7.2";
    s.pe = "4";
    s.density = "1";
    s.temperature = "25";
    s.positions = std::move(positions);
    s.elements = std::move(elements);
    return s;
}

TEST_F(DhSolutions, ReadOrderAndConcentrations) {
    // Na is species 9, K 10, Ca 7, Cl 11, C 12, S 13 of the shipped database.
    core::Write_Dhf_File(dhf(), {solution("Formation", {9, 10, 7}, {{"Na", "10"}, {"K", "1.5"}, {"Ca", "2"}}),
                                 solution("Injected", {10, 12}, {{"K", "3"}, {"C", "0.5"}})});
    EXPECT_TRUE(
        read_bytes(model / "Demo.dhf")
            .starts_with("TITLE Formation\r\nSOLUTION 1 - 9,10,7,\r\n\tunits\tmmol/kgw\r\n\tpH\t7.2\r\n"));
    // The result is the element count of the larger solution, 3 for Formation against 2 for
    // Injected, and not their total of 5.
    EXPECT_EQ(Read_dhf(dhf(), bound), 3);
    EXPECT_EQ(Solution_Count(), 2);
    // This is a reference into the table, so the checks after Alphabetic_Order_DH_Input see the
    // reordered entries without fetching the record again.
    const Solution_Record& s1 = Solutions()(1);
    EXPECT_EQ(s1.Title, "Formation");
    EXPECT_EQ(s1.pH, 7.2);
    EXPECT_EQ(s1.Temperature, 25.0);
    EXPECT_EQ(s1.Units, "mmol/kgw");
    EXPECT_EQ(s1.Position(2), 10);
    EXPECT_EQ(s1.Concentration(2), 1.5);

    // The result is one more than the number of distinct elements: K occurs in both solutions and
    // is listed once, which leaves four names and gives 5.
    EXPECT_EQ(Check_Order_Elements(), 5); // 9, 10, 7, 12 sorted by name: C, Ca, K, Na
    EXPECT_EQ(Common_Element()(1), "C");
    EXPECT_EQ(Common_Element()(2), "Ca");
    EXPECT_EQ(Common_Order()(1), 12);
    EXPECT_EQ(Common_Order()(4), 9);

    auto& s = core::state();
    s.Fluid_Conc.redim({1, 2});
    // The mark -1 shows which cells the load touches: a solution without the element keeps its old
    // cell, it is not set to 0.
    s.Fluid_Conc(1) = -1;
    // The index runs one ahead of the common order, so 2 selects Common_Order(1), which is species
    // 12.
    EXPECT_TRUE(Load_Fluid_DH_Conc(2)); // C: only the second solution holds it
    EXPECT_EQ(s.Fluid_Conc(1), -1);
    EXPECT_EQ(s.Fluid_Conc(2), 0.5);

    // Names, positions and concentrations have to move together. Na, K, Ca becomes Ca, K, Na, so
    // position 7 comes first and the 10 of Na moves to the third place.
    Alphabetic_Order_DH_Input();
    EXPECT_EQ(s1.Element(1), "Ca");
    EXPECT_EQ(s1.Element(3), "Na");
    EXPECT_EQ(s1.Position(1), 7);
    EXPECT_EQ(s1.Concentration(3), 10.0);

    EXPECT_EQ(Read_dhf(dhf(), 0), 3);
    EXPECT_EQ(Solutions()(1).Position(1), 0);

    core::Save_IZV_Data("DH_BetaC", "Ca", "\t7\t0.25");
    // Reading again puts the elements back into file order, with Ca third. The saved 0.25
    // therefore lands in BetaC(3), while Na, for which nothing was saved, gets 0.
    Read_dhf(dhf(), bound);
    Read_DH_BetaC();
    EXPECT_EQ(Solutions()(1).BetaC(3), 0.25);
    EXPECT_EQ(Solutions()(1).BetaC(1), 0.0);
}

TEST_F(DhSolutions, NameOrder) {
    // The result is true only if the first name sorts strictly after the second, so equal names
    // give false and need no swap. A shorter name comes before a longer one that starts with it,
    // and capitals come before small letters: "CA" precedes "Ca".
    const struct {
        std::string a, b;
        bool after;
    } cases[] = {{"Na", "K", true},   {"K", "Na", false},  {"Ca", "C", true},  {"C", "Ca", false},
                 {"Ca", "Cl", false}, {"CA", "Ca", false}, {"Ca", "CA", true}, {"Na", "Na", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Get_Order_of_Couple(c.a, c.b), c.after) << c.a << " " << c.b;
}

TEST_F(DhSolutions, RefusedFiles) {
    ui.answer(2);
    // The TITLE that follows later does not rescue the file: the read stops at the SOLUTION line
    // and returns 0.
    write_bytes(model / "Demo.dhf", "SOLUTION 1 - 9,\r\n\tunits\tmmol/kgw\r\nTITLE late\r\n");
    EXPECT_EQ(Read_dhf(dhf(), bound), 0);
    const auto e = ui.of_kind("error");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].value, 9);
    EXPECT_EQ(e[0].text, "The solution file has a SOLUTION line before its first TITLE line.");

    ui.answer(2);
    write_bytes(model / "Demo.dhf",
                "TITLE x\r\nSOLUTION 1 - "
                "\r\n\tunits\tppm\r\n\tpH\tseven\r\n\tpe\t4\r\n\tdensity\t1\r\n\ttemp\t25\r\nEND\r\n");
    Read_dhf(dhf(), bound);
    EXPECT_EQ(errors().back(), 13);
}

// Damaged solution files: a solution is counted only once it is read whole, and a block that ends
// before the elements its SOLUTION line lists is named instead of reading END and TITLE as elements.
TEST_F(DhSolutions, ADamagedSolutionIsNamedAndNotCounted) {
    // Builds one block from TITLE to END. The positions are raw text, independent of the element
    // lines, so a block can list more elements than it holds.
    const auto block = [](const std::string& title, const std::string& positions, const std::string& ph,
                          const std::vector<std::string>& elements) {
        std::vector<std::string> l{"TITLE " + title, "SOLUTION 1 - " + positions, "\tunits\tmmol/L",
                                   "\tpH\t" + ph, "\tpe\t4", "\tdensity\t1", "\ttemp\t25"};
        for (const std::string& e : elements)
            l.push_back("\t" + e);
        l.push_back("END");
        return crlf(l);
    };
    // In the first case A is complete and B fails on its pH, so the count stays at 1 and C is
    // never reached. In the second case B lists 9, 7 and 11 but has one element line; this is
    // found while the file is split into blocks, so not even A is counted.
    const struct {
        const char* what;
        std::string text;
        int error;
        std::string says;
        int counted; // the file is split into blocks before any solution is taken
    } cases[] = {
        {"pH not a number in solution 2",
         block("A", "9,", "7", {"Na\t10"}) + block("B", "9,", "abc", {"Na\t2"}) +
             block("C", "9,", "8", {"Na\t3"}),
         13, "The pH \"abc\" of solution 2 of the solution file is not a number.", 1},
        {"fewer element lines than listed",
         block("A", "9,", "7", {"Na\t10"}) + block("B", "9,7,11,", "7", {"Na\t2"}) +
             block("C", "9,", "8", {"Na\t3"}),
         62, "Solution 2 of " + dhf() + " has fewer element lines than its SOLUTION line lists.", 0},
    };
    for (const auto& c : cases) {
        Solutions()(2).pH = 5.5; // an older table's entry stays as it was
        write_bytes(model / "Demo.dhf", c.text);
        ui.answer(2); // Leave Procedure
        std::string failure;
        Read_dhf(dhf(), bound, &failure);
        EXPECT_EQ(errors().back(), c.error) << c.what;
        EXPECT_EQ(failure, c.says) << c.what;
        EXPECT_EQ(Solution_Count(), c.counted) << c.what;
        // None of the files contains 5.5, so finding it here shows that the failed solution 2
        // wrote no pH into the table.
        EXPECT_EQ(Solutions()(2).pH, 5.5) << c.what;
    }
    // A file read whole reports nothing.
    std::string failure = "x";
    write_bytes(model / "Demo.dhf", block("A", "9,", "7", {"Na\t10"}));
    // The text starts as "x" to show that a successful read clears it and does not just leave it
    // alone.
    Read_dhf(dhf(), bound, &failure);
    EXPECT_EQ(failure, "");
}

TEST_F(DhSolutions, ChargeBalance) {
    auto& s = core::state();
    // Cell (0, 3) tells where the charge mark stands: 1 on the pH line, 2 on an element line, 0
    // nowhere. Cell (0, 6) holds the species number of the marked element, 11 for Cl, or 0. A mark
    // after END does not count, and the END inside "SEND" does not pass for an END line.
    const struct {
        std::string block;
        int option, species;
    } cases[] = {
        {"\tpH\t7.2\tcharge\r\n\tCl\t3\r\nEND\r\n", 1, 0},
        {"\tpH\t7.2\r\n\tCl\t3\tcharge\r\nEND\r\n", 2, 11},
        {"\tpH\t7.2\r\n\tCl\t3\r\nEND\r\n\tpH\t7\tcharge\r\n", 0, 0},
        {"\tpH\t7.2\r\n# SEND nothing\r\n\tCl\t3\r\n", 9, 9}, // no END line: both keep their values
    };
    for (const auto& c : cases) {
        // No case with an END line expects a 9, so a 9 that is still there afterwards means the
        // cell was not written.
        s.IZV_Table(0, 3) = 9;
        s.IZV_Table(0, 6) = 9;
        write_bytes(model / "Demo.dhf", "TITLE x\r\nSOLUTION 1 - 11,\r\n" + c.block);
        EXPECT_TRUE(Check_Charge_DH()) << c.block;
        EXPECT_EQ(s.IZV_Table(0, 3), c.option) << c.block;
        EXPECT_EQ(s.IZV_Table(0, 6), c.species) << c.block;
    }
}

// A trap that reports tells the caller: without the ".dhf" the charge cells are not set, whether the
// error dialog goes on (1) or leaves (2); an element index before the common order loads nothing.
TEST_F(DhSolutions, FailuresAreReturned) {
    auto& s = core::state();
    for (const int answer : {1, 2}) {
        s.IZV_Table(0, 3) = 9;
        s.IZV_Table(0, 6) = 9;
        // Removing a file that does not exist is no error for std::filesystem::remove, so the
        // second pass can run the same line.
        std::filesystem::remove(model / "Demo.dhf");
        ui.answer(answer);
        EXPECT_FALSE(Check_Charge_DH()) << answer;
        EXPECT_EQ(errors().back(), 53) << answer;
        EXPECT_EQ(s.IZV_Table(0, 3), 9) << answer;
        EXPECT_EQ(s.IZV_Table(0, 6), 9) << answer;
    }

    core::Write_Dhf_File(dhf(), {solution("Formation", {9}, {{"Na", "10"}})});
    Read_dhf(dhf(), bound);
    // One element gives a common order of length one, so 2 is the only index that can be loaded
    // below.
    Check_Order_Elements();
    s.Fluid_Conc.redim({1, 1});
    EXPECT_TRUE(Load_Fluid_DH_Conc(2));
    EXPECT_EQ(s.Fluid_Conc(1), 10.0);
    s.Fluid_Conc(1) = -1;
    ui.answer(2);
    EXPECT_FALSE(Load_Fluid_DH_Conc(1)); // Common_Order(0): subscript out of range
    EXPECT_EQ(errors().back(), 9);
    EXPECT_EQ(s.Fluid_Conc(1), -1);
}

TEST_F(DhSolutions, PhreeqcInputGolden) {
    // The third field of the Cl entry becomes the word "charge" at the end of its line. Cl is also
    // written before Na although the positions read 9,11, so the writer keeps both lists in the
    // order given.
    core::Dhf_Solution_Out first = solution("Formation", {9, 11}, {{"Cl", "10", true}, {"Na", "10"}});
    core::Write_Dhf_File(dhf(), {first, solution("Injected", {7}, {{"Ca", "2"}}), solution("Rain", {}, {})});
    std::vector<std::string> dhm(15, "header");
    // Mineral rows start after 15 header lines, with a flag in column 161 and the saturation index
    // in column 171. Quartz has no -1 in column 161 and is still listed, its blank index written
    // as 0 and the x behind its name dropped. The row of blanks ends the list, so "Ignored" is not
    // taken.
    dhm.push_back(at(at("Anhydrit", 161, "-1"), 171, "-0.25"));
    dhm.push_back(at("Quartz   x", 171, "          "));
    dhm.push_back("    ");
    dhm.push_back("Ignored");
    write_bytes(model / "Demo.dhm", crlf(dhm));
    ASSERT_TRUE(WritePHREEQCInput());
    // The same phase list goes before the END of each solution, even for Rain, which has no
    // elements.
    const std::string phases = "EQUILIBRIUM_PHASES\r\n\tAnhydrit\t-0.25\t10.0\r\n\tQuartz\t0\t10.0\r\n";
    EXPECT_EQ(read_bytes(model / "dhinput.in"),
              "TITLE Formation\r\nSOLUTION 1 - 9,11,\r\n\tunits\tmmol/kgw\r\n\tpH\t7.2\r\n\tpe\t4\r\n"
              "\tdensity\t1\r\n\ttemp\t25\r\n\tCl\t10\tcharge\r\n\tNa\t10\r\n" +
                  phases +
                  "END\r\nTITLE Injected\r\nSOLUTION 2 - 7,\r\n\tunits\tmmol/kgw\r\n\tpH\t7.2\r\n\tpe\t4\r\n"
                  "\tdensity\t1\r\n\ttemp\t25\r\n\tCa\t2\r\n" +
                  phases +
                  "END\r\nTITLE Rain\r\nSOLUTION 3 - \r\n\tunits\tmmol/kgw\r\n\tpH\t7.2\r\n\tpe\t4\r\n"
                  "\tdensity\t1\r\n\ttemp\t25\r\n" +
                  phases + "END\r\n");

    // A fresh mineral file (blank rows) lists no phase; no ".dhf" writes nothing.
    std::vector<std::string> fresh(15, "header");
    fresh.insert(fresh.end(), 20, std::string(10, ' '));
    write_bytes(model / "Demo.dhm", crlf(fresh));
    ASSERT_TRUE(WritePHREEQCInput());
    // The EQUILIBRIUM_PHASES keyword is still written when no phase follows it.
    EXPECT_NE(read_bytes(model / "dhinput.in").find("\tCa\t2\r\nEQUILIBRIUM_PHASES\r\nEND\r\n"),
              std::string::npos);
    std::filesystem::remove(model / "Demo.dhf");
    // The calls above left a dhinput.in behind; it has to go as well, or the last check would find
    // the old one.
    std::filesystem::remove(model / "dhinput.in");
    ui.answer(2);
    EXPECT_FALSE(WritePHREEQCInput());
    EXPECT_EQ(errors().back(), 53);
    EXPECT_FALSE(std::filesystem::exists(model / "dhinput.in"));
}

} // namespace

TEST_F(DhSolutions, AnElementNumberBeyondSixteenBitsIsReportedNotWrapped) {
    core::Write_Dhf_File(dhf(), {solution("Formation", {9, 10}, {{"Na", "10"}, {"K", "1.5"}})});
    ASSERT_EQ(Read_dhf(dhf(), bound), 2);
    // 65545 would wrap to 9 (Na) in a 16-bit cast.
    Solutions()(1).Solution_Line = "SOLUTION 1 - 65545,10,";
    // The element numbers are parsed again from the text of Solution_Line, so changing that line
    // after the read is enough to reach the range check. Error 6 is the overflow.
    Check_Order_Elements();
    EXPECT_EQ(errors(), std::vector<int>{6});
}
