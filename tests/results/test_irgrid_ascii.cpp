/*
 * Turns small IRGRID data files, written to the fixture's temporary folder, into arrays and ASCII
 * text and checks the values, messages and saved files. The reader and the text writer are called
 * directly first, then through Convert_Data, which adds the save dialog, and last through the Qt
 * form. Dialog answers must be queued before the call that consumes them, and recorded calls pile
 * up until a test clears them.
 */
#include "results_fixture.h"

#include "core/services/file_dialogs.h"
#include "platform/process.h"
#include "results/irgrid_ascii.h"
#include "results/qt/convert_data.h"
#include "structure/array_files.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <vector>

namespace {

using namespace qx;
using namespace qx::results;
using qx::test::read_bytes;

struct Irgrid : test::ResultsFixture {
    void SetUp() override {
        // The base set-up comes first and the base tear-down last, so the settings below change
        // only inside a running fixture.
        ResultsFixture::SetUp();
        set_program_folder(dir.path());
        hooks().Show_Browse = [] {};
        core::Reset_File_Dialog();
    }
    void TearDown() override {
        // The folder is a program-wide setting; left as it is, it would still name this test's
        // directory afterwards.
        set_program_folder({});
        ResultsFixture::TearDown();
    }
    // A data file: its first line, two unread lines, NC + NR unused fields, then the blocks.
    std::string data_file(const std::string& name, const std::string& first, const std::string& rest) {
        return file(name, first + "\r\nline 2\r\nline 3\r\n" + rest);
    }
};

TEST_F(Irgrid, BlocksRunFromTheLastRowAndTheFileIsWrittenRowByRow) {
    // Three columns and two rows: the five numbers 0 1 2 0 1 are skipped, then each pair is one
    // column, last row first. Column 1 gets 5 in row 2 and 6 in row 1, so the text's first row is
    // 6 8 10.
    const std::string in = data_file("v.DAT", "IRGRID 3 2", "0 1 2\r\n0 1\r\n5 6\r\n7 8\r\n9 10\r\n");
    Irgrid_Data data;
    ASSERT_EQ(Read_Irgrid(in, data), Irgrid_Read::Done);
    EXPECT_EQ(Irgrid_Ascii_Text(data), " 3             2 \r\n 6  8  10 \r\n 5  7  9 \r\n");

    // These values show the number format: no zero before the point, seven significant digits with
    // an exponent for 12345678, and a blank in the sign's place of a positive number.
    data.Values(1, 1) = 0.5f;
    data.Values(2, 1) = -0.25f;
    data.Values(3, 1) = 12345678.0f;
    EXPECT_EQ(Irgrid_Ascii_Text(data), " 3             2 \r\n .5 -.25  1.234568E+07 \r\n 5  7  9 \r\n");
}

TEST_F(Irgrid, ARowCountThatIsAMultipleOfTenIsFollowedByOneMoreField) {
    for (int nr : {20, 21}) {
        std::string rest = "0 0\r\n"; // the NC unused fields
        for (int j = 0; j < nr; ++j)
            rest += "0 ";
        rest += "\r\n";
        // A value is column x 100 + row, so a shifted read shows at once. With 20 rows a -1
        // follows the column; if the reader did not consume it, column 2 would start with it,
        // giving -1 instead of 220 in row 20 and 202 instead of 201 in row 1. With 21 rows there
        // is no such field.
        for (int col = 1; col <= 2; ++col) {
            for (int j = nr; j >= 1; --j)
                rest += std::to_string(col * 100 + j) + (j % 10 == 1 ? "\r\n" : " ");
            if (nr % 10 == 0) rest += "-1\r\n";
        }
        const std::string in = data_file("n.DAT", "IRGRID 2 " + std::to_string(nr), rest);
        Irgrid_Data data;
        ASSERT_EQ(Read_Irgrid(in, data), Irgrid_Read::Done) << nr;
        EXPECT_EQ(data.Values(1, 1), 101) << nr;
        EXPECT_EQ(data.Values(2, nr), 200 + nr) << nr;
        EXPECT_EQ(data.Values(2, 1), 201) << nr;
    }
}

TEST_F(Irgrid, ReadErrorsEndTheCommandNamingTheFileAndTheLine) {
    const struct {
        std::string first, rest;
        const char* where;
    } cases[] = {
        {"IRGRID 3", "", "line 1"},                                // no blank after column 8
        {"IRGRID 0 2", "1 2 3 4", "line 1"},                       // a count below 1
        {"IRGRID 3000 3000", "1 2", "line 1"},                     // counts beyond the file's length
        {"IRGRID 2 2", "0 1\r\n0 1\r\n5 6\r\n7", "line 7"},        // ends early
        {"IRGRID 2 2", "0 1\r\n0 1\r\n5 6\r\n7 x8\r\n", "line 7"}, // a field that is not a number
    };
    for (const auto& c : cases) {
        ui.calls.clear();
        const std::string in = data_file("bad.DAT", c.first, c.rest);
        Irgrid_Data data;
        Convert_Data(in, data);
        const auto messages = ui.of_kind("message");
        ASSERT_EQ(messages.size(), 1u) << c.first << c.rest;
        EXPECT_EQ(messages[0].title, "Application Error");
        EXPECT_NE(messages[0].text.find(in + ", " + c.where), std::string::npos) << messages[0].text;
        // A read error must stop the command before the save dialog and leave the array empty.
        EXPECT_TRUE(ui.of_kind("save").empty());
        EXPECT_EQ(data.Values.size(), 0u);
    }
    ui.calls.clear();
    Irgrid_Data data;
    Convert_Data((dir / "none.DAT").string(), data);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find("none.DAT"), std::string::npos);

    ui.calls.clear();
    // A wrong keyword in the first line is reported differently from a read error: own title, no
    // line number, one beep.
    Convert_Data(data_file("x.DAT", "IRGRIX 1 1", "0 0 1\r\n"), data);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{
                  "The Dat File is of wrong format (probably not saved from the Result Viewer)."});
    EXPECT_EQ(ui.of_kind("message")[0].title, "Wrong Format");
    EXPECT_EQ(ui.beeps(), 1);
}

TEST_F(Irgrid, SavingUnderTheDataFilesOwnNameAsksFirst) {
    const std::string in = data_file("v.DAT", "IRGRID 3 2", "0 1 2\r\n0 1\r\n5 6\r\n7 8\r\n9 10\r\n");
    const std::string original = read_bytes(in);
    Irgrid_Data data;
    // The first answer goes to the save dialog, the second to the overwrite question.
    ui.answer(in).answer(MsgAnswer::No);
    Convert_Data(in, data);
    EXPECT_EQ(read_bytes(in), original);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "The Filename already exist. Do you want to overwrite the file?");

    ui.calls.clear();
    ui.answer(in).answer(MsgAnswer::Yes);
    Convert_Data(in, data);
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"The Filename already exist. Do you want to overwrite the file?",
                                        "Array successfully saved in ASCII format."}));
    // The data file now holds the ASCII text and is no longer an IRGRID file, so the next part
    // needs a new input.
    EXPECT_EQ(read_bytes(in), Irgrid_Ascii_Text(data));

    // Cancel writes nothing; another name is written without a question.
    const std::string again = data_file("w.DAT", "IRGRID 3 2", "0 1 2\r\n0 1\r\n5 6\r\n7 8\r\n9 10\r\n");
    const std::string other = (dir / "other.DAT").string();
    ui.calls.clear();
    ui.answer(std::string());
    Convert_Data(again, data);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(other));
    ui.answer(other);
    Convert_Data(again, data);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Array successfully saved in ASCII format."});
    EXPECT_EQ(read_bytes(other), Irgrid_Ascii_Text(data));
}

TEST_F(Irgrid, TheArrayBrowsersLoadReadsTheFileBack) {
    const std::string in =
        data_file("v.DAT", "IRGRID 3 2", "0 1 2\r\n0 1\r\n5 -6.5\r\n7 8E-3\r\n9 1.5E+07\r\n");
    const std::string out = (dir / "array.DAT").string();
    Irgrid_Data data;
    ui.answer(out);
    Convert_Data(in, data);
    ASSERT_TRUE(std::filesystem::exists(out));
    // The block starts with zeros and no expected value is zero, so a cell the load left out would
    // fail.
    structure::Value_Block block{3, 2, std::vector<float>(6, 0.0f)};
    const structure::Load_Outcome done =
        structure::Load_Array_File(out, "array.DAT", 0, structure::Load_Mode::Replace, 1, 1, block);
    ASSERT_TRUE(done.done) << done.message;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j)
            EXPECT_EQ(block.at(i, j), data.Values(i, j)) << i << " " << j;
    // These two compare with the input's own numbers; the loop alone would also pass if the
    // conversion had misplaced both sides alike.
    EXPECT_EQ(block.at(1, 1), -6.5f);
    EXPECT_EQ(block.at(3, 2), 9.0f);
}

TEST_F(Irgrid, TheDialogOpensAFileAndConvertsIt) {
    const std::string in = data_file("v.DAT", "IRGRID 3 2", "0 1 2\r\n0 1\r\n5 6\r\n7 8\r\n9 10\r\n");
    ConvertData& w = ConvertData_Form();
    Show_ConvertData();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Convert Data to ASCII");
    ui.answer(in);
    // Buttons are found by object name, and click() runs the handler at once, which is why the
    // answer is queued beforehand.
    w.findChild<QPushButton*>("Open")->click();
    EXPECT_EQ(w.findChild<QLineEdit*>("File")->text().toStdString(), in);
    EXPECT_EQ(ui.of_kind("open")[0].text, "Open Data File");
    const std::string out = (dir / "out.DAT").string();
    ui.answer(out);
    w.findChild<QPushButton*>("Convert")->click();
    EXPECT_EQ(read_bytes(out), " 3             2 \r\n 6  8  10 \r\n 5  7  9 \r\n");
    EXPECT_EQ(ui.of_kind("save")[0].text, "Save Array");
    hooks().Call_Help = [&](int id) { EXPECT_EQ(id, 99); };
    w.findChild<QPushButton*>("Help")->click();
    w.findChild<QPushButton*>("OK")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.data().Values.size(), 0u);
}

} // namespace
