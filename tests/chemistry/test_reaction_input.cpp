// The reaction parameters without their window: reading rows and defaults, number texts, Clear,
// one molar volume for all, the checks and the save.
#include "chemistry/chemistry_fixture.h"
#include "chemistry/reaction_input.h"
#include "common/typed_number_texts.h"
#include "core/services/settings_files.h"
#include "platform/text_file.h"

namespace qx::chemistry {
namespace {

using core::Data_Status;
using test::at;
using test::crlf;

std::string mineral_file(const std::vector<std::string>& rows, const std::string& first = "Fluid Flow") {
    std::vector<std::string> lines{first};
    for (int n = 2; n <= 14; ++n)
        lines.push_back("line " + std::to_string(n));
    lines.push_back("LOOK MIN");
    for (const std::string& r : rows)
        lines.push_back(r);
    // With blank lines the file reaches 35 lines, which leaves room for 20 mineral rows. The same
    // count is expected of a saved file.
    while (lines.size() < 35)
        lines.push_back(std::string(230, ' '));
    return crlf(lines);
}

// A row with every reaction field (flags at columns 161 and 191).
std::string full_row(const std::string& name) {
    // The columns count from 1: zone at 11, active at 161, saturation index at 171, molar volume
    // at 181, kinetic at 191, portion at 201, rate at 211, energy at 231. The gap from 211 to 231
    // is the 20 characters that a rate may take. The flags are "0" for off and "-1" for on, so
    // this row is inactive but kinetic.
    std::string l = at(name, 11, "2.");
    l = at(at(at(l, 161, "0"), 171, "-0.5"), 181, "2.27E-05");
    return at(at(at(at(l, 191, "-1"), 201, "0.5"), 211, "1.5E-10"), 231, "45000");
}

// The seventh line is the one a save changes. Its first cell, "pH", ends before column 15, and the
// numbered lines around it make a shift by one line visible.
std::string flu_text() {
    std::vector<std::string> lines;
    for (int n = 1; n <= 6; ++n)
        lines.push_back("Solution " + std::to_string(n));
    lines.push_back(
        at(at(at(at(at("pH", 15, "NA+CL-"), 30, "Imbalance"), 45, "pH"), 60, "pH"), 75, "NEUTRAL"));
    for (int n = 8; n <= 12; ++n)
        lines.push_back("value " + std::to_string(n));
    lines.push_back("ELEMENTS");
    return crlf(lines);
}

// Both states start at 0, so a 1 or 2 found after a save was put there by the save, and a 0 after
// a refusal shows that the refusal left them alone.
struct ReactionInput : test::ChemistryFixture {
    void SetUp() override {
        ChemistryFixture::SetUp();
        Data_Status(1, 2) = 0;
        Data_Status(10, 15) = 0;
    }
    // A new record for each call, so a reopened file is judged by what was read and not by values
    // left over from an earlier load.
    Reaction_Input load() {
        Reaction_Input in;
        Load_Reaction_Input(in);
        return in;
    }
};

// The first row stops after its zone, so its other fields lie beyond the end of the line and take
// their defaults, while the second row brings its own. The molar volume has no default: it stays
// empty, and that is what holds back the save.
TEST_F(ReactionInput, RowsOfTheRockDialogTakeTheDefaultsAndOkWantsMolarVolumes) {
    test::write_bytes(model / "Demo.mco",
                      mineral_file({at("Chalcedony", 11, "1."), full_row("QUARTZ"), "", full_row("HALITE")}));
    Reaction_Input in = load();
    // HALITE stands behind the empty line and is not counted, although its row is complete.
    ASSERT_EQ(in.Reaction_Mineral_Count, 2); // the empty line ends the list
    const auto& a = in.Reaction_Minerals[0];
    EXPECT_EQ(a.name, "Chalcedony");
    EXPECT_EQ(a.zone[0], "1."); // as read, up to the end of the short line
    EXPECT_EQ(a.active, -1);
    EXPECT_EQ(a.saturation_index, "0.0");
    EXPECT_EQ(a.molar_volume, "");
    EXPECT_EQ(a.kinetic, -1);
    EXPECT_EQ(a.portion, "1.0");
    EXPECT_EQ(a.rate, "1.0E-03");
    EXPECT_EQ(a.energy, "1.0E-23");
    const auto& b = in.Reaction_Minerals[1];
    EXPECT_EQ(b.active, 0);
    EXPECT_EQ(b.saturation_index, "-0.5");
    EXPECT_EQ(b.molar_volume, "2.27E-05");
    EXPECT_EQ(b.kinetic, -1);
    EXPECT_EQ(b.rate, "1.5E-10");
    EXPECT_EQ(b.energy, "45000");

    // QUARTZ has its molar volume, so the empty one of Chalcedony is enough for the message. The
    // flag tells the caller that the complaint is about missing molar volumes.
    bool missing = false;
    EXPECT_TRUE(
        Check_Reaction_Input(in, &missing).starts_with("Please enter molar volumes for all minerals."));
    EXPECT_TRUE(missing);
    // The save makes the same check itself, shows the message under its own title and leaves the
    // state at 0.
    EXPECT_FALSE(Save_Reaction_Input(in, Charge_Frame{}, false));
    EXPECT_EQ(ui.of_kind("message").back().title, "Missing Data");
    EXPECT_EQ(Data_Status(10, 15), 0);
}

TEST_F(ReactionInput, TypedNumbersTakeTheShortestTextThatFits) {
    // Here `width` is the size of the field in characters, and an empty `text` means refused.
    // "0.00001234" would just fill 10 characters, yet the shorter "1.234E-05" is taken; for "1e-3"
    // the plain "0.001" is as short as "1E-03" and wins. "0.000012345678" needs 13 characters even
    // as "1.2345678E-05", so a field of 10 refuses it. "1e400" is beyond the range of a double,
    // whatever the width.
    const struct {
        const char* typed;
        std::size_t width;
        const char* text;
    } cases[] = {
        // A number that does not fit its field as the very number typed is refused, never rounded.
        {"0.3333333333333333", 10, ""},
        {"0.000012345678", 10, ""},
        {"0.00001234", 10, "1.234E-05"},
        {"12345678", 10, "12345678"},
        {"1e400", 30, ""},
        {"5.0E-05", 10, "5E-05"},
        {" 1e-3 ", 10, "0.001"},
        {"45000", 30, "45000"},
        {"-2.5", 10, "-2.5"},
        {"0.123456789012", 20, "0.123456789012"},
        {"abc", 10, ""},
        {"12abc", 10, ""},
        {"", 10, ""},
        {"1E", 10, ""},
    };
    // The two functions have to agree: for a given text and width, either the number text or the
    // refusal is empty, but not both.
    for (const auto& c : cases) {
        EXPECT_EQ(Reaction_Number_Text(c.typed, c.width), c.text) << c.typed;
        // What is not taken is refused with a word; what is taken is not.
        EXPECT_EQ(Reaction_Number_Refusal(c.typed, c.width, "Reaction rate", "CALCITE").empty(),
                  *c.text != '\0')
            << c.typed;
    }
    // The name comes with trailing blanks, as from a fixed-width field, and the message has to
    // show it without them. Neither a second point nor a comma is read as a thousands or decimal
    // mark.
    for (const char* typed : {"1.000.000", "1,5E-3"})
        EXPECT_EQ(Reaction_Number_Refusal(typed, 20, "Reaction rate", "CALCITE    "),
                  test::refusal_of("Reaction rate of mineral CALCITE", typed, test::kNotANumber));
    for (const auto& c : test::kRefusedNumberTexts)
        EXPECT_EQ(Reaction_Number_Refusal(c.text, 20, "Reaction rate", "CALCITE    "),
                  test::refusal_of("Reaction rate of mineral CALCITE", c.text, c.why));
    // The width passed in is quoted in the message, so a caller must give the true size of the
    // field.
    EXPECT_EQ(Reaction_Number_Refusal(test::kOverLongNumber, 10, "Molar Volume [m³/mol]", "CALCITE"),
              test::refusal_of("Molar Volume [m³/mol] of mineral CALCITE", test::kOverLongNumber,
                               "is too long; its field of the file takes 10 characters."));
}

// The three rows come in with a portion of 0.5 and kinetic on, so the values checked after Clear
// cannot be those of the file.
TEST_F(ReactionInput, ClearAndOneMolarVolumeForAll) {
    test::write_bytes(model / "Demo.mco", mineral_file({full_row("A"), full_row("B"), full_row("C")}));
    Reaction_Input in = load();
    Clear_Reaction(in);
    for (int i = 0; i < 3; ++i) {
        const auto& r = in.Reaction_Minerals[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.active, 0);
        EXPECT_EQ(r.kinetic, 0);
        EXPECT_EQ(r.molar_volume, "5.0E-05");
        // The portion is one divided by the number of minerals, here 1/3, cut to the ten
        // characters of its field.
        EXPECT_EQ(r.portion, "0.33333333");
    }
    // An empty return means accepted. The answer is rewritten like a typed number, so "0.00003"
    // arrives in the rows as "3E-05".
    EXPECT_EQ(Set_All_Molar_Volumes(in, "0.00003"), "");
    EXPECT_EQ(in.Reaction_Minerals[2].molar_volume, "3E-05");
    EXPECT_EQ(Set_All_Molar_Volumes(in, "2.5e-5"), "");
    EXPECT_EQ(in.Reaction_Minerals[1].molar_volume, "2.5E-05");
    // An empty answer is not refused here: it sets the molar volumes to "0".
    EXPECT_EQ(Set_All_Molar_Volumes(in, ""), "");
    EXPECT_EQ(in.Reaction_Minerals[0].molar_volume, "0");
    // An answer that is no number as typed changes nothing.
    for (const char* typed : {"3,5E-05", "1.000,5", "0.00003 m3"}) {
        // The rows hold "0" at this point, so a text read up to its first bad character, such as
        // the 3 of "3,5E-05", would show.
        EXPECT_NE(Set_All_Molar_Volumes(in, typed), "") << typed;
        EXPECT_EQ(in.Reaction_Minerals[2].molar_volume, "0") << typed;
    }
}

TEST_F(ReactionInput, OkWritesTheRowsTheRateLawTheChargeAndTheCells) {
    test::write_bytes(model / "Demo.mco", mineral_file({full_row("QUARTZ")}));
    test::write_bytes(model / "Demo.flu", flu_text());
    Reaction_Input in = load();
    in.Rate_Law_Index = 2;
    // The file has "-0.5" here. The unfinished "0." must reach the file as "0.0", which is also
    // what the reopened record shows.
    in.Reaction_Minerals[0].saturation_index = "0.";
    Charge_Frame f;
    f.charge = "NEUTRAL";
    f.cation = "NA+";
    f.anion = "CL-";
    // The last argument ends up in Data_Status(11, 14): true gives 1 here, and the test below
    // passes false and expects 0.
    ASSERT_TRUE(Save_Reaction_Input(in, f, true));

    const std::string text = bytes("Demo.mco");
    // The last line is written without a line end, so splitting the text gives 35 lines and no
    // empty one behind them.
    EXPECT_FALSE(text.ends_with("\r\n"));
    const auto lines = read_lines(text);
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(
        lines[15],
        at(at(at(at(at(at(at(at("QUARTZ", 11, "2."), 161, "0"), 171, "0.0"), 181, "2.27E-05"), 191, "-1"),
                 201, "0.5"),
              211, "1.5E-10"),
           231, "45000"));
    // The input had 230 blanks in this row. The 221 found now show that unused rows are written
    // anew and not copied.
    EXPECT_EQ(lines[16], std::string(221, ' '));
    // The value comes back trimmed, while the file itself keeps a blank before the digit.
    EXPECT_EQ(core::Get_IZV_Data("KINETIC", "RATELAW"), "2");
    EXPECT_NE(test::read_bytes(model / "Demo.izv").find("RATELAW= 2"), std::string::npos);
    // Cation and anion are joined into the first cell, and the other cells keep their columns.
    EXPECT_EQ(read_lines(bytes("Demo.flu"))[6],
              at(at(at(at(at("NA+CL-", 15, "NA+CL-"), 30, "Imbalance"), 45, "pH"), 60, "pH"), 75, "NEUTRAL"));
    EXPECT_EQ(Data_Status(11, 14), 1);
    EXPECT_EQ(Data_Status(10, 15), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);

    // Reopened, the record reads back the same.
    const Reaction_Input again = load();
    EXPECT_EQ(again.Rate_Law_Index, 2);
    EXPECT_EQ(again.Reaction_Minerals[0].saturation_index, "0.0");
    EXPECT_EQ(again.Reaction_Minerals[0].energy, "45000");
}

// With Data_Status(10, 13) at 3 the minerals come from Demo.dhm, as Demo.mco has none here, and
// the charge goes to Demo.dhf. The top line still comes from Demo.mco, so "Old Flow" is replaced
// at the save.
TEST_F(ReactionInput, DebyeHueckelTakesTheHeaderOfMcoAndRefusalsWriteNothing) {
    Data_Status(10, 13) = 3;
    test::write_bytes(model / "Demo.mco", mineral_file({}, "Zone Flow"));
    test::write_bytes(model / "Demo.dhm", mineral_file({full_row("Calcite")}, "Old Flow"));
    test::write_bytes(model / "Demo.dhf", "TITLE a\r\nSOLUTION 1 - 1,\r\n\tpH\t7\r\n\tNa\t1\r\nEND\r\n");
    Reaction_Input in = load();
    ASSERT_EQ(in.Reaction_Mineral_Count, 1);
    const std::string dhm = bytes("Demo.dhm");

    Charge_Frame f;
    // "NEUTRAL" without a cation is the first refusal. The cation is then filled in, so that the
    // second one can come from the rate alone, which is one character longer than its 20.
    f.charge = "NEUTRAL";
    f.cation = "";
    EXPECT_FALSE(Save_Reaction_Input(in, f, false));
    in.Reaction_Minerals[0].rate = std::string(21, '1');
    f.cation = "Na";
    EXPECT_FALSE(Save_Reaction_Input(in, f, false));
    EXPECT_EQ(ui.messages().back(),
              "The reaction rate of mineral Calcite is longer than its field of 20 characters.");
    EXPECT_EQ(bytes("Demo.dhm"), dhm);
    EXPECT_EQ(Data_Status(10, 15), 0);

    in.Reaction_Minerals[0].rate = "1.0E-03";
    ASSERT_TRUE(Save_Reaction_Input(in, f, false));
    EXPECT_EQ(read_lines(bytes("Demo.dhm"))[0], "Zone Flow");
    // The ion is marked by a "charge" added to its own line, and the rest of the file stays byte
    // for byte. No anion was set for this.
    EXPECT_EQ(bytes("Demo.dhf"), "TITLE a\r\nSOLUTION 1 - 1,\r\n\tpH\t7\r\n\tNa\t1\tcharge\r\nEND\r\n");
    EXPECT_EQ(Data_Status(11, 14), 0);
}

TEST_F(ReactionInput, ABadRateLawOrAFileWithoutItsHeaderRaises) {
    test::write_bytes(model / "Demo.mco", mineral_file({full_row("QUARTZ")}));
    core::Save_IZV_Data("KINETIC", "RATELAW", " 7");
    Reaction_Input in;
    // The rows are read before the rate law is checked, so the mineral is already in the record
    // when the error is raised, and the index is 0 and not the bad 7.
    EXPECT_THROW(Load_Reaction_Input(in), RuntimeError);
    EXPECT_EQ(in.Rate_Law_Index, 0);
    EXPECT_EQ(in.Reaction_Mineral_Count, 1);
    test::write_bytes(model / "Demo.mco", "a\r\nb\r\n");
    EXPECT_THROW(Load_Reaction_Input(in), RuntimeError);
}

} // namespace
} // namespace qx::chemistry
