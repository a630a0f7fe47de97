/*
 * Checks the writer of the ".suite" input file at every level, from one formatted token up to a
 * complete run. A test first puts a small model into the shared state and the model's files,
 * because the writer takes its data from both. It then calls CreateSuiteInput, Write_Input or a
 * single lower function. CreateSuiteInput adds a check before Write_Input, and a status change and
 * a closing message after it. Results are read back from the written bytes, the recorded dialogs,
 * Input_Error and Data_Status. The array lines expected here run from the last row to the first,
 * so model row 1 has the highest row number in the file.
 */
#include "writer/suite_input.h"

#include "core/formats/mco_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/model_file.h"
#include "platform/number_forms.h"
#include "writer_fixture.h"

#include <limits>

#include <cmath>
#include <functional>

using namespace qx;
using namespace qx::core;
using namespace qx::writer;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

// Adds a ready-made model and readers for the written file to the writer fixture. The readers look
// for a heading line and return what follows it, so a test can check one section without fixing
// the rest of the file.
struct SuiteInput : test::WriterFixture {
    // A complete 3 x 3 x 3 horizontal flow model: the left face fixed, every other cell no flow.
    void cube() {
        // The grid is sized before the widths and datasets, whose lengths follow from it: 27
        // values here, ordered by column, then row, then layer.
        grid(3, 3, 3);
        complete_flow_model();
        xy({100, 100, 50}, {20});
        layers({0, 0, 0}, {5, 5, 10});
        std::vector<float> ibd(27, 1), hea(27), tem(27, 10), mds(27, 1);
        for (int c = 0; c < 27; ++c) {
            // Columns vary fastest, so indices 0, 3, 6 and so on are column 1, the left face.
            if (c % 3 == 0) ibd[c] = -1;
            // The integer division gives the layer index: cells 0 to 8 get 100, cells 9 to 17 get
            // 99 and cells 18 to 26 get 98.
            hea[c] = 100 - static_cast<float>(c / 9);
        }
        // Index 24 is 2 * 9 + 2 * 3, the start of the last row in layer 3, so that row alone
        // belongs to zone 2.
        mds[24] = mds[25] = mds[26] = 2;
        dataset(".ibd", ibd);
        dataset(".hea", hea);
        dataset(".tem", tem);
        dataset(".hbo", std::vector<float>(27, 1));
        dataset(".mds", mds);
        Write_Mco_File(file(".mco").string(), Fresh_Mco_File(15));
    }
    // Reads the file anew on each call, so a test that writes twice sees the latest result.
    std::string suite() const { return read_bytes(file(".suite")); }
    // The line after `comment` (its first occurrence).
    std::string after(const std::string& comment) const {
        // The line end is part of the search, so a heading followed by more text on its line does
        // not match. An absent heading gives "missing", which differs from an empty line after a
        // heading that is there.
        const std::string s = suite();
        const std::size_t at = s.find(comment + "\r\n");
        if (at == std::string::npos) return "missing";
        const std::size_t start = at + comment.size() + 2;
        return s.substr(start, s.find("\r\n", start) - start);
    }
    // The lines from `comment` (excluded) up to the next line starting with "#" or an empty line.
    std::vector<std::string> block(const std::string& comment) const {
        // An absent heading and a heading with nothing below it both give an empty list. Tests
        // that need to tell them apart search suite() directly.
        const std::string s = suite();
        std::size_t at = s.find(comment + "\r\n");
        std::vector<std::string> lines;
        if (at == std::string::npos) return lines;
        at += comment.size() + 2;
        while (at < s.size()) {
            const std::size_t end = s.find("\r\n", at);
            std::string line = s.substr(at, end - at);
            if (line.empty() || line[0] == '#') break;
            lines.push_back(line);
            at = end + 2;
        }
        return lines;
    }
};

// The bytes are compared unchanged, so line ends and trailing blanks in the golden file count as
// well.
std::string golden(const char* name) {
    return read_bytes(std::filesystem::path(QX_TEST_DATA) / "writer" / name);
}

TEST_F(SuiteInput, ACompleteCubeInFaceFormMatchesItsGoldenFile) {
    cube();
    // The status starts at 1 so that the 0 expected below can only come from the successful run.
    Data_Status(1, 2) = 1;
    CreateSuiteInput();
    EXPECT_EQ(suite(), golden("cube.suite"));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Inputfile successfully created."});
    const auto m = ui.of_kind("message").back();
    EXPECT_EQ(m.title, "Create Input TERVAN Suite");
    EXPECT_EQ(m.icon, MsgIcon::Information);
    EXPECT_EQ(state().Input_Error, 0);
    EXPECT_EQ(Data_Status(1, 2), 0);
    EXPECT_NE(read_bytes(file(".qx1")).find("\r\nMENU_1_2=0\r\n"), std::string::npos);
    // The display is opened once and closed once. The second number, 150, is the range given to
    // it, not the number of steps taken.
    EXPECT_EQ(progress_calls,
              (std::vector<std::string>{"show Creating Input File, please wait ... 0 150", "hide"}));
    // 23 steps of the writer, 4 of the grid section, 4 of each face-form boundary block.
    EXPECT_EQ(progress_steps, 35);
    // The run leaves the work array reduced, so later code must give it new bounds before using
    // it.
    EXPECT_EQ(state().Work_Array.ubound(1), 1);
    EXPECT_EQ(state().Work_Array.lbound(3), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SuiteInput, TheTitleIsAlways132CharactersAndAnUndefinedDensityKeepsItsDash) {
    cube();
    Typ_File typ = Read_Typ_File(file(".typ").string());
    // The density is kept as text on its way to the file. Turning it into a number would lose the
    // trailing dash that this test expects.
    typ.line(20) = "1025.5-";
    Write_Typ_File(file(".typ").string(), typ);
    Write_Input();
    // "Flow model" has 10 characters, so 122 blanks fill the title up to 132.
    EXPECT_EQ(after("# title"), std::string("Flow model") + std::string(122, ' '));
    EXPECT_EQ(after("# rref"), "1025.5-");
}

// A one-layer model: the side faces have a negative interior size and the blocks take the
// cell-list form. Fixed cells at a corner and in the middle, one flux cell with recharge from two
// datasets; temperature with one fixed and one heat-flow cell.
TEST_F(SuiteInput, AMixedModelListsItsFixedAndFluxCells) {
    // With one layer, the side faces cannot be described by a face code, and the missing "# bcf"
    // heading confirms that the cell lists are used instead.
    grid(3, 3, 1);
    complete_flow_model();
    xy({10}, {10});
    layers({0}, {4});
    //               row 1         row 2         row 3
    dataset(".ibd", {-1, 1, 1, /**/ 1, -1, 1, /**/ 1, 1, 2});
    dataset(".hea", {50, 0, 0, /**/ 0, 49.5f, 0, /**/ 0, 0, 1e-5f});
    dataset(".qre", {0, 0, 0, /**/ 0, 0, 0, /**/ 0, 0, 0.5f});
    dataset(".qrl", {0, 0, 0, /**/ 0, 0, 0, /**/ 0, 0, 0.25f});
    dataset(".hbo", {1, 1, 1, /**/ 1, 2, 1, /**/ -1, 1, 1});
    dataset(".tem", {0, 0, 0, /**/ 0, 0, 0, /**/ -2.5f, 0, 0});
    dataset(".qba", {0, 0, 0, /**/ 0, 0.06f, 0, /**/ 0, 0, 0});
    Write_Mco_File(file(".mco").string(), Fresh_Mco_File(15));
    Write_Input();
    EXPECT_EQ(suite().find("# bcf"), std::string::npos);
    // The first line is the number of cells, followed by column, row, layer and value. Rows are
    // counted from the bottom: the middle cell is row 2 either way, while the corner in model row
    // 1 becomes row 3 and is listed last.
    EXPECT_EQ(block("# phi bcd"), (std::vector<std::string>{" 2 ", "     2         2         1         49.5 ",
                                                            "     1         3         1         50 "}));
    // The flux cell gets the sum of both recharge datasets, 0.5 + 0.25. This list drops the zero
    // before the point, whereas the array lines keep it.
    EXPECT_EQ(block("# phi bcn"),
              (std::vector<std::string>{" 1 ", "     3         1         1         .75 "}));
    // The fixed cell lies in model row 3, which is row 1 in the file. Its value comes from ".tem",
    // and that of the heat-flow cell below comes from ".qba".
    EXPECT_EQ(block("# temp bcd"),
              (std::vector<std::string>{" 1 ", "     1         1         1        -2.5 "}));
    EXPECT_EQ(block("# temp bcn"),
              (std::vector<std::string>{" 1 ", "     2         2         1         .06 "}));
    // Row 3 comes first with 0, 0, 1e-5, then row 2 with 0, 49.5, 0, then row 1 with 50, 0, 0.
    // Only neighbours in this order are joined, so the single zeros around 49.5 stay separate.
    EXPECT_EQ(after("# phi init"), "2*0. 1.E-05 0. 49.5 0. 50. 2*0. ");
    EXPECT_EQ(state().Input_Error, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SuiteInput, FixedCellsWithoutFluxCellsWriteNoFluxList) {
    grid(3, 3, 1);
    complete_flow_model();
    xy({10}, {10});
    layers({0}, {4});
    dataset(".ibd", {1, 1, 1, 1, -1, 1, 1, 1, 1});
    Write_Mco_File(file(".mco").string(), Fresh_Mco_File(15));
    Write_Input();
    // One line for the count and one for the single fixed cell.
    EXPECT_EQ(block("# phi bcd").size(), 2u);
    // An empty flux list leaves out its heading too, not just its lines.
    EXPECT_EQ(suite().find("# phi bcn"), std::string::npos);
    // Both counts 0 in the temperature block: nothing between the solver lines and the blank lines.
    EXPECT_NE(suite().find("1.0d-02\r\n\r\n\r\n\r\n#==========>>>>>   INITIAL VALUES"), std::string::npos);
}

TEST_F(SuiteInput, AVerticalSectionExchangesRowsAndLayers) {
    grid(3, 4, 2);
    complete_flow_model();
    // Orientation 1 selects the vertical section. AHorizontalGridLineAndWidths writes the same
    // grid and widths without it, so the two tests show exactly what the exchange changes.
    Data_Status(2, 5) = 1;
    xy({100, 50, 50}, {10, 20, 30, 40});
    layers({0, 0}, {5, 10});
    // Each cell holds its own index, so the written numbers show directly in which order the cells
    // are visited.
    std::vector<float> hea(24);
    for (int c = 0; c < 24; ++c)
        hea[c] = static_cast<float>(c);
    dataset(".hea", hea);
    Write_Mco_File(file(".mco").string(), Fresh_Mco_File(15));
    Write_Input();
    // Columns stay first, then come the 2 layers and the 4 rows.
    EXPECT_EQ(after("# grid"), "3 2 4");
    EXPECT_EQ(after("# delx"), "100. 2*50. ");
    EXPECT_EQ(after("# dely"), "5. 10. ");
    // The rows have become the third direction and are still written from the last to the first,
    // while the layers above keep their model order.
    EXPECT_EQ(after("# delz"), "40. 30. 20. 10. ");
    // Row 4 of layer 1 is cells 9 to 11 and row 4 of layer 2 is cells 21 to 23. Both layers of a
    // row are written before the next row up.
    EXPECT_EQ(after("# phi init"),
              "9. 10. 11. 21. 22. 23. 6. 7. 8. 18. 19. 20. 3. 4. 5. 15. 16. 17. 0. 1. 2. 12. "
              "13. 14. ");
    EXPECT_TRUE(errors.empty());
}

TEST_F(SuiteInput, AHorizontalGridLineAndWidths) {
    grid(3, 4, 2);
    complete_flow_model();
    xy({100, 50, 50}, {10, 20, 30, 40});
    layers({0, 0}, {5, 10});
    Write_Mco_File(file(".mco").string(), Fresh_Mco_File(15));
    Write_Input();
    EXPECT_EQ(after("# grid"), "3 4 2");
    EXPECT_EQ(after("# dely"), "40. 30. 20. 10. ");
    // In a horizontal model the layers run from the bottom up, so the 10 of layer 2 comes before
    // the 5 of layer 1.
    EXPECT_EQ(after("# delz"), "10. 5. ");
}

// Each face gets one code from the cells inside its edges: 0 for no flow, 1 for fixed, 2 for flux
// and 3 when no single type describes it. The first code is the left face and the sixth is the
// top. A uniform value outside these types, such as 5, also gives 3.
TEST_F(SuiteInput, FacesAreClassifiedByTheirInteriors) {
    struct Case {
        const char* name;
        int ncol, nrow, nlay;
        std::function<float(int c, int r, int l)> value; // 1-based model indices
        std::array<std::int16_t, 6> codes;
    };
    // The interior extent is the size minus 2. Four cells leave 2, two leave 0 and one leaves -1.
    // An extent of 0 has no cell to object and gives 0, but a negative one gives 3.
    const std::vector<Case> cases = {
        {"all no flow", 4, 4, 4, [](int, int, int) { return 1.0f; }, {0, 0, 0, 0, 0, 0}},
        {"all fixed", 4, 4, 4, [](int, int, int) { return -1.0f; }, {1, 1, 1, 1, 1, 1}},
        {"all flux", 4, 4, 4, [](int, int, int) { return 2.0f; }, {2, 2, 2, 2, 2, 2}},
        // Layer 1 (the top) fixed inside, its edges (rows and columns 1 and 4) no flow.
        {"edges ignored",
         4,
         4,
         4,
         [](int c, int r, int l) { return l == 1 && c > 1 && c < 4 && r > 1 && r < 4 ? -1.0f : 1.0f; },
         {0, 0, 0, 0, 0, 1}},
        // One interior cell of the left face (column 1) is 0.
        {"one 0 inside",
         4,
         4,
         4,
         [](int c, int r, int l) { return c == 1 && r == 2 && l == 3 ? 0.0f : 1.0f; },
         {3, 0, 0, 0, 0, 0}},
        // Two layers: the faces spanning the layers have an empty interior.
        {"extent 2", 4, 4, 2, [](int, int, int) { return 5.0f; }, {0, 0, 0, 0, 3, 3}},
        // One layer: negative interior size on the side faces.
        {"one layer", 4, 4, 1, [](int, int, int) { return 1.0f; }, {3, 3, 3, 3, 0, 0}},
        // A top and bottom interior of 198 x 198 = 39204 cells, beyond a 16-bit count; in the second
        // case only the interior's last cell differs.
        {"wide face", 200, 200, 1, [](int, int, int) { return -1.0f; }, {3, 3, 3, 3, 1, 1}},
        {"wide face, last interior cell",
         200,
         200,
         1,
         [](int c, int r, int) { return c == 199 && r == 199 ? 2.0f : -1.0f; },
         {3, 3, 3, 3, 3, 3}},
    };
    for (const Case& k : cases) {
        grid(k.ncol, k.nrow, k.nlay);
        std::vector<float> v;
        for (int l = 1; l <= k.nlay; ++l)
            for (int r = 1; r <= k.nrow; ++r)
                for (int c = 1; c <= k.ncol; ++c)
                    v.push_back(k.value(c, r, l));
        // The loops nest layer, row, column, from outside to inside, which is the cell order the
        // dataset needs.
        dataset(".ibd", v);
        // The dataset is named by its key without the dot. The result is not returned but left in
        // Face_Codes.
        CheckBoundary("ibd");
        EXPECT_EQ(Face_Codes().codes(), k.codes) << k.name;
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(ui.of_kind("error").empty());
}

// The key decides the number form: "mds" is written as whole numbers, while "hea" and "tem" always
// carry a decimal point. A count of 1 has no repeat prefix, and every token ends in a blank that
// separates it from the next.
TEST_F(SuiteInput, TokensOfTheArrayLines) {
    struct Case {
        float value;
        std::int32_t count;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {2, 3, "mds", "3*2 "},           {2, 3, "hea", "3*2. "},         {1e-5f, 1, "hea", "1.E-05 "},
        {2.5e-7f, 1, "tem", "2.5E-07 "}, {100, 1, "hea", "100. "},       {100, 3, "hea", "3*100. "},
        {0.5f, 1, "hea", "0.5 "},        {-0.25f, 2, "tem", "2*-0.25 "}, {0, 1, "mds", "0 "},
    };
    for (const Case& c : cases) {
        TextOut out(file(".x"), TextOut::Mode::Output);
        Format_Print_Suite(out, c.value, c.count, c.key);
        EXPECT_EQ(out.bytes(), c.text) << c.text;
    }
}

TEST_F(SuiteInput, RunsCrossRowAndLayerEndsAndEqualityIsExact) {
    grid(2, 2, 2);
    auto& w = state().Work_Array;
    w.redim({1, 2}, {1, 2}, {1, 2});
    // The next float above 1 is the smallest difference a comparison can see. A comparison with a
    // tolerance would join both values into one run.
    const float a = 1.0f, b = std::nextafter(1.0f, 2.0f);
    // Walk order (layer 2, then 1; rows 2, then 1): (1,2,2) (2,2,2) (1,1,2) (2,1,2) (1,2,1) ...
    w(1, 2, 2) = a, w(2, 2, 2) = 3, w(1, 1, 2) = 3, w(2, 1, 2) = 3;
    w(1, 2, 1) = 3, w(2, 2, 1) = a, w(1, 1, 1) = b, w(2, 1, 1) = b;
    TextOut out(file(".x"), TextOut::Mode::Output);
    // The ranges are given in walking order: columns 1 to 2, rows 2 to 1, layers 2 to 1.
    Print_Array_Horizontal(out, "hea", 1, 2, 2, 1, 2, 1);
    // b differs from a in the last bit only: its run stands apart although both read "1.".
    EXPECT_EQ(out.bytes(), "1. 4*3. 1. 2*1. \r\n");
}

TEST_F(SuiteInput, ANonFiniteValueGoesToTheErrorDialogOnceAndIsWrittenAsZero) {
    grid(2, 2, 1);
    auto& w = state().Work_Array;
    w.redim({1, 2}, {1, 2}, {1, 1});
    w(1, 2, 1) = 1, w(2, 2, 1) = std::numeric_limits<float>::quiet_NaN();
    w(1, 1, 1) = 0, w(2, 1, 1) = -std::numeric_limits<float>::infinity();
    TextOut out(file(".x"), TextOut::Mode::Output);
    Print_Array_Horizontal(out, "hea", 1, 2, 2, 1, 1, 1);
    // Both replaced values join the real 0 between them, so the replacement must take place before
    // runs are compared.
    EXPECT_EQ(out.bytes(), "1. 3*0. \r\n");
    const auto e = ui.of_kind("error");
    // Two cells are bad, yet one dialog is expected for the whole array.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].value, 6);
    EXPECT_EQ(e[0].title, "TervanSuite.Print_Array_Horizontal");
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(SuiteInput, ThePropertyTable) {
    cube();
    Mco_File mco = Fresh_Mco_File(15);
    // Values start at column 11, after a padded label, and there is one for each zone in order.
    mco.line(2) = "Por       0.3 0.2 1E-05";
    mco.line(5) = "ANISOI    2.34567 0.5 1";
    Write_Mco_File(file(".mco").string(), mco);
    Write_Input();
    const std::vector<std::string> t = block("# units (initial + apriori)");
    ASSERT_EQ(t.size(), 15u);
    // Porosity is copied as it was typed, so 1E-05 survives in the third row, while the anisotropy
    // 2.34567 is rounded to 2.346. The last column is the zone number.
    EXPECT_EQ(t[0],
              "0.3       2.346     1.0       1.E-12              1.0       1.0       2.9       0.0       1");
    EXPECT_EQ(t[1],
              "0.2       0.5       1.0       1.E-12              1.0       1.0       2.9       0.0       2");
    EXPECT_EQ(t[2].substr(0, 24), "1E-05     1.0       1.0 ");
    // Zones beyond a line's values show zeros.
    EXPECT_EQ(t[3].substr(0, 24), "0         0.0       1.0 ");
    EXPECT_EQ(after("# errors  (apriori)"), ".5    1.d-4 1.d-4 6.  1.d-4 1.d-4 0.3  0.000001D-6    1");
    // The error table has a line for each zone as well, and the one for zone 15 ends the file.
    EXPECT_TRUE(suite().ends_with(".5    1.d-4 1.d-4 6.  1.d-4 1.d-4 0.3  0.000001D-6    15\r\n"));
    EXPECT_EQ(state().Input_Error, 0);
}

} // namespace

namespace {

TEST_F(SuiteInput, ARefusedCheckWritesNothingAndKeepsAnOlderFile) {
    cube();
    // The check runs before the file is opened. That is why the older contents survive, no
    // progress is shown and the status stays at 1.
    Data_Status(10, 1) = 0; // the simulation type is not defined
    Data_Status(1, 2) = 1;
    write_bytes(file(".suite"), "older");
    CreateSuiteInput();
    EXPECT_EQ(suite(), "older");
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0], "Inputfile successfully created.");
    EXPECT_TRUE(progress_calls.empty());
    EXPECT_EQ(Data_Status(1, 2), 1);
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(SuiteInput, AFailedRunSettingsFileStillGivesACompleteFileAndTheFailureMessage) {
    cube();
    // A ".typ" that cannot be read as a text file: a folder of that name.
    std::filesystem::remove(file(".typ"));
    std::filesystem::create_directory(file(".typ"));
    // Starts at 0, the opposite of the golden file test, so the 1 expected below must have been
    // set by the failed run.
    Data_Status(1, 2) = 0;
    CreateSuiteInput();
    EXPECT_TRUE(suite().ends_with("0.000001D-6    15\r\n"));
    EXPECT_EQ(ui.messages().back(), "Error occured -> TERVAN Inputfile not complete.");
    EXPECT_EQ(ui.of_kind("message").back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(Data_Status(1, 2), 1);
    EXPECT_NE(read_bytes(file(".qx1")).find("\r\nMENU_1_2=1\r\n"), std::string::npos);
}

TEST_F(SuiteInput, AShortLayerFileGoesToTheErrorDialogAndFailsTheRun) {
    cube();
    // The layer types are there (the check passes), the thicknesses are not.
    write_bytes(file(".l"), "3\r\n 0\r\n 0\r\n 0\r\n");
    std::vector<std::string> entered;
    // Records each function as it is entered. The first three entries give the call path from the
    // outermost function to the one that reads the layer file.
    error_reporters().enter = [&](const std::string& line) { entered.push_back(line); };
    CreateSuiteInput();
    ASSERT_GE(entered.size(), 3u);
    EXPECT_EQ(entered[0], "[TervanSuite] Function CreateSuiteInput()");
    EXPECT_EQ(entered[1], "[TervanSuite] Function Write_Input()");
    EXPECT_EQ(entered[2], "[TervanSuite] Function Grid_size(FN_new As Integer)");
    const auto e = ui.of_kind("error");
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].title, "TervanSuite.Grid_size");
    // The same value is expected for a mineral file that is too short: input past the end of the
    // file.
    EXPECT_EQ(e[0].value, 62);
    EXPECT_EQ(ui.messages().back(), "Error occured -> TERVAN Inputfile not complete.");
    EXPECT_EQ(Data_Status(1, 2), 1);
}

TEST_F(SuiteInput, AGridFileOfAnotherGridIsReportedAndTheModelsGridIsWritten) {
    cube();
    // ".xy" of a 4 x 3 x 3 grid; the open model keeps its own widths.
    write_bytes(file(".xy"), "4 3 3\r\n 1\r\n 1\r\n 1\r\n 1\r\n 2\r\n 2\r\n 2\r\n");
    Write_Input();
    const auto e = ui.of_kind("error");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].value, 5);
    EXPECT_EQ(e[0].text, "The grid file does not match the open model.");
    EXPECT_EQ(state().Input_Error, -1);
    // The model's own size and widths must survive the failed read, so the file's 4 columns and
    // its widths of 1 and 2 may not reach the shared state.
    EXPECT_EQ(state().Model_Header.NCOL, 3);
    EXPECT_EQ(state().DELR(1), 100.0f);
    EXPECT_EQ(after("# grid"), "3 3 3");
    EXPECT_EQ(after("# delx"), "2*100. 50. ");
}

TEST_F(SuiteInput, TheDebyeHueckelModelTakesItsTableFromTheMineralFile) {
    cube();
    Data_Status(10, 13) = 1;
    std::string dhm;
    // The padding makes every label 10 characters long, for one and two digits alike, so values
    // start at column 11. Line n holds n for zone 1 and n + 100 for zone 2, which shows the source
    // line of each number in the table.
    for (int n = 1; n <= 14; ++n)
        dhm += std::string("L") + std::to_string(n) + std::string(8 - std::to_string(n).size(), ' ') + " " +
               std::to_string(n) + " " + std::to_string(n + 100) + "\r\n";
    write_bytes(file(".dhm"), dhm);
    Write_Input();
    const std::vector<std::string> t = block("# units (initial + apriori)");
    ASSERT_EQ(t.size(), 15u);
    EXPECT_EQ(t[0],
              "2         5.0       6.0       3.                  13.0      14.0      11.0      12.0      1");
    EXPECT_EQ(t[1].substr(0, 10), "102       ");
    EXPECT_EQ(state().Input_Error, 0);

    // A mineral file of fewer than 14 lines: input past its end, the table of zeros.
    ui.calls.clear();
    write_bytes(file(".dhm"), "L1\r\nPor       0.3\r\n");
    Write_Input();
    ASSERT_EQ(ui.of_kind("error").size(), 1u);
    EXPECT_EQ(ui.of_kind("error")[0].value, 62);
    EXPECT_EQ(state().Input_Error, -1);
    EXPECT_EQ(block("# units (initial + apriori)").size(), 15u);
}

TEST_F(SuiteInput, PropertyLinesThatCannotBeReadGoToTheErrorDialog) {
    struct Case {
        const char* name;
        std::string line; // replaces line 2 ("Por")
        int error;
    };
    const Case cases[] = {
        {"short", "Por", 13},
        {"blank at 11", "Por        0.3", 13},
        {"no number", "Por       0.3 abc", 13},
    };
    for (const Case& c : cases) {
        // GoogleTest calls SetUp once per test, so it is repeated here for each case. The recorded
        // dialogs are cleared as well, since exactly one error is expected per case.
        SetUp();
        ui.calls.clear();
        cube();
        Mco_File mco = Fresh_Mco_File(15);
        mco.line(2) = c.line;
        Write_Mco_File(file(".mco").string(), mco);
        Write_Input();
        const auto e = ui.of_kind("error");
        ASSERT_EQ(e.size(), 1u) << c.name;
        EXPECT_EQ(e[0].title, "TervanSuite.Write_Perm_Por_Table") << c.name;
        EXPECT_EQ(e[0].value, c.error) << c.name;
        EXPECT_EQ(state().Input_Error, -1) << c.name;
        // The user went on: the table is written with zeros for the line.
        EXPECT_EQ(block("# units (initial + apriori)").size(), 15u) << c.name;
    }
    SetUp();
    ui.calls.clear();
    cube();
    Mco_File mco = Fresh_Mco_File(15);
    std::string many = "Por      ";
    // Sixteen values are one more than the 15 zones of the table. This is reported with its own
    // value, 9, instead of the 13 for a line that cannot be read.
    for (int z = 1; z <= 16; ++z)
        many += " 0.1";
    mco.line(2) = many;
    Write_Mco_File(file(".mco").string(), mco);
    Write_Input();
    ASSERT_EQ(ui.of_kind("error").size(), 1u);
    EXPECT_EQ(ui.of_kind("error")[0].value, 9);
}

// At least one decimal is kept, so whole numbers end in ".0", and other trailing zeros are
// dropped. Rounding can carry into the whole part, as 9.9996 becomes 10.0, and small values vanish
// to 0.0. 2.3445 gives 2.344, so a final 5 is not simply rounded up.
TEST_F(SuiteInput, ThreeDecimalsAtMost) {
    const std::pair<float, const char*> cases[] = {
        {1, "1.0"},        {0.5f, "0.5"},      {2.34567f, "2.346"}, {0, "0.0"},
        {-12, "-12.0"},    {0.0001f, "0.0"},   {1e-5f, "0.0"},      {123456, "123456.0"},
        {9.9996f, "10.0"}, {2.3445f, "2.344"}, {-0.25f, "-0.25"}};
    for (const auto& [v, text] : cases)
        EXPECT_EQ(one_to_three_decimals(v), text) << text;
}

} // namespace
