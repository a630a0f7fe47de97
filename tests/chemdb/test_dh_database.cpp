/*
 * Checks how lines of a PHREEQC database are split and how whole files become the species and
 * mineral tables. Species are read in two steps: SpeciesNumber sizes the shared Master_Species
 * table and returns its last index, then Fill_Species_Array fills it up to the index it is given.
 * PHREEQC_Minerals needs neither step and fills DB_Mineral_Name from 1. Failures show in the
 * return value and in the calls the scripted Ui records.
 */
#include "chemdb/dh_database.h"
#include "chemdb/string_parts.h"
#include "chemdb_fixture.h"

#include <utility>

using namespace qx;
using namespace qx::chemdb;
using namespace qx::test;

namespace {

// Matches may overlap: "xx" is found twice in "xxx", at the first and at the second character. An
// empty search text counts as 0.
TEST(StringParts, SearchAndParts) {
    const struct {
        std::string line, search;
        int count;
    } searches[] = {{"a,b,c,", ",", 3}, {"xxx", "xx", 2}, {"abc", "d", 0}, {"", ",", 0}, {"abc", "", 0}};
    for (const auto& c : searches)
        EXPECT_EQ(Search_In_String(c.line, c.search), c.count) << c.line;

    const std::string solution = "SOLUTION 1 - 5,12,3,";
    const std::string tabbed = "\tpH\t7.2\tcharge";
    // Parts and start positions count from 1. "SOLUTION 1 - " takes 13 characters, so a start of
    // 14 begins at the 5, and part 2 is 12. Part 0 gives the whole line, a part past the end is
    // empty, and blanks around a part are trimmed.
    const struct {
        std::string line;
        int part, start;
        std::string delimiter, result;
    } parts[] = {
        {solution, 1, 14, ",", "5"},
        {solution, 2, 14, ",", "12"},
        {solution, 3, 14, ",", "3"},
        {solution, 4, 14, ",", ""},
        {solution, 0, 14, ",", solution},
        {tabbed, 1, 2, "\t", "pH"},
        {tabbed, 2, 2, "\t", "7.2"},
        {tabbed, 3, 2, "\t", "charge"},
        {"\tunits\t mmol/kgw ", 2, 2, "\t", "mmol/kgw"},
        {"no delimiter ", 1, 1, ",", "no delimiter"},
        {"no delimiter", 2, 1, ",", ""},
        {"a::b::c", 3, 1, "::", "c"},
    };
    for (const auto& c : parts)
        EXPECT_EQ(Get_Part_of_String(c.line, static_cast<std::int16_t>(c.part),
                                     static_cast<std::int16_t>(c.start), c.delimiter),
                  c.result)
            << c.line << " " << c.part;
}

// The fields come in the order element, species, alkalinity, formula, weight. Those missing at the
// end of a line give an empty text or 0.
TEST(StringParts, MasterSpeciesLines) {
    const struct {
        std::string line, element, species, formula;
        double alkalinity, gfw;
    } cases[] = {
        {"Ca    Ca+2   0.0   Ca    40.08", "Ca", "Ca+2", "Ca", 0.0, 40.08},
        {"C\tCO3-2\t2.0\tHCO3\t12.011", "C", "CO3-2", "HCO3", 2.0, 12.011}, // tabs separate like blanks
        {"H(0)  H2  0.0  H", "H(0)", "H2", "H", 0.0, 0.0},
        {" Na  Na+", "", "Na", "", 0.0, 0.0}, // a leading blank gives an empty first field
    };
    for (const auto& c : cases) {
        std::string e, s, f;
        // Started at -1 so that a 0 for a missing field is seen to be set by the call.
        double a = -1, g = -1;
        Process_Data_Line(c.line, e, s, a, f, g);
        EXPECT_EQ(e, c.element) << c.line;
        EXPECT_EQ(s, c.species) << c.line;
        EXPECT_EQ(f, c.formula) << c.line;
        EXPECT_EQ(a, c.alkalinity) << c.line;
        EXPECT_EQ(g, c.gfw) << c.line;
    }
    std::string e, s, f;
    double a, g;
    // Six fields are one more than the five outputs can take, which raises error 9.
    EXPECT_EQ(error_of([&] { Process_Data_Line("a b c d e f", e, s, a, f, g); }), 9);
}

using DhDatabase = ChemdbFixture;

TEST_F(DhDatabase, TheShippedDatabase) {
    const std::string file = (shipped_data() / "mirtaldh.dat").string();
    const std::int16_t n = SpeciesNumber(file);
    // The last index, not a count: the table runs from 0 to 15 and holds 16 species.
    EXPECT_EQ(n, 15);
    EXPECT_TRUE(Fill_Species_Array(file, n));
    EXPECT_EQ(Master_Species()(0).Species, "H+");
    EXPECT_EQ(Master_Species()(9).Element, "Na");
    EXPECT_EQ(Master_Species()(12).Alkalinity, 2.0);
    EXPECT_EQ(Master_Species()(15).Element, "Alkalinity");
    EXPECT_EQ(PHREEQC_Minerals(file), 5);
    EXPECT_EQ(DB_Mineral_Name()(1), "Anhydrite");
    EXPECT_EQ(DB_Mineral_Name()(4), "Quartz");
    // A good file must be read without a message or an error dialog.
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(DhDatabase, CommentsPhasesAndRefusals) {
    std::vector<std::string> lines = {"SOLUTION_MASTER_SPECIES # comment"};
    for (int i = 0; i < 40; ++i) {
        // Puts a comment line before entries 3, 18 and 33. They must not be counted, so the 40
        // entries give a last index of 39.
        if (i % 15 == 3) lines.push_back("# a comment");
        lines.push_back("El" + std::to_string(i) + " Sp 0 F 1");
    }
    // Under PHASES only lines that start in the first column name a mineral; the indented reaction
    // lines and the blank ones are passed over. The next keyword ends the section, so "Late" is
    // not a mineral and three remain.
    lines.insert(lines.end(),
                 {"   ", "SOLUTION_SPECIES", "PHASES", "Calcite  # with a comment", "\tCaCO3 = CO3-2 + Ca+2",
                  "    log_k -8.48", "Gypsum\t", "      ", "", "Trona-K", "EXCHANGE_MASTER_SPECIES", "Late"});
    write_bytes(model / "db.dat", crlf(lines));
    const std::string file = (model / "db.dat").string();
    const std::int16_t n = SpeciesNumber(file);
    EXPECT_EQ(n, 39);
    EXPECT_EQ(Master_Species().ubound(), 39);
    Fill_Species_Array(file, n);
    EXPECT_EQ(Master_Species()(0).Element, "El0");
    EXPECT_EQ(Master_Species()(39).Element, "El39");
    EXPECT_EQ(PHREEQC_Minerals(file), 3);
    EXPECT_EQ(DB_Mineral_Name()(1), "Calcite");
    EXPECT_EQ(DB_Mineral_Name()(2), "Gypsum"); // a tab ends the name
    EXPECT_EQ(DB_Mineral_Name()(3), "Trona-K");

    // An index past the table's bound raises 9 through the error dialog (the answer made in place:
    // a moved one trips a false warning of GCC 12's std::variant here).
    ui.answers.emplace_back(std::in_place_type<int>, 2);
    // The table ends at 39, so asking for 40 runs one past it.
    EXPECT_FALSE(Fill_Species_Array(file, 40)); // the caller learns of the failure
    EXPECT_EQ(errors(), std::vector<int>{9});

    // Not a database, or one without data lines: the message, an empty table and -1.
    for (const std::string& text :
         {std::string("TITLE x\r\nCa Ca+2\r\n"), std::string("SOLUTION_MASTER_SPECIES\r\n\r\nCa Ca+2\r\n")}) {
        // Cleared in each pass, so that the error raised above and the message of the pass before
        // are not counted.
        ui.calls.clear();
        write_bytes(model / "bad.dat", text);
        // In the second text the empty line ends the block before the Ca line is reached, so no
        // species is found there either.
        EXPECT_EQ(SpeciesNumber((model / "bad.dat").string()), -1);
        EXPECT_EQ(Master_Species().ubound(), -1);
        const auto m = ui.of_kind("message");
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, "There is no valid data base file available for Debye-Hücke chemistry!");
        EXPECT_EQ(m[0].title, "Data Base File Error");
        EXPECT_TRUE(errors().empty());
    }
    // Relies on the loop leaving its second text in bad.dat.
    EXPECT_EQ(PHREEQC_Minerals((model / "bad.dat").string()), 0); // the second has the keyword, no PHASES
    write_bytes(model / "bad.dat", "nothing\r\n");
    ui.calls.clear();
    EXPECT_EQ(PHREEQC_Minerals((model / "bad.dat").string()), 0);
    // Without the keyword the mineral reader also shows a message, besides returning 0.
    EXPECT_EQ(ui.of_kind("message").size(), 1u);
}

} // namespace
