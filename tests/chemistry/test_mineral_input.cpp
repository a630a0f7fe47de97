// The rock composition per zone without its window: loading by chemistry model, picks, Load, Clear
// and the save with its status cells.
#include "chemistry/chemistry_fixture.h"
#include "chemistry/mineral_files.h"
#include "chemistry/mineral_input.h"
#include "common/typed_number_texts.h"
#include "core/formats/mco_file.h"
#include "platform/text_file.h"

namespace qx::chemistry {
namespace {

using core::Data_Status;
using test::at;
using test::crlf;

// The first line can be chosen so that a test can tell from which file, and from which moment, a
// saved header was taken.
std::string mco_text(const std::vector<std::string>& rows, const std::string& first = "Fluid Flow") {
    return test::Mco_Text(rows, first);
}

// A mineral row with a zone-1 content and reaction fields (active, SI, molar volume).
std::string mineral_row(const std::string& name, const std::string& zone1) {
    // Fields are ten characters wide and columns count from 1, so grid column n starts at 10n + 1:
    // zone 1 at 11, and the three reaction fields, columns 16 to 18, at 161, 171 and 181.
    return at(at(at(at(name, 11, zone1), 161, "-1"), 171, "0.5"), 181, "3.7E-05");
}

// Starts from a composition defined by zones, status (10, 11) at 2, and none defined cell by cell,
// (11, 11) at 0. Status (1, 2) is set to 0 so that the 1 left by a successful save can be seen.
struct MineralInput : test::ChemistryFixture {
    void SetUp() override {
        ChemistryFixture::SetUp();
        ship("PHRQPITZ.DAT");
        Data_Status(10, 11) = 2;
        Data_Status(11, 11) = 0;
        Data_Status(1, 2) = 0;
    }
    std::vector<std::string> lines(const std::string& name) const { return read_lines(bytes(name)); }
};

TEST_F(MineralInput, PitzerRowsLoadPickAndSaveIntoMco) {
    test::write_bytes(model / "Demo.mco",
                      mco_text({mineral_row("Chalcedony", "2.5"), mineral_row("CALCITE", "1.")}));
    Mineral_Input in = Load_Mineral_Input();
    EXPECT_EQ(in.MaxRow, 20);
    EXPECT_EQ(in.MaxCol, 23);
    EXPECT_FALSE(in.catalogue.empty());
    EXPECT_EQ(in.catalogue.front(), "ANHYDRIT");
    EXPECT_EQ(in.UserData[0][0], "Chalcedony"); // a ten-character name survives
    EXPECT_EQ(in.UserData[0][1], "2.5");
    EXPECT_EQ(in.UserData[1][16], "-1");
    EXPECT_EQ(in.UserData[2][0], ""); // rows the file lacks are empty

    // A pick sets every zone to "0." and keeps the reaction fields; a long name is refused at once.
    ASSERT_TRUE(Pick_Mineral(in, 1, "GYPSUM"));
    EXPECT_EQ(in.UserData[1][1], "0.");
    // Column 15 is the last zone and column 18 lies in the reaction fields behind it, so these two
    // lines check both sides of the border at which a pick stops writing.
    EXPECT_EQ(in.UserData[1][15], "0.");
    EXPECT_EQ(in.UserData[1][18], "3.7E-05");
    // Fourteen characters do not fit the ten-character name field; the refusal beeps and leaves
    // the row empty.
    EXPECT_FALSE(Pick_Mineral(in, 2, "Clinoptilolite"));
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(in.UserData[2][0], "");

    ASSERT_TRUE(Save_Mineral_Input(in));
    const auto out = lines("Demo.mco");
    ASSERT_EQ(out.size(), 35u);
    EXPECT_EQ(out[0], "Fluid Flow");
    // The last field starts at column 181 and takes seven characters, so 43 blanks fill the line
    // up to 230.
    EXPECT_EQ(out[15], at(at(at(at("Chalcedony", 11, "2.5"), 161, "-1"), 171, "0.5"), 181, "3.7E-05") +
                           std::string(43, ' '));
    EXPECT_TRUE(out[16].starts_with("GYPSUM    0.        0."));
    EXPECT_EQ(out[34], std::string(230, ' '));
    // Here the last line has no line end, unlike the ".dhm" file of the next test, which closes
    // with one.
    EXPECT_FALSE(bytes("Demo.mco").ends_with("\r\n"));
    EXPECT_EQ(Data_Status(10, 11), 2);
    EXPECT_EQ(Data_Status(11, 11), 0);
    EXPECT_EQ(Data_Status(1, 2), 1);
}

TEST_F(MineralInput, DebyeHueckelRowsComeFromAFreshDhmAndSaveSorted) {
    std::filesystem::copy_file(test::shipped_data() / "mirtaldh.dat", model / "mirtaldh.dat");
    // With status (10, 13) at 1 the minerals are kept in Demo.dhm; ".mco" then supplies just the
    // header lines.
    Data_Status(10, 13) = 1;
    const std::string mco = mco_text({mineral_row("QUARTZ", "9.")});
    test::write_bytes(model / "Demo.mco", mco);
    test::write_bytes(model / "Demo.dhm", "too short\r\n"); // no header: made again from ".mco"
    Mineral_Input in = Load_Mineral_Input();
    EXPECT_EQ(lines("Demo.dhm").size(), 35u);
    // The file made again takes no minerals over: the QUARTZ row of ".mco" does not appear.
    EXPECT_EQ(in.UserData[0][0], "");
    EXPECT_NE(std::find(in.catalogue.begin(), in.catalogue.end(), "Halite"), in.catalogue.end());

    // Row 2 is left out on purpose, to see how the sort on saving treats a gap.
    for (const auto& [row, name] :
         std::vector<std::pair<int, std::string>>{{0, "Quartz"}, {1, "Halite"}, {3, "Anhydrite"}})
        ASSERT_TRUE(Pick_Mineral(in, row, name));
    // Changed after loading, so the save passes only if it reads the header again and does not use
    // the lines it loaded.
    test::write_bytes(model / "Demo.mco", mco_text({mineral_row("QUARTZ", "9.")}, "Changed Flow"));
    ASSERT_TRUE(Save_Mineral_Input(in));
    const auto out = lines("Demo.dhm");
    ASSERT_EQ(out.size(), 35u);
    EXPECT_EQ(out[0], "Changed Flow"); // the present lines 1 to 15 of ".mco"
    EXPECT_TRUE(out[15].starts_with("Halite"));
    EXPECT_TRUE(out[16].starts_with("Quartz"));
    EXPECT_EQ(out[17], std::string(230, ' '));
    // Sorting works on the rows before the gap: Quartz and Halite change places, while Anhydrite
    // stays in its row behind the empty one although it comes first in the alphabet.
    EXPECT_TRUE(out[18].starts_with("Anhydrite"));
    EXPECT_TRUE(bytes("Demo.dhm").ends_with("\r\n"));
    EXPECT_TRUE(lines("Demo.mco")[15].starts_with("QUARTZ")); // ".mco" keeps its minerals

    // Reopened, the rows come back sorted.
    const Mineral_Input again = Load_Mineral_Input();
    EXPECT_EQ(again.UserData[0][0], "Halite");
    EXPECT_EQ(again.UserData[1][0], "Quartz");
    EXPECT_EQ(again.UserData[3][0], "Anhydrite");
}

// With status (10, 13) at 2 there is one row with a fixed name and nothing to pick. The name
// replaces the one in the file, CALCITE here, while the row's contents are kept, and Clear empties
// the contents but not the name.
TEST_F(MineralInput, AnhydriteKeepsItsFixedNameAndWritesFillers) {
    Data_Status(10, 13) = 2;
    test::write_bytes(model / "Demo.mco", mco_text({mineral_row("CALCITE", "4.")}));
    Mineral_Input in = Load_Mineral_Input();
    ASSERT_EQ(in.MaxRow, 1);
    EXPECT_TRUE(in.catalogue.empty());
    EXPECT_EQ(in.UserData[0][0], "ANHYDRIT");
    EXPECT_EQ(in.UserData[0][1], "4.");
    Clear_Mineral_Rows(in);
    EXPECT_EQ(in.UserData[0][0], "ANHYDRIT");
    EXPECT_EQ(in.UserData[0][1], "");
    ASSERT_TRUE(Save_Mineral_Input(in));
    const auto out = lines("Demo.mco");
    ASSERT_EQ(out.size(), 35u);
    // The row's 230 characters are 8 of the name and 222 blanks; this mode adds 15 more blanks,
    // and the last line consists of such a filler alone.
    EXPECT_EQ(out[15], "ANHYDRIT" + std::string(222, ' ') + std::string(15, ' '));
    EXPECT_EQ(out[34], std::string(15, ' '));
}

TEST_F(MineralInput, AMcoWithoutItsHeaderIsWrittenAfreshAfterTheMessage) {
    test::write_bytes(model / "Demo.mco", "Fluid Flow\r\nPor\r\n");
    const Mineral_Input in = Load_Mineral_Input();
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_TRUE(
        ui.of_kind("message")[0].text.starts_with("The Properties file of the current project is of a "
                                                  "wrong format."));
    EXPECT_EQ(lines("Demo.mco").size(), 35u);
    // The fresh file on disk has its 35 lines, but this input still has none of them in memory.
    EXPECT_TRUE(in.FileLines.empty());
    // Nothing can be saved over a file whose lines 1 to 15 were not read.
    EXPECT_FALSE(SaveMineralInput(in));
}

TEST_F(MineralInput, RefusalsAndAFailedWriteChangeNothing) {
    const std::string mco = mco_text({mineral_row("CALCITE", "1.")});
    test::write_bytes(model / "Demo.mco", mco);
    Mineral_Input in = Load_Mineral_Input();

    // The composition is defined cell by cell: No keeps everything.
    Data_Status(11, 11) = 2;
    ui.answer(MsgAnswer::No);
    EXPECT_FALSE(Save_Mineral_Input(in));
    EXPECT_EQ(ui.of_kind("message").back().title, "Overwrite data?");
    Data_Status(11, 11) = 0;

    // Eleven characters, one more than the field holds; column 3 of the grid is zone 3.
    in.UserData[0][3] = "12345678901";
    EXPECT_FALSE(Save_Mineral_Input(in));
    EXPECT_EQ(ui.messages().back(),
              "Zone 3 of mineral CALCITE: \"12345678901\" is too long; its field of the file "
              "takes 10 characters.");
    // A refusal comes before the question that would overwrite data.
    Data_Status(11, 11) = 2;
    // Emptied so that the whole list can be compared: one refusal and no overwrite question, even
    // though the cell-by-cell status would call for one.
    ui.calls.clear();
    EXPECT_FALSE(Save_Mineral_Input(in));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Zone 3 of mineral CALCITE: \"12345678901\" is too long; "
                                       "its field of the file takes 10 characters."});
    Data_Status(11, 11) = 0;
    // The content is valid again, so the failure that follows can come from the write alone.
    in.UserData[0][3] = "1";

    Data_Status(10, 11) = 0;
    std::filesystem::remove(model / "Demo.mco");
    // A directory under the file's name makes the write fail whatever rights the test runs with.
    std::filesystem::create_directory(model / "Demo.mco");
    EXPECT_FALSE(Save_Mineral_Input(in));
    // Both status cells must still be 0: a save that failed may not mark the composition as
    // defined.
    EXPECT_EQ(Data_Status(10, 11), 0);
    EXPECT_EQ(Data_Status(1, 2), 0);
    std::filesystem::remove(model / "Demo.mco");
    test::write_bytes(model / "Demo.mco", mco);
    EXPECT_EQ(bytes("Demo.mco"), mco);
}

// A zone content goes to the file only as a number the input writer takes: any other text is
// refused at OK with one message naming zone, mineral and text, and the file stays as it was.
TEST_F(MineralInput, AZoneContentThatIsNoNumberIsRefusedAtOk) {
    const std::string mco = mco_text({mineral_row("CALCITE", "1."), mineral_row("GYPSUM", "2.")});
    // One text typed into one cell. The row counts from 0, the zone is also the grid column, and
    // the reason matters only when the text is refused.
    struct Case {
        int row, zone;
        const char* typed;
        const char* written; // nullptr: refused
        const char* why = test::kNotANumber;
    };
    // Accepted texts are trimmed and get an upper-case exponent, and an empty one stays empty.
    // 1E308 still fits a double, whose limit is about 1.8E308, while 1E400 does not. Row 2 has no
    // mineral, so its message must name "row 3" instead.
    std::vector<Case> cases{
        {1, 1, "1.000,5", nullptr},
        {1, 2, "12,5", nullptr},
        {0, 2, "1.000.000", nullptr},
        {0, 3, "abc", nullptr},
        {0, 2, "1.5D-3", nullptr},
        {0, 2, "1.5e-3", "1.5E-3"},
        {0, 2, " 2.5E+02 ", "2.5E+02"},
        {0, 2, "", ""},
        {2, 4, "7,5", nullptr},
        {0, 2, "1E400", nullptr, test::kTooLargeForDouble},
        {0, 2, "1E308", "1E308"},
        {0, 2, test::kOverLongNumber, nullptr, "is too long; its field of the file takes 10 characters."}};
    for (const auto& t : test::kRefusedNumberTexts)
        cases.push_back({1, 5, t.text, nullptr, t.why});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // File and input are set up anew for each case, so an accepted text cannot show up in the
        // next one.
        test::write_bytes(model / "Demo.mco", mco);
        Mineral_Input in = Load_Mineral_Input();
        in.UserData[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.zone)] = c.typed;
        // Messages pile up over the loop, so each case is judged by how many it adds.
        const auto shown = ui.messages().size();
        if (!c.written) {
            EXPECT_FALSE(Save_Mineral_Input(in));
            ASSERT_EQ(ui.messages().size(), shown + 1);
            const std::string where = c.row == 2   ? "row 3"
                                      : c.row == 1 ? "mineral GYPSUM"
                                                   : "mineral CALCITE";
            EXPECT_EQ(ui.messages().back(),
                      test::refusal_of("Zone " + std::to_string(c.zone) + " of " + where, c.typed, c.why));
            EXPECT_EQ(bytes("Demo.mco"), mco);
            continue;
        }
        ASSERT_TRUE(Save_Mineral_Input(in));
        EXPECT_EQ(ui.messages().size(), shown);
        const auto out = lines("Demo.mco");
        // The accepted cases all use zone 2, which starts at offset 20. Padding and cutting to ten
        // characters gives the expected field, ten blanks for an empty text. The line below checks
        // that zone 1 beside it has not moved.
        EXPECT_EQ(out[15].substr(20, 10), (c.written + std::string(10, ' ')).substr(0, 10));
        EXPECT_EQ(out[15].substr(10, 10), "1.        ");
    }
}

TEST_F(MineralInput, LoadTakesTheRowsOfAnotherFileWithTheLookMinLine) {
    test::write_bytes(model / "Demo.mco", mco_text({}));
    Mineral_Input in = Load_Mineral_Input();
    test::write_bytes(model / "other.mco", mco_text({mineral_row("HALITE", "7.")}, "Other Flow"));
    // Sixteen lines are as many as the good file has, so the refusal must come from the missing
    // LOOK MIN line and not from the length.
    test::write_bytes(model / "bad.mco", crlf(std::vector<std::string>(16, "x")));
    EXPECT_FALSE(Load_Mineral_Rows(in, (model / "bad.mco").string()));
    EXPECT_EQ(ui.messages().back(), "File has a wrong format.");
    EXPECT_EQ(in.UserData[0][0], "");
    ASSERT_TRUE(Load_Mineral_Rows(in, (model / "other.mco").string())); // 16 lines: the rest empty
    EXPECT_EQ(in.UserData[0][0], "HALITE");
    EXPECT_EQ(in.UserData[0][1], "7.");
    EXPECT_EQ(in.UserData[19][0], "");
    // Only the mineral rows are taken over; the header stays that of the model's own file, not
    // "Other Flow".
    EXPECT_EQ(in.FileLines[0], "Fluid Flow");
}

} // namespace
} // namespace qx::chemistry
