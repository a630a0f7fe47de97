// The model import's driver: the first pass's checks and refusals, the progress, and a small
// horizontal and vertical model built through the key table and the builders.

#include "core/formats/typ_file.h"
#include "import_fixture.h"
#include "results/get_key.h"
#include "results/read_nlo.h"
#include "writer/keyword_file.h"
#include "writer/writer_trap.h"

#include <algorithm>

namespace qx::test {
namespace {

using core::Data_Status;
namespace fs = std::filesystem;

// Runs the whole import on texts put together in the test: source_text() writes them to a file,
// import() takes it through the checking pass, the orientation question, the key table and the
// builders, and returns success with the failure text. A refusal in the checking pass leaves no
// companion files behind, whereas an error in the later pass still lets the builders finish.
// Orientation and progress windows are answered and counted by the base fixture, so `orientation`
// must be set before import() is called.
struct ImportModel : ImportFixture {};

TEST_F(ImportModel, AFileWithoutAGridKeyIsRefusedBeforeAnythingIsWritten) {
    // The widths along Y are missing: there are "# DELX" and "# DELZ" but no "# DELY".
    std::string text = grid_keys(2, 2, 1) + "# DELX\r\n1. 1.\r\n# DELZ\r\n5.\r\n";
    const auto before = fs::directory_iterator(dir.path());
    std::string failure;
    EXPECT_FALSE(import(source_text(text), &failure));
    EXPECT_EQ(failure, "Model geometry is not properly defined in the imported file.");
    EXPECT_FALSE(exists(".typ"));
    EXPECT_FALSE(exists(".xy"));
    // The refusal comes before the orientation question, yet the progress window must still be
    // taken down.
    EXPECT_EQ(orientation_shown, 0);
    EXPECT_EQ(progress_hidden, 1);
}

// Damaged files: each is refused in the first pass with the file, the key and its line.
TEST_F(ImportModel, TheFirstPassRefusesDamagedFiles) {
    // The last three are pieces that must occur in the failure text; its full wording is not fixed
    // here.
    struct Case {
        std::string text;
        std::string key, line, detail;
    };
    const std::string grid = grid_keys(3, 2, 2) + widths_keys(3, 2, 2);
    // 110 values for a grid of 11 by 10 by 1, so the count of values is right and the refusal is
    // for the 101 marked cells.
    std::string wells = "# IWL\r\n101*1 9*0\r\n";
    // A wrong number of values is reported with the line of the key, a bad single value with the
    // line it stands on. Grid arrays need 3 x 2 x 2 = 12 values and "# DELTAR" 100. The counts
    // 1000, 1000 and 600 are allowed one by one, but their product of 600 million is refused at "#
    // K0", the last factor. A repeated value is quoted without its repeat count, so 3*1E+39 is
    // named as 1E+39.
    const std::vector<Case> cases = {
        {grid + "# POR\r\n1 2 3 4 5\r\n# TEMP\r\n12*1\r\n", "\"# POR\"", "line 19",
         "holds 5 of its 12 values"},
        {grid + "# TEMP\r\n11*1\r\n", "\"# TEMP\"", "line 19", "holds 11 of its 12 values"},
        {grid + "# CONC       7\r\n3*1\r\n", "\"# CONC       7\"", "line 19", "holds 3 of its 12 values"},
        {grid + "# DELTAR\r\n99*1.\r\n", "\"# DELTAR\"", "line 19", "holds 99 of its 100 values"},
        {"# I0\r\n 0\r\n" + grid, "\"# I0\"", "line 1", "1 to 32767"},
        {"# J0\r\n 40000\r\n" + grid, "\"# J0\"", "line 1", "1 to 32767"},
        {"# I0\r\n 1000\r\n# J0\r\n 1000\r\n# K0\r\n 600\r\n", "\"# K0\"", "line 5", "too large"},
        {grid + "# NPER\r\n 101\r\n", "\"# NPER\"", "line 19", "at most 100"},
        {grid_keys(11, 10, 1) + widths_keys(11, 10, 1) + wells, "\"# IWL\"", "line 19",
         "marks 101 well cells"},
        {grid + "# TEMP\r\n11*1 4E+38\r\n", "\"4E+38\" of \"# TEMP\"", "line 20", "beyond the single range"},
        {grid + "# QRE\r\n3*1E+39 9*0\r\n", "\"1E+39\" of \"# QRE\"", "line 20", "beyond the single range"},
        {grid_keys(3, 2, 2) + "# DELX\r\n10. 0 30.\r\n", "\"0\" of \"# DELX\"", "line 14", "not above 0"},
        {grid_keys(3, 2, 2) + "# DELY\r\n10. -20.\r\n", "\"-20.\" of \"# DELY\"", "line 14", "not above 0"},
        {grid_keys(3, 2, 2) + "# DELZ\r\n2*1E+39\r\n", "\"1E+39\" of \"# DELZ\"", "line 14", "single range"},
    };
    for (const Case& c : cases) {
        std::string failure;
        EXPECT_FALSE(import(source_text(c.text), &failure)) << c.text;
        // The message must name the file by its full path.
        EXPECT_NE(failure.find((dir / "src.nml").string()), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.key), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.line), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.detail), std::string::npos) << failure;
        EXPECT_FALSE(exists(".typ")) << c.text;
        EXPECT_FALSE(exists(".POR")) << c.text;
    }
}

TEST_F(ImportModel, KeyLinesAreCountedFromTheFirstColumnOnly) {
    // 400 key lines: the check's bar (150) stays full, the import's runs to 400.
    std::string text = grid_keys(2, 2, 1) + widths_keys(2, 2, 1) + "  # KEY\r\nFI---\r\n";
    // grid_keys holds six keys and widths_keys three, so 391 more make 400. The indented "# KEY"
    // is not in the sum. "# PICARD" suits as filler because the key table does not know it, though
    // it still counts as a key line.
    for (int n = 0; n < 400 - 9; ++n)
        text += "# PICARD\r\n1\r\n";
    EXPECT_TRUE(import(source_text(text)));
    // Stops when there are not two windows, as both are indexed below.
    ASSERT_EQ(progress_windows.size(), 2u);
    EXPECT_EQ(progress_windows[0], std::make_pair(std::string("Checking source file, please wait ..."), 150));
    EXPECT_EQ(progress_windows[1], std::make_pair(std::string("Importing project, please wait ..."), 400));
    EXPECT_EQ(progress, 400);
    // The key with a leading blank was neither a key line nor handled.
    EXPECT_EQ(Data_Status(10, 1), 0);
    EXPECT_EQ(core::Read_Typ_File(core::Companion_File(".typ")).line(1), "-----");
}

TEST_F(ImportModel, AHorizontalModelTakesItsGridLayersPeriodsAndMonitors) {
    // The widths come last on purpose or not, the grid positions below still need them, so the
    // builders have to work after the whole file is read.
    const std::string text =
        "# TITLE\r\n  Small test model  \r\n" + grid_keys(3, 2, 2) +
        "# KEY\r\nFI-P-\r\n# KOPLNG\r\nAB12\r\n# IPUTDI\r\n111111111111\r\n# LINFO\r\n3\r\n"
        "# NPER\r\n 3\r\n# TMAXAR\r\n10. 30. 60. 97*0\r\n# DELTAR\r\n2.5 4. 12. 97*1.\r\n"
        "# PMONIX\r\n 2 3 0 1 96*0\r\n# PMONIY\r\n 1 2 0 1 96*0\r\n# PMONIZ\r\n 1 2 0 1 96*0\r\n"
        "# OMF\r\n0.9\r\n" +
        widths_keys(3, 2, 2);
    EXPECT_TRUE(import(source_text(text)));
    const auto& s = core::state();
    EXPECT_EQ(s.Model_Header.NCOL, 3);
    EXPECT_EQ(s.Model_Header.NROW, 2);
    EXPECT_EQ(s.Model_Header.NLAY, 2);
    EXPECT_EQ(orientation_shown, 1);
    EXPECT_EQ(s.Model_Header.Model_Description.str().size(), 132u);
    // The leading blanks of the title are dropped, and the rest is filled with blanks to the fixed
    // 132 characters.
    EXPECT_EQ(s.Model_Header.Model_Description.str().substr(0, 18), "Small test model  ");
    // Rows and layers counted from the top: the file's J = 1 and K = 1 are the last.
    EXPECT_FLOAT_EQ(s.DELR(3), 30);
    EXPECT_FLOAT_EQ(s.DELC(1), 20);
    EXPECT_FLOAT_EQ(s.DELC(2), 10);
    EXPECT_FLOAT_EQ(s.Layer_Real_Array(0), 20);
    EXPECT_FLOAT_EQ(s.Layer_Real_Array(1), 10);
    // Periods: lengths from the end times, steps rounded half to even.
    EXPECT_FLOAT_EQ(s.Period_Length(2), 20);
    EXPECT_FLOAT_EQ(s.Period_Length(3), 30);
    EXPECT_FLOAT_EQ(s.Period_Time_Steps(1), 4);
    EXPECT_FLOAT_EQ(s.Period_Time_Steps(2), 5);
    EXPECT_FLOAT_EQ(s.Period_Time_Steps(3), 2);
    // NPER is 3, so the fourth period stays inactive although the time lists hold 100 values.
    EXPECT_EQ(s.Period_Active(3), -1);
    EXPECT_EQ(s.Period_Active(4), 0);
    EXPECT_EQ(s.Time_Unit, 1);
    // Builders: switches, grid position, files.
    EXPECT_EQ(Data_Status(10, 5), 1);
    EXPECT_EQ(Data_Status(10, 6), 1);
    EXPECT_EQ(Data_Status(10, 7), 0);
    EXPECT_EQ(Data_Status(4, 2), 1);
    EXPECT_EQ(Data_Status(10, 8), 0);
    // The two layers of 20 and 10 add up to 30. The sheet is twice the size of the grid: 2 x 60
    // across and 2 x 30 down.
    EXPECT_FLOAT_EQ(s.Grid_Top, 30);
    EXPECT_FLOAT_EQ(s.Model_Header.Sheet_X2, 120);
    EXPECT_FLOAT_EQ(s.Model_Header.Sheet_Y2, 60);
    const core::Typ_File typ = core::Read_Typ_File(core::Companion_File(".typ"));
    EXPECT_EQ(typ.line(1), "FI-P-");
    EXPECT_EQ(typ.line(2), "AB12");
    // The file has no "# FRACEXP", so this group keeps its defaults although "# KEY" was found.
    EXPECT_EQ(typ.line(3), "1.0");
    EXPECT_EQ(typ.line(5), "10.0");
    // The twelve digits of IPUTDI followed by the 3 of LINFO.
    EXPECT_EQ(typ.line(6), "1111111111113");
    EXPECT_EQ(typ.line(7), "0.9");
    EXPECT_EQ(typ.line(13), ""); // the solver keys were found: no defaults
    EXPECT_EQ(typ.line(20), "998.0");
    EXPECT_TRUE(exists(".xy"));
    EXPECT_TRUE(exists(".l"));
    EXPECT_TRUE(exists(".TRN"));
    EXPECT_FALSE(exists(".tma"));
    // Two monitoring points before the first zero; J = 1, K = 1 lies in the last row and layer.
    EXPECT_EQ(s.Observation_Bores(1).name.str(), "1       ");
    EXPECT_EQ(s.Observation_Bores(1).layer, 2);
    // Column 2 runs from 10 to 30, so its centre is at 20.
    EXPECT_FLOAT_EQ(s.Observation_Bores(1).x, 20);
    // J = 1 is the lower row, 10 wide below one of 20, so its centre lies 20 + 5 = 25 from the
    // top; y counts upwards from the bottom.
    EXPECT_FLOAT_EQ(s.Observation_Bores(1).y, 30 - 25);
    EXPECT_EQ(s.Observation_Bores(2).layer, 1);
    EXPECT_FLOAT_EQ(s.Observation_Bores(2).y, 30 - 10);
    // The lists hold another 1 after the zero, which must not become a third point.
    EXPECT_EQ(s.Observation_Bores(3).active, 0);
    EXPECT_TRUE(exists(".pol"));
}

TEST_F(ImportModel, AVerticalModelExchangesRowsAndLayers) {
    orientation = vertical;
    const std::string text = grid_keys(3, 2, 4) +
                             "# PMONIX\r\n 2 100*0\r\n# PMONIY\r\n 2 99*0\r\n"
                             "# PMONIZ\r\n 1 99*0\r\n" +
                             widths_keys(3, 2, 4);
    EXPECT_TRUE(import(source_text(text)));
    const auto& s = core::state();
    // The file has J0 = 2 and K0 = 4; the model takes four rows and two layers from them.
    EXPECT_EQ(s.Model_Header.NROW, 4);
    EXPECT_EQ(s.Model_Header.NLAY, 2);
    // The J widths are the cross-section thicknesses, the K widths the rows from the top.
    EXPECT_FLOAT_EQ(s.Layer_Real_Array(0), 10);
    EXPECT_FLOAT_EQ(s.Layer_Real_Array(1), 20);
    EXPECT_FLOAT_EQ(s.DELC(1), 40);
    EXPECT_FLOAT_EQ(s.DELC(4), 10);
    EXPECT_FLOAT_EQ(s.Grid_Top, 100);
    // The point at J = 2, K = 1 lies in cross-section 2, bottom row.
    EXPECT_EQ(s.Observation_Bores(1).layer, 2);
    // The bottom row's centre lies 40 + 30 + 20 + 5 = 95 below the top.
    EXPECT_FLOAT_EQ(s.Observation_Bores(1).y, 100 - 95);
}

TEST_F(ImportModel, AnErrorReportedInThePassFailsTheImportWithItsText) {
    // A "# DELTAR" value that is not a single ends the block read with error 6; the user goes on.
    const std::string text =
        grid_keys(2, 2, 1) + "# NPER\r\n 1\r\n# DELTAR\r\n1E+300 99*1\r\n" + widths_keys(2, 2, 1);
    std::string failure;
    EXPECT_FALSE(import(source_text(text), &failure));
    EXPECT_NE(failure.find("\"1E+300\""), std::string::npos) << failure;
    EXPECT_NE(failure.find("line 16"), std::string::npos) << failure;
    // This is the difference from a refusal in the first pass, after which no ".typ" file exists.
    EXPECT_TRUE(exists(".typ")); // the import went on to the end
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

using core::Data_Status;

// Imports whole files instead of texts made in the test. A file is first copied byte for byte into
// the test's own directory, so its line ends stay as they are and the import does not work on the
// stored data.
struct ImportFiles : ImportFixture {
    std::string copy(const std::filesystem::path& from) {
        const std::string name = from.filename().string();
        write_bytes(dir / name, read_bytes(from));
        return (dir / name).string();
    }
};

// The input writer's ".nml" of a 2 x 3 x 2 flow model: imported, the model holds its grid and its
// arrays as they were.
TEST_F(ImportFiles, TheInputWritersFileComesBackAsTheModel) {
    // The answers are queued beforehand because the questions come up inside import().
    ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
    ASSERT_TRUE(import(copy(std::filesystem::path(QX_TEST_DATA) / "writer" / "flow_horizontal.nml")));
    const auto& s = core::state();
    EXPECT_EQ(s.Model_Header.NCOL, 2);
    EXPECT_EQ(s.Model_Header.NROW, 3);
    EXPECT_EQ(s.Model_Header.NLAY, 2);
    EXPECT_FLOAT_EQ(s.DELR(1), 100);
    EXPECT_FLOAT_EQ(s.DELR(2), 50);
    EXPECT_FLOAT_EQ(s.DELC(3), 60);
    EXPECT_EQ(Data_Status(10, 5), 1);
    EXPECT_EQ(Data_Status(3, 12), 2);
    // The expected values are listed with the column running fastest, then the row, then the
    // layer, as the loops below read them. With 2 columns and 3 rows, the first six belong to
    // layer 1, and the 2 in third place is column 1 of row 2.
    const std::vector<float> mds = {1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    const std::vector<float> por = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f,
                                    0.1f,  0.1f,  0.1f,  0.1f,  0.1f,  0.1f};
    const std::vector<float> per = {1e-12f, 1e-12f, 1e-12f, 1e-12f, 1e-12f, 1e-12f,
                                    1e-14f, 1e-14f, 1e-14f, 1e-12f, 1e-12f, 1e-12f};
    const std::vector<float> hea = {100, 99.5f, 99, 100, 99.5f, 99, 100, 99.5f, 99, 100, 99.5f, 99};
    std::size_t n = 0;
    for (int l = 1; l <= 2; ++l)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 2; ++c, ++n) {
                // The counter `n` moves on with the column loop and is never reset, so it runs
                // through all 12 values in step with the cells.
                EXPECT_FLOAT_EQ(cell(1403, c, r, l), mds[n]) << c << r << l;
                EXPECT_FLOAT_EQ(cell(6, c, r, l), por[n]) << c << r << l;
                EXPECT_FLOAT_EQ(cell(1401, c, r, l), per[n]) << c << r << l;
                EXPECT_FLOAT_EQ(cell(10, c, r, l), hea[n]) << c << r << l;
            }
}

// Written again from the imported model, the grid arrays come out as they went in.
TEST_F(ImportFiles, TheImportedModelWritesTheSameGridArrays) {
    // Kept in memory, so the comparison does not depend on what happens to the files in the test
    // directory.
    const std::string original =
        read_bytes(std::filesystem::path(QX_TEST_DATA) / "writer" / "flow_horizontal.nml");
    ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
    ASSERT_TRUE(import(source_text(original, "flow.nml")));
    writer::Set_Stand_In_Reports(false);
    writer::CreateTervanNml();
    const std::string again = read_bytes(core::Companion_File(".nml"));
    // Returns the values of one key, up to the next line that starts with "#". Both line ends
    // belong to the search text, so a key is not found inside a longer one. They and the "# " make
    // 6 characters besides the key: for "POR" the values start 9 characters after the match. A key
    // absent from one of the two files gives "missing" there and fails the comparison.
    auto block = [](const std::string& nml, const std::string& key) {
        const std::size_t at = nml.find("\r\n# " + key + "\r\n");
        if (at == std::string::npos) return std::string("missing");
        const std::size_t start = at + key.size() + 6;
        return nml.substr(start, nml.find("\r\n#", start) - start);
    };
    // Just the grid's counts, widths and arrays are compared; the two files may differ in their
    // other keys.
    for (const char* key :
         {"I0", "J0", "K0", "DELX", "DELY", "DELZ", "GEOLOGY", "POR", "PERM", "PHI", "TEMP"})
        EXPECT_EQ(block(again, key), block(original, key)) << key;
}

TEST_F(ImportFiles, TheInputWritersVerticalFileExchangesTheCounts) {
    orientation = vertical;
    const std::string path = copy(std::filesystem::path(QX_TEST_DATA) / "writer" / "flow_vertical.nml");
    TextStream in(path);
    results::Result_Grid g;
    // Reading up to "# DELX" fills `g` with the counts in the file's own order, so the expected
    // values come from the file itself.
    results::Find_Key_Line(in, "# DELX", &g);
    ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
    ASSERT_TRUE(import(path));
    EXPECT_EQ(core::state().Model_Header.NCOL, g.I0);
    EXPECT_EQ(core::state().Model_Header.NROW, g.K0);
    EXPECT_EQ(core::state().Model_Header.NLAY, g.J0);
}

// The demo's result file has no zone map: PropertyZones offers porosity and permeability, and
// porosity builds the zones.
TEST_F(ImportFiles, TheDemoResultFileBuildsItsZonesFromPorosity) {
    // Takes the place of the user in the dialog and runs in the middle of import(), when the flags
    // are already set. Writing the key here has the effect of choosing the porosity button.
    property_zones = [] {
        auto& st = results::Import();
        EXPECT_EQ(st.Found_POR, -1);
        EXPECT_EQ(st.Found_PERM, -1);
        EXPECT_EQ(st.Found_RHOCM, 0);
        // The bitwise or is 0 only when both flags are 0, so one check covers the two spellings.
        EXPECT_EQ(st.Found_WLFM0 | st.Found_WLFMO, 0);
        st.Zone_Block_Key = "# POR";
    };
    ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
    ASSERT_TRUE(import(copy(std::filesystem::path(QX_EXAMPLES) / "demo.nlo")));
    // Shows that the function above really ran; otherwise its checks would pass unnoticed.
    EXPECT_EQ(property_zones_shown, 1);
    EXPECT_EQ(Data_Status(3, 12), 2);
    EXPECT_EQ(results::Import().Import_Zone_Count, 2);
    EXPECT_TRUE(dataset_exists(1403));
    EXPECT_EQ(core::state().Model_Header.NCOL, 20);
}

} // namespace
} // namespace qx::test
