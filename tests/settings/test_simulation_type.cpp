#include "settings/settings_fixture.h"

#include "settings/qt/simulation_type.h"
#include "settings/typ_settings.h"

namespace {

using namespace qx;
using namespace qx::settings;
using core::Data_Status;
using core::state;
using qx::test::read_bytes;
using qx::test::SettingsFixture;
using qx::test::write_bytes;

struct SimulationTypeTest : SettingsFixture {
    int open(const std::function<void(SimulationType&)>& act) {
        return show<SimulationType>([] { Show_SimulationType(); }, act);
    }
    void set_key(const std::string& key) {
        core::Typ_File t = core::Default_Typ_File();
        t.line(1) = key;
        write_typ(t);
    }
};

TEST_F(SimulationTypeTest, KeyAndCellsOfAChoice) {
    const struct {
        Simulation_Type_Choice c;
        bool feature;
        const char* key;
        int reactions, model, prescribed;
    } cases[] = {
        {{}, false, "-----", 0, 0, 0},
        {{true, true, false, false, 1, 3}, false, "FS---", 0, 0, 0},
        {{true, true, true, true, 2, 1, 0, 4, 0, 1, 2}, false, "FIUPC", 1, 1, 1},
        {{false, false, true, true, 2, 1, 0, 5}, false, "--5-C", 1, 0, 1},          // prescribed without flow
        {{true, false, false, true, 1, 1, 0, 1, 0, 2, 6}, false, "F---K", 2, 0, 0}, // kinetic model 5 -> 0
        {{true, false, false, true, 1, 1, 0, 1, 0, 2, 6}, true, "F---K", 2, 5, 0},
        {{true, false, false, true, 1, 1, 0, 1, 0, 1, 4}, false, "F---C", 1, 0, 0}, // CO2 model 3 -> 0
        {{true, false, false, true, 1, 1, 0, 1, 0, 1, 5}, false, "F---C", 1, 4, 0},
    };
    for (const auto& c : cases) {
        const Simulation_Type_Result r = Build_Simulation_Type(c.c, c.feature);
        EXPECT_EQ(r.KEY, c.key);
        EXPECT_EQ(r.reactions, c.reactions) << c.key;
        EXPECT_EQ(r.chemistry_model, c.model) << c.key;
        EXPECT_EQ(r.prescribed, c.prescribed) << c.key;
    }
    for (const char* key : {"--I--", "--Z--", "--S--", "--U--", "--5--"})
        EXPECT_TRUE(Only_Transport(key)) << key;
    for (const char* key : {"--I-C", "-----", "F-I--"})
        EXPECT_FALSE(Only_Transport(key)) << key;
}

TEST_F(SimulationTypeTest, DependencyRules) {
    // Each row: a change by the user, then what is enabled and selected.
    struct Row {
        const char* control;
        bool on;
        std::vector<std::pair<const char*, bool>> enabled;
    };
    const std::vector<Row> rows = {
        {"FluidFlowCheck", true, {{"FlowType_1", true}, {"FlowType_2", true}}},
        {"FluidFlowCheck", false, {{"FlowType_1", false}, {"FlowType_2", false}}},
        {"HeatCheck",
         true,
         {{"HeatAdvection_1", true}, {"HeatAdvection_4", true}, {"optPermafrost_1", true}}},
        {"HeatCheck", false, {{"HeatAdvection_1", false}, {"optPermafrost_0", false}}},
        {"TransportCheck", true, {{"TransportAdvection_3", true}, {"optBox_1", true}}},
        {"TransportCheck", false, {{"TransportAdvection_3", false}, {"optBox_0", false}}},
        {"ChemistryCheck",
         true,
         {{"ReactionType_1", true}, {"ReactionType_2", true}, {"optActivity_6", true}}},
        {"ReactionType_2",
         true,
         {{"optActivity_2", false},
          {"optActivity_5", false},
          {"optActivity_6", true},
          {"optActivity_1", true}}},
        {"ReactionType_1",
         true,
         {{"optActivity_2", true}, {"optActivity_5", true}, {"optActivity_6", false}}},
        {"optActivity_2", true, {{"ReactionType_1", true}, {"ReactionType_2", false}}},
        {"optActivity_3", true, {{"ReactionType_1", true}, {"ReactionType_2", true}}},
        {"optActivity_6", true, {{"ReactionType_1", false}, {"ReactionType_2", true}}},
        {"ChemistryCheck", false, {{"ReactionType_2", false}, {"optActivity_1", false}}},
    };
    open([&](SimulationType& d) {
        for (const Row& r : rows) {
            check(d, r.control, r.on);
            for (const auto& [name, on] : r.enabled)
                EXPECT_EQ(enabled(d, name), on) << r.control << " " << r.on << ": " << name;
        }
        EXPECT_TRUE(checked(d, "ReactionType_2")); // chosen by the kinetic model
        click(d, "SimulationTypeQuit");
    });
    // On a cylindrical grid the schemes stay disabled.
    Data_Status(2, 5) = 2;
    set_key("FSU--");
    open([&](SimulationType& d) {
        EXPECT_TRUE(checked(d, "HeatCheck"));
        EXPECT_FALSE(enabled(d, "HeatAdvection_1"));
        EXPECT_TRUE(enabled(d, "optPermafrost_1")); // loading enables permafrost on any grid
        EXPECT_TRUE(checked(d, "HeatAdvection_1")); // Il'in whatever the key said
        EXPECT_TRUE(checked(d, "TransportAdvection_1"));
        check(d, "HeatCheck", false);
        check(d, "HeatCheck", true);
        EXPECT_FALSE(enabled(d, "optPermafrost_1"));
        click(d, "SimulationTypeQuit");
    });
}

TEST_F(SimulationTypeTest, LoadAndSave) {
    // A new model loads with nothing checked and saves "-----".
    Data_Status(1, 2) = 0;
    EXPECT_EQ(open([&](SimulationType& d) {
                  for (const char* box : {"FluidFlowCheck", "HeatCheck", "TransportCheck", "ChemistryCheck"})
                      EXPECT_FALSE(checked(d, box)) << box;
                  EXPECT_FALSE(child<QWidget>(d, "Flow2")->isVisible()); // multiple porosity held back
                  EXPECT_FALSE(child<QWidget>(d, "optActivity_4")->isVisible());
                  EXPECT_FALSE(child<QWidget>(d, "HeatAdvection_2")->isVisible());
                  click(d, "SimulationTypeHelp");
                  click(d, "SimulationTypeSave");
              }),
              QDialog::Accepted);
    EXPECT_EQ(typ().line(1), "-----");
    EXPECT_EQ(Data_Status(10, 1), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);
    EXPECT_EQ(model_key("MENUSTATE", "MENU_10_1"), "2");
    EXPECT_EQ(help, std::vector<int>{28});

    // Flow and heat with Upwind, kinetic chemistry read back; lines 2 to 20 come back trimmed.
    core::Typ_File t = core::Default_Typ_File();
    t.line(1) = "FU--K";
    write_typ(t);
    std::string padded = read_bytes(typ_path());
    padded.replace(padded.find("1.0E-18"), 7, "  1.0E-18  ");
    write_bytes(typ_path(), padded);
    Data_Status(10, 13) = 1; // Debye-Hückel selects equilibrium
    std::string mco;
    for (int i = 1; i <= 40; ++i)
        mco += "L" + std::to_string(i) + "\r\n";
    write_bytes(dir / "model.mco", mco);
    write_bytes(dir / "mirtaldh.dat", "SOLUTION_MASTER_SPECIES\r\n");
    open([&](SimulationType& d) {
        EXPECT_TRUE(checked(d, "FluidFlowCheck"));
        EXPECT_TRUE(checked(d, "HeatAdvection_4"));
        EXPECT_FALSE(checked(d, "TransportCheck"));
        EXPECT_TRUE(checked(d, "ReactionType_1"));
        EXPECT_FALSE(enabled(d, "ReactionType_2"));
        check(d, "TransportCheck");
        check(d, "TransportAdvection_3");
        click(d, "SimulationTypeSave");
    });
    const core::Typ_File saved = typ();
    EXPECT_EQ(saved.line(1), "FUS-C");
    EXPECT_EQ(saved.line(13), "1.0E-18");
    EXPECT_EQ(state().KEY, "FUS-C");
    EXPECT_EQ(Data_Status(10, 5), 1);
    EXPECT_EQ(Data_Status(10, 6), 1);
    EXPECT_EQ(Data_Status(10, 7), 1);
    EXPECT_EQ(Data_Status(10, 8), 1);
    EXPECT_EQ(Data_Status(10, 13), 1);
    EXPECT_TRUE(enabled_items.at("mnuHeatWell"));
    // The Debye-Hückel model makes its mineral file from the property-zone file's head.
    const std::string dhm = bytes("model.dhm");
    EXPECT_EQ(dhm.substr(0, 10), "L1\r\nL2\r\nL3");
    EXPECT_EQ(dhm.substr(dhm.size() - 24), std::string(10, ' ') + "\r\n" + std::string(10, ' ') + "\r\n");
    EXPECT_EQ(dhm.size(), 9u * 4 + 6u * 5 + 20u * 12); // 15 lines, then 20 of ten blanks
}

// A run settings file written by another program, each value as typed: a line that holds a comma (a
// decimal comma) or begins with a double quote is one line as any other. OK without a change writes
// every line back byte for byte; OK after a change writes line 1 anew and every other line as read.
TEST_F(SimulationTypeTest, LinesWithACommaOrALeadingQuoteAreWrittenBackAsRead) {
    const std::vector<std::pair<int, std::string>> cases[] = {
        {{4, "2,5"}},
        {{3, "\"1.5\" # 0.2"}, {20, "\"998.0\""}},
        {{13, "1,0E-18"}, {17, "0,08"}, {19, "1,0E-10"}, {20, "998,5"}},
    };
    for (const auto& lines : cases) {
        SCOPED_TRACE(lines.front().second);
        core::Typ_File t = core::Default_Typ_File();
        for (const auto& [n, text] : lines)
            t.line(n) = text;
        const std::string held = core::Typ_File_Bytes(t);
        write_bytes(typ_path(), held);
        Data_Status(10, 1) = 0;
        open([&](SimulationType& d) { click(d, "SimulationTypeSave"); });
        EXPECT_EQ(bytes("model.typ"), held);
        EXPECT_EQ(Data_Status(10, 1), 2);

        open([&](SimulationType& d) {
            check(d, "FluidFlowCheck");
            click(d, "SimulationTypeSave");
        });
        t.line(1) = "F----";
        EXPECT_EQ(bytes("model.typ"), core::Typ_File_Bytes(t));
        Data_Status(10, 5) = 0;
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SimulationTypeTest, TransportAloneIsRefusedAndChangesNothing) {
    set_key("-----");
    Data_Status(1, 2) = 0;
    const std::string before = bytes("model.typ");
    open([&](SimulationType& d) {
        check(d, "TransportCheck");
        click(d, "SimulationTypeSave");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ui.messages().back(), "Only Transport is not possible");
        check(d, "ChemistryCheck"); // transport with reactions is accepted
        click(d, "SimulationTypeSave");
    });
    EXPECT_EQ(typ().line(1), "--I-C");
    // Refused: no cell, no mark, no file.
    set_key("-----");
    Data_Status(1, 2) = 0;
    Data_Status(10, 7) = 0;
    Data_Status(10, 1) = 0;
    open([&](SimulationType& d) {
        check(d, "TransportCheck");
        click(d, "SimulationTypeSave");
        click(d, "SimulationTypeQuit");
    });
    EXPECT_EQ(typ().line(1), "-----");
    EXPECT_EQ(Data_Status(10, 7), 0);
    EXPECT_EQ(Data_Status(10, 1), 0);
    EXPECT_EQ(Data_Status(1, 2), 0);
    (void)before;
}

TEST_F(SimulationTypeTest, APartialReadIsNeverWrittenBack) {
    // 19 lines count as read: line 20 becomes the default density.
    write_typ_lines(19);
    open([&](SimulationType& d) { click(d, "SimulationTypeSave"); });
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(typ().line(20), "998.0");

    // 10 lines: reported on loading, refused on OK.
    write_typ_lines(10);
    const std::string ten = bytes("model.typ");
    Data_Status(10, 1) = 0;
    open([&](SimulationType& d) {
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_NE(ui.messages()[0].find("62: Input past end of file"), std::string::npos);
        click(d, "SimulationTypeSave");
        EXPECT_EQ(ui.messages().back(), Typ_Incomplete_Text);
        click(d, "SimulationTypeQuit");
    });
    EXPECT_EQ(bytes("model.typ"), ten);
    EXPECT_EQ(Data_Status(10, 1), 0);

    // A missing file likewise.
    std::filesystem::remove(typ_path());
    open([&](SimulationType& d) { click(d, "SimulationTypeSave"); });
    EXPECT_FALSE(std::filesystem::exists(typ_path()));
}

TEST_F(SimulationTypeTest, AFailedWriteLeavesTheCells) {
    Data_Status(10, 5) = 0;
    open([&](SimulationType& d) {
        block_typ();
        check(d, "FluidFlowCheck");
        click(d, "SimulationTypeSave");
        EXPECT_TRUE(d.isVisible());
        click(d, "SimulationTypeQuit");
    });
    EXPECT_NE(ui.messages().back().find("function: SimulationTypeSave"), std::string::npos);
    EXPECT_EQ(Data_Status(10, 5), 0);
    EXPECT_EQ(Data_Status(10, 1), 0);
}

// A database file of the chemistry model that cannot be made or copied stops the OK, in the
// failure's own words: nothing of the settings is in place (".typ", the model file and the cells as
// they were) and the dialog stays open.
TEST_F(SimulationTypeTest, AFailedDatabaseCopyStopsTheOkWithNothingCommitted) {
    const struct {
        const char* name;
        const char* key;
        int model;                        // the stored chemistry model
        std::vector<const char*> program; // the files beside the program
        bool mco;                         // the property-zone file is there
        const char* said;                 // in the error or the message
    } rows[] = {
        {"no zone file for the mineral file", "F---C", 1, {"mirtaldh.dat"}, false, "model.mco"},
        {"no Debye-Hueckel database", "F---C", 1, {}, true, "mirtaldh.dat"},
        {"no kinetic components",
         "F---K",
         5,
         {"kinetik.dat", "pitz_coeff.dat"},
         true,
         "components.dat is not beside the program; see the README."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* f :
             {"model.mco", "model.dhm", "mirtaldh.dat", "components.dat", "kinetik.dat", "pitz_coeff.dat"})
            std::filesystem::remove(dir / f);
        for (const char* f : {"mirtaldh.dat", "components.dat", "kinetik.dat", "pitz_coeff.dat"})
            std::filesystem::remove(program / f);
        for (const char* f : row.program)
            write_bytes(program / f, f);
        if (row.mco) {
            std::string mco;
            for (int i = 1; i <= 20; ++i)
                mco += "L" + std::to_string(i) + "\r\n";
            write_bytes(dir / "model.mco", mco);
        }
        set_key(row.key);
        Data_Status(10, 13) = static_cast<std::int16_t>(row.model);
        Data_Status(10, 7) = Data_Status(10, 1) = Data_Status(1, 2) = 0;
        core::Write_Model_File();
        const std::string typ_before = bytes("model.typ"), model_before = bytes("model.qx1");
        ui.calls.clear();
        ui.answer(MsgAnswer::No); // the default Debye-Hueckel database, where it is asked for
        open([&](SimulationType& d) {
            check(d, "TransportCheck");
            click(d, "SimulationTypeSave");
            EXPECT_TRUE(d.isVisible());
            click(d, "SimulationTypeQuit");
        });
        std::string said;
        for (const auto& c : ui.calls)
            if (c.kind == "error" || c.kind == "message") said += c.text + "\n";
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        EXPECT_EQ(bytes("model.typ"), typ_before);
        EXPECT_EQ(bytes("model.qx1"), model_before);
        EXPECT_EQ(Data_Status(10, 7), 0);
        EXPECT_EQ(Data_Status(10, 13), row.model);
        EXPECT_EQ(Data_Status(10, 1), 0);
        EXPECT_EQ(Data_Status(1, 2), 0);
        ui.answers.clear();
    }
}

TEST_F(SimulationTypeTest, HiddenChoicesComeBack) {
    // A hidden scheme letter is written back; a stored kinetic model 5 calls the kinetic copies and saves 0.
    set_key("F5Z-K");
    Data_Status(10, 13) = 5;
    Data_Status(11, 7) = 2;
    for (const char* f : {"components.dat", "kinetik.dat", "pitz_coeff.dat"})
        write_bytes(program / f, f);
    open([&](SimulationType& d) {
        EXPECT_TRUE(checked(d, "optActivity_6"));
        EXPECT_TRUE(checked(d, "ReactionType_2"));
        EXPECT_TRUE(checked(d, "optBox_0"));
        click(d, "SimulationTypeSave");
    });
    EXPECT_EQ(typ().line(1), "F5Z-K");
    EXPECT_EQ(Data_Status(10, 13), 0);
    EXPECT_EQ(Data_Status(11, 7), 0);
    for (const char* f : {"components.dat", "kinetik.dat", "pitz_coeff.dat"})
        EXPECT_EQ(bytes(f), f);
}

} // namespace
