// The fluid's charge balance: the Pitzer pair in line 7 of ".flu" and the "charge" marks of ".dhf".
#include "chemistry/charge_balance.h"
#include "chemistry/chemistry_fixture.h"
#include "platform/text_file.h"

namespace qx::chemistry {
namespace {

using test::at;
using test::crlf;

// Writes small versions of the two files that the Pitzer tests read, both into the model
// directory. A test that wants a missing ".flu" simply does not call write_flu.
struct ChargeBalance : test::ChemistryFixture {
    void write_flu(const std::string& charge) {
        std::vector<std::string> lines(6, "Title");
        lines.push_back(at(at(charge, 15, "CA+2SO4-2"), 30, "pH"));
        for (int n = 8; n <= 13; ++n)
            lines.push_back("line " + std::to_string(n));
        test::write_bytes(model / "Demo.flu", crlf(lines));
    }
    // The species name starts at column 31 of each line and a blank name closes the list, so MG+2
    // behind it must not turn up among the cations.
    void write_pitzer_database() {
        std::vector<std::string> lines{"header"};
        for (const char* species : {"NA+", "CA+2", "CL-", "CO2", "SO4-2"})
            lines.push_back(at("x", 31, species));
        lines.push_back(at("x", 31, " "));
        lines.push_back(at("x", 31, "MG+2")); // after the end
        test::write_bytes(model / "phrqpitz.dat", crlf(lines));
    }
};

// Digits behind the plus stay with the cation: "CA+2SO4-2" gives "CA+2" and "SO4-2", while
// "K+SO4-2" is cut right after the plus because a letter follows. Without a plus the whole text is
// the anion and the cation stays empty.
TEST_F(ChargeBalance, PairsSplitAtTheirFirstPlus) {
    const struct {
        const char *pair, *cation, *anion;
    } cases[] = {{"NA+CL-", "NA+", "CL-"},
                 {"CA+2CL-", "CA+2", "CL-"},
                 {"CA+2SO4-2", "CA+2", "SO4-2"},
                 {"AL+3CL-", "AL+3", "CL-"},
                 {"K+SO4-2", "K+", "SO4-2"},
                 {"CL-", "", "CL-"}};
    for (const auto& c : cases) {
        std::string cation, anion;
        Split_Charge_Pair(c.pair, cation, anion);
        EXPECT_EQ(cation, c.cation) << c.pair;
        EXPECT_EQ(anion, c.anion) << c.pair;
    }
}

TEST_F(ChargeBalance, PitzerChoiceReadsFromLineSevenAndIonsFromTheDatabase) {
    write_pitzer_database();
    Charge_Frame f;
    Charge_Balance_Pitzer(f); // no ".flu"
    EXPECT_EQ(f.charge, "Imbalance");
    EXPECT_EQ(f.cations, (std::vector<std::string>{"NA+", "CA+2"}));
    // CO3-2 is expected at the place where the database lists CO2, which carries no charge itself.
    EXPECT_EQ(f.anions, (std::vector<std::string>{"CL-", "CO3-2", "SO4-2"}));

    // A stored pair reads as NEUTRAL with its two ions. The bare word NEUTRAL falls back to the
    // first cation and first anion of the database, and for the other words the frame holds "NA+"
    // and "Cl-" with the ion choice disabled.
    const struct {
        const char *field, *charge, *cation, *anion;
        bool enabled;
    } cases[] = {{"NA+CL-", "NEUTRAL", "NA+", "CL-", true},
                 {"CA+2CL-", "NEUTRAL", "CA+2", "CL-", true},
                 {"NEUTRAL", "NEUTRAL", "NA+", "CL-", true},
                 {"pH", "pH", "NA+", "Cl-", false},
                 {"Imbalance", "Imbalance", "NA+", "Cl-", false}};
    for (const auto& c : cases) {
        write_flu(c.field);
        // A new frame for each case, so that no ion or enabled flag left by the case before can
        // satisfy the checks.
        Charge_Frame g;
        Charge_Balance_Pitzer(g);
        EXPECT_EQ(g.charge, c.charge) << c.field;
        EXPECT_EQ(g.cation, c.cation) << c.field;
        EXPECT_EQ(g.anion, c.anion) << c.field;
        EXPECT_EQ(g.ions_enabled, c.enabled) << c.field;
    }
}

TEST_F(ChargeBalance, PitzerSaveRewritesOnlyTheFirstFieldOfLineSeven) {
    write_pitzer_database();
    write_flu("pH");
    const auto before = read_lines(bytes("Demo.flu"));
    Charge_Frame f;
    f.charge = "NEUTRAL";
    // The blanks around both ions have to be dropped before they are joined, otherwise the field
    // would not read "NA+CL-".
    f.cation = " NA+";
    f.anion = "CL- ";
    Save_Pitzer_Charge_Balance(f);
    const auto after = read_lines(bytes("Demo.flu"));
    ASSERT_EQ(after.size(), before.size());
    // The rewritten line is padded: "pH" at column 30 ends at column 31, and 43 blanks bring the
    // line to 74 characters. The fields of the second and third solution keep their text and
    // columns.
    EXPECT_EQ(after[6], at(at("NA+CL-", 15, "CA+2SO4-2"), 30, "pH") + std::string(43, ' '));
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i != 6) {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    EXPECT_TRUE(bytes("Demo.flu").ends_with("line 13\r\n"));
    Charge_Frame back;
    Charge_Balance_Pitzer(back);
    EXPECT_EQ(back.charge, "NEUTRAL");
    EXPECT_EQ(back.cation, "NA+");
    EXPECT_EQ(back.anion, "CL-");

    // A ".flu" of more than 100 lines is not rewritten.
    test::write_bytes(model / "Demo.flu", crlf(std::vector<std::string>(101, "x")));
    // 101 lines is the first length above the limit. The line count checked afterwards shows that
    // the throw comes before the file is cut short.
    EXPECT_THROW(Save_Pitzer_Charge_Balance(f), RuntimeError);
    EXPECT_EQ(read_lines(bytes("Demo.flu")).size(), 101u);
}

TEST_F(ChargeBalance, ChoicesThatCannotBeStoredAreRefused) {
    // A joined pair of 9 characters ("CA+2SO4-2") passes and one of 11 ("AL+3B(OH)4-") does not.
    // With `dh` set a cation alone is enough for NEUTRAL, and pH or Imbalance need no ion at all.
    const struct {
        const char *charge, *cation, *anion;
        bool dh, refused;
    } cases[] = {{"NEUTRAL", "CA+2", "SO4-2", false, false}, {"NEUTRAL", "AL+3", "B(OH)4-", false, true},
                 {"NEUTRAL", "", "CL-", false, true},        {"Balance", "NA+", "CL-", false, true},
                 {"pH", "", "", true, false},                {"NEUTRAL", "", "", true, true},
                 {"NEUTRAL", "Na", "", true, false},         {"Imbalance", "", "", false, false}};
    for (const auto& c : cases) {
        Charge_Frame f;
        f.charge = c.charge;
        f.cation = c.cation;
        f.anion = c.anion;
        // The check returns the message to show, so an empty text means that the choice is
        // accepted.
        EXPECT_EQ(!Check_Charge_Frame(f, c.dh).empty(), c.refused) << c.charge << " " << c.cation << c.anion;
    }
}

TEST_F(ChargeBalance, DebyeHueckelMarksGoOnTheMatchingLinesOfEverySolution) {
    // Two solutions, each with a pH and an Na line, show that marks are set in every block. The
    // Na2 line is there to catch a match on the beginning of the name.
    const std::vector<std::string> dhf{"TITLE Na water",  "SOLUTION 1 - 1,2,", "\tunits\tmmol/L", "\tpH\t7.0",
                                       "\tNa\t10",        "\tNa2\t1",          "END",            "TITLE two",
                                       "SOLUTION 2 - 1,", "\tpH\t6.5",         "\tNa\t5",        "END"};
    Charge_Frame f;
    f.charge = "pH";
    auto once = DH_Charge_Lines(dhf, f);
    EXPECT_EQ(DH_Charge_Lines(once, f), once); // saved twice: one mark per pH line
    EXPECT_EQ(once[3], "\tpH\t7.0\tcharge");
    EXPECT_EQ(once[9], "\tpH\t6.5\tcharge");
    f.charge = "NEUTRAL";
    f.cation = "Na";
    // Starts from the lines already marked at pH, so the old marks must be removed as the new ones
    // are set.
    const auto na = DH_Charge_Lines(once, f);
    EXPECT_EQ(na[3], "\tpH\t7.0");
    EXPECT_EQ(na[4], "\tNa\t10\tcharge");
    EXPECT_EQ(na[5], "\tNa2\t1"); // only the element field counts
    EXPECT_EQ(na[0], "TITLE Na water");
    EXPECT_EQ(na[10], "\tNa\t5\tcharge");
    f.charge = "Imbalance";
    // Imbalance has no line to mark; taking all marks away must give back the unmarked lines
    // exactly.
    EXPECT_EQ(DH_Charge_Lines(na, f), dhf);

    // Saved and read back by the same rule, with the elements of the charged master species.
    std::filesystem::copy_file(test::shipped_data() / "mirtaldh.dat", model / "mirtaldh.dat");
    test::write_bytes(model / "Demo.dhf", crlf(dhf));
    f.charge = "NEUTRAL";
    Save_DH_Charge_Balance(f);
    Charge_Frame back;
    Charge_Balance_DH(back);
    EXPECT_EQ(back.charge, "NEUTRAL");
    EXPECT_EQ(back.cation, "Na");
    EXPECT_TRUE(back.ions_enabled);
    EXPECT_EQ(std::count(back.cations.begin(), back.cations.end(), "H"), 0);
    // The Debye-Hueckel list offers elements, not ions, so Cl and S stand in `cations` as well; H
    // is left out.
    for (const char* e : {"Ca", "Na", "Cl", "S"})
        EXPECT_NE(std::find(back.cations.begin(), back.cations.end(), e), back.cations.end()) << e;
    f.charge = "pH";
    Save_DH_Charge_Balance(f);
    // Reads into the frame that still has its ions enabled from the NEUTRAL case, so the read
    // itself has to switch them off.
    Charge_Balance_DH(back);
    EXPECT_EQ(back.charge, "pH");
    EXPECT_FALSE(back.ions_enabled);
    std::filesystem::remove(model / "Demo.dhf");
    Charge_Frame none;
    Charge_Balance_DH(none);
    EXPECT_EQ(none.charge, "Imbalance");
}

} // namespace
} // namespace qx::chemistry
