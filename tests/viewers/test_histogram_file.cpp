// The histogram's class file ".his": its bytes, reading back, and what a damaged file does.

#include "viewer_fixture.h"

#include "viewers/histogram_file.h"

#include <vector>

namespace qx::test {
namespace {

using viewers::Histogram_Cell;
using viewers::Histogram_Data;

// The tests drive the class file in both directions: the exact bytes Save_Histogram_Data writes,
// and the Histogram_Data that Load_Histogram_Data makes of given bytes. Files go into the
// fixture's own directory, and example() gives a small filled record to start from.
struct HistogramFile : ResultsFixture {
    std::filesystem::path his() const { return dir / "r.his"; }
    static Histogram_Data example() {
        Histogram_Data d;
        d.Mean_Value = 3;
        d.Std_Deviation = 1.5f;
        d.Variance_Value = 2.25f;
        d.Parameter_Index = 8;
        // The first bound is text on purpose, as a typed cell is. It is written without quotes, so
        // the file cannot tell it from a number and it comes back as 2.0.
        d.rows = {{1.0, std::string("2"), 3.0}, {2.0, 4.0, 1.0}};
        d.UserDataRows = 2;
        return d;
    }
};

TEST_F(HistogramFile, TheExampleIsWrittenByteForByteAndReadsBack) {
    EXPECT_EQ(viewers::Histogram_File((dir / "model.nlo").string()), dir / "model.his");
    viewers::Save_Histogram_Data(his(), example());
    // Statistics, parameter index and row count take a line each, then one line per row with a
    // comma after every cell. A number that is not negative keeps a blank where its sign would be,
    // hence the two blanks before 2.25.
    EXPECT_EQ(read_bytes(his()), "3, 1.5,  2.25 \r\n 8 \r\n 2 \r\n1, 2, 3, \r\n2, 4, 1, \r\n");

    Histogram_Data d;
    viewers::Load_Histogram_Data(his(), d);
    EXPECT_EQ(d.Mean_Value, 3);
    EXPECT_EQ(d.Std_Deviation, 1.5f);
    EXPECT_EQ(d.Variance_Value, 2.25f);
    EXPECT_EQ(d.Parameter_Index, 8);
    EXPECT_EQ(d.UserDataRows, 2);
    // Numbers come back as numbers, the typed "2" included.
    const std::vector<viewers::Histogram_Row> rows{{1.0, 2.0, 3.0}, {2.0, 4.0, 1.0}};
    EXPECT_EQ(d.rows, rows);
}

TEST_F(HistogramFile, RoundTripKeepsTextEmptyCellsAndSevenDigitStatistics) {
    Histogram_Data d;
    d.Mean_Value = 0.1234567f;
    d.Std_Deviation = 12345.67f;
    d.Variance_Value = -0.5f;
    d.Parameter_Index = 5;
    // An empty cell is std::monostate: it is written as nothing between its commas and must come
    // back as monostate, not as 0 or an empty text.
    d.rows = {{1.0, std::monostate{}, 0.0},
              {2.0, std::string("top"), 1234567890.0},
              {3.0, -0.25, std::monostate{}}};
    d.UserDataRows = 3;
    viewers::Save_Histogram_Data(his(), d);
    const std::string bytes = read_bytes(his());
    // The variance loses its leading zero (-.5), while the mean and the row cells keep theirs
    // (0.1234567, -0.25). A change of number formatting in either place shows up here.
    EXPECT_EQ(
        bytes,
        "0.1234567, 12345.67, -.5 \r\n 5 \r\n 3 \r\n1, , 0, \r\n2, top, 1234567890, \r\n3, -0.25, , \r\n");
    Histogram_Data back;
    viewers::Load_Histogram_Data(his(), back);
    EXPECT_EQ(back.Mean_Value, d.Mean_Value);
    EXPECT_EQ(back.Std_Deviation, d.Std_Deviation);
    EXPECT_EQ(back.Variance_Value, d.Variance_Value);
    EXPECT_EQ(back.Parameter_Index, 5);
    EXPECT_EQ(back.rows, d.rows);
}

TEST_F(HistogramFile, NoRowsAndNoParameter) {
    Histogram_Data d;
    viewers::Save_Histogram_Data(his(), d);
    // An untouched record has parameter -1, whose minus sign takes the place of the leading blank.
    EXPECT_EQ(read_bytes(his()), "0, 0,  0 \r\n-1 \r\n 0 \r\n");
    Histogram_Data back;
    // A row is put in beforehand to show that loading a file with count 0 empties the list instead
    // of adding to it.
    back.rows = {{1.0, 1.0, 1.0}};
    viewers::Load_Histogram_Data(his(), back);
    EXPECT_EQ(back.Parameter_Index, -1);
    EXPECT_TRUE(back.rows.empty());
}

TEST_F(HistogramFile, ReadingTakesListItemsAcrossLineEnds) {
    // A row takes four items: three cells and the blank after the line's last comma. In "1, 1,5,
    // 6, " the fourth item is 6, which is dropped, so the next row starts with the blank behind it
    // and gets blank, 2, 7.
    const struct {
        const char* bytes;
        std::vector<viewers::Histogram_Row> rows;
    } cases[] = {
        // LF and lone CR line ends; blanks around lines 2 and 3; a negative count makes no row.
        {"1,2,3\n  8.4  \n2\n1, 5, 6, \n2, 7, 8, \n", {{1.0, 5.0, 6.0}, {2.0, 7.0, 8.0}}},
        {"1,2,3\r8\r2\r1, 5, 6, \r2, 7, 8, \r", {{1.0, 5.0, 6.0}, {2.0, 7.0, 8.0}}},
        {"1,2,3\r\n8\r\n-2\r\n", {}},
        // A bound typed with a decimal comma splits: every later cell shifts by one.
        {"1,2,3\r\n8\r\n2\r\n1, 1,5, 6, \r\n2, 7, 8, \r\n", {{1.0, 1.0, 5.0}, {std::string(""), 2.0, 7.0}}},
    };
    for (const auto& c : cases) {
        const auto path = dir / "c.his";
        write_bytes(path, c.bytes);
        Histogram_Data d;
        viewers::Load_Histogram_Data(path, d);
        EXPECT_EQ(d.Parameter_Index, 8) << c.bytes;
        EXPECT_EQ(d.rows.size(), c.rows.size()) << c.bytes;
        // The size check above does not stop the test, so the loop stays within the shorter list.
        for (std::size_t r = 0; r < std::min(d.rows.size(), c.rows.size()); ++r)
            for (std::size_t k = 0; k < 3; ++k) {
                const Histogram_Cell& want = c.rows[r][k];
                // An empty text in the expected rows stands for a cell that must be read as empty,
                // so it is checked against monostate instead of compared.
                const bool empty_text =
                    std::holds_alternative<std::string>(want) && std::get<std::string>(want).empty();
                if (empty_text)
                    EXPECT_TRUE(std::holds_alternative<std::monostate>(d.rows[r][k])) << c.bytes << r << k;
                else
                    EXPECT_EQ(d.rows[r][k], want) << c.bytes << r << k;
            }
    }
}

TEST_F(HistogramFile, DamagedFilesRaiseAndKeepWhatWasRead) {
    // The statistics line is read on its own: "1, 2" raises 13 and does not borrow the 8 of the
    // next line. A file that ends too early gives 62, a count too large for its type 6.
    const struct {
        const char* bytes;
        int error;
    } cases[] = {
        {"a, b, c\r\n8\r\n0\r\n", 13},
        {"1, 2\r\n8\r\n0\r\n", 13},
        {"1, 2, 3\r\n8\r\n", 62},
        // A count the file cannot hold is refused before a row is made.
        {"1, 2, 3\r\n8\r\n2000000000\r\n1, 2, 3, \r\n", 62},
        {"1, 2, 3\r\n8\r\n3\r\n1, 2, 3, \r\n2, 3, 4, \r\n", 62},
        {"1, 2, 3\r\n8\r\n99999999999\r\n", 6},
    };
    for (const auto& c : cases) {
        const auto path = dir / "d.his";
        write_bytes(path, c.bytes);
        // Declared outside the try block, so that what was read before the error can still be
        // examined.
        Histogram_Data d;
        try {
            viewers::Load_Histogram_Data(path, d);
            ADD_FAILURE() << c.bytes;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error) << c.bytes;
        }
        // Picks out the case with count 3 and two row lines. All three rows are made before their
        // cells are read, so the size is 3 and the second row is complete although the third
        // raised the error.
        if (c.error == 62 && std::string(c.bytes).find("\r\n3\r\n") != std::string::npos) {
            ASSERT_EQ(d.rows.size(), 3u);
            EXPECT_EQ(d.rows[1][2], Histogram_Cell{4.0});
        }
    }
    try {
        Histogram_Data d;
        viewers::Load_Histogram_Data(dir / "missing.his", d);
        ADD_FAILURE();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

} // namespace
} // namespace qx::test
