/*
 * Checks the solution editor without its window: the tests set its texts and rows directly, then
 * call what the buttons and keys would. load fills the pick list from the database and the fields
 * from the first solution. Adding, switching and saving first commit the fields to the shared
 * Solutions table, and a text that fails the check leaves both table and file alone. save also
 * writes Demo.dhf and puts the BetaC values into Demo.izv.
 */
#include "chemdb/dh_database.h"
#include "chemdb/dh_fluid_editor.h"
#include "chemdb/dh_solutions.h"
#include "chemdb_fixture.h"
#include "common/menu_hooks.h"
#include "common/typed_number_texts.h"
#include "core/services/hooks.h"

#include <utility>

using namespace qx;
using namespace qx::chemdb;
using namespace qx::test;

namespace {

// Pick-list lines of the shipped database: H(0), O(0), Ca, Mg, Na, K, Cl, C, S, Si, Alkalinity.
constexpr int kCa = 2, kNa = 4, kK = 5, kCl = 6;

// The database is copied after the base SetUp and before a test calls load, which builds the pick
// list from it.
struct DhFluidEditor : ChemdbFixture {
    Dh_Fluid_Editor e;
    void SetUp() override {
        ChemdbFixture::SetUp();
        std::filesystem::copy_file(shipped_data() / "mirtaldh.dat", model / "mirtaldh.dat");
        ignore_menu_updates();
    }
    // Picking at the index one past the last row appends a row, and the two values then go to that
    // new last row. This holds only while there is room for another element; a refused pick would
    // leave an older row at the end.
    void pick(int line, const std::string& conc, const std::string& betac = "0") {
        e.pick(e.rows.size(), line);
        e.rows.back().concentration = conc;
        e.rows.back().betac = betac;
    }
    // The texts of the messages shown since the last call.
    std::vector<std::string> messages() {
        std::vector<std::string> t;
        for (const auto& c : ui.of_kind("message"))
            t.push_back(c.text);
        // Clears every recorded call, not just the messages. Anything else a test wants to know,
        // such as the number of beeps, has to be read before this.
        ui.calls.clear();
        return t;
    }
};

} // namespace

TEST_F(DhFluidEditor, LoadWithoutFileShowsTheLaidOutTexts) {
    e.load();
    EXPECT_EQ(Solution_Count(), 1);
    EXPECT_EQ(e.title, "Solution 1");
    // Joined to check six fields at once: mmol/L, 7.0, 4.0, 1.0, 25.0 and Imbalance.
    EXPECT_EQ(e.units + e.pH + e.pe + e.density + e.temperature + e.charge, "mmol/L7.04.01.025.0Imbalance");
    EXPECT_TRUE(e.rows.empty());
    EXPECT_EQ(e.pick_names, (std::vector<std::string>{"H(0)", "O(0)", "Ca", "Mg", "Na", "K", "Cl", "C", "S",
                                                      "Si", "Alkalinity"}));
    EXPECT_EQ(e.pick_list[kCa], 7);
    EXPECT_EQ(e.species_of("Na"), "Na+");
    EXPECT_EQ(e.species_of("Xx"), "");
}

// BetaC belongs to the element, not to the solution. Ca is given 0.1 in solution 1 and 0.2 in
// solution 2; the later value wins, so the file holds 0.2 and solution 1 shows 0.2 when reopened.
TEST_F(DhFluidEditor, AddAndOkWriteTheFileAndBetaC) {
    core::Data_Status(1, 2) = 0;
    e.load();
    e.title = "Formation";
    pick(kNa, "10", "0.1");
    pick(kCa, "2.5", "0.1");
    ASSERT_TRUE(e.add());
    EXPECT_EQ(e.current, 2);
    EXPECT_EQ(e.title, "New Solution is pure water so far");
    pick(kCa, "1", "0.2");
    // Leaves a third solution without elements. It is still written, with nothing after the dash.
    ASSERT_TRUE(e.add());
    ASSERT_TRUE(e.save());
    EXPECT_EQ(bytes("Demo.dhf"), crlf({"TITLE Formation",
                                       "SOLUTION 1 - 7,9,",
                                       "\tunits\tmmol/L",
                                       "\tpH\t7",
                                       "\tpe\t4",
                                       "\tdensity\t1",
                                       "\ttemp\t25",
                                       "\tCa\t2.5",
                                       "\tNa\t10",
                                       "END",
                                       "TITLE New Solution is pure water so far",
                                       "SOLUTION 2 - 7,",
                                       "\tunits\tmmol/L",
                                       "\tpH\t7",
                                       "\tpe\t4",
                                       "\tdensity\t1",
                                       "\ttemp\t25",
                                       "\tCa\t1",
                                       "END",
                                       "TITLE New Solution is pure water so far",
                                       "SOLUTION 3 - ",
                                       "\tunits\tmmol/L",
                                       "\tpH\t7",
                                       "\tpe\t4",
                                       "\tdensity\t1",
                                       "\ttemp\t25",
                                       "END"}));
    const std::string izv = bytes("Demo.izv");
    EXPECT_NE(izv.find("[DH_BetaC]\r\nCa=\t7\t0.2\r\nNa=\t9\t0.1\r\n"), std::string::npos) << izv;
    EXPECT_EQ(core::Data_Status(10, 12), 2);
    EXPECT_EQ(core::Data_Status(1, 2), 1);

    // Reopening shows solution 1 with its rows and BetaC values.
    Dh_Fluid_Editor again;
    again.load();
    EXPECT_EQ(Solution_Count(), 3);
    EXPECT_EQ(again.title, "Formation");
    ASSERT_EQ(again.rows.size(), 2u);
    // Na was picked first, but the file is sorted by element, so Ca comes back as row 0.
    EXPECT_EQ(again.rows[0].element, "Ca");
    EXPECT_EQ(again.rows[0].species, "Ca+2");
    EXPECT_EQ(again.rows[0].betac, "0.2");
    EXPECT_EQ(again.rows[1].concentration, "10");
}

TEST_F(DhFluidEditor, SwitchingSolutions) {
    e.load();
    // Two adds after load make three solutions, with the third one shown.
    e.add();
    e.add();
    messages();
    struct Case {
        const char* typed;
        const char* shown;
        std::int16_t current;
        const char* message;
    };
    // The cases run in this order and build on each other: each starts from the solution the one
    // before left current. "2.5" switches to 2 and stays in the box as typed; the refused "0"
    // after it then puts "2" back.
    const Case cases[] = {
        {"abc", "3", 3, "There cannot be any solution with a number smaller than 1!"},
        {"4", "3", 3, "There is (are) only 3 solution(s) defined yet!"},
        {"1", "1", 1, nullptr},
        {"2.5", "2.5", 2, nullptr},
        {"0", "2", 2, "There cannot be any solution with a number smaller than 1!"},
        // What the box would read as another number, or as none, is refused and the box shows the
        // current number again.
        {"3,5", "2", 2,
         "Fluid No.: \"3,5\" is not a number; use a point as the decimal sign and no thousands separator."},
        {"1.000.5", "2", 2,
         "Fluid No.: \"1.000.5\" is not a number; use a point as the decimal sign and no thousands "
         "separator."},
        {"1e400", "2", 2, "Fluid No.: \"1e400\" is too large; it takes numbers from -1.7E+308 to 1.7E+308."},
        {"3,", "3,", 3, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(e.switch_to(c.typed), c.shown) << c.typed;
        EXPECT_EQ(e.current, c.current) << c.typed;
        // Reading the messages also clears them, so each case is compared with its own message
        // only.
        EXPECT_EQ(messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.typed;
    }
    e.switch_to("1");
    // Paging gives the new number as text, or an empty text at either end: from 1 back there is
    // nothing, from 1 forward comes "2", and from 3 forward nothing again.
    EXPECT_EQ(e.page(-1), "");
    EXPECT_EQ(e.page(1), "2");
    e.switch_to("3");
    EXPECT_EQ(e.page(1), "");
}

// A commit is all or nothing. Each case spoils one field and also changes the title, which is
// valid in itself; the stored title must stay the old one.
TEST_F(DhFluidEditor, RefusedCommitsChangeNothing) {
    e.load();
    pick(kNa, "1");
    // The second solution gives the switch below a valid target, so that only the spoiled field
    // can stop it.
    ASSERT_TRUE(e.add());
    e.switch_to("1");
    messages();
    // A copy, so that it keeps the old values whatever happens to the table.
    const Solution_Record before = Solutions()(1);
    struct Case {
        std::function<void(Dh_Fluid_Editor&)> change;
        std::string message;
    };
    // A text that is no number is named as typed with the advice on the decimal sign.
    const auto refused = [](const std::string& where, const std::string& text) {
        return where + ": \"" + text +
               "\" is not a number; use a point as the decimal sign and no thousands "
               "separator.";
    };
    // The messages name the field, the element and the solution, so the user can find the text.
    // Rows are counted from 1 there, while the index in the code starts at 0.
    const Case cases[] = {
        {[](Dh_Fluid_Editor& d) { d.pH = "seven"; }, refused("The pH of solution 1", "seven")},
        {[](Dh_Fluid_Editor& d) { d.pH = "1e400"; },
         test::refusal_of("The pH of solution 1", "1e400", test::kTooLargeForDouble)},
        {[](Dh_Fluid_Editor& d) { d.rows[0].betac = "-1e400"; },
         test::refusal_of("The BetaC of Na of solution 1", "-1e400", test::kTooLargeForDouble)},
        {[](Dh_Fluid_Editor& d) { d.density = "1,02"; }, refused("The density of solution 1", "1,02")},
        {[](Dh_Fluid_Editor& d) { d.temperature = ""; },
         "The temperature of solution 1 is empty; a number is needed there."},
        {[](Dh_Fluid_Editor& d) { d.rows[0].concentration = "12,5"; },
         refused("The concentration of Na of solution 1", "12,5")},
        {[](Dh_Fluid_Editor& d) { d.rows[0].concentration = "1.000,5"; },
         refused("The concentration of Na of solution 1", "1.000,5")},
        {[](Dh_Fluid_Editor& d) { d.rows[0].concentration = "1.000.000"; },
         refused("The concentration of Na of solution 1", "1.000.000")},
        {[](Dh_Fluid_Editor& d) { d.rows[0].concentration = " "; },
         "The concentration of Na of solution 1 is empty; a number is needed there."},
        {[](Dh_Fluid_Editor& d) { d.rows[0].betac = "0,5"; },
         refused("The BetaC of Na of solution 1", "0,5")},
        {[](Dh_Fluid_Editor& d) { d.rows[0].betac = "1.000,5"; },
         refused("The BetaC of Na of solution 1", "1.000,5")},
        {[](Dh_Fluid_Editor& d) { d.rows[0].betac = "abc"; },
         refused("The BetaC of Na of solution 1", "abc")},
        {[](Dh_Fluid_Editor& d) { d.rows[0].betac = ""; },
         "The BetaC of Na of solution 1 is empty; a number is needed there."},
        {[](Dh_Fluid_Editor& d) { d.rows[0].element = "Xy"; },
         "Row 1 of solution 1: \"Xy\" is not an element of the list."},
        {[](Dh_Fluid_Editor& d) { d.rows[0].element = "E"; },
         "Row 1 of solution 1: \"E\" is not an element of the list."},
    };
    for (const Case& c : cases) {
        // Works on a copy of the editor, so the spoiled field of one case does not reach the next.
        Dh_Fluid_Editor d = e;
        d.title = "changed";
        c.change(d);
        // The box goes back to the current number, as the switch did not take place.
        EXPECT_EQ(d.switch_to("2"), "1");
        EXPECT_EQ(d.current, 1);
        EXPECT_FALSE(d.save());
        // Two, one for the refused switch and one for the refused save. Must stand before
        // messages(), which clears the recorded beeps too.
        EXPECT_EQ(ui.beeps(), 2) << c.message;
        EXPECT_EQ(messages(), (std::vector<std::string>{c.message, c.message}));
        EXPECT_EQ(Solutions()(1).Title, before.Title);
        EXPECT_FALSE(std::filesystem::exists(model / "Demo.dhf"));
    }

    // At most 20 solutions and 30 elements.
    while (Solution_Count() < 20)
        ASSERT_TRUE(e.add());
    EXPECT_FALSE(e.add());
    // The same element may be entered again and again; only the number of rows is limited here.
    while (e.rows.size() < 30)
        pick(kK, "1");
    EXPECT_FALSE(e.can_add_row());
    // Index 30 would be a 31st row. The refusal adds no row, and it is the third message below,
    // after those of add and can_add_row.
    e.pick(30, kCl);
    EXPECT_EQ(e.rows.size(), 30u);
    EXPECT_EQ(messages(), (std::vector<std::string>{"At most 20 solutions can be defined.",
                                                    "A solution holds at most 30 elements.",
                                                    "A solution holds at most 30 elements."}));
}

// The editor keeps numbers: a small "e" is read as an exponent and the number written in the
// file's form.
TEST_F(DhFluidEditor, ASmallEIsReadAsAnExponent) {
    e.load();
    // The leading blank is accepted too. The values are written without an exponent: 1.5e-3
    // becomes 0.0015 and 2.5e-1 becomes 0.25.
    pick(kNa, " 1.5e-3", "2.5e-1");
    e.pH = "7.5e0";
    ASSERT_TRUE(e.save());
    const std::string dhf = bytes("Demo.dhf");
    EXPECT_NE(dhf.find("\tpH\t7.5\r\n"), std::string::npos) << dhf;
    EXPECT_NE(dhf.find("\tNa\t0.0015\r\n"), std::string::npos) << dhf;
    EXPECT_NE(bytes("Demo.izv").find("Na=\t9\t0.25\r\n"), std::string::npos);
}

// Each row carries its own position, so deleting one in the middle must not shift the others:
// without K (10 is not listed) Na keeps 9 and Cl keeps 11.
TEST_F(DhFluidEditor, PositionsStayWithTheirRows) {
    e.load();
    pick(kNa, "1");
    pick(kK, "2");
    pick(kCl, "3");
    e.rows.erase(e.rows.begin() + 1);          // the K row deleted
    // The position is 0 because nothing was picked; the commit has to find 7 from the element
    // name.
    e.rows.push_back({"Ca", "", "4", "0", 0}); // typed, never picked
    ASSERT_TRUE(e.commit());
    // The stored line follows the rows on the screen: Na, Cl, Ca.
    EXPECT_EQ(Solutions()(1).Solution_Line, "SOLUTION - 9,11,7,");
    ASSERT_TRUE(e.save());
    // The file is sorted by element name and not by position: Ca, Cl, Na gives 7,11,9. The
    // concentration lines must follow the same order, or values would belong to the wrong element.
    EXPECT_TRUE(bytes("Demo.dhf").starts_with("TITLE Solution 1\r\nSOLUTION 1 - 7,11,9,\r\n"));
    EXPECT_NE(bytes("Demo.dhf").find("\tCa\t4\r\n\tCl\t3\r\n\tNa\t1\r\n"), std::string::npos);
}

TEST_F(DhFluidEditor, FileWithAnEmptyFirstSolutionIsShown) {
    // 2 is the value a successful save leaves in this cell, so the state is that of a model which
    // has its solution file.
    core::Data_Status(10, 12) = 2;
    // No positions after the dash is a valid solution without elements. Its other texts must be
    // shown and not replaced by the defaults.
    write_bytes(model / "Demo.dhf", crlf({"TITLE Kept", "SOLUTION 1 - ", "\tunits\tmol/kgw", "\tpH\t6.5",
                                          "\tpe\t4", "\tdensity\t1", "\ttemp\t40", "END"}));
    e.load();
    EXPECT_EQ(e.title, "Kept");
    EXPECT_EQ(e.units, "mol/kgw");
    EXPECT_EQ(e.pH, "6.5");
    EXPECT_EQ(e.temperature, "40");
    ASSERT_TRUE(e.save());
    EXPECT_TRUE(
        bytes("Demo.dhf").starts_with("TITLE Kept\r\nSOLUTION 1 - \r\n\tunits\tmol/kgw\r\n\tpH\t6.5\r\n"));
}

TEST_F(DhFluidEditor, OkAfterADamagedFileIsRefusedAndTheFileKept) {
    // Solution 2 has a pH that is no number, while 1 and 3 are good. Loading ends at the damaged
    // one, so only A is in memory; writing that would lose B and C, and so the save has to be
    // refused.
    core::Data_Status(10, 12) = 2;
    core::Data_Status(1, 2) = 0;
    const std::string text = crlf({"TITLE A",    "SOLUTION 1 - 9,", "\tunits\tmmol/L",
                                   "\tpH\t7",    "\tpe\t4",         "\tdensity\t1",
                                   "\ttemp\t25", "\tNa\t10",        "END",
                                   "TITLE B",    "SOLUTION 2 - 9,", "\tunits\tmmol/L",
                                   "\tpH\tabc",  "\tpe\t4",         "\tdensity\t1",
                                   "\ttemp\t25", "\tNa\t2",         "END",
                                   "TITLE C",    "SOLUTION 3 - 9,", "\tunits\tmmol/L",
                                   "\tpH\t8",    "\tpe\t4",         "\tdensity\t1",
                                   "\ttemp\t25", "\tNa\t3",         "END"});
    write_bytes(model / "Demo.dhf", text);
    // Leave Procedure, the answer made in place (a moved one trips a false warning of GCC 12's
    // std::variant here).
    ui.answers.emplace_back(std::in_place_type<int>, 2);
    e.load();
    EXPECT_EQ(Solution_Count(), 1);
    EXPECT_EQ(e.title, "A");
    // Drops what load reported, so that the message counted below comes from the save.
    messages();
    EXPECT_FALSE(e.save());
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    // The message has to name the solution that could not be read, not the one shown.
    EXPECT_NE(shown[0].find("solution 2"), std::string::npos) << shown[0];
    EXPECT_EQ(bytes("Demo.dhf"), text);
    // Was set to 0 above, so this shows that the refused save did not mark anything as changed.
    EXPECT_EQ(core::Data_Status(1, 2), 0);
}
