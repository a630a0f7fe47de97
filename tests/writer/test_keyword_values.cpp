/*
 * Checks how single numbers and whole grid arrays become blank-separated tokens, where
 * neighbouring equal values shrink to count*value. The array tests set the grid size first, then
 * write datasets under the model's file extensions, then compare one complete line of output. Bad
 * input shows up in two shared places, the errors list and state().Input_Error, where -1 marks a
 * failed run. A test that provokes several errors must clear both between its steps.
 */
#include "writer/keyword_values.h"

#include "writer_fixture.h"

#include "platform/files.h"
#include "platform/folder_root.h"

#include <sys/stat.h>

using namespace qx;
using namespace qx::core;
using namespace qx::writer;
using qx::test::write_bytes;

namespace {

struct KeywordValues : test::WriterFixture {
    // GoogleTest builds a new fixture for each test, so out starts empty there. Within one test
    // the tokens pile up in it.
    TextOut out{std::filesystem::path(), TextOut::Mode::Output};

    // The array line of `file` in the given axes.
    std::string array_line(const std::string& file, Grid_Axes axes) {
        // A separate output for each call lets one test compare several array lines, each on its
        // own.
        TextOut o{std::filesystem::path(), TextOut::Mode::Output};
        Write_Array_Parameter(file, o, axes);
        return o.bytes();
    }
};

TEST_F(KeywordValues, TokensOfRealsIntegersAndTexts) {
    // The last argument is the repeat count: 3 gives "3*0.", while 1 is written without a count.
    // Negative zero loses its sign, since a minus on a value has a meaning of its own in the
    // arrays.
    Format_Print(out, 0.0f, 3);
    Format_Print(out, -0.0f, 1);
    Format_Print(out, 2400.0f, 1);
    Format_Print(out, 1e-5, 1);
    Format_Print(out, std::string_view("2.5"), 1);
    // A text is normalised like a number, so "0.000" comes out as "0.".
    Format_Print(out, std::string_view("0.000"), 2);
    Format_Print_Integer(out, 1.0f, 2);
    Format_Print_Integer(out, 2.0f, 1);
    // The value is passed as a double because a float cannot hold 123456789; the nearest float is
    // 123456792.
    Format_Print_Integer(out, 123456789.0, 1);
    EXPECT_EQ(out.bytes(), "3*0. 0. 2400. 1.E-05 2.5 2*0. 2*1 2 123456789 ");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(state().Input_Error, 0);
}

TEST_F(KeywordValues, ATextThatIsNoWellFormedNumberIsReportedAndFailsTheRun) {
    for (const char* bad : {"1,5", "abc", "1 000", "--"}) {
        // Each pass expects exactly one error and a freshly set -1, so what the previous text left
        // behind has to go.
        state().Input_Error = 0;
        errors.clear();
        TextOut o{std::filesystem::path(), TextOut::Mode::Output};
        Format_Print(o, std::string_view(bad), 1);
        // The zero still takes the place of the bad value, so the number of values written stays
        // right although the run fails.
        EXPECT_EQ(o.bytes(), "0. ") << bad;
        ASSERT_EQ(errors.size(), 1u) << bad;
        EXPECT_EQ(errors[0].substr(0, 23), "13 Tervan Format_Print ") << errors[0];
        EXPECT_NE(errors[0].find(bad), std::string::npos);
        EXPECT_EQ(state().Input_Error, -1) << bad;
    }
}

TEST_F(KeywordValues, HorizontalOrderStartsAtTheTopLayersLastRow) {
    // The arguments are columns, rows and layers. Row 2 (3 3) is written before row 1 (1 2), but
    // the columns within a row still run from left to right.
    grid(2, 2, 1);
    dataset(".hea", {1, 2, 3, 3}); // row 1: 1 2, row 2: 3 3
    EXPECT_EQ(array_line(file(".hea").string(), Grid_Axes::Horizontal), "2*3. 1. 2. \r\n");
}

TEST_F(KeywordValues, RunsCrossRowAndLayerEndsInBothOrders) {
    // Each row holds one value twice, so a run of four can only come from joining the end of one
    // row to the start of the next.
    grid(2, 2, 2);
    // (i, j, k) in file order: layer 1 rows 1 and 2, then layer 2.
    dataset(".hea", {5, 5, 7, 7, 7, 7, 5, 5});
    // Horizontal: layer 2 row 2 (5 5), row 1 (7 7), layer 1 row 2 (7 7), row 1 (5 5).
    EXPECT_EQ(array_line(file(".hea").string(), Grid_Axes::Horizontal), "2*5. 4*7. 2*5. \r\n");
    // Vertical: row 2 layer 1 (7 7), layer 2 (5 5), row 1 layer 1 (5 5), layer 2 (7 7).
    EXPECT_EQ(array_line(file(".hea").string(), Grid_Axes::Vertical), "2*7. 4*5. 2*7. \r\n");
}

TEST_F(KeywordValues, ZoneMapsInIntegerFormAndOneCellInRealForm) {
    grid(3, 1, 1);
    dataset(".mds", {1, 1, 2});
    EXPECT_EQ(array_line(file(".mds").string(), Grid_Axes::Horizontal), "2*1 2 \r\n");
    // A grid of a single cell takes another form: zone 3 is written "3." with a point, where the
    // three-cell map above has plain integers.
    grid(1, 1, 1);
    dataset(".mds", {3});
    EXPECT_EQ(array_line(file(".mds").string(), Grid_Axes::Horizontal), "3. \r\n");
}

TEST_F(KeywordValues, BoundaryCodesMarkTheirOwnFieldOnly) {
    grid(3, 1, 1);
    dataset(".por", {0.25f, 0.25f, 0.0f});
    // The two code files mark different cells, so a field that followed the wrong one would show
    // its minus signs in the wrong places. A code of 1 marks nothing; -1 does.
    dataset(".hbo", {-1, 1, -1});
    dataset(".ibd", {1, -1, 1});
    // Cells 1 and 3 are marked by ".hbo". The minus splits the run of two 0.25 values, and the
    // zero in cell 3 stays "0.".
    EXPECT_EQ(array_line(file(".por").string(), Grid_Axes::Horizontal), "-0.25 0.25 0. \r\n");
    dataset(".per", {1e-12f, 1e-12f, 1e-12f});
    // This field follows ".ibd", whose only -1 is in cell 2.
    EXPECT_EQ(array_line(file(".per").string(), Grid_Axes::Vertical), "1.E-12 -1.E-12 1.E-12 \r\n");
    // "NoFile": the constant 0.1, marked by the transport boundaries when there are any.
    EXPECT_EQ(array_line("NoFile", Grid_Axes::Horizontal), "3*0.1 \r\n");
    dataset(".tic", {1, 1, -1});
    EXPECT_EQ(array_line("NoFile", Grid_Axes::Horizontal), "2*0.1 -0.1 \r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(KeywordValues, AMissingDatasetIsZerosAShortOneIsReported) {
    grid(2, 2, 1);
    // A dataset that does not exist is a normal case: four zeros, no error, and the run goes on.
    EXPECT_EQ(array_line(file(".tem").string(), Grid_Axes::Horizontal), "4*0. \r\n");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(state().Input_Error, 0);

    dataset(".tem", {1, 2, 3}); // one value short of the block
    // None of the three values present is used; the whole array falls back to zeros.
    EXPECT_EQ(array_line(file(".tem").string(), Grid_Axes::Horizontal), "4*0. \r\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 43), "62 Tervan Tervan_time_independent_Parameter");
    EXPECT_NE(errors[0].find("Flow.tem"), std::string::npos);
    EXPECT_EQ(state().Input_Error, -1);

    // The vertical module's marking reports and fails the run as well.
    errors.clear();
    state().Input_Error = 0;
    // The dataset is complete again, which leaves ".tic" as the only short file.
    dataset(".tem", {1, 2, 3, 4});
    write_bytes(file(".tic"), std::string(100, '\0'));
    // Constant_Parameter is called directly here rather than through Write_Array_Parameter, so the
    // test sizes the work array itself.
    Size_Work_Array();
    Constant_Parameter(file(".tic").string(), Grid_Axes::Vertical);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 36), "62 TervanVertical Constant_Parameter");
    EXPECT_EQ(state().Input_Error, -1);

    // With the model folder held, a short dataset linked out of it is sized by nothing outside:
    // the link is named, never the outside file's size. A FIFO is named too, never waited on.
    const qx::test::TempDir outside;
    write_bytes(outside / "shared.tem", std::string(110, '\0'));
    // The name must be free first, because create_symlink fails on an existing path.
    std::filesystem::remove(file(".tem"));
    std::filesystem::create_symlink(outside / "shared.tem", file(".tem"));
    hold_root(dir.path());
    // The 7s show that the loader itself sets the values to zero, even when it ends by throwing.
    std::vector<float> values(4, 7.0f);
    std::string text;
    try {
        Load_First_Block(file(".tem"), values);
    } catch (const RuntimeError& e) {
        text = e.text();
    }
    EXPECT_EQ(text, link_out_text(file(".tem")));
    EXPECT_EQ(values, std::vector<float>(4, 0.0f));
    std::filesystem::remove(file(".tem"));
    ASSERT_EQ(::mkfifo(file(".tem").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so a loader that waited
    // would hang the test here instead of failing it.
    EXPECT_EQ(test::error_of([&] { Load_First_Block(file(".tem"), values); }), 75);
    release_root();
}

TEST_F(KeywordValues, LoadersFillTheWorkArray) {
    grid(2, 1, 2);
    dataset(".por", {0.1f, 0.2f, 0.3f, 0.4f});
    Distribution(".por");
    // The indices are column, row, layer with the column running fastest, so the fourth value
    // belongs to (2, 1, 2).
    EXPECT_EQ(state().Work_Array(2, 1, 2), 0.4f);
    // The extension in capitals has to find the dataset written as ".por".
    Verteilung(".POR");
    EXPECT_EQ(state().Work_Array(1, 1, 2), 0.3f);
    EXPECT_TRUE(errors.empty());
}

} // namespace
