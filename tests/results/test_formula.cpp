// Convert Results with Formula: the formula check, the operand keys, the left-to-right evaluation
// with the zone mask and the GWB table, and the "-Calc.vtk" file written from a result file.

#include "core/arrays/dataset_numbers.h"
#include "core/formats/default_settings_files.h"
#include "core/services/file_dialogs.h"
#include "platform/numbers.h"
#include "results/formula.h"
#include "results_fixture.h"

#include <cmath>

namespace qx::test {
namespace {

using namespace qx::results;

// Runs formulas on a grid of four cells and reads the written file back. The helpers build on each
// other: geometry sets the cell sizes, run writes a result and converts it, calc returns the
// numbers.
struct Formula : ResultsFixture {
    std::vector<std::string> progress;
    void SetUp() override {
        ResultsFixture::SetUp();
        core::Set_Program_Start_Values();
        core::Set_Model_Paths((dir / "model.qx1").string());
        // The counts must agree with the I0, J0 and K0 that run writes, 2, 1 and 2. A test that
        // changes the grid has to keep to those file counts.
        geometry(2, 1, 2);
        auto& h = hooks();
        h.show_progress_window = [this](const std::string& c, int, int) { progress.push_back(c); };
        h.progress_window_value = [] { return 0.0; };
        h.set_progress_window_value = [](double) {};
        h.hide_progress_window = [this] { progress.push_back("hidden"); };
    }
    // A grid of 10 m columns, 5 m rows and 2 m layers.
    void geometry(int ncol, int nrow, int nlay, int orientation = 0) {
        // The width arrays are dimensioned for the new counts before they are filled; columns and
        // rows count from 1, layers from 0.
        grid(ncol, nrow, nlay, orientation);
        auto& s = core::state();
        s.Dimension_Geometry(static_cast<std::int16_t>(ncol), static_cast<std::int16_t>(nrow));
        for (int i = 1; i <= ncol; ++i)
            s.DELR(i) = 10;
        for (int j = 1; j <= nrow; ++j)
            s.DELC(j) = 5;
        for (int k = 0; k < nlay; ++k)
            s.Layer_Real_Array(k) = 2;
    }
    // The values of the written "-Calc.vtk" after its LOOKUP_TABLE line.
    std::vector<double> calc(const std::string& nlo) {
        // The last four characters, ".nlo", are replaced by the suffix of the output file.
        const std::string text = read_bytes(nlo.substr(0, nlo.size() - 4) + "-Calc.vtk");
        std::vector<double> v;
        std::size_t at = text.find("LOOKUP_TABLE DEFAULT\r\n");
        // 22 is the length of the search text with its CR LF. The line has to be present for the
        // position to mean anything.
        std::string rest = text.substr(at + 22);
        std::size_t p = 0;
        while ((p = rest.find_first_not_of(" \r\n", p)) != std::string::npos) {
            // At the last number the end may be npos. substr then takes the rest, and the next
            // search from npos ends the loop.
            const std::size_t e = rest.find_first_of(" \r\n", p);
            v.push_back(read_number(rest.substr(p, e - p)));
            p = e;
        }
        return v;
    }
    std::string run(const std::string& body, const std::string& formula,
                    Vtk_Dataset type = Vtk_Dataset::Structured_Points) {
        const std::string nlo = file("model.nlo", "# I0\r\n 2\r\n# J0\r\n 1\r\n# K0\r\n 2\r\n" + body);
        // Output of an earlier run is removed first, so a file found afterwards was written by
        // this call. The tests for refusals depend on it.
        std::filesystem::remove(dir / "model-Calc.vtk");
        // The type is passed by pointer because null stands for no type chosen.
        Convert_Formula(nlo, formula, &type);
        return nlo;
    }
};

// The order of the blocks matters, since operands are read forward through the file: PERM + TEMP
// can be read from this text, TEMP + PERM cannot.
const std::string kBlocks = "# GEOLOGY\r\n7 3 7 1\r\n# PERM\r\n2 4 6 8\r\n# CONC           1\r\n1.5 2 0 3\r\n"
                            "# CONC           2\r\n10 20 30 40\r\n# CONC          12\r\n1 1 1 1\r\n"
                            "# CONCM           3\r\n0.5 0.5 0.5 0.5\r\n# TEMP\r\n-1 0 200 95.5\r\n";

TEST_F(Formula, FormulasAreEvaluatedLeftToRight) {
    const double g = 200;
    // Expected values are per cell. In the first cell PERM + CONC1 * CONC2 is (2 + 1.5) * 10 = 35,
    // not 17. GEOLOGY7 in front is a mask, 1 in zone 7 and 0 elsewhere, so times PERM it gives 2,
    // 0, 6, 0. As a later operand it supplies the zone numbers themselves: 2 * 7 = 14 and 4 * 3 =
    // 12. GWB looks up the value reached so far, whichever operator stands before it.
    const struct {
        const char* formula;
        std::vector<double> values;
        std::string body = kBlocks;
    } cases[] = {
        {"CONC1 + CONC2 + CONC12", {12.5, 23, 31, 44}},
        {"GEOLOGY7 * PERM", {2, 0, 6, 0}},
        {"GEOLOGY7 + PERM", {3, 4, 7, 8}},          // the mask, then the sum
        {"PERM * GEOLOGY7", {14, 12, 42, 8}, "# PERM\r\n2 4 6 8\r\n# GEOLOGY\r\n7 3 7 1\r\n"}, // zone numbers
        {"PERM + CONC1 * CONC2", {35, 120, 180, 440}}, // no precedence
        {"PERM - CONC1 / CONC2", {0.05, 0.1, 0.2, 0.125}},
        {"CONCM3", {0.5, 0.5, 0.5, 0.5}},
        {"GWB + TEMP", {-1, 0, 200, 95.5}},          // GWB first starts from 0
        {"CONC1 * GWB", {0.0001947 * g * 0 + 0, 0.0001947 * g, 0, 0.0001947 * g}},
        {"CONC1 + GWB", {0, 0.0001947 * g, 0, 0.0001947 * g}},
        {"TEMP * GWB", {0, 0, 0, 0.0001192 * g}},   // below 0 and 121 and above give 0
    };
    for (const auto& c : cases) {
        // Messages are collected over the whole test, so they are cleared for each case to keep an
        // earlier one from counting here.
        ui.calls.clear();
        const std::string nlo = run(c.body, c.formula);
        ASSERT_TRUE(ui.messages().empty()) << c.formula << ": " << ui.messages()[0];
        const std::vector<double> got = calc(nlo);
        // The sizes are compared first because the loop below indexes both lists.
        ASSERT_EQ(got.size(), c.values.size()) << c.formula;
        for (std::size_t n = 0; n < got.size(); ++n)
            EXPECT_NEAR(got[n], c.values[n], 1e-5 * (1 + std::abs(c.values[n]))) << c.formula << " " << n;
    }
    EXPECT_EQ(Operand_Key("CONC12"), "CONC" + std::string(10, ' ') + "12");
    EXPECT_EQ(Operand_Key("CONCM3"), "CONCM" + std::string(11, ' ') + "3");
    // The number after GEOLOGY picks a zone and is not part of the block's name, so it is left out
    // of the key.
    EXPECT_EQ(Operand_Key("GEOLOGY12"), "GEOLOGY");
    EXPECT_DOUBLE_EQ(GWB_Chemistry()[0], 0);
    // Fractions are cut off, not rounded, on lookup: a temperature of 95.5 uses entry 95, whereas
    // 96 would give 0. In the same way the 1.5 of CONC1 uses entry 1.
    EXPECT_DOUBLE_EQ(GWB_Chemistry()[95], 0.0001192 * 200);
    EXPECT_DOUBLE_EQ(GWB_Chemistry()[96], 0);
}

// What Debian's python3-vtk9 legacy reader (vtkDataSetReader) makes of a file: the class and
// dimensions, the array's name and size, its values. "!" and the reason when it cannot run.
std::string vtk_read_back(const std::string& file) {
    // Prints at most four values, rounded to four decimals, which keeps the expected text short
    // and free of float noise.
    static const char* script = "import sys, vtk\n"
                                "r = vtk.vtkDataSetReader()\n"
                                "r.SetFileName(sys.argv[1])\n"
                                "r.ReadAllScalarsOn()\n"
                                "r.Update()\n"
                                "d = r.GetOutput()\n"
                                "print(d.GetClassName(), *d.GetDimensions())\n"
                                "a = d.GetPointData().GetArray(0)\n"
                                "print(a.GetName(), a.GetNumberOfTuples())\n"
                                "print(*[round(a.GetValue(t), 4) for t in range(min(a.GetNumberOfTuples(), 4))])\n";
    return run_vtk(script, file);
}

TEST_F(Formula, ADivisionByZeroGivesZeroAndOneWarning) {
    const std::string nlo = run(kBlocks, "PERM / CONC1");
    const std::vector<double> got = calc(nlo);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[0], 2 / 1.5, 1e-6);
    // The cells are 2 / 1.5, 4 / 2, 6 / 0 and 8 / 3. The third keeps 0 and the conversion carries
    // on; the single message gives the number of such cells.
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(got[2], 0);
    EXPECT_NEAR(got[3], 8 / 3.0, 1e-6);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "The formula divided by zero in 1 cells; they hold 0.");
}

TEST_F(Formula, RefusalsWriteNothing) {
    // The message quotes the part that was refused. Two spaces in a row leave an empty part
    // between them, and so does an empty formula, hence the messages that end after the colon. An
    // operator at the end, a three-digit number and GEOLOGY without a zone are refused as well.
    const struct {
        const char* formula;
        const char* message;
    } cases[] = {
        {"Formula for data conversion", "No formula defined!\n\rPlease define calculation."},
        {"TEMP x PERM", "The formula cannot be used: x"},
        {"TEMP  + PERM", "The formula cannot be used: "},
        {"TEMP +", "The formula cannot be used: +"},
        {"CONC100 + TEMP", "The formula cannot be used: CONC100"},
        {"GEOLOGY * TEMP", "The formula cannot be used: GEOLOGY"},
        {"", "The formula cannot be used: "},
        {"TEMP + PERM", nullptr}, // PERM stands before TEMP
    };
    for (const auto& c : cases) {
        ui.calls.clear();
        progress.clear();
        run(kBlocks, c.formula);
        ASSERT_EQ(ui.messages().size(), 1u) << c.formula;
        if (c.message) {
            EXPECT_EQ(ui.messages()[0], c.message);
            // A formula that fails the check is turned down before the progress window opens.
            EXPECT_TRUE(progress.empty()) << c.formula;
        } else {
            // Here the formula itself is valid. TEMP is found first, and the search for PERM goes
            // on from there to the end of the file without meeting it. Even so, no partial output
            // is left.
            EXPECT_EQ(ui.messages()[0], "The block of PERM is not found in " + (dir / "model.nlo").string() +
                                            ".\n\rOperands are read in the order of their blocks in the file; "
                                            "nothing is written.");
        }
        EXPECT_EQ(ui.of_kind("message")[0].title, "Convert Data");
        EXPECT_FALSE(std::filesystem::exists(dir / "model-Calc.vtk")) << c.formula;
    }
    ui.calls.clear();
    // Both the file and the type are missing, and the message is about the file, so that check
    // comes first. The next call uses the file left by the last case and gets as far as the type.
    Convert_Formula((dir / "none.nlo").string(), "TEMP", nullptr);
    EXPECT_EQ(ui.messages()[0], "Default file does not exist!\n\rPlease browse for a valid file.");
    Convert_Formula((dir / "model.nlo").string(), "TEMP", nullptr);
    EXPECT_EQ(ui.messages()[1], "No data set type chosen!\n\rPlease opt for one.");
}

TEST_F(Formula, ANonHorizontalGridIsReadAndWrittenExchanged) {
    geometry(2, 2, 1, 1); // the file holds NCOL x NLAY x NROW = 2 x 1 x 2
    const std::string nlo = run("# TEMP\r\n1 2 3 4\r\n# PERM\r\n4*1\r\n", "TEMP + PERM");
    EXPECT_TRUE(ui.messages().empty());
    const std::string text = read_bytes(dir / "model-Calc.vtk");
    EXPECT_NE(text.find("DIMENSIONS 2 1 2\r\n"), std::string::npos) << text;
    // Layer thickness and row height change places along with the counts: 10 per column, then 2
    // per layer, then 5 per row.
    EXPECT_NE(text.find("SPACING 10 2 5\r\n"), std::string::npos) << text;
    // The values are 1 to 4 plus 1, still in the order of the file; exchanging the axes does not
    // move any of them.
    EXPECT_EQ(calc(nlo), (std::vector<double>{2, 3, 4, 5}));
    EXPECT_EQ(progress, (std::vector<std::string>{"", "Reading TEMP, patience ...", "Reading PERM, patience ...",
                                                  "Calculating values, patience ...", "hidden"}));
    const std::string back = vtk_read_back((dir / "model-Calc.vtk").string());
    // The skip stands after the checks on the text, so those are made even where Python or VTK is
    // absent. substr drops the leading "!".
    if (back == "!no python3" || back == "!no vtk") GTEST_SKIP() << back.substr(1);
    EXPECT_EQ(back, "vtkStructuredPoints 2 1 2\nCalc 4\n2.0 3.0 4.0 5.0\n");
}

} // namespace
} // namespace qx::test

#include "core/startup/open_model.h"
#include "results/qt/convert_formula.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qx::test {
namespace {

using results::ConvertFormula;

struct FormulaWindow : Formula {
    void SetUp() override {
        Formula::SetUp();
        hooks().Show_Browse = [] {};
        core::Reset_File_Dialog();
    }
    void TearDown() override {
        // The form is shared between tests and is closed while the fixture's model is still in
        // place.
        results::ConvertFormula_Form().close();
        Formula::TearDown();
    }
    ConvertFormula& open() {
        results::Show_ConvertFormula();
        return results::ConvertFormula_Form();
    }
    static void click(const ConvertFormula& w, const char* name) { w.findChild<QPushButton*>(name)->click(); }
};

TEST_F(FormulaWindow, ConvertsTheDemoResultsAndShowsItsTexts) {
    // The conversion writes beside its result file, so the examples are copied and the output
    // stays in the test's folder.
    for (const auto& e : std::filesystem::directory_iterator(QX_EXAMPLES))
        if (e.is_regular_file()) std::filesystem::copy_file(e.path(), dir / e.path().filename());
    core::Init_File_Extensions();
    std::int16_t ok = 0;
    core::Open_Model((dir / "demo.qx1").string(), "demo.qx1", ok);
    ASSERT_TRUE(ok);
    core::state().Feature_Flag = -1;
    ConvertFormula& w = open();
    const std::string nlo = (dir / "demo.nlo").string();
    EXPECT_EQ(w.file(), nlo);
    EXPECT_EQ(w.findChild<QLabel*>("lblFilename")->toolTip().toStdString(), "File to read: " + nlo);
    EXPECT_FALSE(w.findChild<QRadioButton*>("optTypeStrPoints")->isChecked());
    EXPECT_FALSE(w.findChild<QRadioButton*>("optTypeRectGrid")->isChecked());

    click(w, "cmdConvert"); // no type chosen
    w.findChild<QRadioButton*>("optTypeRectGrid")->setChecked(true);
    click(w, "cmdConvert"); // the initial formula
    // The first click met both a missing type and the initial formula but reported just the type.
    // The formula is looked at once a type is set.
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"No data set type chosen!\n\rPlease opt for one.",
                                                       "No formula defined!\n\rPlease define calculation."}));
    ui.calls.clear();
    w.findChild<QLineEdit*>("txtFormula")->setText(QStringLiteral("PHI + TEMP"));
    click(w, "cmdConvert");
    EXPECT_TRUE(ui.messages().empty());
    const std::string text = read_bytes(dir / "demo-Calc.vtk");
    const auto& h = core::state().Model_Header;
    EXPECT_NE(text.find("DATASET RECTILINEAR_GRID\r\nDIMENSIONS " + std::to_string(h.NCOL) + " " +
                        std::to_string(h.NROW) + " " + std::to_string(h.NLAY) + "\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("SCALARS Calc float\r\n"), std::string::npos);
    const std::string back = vtk_read_back((dir / "demo-Calc.vtk").string());
    // Without Python or VTK just this block is left out, as the checks on values, labels and help
    // below do not need them.
    if (back != "!no python3" && back != "!no vtk") {
        // Takes the text up to the second line feed: the class with its dimensions, then the array
        // name and size. The printed values are left to the comparison below.
        EXPECT_EQ(back.substr(0, back.find('\n', back.find('\n') + 1) + 1),
                  "vtkRectilinearGrid " + std::to_string(h.NCOL) + " " + std::to_string(h.NROW) + " " +
                      std::to_string(h.NLAY) + "\nCalc " + std::to_string(h.NCOL * h.NROW * h.NLAY) + "\n");
    }
    // Each value the cell's head plus its temperature.
    std::vector<float> sum;
    for (const char* key : {"# PHI", "# TEMP"}) {
        // The file is opened anew for each key, so this sum does not depend on the order of the
        // blocks, unlike the formula.
        TextStream in(nlo);
        ASSERT_TRUE(results::Find_Key_Line(in, key));
        ASSERT_TRUE(results::ReadGrossArray(h.NCOL, h.NROW, h.NLAY, in, key));
        // Each read leaves its values in the shared NLO_Array, so they are added before the next
        // one. The first resize fills the sum with zeros; the second leaves the size as it is and
        // keeps the values.
        sum.resize(results::NLO_Array.size());
        for (std::size_t n = 0; n < sum.size(); ++n)
            sum[n] = static_cast<float>(static_cast<double>(sum[n]) + results::NLO_Array.data()[n]);
    }
    const std::vector<double> got = calc(nlo);
    ASSERT_EQ(got.size(), sum.size());
    for (std::size_t n = 0; n < sum.size(); ++n)
        EXPECT_NEAR(got[n], sum[n], 1e-5 * (1 + std::abs(sum[n]))) << n;

    // Labels: 50 characters whole, 60 as 45 + 8 + 45.
    const std::string p50 = std::string(46, 'a') + ".nlo";
    EXPECT_EQ(results::Formula_Name_on_Label(p50), p50);
    // The file name alone has 64 characters, so the path is over the limit of 50 whatever the
    // folder. No such file is created: browsing takes the name, and existence is a matter for
    // Convert.
    const std::string chosen = (dir / (std::string(60, 'r') + ".nlo")).string();
    ui.answer(chosen);
    click(w, "cmdBrowse");
    EXPECT_EQ(ui.of_kind("open")[0].text, "Open *.nlo Result File");
    EXPECT_EQ(w.file(), chosen);
    EXPECT_EQ(w.findChild<QLabel*>("lblFilename")->text().toStdString(),
              chosen.substr(0, 45) + "...  ..." + chosen.substr(chosen.size() - 45));
    // After browsing the tooltip reads "File to convert", where the opened form said "File to
    // read".
    EXPECT_EQ(w.findChild<QLabel*>("lblFilename")->toolTip().toStdString(), "File to convert: " + chosen);

    ui.calls.clear();
    click(w, "cmdHelp");
    const auto help = ui.of_kind("message");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].title, "Convert Formula");
    EXPECT_EQ(help[0].icon, MsgIcon::Information);
    EXPECT_NE(help[0].text.find("added to, substracted from, multiplied with , or divided by any other.\n\r\r"),
              std::string::npos);
    // The expected ending is exactly 50 characters long, counting the line feed and the two
    // carriage returns; a change to the text needs a new length here.
    EXPECT_EQ(help[0].text.substr(help[0].text.size() - 50),
              "only)\n\r\rThe name of the output file is: *-Calc.vtk");
    click(w, "cmdExit");
    EXPECT_FALSE(w.isVisible());
}

} // namespace
} // namespace qx::test
