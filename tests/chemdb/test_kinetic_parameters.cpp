/*
 * Checks how kinetic parameters are formatted, written back to kinetik.dat and loaded as rows.
 * Rewrite_Kinetic_Lines works on lines in memory and throws on bad input. Save_Kinetic_Parameters
 * applies the same rewriting to the file in the model folder, reports refusals to the user and
 * sets the data status only after a successful write. Load_Kinetic_Rows goes the other way and
 * needs components.dat, kinetik.dat and the ".nkm" file to be in place.
 */
#include "chemdb/kinetic_parameters.h"
#include "chemdb_fixture.h"
#include "common/typed_number_texts.h"
#include "core/services/hooks.h"

using namespace qx;
using namespace qx::chemdb;
using namespace qx::test;

namespace {

// Sets k_p apart from the other fourteen values, which are all 0.5, so a test can break or check
// the first column alone.
Kinetic_Row row(const std::string& name, const std::string& k_p = "1.5E-6") {
    Kinetic_Row r{name, {}};
    r.values.fill("0.5");
    r.values[0] = k_p;
    return r;
}

// The line for row("Quartz") as it must be written: the two k columns, the five from A to r0 and B
// have three decimals and an exponent, the others two plain decimals. Three blanks follow each
// value, the last one included, so the trailing blanks are part of the comparison.
const std::string kQuartzLine =
    "Quartz   1.500E-06   5.000E-01   0.50   0.50   0.50   0.50   0.50   0.50   5.000E-01   5.000E-01   "
    "5.000E-01   5.000E-01   5.000E-01   0.50   5.000E-01   ";

struct KineticParameters : ChemdbFixture {
    void SetUp() override {
        ChemdbFixture::SetUp();
        // The menu hooks get bodies that need no window, so code that updates menus can run in the
        // test.
        hooks().set_menu_checked = [this](const std::string& item, bool on) {
            if (on) ticked.push_back(item);
        };
        hooks().set_menu_enabled = [](const std::string&, bool) {};
        hooks().set_menu_visible = [](const std::string&, bool) {};
        hooks().set_menu_caption = [](const std::string&, const std::string&) {};
    }
    std::vector<std::string> ticked;
};

} // namespace

TEST(KineticRewrite, LinesTable) {
    // The table begins below the line that ends in "om_nuc B"; what stands above it must come back
    // unchanged.
    const std::vector<std::string> head = {
        "rates", "name k_p k_m ap1 am1 ap2 am2 om_p om_m A rev r_tol a_tol r0 om_nuc B"};
    struct Case {
        const char* what;
        std::vector<Kinetic_Row> rows;
        std::vector<std::string> lines, expected;
    };
    // A name has to match as a whole, so "QuartzB" stays as it is. Blanks before a name are
    // ignored in the comparison and are gone from the rewritten line.
    const Case cases[] = {
        {"match", {row("Quartz")}, {"Quartz 1 2", "Calcite 1 2"}, {kQuartzLine, "Calcite 1 2"}},
        {"name inside a longer name",
         {row("Quartz")},
         {"QuartzB 1 2", "  Quartz 9"},
         {"QuartzB 1 2", kQuartzLine}},
        {"empty row takes no part", {row("")}, {"Quartz 1 2", "Calcite 1 2"}, {"Quartz 1 2", "Calcite 1 2"}},
        {"no rows", {}, {"Quartz 1 2", ""}, {"Quartz 1 2", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = head;
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        // This line starts with a name that would match, but it lies behind the two table rows. It
        // must stay untouched, which shows that the count limits the rewriting.
        lines.push_back("Quartz after the table");
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back("Quartz after the table");
        EXPECT_EQ(Rewrite_Kinetic_Lines(lines, c.rows, 2), expected) << c.what;
    }
    // A parameter that is not a number, a table cut short, an empty file.
    const auto raised = [](auto&& f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return std::pair{e.number(), e.text()};
        }
        return std::pair{0, std::string()};
    };
    std::vector<std::string> lines = head;
    lines.push_back("Quartz 1");
    EXPECT_EQ(
        raised([&] { Rewrite_Kinetic_Lines(lines, {row("Quartz", "fast")}, 1); }),
        (std::pair{5, std::string("The value of k_p of Quartz: \"fast\" is not a number; use a point as "
                                  "the decimal sign and no thousands separator.")}));
    // One mineral line follows the header but two are asked for, so the table ends too early. The
    // empty file below fails with the same number.
    EXPECT_EQ(raised([&] { Rewrite_Kinetic_Lines(lines, {row("Quartz")}, 2); }).first, 62);
    EXPECT_EQ(raised([&] { Rewrite_Kinetic_Lines({}, {row("Quartz")}, 2); }).first, 62);
}

// Column 0 is the name and 1 to 15 are the parameters. A text that is no number comes back
// unchanged here, whereas the rewrite refuses it.
TEST(KineticRewrite, ColumnForms) {
    EXPECT_EQ(Kinetic_Cell_Text(1, "0.00012"), "1.200E-04");
    EXPECT_EQ(Kinetic_Cell_Text(3, "0.5"), "0.50");
    EXPECT_EQ(Kinetic_Cell_Text(14, "2"), "2.00");
    EXPECT_EQ(Kinetic_Cell_Text(15, "2"), "2.000E+00");
    EXPECT_EQ(Kinetic_Cell_Text(2, "x1"), "x1");
    EXPECT_EQ(Kinetic_Cell_Text(0, "Quartz"), "Quartz");
}

TEST_F(KineticParameters, OkRewritesTheFileAndSetsTheStatus) {
    const std::string before = crlf({"x", "name ... om_nuc B", "Quartz 1 2 3", "Calcite 4 5 6", "# end"});
    write_bytes(model / "kinetik.dat", before);
    // Save_Kinetic_Parameters is not given a table length, so the test sets the count itself: two
    // mineral lines, with "# end" outside the table.
    core::state().MinKin_Count = 2;
    core::Data_Status(1, 2) = 0;
    core::Data_Status(10, 15) = 0;

    // A parameter that is not a number: a message naming mineral, column and text, nothing written.
    EXPECT_FALSE(Save_Kinetic_Parameters({row("Quartz", "1.5E-6"), row("Calcite", "abc")}));
    const auto m = ui.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "The value of k_p of Calcite: \"abc\" is not a number; use a point as the decimal "
                         "sign and no thousands separator.");
    // A valid Quartz row stands before the bad Calcite row, so the unchanged bytes also rule out a
    // file that is rewritten halfway.
    EXPECT_EQ(bytes("kinetik.dat"), before);
    EXPECT_EQ(core::Data_Status(10, 15), 0);
    // Beyond the double range is too large.
    EXPECT_FALSE(Save_Kinetic_Parameters({row("Quartz", "-1e400")}));
    // The largest double is about 1.8E308, so 1e400 has no finite value whatever its sign.
    EXPECT_EQ(ui.of_kind("message").back().text,
              test::refusal_of("The value of k_p of Quartz", "-1e400", test::kTooLargeForDouble));
    EXPECT_EQ(bytes("kinetik.dat"), before);

    EXPECT_TRUE(Save_Kinetic_Parameters({row("Quartz")}));
    // Only Quartz was passed, so the Calcite line keeps its old text and spacing.
    EXPECT_EQ(bytes("kinetik.dat"), crlf({"x", "name ... om_nuc B", kQuartzLine, "Calcite 4 5 6", "# end"}));
    EXPECT_EQ(core::Data_Status(10, 15), 2);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    EXPECT_TRUE(std::filesystem::exists(model / "Demo.qx1"));

    // A missing file: reported, no status set.
    std::filesystem::remove(model / "kinetik.dat");
    core::Data_Status(10, 15) = 0;
    ui.answer(2);
    EXPECT_FALSE(Save_Kinetic_Parameters({row("Quartz")}));
    EXPECT_EQ(errors(), std::vector<int>{53});
    EXPECT_EQ(core::Data_Status(10, 15), 0);
}

TEST_F(KineticParameters, LoadFillsRowsInTableOrder) {
    write_bytes(model / "components.dat",
                crlf({"# header", "# species", "1", "# name", at(at("1", 9, "Ca+2"), 25, "1"), "# minerals",
                      "2", "# name", at(at("1", 9, "Calcite"), 25, "1 2 3 4 5 6 7 8 x"),
                      at(at("2", 9, "Gypsum"), 25, "1 2 3 4 5 6 7 8 x")}));
    std::string p1 = "Calcite", p2 = "Gypsum";
    for (int p = 1; p <= 15; ++p) {
        p1 += " " + std::to_string(p);
        p2 += " 0.25";
    }
    write_bytes(model / "kinetik.dat",
                crlf({"kinetic rate laws", "name Ca", "Calcite 1", "Gypsum 0", "", "inhibitors", "name",
                      "Calcite 0", "Gypsum 0", "param", "name om_nuc", p1, p2}));
    std::vector<std::string> nkm(15, "header");
    nkm.insert(nkm.end(), {"Gypsum", "Unknown", "Calcite"});
    write_bytes(model / "Demo.nkm", crlf(nkm));
    // The rows follow the mineral order of components.dat, not that of the ".nkm" file, where
    // Gypsum comes first. Three names are listed but only two are known, so the last row stays
    // empty; a row without a name takes no part in a later rewrite.
    const auto rows = Load_Kinetic_Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Calcite");
    // The array starts at 0 while the columns count from 1, so values[14] is column 15.
    EXPECT_EQ(rows[0].values[14], "15");
    EXPECT_EQ(rows[1].name, "Gypsum");
    EXPECT_EQ(rows[1].values[0], "0.25");
    EXPECT_EQ(rows[2].name, "");
}

// Typed parameters as the rewrite takes them: a decimal comma, a point grouping thousands, a word
// or nothing is refused naming mineral, column and text, with a beep and the file unchanged; a
// small "e" is read as an exponent.
TEST_F(KineticParameters, OkRefusesTextsThatAreNoNumberNamingMineralColumnAndText) {
    const std::string before = crlf({"x", "name ... om_nuc B", "Quartz 1 2 3", "Calcite 4 5 6", "# end"});
    write_bytes(model / "kinetik.dat", before);
    core::state().MinKin_Count = 2;
    struct Case {
        int col; // 1 k_p ... 15 B
        std::string typed, message;
    };
    std::vector<Case> cases{
        {2, " ", "The value of k_m of Calcite is empty; a number is needed there."},
        {15, "1.000.000", test::refusal_of("The value of B of Calcite", "1.000.000", test::kNotANumber)}};
    int col = 0;
    for (const auto& t : test::kRefusedNumberTexts) {
        // Moves each refused text to the next column, from 1 to 15 and then back to 1, so the
        // shared list also checks that the message names the right caption.
        col = col % 15 + 1;
        cases.push_back(
            {col, t.text,
             test::refusal_of("The value of " + std::string(kKineticCaptions[col]) + " of Calcite", t.text,
                              t.why)});
    }
    for (const auto& c : cases) {
        Kinetic_Row calcite = row("Calcite");
        calcite.values[static_cast<std::size_t>(c.col - 1)] = c.typed;
        // Without clearing, the messages and beeps of earlier cases would be counted again below.
        ui.calls.clear();
        EXPECT_FALSE(Save_Kinetic_Parameters({row("Quartz"), calcite})) << c.typed;
        EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message});
        // A typing mistake is answered by a plain message; the error dialog is not used for it.
        EXPECT_FALSE(test::error_trap_shown(ui));
        EXPECT_EQ(ui.beeps(), 1);
        EXPECT_EQ(bytes("kinetik.dat"), before) << c.typed;
        EXPECT_EQ(core::Data_Status(10, 15), 0);
    }
    EXPECT_TRUE(Save_Kinetic_Parameters({row("Quartz", "1.5e-6")}));
    EXPECT_EQ(bytes("kinetik.dat"), crlf({"x", "name ... om_nuc B", kQuartzLine, "Calcite 4 5 6", "# end"}));
}
