// The monitoring points' cells and file numbers, the forward array reader, the monitoring-file
// matrix of the temporal chart and the monitoring-log import.

#include "viewers/import_data_monitor.h"
#include "viewers/load_matrix.h"
#include "viewers/monitoring_location.h"
#include "viewers/read_array_from_nlo.h"

#include "viewer_fixture.h"

#include "platform/text_file.h"

#include <cmath>

using namespace qx;
using namespace qx::core;
using namespace qx::viewers;
using qx::test::read_bytes;

namespace {

// Each test follows one order: model() sets up the grid, point() adds points,
// Calculate_Monitoring() works out their cells and file numbers, and cell() or Monitor_File_No
// reads them back from the shared state. The reader and matrix tests need no model and use only
// the scratch directory and the recorded dialogs.
struct MonitoringLogs : test::ViewerFixture {
    // A model of ncol x nrow x nlay cells of `width` m, the top left corner at (0, 1000).
    void model(int ncol, int nrow, int nlay, float width = 100, int orientation = 0) {
        // The import tests put demo.l beside this path and look for demo.cal there, so the stem
        // "demo" must stay the same in all of them.
        Set_Model_Paths((dir / "demo.qx1").string());
        grid(ncol, nrow, nlay, orientation);
        auto& s = state();
        // The dimensions are set before the loops fill the widths, which are indexed from 1.
        s.Dimension_Geometry(static_cast<std::int16_t>(ncol), static_cast<std::int16_t>(nrow));
        for (int c = 1; c <= ncol; ++c)
            s.DELR(c) = width;
        for (int r = 1; r <= nrow; ++r)
            s.DELC(r) = width;
        s.Grid_Left = 0;
        // World y falls as the row number rises: with 100 m cells, row 1 covers y from 1000 down
        // to 900.
        s.Grid_Top = 1000;
    }
    void point(int n, float x, float y, int layer, bool active = true, const std::string& name = "") {
        qx::test::monitoring_point(n, x, y, layer, active, name);
    }
    // Joins the three stored indices into one string. With orientation 0 they read column, row,
    // layer; "0 0 0" means that no cell was assigned.
    std::string cell(int n) {
        const auto& s = state();
        return std::to_string(s.Monitor_X(n)) + " " + std::to_string(s.Monitor_Y(n)) + " " +
               std::to_string(s.Monitor_Flag(n));
    }
};

// ---- Location and numbering ----

TEST_F(MonitoringLogs, PointsGetColumnRowAndLayerWithBoundariesInTheLowerCell) {
    model(10, 10, 3);
    // x = 250 lies in the third 100 m column, and y = 950 is 50 m below the top, so in row 1.
    point(1, 250, 950, 2);
    point(2, 200, 900, 3); // on the right edge of column 2 and the lower edge of row 1
    // x is exactly on the outer right edge and still counts as column 10, while y stays just above
    // the bottom edge at 0.
    point(3, 1000, 0.001f, 1); // the far corner, just inside
    Calculate_Monitoring();
    EXPECT_EQ(cell(1), "3 1 2");
    EXPECT_EQ(cell(2), "2 1 3");
    EXPECT_EQ(cell(3), "10 10 1");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MonitoringLogs, OtherOrientationsStoreTheSectionSecondAndTheRowThird) {
    for (int orientation : {1, 3}) {
        model(10, 10, 4, 100, orientation);
        // x = 250 gives column 3 and y = 750 is 250 m below the top, so row 3. The last argument
        // is the section here, hence column 3, section 4, row 3 in the stored order.
        point(1, 250, 750, 4);
        Calculate_Monitoring();
        EXPECT_EQ(cell(1), "3 4 3") << orientation;
    }
}

TEST_F(MonitoringLogs, PointsOutsideTheGridOrItsLayersGetTheMessageAndZeros) {
    model(10, 10, 3);
    point(1, -50, 950, 1);  // left of the grid
    point(2, 50, 1050, 1);  // above it
    // An inactive point is located like the others, so it gets the message too.
    point(3, 1050, 950, 1, false); // right of it, inactive
    point(4, 50, -5, 1);    // below it
    point(5, 50, 950, 4);   // below the last layer
    // A negative layer is reported, unlike layer 0, which the location pass skips without a
    // message.
    point(6, 50, 950, -1);
    point(7, 50, 950, 1);
    Calculate_Monitoring();
    std::vector<std::string> expected;
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(cell(n), "0 0 0") << n;
        expected.push_back("Monitoring Point " + std::to_string(n) + " not in Grid area. Will be shut to non-active.");
    }
    // The whole list is compared, so the messages must come once per rejected point and in point
    // order.
    EXPECT_EQ(ui.messages(), expected);
    EXPECT_EQ(cell(7), "1 1 1");
    EXPECT_EQ(ui.of_kind("message")[0].title, "Message");
    // Numbers go by the active flag alone.
    EXPECT_EQ(state().Monitor_File_No(3), "-");
    // Only point 3 is inactive. Point 4 is therefore the third active one and point 7 the sixth,
    // although points 1, 2, 4, 5 and 6 were rejected by the location pass.
    EXPECT_EQ(state().Monitor_File_No(4), "003");
    EXPECT_EQ(state().Monitor_File_No(7), "006");
}

TEST_F(MonitoringLogs, FileNumbersAreTheRankAmongTheActivePoints) {
    model(10, 10, 3);
    for (int n = 1; n <= 100; ++n)
        point(n, 50, 950, 1, n != 2 && n != 5);
    // Defining point 3 again replaces the loop's entry. It stays active by default, so it keeps
    // its place in the count.
    point(3, 0, 0, 0); // skipped by the location pass, still numbered
    Calculate_Monitoring();
    EXPECT_EQ(state().Monitor_File_No(1), "001");
    EXPECT_EQ(state().Monitor_File_No(2), "-");
    EXPECT_EQ(state().Monitor_File_No(3), "002");
    EXPECT_EQ(state().Monitor_File_No(4), "003");
    EXPECT_EQ(state().Monitor_File_No(5), "-");
    EXPECT_EQ(state().Monitor_File_No(6), "004");
    // Two inactive points come before it, so 100 - 2 = 98.
    EXPECT_EQ(state().Monitor_File_No(100), "098");
    EXPECT_EQ(cell(3), "0 0 0");
    EXPECT_TRUE(ui.messages().empty());
    // The suffix function formats the number it is given and does no ranking, so 100 stays "100"
    // although point 100 carries "098".
    EXPECT_EQ(Monitoring_File_Suffix(100), "100");
}

TEST_F(MonitoringLogs, RotatedGridsFindTheCellWhoseCentreWasTurnedIntoTheWorld) {
    model(5, 4, 1, 10);
    auto& s = state();
    s.Grid_Angle = 30;
    // Sine and cosine are stored beside the angle, so the test has to set all three consistently.
    s.Grid_Sin = std::sin(30 * 3.14159265f / 180);
    s.Grid_Cos = std::cos(30 * 3.14159265f / 180);
    int n = 0;
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 4; ++r) {
            // The centre in the grid's frame, turned about the origin as the core places it.
            const float dx = 10.0f * c - 5, dy = -(10.0f * r - 5);
            // For column 1, row 1 the offsets are 5 and -5, which puts the point at about x =
            // 6.83, y = 998.17. The location pass has to turn this back to find the cell.
            point(++n, s.Grid_Left + s.Grid_Cos * dx - s.Grid_Sin * dy, s.Grid_Top + s.Grid_Sin * dx + s.Grid_Cos * dy,
                  1);
        }
    Calculate_Monitoring();
    // The counter restarts and the loops keep their order, so each point is compared with the cell
    // it was made from.
    n = 0;
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(cell(++n), std::to_string(c) + " " + std::to_string(r) + " 1");
}

// ---- The forward array reader ----

TEST_F(MonitoringLogs, ReaderFillsLayersDownwardsRowsDownwardsColumnsUpwards) {
    // The empty item between the two commas yields no value, so the second line holds three
    // numbers and the block exactly six.
    auto in = TextStream::from_bytes("# TEMP\r\n1 2 3\r\n4,5,,6\r\n");
    int steps = 0;
    const auto a = Read_Array_From_NLO(in, "# TEMP", 3, 1, 2, [&] { ++steps; });
    ASSERT_TRUE(a);
    // The progress callback runs once per stored value: 3 x 1 x 2.
    EXPECT_EQ(steps, 6);
    // Indexed by layer, then column. The first line of the text fills layer 2 and the second layer
    // 1, so the rows here are the reverse of the text.
    const float want[2][3] = {{4, 5, 6}, {1, 2, 3}};
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ((*a)(i, 1, k), want[k - 1][i - 1]);
            // Besides returning the array, the reader leaves the same values in the shared results
            // array.
            EXPECT_EQ(results::NLO_Array(i, 1, k), want[k - 1][i - 1]);
        }
}

TEST_F(MonitoringLogs, ReaderFindsKeysByPrefixForwardOnlyWithRepeatsAndDExponents) {
    // The first block gives two sevens from the repeat and 15 from the D exponent, exactly the
    // three cells asked for.
    auto in = TextStream::from_bytes("# CONCM           1\n2.5*7 0.15D+02\n# POR\n3*1 abc\n# PERM\n9\n");
    auto a = Read_Array_From_NLO(in, "# CONC", 3, 1, 1); // the mineral line begins with the key too
    ASSERT_TRUE(a);
    // 2.5 rounds to 2 (half to even).
    EXPECT_EQ((*a)(1, 1, 1), 7);
    EXPECT_EQ((*a)(2, 1, 1), 7);
    EXPECT_EQ((*a)(3, 1, 1), 15);
    // Both cells are filled from "3*1" alone, so "abc" is not needed as a value.
    a = Read_Array_From_NLO(in, "# POR", 2, 1, 1); // surplus copies of the repeat are dropped
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)(1, 1, 1), 1);
    EXPECT_EQ((*a)(2, 1, 1), 1);
    a = Read_Array_From_NLO(in, "# PERM", 1, 1, 1);
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)(1, 1, 1), 9) << "the rest of the POR block is read over by the key search";
    EXPECT_TRUE(errors().empty());
}

TEST_F(MonitoringLogs, AKeyBehindThePositionIsNotFoundAndTheReadFailsInTheDialog) {
    // Reading "# POR" moves the stream past "# PERM". The second search does not rewind, so it
    // runs to the end of the text and fails.
    auto in = TextStream::from_bytes("# PERM\n1\n# POR\n2\n");
    ASSERT_TRUE(Read_Array_From_NLO(in, "# POR", 1, 1, 1));
    // Answers are queued before the call because the dialog opens while the read is running.
    ui.answer(2); // leave
    EXPECT_FALSE(Read_Array_From_NLO(in, "# PERM", 1, 1, 1));
    EXPECT_EQ(errors(), std::vector<int>{62});
    EXPECT_EQ(ui.of_kind("error")[0].title, "WellLogs.Read_Array_From_NLO");
}

// ---- The monitoring-file matrix ----

struct MatrixCase {
    const char* name;
    std::string text;
    // Goes into Data_Status(10, 8); with 1, column 13 is turned into a pH value, with 0 it stays
    // as read.
    int reactions;
    int rows;
    std::vector<float> first_row; // columns 1 to 15 of row 1
};

TEST_F(MonitoringLogs, LoadMatrixReadsRowsBelowTheHeaderWithTheirConversions) {
    Viewed_Substance_Count = 2;
    Viewed_Mineral_Count = 1;
    // Columns 4 to 6 are divided by 365, so 365 becomes 1 and -730 becomes -2. With reactions on,
    // 0.1 in column 13 becomes 4, the negative decimal logarithm of 0.1 / 1000. The unreadable
    // "abc" counts as 0.
    const std::string row = "  0.5 2 3   365 -730 1.5E-03 7 8 9 10 11 12 0.1 abc 7.25\r\n";
    const MatrixCase cases[] = {
        {"three header lines", "title\r\nline 2\r\nline 3\r\n" + row + row, 1, 2,
         {0.5f, 2, 3, 1, -2, 0.0015f / 365, 7, 8, 9, 10, 11, 12, 4, 0, 7.25f}},
        {"a numeric first line and a time-0 line", "5 5 5\r\n0 1 1\r\n" + row + "\r\n  \r\n", 0, 1,
         {0.5f, 2, 3, 1, -2, 0.0015f / 365, 7, 8, 9, 10, 11, 12, 0.1f, 0, 7.25f}},
        {"a short row", "h\r\n1 2 3\r\n", 0, 1, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the path of this file matters here: the suffix "007" replaces its extension to give
        // the monitoring file.
        Viewed_File = file("a.nlo", "");
        file("a.007", c.text);
        Data_Status(10, 8) = static_cast<std::int16_t>(c.reactions);
        // LoadMatrix reads only when this flag is set, so it is set again for each case.
        Reload_File = true;
        Monitoring_Matrix m;
        LoadMatrix(m, "007");
        EXPECT_EQ(Viewed_Monitoring_File, (dir / "a.007").string());
        // The first line is not data even when it is numeric, and header, time-0 and blank lines
        // add no rows.
        ASSERT_EQ(m.nRowCount, c.rows);
        // Twelve fixed columns, then one for each of the two substances and the one mineral. A
        // short row is filled up with zeros to this width.
        ASSERT_EQ(m.nColCount, 15);
        for (int col = 1; col <= 15; ++col)
            EXPECT_FLOAT_EQ(m.fMatrix(col, 1), c.first_row[col - 1]) << col;
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MonitoringLogs, LoadMatrixWithoutDataLinesGivesTheMessageAndNoRows) {
    Viewed_File = file("a.nlo", "");
    // Both an empty file and one holding just a title and a time-0 line count as having no data.
    for (const std::string& text : {std::string(), std::string("title\r\n0 0\r\n")}) {
        file("a.001", text);
        Reload_File = true;
        Monitoring_Matrix m;
        LoadMatrix(m, "001");
        EXPECT_LT(m.nRowCount, 1);
    }
    EXPECT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0], " Error in file structure - " + (dir / "a.001").string());
    // Without the reload flag nothing is read.
    Reload_File = false;
    // There is no a.002, so an attempt to open it would show up as an error below.
    Monitoring_Matrix m;
    LoadMatrix(m, "002");
    EXPECT_EQ(m.nRowCount, 0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(MonitoringLogs, LoadMatrixRefusesColumnCountsBeyondSixteenBits) {
    // 12 + 32000 + 1000 = 33012 columns, more than the 32767 a signed 16-bit number can hold.
    Viewed_Substance_Count = 32000;
    Viewed_Mineral_Count = 1000;
    Viewed_File = file("a.nlo", "");
    file("a.001", "h\r\n1 2 3\r\n");
    Reload_File = true;
    Monitoring_Matrix m;
    LoadMatrix(m, "001");
    EXPECT_EQ(errors(), std::vector<int>{6});
    // The error comes before the matrix gets any storage.
    EXPECT_EQ(m.fMatrix.all().size(), 0u);
}

TEST_F(MonitoringLogs, LoadMatrixLeavesNoPhForAZeroConcentration) {
    Viewed_Substance_Count = 1;
    Viewed_File = file("a.nlo", "");
    // The time is 1, so the line counts as data; the thirteenth value is the zero concentration.
    file("a.001", "h\r\n1 0 0 0 0 0 0 0 0 0 0 0 0\r\n");
    Data_Status(10, 8) = 1;
    Reload_File = true;
    Monitoring_Matrix m;
    LoadMatrix(m, "001");
    // Zero has no finite logarithm, and the cell is marked with NaN instead of infinity.
    EXPECT_TRUE(std::isnan(m.fMatrix(13, 1)));
}

TEST_F(MonitoringLogs, ColumnAndUnitTables) {
    Viewed_Substance_Count = 2;
    Viewed_Mineral_Count = 1;
    Monitoring_Matrix m;
    // The species names follow the twelve fixed columns in this order, so the first is column 13.
    m.sSpeciesNames = {"PH", "Ca", "Calcite"};
    // Short and long names lead to the same fixed column, and an unknown name gives 0.
    const std::pair<const char*, int> columns[] = {{"VX", 4}, {"Velocity (X)", 4}, {"Heat Conductivity", 11},
                                                   {"pe", 12}, {"PH", 13}, {"Ca", 14}, {"Calcite", 15}, {"x", 0}};
    for (const auto& [name, column] : columns)
        EXPECT_EQ(Select2DParamNumb(m, name), column) << name;
    // A species gets its unit by position: within the first two, the substance count, it is
    // mmol/L, after them mol/m³. "PH" is the exception, with a single blank, while "pe" has an
    // empty unit.
    const std::pair<const char*, const char*> units[] = {
        {"PH", " "}, {"pe", ""}, {"Ca", " [mmol/L]"}, {"Calcite", " [mol/m³]"}, {"Temperature", " [°C]"},
        {"Density", " [kg/m³]"}, {"Velocity (Z)", " [m/day]"}, {"Hydraulic Conductivity", ""}};
    for (const auto& [name, unit] : units)
        EXPECT_EQ(GetDimension(m, name), unit) << name;
    EXPECT_EQ(Monitoring_File_Path("/m/a.nlo", "100"), "/m/a.100");
}

// ---- The import ----

struct ImportRun {
    std::vector<std::string> captions;
    // Stays empty until the callback runs, so a call with false differs from no call.
    std::optional<bool> view_graph;
    // The callbacks capture this object, so it must outlive the window it returns.
    Monitor_Import_Window window() {
        Monitor_Import_Window w;
        w.caption = [this](const std::string& c) { captions.push_back(c); };
        w.view_graph_enabled = [this](bool on) { view_graph = on; };
        // A fixed time keeps the log's second line reproducible. Years count from 1900 and months
        // from 0 in this structure.
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_hour = 14;
        t.tm_min = 20;
        t.tm_sec = 31;
        w.now = t;
        return w;
    }
};

// A result file of a grid of ncol x nrow x nlay whose value at (i, j, k) in file order is given.
std::string field(const std::string& key, const std::vector<std::string>& values) {
    std::string text = key + "\r\n";
    // Values are passed as text, so repeats such as "2*0.0002" reach the reader unchanged.
    for (const auto& v : values)
        text += v + " ";
    return text + "\r\n";
}

TEST_F(MonitoringLogs, ImportWritesTheLogOfTheExample) {
    // Two layers of 10 and 20 m, one substance; the point in column 2, row 1 of a 2 x 1 grid.
    model(2, 1, 2);
    Data_Status(10, 7) = 1;
    // The last two entries are the thicknesses. Rows start at the bottom layer and Depth is
    // measured up from the model's base: layer 2 gives 20 / 2 = 10, layer 1 gives 20 + 10 / 2 =
    // 25.
    file("demo.l", "2\r\n0\r\n0\r\n10\r\n20\r\n");
    point(1, 150, 950, 1, true, "MP1");
    // An inactive point gets no block in the log.
    point(2, 50, 950, 1, false);
    Calculate_Monitoring();
    // File order: k = 2 (layer 2) first, then layer 1; i = 1, 2 within each.
    const std::string nlo = "# ANZSUBS\r\n1\r\n# ANZCHEM\r\n0\r\n# ANZMINS\r\n0\r\n" +
                            field("# PRES", {"0", "1.52", "0", "-1.47"}) + field("# POR", {"0", "-0.25", "0", "0.2"}) +
                            field("# DICHTE", {"0", "1000", "0", "998.5"}) + field("# PERM", {"0", "2*0.0002"}) +
                            "0.0002\r\n" + field("# PHI", {"0", "12.75", "0", "12.8"}) + field("# VX", {"4*0"}) +
                            field("# VY", {"4*0"}) + field("# VZ", {"0", "-0.5", "0", "0"}) +
                            field("# TEMP", {"0", "15", "0", "12.5"}) +
                            field("# CONC           1", {"0", "0.001", "0", "0.002"});
    // In the data, pressure and porosity have negative entries that the log shows without their
    // sign, while the velocity of -0.5 keeps it.
    const std::string result = file("demo.nlo", nlo);
    ImportRun run;
    Import_Data_Monitor(result, "demo.nlo", run.window());
    const std::string stem = (dir / "demo").string();
    const std::string expected =
        stem + "\r\n" + [] {
            // The same locale-dependent formats are used to build the expected date and time, so
            // the comparison does not depend on one locale's layout. The date is padded to 14
            // characters.
            std::tm t{};
            t.tm_year = 126, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 14, t.tm_min = 20, t.tm_sec = 31;
            char d[64], h[64];
            std::strftime(d, sizeof d, "%x", &t);
            std::strftime(h, sizeof h, "%X", &t);
            return std::string(d) + std::string(14 - std::string(d).size(), ' ') + h;
        }() +
        " I0, J0, Depth, Perm, Por, Density, Head, Temp, Vx, Vy, Vz, Pres, 1*CONC\r\n"
        "Monitoring Point: MP1     \r\n"
        "  2           1             10            0.0002        0.25          1000          12.75         15"
        "            0             0             -0.5          1.52 0.001 \r\n"
        "  2           1             25            0.0002        0.2           998.5         12.8          12.5"
        "          0             0             0             1.47 0.002 \r\n";
    // Comparing raw bytes also checks line ends and column padding.
    EXPECT_EQ(read_bytes(dir / "demo.cal"), expected);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"File demo.cal sucessfully written."});
    EXPECT_EQ(run.view_graph, true);
    EXPECT_EQ(run.captions[1], "Load pressure data");
    // The nine flow and temperature fields come first, from index 1, so the first concentration
    // has index 10.
    EXPECT_EQ(run.captions[10], "Load concentration data: Substance 1");
    // The storing pass counts through to point 100 although only two points are set.
    EXPECT_EQ(run.captions.back(), "Data Load and Store (Monitoring Point 100)");
}

TEST_F(MonitoringLogs, ImportOfAVerticalSectionTakesRowHeightsAndTheSection) {
    model(1, 3, 2, 10, 1);
    // Row 3 gets its own height so that a depth built from equal rows would show. No layer file is
    // written, as the heights come from DELC here.
    state().DELC(3) = 4;
    point(1, 5, 995, 2, true, "V"); // column 1, row 1, section 2
    Calculate_Monitoring();
    // nI = 1, nJ = NLAY = 2, nK = NROW = 3; file order k = 3..1, j = 2..1.
    std::string nlo;
    for (const char* key : {"# PRES", "# POR", "# DICHTE", "# PERM", "# PHI", "# VX", "# VY", "# VZ"})
        nlo += field(key, {"6*1"});
    // The tens digit is the row, the units digit the place within its pair. The first of each pair
    // belongs to section 2, so the point must pick 31, 21 and 11.
    nlo += field("# TEMP", {"31", "32", "21", "22", "11", "12"});
    ImportRun run;
    Import_Data_Monitor(file("demo.nlo", nlo), "", run.window());
    const auto lines = read_lines(read_bytes(dir / "demo.cal"));
    // The stem, the date with the titles, the point's heading and one line for each of the three
    // rows.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].substr(lines[1].find(" I0")), " I0, J0, Depth, Perm, Por, Density, Head, Temp, Vx, Vy, Vz, Pres");
    // The bottom row first: row 3 (4 m) has its centre 2 m up, row 1 (10 m) 4 + 10 + 5.
    EXPECT_EQ(lines[3].substr(0, 42), "  1           2             2             ");
    // Fields are 14 characters wide: Temp is the eighth and starts at 7 x 14 = 98, Depth is the
    // third and starts at 28.
    EXPECT_EQ(lines[3].substr(98, 2), "31");
    EXPECT_EQ(lines[5].substr(28, 2), "19");
    EXPECT_EQ(lines[5].substr(98, 2), "11");
}

TEST_F(MonitoringLogs, LineTwoTitlesAndAMissingKey) {
    // Without substances the mineral part is left out too, even though two minerals are given.
    EXPECT_EQ(Log_Titles(0, 2), " I0, J0, Depth, Perm, Por, Density, Head, Temp, Vx, Vy, Vz, Pres");
    EXPECT_EQ(Log_Titles(3, 0), " I0, J0, Depth, Perm, Por, Density, Head, Temp, Vx, Vy, Vz, Pres, 3*CONC");
    EXPECT_EQ(Log_Titles(12, 2), " I0, J0, Depth, Perm, Por, Density, Head, Temp, Vx, Vy, Vz, Pres, 12*CONC, 2*MIN");

    model(1, 1, 2);
    file("demo.l", "2\r\n0\r\n0\r\n1\r\n1\r\n");
    point(1, 50, 950, 1);
    Calculate_Monitoring();
    // No "# DICHTE": its read runs to the end and so does every later one; the user goes on each time.
    std::string nlo = field("# PRES", {"2*1"}) + field("# POR", {"2*1"});
    ImportRun run;
    Import_Data_Monitor(file("demo.nlo", nlo), "", run.window());
    EXPECT_FALSE(errors().empty());
    for (const auto& c : ui.of_kind("error"))
        EXPECT_EQ(c.title, "WellLogs.Read_Array_From_NLO");
    // Going on after each failed read still leads to a written log.
    EXPECT_TRUE(std::filesystem::exists(dir / "demo.cal"));
}

TEST_F(MonitoringLogs, ImportReportsALayerFileThatEndsBeforeItsLastThickness) {
    model(1, 1, 2);
    file("demo.l", "2\r\n0\r\n0\r\n1\r\n"); // no thickness of layer 2
    point(1, 50, 950, 1);
    Calculate_Monitoring();
    // All nine arrays are complete, so the error can only come from the layer file.
    std::string nlo;
    for (const char* key :
         {"# PRES", "# POR", "# DICHTE", "# PERM", "# PHI", "# VX", "# VY", "# VZ", "# TEMP"})
        nlo += field(key, {"2*1"});
    ui.answer(2); // leave
    ImportRun run;
    Import_Data_Monitor(file("demo.nlo", nlo), "", run.window());
    ASSERT_EQ(errors(), std::vector<int>{62});
    // The title names the import itself, which tells this failure from one in the array reader.
    EXPECT_EQ(ui.of_kind("error")[0].title, "WellLogs.Import_Data_Monitor");
    // Leaving at this point must not leave a log behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "demo.cal"));
}

} // namespace
