/*
 * Tests how the writer turns the input files of a model into the chemistry sections of the keyword
 * file. The fixture builds small Pitzer, Debye-Hückel and kinetic models on disk, and the tests
 * then alter single files or Data_Status entries. The writer runs as a whole through
 * CreateTervanNml or VerticalTervanNml, or in single steps into a text file of the test's own. The
 * result is read back and compared section by section, while the collected errors, the dialog
 * calls and state().Input_Error (0 after success, -1 after a fault) tell how the run ended.
 * Settings live in shared state and later calls overwrite earlier files, so a model builder must
 * run before the changes made to its model.
 */
#include "writer/chemistry_arrays.h"
#include "writer/chemistry_components.h"
#include "writer/chemistry_control.h"
#include "writer/keyword_file.h"
#include "writer/solubility_files.h"

#include "core/formats/dhf_file.h"

#include "platform/process.h"
#include "platform/runtime_error.h"
#include "writer_fixture.h"

#include <algorithm>
#include <functional>

using namespace qx;
using namespace qx::core;
using namespace qx::writer;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

// Text placed at 1-based columns of a line.
struct Line {
    std::string s;
    // Pads the line with blanks up to the end of the text, then overwrites in place, so columns
    // may be filled in any order and a later text replaces an earlier one where they overlap. The
    // column must be at least 1, since column - 1 is unsigned. Returning the line lets the calls
    // be chained.
    Line& at(std::size_t column, const std::string& text) {
        if (s.size() < column - 1 + text.size()) s.resize(column - 1 + text.size(), ' ');
        s.replace(column - 1, text.size(), text);
        return *this;
    }
};

// First column of fluid s in the header lines of the fluid file. The first field is one column
// shorter than the others: fluids 1, 2, 3 start at columns 1, 15, 30.
std::size_t fluid_column(int s) {
    return s == 1 ? 1 : static_cast<std::size_t>(15 * (s - 1));
}

// Adds to the writer fixture a second temporary folder that serves as the program folder, where
// the Pitzer database and the solubility file are looked up. Model files go to the model folder of
// the base fixture.
struct Chemistry : test::WriterFixture {
    test::TempDir program;

    void SetUp() override {
        WriterFixture::SetUp();
        // The folder setting outlives the fixture object, so TearDown empties it again; otherwise
        // a later test would be pointed at a folder that no longer belongs to it.
        set_program_folder(program.path());
        Set_Stand_In_Reports(false);
    }
    void TearDown() override {
        set_program_folder({});
        WriterFixture::TearDown();
    }

    void database() {
        // The numbers in the mineral rows are element numbers of the first block paired with
        // coefficients: ANHYDRIT is element 6 (CA) and 7 (S), once each. The order of the minerals
        // matters as well, because IZV names a mineral by its position: ANHYDRIT 1, CALCITE 2,
        // HALITE 3.
        write_bytes(program / "PHRQPITZ.DAT", "ELEMENTS\r\n"
                                              "NA        4    22.9898       Na+\r\n"
                                              "CL        5    35.453        Cl-\r\n"
                                              "CA        6    40.08         Ca+2\r\n"
                                              "S         7    96.06         SO4-2\r\n"
                                              "C         8    12.011        CO3-2\r\n"
                                              "\r\n"
                                              "LOOK MIN\r\n"
                                              "ANHYDRIT -4.36\r\n"
                                              "   6    1.0       7    1.0\r\n"
                                              "CALCITE  1.849\r\n"
                                              "   6    1.0       8    1.0\r\n"
                                              "HALITE   1.570\r\n"
                                              "   4    1.0       5    1.0\r\n"
                                              "\r\n"
                                              "END\r\n");
    }
    // ".flu" of three fluids: unit, temperature, hydrogen ion, density; element rows
    // {name, number, weight, concentrations}.
    void fluid(const std::vector<std::string>& units, const std::string& charge,
               const std::vector<std::vector<std::string>>& rows) {
        std::string text;
        for (int i = 1; i <= 6; ++i)
            text += "Fluid title\r\n";
        Line l7, l8, l9, l10, l11, l12;
        l7.at(1, charge);
        // The hydrogen ion line has its own wider fields, so fluid_column does not apply to it.
        const std::size_t ph_column[] = {1, 25, 50, 75, 100, 125};
        for (int s = 1; s <= 6; ++s) {
            // The header is filled for six fluids whatever the test passes; fluids without a unit
            // of their own get mmol/L.
            l8.at(fluid_column(s),
                  s <= static_cast<int>(units.size()) ? units[static_cast<std::size_t>(s - 1)] : "mmol/L");
            // Each fluid has its own temperature, 11. for fluid 1 and 12. for fluid 2, so that a
            // TEMP array taken from the fluids shows which fluid a cell got.
            l9.at(fluid_column(s), std::to_string(10 + s) + ".");
            l10.at(ph_column[s - 1], "1.E-04");
            l11.at(fluid_column(s), "4.");
            // Fluid 2 alone has a density other than 1, so a conversion that uses the density
            // shows up in its values.
            l12.at(fluid_column(s), s == 2 ? "2." : "1.");
        }
        for (const Line* l : {&l7, &l8, &l9, &l10, &l11, &l12})
            text += l->s + "\r\n";
        text += "ELEMENTS\r\n";
        for (const auto& r : rows) {
            Line row;
            row.at(1, r[0]).at(6, r[1]).at(10, r[2]);
            // Concentrations start at index 3 of the row, which is fluid 1, at column 25; fluid 2
            // follows at column 40. A row may hold fewer than six, and the fields of the remaining
            // fluids then stay blank.
            for (std::size_t s = 3; s < r.size(); ++s)
                row.at(15 * (s - 2) + 10, r[s]);
            text += row.s + "\r\n";
        }
        write_bytes(file(".flu"), text);
    }
    void betac(const std::string& entries) { write_bytes(file(".izv"), "[Pitzer_BetaC]\r\n" + entries); }
    // Mineral rows of ".mco" (or the family's mineral file; after its 15 lines): name, zone contents,
    // active, SIEQ, VMOL, kinetic, AO, RATE, EACT, and zone 2's content when it differs.
    void minerals(const std::vector<std::vector<std::string>>& rows, const std::string& extension = ".mco") {
        Mco_File mco = Fresh_Mco_File(15);
        for (std::size_t m = 0; m < rows.size(); ++m) {
            // A row needs at least nine entries, because r[8] is read without a check; empty
            // strings leave blank fields. The tenth entry is optional.
            const auto& r = rows[m];
            Line row;
            row.at(1, r[0]);
            // Zone 2 takes the content of zone 1 unless a tenth entry is given.
            row.at(11, r[1]).at(21, r.size() > 9 ? r[9] : r[1]);
            row.at(161, r[2]).at(171, r[3]).at(181, r[4]).at(191, r[5]).at(201, r[6]).at(211, r[7]).at(231,
                                                                                                       r[8]);
            mco.line(static_cast<int>(16 + m)) = row.s;
        }
        Write_Mco_File(file(extension).string(), mco);
    }
    void pitzer_model() {
        // Comes first because the calls and settings below build on the flow model and replace
        // parts of it.
        complete_flow_model();
        database();
        Data_Status(10, 8) = 1;
        // Selects the chemistry family: 2 here for Pitzer, 1 in the Debye-Hückel builder and 5 in
        // the kinetic one.
        Data_Status(10, 13) = 2;
        // The units differ on purpose. Fluid 1 is already in mmol/L and its 1.5 is written as it
        // stands, while fluid 2 must be converted: 45.9796 mg/L / 22.9898 = 2 mmol/L.
        fluid({"mmol/L", "mg/L"}, "NA+CL-",
              {{"NA", "4", "22.9898", "1.5", "45.9796"}, {"CL", "5", "35.453", "1.5", "0."}});
        betac("NA=x\t0.5\r\nCL=x\t1E-05\r\n");
        // The inactive CALCITE stands between two active minerals, so numbering by active minerals
        // and numbering by rows give different results: ANHYDRIT is the second active mineral but
        // the third row.
        minerals({{"HALITE  ", "2.5", "-1", "0.1", "27.0", " 0", "", "", ""},
                  {"CALCITE ", "9.", " 0", "0.", "0.", " 0", "", "", ""},
                  {"ANHYDRIT", "1E-05", "-1", "-0.2", "46.", "-1", "1.5", "2.E-10", "40000."}});
        dataset(".fds", {1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2});
        Data_Status(10, 11) = 2; // minerals by property zones
    }
    // Reactions alone (no flow, heat or transport): TEMP comes from the fluids.
    void reactions_alone(int reaction, char key) {
        // With this entry at 0 the temperatures are taken from the fluids. The method also
        // replaces the fluid and mineral zone datasets, so it must follow the builder whose files
        // it is to override.
        Data_Status(10, 5) = 0;
        Data_Status(10, 8) = reaction;
        Typ_File typ = Default_Typ_File();
        // The fifth character carries the kind of reaction; the callers pair C with reaction 1 and
        // K with reaction 2.
        typ.line(1) = std::string("F---") + key;
        Write_Typ_File(file(".typ").string(), typ);
        dataset(".fds", {1, 1, 2, 2, 2, 2, 1, 1, 1, 2, 2, 2});
        dataset(".mds", {1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1, 1});
        Data_Status(10, 11) = 2; // minerals by property zones
    }
    // Debye-Hückel equilibrium model: a small database in the model folder, two solutions in
    // mmol/L (the first balanced on Cl), Anhydrite active and Halite inactive in ".dhm".
    void debye_hueckel_model() {
        complete_flow_model();
        // Must precede the files written below only in the sense that it sets reaction and zones;
        // the family entry that follows is not touched by it.
        reactions_alone(1, 'C');
        Data_Status(10, 13) = 1;
        write_bytes(dir / "mirtaldh.dat", "SOLUTION_MASTER_SPECIES\r\n"
                                          "H        H+        -1.0     H             1.008\r\n"
                                          "E        e-         0.0     0.0           0.0\r\n"
                                          "O        H2O        0.0     O             16.00\r\n"
                                          "Ca       Ca+2       0.0     Ca            40.078\r\n"
                                          "Na       Na+        0.0     Na            22.990\r\n"
                                          "Cl       Cl-        0.0     Cl            35.45\r\n"
                                          "S        SO4-2      0.0     SO4           32.06\r\n"
                                          "\r\n"
                                          "PHASES\r\n"
                                          "Anhydrite\r\n"
                                          "    CaSO4 = Ca+2 + SO4-2\r\n"
                                          "    log_k -4.36\r\n"
                                          "Halite\r\n"
                                          "    NaCl = Na+ + Cl-\r\n"
                                          "    log_k 1.570\r\n"
                                          "END\r\n");
        auto solution = [](const char* title, const char* pH, const char* temp, std::vector<int> positions,
                           std::vector<Dhf_Element> elements) {
            Dhf_Solution_Out s;
            s.title = title;
            s.units = "mmol/L";
            s.pH = pH;
            s.pe = "4";
            s.density = "1";
            s.temperature = temp;
            s.positions = std::move(positions);
            s.elements = std::move(elements);
            return s;
        };
        // The positions count the species rows of the database from 0 and run parallel to the
        // elements: H, E and O take 0 to 2, so Ca is 3, Na 4, Cl 5 and S 6. A change to the order
        // of the rows above has to be carried over to these lists.
        Write_Dhf_File(
            file(".dhf").string(),
            {solution("Formation", "7.2", "25", {3, 5}, {{"Ca", "2"}, {"Cl", "4", true}}),
             solution("Injected", "6.5", "60", {4, 5, 6}, {{"Na", "10"}, {"Cl", "10"}, {"S", "0.5"}})});
        // Written directly because this family reads its BetaC values from a section of another
        // name than the one betac() writes.
        write_bytes(file(".izv"), "[DH_BetaC]\r\nCa=x\t0.1\r\nCl=x\t0.2\r\nNa=x\t0.3\r\nS=x\t1E-05\r\n");
        // Anhydrite has the content 1.5 in zone 1 and 0 in zone 2, so its array depends on the
        // zone dataset that reactions_alone wrote.
        minerals({{"Anhydrite", "1.5", "-1", "-0.3", "46.1", " 0", "", "", "", "0"},
                  {"Halite", "3.", " 0", "0.", "27.0", " 0", "", "", ""}},
                 ".dhm");
    }
    // The kinetic model: "components.dat" (the hydrogen ion first and the electron last in its
    // species block), ".nkf" with Ca and SO4, and ".nkm" with two minerals, both counted.
    void kinetic_model() {
        complete_flow_model();
        reactions_alone(2, 'K');
        Data_Status(10, 13) = 5;
        write_bytes(dir / "components.dat", "# kinetic components\r\n"
                                            "# species\r\n"
                                            "4\r\n"
                                            "# no species\r\n"
                                            "1      H+\r\n"
                                            "11     Ca+2\r\n"
                                            "12     SO4-2\r\n"
                                            "13     e-\r\n"
                                            "# minerals\r\n"
                                            "2\r\n"
                                            "# no name\r\n"
                                            "1       Calcite         1 2 3\r\n"
                                            "2       Gypsum          3 2 1\r\n");
        // The second entry of a row is the species number in components.dat, 11 for Ca+2 and 12
        // for SO4-2. Fluid 2 is in ppm with density 2, so its Ca becomes 80.16 * 2 / 40.08 = 4
        // mmol/L.
        fluid({"mmol/L", "ppm"}, "pH",
              {{"Ca", "11", "40.08", "2.", "80.16"}, {"SO4", "12", "96.06", "1E-03", "0"}});
        // The file has the same layout as ".flu" but another extension here. Renaming rather than
        // copying leaves no ".flu" behind that the writer could pick up instead.
        std::filesystem::rename(file(".flu"), file(".nkf"));
        betac("Ca=x\t0.5\r\nSO4=x\t0.25\r\n");
        // The rows stand in the opposite order to components.dat, so a mineral has to be found by
        // its name and not by its row.
        minerals({{"Gypsum", "0.1", " 0", "", "", " 0", "", "", "", "0.2"},
                  {"Calcite", "5.", " 0", "", "", "-1", "1.", "3.E-09", "25000."}},
                 ".nkm");
    }
    std::string nml() { return read_bytes(file(".nml")); }
};

// Returns the one line after a key line, without its line end. The key must match up to the end of
// its line, blanks included, so "CONC           1" finds neither CONCM nor component 10. "missing"
// marks an absent key, which keeps it apart from an empty line.
std::string section(const std::string& nml, const std::string& key) {
    const std::size_t at = nml.find("# " + key + "\r\n");
    if (at == std::string::npos) return "missing";
    // Skips the key together with four more characters, the leading "# " and the line end.
    const std::size_t start = at + key.size() + 4;
    return nml.substr(start, nml.find("\r\n", start) - start);
}

std::string zeros(int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += "0. ";
    return r;
}

// BETAC is one line of 100 entries, each followed by a blank; the entries beyond the given ones
// are "0.".
std::string betac_line(const std::vector<std::string>& first) {
    std::string line;
    for (std::size_t i = 0; i < 100; ++i)
        line += (i < first.size() ? first[i] : "0.") + " ";
    return line;
}

std::string golden(const std::string& name) {
    return read_bytes(std::filesystem::path(QX_TEST_DATA) / "writer" / name);
}

// The chemistry sections of a keyword file: ANZSUBS to RATE (FRACEXP among them), TEMP, and the
// CONC and CONCM key lines with their arrays.
std::string chemistry_sections(const std::string& nml) {
    // Cuts from one key line up to, but not including, the next given one. An absent start yields
    // an empty string, so a section that was not written appears as a difference from the golden
    // file; an absent end takes the rest of the text.
    auto cut = [&](const std::string& from, const std::string& to) {
        const std::size_t a = nml.find(from);
        if (a == std::string::npos) return std::string();
        return nml.substr(a, nml.find(to, a) - a);
    };
    std::string r = cut("# ANZSUBS\r\n", "# NWELAR\r\n");
    r += cut("# TEMP\r\n", "# RHOCM\r\n");
    // Searched without a line end, since the component number follows the key; one cut up to
    // AREAKT then covers the arrays of CONC and CONCM together.
    const std::size_t conc = nml.find("# CONC");
    if (conc != std::string::npos) r += nml.substr(conc, nml.find("# AREAKT\r\n") - conc);
    return r;
}

TEST_F(Chemistry, APitzerModelWritesItsChemistrySections) {
    pitzer_model();
    CreateTervanNml();
    const std::string f = nml();
    // The streamed text is evaluated only if the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(state().Input_Error, 0);
    EXPECT_EQ(section(f, "ANZSUBS"), " 3 ");
    // The first entry belongs to the hydrogen ion, which has no BetaC value in the file; the
    // values of NA and CL follow, and 1E-05 is written as 1.E-05.
    EXPECT_EQ(section(f, "BETAC"), betac_line({"0.", "0.5", "1.E-05"}));
    EXPECT_EQ(section(f, "ANZCHEM"), " 3 ");
    EXPECT_EQ(section(f, "ANZMINS"), " 2 ");
    // IZV: components, minerals, charge pair NA / CL, elements 4 and 5, minerals HALITE (3) and
    // ANHYDRIT (1), the fixed entries and the defaults of the options.
    std::vector<int> izv(100, 0);
    // Index k holds IZV entry k + 1. Entry 3 is 2, the izv3 that Read_Charge_Option gives for a
    // pair of ions. The minerals are numbered by their place in the database but listed in the
    // order of the mineral rows, hence 3 before 1.
    izv[0] = 3, izv[1] = 2, izv[2] = 2, izv[3] = 5, izv[5] = 4, izv[6] = 5, izv[7] = 4, izv[8] = 5;
    izv[9] = 3, izv[10] = 1;
    const int fixed[] = {4, 5, 8, 9, 7, 6, 10, 3};
    for (int k = 0; k < 8; ++k)
        izv[80 + k] = fixed[k];
    izv[94] = 2, izv[95] = 1, izv[96] = -2, izv[97] = 1, izv[98] = -3, izv[99] = 1;
    std::string izv_line;
    for (int v : izv)
        izv_line += std::to_string(v) + " ";
    EXPECT_EQ(section(f, "IZV"), izv_line);
    // SIEQ holds the active minerals without gaps: the inactive CALCITE is left out and ANHYDRIT
    // moves up to second place. Two values and 18 defaults make 20 entries.
    EXPECT_EQ(
        section(f, "SIEQ"), "0.1 -0.2 " + [] {
            std::string r;
            for (int i = 0; i < 18; ++i)
                r += "0.0 ";
            return r;
        }());
    EXPECT_EQ(section(f, "VMOL").substr(0, 14), "27.0 46. 0.0 0");
    // Component 1 by the pH line, 2 and 3 by the fluids (fluid 2 in mg/L, density 2: 45.9796 mg/L
    // of NA is 2 mmol/L), and the minerals by their zone contents.
    EXPECT_EQ(section(f, "CONC           1"), "12*1.E-04 ");
    // The cells are written from layer 2 to layer 1 and within a layer from the last row to the
    // first. The second row of each layer holds fluid 2, so its value comes first.
    EXPECT_EQ(section(f, "CONC           2"), "3*2.0000 3*1.5 3*2.0000 3*1.5 ");
    // A zero in mg/L stays "0." and does not take the four decimals of a converted value such as
    // 2.0000.
    EXPECT_EQ(section(f, "CONC           3"), "3*0. 3*1.5 3*0. 3*1.5 ");
    EXPECT_EQ(section(f, "CONC           4"), "missing");
    EXPECT_EQ(section(f, "CONCM           1"), "12*2.5 ");
}

TEST_F(Chemistry, MineralsByZonesTemperaturesAndKineticParameters) {
    pitzer_model();
    Data_Status(10, 5) = 0; // reactions alone: TEMP from the fluids
    Data_Status(10, 8) = 2;
    Typ_File typ = Default_Typ_File();
    typ.line(1) = "F---K";
    Write_Typ_File(file(".typ").string(), typ);
    // One cell is in zone 2, but both zones have the same content here, so the array still joins
    // into one run of twelve.
    dataset(".mds", {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    CreateTervanNml();
    const std::string f = nml();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(section(f, "CONCM           1"), "12*2.5 ");
    EXPECT_EQ(f.find("# CONCM           2\r\n12*1.E-05 \r\n") != std::string::npos, true);
    EXPECT_EQ(section(f, "TEMP"), "3*12. 3*11. 3*12. 3*11. ");
    // Row positions: ANHYDRIT is row 3 and reacts kinetically.
    EXPECT_EQ(section(f, "AO"), "0. 0. 1.5 " + zeros(17));
    EXPECT_EQ(section(f, "RATE"), "0. 0. 2.E-10 " + zeros(17));
    EXPECT_EQ(section(f, "EACT"), "0. 0. 40000. " + zeros(17));
}

TEST_F(Chemistry, FaultsOfTheComponentsAreReportedAndFailTheRun) {
    struct Case {
        const char* what;
        std::function<void(Chemistry&)> change;
        std::string error;
    };
    // Each change damages one thing in a valid Pitzer model, and the expected text is the start of
    // the first report: error number, place and message.
    const std::vector<Case> cases = {
        {"element not in the database",
         [](Chemistry& t) {
             t.fluid({"mmol/L"}, "pH", {{"XX", "9", "1.", "1."}});
         },
         "5 Tervan activeELEMENTS The element XX of"},
        {"BetaC missing", [](Chemistry& t) { t.betac("NA=x\t0.5\r\n"); },
         "13 Tervan activeELEMENTS The Pitzer_BetaC value of CL is missing or not a number"},
        {"fluid file without ELEMENTS on line 13",
         [](Chemistry& t) {
             std::string flu = read_bytes(t.file(".flu"));
             flu.replace(flu.find("ELEMENTS"), 8, "ELEMENTZ");
             write_bytes(t.file(".flu"), flu);
         },
         "5 Tervan activeELEMENTS Line 13 of"},
        {"database without ELEMENTS",
         [](Chemistry& t) { write_bytes(t.program / "PHRQPITZ.DAT", "LOOK MIN\r\n"); },
         "5 Tervan activeELEMENTS The first item of"},
        {"mineral not in the database",
         [](Chemistry& t) {
             t.minerals({{"GYPSUM  ", "1.", "-1", "0.", "0.", " 0", "", "", ""}});
         },
         "5 Tervan MIRTAL_IZV The mineral GYPSUM is not in the mineral database"},
        {"a concentration that is not a number",
         [](Chemistry& t) {
             // A comma is not accepted as a decimal sign, so "1,5" is reported instead of being
             // read as 1.
             t.fluid({"mmol/L"}, "pH", {{"NA", "4", "22.9898", "1,5"}, {"CL", "5", "35.453", "1.5"}});
         },
         "13 Tervan Composition The concentration \"1,5\" of fluid 1"},
        {"fluid beyond the last entry", [](Chemistry& t) { t.dataset(".fds", std::vector<float>(12, 7)); },
         "9 Tervan Write_Fluid_Array The distribution value 7 names no entry 1 to 6."},
    };
    for (const auto& c : cases) {
        // The fixture is set up again by hand so that no case sees the files or settings of the
        // one before. The framework adds its own SetUp before the loop and its TearDown after it,
        // so both must bear being repeated.
        SetUp();
        errors.clear();
        ui.calls.clear();
        // Rewrites the database too, which matters because the program folder is a member and
        // lasts through all cases; a damaged database would otherwise reach the next one.
        pitzer_model();
        c.change(*this);
        CreateTervanNml();
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_EQ(errors[0].substr(0, c.error.size()), c.error) << c.what;
        EXPECT_EQ(state().Input_Error, -1) << c.what;
        TearDown();
    }
}

TEST_F(Chemistry, AFluidInMolPerKgWaterIsRefused) {
    pitzer_model();
    fluid({"mmol/L", "mol/kg Water"}, "pH",
          {{"NA", "4", "22.9898", "1.5", "2."}, {"CL", "5", "35.453", "1.5", "0."}});
    CreateTervanNml();
    const std::string f = nml();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].substr(0, 40), "The species concentration unit of one or");
    EXPECT_EQ(state().Input_Error, -1);
    // The component being written is completed, with -2. in the cells of fluid 2, but the one
    // after it is not started.
    EXPECT_EQ(section(f, "CONC           2"), "3*-2. 3*1.5 3*-2. 3*1.5 ");
    EXPECT_EQ(section(f, "CONC           3"), "missing");
}

TEST_F(Chemistry, ConcentrationsAreConvertedToMmolPerLitre) {
    struct Case {
        std::int16_t unit;
        const char* value;
        double density, weight;
        const char* result;
    };
    // By hand: mg/L is divided by the weight, 40.08 / 40.08 = 1; ppm is first multiplied by the
    // density, 40.08 * 2 / 40.08 = 2; mmol/kg solution needs the density alone, 1.5 * 1.1 = 1.65.
    // With an exponent, 1E-04 / 40 gives 2.500E-06.
    const Case cases[] = {
        {2, "40.08", 1.0, 40.08, "1.0000"},         // mg/L
        {3, "40.08", 2.0, 40.08, "2.0000"},         // ppm
        {4, "1.5", 1.1, 40.08, "1.6500"},           // mmol/kg Sol.
        {2, "1E-04", 1.0, 40.0, "2.500E-06"},       // an exponent keeps its form
        {2, "12345678", 1.0, 10.0, "1234567.8000"}, // no digit grouping
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conc_Recalculate(c.unit, 1, c.value, c.density, c.weight), c.result) << c.value;
    EXPECT_TRUE(errors.empty());
    // A density of 0 is refused even for mg/L, although the mg/L rows above work out without it.
    Conc_Recalculate(2, 1, "1.", 0, 40.0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 26), "11 Tervan Conc_Recalculate");
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(Chemistry, AConcentrationThatIsNoNumberIsRefusedInEveryUnit) {
    struct Case {
        std::vector<std::string> units;
        const char *fluid1, *fluid2;
        const char* report; // the first report's start, empty for none
        const char* values; // fluid 2's six cells, then fluid 1's
    };
    // In mmol/L an unreadable value of fluid 1 leaves fluid 2 at 0. as well, while in mg/L fluid 2
    // keeps its 2. and only the bad value becomes 0. Blank fields count as zero and are not
    // reported.
    const Case cases[] = {
        {{"mmol/L"}, "abc", "2.", "13 Tervan Composition The concentration \"abc\" of fluid 1", "12*0. "},
        {{"mg/L"}, "abc", "2.", "13 Tervan Conc_Recalculate The concentration \"abc\"", "6*2. 6*0. "},
        {{"mmol/L", "ppm"},
         "1.5e0",
         "1,5",
         "13 Tervan Conc_Recalculate The concentration \"1,5\"",
         "6*0. 6*1.5E0 "},
        {{"mmol/L", "mg/L"}, "", "", "", "12*0. "},
    };
    for (const Case& c : cases) {
        errors.clear();
        state().Input_Error = 0;
        Data_Status(10, 13) = 2;
        fluid(c.units, "pH", {{"NA", "4", "22.9898", c.fluid1, c.fluid2}});
        dataset(".fds", {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
        // Set by hand because activeELEMENTS does not run here: the hydrogen ion is component 1
        // and NA is component 2, the one checked below.
        state().Species_Count = 2;
        {
            TextOut out(dir / "conc.txt", TextOut::Mode::Output);
            std::int16_t selector = 1;
            Chemical_Distribution(out, "CONC", selector);
            // The file has to be closed before it is read back below.
            out.close();
        }
        const std::string report = c.report;
        EXPECT_EQ(section(read_bytes(dir / "conc.txt"), "CONC           2"), c.values) << report;
        if (report.empty()) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_EQ(state().Input_Error, 0);
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << report;
        EXPECT_EQ(errors[0].substr(0, report.size()), report);
        EXPECT_EQ(state().Input_Error, -1) << report;
    }
}

TEST_F(Chemistry, TracersTakeTheirConcentrationWhereTheDatasetNamesThem) {
    pitzer_model();
    Data_Status(10, 7) = 1;
    Data_Status(3, 14) = 2;
    // Tracers 2 and 5 are the active ones, marked by -1 in the second field; their concentration
    // and BetaC value follow. In the output they close up behind the three components as numbers 4
    // and 5.
    write_bytes(file(".ttc"), "1,0,0,0\r\n2,-1,5,0.25\r\n3,0,0,0\r\n4,0,0,0\r\n"
                              "5,-1,0.001,2\r\n");
    dataset(".itr", {0, 2, 5, 5, 2, 0, 0, 0, 0, 0, 0, 5});
    auto& st = state();
    // The order matters: the components are counted first, then the active tracers, and the sum of
    // both is needed before BetaC_Print and Chemical_Distribution run.
    st.Species_Count = static_cast<std::int16_t>(activeELEMENTS());
    activeTracer();
    st.SCON_Count = static_cast<std::int16_t>(st.Species_Count + st.Active_Tracer_Count);
    {
        TextOut out(dir / "tracers.txt", TextOut::Mode::Output);
        out.print_line("# BETAC");
        BetaC_Print(out);
        std::int16_t selector = 2;
        Chemical_Distribution(out, "CONC", selector);
        out.close();
    }
    const std::string f = read_bytes(dir / "tracers.txt");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(st.SCON_Count, 5);
    EXPECT_EQ(section(f, "BETAC"), betac_line({"0.", "0.5", "1.E-05", "0.25", "2."}));
    EXPECT_EQ(state().Tracer_No(1), 2);
    EXPECT_EQ(state().Tracer_No(2), 5);
    // Layer 2 first, rows from the last: the values of cells 7 to 12, then 1 to 6.
    EXPECT_EQ(section(f, "CONC           4"), "7*0. 5. 2*0. 5. 0. ");
    EXPECT_EQ(section(f, "CONC           5"), "2*0. 0.001 3*0. 0.001 4*0. 0.001 ");
}

TEST_F(Chemistry, ALongArrayLineIsWholeAndAConcentrationThatIsNoNumberIsReportedOnce) {
    grid(100, 100, 2); // 20000 cells in alternating fluids: a line far longer than one piece
    Data_Status(10, 13) = 2;
    fluid({"mmol/L"}, "pH", {{"NA", "4", "22.9898", "1.5", "x"}});
    std::vector<float> fds(20000);
    for (std::size_t c = 0; c < fds.size(); ++c)
        fds[c] = static_cast<float>(1 + c % 2);
    dataset(".fds", fds);
    state().Species_Count = 2;
    {
        TextOut out(dir / "long.txt", TextOut::Mode::Output);
        std::int16_t selector = 1;
        Chemical_Distribution(out, "CONC", selector);
        out.close();
    }
    std::string expected;
    for (int i = 0; i < 10000; ++i)
        expected += "1.5 0. ";
    EXPECT_EQ(section(read_bytes(dir / "long.txt"), "CONC           2"), expected);
    // The bad value belongs to 10000 cells, yet one report is expected.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.back().substr(0, 46), "13 Tervan Composition The concentration \"x\" of");
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(Chemistry, DistributionValuesRoundHalfToEvenAndAreChecked) {
    Data_Status(10, 13) = 2;
    fluid({"mmol/L"}, "pH", {{"NA", "4", "22.9898", "1.5", "2.5", "3.5"}});
    // Layer 2 first, rows from the last: 2.5 and 1.5 go to 2, 0.6 and 1.4 to 1, 3.49 to 3.
    dataset(".fds", {1, 1, 1, 1, 1, 1, 0.6f, 1.4f, 2.5f, 1.5f, 3.49f, 1});
    state().Species_Count = 2;
    {
        TextOut out(dir / "rounded.txt", TextOut::Mode::Output);
        std::int16_t selector = 1;
        Chemical_Distribution(out, "CONC", selector);
        out.close();
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The last row 1.5 3.49 1 becomes fluids 2 3 1 and the row before it, 0.6 1.4 2.5, becomes 1 1
    // 2. The runs are joined across the row border, hence 3*1.5.
    EXPECT_EQ(section(read_bytes(dir / "rounded.txt"), "CONC           2"), "2.5 3.5 3*1.5 2.5 6*1.5 ");

    // A cell naming no fluid: the tokens before it stay on the open line, the run it ends is lost.
    dataset(".fds", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 7});
    {
        TextOut out(dir / "failed.txt", TextOut::Mode::Output);
        // The steps are called one by one, in this order: Write_Fluid_Array takes nothing but the
        // output, so it works on the distribution and the entries that the two calls before it
        // left behind.
        Distribution(".fds");
        Composition(2, "CONC", 1);
        Write_Fluid_Array(out);
        out.close();
    }
    // The last row is written first and names fluids 1, 2 and 7. Fluid 2 ends the run of fluid 1,
    // which is written, but its own run is still open when 7 fails.
    EXPECT_EQ(read_bytes(dir / "failed.txt"), "1.5 ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "9 Tervan Write_Fluid_Array The distribution value 7 names no entry 1 to 6.");
}

TEST_F(Chemistry, EachArrayOfADistributionJoinsTheCellsOfItsOwnEqualEntries) {
    Data_Status(10, 13) = 2;
    // Fluids 1 and 2 alike in NA, fluids 2 and 3 alike in CL.
    fluid({"mmol/L"}, "pH",
          {{"NA", "4", "22.9898", "1.5", "1.5", "2.5"}, {"CL", "5", "35.453", "1.5", "2.5", "2.5"}});
    dataset(".fds", {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3});
    state().Species_Count = 3;
    {
        TextOut out(dir / "joined.txt", TextOut::Mode::Output);
        std::int16_t selector = 1;
        Chemical_Distribution(out, "CONC", selector);
        out.close();
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::string text = read_bytes(dir / "joined.txt");
    // Cells join when their written values are equal, not when their fluid numbers are. The same
    // cells 1 2 3 therefore give 2*1.5 2.5 for NA and 1.5 2*2.5 for CL, and runs found for one
    // component must not be reused for the next.
    EXPECT_EQ(section(text, "CONC           2"), "2*1.5 2.5 2*1.5 2.5 2*1.5 2.5 2*1.5 2.5 ");
    EXPECT_EQ(section(text, "CONC           3"), "1.5 2*2.5 1.5 2*2.5 1.5 2*2.5 1.5 2*2.5 ");
}

TEST_F(Chemistry, TheSolubilityFileIsCopiedOnceOrNamedWhenMissing) {
    complete_flow_model();
    Data_Status(10, 13) = 2;
    try {
        Copy_Solubility_Datfiles();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        // Error 53 is the number for a file that is not found; the text has to name the full path
        // so that the user knows where the file belongs.
        EXPECT_EQ(e.number(), 53);
        EXPECT_NE(e.text().find((program / "caso4.dat").string()), std::string::npos);
    }
    write_bytes(program / "caso4.dat", "solubility");
    Copy_Solubility_Datfiles();
    EXPECT_EQ(read_bytes(dir / "caso4.dat"), "solubility");
    // A copy already in the model folder is kept, even if the program folder has a different one
    // by now.
    write_bytes(program / "caso4.dat", "newer");
    Copy_Solubility_Datfiles();
    EXPECT_EQ(read_bytes(dir / "caso4.dat"), "solubility");
    Data_Status(10, 13) = 4;
    EXPECT_THROW(Copy_Solubility_Datfiles(), RuntimeError);
}

TEST_F(Chemistry, ChargeOptions) {
    struct Case {
        const char* field;
        int izv3;
        const char* cation;
        const char* anion;
    };
    // The ions are reduced to the element names of the database, so SO4-2 gives S and CO3-2 gives
    // C. NEUTRAL stands for the pair NA and CL.
    const Case cases[] = {
        {"Imbalance", 0, "", ""},  {"pH", 1, "", ""},           {"NEUTRAL", 2, "NA", "CL"},
        {"NA+CL-", 2, "NA", "CL"}, {"CA+2SO4-2", 2, "CA", "S"}, {"CA+2CO3-2", 2, "CA", "C"},
    };
    for (const auto& c : cases) {
        const Charge_Option o = Read_Charge_Option(c.field);
        EXPECT_EQ(o.izv3, c.izv3) << c.field;
        EXPECT_EQ(o.cation, c.cation) << c.field;
        EXPECT_EQ(o.anion, c.anion) << c.field;
    }
    // Without charge signs the two ions cannot be told apart, so the field is refused.
    EXPECT_THROW(Read_Charge_Option("NACL"), RuntimeError);
}

// Without the charge balance of the solutions no IZV line is written, whether the error dialog of
// the solution reader goes on or leaves; the run fails.
TEST_F(Chemistry, AnUnreadableChargeBalanceWritesNoIzvLine) {
    debye_hueckel_model();
    auto& s = state();
    // The counts are set by hand because MIRTAL_IZV is called alone, without the steps that find
    // them in a whole run.
    s.Species_Count = 3;
    s.Active_Mineral_Count = 0;
    std::filesystem::remove(file(".dhf"));
    for (const int answer : {1, 2}) {
        s.Input_Error = 0;
        // Cleared in each round so that the single report counted below belongs to the current
        // answer.
        ui.calls.clear();
        ui.answer(answer);
        {
            TextOut out(dir / "izv.txt", TextOut::Mode::Output);
            MIRTAL_IZV(out);
            out.close();
        }
        EXPECT_EQ(read_bytes(dir / "izv.txt"), "") << answer;
        EXPECT_EQ(s.Input_Error, -1) << answer;
        const auto reports = ui.of_kind("error");
        ASSERT_EQ(reports.size(), 1u) << answer;
        EXPECT_EQ(reports[0].value, 53) << answer;
    }
}

TEST_F(Chemistry, FaultsOfTheDebyeHueckelAndKineticFamiliesAreReported) {
    struct Case {
        const char* what;
        std::function<void(Chemistry&)> model;
        std::string error; // the start of one of the reports (empty: the database layer's own report)
    };
    auto dh_solutions = [](const char* second_unit) {
        Dhf_Solution_Out a, b;
        a.title = "A", a.units = "mmol/L", a.pH = "7", a.pe = "4", a.density = "1", a.temperature = "25";
        // Copied before the elements of a are set, so b shares the header values but not the
        // elements.
        b = a;
        b.units = second_unit;
        a.positions = {3};
        a.elements = {{"Ca", "2"}};
        b.positions = {5};
        b.elements = {{"Cl", "3"}};
        return std::vector<Dhf_Solution_Out>{a, b};
    };
    const std::vector<Case> cases = {
        {"a solution not in mmol/L",
         [&](Chemistry& t) {
             t.debye_hueckel_model();
             Write_Dhf_File(t.file(".dhf").string(), dh_solutions("mg/l"));
         },
         "5 Tervan Composition The unit of solution 2 is \"mg/l\"; Debye-Hückel concentrations are written "
         "in mmol/L only."},
        {"a pH that is not a number (reported by the solution reader)",
         [](Chemistry& t) {
             t.debye_hueckel_model();
             std::string dhf = read_bytes(t.file(".dhf"));
             dhf.replace(dhf.find("\tpH\t7.2"), 8, "\tpH\tseven");
             write_bytes(t.file(".dhf"), dhf);
             t.uniform(".fds", 1); // the first solution only: nothing else fails
         },
         ""},
        {"a fluid beyond the last solution",
         [](Chemistry& t) {
             t.debye_hueckel_model();
             // The upper limit in the report follows the number of solutions in the file, 2 here,
             // whereas the fluid file of the Pitzer model has a fixed six.
             t.dataset(".fds", {1, 1, 2, 2, 2, 3, 1, 1, 1, 2, 2, 2});
         },
         "9 Tervan Write_Fluid_Array The distribution value 3 names no entry 1 to 2."},
        {"no database",
         [](Chemistry& t) {
             t.debye_hueckel_model();
             std::filesystem::remove(t.dir / "mirtaldh.dat");
         },
         "5 Tervan activeELEMENTS The Debye-Hückel database"},
        {"a mineral named by a part of a database name",
         [](Chemistry& t) {
             t.debye_hueckel_model();
             // "Anhydr" is the beginning of Anhydrite in the database; names have to match as a
             // whole.
             t.minerals({{"Anhydr", "1.5", "-1", "-0.3", "46.1", " 0", "", "", ""}}, ".dhm");
         },
         "5 Tervan MIRTAL_IZV The mineral Anhydr is not in the mineral database"},
        {"kinetic reactions of Debye-Hückel minerals",
         [](Chemistry& t) {
             t.debye_hueckel_model();
             Data_Status(10, 8) = 2;
         },
         "5 Tervan MIRTAL_IZV Kinetic reactions of active minerals are not supported"},
        {"a kinetic mineral not in components.dat",
         [](Chemistry& t) {
             t.kinetic_model();
             t.minerals({{"Dolomite", "0.1", " 0", "", "", " 0", "", "", ""}}, ".nkm");
         },
         "5 Tervan MIRTAL_IZV The mineral Dolomite is not in the mineral database"},
        {"a Pitzer database of 100 elements",
         [](Chemistry& t) {
             t.pitzer_model();
             std::string db = "ELEMENTS\r\n";
             // Equal rows are enough here, as the case is about the number of elements and not
             // their names.
             for (int i = 0; i < 100; ++i)
                 db += "NA        4    22.9898       Na+\r\n";
             write_bytes(t.program / "PHRQPITZ.DAT", db + "\r\n");
         },
         "9 Tervan activeELEMENTS"},
    };
    for (const auto& c : cases) {
        SetUp();
        errors.clear();
        ui.calls.clear();
        c.model(*this);
        CreateTervanNml();
        // The expected report may stand anywhere in the list, since other faults can be reported
        // before it. An empty text matches any entry, and if the list itself is empty an error
        // dialog is accepted instead.
        const bool reported = std::any_of(errors.begin(), errors.end(),
                                          [&](const std::string& e) { return e.starts_with(c.error); });
        EXPECT_TRUE(reported || (c.error.empty() && !ui.of_kind("error").empty()))
            << c.what << ": " << (errors.empty() ? "no report" : errors.front());
        EXPECT_EQ(state().Input_Error, -1) << c.what;
        TearDown();
    }
}

// Whole chemistry sections of one model per family and of a vertical-section model.
TEST_F(Chemistry, GoldenChemistrySections) {
    struct Case {
        const char* golden;
        std::function<void(Chemistry&)> model;
        bool vertical;
    };
    const std::vector<Case> cases = {
        {"chemistry_pitzer.nml",
         [](Chemistry& t) {
             t.pitzer_model();
             // Called after pitzer_model so that its reaction, datasets and type line replace
             // those of the builder.
             t.reactions_alone(2, 'K');
         },
         false},
        {"chemistry_pitzer_vertical.nml",
         [](Chemistry& t) {
             t.pitzer_model();
             t.reactions_alone(2, 'K');
             Data_Status(2, 5) = 1;
         },
         true},
        {"chemistry_debye_hueckel.nml", [](Chemistry& t) { t.debye_hueckel_model(); }, false},
        {"chemistry_kinetic.nml", [](Chemistry& t) { t.kinetic_model(); }, false},
        {"chemistry_kinetic_vertical.nml",
         [](Chemistry& t) {
             t.kinetic_model();
             Data_Status(2, 5) = 1;
         },
         true},
    };
    for (const auto& c : cases) {
        SetUp();
        c.model(*this);
        // A vertical-section model needs both the Data_Status entry set by its builder and the
        // other writer function.
        if (c.vertical)
            VerticalTervanNml();
        else
            CreateTervanNml();
        EXPECT_TRUE(errors.empty()) << c.golden << ": " << errors.front();
        EXPECT_EQ(state().Input_Error, 0) << c.golden;
        // The text is compared byte for byte, line ends and trailing blanks included, so any
        // change to the number format or the joining of runs needs new golden files.
        EXPECT_EQ(chemistry_sections(nml()), golden(c.golden)) << c.golden;
        TearDown();
    }
}

} // namespace
