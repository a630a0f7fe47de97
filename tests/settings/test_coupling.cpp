#include "settings/settings_fixture.h"

#include "common/typed_number_texts.h"

#include "core/services/settings_files.h"
#include "settings/qt/coupling.h"
#include "settings/typ_settings.h"

namespace {

using namespace qx;
using namespace qx::settings;
using core::Data_Status;
using qx::test::SettingsFixture;
using qx::test::write_bytes;

struct CouplingTest : SettingsFixture {
    void SetUp() override {
        SettingsFixture::SetUp();
        for (int j = 5; j <= 7; ++j)
            Data_Status(10, j) = 1;
        Data_Status(10, 8) = 1;
    }
    int open(const std::function<void(Coupling&)>& act) {
        return show<Coupling>([] { Show_Coupling(); }, act);
    }
    void set_lines(const std::string& l2, const std::string& l3 = "1.0") {
        core::Typ_File t = core::Default_Typ_File();
        t.line(2) = l2;
        t.line(3) = l3;
        write_typ(t);
    }
};

TEST_F(CouplingTest, CoefficientsOfLineTwo) {
    using A = std::array<std::string, 4>;
    const struct {
        const char* line;
        A values;
    } cases[] = {
        {"COUP # 800.0 # 1.8 # -0.0025 # 2400", {"800.0", "1.8", "-0.0025", "2400"}},
        {"C--- # 1 # 2 # 3 # ", {"1", "2", "3", ""}}, // an empty rock density stays empty
        {"----", {"800.0", "1.8", "-0.0025", "2400"}},
        {"----#", {"800.0", "1.8", "-0.0025", "2400"}},
        // Too few separators: each value whose separator is missing takes its default.
        {"COUP # 700 # 2.5", {"700", "2.5", "-0.0025", "2400"}},
        {"COUP # 700", {"700", "1.8", "-0.0025", "2400"}},
        {"COUP #  # 1.8 # 0 # 2400", {"", "1.8", "0", "2400"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Coupling_Coefficients(c.line), c.values) << c.line;
}

TEST_F(CouplingTest, FullCouplingLoadsAndSaves) {
    set_lines("COUP # 800.0 # 1.8 # -0.0025 # 2400", "0.50 # 0.3");
    Data_Status(1, 2) = 0;
    open([&](Coupling& d) {
        EXPECT_TRUE(checked(d, "CompleteCheck"));
        EXPECT_TRUE(enabled(d, "CompleteCheck"));
        for (const char* box :
             {"FlowHeatCheck", "FlowTransportCheck", "FlowChemistryCheck", "HeatConductivityCheck"}) {
            EXPECT_TRUE(checked(d, box)) << box;
            EXPECT_FALSE(enabled(d, box)) << box;
        }
        EXPECT_TRUE(checked(d, "optFracKozCar"));
        EXPECT_TRUE(enabled(d, "Exp1"));
        EXPECT_FALSE(enabled(d, "CritPor"));
        EXPECT_FALSE(enabled(d, "chkWater_1"));
        EXPECT_EQ(text(d, "Exp1"), "0.5");
        EXPECT_EQ(text(d, "CritPor"), "0.3");
        EXPECT_EQ(text(d, "txtPropVal_3"), "4.5E-10");
        // The law chosen under full coupling is saved with it.
        check(d, "CompleteCheck", false);
        check(d, "optBlakeKoz");
        check(d, "CompleteCheck");
        click(d, "Help");
        click(d, "CouplingSave");
    });
    const core::Typ_File t = typ();
    EXPECT_EQ(t.line(2), "COBP # 800.0 # 1.8 # -0.0025 # 2400");
    EXPECT_EQ(t.line(3), "0.5 # 0.3");
    EXPECT_EQ(core::Get_IZV_Data("koppx", "Compress"), "4.5E-10");
    EXPECT_NE(bytes("model.izv").find("Density=\t998.0"), std::string::npos);
    EXPECT_EQ(Data_Status(10, 2), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);
    EXPECT_EQ(help, std::vector<int>{29});

    // COBP opens with the four boxes checked and full coupling unchecked; saved again unchanged.
    open([&](Coupling& d) {
        EXPECT_FALSE(checked(d, "CompleteCheck"));
        EXPECT_TRUE(checked(d, "FlowChemistryCheck"));
        EXPECT_TRUE(checked(d, "optBlakeKoz"));
        click(d, "CouplingSave");
    });
    EXPECT_EQ(typ().line(2), "COBP # 800.0 # 1.8 # -0.0025 # 2400");
}

TEST_F(CouplingTest, SingleCouplingsFollowTheProcesses) {
    // Without reactions the law is off whatever line 2 says.
    set_lines("COUP # 1 # 0 # 3 #", "");
    Data_Status(10, 8) = 0;
    open([&](Coupling& d) {
        EXPECT_FALSE(checked(d, "CompleteCheck"));
        EXPECT_FALSE(enabled(d, "CompleteCheck"));
        EXPECT_TRUE(checked(d, "FlowHeatCheck"));
        EXPECT_FALSE(checked(d, "FlowChemistryCheck"));
        EXPECT_FALSE(enabled(d, "FlowChemistryCheck"));
        EXPECT_FALSE(enabled(d, "optFracKozCar"));
        EXPECT_EQ(text(d, "txtDensity"), "");
        EXPECT_EQ(text(d, "Exp1"), "0");
        EXPECT_EQ(text(d, "CritPor"), "0.0");
        EXPECT_TRUE(ui.messages().empty()); // no 300 degree warning while loading
        set_text(d, "txtA2", "1");          // A1 is 0: the first change warns once
        set_text(d, "txtA1", "2");
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.of_kind("message")[0].title, "Changing Default Value");
        click(d, "CouplingSave");
    });
    EXPECT_EQ(typ().line(2), "CO-P # 1 # 2 # 1 #");
    EXPECT_EQ(typ().line(3), "0 # 0.0");

    // A water flag is stored at the click, even after Quit.
    Data_Status(11, 2) = 0;
    open([&](Coupling& d) {
        check(d, "chkWater_2");
        EXPECT_TRUE(enabled(d, "txtPropVal_2"));
        click(d, "CouplingQuit");
    });
    EXPECT_EQ(Data_Status(11, 2), 1);
}

TEST_F(CouplingTest, TypedValuesAreCheckedAndCommasRefused) {
    set_lines("C--P # 800.0 # 1.8 # -0.0025 # 2400");
    const std::string before = bytes("model.typ");
    open([&](Coupling& d) {
        set_text(d, "txtA0", "8,5x");
        ASSERT_EQ(ui.messages().size(), 2u); // one message per character
        EXPECT_EQ(ui.messages()[0], "Wrong format. Value has to be a number.");
        click(d, "CouplingSave");
        EXPECT_EQ(ui.messages().back(), test::refusal_of("A0", "8,5x", test::kNotANumber));
        EXPECT_TRUE(d.isVisible());
        set_text(d, "txtA0", "800.0");
        // Every box refuses in one wording, naming its label: a comma, a thousands point, a leading
        // double quote, a word, a number beyond the double range. The law parameters are grey while
        // the reactions box is not ticked, the critical porosity also while its law is not selected:
        // their refusal says so.
        const std::string reactions = " Its box is grey while \"Flow & Chemical Reactions (Permeability - "
                                      "Porosity Coupling)\" is not ticked; tick \"Flow & Chemical Reactions "
                                      "(Permeability - Porosity Coupling)\" to change it.";
        const std::string reactions_and_law =
            " Its box is grey while \"Flow & Chemical Reactions (Permeability - Porosity Coupling)\" is not "
            "ticked and \"Deposition on spheres in rhombohedral packing\" is not selected; tick \"Flow & "
            "Chemical Reactions (Permeability - Porosity Coupling)\" and select \"Deposition on spheres in "
            "rhombohedral packing\" to change it.";
        const struct {
            const char* box;
            const char* field;
            std::string hint;
        } boxes[] = {{"txtA2", "A2", ""},
                     {"txtDensity", "Rock density [kg/m³]", ""},
                     {"Exp2", "f2 (porosity  1 - 10%)", reactions},
                     {"CritPor", "Critical porosity [-]", reactions_and_law}};
        for (const auto& [box, field, hint] : boxes) {
            EXPECT_EQ(enabled(d, box), hint.empty()) << box;
            const QString old = child<QLineEdit>(d, box)->text();
            for (const auto& c : test::kRefusedNumberTexts) {
                SCOPED_TRACE(std::string(box) + " " + c.text);
                child<QLineEdit>(d, box)->setText(QString::fromUtf8(c.text));
                click(d, "CouplingSave");
                EXPECT_EQ(ui.messages().back(), test::refusal_of(field, c.text, c.why) + hint);
                EXPECT_TRUE(d.isVisible());
            }
            child<QLineEdit>(d, box)->setText(QStringLiteral("\"2"));
            click(d, "CouplingSave");
            EXPECT_EQ(ui.messages().back(), test::refusal_of(field, "\"2", test::kNotANumber) + hint);
            child<QLineEdit>(d, box)->setText(old);
        }
        click(d, "CouplingQuit");
    });
    EXPECT_EQ(bytes("model.typ"), before);
    EXPECT_EQ(Data_Status(10, 2), 0);
    EXPECT_FALSE(test::error_trap_shown(ui));
}

// The rock density: typed as "2.650,5" it is told its format character by character and refused by
// OK in the one wording; held by the run settings file as no number ("2650 kg", written elsewhere),
// loading refuses it in that wording too. No error trap speaks and nothing is written.
TEST_F(CouplingTest, ARockDensityThatIsNoNumberIsRefusedWithoutAnErrorTrap) {
    set_lines("---P # 800.0 # 1.8 # -0.0025 # 2400");
    const std::string before = bytes("model.typ");
    open([&](Coupling& d) {
        ASSERT_TRUE(enabled(d, "txtDensity"));
        for (const char* typed : {"2", "2.", "2.6", "2.65", "2.650", "2.650,", "2.650,5"})
            set_text(d, "txtDensity", typed);
        EXPECT_EQ(ui.messages(), std::vector<std::string>(2, "Wrong format. Value has to be a number."));
        click(d, "CouplingSave");
        EXPECT_EQ(ui.messages().back(),
                  test::refusal_of("Rock density [kg/m³]", "2.650,5", test::kNotANumber));
        EXPECT_TRUE(d.isVisible());
        click(d, "CouplingQuit");
    });
    EXPECT_EQ(bytes("model.typ"), before);

    set_lines("---P # 800.0 # 1.8 # -0.0025 # 2650 kg");
    const std::string held = bytes("model.typ");
    ui.calls.clear();
    open([&](Coupling& d) {
        EXPECT_EQ(text(d, "txtDensity"), "2650 kg");
        ASSERT_FALSE(ui.messages().empty());
        EXPECT_EQ(ui.messages().back(),
                  test::refusal_of("Rock density [kg/m³]", "2650 kg", test::kNotANumber));
        click(d, "CouplingSave");
        EXPECT_EQ(ui.messages().back(),
                  test::refusal_of("Rock density [kg/m³]", "2650 kg", test::kNotANumber));
        click(d, "CouplingQuit");
    });
    EXPECT_EQ(bytes("model.typ"), held);
    EXPECT_FALSE(test::error_trap_shown(ui));
    if (std::filesystem::exists(dir / "error.log")) {
        EXPECT_EQ(bytes("error.log").find("Coupling"), std::string::npos);
    }
}

// The water properties reach the simulator's input as they stand: at OK an enabled box holding no
// number is refused naming its check box, and nothing is written; a number is written as typed and
// an empty box empty (the input writer then takes the default).
TEST_F(CouplingTest, WaterPropertiesAreCheckedAtOK) {
    const char* keys[] = {"", "Density", "Conduct", "Compress", "Capacity", "Viscosity"};
    const char* captions[] = {"",
                              "Density [kg /m³]",
                              "Thermal conductivity [W / (K m)]",
                              "Compressibility [1 / MPa]",
                              "Thermal capacity [J / (kg K)]",
                              "Viscosity [1 / Pa = kg / (s m)]"};
    const struct {
        const char* typed;
        const char* refused; // why; nullptr: written
    } cases[] = {{"999,7", test::kNotANumber},
                 {",5", test::kNotANumber},
                 {"1.000.5", test::kNotANumber},
                 {"1.000.000", test::kNotANumber},
                 {"O.3", test::kNotANumber},
                 {"1e400", test::kTooLargeForDouble},
                 {"1.5E-3", nullptr},
                 {"1.5e-3", nullptr},
                 {"", nullptr}};
    set_lines("C--- # 800.0 # 1.8 # -0.0025 # 2400");
    core::Save_IZV_Data("koppx", "Density", "\t998.0");
    for (int i = 1; i <= 5; ++i) {
        for (const auto& c : cases) {
            const std::string where = std::string(keys[i]) + " \"" + c.typed + "\"";
            for (int j = 1; j <= 5; ++j)
                Data_Status(11, j) = j == i ? 1 : 0;
            Data_Status(10, 2) = 0;
            ui.calls.clear();
            const std::string typ_before = bytes("model.typ"), izv_before = bytes("model.izv");
            const std::string box = "txtPropVal_" + std::to_string(i);
            open([&](Coupling& d) {
                EXPECT_TRUE(enabled(d, box)) << where;
                child<QLineEdit>(d, box)->setText(QString::fromUtf8(c.typed));
                click(d, "CouplingSave");
                if (c.refused) {
                    EXPECT_EQ(ui.messages(),
                              std::vector<std::string>{test::refusal_of(captions[i], c.typed, c.refused)})
                        << where;
                    EXPECT_FALSE(test::error_trap_shown(ui)) << where;
                    EXPECT_TRUE(d.isVisible()) << where;
                    click(d, "CouplingQuit");
                }
            });
            if (c.refused) {
                EXPECT_EQ(bytes("model.typ"), typ_before) << where;
                EXPECT_EQ(bytes("model.izv"), izv_before) << where;
                EXPECT_EQ(Data_Status(10, 2), 0) << where;
            } else {
                EXPECT_TRUE(ui.messages().empty()) << where;
                EXPECT_NE(bytes("model.izv").find(std::string(keys[i]) + "=\t" + c.typed + "\r\n"),
                          std::string::npos)
                    << where;
                EXPECT_EQ(Data_Status(10, 2), 2) << where;
            }
        }
    }
}

// OK writes all five water values, also one typed and left in a box that then went grey: such a value
// is refused too, naming its caption and saying how to change it; nothing is written and no error
// trap speaks. Unticking "Full coupling" gives the box back. A rock coefficient or a law parameter
// left in a box that went grey is refused alike. A box grey for several reasons names each, and each
// click that gives it back in order; those clicks, made as named, give it back.
TEST_F(CouplingTest, AWaterPropertyInABoxThatWentGreyIsCheckedAtOK) {
    const char* captions[] = {"",
                              "Density [kg /m³]",
                              "Thermal conductivity [W / (K m)]",
                              "Compressibility [1 / MPa]",
                              "Thermal capacity [J / (kg K)]",
                              "Viscosity [1 / Pa = kg / (s m)]"};
    const std::string full = "Its box is grey while \"Full coupling\" is ticked; untick \"Full coupling\" to "
                             "change it.";
    const auto not_ticked = [](const std::string& caption) {
        return "Its box is grey while \"" + caption + "\" is not ticked; tick \"" + caption +
               "\" to change it.";
    };
    const std::string reactions = "\"Flow & Chemical Reactions (Permeability - Porosity Coupling)\"";
    const std::string deposition = "\"Deposition on spheres in rhombohedral packing\"";
    const struct {
        std::string box, caption;
        std::vector<const char*> first; // clicked before the text is typed
        std::vector<const char*> grey;  // clicked after it, in order: they grey the box
        std::string hint;
        std::vector<const char*> back; // the clicks the hint names, in order: they give the box back
    } greyed[] = {
        {"txtPropVal_1", captions[1], {}, {"CompleteCheck"}, full, {"CompleteCheck"}},
        {"txtPropVal_2", captions[2], {}, {"CompleteCheck"}, full, {"CompleteCheck"}},
        {"txtPropVal_3", captions[3], {}, {"CompleteCheck"}, full, {"CompleteCheck"}},
        {"txtPropVal_4", captions[4], {}, {"CompleteCheck"}, full, {"CompleteCheck"}},
        {"txtPropVal_5", captions[5], {}, {"CompleteCheck"}, full, {"CompleteCheck"}},
        {"txtA1",
         "A1",
         {},
         {"HeatConductivityCheck"},
         not_ticked("Rock Thermal Properties = f (temperature)"),
         {"HeatConductivityCheck"}},
        {"Exp1",
         "f1 (porosity  0 - 1%)",
         {},
         {"FlowChemistryCheck"},
         not_ticked("Flow & Chemical Reactions (Permeability - Porosity Coupling)"),
         {"FlowChemistryCheck"}},
        // Grey for two or three reasons at once: each is named, and so is each click that gives the
        // box back, in the order it is made.
        {"txtPropVal_2",
         captions[2],
         {},
         {"chkWater_2", "CompleteCheck"},
         "Its box is grey while \"Full coupling\" is ticked and \"Thermal conductivity [W / (K m)]\" is not "
         "ticked; untick \"Full coupling\" and tick \"Thermal conductivity [W / (K m)]\" to change it.",
         {"CompleteCheck", "chkWater_2"}},
        // Unticking "Full coupling" while "Flow & Heat Transport" is not ticked leaves the text of a
        // ticked box grey, and ticking "Flow & Heat Transport" then changes nothing.
        {"txtPropVal_3",
         captions[3],
         {},
         {"FlowHeatCheck", "CompleteCheck"},
         "Its box is grey while \"Full coupling\" is ticked and \"Flow & Heat Transport\" is not ticked; "
         "untick \"Full coupling\" and click \"Compressibility [1 / MPa]\" twice to change it.",
         {"CompleteCheck", "chkWater_3", "chkWater_3"}},
        {"txtPropVal_4",
         captions[4],
         {},
         {"FlowHeatCheck", "CompleteCheck", "CompleteCheck", "FlowHeatCheck"},
         "Its box is grey since \"Full coupling\" was unticked while \"Flow & Heat Transport\" was not "
         "ticked; click \"Thermal capacity [J / (kg K)]\" twice to change it.",
         {"chkWater_4", "chkWater_4"}},
        {"Exp2",
         "f2 (porosity  1 - 10%)",
         {},
         {"optBlakeKoz", "FlowChemistryCheck", "CompleteCheck"},
         "Its box is grey while \"Full coupling\" is ticked and " + reactions +
             " is not ticked; untick \"Full coupling\" and tick " + reactions + " to change it.",
         {"CompleteCheck", "FlowChemistryCheck"}},
        {"CritPor",
         "Critical porosity [-]",
         {"optDepRhombSpheres"},
         {"optFracKozCar", "FlowChemistryCheck"},
         "Its box is grey while " + reactions + " is not ticked and " + deposition +
             " is not selected; tick " + reactions + " and select " + deposition + " to change it.",
         {"FlowChemistryCheck", "optDepRhombSpheres"}},
        {"CritPor",
         "Critical porosity [-]",
         {"optDepRhombSpheres"},
         {"optFracKozCar", "FlowChemistryCheck", "CompleteCheck"},
         "Its box is grey while \"Full coupling\" is ticked, " + reactions + " is not ticked and " +
             deposition + " is not selected; untick \"Full coupling\", tick " + reactions + " and select " +
             deposition + " to change it.",
         {"CompleteCheck", "FlowChemistryCheck", "optDepRhombSpheres"}},
    };
    // A click as the user makes it: on an enabled control.
    const auto click_enabled = [&](Coupling& d, const char* control) {
        EXPECT_TRUE(enabled(d, control)) << control;
        click(d, control);
    };
    const std::pair<const char*, const char*> typed[] = {{"2.650,5", test::kNotANumber},
                                                         {"1e400", test::kTooLargeForDouble}};
    // Flow and heat, the fractal law and the thermal coefficients on: every box of the table enabled.
    set_lines("C-UP # 800.0 # 1.8 # -0.0025 # 2400");
    core::Save_IZV_Data("koppx", "Density", "\t998.0");
    for (int j = 1; j <= 5; ++j)
        Data_Status(11, j) = 1;
    Data_Status(10, 2) = 0;
    const std::string typ_before = bytes("model.typ"), izv_before = bytes("model.izv"), log = error_log();
    for (const auto& g : greyed)
        for (const auto& [text, why] : typed) {
            SCOPED_TRACE(g.box + " " + text + " after " + std::to_string(g.grey.size()) + " clicks");
            ui.calls.clear();
            open([&](Coupling& d) {
                for (const char* c : g.first)
                    click_enabled(d, c);
                ASSERT_TRUE(enabled(d, g.box));
                set_text(d, g.box, text);
                for (const char* c : g.grey)
                    click_enabled(d, c);
                EXPECT_FALSE(enabled(d, g.box));
                // The rock coefficients and the exponents check each character as it is typed.
                const std::size_t shown = ui.messages().size();
                click(d, "CouplingSave");
                ASSERT_EQ(ui.messages().size(), shown + 1);
                EXPECT_EQ(ui.messages().back(), test::refusal_of(g.caption, text, why) + " " + g.hint);
                EXPECT_TRUE(d.isVisible());
                // The clicks named give the box back, and it takes a number again.
                for (const char* c : g.back)
                    click_enabled(d, c);
                EXPECT_TRUE(enabled(d, g.box));
                set_text(d, g.box, "1.5");
                click(d, "CouplingQuit");
            });
            EXPECT_FALSE(test::error_trap_shown(ui));
            EXPECT_EQ(bytes("model.typ"), typ_before);
            EXPECT_EQ(bytes("model.izv"), izv_before);
            EXPECT_EQ(error_log(), log);
            EXPECT_EQ(Data_Status(10, 2), 0);
        }

    // A box grey because its own check box is not ticked says so; one left grey by "Full coupling"
    // unticked while "Flow & Heat Transport" was not ticked says that its own box, clicked twice,
    // gives it back.
    ui.calls.clear();
    Data_Status(11, 1) = 0;
    open([&](Coupling& d) {
        EXPECT_FALSE(enabled(d, "txtPropVal_1"));
        set_text(d, "txtPropVal_1", "999,7");
        click(d, "CouplingSave");
        EXPECT_EQ(ui.messages().back(), test::refusal_of(captions[1], "999,7", test::kNotANumber) +
                                            " Its box is grey while \"Density [kg /m³]\" is not ticked; "
                                            "tick \"Density [kg /m³]\" to change it.");
        click(d, "CouplingQuit");
    });
    Data_Status(11, 1) = 1;
    set_lines("---- # 800.0 # 1.8 # -0.0025 # 2400");
    const std::string typ_dashes = bytes("model.typ");
    open([&](Coupling& d) {
        set_text(d, "txtPropVal_1", "1e400");
        check(d, "CompleteCheck");
        check(d, "CompleteCheck", false);
        EXPECT_FALSE(enabled(d, "txtPropVal_1"));
        click(d, "CouplingSave");
        EXPECT_EQ(ui.messages().back(),
                  test::refusal_of(captions[1], "1e400", test::kTooLargeForDouble) +
                      " Its box is grey since \"Full coupling\" was unticked while \"Flow & Heat Transport\" "
                      "was not ticked; click \"Density [kg /m³]\" twice to change it.");
        click(d, "CouplingQuit");
    });
    EXPECT_FALSE(test::error_trap_shown(ui));
    EXPECT_EQ(bytes("model.typ"), typ_dashes);
    EXPECT_EQ(bytes("model.izv"), izv_before);
    EXPECT_EQ(error_log(), log);
    EXPECT_EQ(Data_Status(10, 2), 0);

    // The text typed before the box went grey is written once it is a number.
    open([&](Coupling& d) {
        set_text(d, "txtPropVal_1", "999.7");
        check(d, "CompleteCheck");
        click(d, "CouplingSave");
    });
    EXPECT_EQ(core::Get_IZV_Data("koppx", "Density"), "999.7");
    EXPECT_EQ(Data_Status(10, 2), 2);
}

// A run settings file written by another program, each value as typed: a line that holds a comma (a
// decimal comma) or begins with a double quote is shown in its box as it stands. OK with that box left
// as it was writes every line back byte for byte, a grey box's line included; a change of another box
// writes that change and every other line as read; the box changed is refused naming its field, and
// nothing is written.
TEST_F(CouplingTest, ALineTheLayoutCannotHoldIsShownAsItStandsAndKeptUntilChanged) {
    const std::string reactions = " Its box is grey while \"Flow & Chemical Reactions (Permeability - "
                                  "Porosity Coupling)\" is not ticked; tick \"Flow & Chemical Reactions "
                                  "(Permeability - Porosity Coupling)\" to change it.";
    const std::string fractal = "C-UP # 800.0 # 1.8 # -0.0025 # 2400"; // every box but CritPor enabled
    const struct {
        std::vector<std::pair<int, std::string>> lines; // of the file, beside lines 3, 17 and 20 (below)
        const char *box, *shown, *field;
        std::string hint;                                 // the refusal's hint: the box is grey
        const char *other, *other_text;                   // another box changed
        std::vector<std::pair<int, std::string>> written; // the lines that change then
    } cases[] = {
        {{{2, fractal}, {4, "2,5"}}, "Exp2", "2,5", "f2 (porosity  1 - 10%)", "", "Exp3", "12", {{5, "12"}}},
        {{{2, fractal}, {5, "\"10.0\""}},
         "Exp3",
         "\"10.0\"",
         "f3 (porosity 10  - 100%)",
         "",
         "Exp2",
         "3",
         {{4, "3"}}},
        // Line 3 shows its exponent as it stands, not the number it begins with; the critical porosity
        // is grey. Left as they were, the two go back as the line was read ("2,5", not "2,5 # 0.0").
        {{{2, fractal}, {3, "2,5"}},
         "Exp1",
         "2,5",
         "f1 (porosity  0 - 1%)",
         "",
         "Exp2",
         "3",
         {{4, "3"}}},
        {{{2, fractal}, {3, "\"1.5\" # 0.2"}},
         "Exp1",
         "\"1.5\"",
         "f1 (porosity  0 - 1%)",
         "",
         "txtDensity",
         "2500",
         {{2, "C-UP # 800.0 # 1.8 # -0.0025 # 2500"}}},
        // A coefficient: left as it was, line 2 goes back as read (its missing values not filled in);
        // written anew with another's change, the comma as read.
        {{{2, "C-UP # 800,5 # 1.8"}},
         "txtA0",
         "800,5",
         "A0",
         "",
         "txtA2",
         "-0.003",
         {{2, "C-UP # 800,5 # 1.8 # -0.003 # 2400"}}},
        // Without the reactions the exponents are grey.
        {{{2, "C--P # 800.0 # 1.8 # -0.0025 # 2400"}, {4, "2,5"}},
         "Exp2",
         "2,5",
         "f2 (porosity  1 - 10%)",
         reactions,
         "txtA2",
         "-0.003",
         {{2, "C--P # 800.0 # 1.8 # -0.003 # 2400"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.shown);
        core::Typ_File t = core::Default_Typ_File();
        t.line(3) = "1.5 # 0.0"; // as the dialog writes it
        t.line(17) = "0,08";
        t.line(20) = "\"998,5\"";
        for (const auto& [n, text] : c.lines)
            t.line(n) = text;
        const std::string held = core::Typ_File_Bytes(t);

        // Shown as it stands; OK leaves every line as read.
        write_bytes(typ_path(), held);
        Data_Status(10, 2) = 0;
        open([&](Coupling& d) {
            EXPECT_EQ(text(d, c.box), c.shown);
            EXPECT_EQ(enabled(d, c.box), c.hint.empty());
            const std::size_t shown = ui.messages().size();
            click(d, "CouplingSave");
            EXPECT_EQ(ui.messages().size(), shown);
        });
        EXPECT_EQ(bytes("model.typ"), held);
        EXPECT_EQ(Data_Status(10, 2), 2);

        // Another box changed: its line is written, every other line as read.
        open([&](Coupling& d) {
            set_text(d, c.other, c.other_text);
            click(d, "CouplingSave");
        });
        core::Typ_File changed = t;
        for (const auto& [n, text] : c.written)
            changed.line(n) = text;
        EXPECT_EQ(bytes("model.typ"), core::Typ_File_Bytes(changed));

        // The box itself changed, to a text with a comma: refused, nothing written.
        write_bytes(typ_path(), held);
        Data_Status(10, 2) = 0;
        open([&](Coupling& d) {
            set_text(d, c.box, "3,5");
            click(d, "CouplingSave");
            EXPECT_EQ(ui.messages().back(), test::refusal_of(c.field, "3,5", test::kNotANumber) + c.hint);
            EXPECT_TRUE(d.isVisible());
            click(d, "CouplingQuit");
        });
        EXPECT_EQ(bytes("model.typ"), held);
        EXPECT_EQ(Data_Status(10, 2), 0);
    }
    EXPECT_FALSE(test::error_trap_shown(ui));
}

TEST_F(CouplingTest, PartialReadsAndFailedWrites) {
    // 19 lines: read without a message, saved with line 20 "998.0".
    write_typ_lines(19);
    open([&](Coupling& d) { click(d, "CouplingSave"); });
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(typ().line(20), "998.0");
    EXPECT_EQ(typ().line(2), "---- # 800.0 # 1.8 # -0.0025 # 2400");

    // 12 lines: reported, then refused.
    write_typ_lines(12);
    const std::string twelve = bytes("model.typ");
    Data_Status(10, 2) = 0;
    open([&](Coupling& d) {
        EXPECT_EQ(ui.messages().size(), 1u);
        click(d, "CouplingSave");
        EXPECT_EQ(ui.messages().back(), Typ_Incomplete_Text);
        click(d, "CouplingQuit");
    });
    EXPECT_EQ(bytes("model.typ"), twelve);
    EXPECT_EQ(Data_Status(10, 2), 0);

    // A run settings file that cannot be written: reported, no cell set.
    write_typ(core::Default_Typ_File());
    open([&](Coupling& d) {
        block_typ();
        click(d, "CouplingSave");
        EXPECT_NE(ui.messages().back().find("function: CouplingSave"), std::string::npos);
        click(d, "CouplingQuit");
    });
    EXPECT_EQ(Data_Status(10, 2), 0);
}

TEST_F(CouplingTest, AnOptionFileThatCannotBeWrittenLeavesTheCellsAndTheRunSettings) {
    std::filesystem::create_directories(dir / "model.izv" / "inside");
    const std::string typ = bytes("model.typ");
    open([&](Coupling& d) {
        click(d, "CouplingSave");
        // The save's own report, naming the file that failed with the error's text.
        const std::string shown = ui.messages().back();
        EXPECT_NE(shown.find("function: CouplingSave"), std::string::npos);
        EXPECT_NE(shown.find("Path/File access error: " + (dir / "model.izv").string()), std::string::npos);
        click(d, "CouplingQuit");
    });
    EXPECT_EQ(Data_Status(10, 2), 0);
    EXPECT_EQ(bytes("model.typ"), typ);
}

} // namespace
