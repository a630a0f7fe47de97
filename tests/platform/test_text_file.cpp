#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qx::test::error_of;

using namespace qx;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

std::vector<std::string> all_lines(TextIn& in) {
    std::vector<std::string> lines;
    while (!in.eof())
        lines.push_back(in.line_input());
    return lines;
}

TEST(TextIn, LineEndsAndLastLine) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n\r\nb\n\rc", {"a", "", "b", "", "c"}}, // LF CR is two line ends
        {"\n", {""}},
        {"", {}},
        {"caf\xE9 \x80", {"caf\u00E9 \u20AC"}},
        // Lines longer than the search for line ends takes at a time, of either kind.
        {std::string(511, 'x') + "\r" + std::string(513, 'y') + "\n" + std::string(1500, 'z') + "\r\nw",
         {std::string(511, 'x'), std::string(513, 'y'), std::string(1500, 'z'), "w"}},
        {std::string(512, 'x') + "\n" + std::string(512, 'y') + "\r",
         {std::string(512, 'x'), std::string(512, 'y')}},
    };
    for (const Case& c : cases) {
        TextIn in = TextIn::from_bytes(c.bytes);
        EXPECT_EQ(all_lines(in), c.lines) << c.bytes;
        EXPECT_EQ(error_of([&] { in.line_input(); }), 62) << c.bytes;
        EXPECT_EQ(read_lines(c.bytes), c.lines) << c.bytes;
    }
}

TEST(TextIn, OpensWithoutRegardToCaseAndReportsMissingFile) {
    TempDir dir;
    write_bytes(dir / "Data.TXT", "one\r\ntwo");
    TextIn in(dir / "data.txt");
    EXPECT_EQ(all_lines(in), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(error_of([&] { TextIn missing(dir / "none.txt"); }), 53);
}

TEST(TextIn, NumberFieldsThenRestOfLine) {
    TextIn in = TextIn::from_bytes("1, 2.5 ,-3e2 rest of line\r\n  4\r\n5,\r\n");
    EXPECT_EQ(in.input_number(), 1.0);
    EXPECT_EQ(in.input_number(), 2.5);
    EXPECT_EQ(in.input_number(), -300.0);
    EXPECT_EQ(in.line_input(), "rest of line");
    EXPECT_EQ(in.input_number(), 4.0); // the field read consumed its line end
    EXPECT_EQ(in.input_number(), 5.0);
    EXPECT_EQ(in.line_input(), ""); // the comma ended the field; the line end is still there
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(error_of([&] { in.input_number(); }), 62);

    // Only line ends and blanks left: no field, so the read is past the end of the file.
    TextIn blank = TextIn::from_bytes("7\r\n \r\n");
    EXPECT_EQ(blank.input_number(), 7.0);
    EXPECT_FALSE(blank.eof());
    EXPECT_EQ(error_of([&] { blank.input_number(); }), 62);
}

TEST(TextIn, TextFields) {
    TextIn in = TextIn::from_bytes("  plain text  , \"quoted, with comma\" ,\"a\"\r\n"
                                   "caf\xE9,,last\r\n\"open quote");
    EXPECT_EQ(in.input_text(), "plain text");
    EXPECT_EQ(in.input_text(), "quoted, with comma");
    EXPECT_EQ(in.input_text(), "a");
    EXPECT_EQ(in.input_text(), "caf\u00E9");
    EXPECT_EQ(in.input_text(), "");
    EXPECT_EQ(in.input_text(), "last");
    EXPECT_EQ(in.input_text(), "open quote");
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(error_of([&] { in.input_text(); }), 62);

    TextIn mixed = TextIn::from_bytes("name, 12\r\nnext");
    EXPECT_EQ(mixed.input_text(), "name");
    EXPECT_EQ(mixed.input_number(), 12.0);
    EXPECT_EQ(mixed.line_input(), "next");
}

TEST(TextIn, PositionAndSeek) {
    TextIn in = TextIn::from_bytes("ab\r\ncd\r\n");
    EXPECT_EQ(in.line_input(), "ab");
    EXPECT_EQ(in.position(), 4u);
    in.seek(1);
    EXPECT_EQ(in.line_input(), "b");
    in.seek(100);
    EXPECT_TRUE(in.eof());
}

TEST(TextOut, ZonesTabsAndColumns) {
    TextOut out("unused.txt", TextOut::Mode::Output);
    out.print("ab");
    EXPECT_EQ(out.column(), 3);
    out.zone();
    EXPECT_EQ(out.column(), 15);
    out.zone(); // at a zone start after text: on to the next zone
    EXPECT_EQ(out.column(), 29);
    out.print("x");
    out.tab(40);
    EXPECT_EQ(out.column(), 40);
    out.tab(40); // already there: stays
    out.print("y");
    out.tab(5); // past it: new line, then to column 5
    out.print("z");
    out.line();
    out.zone();          // from column 1 the next zone is at column 15
    out.print("\u00E9"); // one byte on disk, one column
    EXPECT_EQ(out.column(), 16);
    out.print("a\r\nbc");
    EXPECT_EQ(out.column(), 3);

    const std::string expected = "ab" + std::string(26, ' ') + "x" + std::string(10, ' ') + "y\r\n" +
                                 "    z\r\n" + std::string(14, ' ') + "\xE9" + "a\r\nbc";
    EXPECT_EQ(out.bytes(), expected);
}

TEST(TextOut, LongTextsKeepTheirColumnAndEncoding) {
    TextOut out("unused.txt", TextOut::Mode::Output);
    out.print("0123456789\r12345678");
    EXPECT_EQ(out.column(), 9);
    out.print("abcdefgh\u00E9"); // a character to convert after the first eight bytes
    EXPECT_EQ(out.column(), 18);
    out.print("x\ny\r\nabcdefghijk");
    EXPECT_EQ(out.column(), 12);
    EXPECT_EQ(out.bytes(), "0123456789\r12345678abcdefgh\xE9x\ny\r\nabcdefghijk");
}

// Array lines go in by print_ascii; a text without a file that grows past several megabytes moves
// to a larger buffer whole, however its pieces came.
TEST(TextOut, AsciiPiecesAndALargeTextStayWhole) {
    TextOut out("", TextOut::Mode::Output);
    std::string expected;
    out.print_ascii("1.5 2*3. ");
    expected += "1.5 2*3. ";
    EXPECT_EQ(out.column(), 10);
    out.reserve_more(100);
    for (int i = 0; i < 40000; ++i) {
        const std::string piece =
            std::to_string(i) + "*" + std::string(static_cast<std::size_t>(i % 500), 'x') + " ";
        if (i % 3 == 0) {
            out.print(piece + "\u00E9");
            expected += piece + "\xE9";
        } else {
            out.print_ascii(piece);
            expected += piece;
        }
        if (i % 1000 == 999) {
            out.line();
            expected += "\r\n";
        }
    }
    out.print_ascii("end");
    expected += "end";
    ASSERT_GT(expected.size(), std::size_t{9} << 20);
    EXPECT_EQ(out.column(), static_cast<int>(expected.size() - expected.rfind('\n')));
    EXPECT_TRUE(out.bytes() == expected);
}

TEST(TextOut, StoresOnlyOnClose) {
    TempDir dir;
    const auto path = dir / "out.txt";
    write_bytes(path, "old");
    {
        TextOut out(path, TextOut::Mode::Output);
        out.print_line("new");
        // Destroyed without close: the old file stays.
    }
    EXPECT_EQ(read_bytes(path), "old");

    {
        TextOut out(dir / "OUT.txt", TextOut::Mode::Output); // replaces the file found without case
        out.print_line("caf\u00E9");
        out.print("no line end");
        EXPECT_EQ(error_of([&] { out.print("\u4E2D"); }), 5);
        out.close();
        out.close();
        EXPECT_EQ(error_of([&] { out.print("late"); }), 52);
    }
    EXPECT_EQ(read_bytes(path), "caf\xE9\r\nno line end");
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT.txt"));

    TextOut more(path, TextOut::Mode::Append);
    more.print_line("+1");
    more.close();
    EXPECT_EQ(read_bytes(path), "caf\xE9\r\nno line end+1\r\n");

    TextOut fresh(dir / "new.txt", TextOut::Mode::Append);
    fresh.print("x");
    fresh.close();
    EXPECT_EQ(read_bytes(dir / "new.txt"), "x");
}

// The names in a folder.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes about 3 MiB of lines (some with a character converted) to `out` and returns the bytes the
// file should hold.
std::string write_long_text(TextOut& out) {
    std::string expected;
    out.reserve_more(std::size_t{1} << 30); // a writer's guess for its whole text
    for (int i = 0; i < 60000; ++i) {
        const std::string piece = std::to_string(i) + "*" + std::string(static_cast<std::size_t>(i % 90), 'x');
        if (i % 7 == 0) {
            out.print(piece + "\u00E9");
            expected += piece + "\xE9";
        } else {
            out.print_ascii(piece);
            expected += piece;
        }
        out.line();
        expected += "\r\n";
    }
    out.print_ascii("end");
    expected += "end";
    return expected;
}

// A long text goes to a temporary file beside its target as it is written: the target changes only
// at close, and nothing is left behind when the writer stops or the store fails.
TEST(TextOut, ALongTextGoesToItsFileAsItIsWritten) {
    TempDir dir;
    const auto path = dir / "out.txt";
    write_bytes(path, "old");
    {
        TextOut out(path, TextOut::Mode::Output);
        write_long_text(out);
        EXPECT_EQ(names_in(dir.path()).size(), 2u); // the target and the text so far
        // Destroyed without close: the old file stays, alone.
    }
    EXPECT_EQ(read_bytes(path), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.txt"});

    {
        TextOut out(dir / "OUT.txt", TextOut::Mode::Output); // replaces the file found without case
        const std::string expected = write_long_text(out);
        EXPECT_EQ(out.column(), 4);
        EXPECT_EQ(error_of([&] { (void)out.bytes(); }), 51); // its start is in the file
        EXPECT_EQ(read_bytes(path), "old");
        out.close();
        out.close();
        EXPECT_EQ(error_of([&] { out.print("late"); }), 52);
        EXPECT_TRUE(read_bytes(path) == expected);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.txt"});
    }

    // No temporary file can be made where the target is a folder: the text is held whole and
    // close fails as for a short text.
    std::filesystem::create_directory(dir / "folder");
    {
        TextOut out(dir / "folder", TextOut::Mode::Output);
        write_long_text(out);
        EXPECT_EQ(error_of([&] { out.close(); }), 75);
        EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    }

    // The folder goes while the text is written: close fails, and fails again, never storing the
    // text's end alone.
    std::filesystem::create_directory(dir / "gone");
    {
        TextOut out(dir / "gone" / "out.txt", TextOut::Mode::Output);
        write_long_text(out);
        std::filesystem::remove_all(dir / "gone");
        EXPECT_EQ(error_of([&] { out.close(); }), 75);
        std::filesystem::create_directory(dir / "gone");
        EXPECT_EQ(error_of([&] { out.close(); }), 75);
        EXPECT_TRUE(names_in(dir / "gone").empty());
    }
}

} // namespace
