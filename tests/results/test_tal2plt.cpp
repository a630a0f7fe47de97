// The Tecplot rewrite: output names, renames and recalculations, the checks of the input, the
// dialog, and a read-back through VTK's Tecplot reader where it is installed.

#include "results_fixture.h"

#include "core/services/file_dialogs.h"
#include "platform/runtime_error.h"
#include "results/qt/tal2plt_dialog.h"
#include "results/tal2plt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <sstream>

namespace qx::test {
namespace {

using namespace qx::results;

// The simulator's 24 columns, names spread over lines 2 to 4.
const std::vector<std::string> kNames{"X",  "Y",  "Z",  "V4", "V5", "V6",  "H",     "T",
                                      "V9", "V10", "V11", "Perm", "Por", "C1", "C2", "C3",
                                      "C4", "C5", "C6", "C7", "C8", "C9", "CMIN1", "CMIN2"};

// A Tecplot file of `names` with `points` points; value (p, c) is p + c / 100 unless `values` gives
// the points.
std::string tecplot(const std::vector<std::string>& names, int points,
                    const std::vector<std::vector<std::string>>& values = {}) {
    // Builds the header and the points as text. By default the digits name the cell: point 1 is
    // 1.09 in column 9 and 1.10 in column 10. Given values are copied as typed, so they may be in
    // a form a number would lose, such as 5.2D0; they need a row for each point and a field for
    // each name.
    std::string t = "TITLE = \"run 1\"\r\nVARIABLES = ";
    for (std::size_t c = 0; c < names.size(); ++c) {
        t += "\"" + names[c] + "\"" + (c + 1 < names.size() ? "," : "");
        if (c == 9 || c == 19) t += "\r\n"; // names on three lines
    }
    t += "\r\nZONE T=\"zone 1\", I=2, J=2, F=POINT\r\n";
    for (int p = 0; p < points; ++p) {
        for (std::size_t c = 0; c < names.size(); ++c) {
            t += values.empty() ? std::to_string(p + 1) + "." + (c < 9 ? "0" : "") + std::to_string(c + 1)
                                : values[static_cast<std::size_t>(p)][c];
            // Eight values per line with bare line feeds, while the header uses CR LF, so the
            // reader has to take both. A point of 24 columns takes three lines plus the empty one
            // added below.
            t += c % 8 == 7 ? "\n" : " "; // a point over several lines
        }
        t += "\n";
    }
    return t;
}

// The form struct holds what the dialog would pass on, so the rewrite can be tested without a
// window. A test sets its fields, calls Rewrite_Tecplot and reads the output back with data() and
// variables().
struct Tal2plt : ResultsFixture {
    Tal2plt_Form form;
    void SetUp() override {
        ResultsFixture::SetUp();
        form.Input = (dir / "run.tal").string();
        form.Output = (dir / "run.plt").string();
    }
    // The data lines of the output, split at the TABs (each line begins with one).
    std::vector<std::vector<std::string>> data() const {
        // The output has three header lines, because the names are joined into one, and then one
        // line per point.
        std::istringstream in(read_bytes(form.Output));
        std::string line;
        std::vector<std::vector<std::string>> rows;
        for (int n = 0; std::getline(in, line); ++n) {
            // getline splits at the line feed, so the CR must still be there and is taken off
            // before the fields are cut.
            EXPECT_EQ(line.back(), '\r');
            line.pop_back();
            if (n < 3) continue;
            EXPECT_EQ(line[0], '\t');
            std::vector<std::string> fields;
            std::size_t p = 0;
            // p stands on the TAB before a field and q on the next one; without a next TAB the
            // field runs to the end of the line and the loop stops.
            while (p != std::string::npos) {
                const std::size_t q = line.find('\t', p + 1);
                fields.push_back(line.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1));
                p = q;
            }
            rows.push_back(fields);
        }
        return rows;
    }
    std::string variables() const {
        const std::string t = read_bytes(form.Output);
        // The names are the second line: the text between the first CR LF and the next.
        const std::size_t a = t.find("\r\n") + 2;
        return t.substr(a, t.find("\r\n", a) - a);
    }
};

TEST_F(Tal2plt, OutputNamesAndValueRules) {
    // Input that is already *.plt gets _1 added, in whatever case the extension is written, so the
    // output never has the input's name.
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"/m/run.tal", "/m/run.plt"}, {"/m/run.plt", "/m/run_1.plt"}, {"/m/RUN.PLT", "/m/RUN_1.plt"},
             {"/m/a.dat", "/m/a.plt"}})
        EXPECT_EQ(Tal2plt_Output_Name(in), out) << in;
    // A text holds a value if it starts with a number other than 0: "2.5kg" counts, the
    // placeholder "Value" and a plain word do not.
    for (const auto& [text, holds] : std::vector<std::pair<std::string, bool>>{
             {"Value", false}, {"", false}, {"0", false}, {"abc", false}, {"2.5kg", true}, {"1E-12", true},
             {"value", false}, {"-3", true}})
        EXPECT_EQ(Holds_Value(text, "Value"), holds) << text;
    // The codes are -1 for adding, 1 for subtracting, 2 for multiplying and 3 for dividing; an
    // unknown code such as 7 returns the first operand unchanged.
    EXPECT_EQ(Calculate(-1, 2, 3), 5);
    EXPECT_EQ(Calculate(1, 2, 3), -1);
    EXPECT_EQ(Calculate(2, 2, 3), 6);
    EXPECT_EQ(Calculate(3, 3, 2), 1.5);
    EXPECT_EQ(Calculate(7, 2, 3), 2);
}

TEST_F(Tal2plt, RenamesAndRecalculations) {
    // Ones everywhere, so a changed column stands out from those without a rule.
    std::vector<std::vector<std::string>> values(2, std::vector<std::string>(24, "1"));
    values[0][4] = "0.123456789"; // no rule: single precision
    values[0][11] = "2E-12";      // Perm
    // The pH is -log10(c / 1000), so 0.1 gives -log10(0.0001) = 4. The second point has 0, which
    // has no logarithm and is passed through as 0.
    values[0][13] = "0.1";        // C1 as pH
    values[1][13] = "0";
    values[0][14] = "3";
    values[0][22] = "2.6"; // CMIN1
    // The D exponent must be read like an E: 5.2 is twice the 2.6 of CMIN1 and gives 0.02 instead
    // of 0.01.
    values[1][23] = "5.2D0";
    write_bytes(form.Input, tecplot(kNames, 2, values));
    form.Check[6] = form.Check[1] = form.Check[2] = form.Check[3] = form.Check[5] = true;
    form.Text[12] = "East";
    form.Text[13] = "north ing"; // names as typed, blanks included
    // No operation is chosen for X, and the value is then added: 1 becomes 1001.
    form.txtValueX = "1000";
    form.comY = 2;
    // The placeholder keeps the multiplication chosen above from being applied, although the
    // column is still renamed.
    form.txtValueY = "Value"; // no value: unchanged
    form.Text[17] = "Head";
    form.txtValuePerm = "1E-12";
    form.comPerm = 2;
    form.Text[3] = "pH";
    // The factor applies to the element columns but not to the one named pH, so C2 goes from 3 to
    // 30 while C1 gets its logarithm.
    form.txtValueElements = "10";
    form.comElements = 2;
    form.Text[15] = "100";
    form.Text[16] = "100";
    const Tal2plt_Result r = Rewrite_Tecplot(form);
    EXPECT_EQ(r.Points, 2);
    EXPECT_EQ(r.Not_Formed, 0);
    // T and Por become Temperature and Porosity although the test enters no names for them.
    EXPECT_EQ(variables(),
              "VARIABLES = \"East\",\"north ing\",\"Z\",\"V4\",\"V5\",\"V6\",\"Head\",\"Temperature\",\"V9\","
              "\"V10\",\"V11\",\"Perm\",\"Porosity\",\"pH\",\"C2\",\"C3\",\"C4\",\"C5\",\"C6\",\"C7\",\"C8\","
              "\"C9\",\"CMIN1\",\"CMIN2\"");
    const std::string text = read_bytes(form.Output);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "TITLE = \"run 1\"");
    // The zone line is copied unchanged, and the first point follows directly with its leading
    // TAB.
    EXPECT_NE(text.find("\r\nZONE T=\"zone 1\", I=2, J=2, F=POINT\r\n\t1001\t"), std::string::npos);
    const auto rows = data();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 24u);
    EXPECT_EQ(rows[0][1], "1");          // Y without a value
    EXPECT_EQ(rows[0][4], "0.1234568");  // 7 digits, zero before the point
    EXPECT_EQ(rows[0][6], "1");          // Head renamed without a value
    EXPECT_EQ(rows[0][11], "2E-24");     // Perm x 1E-12
    EXPECT_EQ(rows[0][13], "4");         // pH of 0.1
    EXPECT_EQ(rows[1][13], "0");         // 0 stays 0
    EXPECT_EQ(rows[0][14], "30");        // the other elements x 10
    EXPECT_EQ(rows[0][22], "0.01");      // 2.6 x 100 / 1000 / 2600 x 100
    EXPECT_EQ(rows[1][23], "0.02");
    // "Ph" is not the pH column: it is multiplied like the others.
    form.Text[3] = "Ph";
    // The same input is rewritten over the earlier output; without the logarithm C1 is 0.1 x 10 =
    // 1.
    Rewrite_Tecplot(form);
    EXPECT_EQ(data()[0][13], "1");
}

TEST_F(Tal2plt, FiftyNamesAndShortFiles) {
    std::vector<std::string> fifty;
    for (int c = 1; c <= 50; ++c)
        fifty.push_back("N" + std::to_string(c));
    // Fifty columns are the limit: this file passes and the one with a 51st name is refused.
    write_bytes(form.Input, tecplot(fifty, 1));
    form.Check[2] = true;
    EXPECT_EQ(Rewrite_Tecplot(form).Points, 1);
    EXPECT_EQ(data()[0].size(), 50u);
    fifty.push_back("N51");
    write_bytes(form.Input, tecplot(fifty, 1));
    EXPECT_THROW(Rewrite_Tecplot(form), Refusal);
    // 13 columns: names 8 and 13 set, rules above the count ignored, also with their values.
    const std::vector<std::string> thirteen(kNames.begin(), kNames.begin() + 13);
    write_bytes(form.Input, tecplot(thirteen, 2));
    form.Check[5] = form.Check[1] = true;
    form.txtValueElements = "2";
    form.Text[15] = "100";
    // The element factor and the 100 belong to columns behind the thirteenth, so they find nothing
    // to change and must not fail either.
    EXPECT_EQ(Rewrite_Tecplot(form).Points, 2);
    EXPECT_EQ(variables(), "VARIABLES = \"X\",\"Y\",\"Z\",\"V4\",\"V5\",\"V6\",\"H\",\"Temperature\",\"V9\","
                           "\"V10\",\"V11\",\"Perm\",\"Porosity\"");
}

TEST_F(Tal2plt, InputItCannotRewriteLeavesTheOutputAlone) {
    form.Check[2] = true;
    const std::string good = tecplot(kNames, 2);
    struct Case {
        const char* what;
        std::string input;
        std::string in_message;
    } cases[] = {
        {"unpaired quote", "T\r\nVARIABLES = \"X\",\"Y\r\nZONE\r\n1 2\r\n", "line 2 of"},
        {"no zone", "T\r\nVARIABLES = \"X\"\r\n1\r\n", "no line holding ZONE"},
        {"no names", "T\r\nVARIABLES = X\r\nZONE\r\n1\r\n", "names no variable"},
        {"not a number", good.substr(0, good.size() - 20) + "1.5x " + good.substr(good.size() - 15),
         "1.5x\" in line 12 of"},
        {"incomplete point", good + "1 2 3\r\n", "holds 3 of 24 values"},
        {"text after the last point", good + "END\r\n", "\"END\" in line 14 of"},
    };
    for (const Case& c : cases) {
        write_bytes(form.Input, c.input);
        // Old contents are put there before each case, so a rewrite that opened the output before
        // the input was fully checked would be noticed.
        write_bytes(form.Output, "old");
        try {
            Rewrite_Tecplot(form);
            // This records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what;
        } catch (const Refusal& e) {
            EXPECT_NE(e.text().find(c.in_message), std::string::npos) << c.what << ": " << e.text();
            EXPECT_NE(e.text().find(form.Input), std::string::npos) << c.what;
        }
        EXPECT_EQ(read_bytes(form.Output), "old") << c.what;
    }
    std::filesystem::remove(form.Output);
    write_bytes(form.Input, good + "x");
    EXPECT_THROW(Rewrite_Tecplot(form), Refusal);
    // Where no output existed, a refused input must not leave a partial one.
    EXPECT_FALSE(std::filesystem::exists(form.Output));
    // A pH of a negative value cannot be formed: written as 0 and counted.
    std::vector<std::vector<std::string>> values(1, std::vector<std::string>(24, "1"));
    values[0][13] = "-5";
    write_bytes(form.Input, tecplot(kNames, 1, values));
    form.Check[5] = true;
    form.Text[3] = "ph";
    form.txtValueElements = "1";
    // One bad value does not refuse the file. A concentration of 0 is not counted here, as the
    // first test of the rewrite shows.
    EXPECT_EQ(Rewrite_Tecplot(form).Not_Formed, 1);
    EXPECT_EQ(data()[0][13], "0");
}

TEST_F(Tal2plt, VtkReadsTheRewrittenFile) {
    // Four points, as the zone's I=2, J=2 promises, since a foreign reader relies on these counts.
    write_bytes(form.Input, tecplot(kNames, 4));
    form.Check[6] = form.Check[2] = true;
    form.Text[12] = "x"; // any case of X stays a coordinate
    form.Text[14] = "Depth"; // a renamed axis is a point array
    form.Text[17] = "Head";
    // Added to H, so the first point's 1.07 becomes 101.07.
    form.txtValueH = "100";
    Rewrite_Tecplot(form);
    // The script prints four lines: the number of points, the sorted names of the point arrays,
    // the Head values and the x coordinates. Rounding to four places keeps single-precision noise
    // out of the comparison.
    const char* script = "import sys, vtk\n"
                         "r = vtk.vtkTecplotReader()\n"
                         "r.SetFileName(sys.argv[1])\n"
                         "r.Update()\n"
                         "b = r.GetOutput().GetBlock(0)\n"
                         "pd = b.GetPointData()\n"
                         "print(b.GetNumberOfPoints())\n"
                         "print(*sorted(pd.GetArrayName(i) for i in range(pd.GetNumberOfArrays())))\n"
                         "print(*[round(pd.GetArray('Head').GetValue(i), 4) for i in range(4)])\n"
                         "print(*[round(b.GetPoint(i)[0], 4) for i in range(4)])\n";
    QProcess py;
    // With -c the first argument after the script is sys.argv[1], so the path needs no quoting
    // inside the script.
    py.start("/usr/bin/python3", {"-c", script, QString::fromStdString(form.Output)});
    // waitForFinished is also false when the program cannot be started, so a machine without
    // Python skips the test.
    if (!py.waitForFinished(120000) || py.exitStatus() != QProcess::NormalExit) GTEST_SKIP() << "no python3";
    const std::string err = py.readAllStandardError().toStdString();
    // Only a missing module skips; another script error ends with a non-zero exit code and fails
    // with its message.
    if (err.find("No module named") != std::string::npos) GTEST_SKIP() << "no vtk";
    ASSERT_EQ(py.exitCode(), 0) << err;
    // X and Y are absent from the names because the reader took them as coordinates, while the
    // renamed Z appears as Depth.
    EXPECT_EQ(py.readAllStandardOutput().toStdString(),
              "4\nC1 C2 C3 C4 C5 C6 C7 C8 C9 CMIN1 CMIN2 Depth Head Perm Porosity Temperature V10 V11 V4 V5 "
              "V6 V9\n101.07 102.07 103.07 104.07\n1.01 2.01 3.01 4.01\n");
}

// ---- The dialog ----

struct Tal2pltWindow : Tal2plt {
    void SetUp() override {
        Tal2plt::SetUp();
        core::Reset_File_Dialog();
        // The hook writes into this fixture's list, so it must not be called once the test object
        // is gone.
        hooks().Call_Help = [this](std::int16_t n) { help.push_back(n); };
    }
    void TearDown() override {
        // The form is one shared object, so it is closed here and does not stay open for the next
        // test.
        tal2plt_Form().close();
        Tal2plt::TearDown();
    }
    std::vector<int> help;
    tal2plt& open() {
        // The window is shown first; the reference returned is to that same shared form.
        Show_tal2plt();
        return tal2plt_Form();
    }
    // The name must be the widget's object name: findChild returns null for an unknown one, and
    // the click would then go through a null pointer.
    static void click(tal2plt& w, const char* name) { w.findChild<QPushButton*>(name)->click(); }
    static QString label(tal2plt& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }
};

TEST_F(Tal2pltWindow, BrowseThenRewrite) {
    tal2plt& w = open();
    EXPECT_EQ(w.windowTitle(), "Rewrite TecPlot Result Files");
    ui.answer(std::string());
    click(w, "cmdBrowse"); // cancelled: nothing changes
    EXPECT_EQ(label(w, "Label1"), "File to rewrite (*.tal/*.plt)");
    // No file is chosen yet, so this click yields the first of the four messages checked at the
    // end.
    click(w, "cmdRewrite");
    write_bytes(form.Input, tecplot(kNames, 4));
    ui.answer(form.Input);
    click(w, "cmdBrowse");
    const auto open_calls = ui.of_kind("open");
    // The cancelled dialog was recorded as well, so the successful one is the second.
    ASSERT_EQ(open_calls.size(), 2u);
    EXPECT_EQ(open_calls[1].text, "Open *.tal Data File");
    EXPECT_EQ(label(w, "Label1").toStdString(), form.Input);
    EXPECT_EQ(label(w, "Label2").toStdString(), form.Output);
    // A file is chosen but no box is checked, so nothing is written.
    click(w, "cmdRewrite");
    EXPECT_FALSE(std::filesystem::exists(form.Output));
    // The operation lists take no typed text.
    EXPECT_FALSE(w.findChild<QComboBox*>("comPerm")->isEditable());
    EXPECT_EQ(w.findChild<QComboBox*>("comPerm")->currentText(), "+");
    // One rule with the preselected "+": point 1 has 1.12 in column 12, and 1.12 + 1 = 2.12.
    w.findChild<QCheckBox*>("Check_3")->setChecked(true);
    w.findChild<QLineEdit*>("txtValuePerm")->setText("1");
    click(w, "cmdRewrite");
    EXPECT_EQ(data()[0][11], "2.12");
    // Input it cannot rewrite: its own message, no "finished".
    write_bytes(form.Input, tecplot(kNames, 4) + "1 2\r\n");
    click(w, "cmdRewrite");
    const auto m = ui.messages();
    // The four clicks on cmdRewrite gave one message each, listed in the order of the clicks;
    // browsing added none.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0], "Browse for a *.tal file first!");
    EXPECT_EQ(m[1], "Nothing checked, nothing to be changed!");
    EXPECT_EQ(m[2], "Rewrite has finished!");
    EXPECT_NE(m[3].find("holds 2 of 24 values"), std::string::npos) << m[3];
    EXPECT_EQ(ui.of_kind("message")[0].title, "Rewrite *.tal to *.plt");
    EXPECT_EQ(data()[0][11], "2.12"); // the earlier output stays
    click(w, "cmdHelp");
    EXPECT_EQ(help, std::vector<int>{99});
    click(w, "cmdExit");
    EXPECT_FALSE(w.isVisible());
}

} // namespace
} // namespace qx::test
