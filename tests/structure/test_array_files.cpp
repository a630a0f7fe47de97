// The array browser's files: the number rule, the four exports and the two imports.

#include "core/core_fixture.h"
#include "core/state/parameter_list.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "structure/array_files.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

namespace qx::test {
namespace {

using structure::Array_Cells;
using structure::Export_Form;
using structure::Load_Mode;
using structure::Value_Block;

// The layout code decides which captions are used: 1 gives the title alone, 16 the title and the
// second caption, 17 the three captions without the title, and 2 an empty list.
TEST(ParameterList, CaptionsByLayoutCode) {
    const std::string vx = "Flow Velocity in x-direction [m/s]:", vy = "Flow Velocity in y-direction [m/s]:",
                      vz = "Flow Velocity in z-direction [m/s]:";
    using L = std::vector<std::string>;
    EXPECT_EQ(core::Parameter_List_Items(1, "Title", vx, vy, vz), L{"Title"});
    // The caption is cut at its "[", so the blank before the bracket stays in the expected text.
    EXPECT_EQ(core::Parameter_List_Items(16, "Wells", "a", "Temperature of Recharged Water [°C]:", ""),
              (L{"Wells", "Temperature of Recharged Water "}));
    // Under layout 16 an empty second caption is replaced by "Parameter Number"; the first caption
    // "a" is left unused.
    EXPECT_EQ(core::Parameter_List_Items(16, "Conductivity", "a", "", ""),
              (L{"Conductivity", "Parameter Number"}));
    EXPECT_EQ(core::Parameter_List_Items(17, "t", vx, vy, vz),
              (L{"Flow Velocity in x-direction ", "Flow Velocity in y-direction ",
                 "Flow Velocity in z-direction "}));
    EXPECT_TRUE(core::Parameter_List_Items(2, "t", vx, vy, vz).empty());
}

// Cell_Text_Value is lenient. A comma counts as the decimal mark, blanks inside a number are
// dropped, D works as an exponent letter and &H starts a hexadecimal number. Reading stops at the
// first character that does not fit, so "12abc" gives 12. Text with no number gives 0, and results
// beyond the float range are held at plus or minus FLT_MAX.
TEST(NumberRule, TypedCellTexts) {
    const std::pair<const char*, float> cases[] = {
        {"1,5", 1.5F},   {"abc", 0.0F},    {"1 000", 1000.0F}, {" -2.5E+3", -2500.0F}, {"1D2", 100.0F},
        {"&H10", 16.0F}, {"12abc", 12.0F}, {"", 0.0F},         {"1E+300", FLT_MAX},    {"-1E+999", -FLT_MAX},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(structure::Cell_Text_Value(text), value) << text;
    // Plain_Number_Text is stricter: blanks around the number and a D exponent pass, but a blank
    // or comma inside, a lone sign or point, or an exponent without digits does not. So "1,5" has
    // a value by the rule above without being plain.
    for (const char* plain : {"1", "-1.5", ".5", "1.", "1E+30", " 2d-3 "})
        EXPECT_TRUE(structure::Plain_Number_Text(plain)) << plain;
    for (const char* not_plain : {"1 000", "1,5", "abc", "1E", "-", ".", "", "1.#INF", "&H10"})
        EXPECT_FALSE(structure::Plain_Number_Text(not_plain)) << not_plain;
}

// A layer of ncol x nrow values c + r / 10 with a few typed texts.
struct Layer {
    // Columns and rows count from 1, and typed is keyed by {column, row}. The member order matters
    // because the tests fill Layer by aggregate initialisation.
    int ncol, nrow;
    std::map<std::pair<int, int>, std::string> typed;
    std::function<float(int, int)> value = [](int c, int r) {
        return static_cast<float>(c) + static_cast<float>(r) / 10;
    };
    Array_Cells cells() const {
        Array_Cells a;
        a.ncol = ncol;
        a.nrow = nrow;
        a.value = value;
        // The lambda keeps this and returns a pointer into typed, so the Layer must outlive the
        // returned cells. A null pointer means that nothing was typed in the cell.
        a.edited = [this](int c, int r) -> const std::string* {
            const auto it = typed.find({c, r});
            return it == typed.end() ? nullptr : &it->second;
        };
        return a;
    }
};

// Splits at CR LF and drops the line ends. A last piece without CR LF is not returned; it leaves
// start short of the text's size, which the check after the loop reports.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
        out.push_back(text.substr(start, p - start));
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return out;
}

TEST(ArrayExport, RowsFormGolden) {
    Layer layer{3, 2, {{{2, 1}, "1,5"}, {{3, 2}, "1 000"}, {{1, 2}, " 7 "}}};
    // Fields are 14 characters wide and right-aligned. Cell (1,1) is 1 + 1/10 = 1.1, while typed
    // cells go through the number rule: "1,5" becomes 1.5 and "1 000" becomes 1000. The first line
    // holds the column count, then the row count.
    EXPECT_EQ(structure::Export_Array_Text(layer.cells(), Export_Form::Rows),
              " 3             2 \r\n"
              "           1.1           1.5           3.1\r\n"
              "             7           2.2          1000\r\n");
}

TEST(ArrayExport, WrapFormTwentyFieldsALine) {
    for (int ncol : {20, 21, 41}) {
        Layer layer{ncol, 2};
        const auto lines = lines_of(structure::Export_Array_Text(layer.cells(), Export_Form::Wrap));
        // The division rounds up: 20 columns need 19 / 20 + 1 = 1 line, 21 need 2 and 41 need 3.
        // With the count line and two rows that makes 3, 5 and 7 lines.
        const int per_row = (ncol - 1) / 20 + 1;
        ASSERT_EQ(lines.size(), 1U + 2U * per_row) << ncol;
        EXPECT_EQ(lines[1].size(), 14U * 20);
        // The last line of row 1 takes what is left over: 20 fields for 20 columns, one field for
        // 21 or 41.
        EXPECT_EQ(lines[per_row].size(), 14U * (ncol - 20 * (per_row - 1))) << ncol;
        // Row 2 starts on a new line even when row 1 ended with a short one; its first value is 1
        // + 2/10 = 1.2.
        EXPECT_EQ(lines[per_row + 1].substr(0, 14), "           1.2");
    }
}

// Puts a 2 x 2 grid into the shared core state, from which the XY exports take cell positions and
// no-data values. The Layer passed to an export has to match the sizes set here.
struct ExportGeometry : CoreFixture {
    void SetUp() override {
        CoreFixture::SetUp();
        auto& s = core::state();
        s.Model_Header.NCOL = 2;
        s.Model_Header.NROW = 2;
        s.Column_Center_X.redim({0, 3});
        s.Row_Center_Y.redim({0, 3});
        s.Row_Edge_Y.redim({0, 2});
        s.Column_Center_X(1) = 5;
        s.Column_Center_X(2) = 15;
        s.Row_Center_Y(1) = 10;
        s.Row_Center_Y(2) = 30;
        // The lower edge of the last row is the grid's height. Model y runs upward from there, so
        // a row centre 10 below the top is written as 40 - 10 = 30.
        s.Row_Edge_Y(2) = 40;
        s.HDRY = -1E+30F;
        s.HNOFLO = 999;
        s.CINACT = -999;
        // World position of the grid's top-left corner, from which cell offsets are counted and
        // about which the grid is turned.
        s.Grid_Left = 100;
        s.Grid_Top = 200;
    }
};

TEST_F(ExportGeometry, ModelAndWorldXYLeaveOutNoData) {
    auto& s = core::state();
    Layer layer{2, 2, {{{2, 1}, "abc"}}};
    layer.value = [](int c, int r) {
        // Row 2 holds HDRY and HNOFLO, so neither of its cells gives a line. The typed "abc" in
        // cell (2,1) counts as 0 and is still written: a text without a number is not no-data.
        return c == 1 && r == 2 ? -1E+30F : (c == 2 && r == 2 ? 999.0F : 0.5F);
    };
    EXPECT_EQ(structure::Export_Array_Text(layer.cells(), Export_Form::Model_XY),
              "             5            30            .5\r\n"
              "            15            30             0\r\n");
    s.Grid_Cos = 1;
    s.Grid_Sin = 0;
    // Cell (1,1) lies 5 to the right of the corner and 10 below it, which gives 100 + 5 = 105 and
    // 200 - 10 = 190.
    EXPECT_EQ(structure::Export_Array_Text(layer.cells(), Export_Form::World_XY),
              "           105           190            .5\r\n"
              "           115           190             0\r\n");
    // Turned by 90 degrees about the top-left corner.
    s.Grid_Cos = 0;
    s.Grid_Sin = 1;
    // The offset (5, -10) of cell (1,1) turns into (10, 5), which gives 110 and 205. Cell (2,1)
    // lands at 110 and 215, so the row now runs upward.
    EXPECT_EQ(structure::Export_Array_Text(layer.cells(), Export_Form::World_XY),
              "           110           205            .5\r\n"
              "           110           215             0\r\n");
}

TEST_F(ExportGeometry, FailedExportKeepsTheOldFile) {
    Layer layer{2, 2};
    const auto target = dir / "folder";
    std::filesystem::create_directories(target);
    // A directory stands where the file should go, so the export cannot finish; it must throw and
    // leave the directory in place.
    EXPECT_THROW(structure::Export_Array(target.string(), layer.cells(), Export_Form::Rows), RuntimeError);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    const auto file = dir / "a.dat";
    write_bytes(file, "old");
    structure::Export_Array(file.string(), layer.cells(), Export_Form::Rows);
    // The Rows form starts with the column count, so finding " 2  " instead of "old" shows that a
    // successful export replaces the content.
    EXPECT_EQ(read_bytes(file).substr(0, 4), " 2  ");
}

// ---- Import ----

struct ArrayImport : CoreFixture {
    // All 12 cells start at 5, so a cell the import did not touch can be told from the file's
    // values.
    Value_Block block{4, 3, std::vector<float>(12, 5.0F)};
    // Member initialisers run after the base constructor but before SetUp, so path uses the dir
    // that exists at that point.
    std::string path = (dir / "in.dat").string();

    // Type 0 reads an array file and type 1 a "DSAA" grid file. The block cell (col, row), counted
    // from 1, receives the top-left value. Successive loads work on the same block, so earlier
    // values remain until a test refills it.
    structure::Load_Outcome load(const std::string& bytes, int type = 0, Load_Mode mode = Load_Mode::Replace,
                                 int col = 1, int row = 1) {
        write_bytes(path, bytes);
        return structure::Load_Array_File(path, "in.dat", type, mode, col, row, block);
    }
    std::vector<float> row(int r) const {
        std::vector<float> v;
        for (int c = 1; c <= block.ncol; ++c)
            v.push_back(block.at(c, r));
        return v;
    }
};

// Values are taken in order wherever the lines break, and the last one needs no line end. A comma
// separates values here, although in a typed cell it is the decimal mark.
TEST_F(ArrayImport, CountsOnOneOrTwoLinesAndAnyLineBreaks) {
    for (const char* text : {"2 2\r\n1 2\r\n3 4\r\n", "2\r\n2\r\n1\r\n2 3\r\n4", "2,2\n1,2,3,4\n"}) {
        block.values.assign(12, 5.0F);
        ASSERT_TRUE(load(text).done) << text;
        EXPECT_EQ(row(1), (std::vector<float>{1, 2, 5, 5})) << text;
        EXPECT_EQ(row(2), (std::vector<float>{3, 4, 5, 5})) << text;
    }
}

// The cell holds 5 before the load, so adding, subtracting, multiplying by and dividing by 2 give
// 7, 3, 10 and 2.5. Dividing by 0 leaves the 5, and file values beyond 1E+30 in size are held at
// that limit with their sign.
TEST_F(ArrayImport, ModesAndTheValueLimit) {
    struct Case {
        Load_Mode mode;
        float file, expected;
    } cases[] = {{Load_Mode::Replace, 2, 2},           {Load_Mode::Add, 2, 7},
                 {Load_Mode::Subtract, 2, 3},          {Load_Mode::Multiply, 2, 10},
                 {Load_Mode::Divide, 2, 2.5F},         {Load_Mode::Divide, 0, 5},
                 {Load_Mode::Replace, 1E+35F, 1E+30F}, {Load_Mode::Replace, -1E+38F, -1E+30F}};
    for (const auto& c : cases) {
        block.values.assign(12, 5.0F);
        ASSERT_TRUE(load("1 1\r\n" + short_text(c.file) + "\r\n", 0, c.mode).done);
        EXPECT_EQ(block.at(1, 1), c.expected) << static_cast<int>(c.mode) << " " << c.file;
        EXPECT_EQ(block.at(2, 1), 5.0F);
    }
    EXPECT_EQ(structure::Combine_Value(Load_Mode::Multiply, 1E+30F, 1E+30), 1E+30F)
        << "overflow keeps the cell";
}

TEST_F(ArrayImport, ClippedAtTheRightAndBottomEdges) {
    // The file's first value goes to column 3, row 2 of the 4 x 3 block. Its third column and
    // third row fall outside and are dropped without an error. The closing 5 in row 3 is the
    // file's own value, not the fill.
    ASSERT_TRUE(load("3 3\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n", 0, Load_Mode::Replace, 3, 2).done);
    EXPECT_EQ(row(1), (std::vector<float>{5, 5, 5, 5}));
    EXPECT_EQ(row(2), (std::vector<float>{5, 5, 1, 2}));
    EXPECT_EQ(row(3), (std::vector<float>{5, 5, 4, 5}));
}

TEST_F(ArrayImport, TheCellLimit) {
    // 501 * 500 = 250500 is over the limit. The counts alone lead to the refusal: this file holds
    // no values, and reading them first would give the message about a file that ends early.
    EXPECT_EQ(
        load("501 500\r\n").message,
        "The file in.dat contains more than 250000 cell values.\r\nThe maximum number of cells is 250000.");
    // 500 * 500 is exactly 250000 and must pass. The limit concerns the file, not the block, which
    // stores just the 4 x 3 corner.
    std::string big = "500 500\r\n";
    for (int i = 0; i < 250000; ++i)
        big += "1\r\n";
    EXPECT_TRUE(load(big).done);
    EXPECT_EQ(block.at(4, 3), 1.0F);
}

// The third case is accepted and marked by its empty message. Blanks separate values in a file, so
// "1 1 000 4" is the four numbers 1, 1, 0 and 4, where a typed cell would take "1 000" as one
// thousand.
TEST_F(ArrayImport, RefusedFilesChangeNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"2 2\r\n1 2 3\r\n", "The file in.dat ends before all values were read."},
        {"2 2\r\n1 x 3 4\r\n", "The file in.dat holds a value that is not a number."},
        {"2 2\r\n1 1 000 4\r\n", ""},
        {"two 2\r\n", "The file in.dat holds a value that is not a number."},
        {"0 5\r\n", "The file in.dat holds no values."},
        {"", "The file in.dat ends before all values were read."},
    };
    for (const auto& [text, message] : cases) {
        block.values.assign(12, 5.0F);
        const auto outcome = load(text);
        EXPECT_EQ(outcome.message, message) << text;
        if (*message) {
            EXPECT_FALSE(outcome.done);
            EXPECT_EQ(outcome.icon, MsgIcon::Exclamation);
            // The first file has three good values before it ends. None may reach the block, so
            // the values must be complete before a cell is changed.
            EXPECT_EQ(block.values, std::vector<float>(12, 5.0F)) << text;
        }
    }
}

TEST_F(ArrayImport, GridFileRowsReversed) {
    // The mark is accepted in lower case and with blanks around it. After it come the column and
    // row counts, three lines of ranges, and the rows with a separator line after each.
    const char* grid = "  dsaa  \r\n3 2\r\n0 2\r\n0 1\r\n1 6\r\n1 2 3\r\n\r\n4 5 6\r\n\r\n";
    ASSERT_TRUE(load(grid, 1).done);
    // The file's first row goes to block row 2 and its second to row 1. The reversal uses the
    // file's 2 rows, not the block's 3, so block row 3 is left alone.
    EXPECT_EQ(row(1), (std::vector<float>{4, 5, 6, 5}));
    EXPECT_EQ(row(2), (std::vector<float>{1, 2, 3, 5}));
    // Trailing blanks stay with their line end; the separator after a row is dropped whatever it
    // holds; the last one may be missing.
    ASSERT_TRUE(load("DSAA\n3 2\n0 2\n0 1\n1 6\n1 2 3  \n99\n4 5 6", 1).done);
    EXPECT_EQ(row(1), (std::vector<float>{4, 5, 6, 5}));
    EXPECT_EQ(row(2), (std::vector<float>{1, 2, 3, 5}));
}

TEST_F(ArrayImport, GridFileRefusals) {
    EXPECT_EQ(load("DSBB\r\n", 1).message, "in.datis not a SURFER .GRD file.");
    // The limit holds for each side, so 501 x 2 is refused although it has just 1002 cells. The
    // file stops after the counts, so the check comes before the ranges are read.
    EXPECT_EQ(load("DSAA\r\n501 2\r\n", 1).message,
              "The file in.dat contains invalid number of columns or rows.\r\n"
              "Valid range of the number of rows/column is 1 to 500.");
    // A size out of range shows the Critical icon, whereas refused array files use Exclamation.
    EXPECT_EQ(load("DSAA\r\n2 0\r\n", 1).icon, MsgIcon::Critical);
    EXPECT_EQ(load("DSAA\r\n2 2\r\n0 1\r\n0 1\r\n0 1\r\n1 2\r\n\r\n", 1).message,
              "The file in.dat ends before all values were read.");
    std::string row_text;
    for (int c = 0; c < 500; ++c)
        row_text += "2 ";
    // The largest grid allowed. By the reversal the file's row 500 lands in block row 1 and its
    // row 498 in row 3; the rows before that are clipped.
    std::string big = "DSAA\r\n500 500\r\n0 1\r\n0 1\r\n0 1\r\n";
    for (int r = 0; r < 500; ++r)
        big += row_text + "\r\n\r\n";
    EXPECT_TRUE(load(big, 1).done);
    EXPECT_EQ(block.at(4, 3), 2.0F);
}

TEST_F(ArrayImport, ExportedArraysReadBack) {
    for (Export_Form form : {Export_Form::Wrap, Export_Form::Rows}) {
        // With 25 columns the Wrap form breaks a row after 20 fields. The import counts values
        // rather than lines, so both forms read back alike, within a tolerance for the rounding of
        // the text.
        Layer layer{25, 2};
        layer.value = [](int c, int r) { return 1.0F / static_cast<float>(c * r) + 1234.5678F; };
        Value_Block b{25, 2, std::vector<float>(50, 0.0F)};
        write_bytes(path, structure::Export_Array_Text(layer.cells(), form));
        ASSERT_TRUE(structure::Load_Array_File(path, "in.dat", 0, Load_Mode::Replace, 1, 1, b).done);
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 25; ++c)
                EXPECT_NEAR(b.at(c, r), layer.value(c, r), 1E-3);
    }
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// ---- Outside readers ----
// The exports read by GDAL and numpy, and a grid file written by GDAL imported; each skipped when the
// outside program is not installed.

struct Program_Run {
    // Stays false when the program could not be launched. When it is true, a code of -1 means a
    // crash or a time-out, which fails the GDAL tests instead of skipping them.
    bool started = false;
    int code = -1;
    std::string out, err;
};

Program_Run run_program(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    Program_Run r;
    if (!p.waitForStarted(30000)) return r;
    r.started = true;
    // After a time-out the destructor of p kills the process, and out and err stay empty.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

QString q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The numbers of a text separated by blanks and line ends, read without the C locale.
std::vector<double> numbers_of(const std::string& text) {
    std::vector<double> v;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        // from_chars does not skip leading blanks, so they are passed over here. The cast is
        // needed because isspace is undefined for negative char values.
        while (p < end && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p == end) break;
        double x = 0;
        const auto [next, ec] = std::from_chars(p, end, x);
        // Records a failure and returns the numbers found so far: "1,2" gives 1 and then fails at
        // the comma.
        if (ec != std::errc()) {
            ADD_FAILURE() << "not a number at: " << std::string(p, std::min<std::ptrdiff_t>(end - p, 20));
            break;
        }
        v.push_back(x);
        p = next;
    }
    return v;
}

// A 4 x 3 grid of 10 x 10 cells, 40 wide and 30 high, with a layer whose typed cells "1,5" and
// "1 000" are written by the number rule, and values below 1 and below 0 (".5", "-.25").
struct OutsideReaders : ExportGeometry {
    Layer layer{4, 3, {{{2, 1}, "1,5"}, {{3, 3}, "1 000"}}};

    void SetUp() override {
        // The base supplies the no-data values; the sizes and positions are then replaced. The
        // arrays must be resized before the larger indexes are written.
        ExportGeometry::SetUp();
        auto& s = core::state();
        s.Model_Header.NCOL = 4;
        s.Model_Header.NROW = 3;
        s.Column_Center_X.redim({0, 5});
        s.Row_Center_Y.redim({0, 4});
        s.Row_Edge_Y.redim({0, 3});
        // The column centres are 5, 15, 25 and 35. With a height of 30 the three rows are exported
        // at y = 25, 15 and 5.
        for (int c = 1; c <= 4; ++c)
            s.Column_Center_X(c) = 10.0F * static_cast<float>(c) - 5;
        for (int r = 1; r <= 3; ++r)
            s.Row_Center_Y(r) = 10.0F * static_cast<float>(r) - 5;
        s.Row_Edge_Y(3) = 30;
        layer.value = [](int c, int r) {
            // The lambda's return type is deduced, so all its returns must be float.
            if (c == 1 && r == 1) return 0.5F;
            if (c == 4 && r == 2) return -0.25F;
            return static_cast<float>(c) + static_cast<float>(r) / 10;
        };
    }
    // The value a cell is exported with.
    float shown(const Layer& l, int c, int r) const {
        // A typed text takes the place of the layer's value: cell (2,1) is expected as 1.5, not
        // 2.1.
        const auto it = l.typed.find({c, r});
        return it == l.typed.end() ? l.value(c, r) : structure::Cell_Text_Value(it->second);
    }
    // The Python interpreter that has numpy, or empty.
    static QString python_with_numpy() {
        // Exit code 0 from the import proves that numpy is there; an interpreter without it is
        // passed over.
        for (const char* python : {"/usr/bin/python3", "python3"}) {
            const auto r = run_program(python, {"-c", "import numpy"});
            if (r.started && r.code == 0) return python;
        }
        return {};
    }
};

TEST_F(OutsideReaders, GdalOpensTheSurferFilesExportAsTheGrid) {
    const auto path = dir / "layer.dat";
    structure::Export_Array(path.string(), layer.cells(), Export_Form::Model_XY);
    const auto info = run_program("gdalinfo", {q(path)});
    // Comes before the check of code, which is also -1 when the program did not start.
    if (!info.started) GTEST_SKIP() << "no gdalinfo";
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("Size is 4, 3"), std::string::npos) << info.out;
    // The file lists cell centres and GDAL reports the outer corner: half a cell of 10 takes the
    // top-left centre (5, 25) to (0, 30). The pixel height is negative because rows run down while
    // y runs up.
    EXPECT_NE(info.out.find("Origin = (0.000000000000000,30.000000000000000)"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("Pixel Size = (10.000000000000000,-10.000000000000000)"), std::string::npos)
        << info.out;

    // GDAL's own x-y-value copy lists the cells from the top row down: model column and row.
    const auto copy = dir / "gdal.xyz";
    const auto translated = run_program("gdal_translate", {"-q", "-of", "XYZ", q(path), q(copy)});
    ASSERT_TRUE(translated.started);
    ASSERT_EQ(translated.code, 0) << translated.err;
    const auto v = numbers_of(read_bytes(copy));
    ASSERT_EQ(v.size(), 3U * 12);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) {
            // Three numbers a cell, row by row: cell (2,3) starts at 3 * (2 * 4 + 1) = 27.
            const std::size_t at = 3 * static_cast<std::size_t>((r - 1) * 4 + (c - 1));
            EXPECT_EQ(v[at], 10.0 * c - 5) << c << " " << r;
            EXPECT_EQ(v[at + 1], 30 - (10.0 * r - 5)) << c << " " << r;
            EXPECT_FLOAT_EQ(static_cast<float>(v[at + 2]), shown(layer, c, r)) << c << " " << r;
        }
}

TEST_F(OutsideReaders, NumpyReadsTheAsciiArrayAsRowsAndColumns) {
    const QString python = python_with_numpy();
    if (python.isEmpty()) GTEST_SKIP() << "no python3 with numpy";
    // More than the wrap form's 20 fields a line: the "ASCII Array" form keeps a row on one line.
    Layer wide{25, 3, layer.typed, layer.value};
    const auto path = dir / "layer.txt";
    structure::Export_Array(path.string(), wide.cells(), Export_Form::Rows);
    // loadtxt needs the same number of fields on the lines it reads, so a wrapped row of 20 and 5
    // would fail. skiprows passes over the count line, and repr keeps the digits needed to get the
    // same number back.
    const char* script = "import sys, numpy\n"
                         "a = numpy.loadtxt(sys.argv[1], skiprows=1)\n"
                         "print(a.ndim, *a.shape)\n"
                         "print(' '.join(repr(float(x)) for x in a.flat))\n";
    const auto r = run_program(python, {"-c", script, q(path)});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto v = numbers_of(r.out);
    ASSERT_GE(v.size(), 3U);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 3) << "rows";
    EXPECT_EQ(v[2], 25) << "columns";
    ASSERT_EQ(v.size(), 3U + 75);
    // The values follow the three leading numbers row by row, so cell (1,2) is at 3 + 25 = 28.
    for (int row = 1; row <= 3; ++row)
        for (int c = 1; c <= 25; ++c)
            EXPECT_FLOAT_EQ(static_cast<float>(v[3 + static_cast<std::size_t>((row - 1) * 25 + (c - 1))]),
                            shown(wide, c, row))
                << c << " " << row;
}

TEST_F(OutsideReaders, AGridFileWrittenByGdalImportsWithItsFirstRowLowest) {
    // An ASCII grid lists its rows from the north; GDAL's "DSAA" file lists them from the south.
    const auto asc = dir / "grid.asc", grd = dir / "grid.grd";
    write_bytes(asc, "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 10\n"
                     "1 2 3 4\n5 6 7 8\n9 10 11 12.5\n");
    const auto translated = run_program("gdal_translate", {"-q", "-of", "GSAG", q(asc), q(grd)});
    if (!translated.started) GTEST_SKIP() << "no gdal_translate";
    ASSERT_EQ(translated.code, 0) << translated.err;
    const std::string bytes = read_bytes(grd);
    ASSERT_EQ(bytes.substr(0, 4), "DSAA");
    // Leaves out the "DSAA" line. Two counts and three pairs of ranges make 8 numbers, so index 8
    // is the first cell value.
    const auto grid_numbers = numbers_of(bytes.substr(bytes.find('\n')));
    ASSERT_GE(grid_numbers.size(), 9U);
    EXPECT_EQ(grid_numbers[8], 9) << "the file's first row is the grid's bottom row";

    Value_Block b{4, 3, std::vector<float>(12, 0.0F)};
    auto done = structure::Load_Array_File(grd.string(), "grid.grd", 1, Load_Mode::Replace, 1, 1, b);
    ASSERT_TRUE(done.done) << done.message;
    // Top row first, as in the ASCII grid: the reversal by GDAL and the one by the import cancel
    // out.
    const float expected[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12.5F}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(b.at(c, r), expected[r - 1][c - 1]) << c << " " << r;

    // The "Surfer files" export comes back unchanged through GDAL's grid file.
    const auto xyz = dir / "layer.dat";
    structure::Export_Array(xyz.string(), layer.cells(), Export_Form::Model_XY);
    const auto again = run_program("gdal_translate", {"-q", "-of", "GSAG", q(xyz), q(grd)});
    ASSERT_EQ(again.code, 0) << again.err;
    // b still holds the first grid, but the new one has the same 4 x 3 size, so Replace overwrites
    // all 12 cells.
    done = structure::Load_Array_File(grd.string(), "grid.grd", 1, Load_Mode::Replace, 1, 1, b);
    ASSERT_TRUE(done.done) << done.message;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_FLOAT_EQ(b.at(c, r), shown(layer, c, r)) << c << " " << r;
}

} // namespace
} // namespace qx::test
