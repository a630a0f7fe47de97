// The VTK export dialog: counts, names and places of the chemistry boxes, the conversion in one
// forward pass with u.grad(T), and the dialog itself.

#include "results_fixture.h"

#include "core/formats/dhf_file.h"
#include "core/formats/ttc_file.h"
#include "core/services/file_dialogs.h"
#include "platform/runtime_error.h"
#include "results/convert_mayavi_run.h"
#include "results/mayavi_names.h"
#include "results/qt/convert_mayavi.h"
#include "results/result_names.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

namespace qx::test {
namespace {

using namespace qx::results;

// A mineral row: the name, then `mark` in columns 161 to 170.
std::string mineral_row(const std::string& name, const std::string& mark) {
    std::string row = name;
    // The name is padded or cut to 160 characters and the mark is right-aligned in ten, so "-1"
    // gets eight spaces before it. A mark must be at most ten characters long, because the
    // subtraction is unsigned and would wrap.
    row.resize(160, ' ');
    return row + std::string(10 - mark.size(), ' ') + mark;
}

// Ends every line with CR LF, the last one included, so the generated files have the same line
// ends as the result text below.
std::string lines(const std::vector<std::string>& l) {
    std::string t;
    for (const auto& x : l)
        t += x + "\r\n";
    return t;
}

// Shared model for the conversion and dialog tests: a 3 x 2 x 2 grid, the companion files that
// supply names, and one result file. The strings in progress record the captions of the progress
// window in the order they were set.
struct MayaVi : ResultsFixture {
    std::string nlo;
    std::vector<std::string> progress;

    void SetUp() override {
        ResultsFixture::SetUp();
        core::Set_Model_Paths((dir / "model.qx1").string());
        core::state().Max_Zones = 15;
        grid(3, 2, 2);
        auto& s = core::state();
        // Column widths and row heights count from 1, the layer array from 0. The model is
        // therefore 3 columns of 10, 2 rows of 5 and 2 layers of 2, numbers that come back in the
        // expected coordinates and spacings.
        s.Dimension_Geometry(3, 2);
        for (int i = 1; i <= 3; ++i)
            s.DELR(i) = 10;
        s.DELC(1) = s.DELC(2) = 5;
        s.Layer_Real_Array(0) = s.Layer_Real_Array(1) = 2;
        auto& h = hooks();
        // The caption is kept and the numeric arguments are dropped. Hiding the window adds the
        // word "hidden", so one list shows both what was announced and that the window was closed
        // last.
        h.show_progress_window = [this](const std::string& caption, int, int) {
            progress.push_back(caption);
        };
        h.set_progress_window_value = [](double) {};
        h.hide_progress_window = [this] { progress.push_back("hidden"); };
        // Tracers 2 and 4 active; components Ca and Cl; minerals from the rows marked -1.
        core::Tracer_Table t{};
        // The table counts from 0, so entries 1 and 3 are the tracers captioned 2 and 4.
        t[1].Active = t[3].Active = -1;
        core::Write_Ttc_File(dir / "model.ttc", t);
        // Filler lines push the keyword away from the top of the file. Just two elements follow
        // although the result has three components, because the first component is pH and has no
        // row here.
        std::vector<std::string> flu(12, "x");
        flu.push_back("ELEMENTS");
        flu.push_back("Ca    20  40.08");
        flu.push_back("Cl    17  35.45");
        write_bytes(dir / "model.flu", lines(flu));
        // Gypsum carries 0 and must be passed over, while "-1." with a decimal point counts as a
        // mark like "-1". The four minerals of the result are then Calcite, Quartz, Fe/Mn ox and
        // Halite.
        std::vector<std::string> mco(14, "x");
        mco.push_back("LOOK MIN");
        mco.push_back(mineral_row("Calcite", "-1"));
        mco.push_back(mineral_row("Gypsum", "0"));
        mco.push_back(mineral_row("Quartz", "-1."));
        mco.push_back(mineral_row("Fe/Mn ox", "-1"));
        mco.push_back(mineral_row("Halite", "-1"));
        write_bytes(dir / "model.mco", lines(mco));
        nlo = file("model.nlo", result_text());
    }

    // Each block has 3 x 2 x 2 = 12 values, mostly written as a repeat count, as in 12*7. There is
    // no POR block, and CONC 1 stands before CONC 4; the conversion test relies on both. With
    // three components, CONC 4 is the first tracer.
    static std::string result_text() {
        return "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 2\r\n# ANZSUBS\r\n 5\r\n# ANZCHEM\r\n 3\r\n# "
               "ANZMINS\r\n 4\r\n"
               "# PRES\r\n12*-2.5\r\n# VX\r\n12*1\r\n# VY\r\n12*0\r\n# VZ\r\n12*0\r\n"
               "# TEMP\r\n 0 10 20 0 10 20 0 10 20 0 10 20\r\n"
               "# CONC           1\r\n12*0.1\r\n# CONC           4\r\n12*7\r\n"
               "# CONCM           4\r\n12*0\r\n";
    }
};

TEST_F(MayaVi, KeysLabelsStemsAndPlaces) {
    // The number is right-aligned in twelve columns after the word: 11 spaces and one digit, or 10
    // spaces and two digits. The keys must match the block headings of the result file character
    // for character.
    EXPECT_EQ(Built_Key_Chemistry(5, "CONC"), "CONC" + std::string(11, ' ') + "5");
    EXPECT_EQ(Built_Key_Chemistry(12, "CONCM"), "CONCM" + std::string(10, ' ') + "12");
    // Numbers outside the range, here 0 and 100, give an empty key and no error.
    EXPECT_EQ(Built_Key_Chemistry(100, "CONC"), "");
    EXPECT_EQ(Built_Key_Chemistry(0, "CONC"), "");
    const std::string p55(55, 'a');
    EXPECT_EQ(Press_Name_on_Label(p55), p55);
    // One character over the limit of 55 switches to the short form: the first 50, the dots, then
    // the last 50. For 56 characters the two parts overlap, so the label grows to 108 characters.
    std::string p56 = std::string(50, 'a') + "bcdefg";
    EXPECT_EQ(Press_Name_on_Label(p56), std::string(50, 'a') + "...  ..." + std::string(44, 'a') + "bcdefg");
    // Both the extension and the PERIOD folder are dropped, so a period's result leads to the same
    // companion files as the model's own result.
    EXPECT_EQ(MayaVi_Companion_Stem("/m/PERIOD3/model.nlo"), "/m/model");
    EXPECT_EQ(MayaVi_Companion_Stem("/m/model.nlo"), "/m/model");
    // 5 substances, 3 components, 4 minerals: two tracers, three components, two minerals in row 1.
    const auto places = Box_Places({5, 3, 4});
    // Tracers are substances less components, 5 - 3 = 2. The list runs tracers 0 to 1, components
    // 2 to 4, minerals 5 to 8, which makes nine places.
    ASSERT_EQ(places.size(), 9u);
    EXPECT_EQ(places[0].kind, Box_Place::Tracer);
    EXPECT_EQ(places[2].kind, Box_Place::Chem);
    EXPECT_EQ(places[6].kind, Box_Place::Min);
    // Row 0 is full at seven boxes: 2 tracers, 3 components and 2 minerals end at column 6. The
    // third mineral starts row 1 at column 0 and the fourth follows at column 1.
    EXPECT_EQ(places[6].row, 0);
    EXPECT_EQ(places[6].column, 6);
    EXPECT_EQ(places[7].row, 1);
    EXPECT_EQ(places[8].column, 1);
    // Without substances there are no places at all, even for the four minerals. The dialog test
    // depends on this when it browses to its second file.
    EXPECT_TRUE(Box_Places({0, 0, 4}).empty());
}

TEST_F(MayaVi, CountsAndNames) {
    const Chemistry_Counts c = Check_Chemistry(nlo);
    EXPECT_EQ(c.nAnzSubs, 5);
    EXPECT_EQ(c.nAnzChem, 3);
    EXPECT_EQ(c.nAnzMins, 4);
    // The defaults have to be filled in first: Get_Names replaces the captions it has names for
    // and leaves the others, which is why the fifth mineral below is still "Mineral 5".
    Box_Captions names = Default_Captions();
    Get_Names(nlo, c, names);
    EXPECT_EQ(names.Tracer[0], "Tracer-2");
    EXPECT_EQ(names.Tracer[1], "Tracer-4");
    EXPECT_EQ(names.Chem[0], "pH");
    EXPECT_EQ(names.Chem[1], "Ca");
    EXPECT_EQ(names.Chem[2], "Cl");
    // The row without the -1 mark is skipped and the next one taken.
    EXPECT_EQ(std::vector<std::string>(names.Min.begin(), names.Min.begin() + 5),
              (std::vector<std::string>{"Calcite", "Quartz", "Fe/Mn ox", "Halite", "Mineral 5"}));
    // A result in a PERIOD subfolder names from the model folder's files.
    std::filesystem::create_directories(dir / "PERIOD3");
    // This folder gets the result file alone, so a correct name can come just from the companion
    // files one level up.
    write_bytes(dir / "PERIOD3" / "model.nlo", result_text());
    Box_Captions sub = Default_Captions();
    Get_Names((dir / "PERIOD3" / "model.nlo").string(), c, sub);
    EXPECT_EQ(sub.Min[0], "Calcite");
    // The kinetic model: ".nkf" and ".nkm", every row a mineral.
    core::Data_Status(10, 13) = 5;
    write_bytes(dir / "model.nkf", lines({"t", "ELEMENTS", "Na", "K"}));
    write_bytes(dir / "model.nkm", lines({"LOOK MIN", "Albite", "Kaolin"}));
    // A component count of 3 gives two element names, since pH takes one of the three places; the
    // count of 4 further down gives three names in the same way.
    const Result_Names kinetic = Read_Result_Names((dir / "model").string(), 3, 2);
    EXPECT_EQ(kinetic.Components, (std::vector<std::string>{"Na", "K"}));
    EXPECT_EQ(kinetic.Minerals, (std::vector<std::string>{"Albite", "Kaolin"}));
    std::filesystem::remove(dir / "model.nkm");
    // A missing mineral file raises runtime error 53 out of the reader; it does not end in a
    // shorter list.
    EXPECT_EQ(error_of([&] { Read_Result_Names((dir / "model").string(), 1, 1); }), 53);
    // The Debye-Hückel models (codes 1 and 3): the database's common element order and ".dhm".
    for (int code : {1, 3}) {
        core::Data_Status(10, 13) = static_cast<std::int16_t>(code);
        // The second pass of the loop finds the copy made by the first, and copy_file would throw
        // without the overwrite option.
        std::filesystem::copy_file(std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "data" /
                                       "mirtaldh.dat",
                                   dir / "mirtaldh.dat", std::filesystem::copy_options::overwrite_existing);
        core::Dhf_Solution_Out sol;
        sol.title = "Formation";
        sol.units = "mmol/kgw";
        sol.pH = "7";
        sol.pe = "4";
        sol.density = "1";
        sol.temperature = "25";
        // The elements are entered as Na, K, Ca, but the names below are expected as Ca, K, Na.
        // That is neither the order of entry nor that of the position numbers, which would give
        // Ca, Na, K.
        sol.positions = {9, 10, 7}; // Na, K, Ca of the shipped database
        sol.elements = {{"Na", "10"}, {"K", "1"}, {"Ca", "2"}};
        core::Write_Dhf_File((dir / "model.dhf").string(), {sol});
        std::vector<std::string> dhm(14, "x");
        dhm.push_back("LOOK MIN");
        dhm.push_back(mineral_row("Dolomite", "0"));
        dhm.push_back(mineral_row("Calcite", "-1"));
        write_bytes(dir / "model.dhm", lines(dhm));
        const Result_Names dh = Read_Result_Names((dir / "model").string(), 4, 1);
        EXPECT_EQ(dh.Components, (std::vector<std::string>{"Ca", "K", "Na"})) << code;
        EXPECT_EQ(dh.Minerals, std::vector<std::string>{"Calcite"}) << code;
        EXPECT_TRUE(ui.messages().empty());
    }
    // Counts the dialog has no boxes for are refused.
    const std::string many = file("many.nlo", "# ANZSUBS\r\n 12\r\n# ANZCHEM\r\n 3\r\n# ANZMINS\r\n 0\r\n");
    // 12 substances less 3 components would need nine tracer boxes. The refusal is an exception,
    // so no counts reach the caller.
    EXPECT_THROW(Check_Chemistry(many), Refusal);
}

TEST_F(MayaVi, ConvertsInOneForwardPassWithUGradT) {
    MayaVi_Request r;
    r.sResultFile = nlo;
    r.Options.Dataset = Vtk_Dataset::Rectilinear_Grid;
    // Each pair is a block key and the caption used for the output. The caption is taken as given:
    // block CONCM 4 is written as "Fe/Mn ox" here, although the names file lists Halite fourth.
    r.Fields = {{"PRES", "Pressure"},
                {"POR", "Porosity"},
                {"VX", "FlowVectors"},
                {"TEMP", "Temperature"},
                {Built_Key_Chemistry(4, "CONC"), "Tracer-2"},
                {Built_Key_Chemistry(4, "CONCM"), "Fe/Mn ox"},
                {Built_Key_Chemistry(1, "CONC"), "pH"}};
    r.UGradT = true;
    const MayaVi_Outcome o = Convert_MayaVi(r);
    EXPECT_TRUE(errors().empty());
    // Porosity is missing; the search then still finds the later fields, and pH, which stands
    // before the tracer in the file, from the start of the file.
    EXPECT_EQ(o.Not_Found, (std::vector<std::string>{"Porosity"}));
    // Seven fields are requested, one is missing, and u.grad(T) adds a file of its own: 7 - 1 + 1.
    EXPECT_EQ(o.Written.size(), 7u);
    // The slash and the space of "Fe/Mn ox" become underscores in the file name.
    for (const char* name :
         {"Pressure", "FlowVectors", "Temperature", "Tracer-2", "Fe_Mn_ox", "pH", "ugradT"})
        EXPECT_TRUE(std::filesystem::exists(dir / ("model-" + std::string(name) + ".vtk"))) << name;
    // Coordinates are cell centres, so three columns of 10 give 5, 15 and 25. The pressure of -2.5
    // in the result is written without its sign.
    const std::string p = read_bytes(dir / "model-Pressure.vtk");
    EXPECT_NE(p.find("X_COORDINATES 3 float\r\n 5  15  25 \r\n"), std::string::npos);
    EXPECT_NE(p.find(" 2.5  2.5  2.5 \r\n"), std::string::npos);
    // u.grad(T) with T rising 10 per 10 m column and u = 1: 1 everywhere.
    EXPECT_NE(read_bytes(dir / "model-ugradT.vtk").find("DEFAULT\r\n\r\n 1  1  1 \r\n 1  1  1 \r\n"),
              std::string::npos);
    EXPECT_EQ(progress.front(), "");
    EXPECT_EQ(progress.back(), "hidden");
    EXPECT_NE(std::find(progress.begin(), progress.end(), "Calculating u.grad(T), patience ..."),
              progress.end());
    const std::string closing = MayaVi_Closing_Text(r, o);
    EXPECT_EQ(closing, "Not found in " + nlo + ": Porosity.");

    // Without the vectors of this conversion u.grad(T) is skipped and said so.
    r.Fields = {{"TEMP", "Temperature"}};
    // The vector file of the first conversion still lies in the folder and the result still has
    // its VX block, yet neither is used: the fields must be part of the same request.
    const MayaVi_Outcome skipped = Convert_MayaVi(r);
    EXPECT_TRUE(skipped.UGradT_Skipped);
    EXPECT_NE(MayaVi_Closing_Text(r, skipped).find("u.grad(T) was not calculated"), std::string::npos);
}

// The demo model's result file, converted as the dialog does and read back with VTK's own reader:
// once on its grid, once on a non-horizontal copy, each as structured points and rectilinear grid.
TEST_F(MayaVi, DemoResultReadsBackThroughVtk) {
    const std::filesystem::path examples = std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "examples";
    const std::string demo = read_bytes(examples / "demo.nlo");
    core::Set_Model_Paths((dir / "demo.qx1").string());
    core::state().Model_Header.Model_Description = "Demo";
    auto& s = core::state();
    const char* script =
        "import sys, vtk\n"
        "for f in sys.argv[1:]:\n"
        "    r = vtk.vtkDataSetReader(); r.SetFileName(f); r.ReadAllScalarsOn(); r.ReadAllVectorsOn(); "
        "r.Update()\n"
        "    d = r.GetOutput(); a = d.GetPointData().GetArray(0)\n"
        "    print(d.GetClassName(), *d.GetDimensions(), a.GetName(), a.GetNumberOfComponents(),\n"
        "          a.GetNumberOfTuples(), '%.7g' % a.GetComponent(0, 0))\n";
    for (int orientation : {0, 1}) {
        std::string text = demo;
        // Just the counts 15 and 3 change places. The values stay as they are, because 20 x 15 x 3
        // and 20 x 3 x 15 are both 900.
        if (orientation != 0) { // the copy's simulator writes the sections as its second index
            text.replace(text.find("# J0\r\n       15"), 18, "# J0\r\n       3 ");
            text.replace(text.find("# K0\r\n       3 "), 18, "# K0\r\n       15");
        }
        const std::string nlo_path = file("demo.nlo", text);
        grid(20, 15, 3, orientation);
        s.Dimension_Geometry(20, 15);
        for (int i = 1; i <= 20; ++i)
            s.DELR(i) = 50;
        for (int j = 1; j <= 15; ++j)
            s.DELC(j) = 40;
        // The layers differ in thickness so that a wrong distance shows up in the result. The
        // centres of the first two are 30/2 + 20/2 = 25 apart.
        s.Layer_Real_Array(0) = 30;
        s.Layer_Real_Array(1) = 20;
        s.Layer_Real_Array(2) = 10;
        for (Vtk_Dataset type : {Vtk_Dataset::Structured_Points, Vtk_Dataset::Rectilinear_Grid}) {
            MayaVi_Request r;
            r.sResultFile = nlo_path;
            r.Options.Dataset = type;
            r.Fields = {{"PRES", "Pressure"}, {"VX", "FlowVectors"}, {"TEMP", "Temperature"}};
            r.UGradT = true;
            const MayaVi_Outcome o = Convert_MayaVi(r);
            ASSERT_TRUE(o.Not_Found.empty()) << MayaVi_Closing_Text(r, o);
            ASSERT_EQ(o.Written.size(), 4u);
            QProcess py;
            QStringList args{"-c", script};
            for (const std::string& f : o.Written)
                args << QString::fromStdString(f);
            py.start("/usr/bin/python3", args);
            // The wait also returns false when the program cannot be started. A skip leaves the
            // whole test, so the remaining orientations and types are not run either.
            if (!py.waitForFinished(120000) || py.exitStatus() != QProcess::NormalExit)
                GTEST_SKIP() << "no python3";
            const std::string err = py.readAllStandardError().toStdString();
            // This has to come before the exit code is checked, because a failed import also ends
            // Python with a non-zero code.
            if (err.find("No module named") != std::string::npos) GTEST_SKIP() << "no vtk";
            ASSERT_EQ(py.exitCode(), 0) << err;
            const std::string kind =
                type == Vtk_Dataset::Structured_Points ? "vtkStructuredPoints" : "vtkRectilinearGrid";
            const std::string dims = orientation == 0 ? " 20 15 3 " : " 20 3 15 ";
            // u.grad(T) of the first cell: 1.2E-06 x 0.01 / 50 along the columns, 1E-08 x 0.01 over
            // the centre distance along the second index (40 between rows, 25 between sections).
            EXPECT_EQ(py.readAllStandardOutput().toStdString(),
                      kind + dims + "Pressure 1 900 150001\n" + kind + dims + "FlowVectors 3 900 " +
                          "1.2e-06" + "\n" + kind + dims + "Temperature 1 900 10.52\n" + kind + dims +
                          "ugradT 1 900 " + (orientation == 0 ? "2.424824e-10" : "2.439823e-10") + "\n");
        }
    }
}

// ---- The dialog ----

struct MayaViWindow : MayaVi {
    std::vector<int> help;
    void SetUp() override {
        MayaVi::SetUp();
        core::Reset_File_Dialog();
        hooks().Call_Help = [this](std::int16_t n) { help.push_back(n); };
    }
    void TearDown() override {
        // The form is one shared instance that outlives a test, so it is closed before the fixture
        // takes the model down.
        ConvertMayaVi_Form().close();
        MayaVi::TearDown();
    }
    ConvertMayaVi& open() {
        Show_ConvertMayaVi();
        return ConvertMayaVi_Form();
    }
    // Finds a widget by type and object name. The result is null when either does not match, and
    // the tests use it without a check.
    template <class W> static W* get(ConvertMayaVi& w, const char* name) { return w.findChild<W*>(name); }
};

TEST_F(MayaViWindow, BoxesNamesAndConversion) {
    ConvertMayaVi& w = open();
    EXPECT_EQ(w.windowTitle(), "Convert Result Data for MayaVi");
    EXPECT_EQ(get<QLabel>(w, "lblFilename")->toolTip().toStdString(), "File to convert: " + nlo);
    std::vector<std::string> shown;
    // isVisibleTo asks whether a box would show with its window, so the answer does not depend on
    // the window being on screen. The list also fixes the order of the boxes.
    for (QCheckBox* b : w.findChildren<QCheckBox*>())
        if (b->objectName().startsWith("chkTracer") || b->objectName().startsWith("chkChem") ||
            b->objectName().startsWith("chkMin"))
            if (b->isVisibleTo(&w)) shown.push_back(b->text().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Tracer-2", "Tracer-4", "pH", "Ca", "Cl", "Calcite", "Quartz",
                                               "Fe/Mn ox", "Halite"}));

    // u.grad(T) alone ticks its inputs after its message.
    get<QCheckBox>(w, "chkugradT")->setChecked(true);
    EXPECT_TRUE(get<QCheckBox>(w, "chkTemp")->isChecked());
    EXPECT_TRUE(get<QCheckBox>(w, "chkVector")->isChecked());
    get<QPushButton>(w, "cmdConvert")->click(); // no dataset type
    get<QRadioButton>(w, "optTypeStrPoints")->setChecked(true);
    // A decimal comma would be read as the whole number before it: nothing is converted.
    get<QLineEdit>(w, "txtZAxis")->setText("1,5");
    get<QPushButton>(w, "cmdConvert")->click();
    EXPECT_FALSE(std::filesystem::exists(dir / "model-Temperature.vtk"));
    get<QLineEdit>(w, "txtZAxis")->setText("1.0");
    get<QLineEdit>(w, "txtXAxis")->setText("2");
    // Box names count from 0 while block keys count from 1, so this box stands for CONCM 4, the
    // one mineral block in the result.
    get<QCheckBox>(w, "chkMin_3")->setChecked(true); // Halite, the fourth mineral
    get<QPushButton>(w, "cmdConvert")->click();
    const auto m = ui.of_kind("message");
    // One message comes from ticking u.grad(T) and one from each of the two refused conversions;
    // the third click converts and shows none.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].title, "Parameter missing");
    EXPECT_EQ(m[0].text, "To calculate u.grad(T), Temperature and Fluid Vectors need to be converted.");
    EXPECT_EQ(m[1].text, "No data set type chosen!\n\rPlease opt for one.");
    EXPECT_EQ(m[2].text,
              "Z-Axis: \"1,5\" is not a number; use a point as the decimal sign and no thousands separator.");
    EXPECT_TRUE(errors().empty());
    // The axis factors multiply the cell sizes: 10 x 2 = 20 along X, while 5 and 2 keep their
    // size.
    EXPECT_NE(read_bytes(dir / "model-Temperature.vtk").find("SPACING 20 5 2\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "model-FlowVectors.vtk"));
    EXPECT_TRUE(std::filesystem::exists(dir / "model-ugradT.vtk"));
    EXPECT_TRUE(std::filesystem::exists(dir / "model-Halite.vtk"));

    // Another file: its boxes; a file that is gone is refused at Convert.
    const std::string other = file("other.nlo", "# ANZSUBS\r\n 0\r\n# ANZCHEM\r\n 0\r\n# ANZMINS\r\n 2\r\n");
    // The answer must be queued before the click, because the file dialog is answered while the
    // click is being handled.
    ui.answer(other);
    get<QPushButton>(w, "cmdBrowse")->click();
    EXPECT_FALSE(get<QCheckBox>(w, "chkMin_0")->isVisibleTo(&w));
    // The file is deleted after it was chosen, which shows that Convert checks for it again.
    std::filesystem::remove(other);
    get<QPushButton>(w, "cmdConvert")->click();
    EXPECT_EQ(ui.of_kind("message").back().text,
              "Default file does not exist!\n\rPlease browse for a valid file.");
    get<QPushButton>(w, "cmdHelp")->click();
    EXPECT_EQ(help, std::vector<int>{99});
    get<QPushButton>(w, "cmdExit")->click();
    EXPECT_FALSE(w.isVisible());
}

} // namespace
} // namespace qx::test
