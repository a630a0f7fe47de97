// The mineral block of ".mco", ".dhm" and ".nkm": row layout, the models' line ends and fillers,
// and the byte-order sort of ".dhm".
#include "core/formats/mco_file.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

using namespace qx;
using namespace qx::core;

namespace {

// With 15 zones a row has the name at offset 0, fields 1 to 20 of 10 characters each from offset
// 10, the reaction rate at 210 and the activation energy at 230.
constexpr int kZones = 15;

std::vector<std::string> row(const std::string& name, const std::string& zone1 = "",
                             const std::string& rate = "", const std::string& energy = "") {
    // Fields are set by index: 0 is the name, 1 the first zone, 21 the rate and 22 the energy. The
    // rest stay empty and are written as blanks.
    std::vector<std::string> f(static_cast<std::size_t>(Mineral_Field_Count(kZones)));
    f[0] = name;
    f[1] = zone1;
    f[21] = rate;
    f[22] = energy;
    return f;
}

// Fifteen lines stand before the minerals, so in the tests below index 15 is the first mineral
// row.
std::vector<std::string> head() {
    std::vector<std::string> h;
    for (int n = 1; n <= 14; ++n)
        h.push_back("line " + std::to_string(n));
    h.push_back("LOOK MIN");
    return h;
}

// An empty name gives a wholly blank row, which lets a test put a gap between minerals. Blank rows
// then fill the list up to count.
std::vector<std::vector<std::string>> rows(std::initializer_list<const char*> names, int count) {
    std::vector<std::vector<std::string>> r;
    for (const char* n : names)
        r.push_back(*n ? row(n, "1.5") : row(""));
    while (static_cast<int>(r.size()) < count)
        r.push_back(row(""));
    return r;
}

} // namespace

// "Chalcedony" takes all 10 characters of its field, so the first zone's value follows without a
// gap; the row can be split by column only, not at blanks.
TEST(MineralBlock, RowFieldsStandAtTheirColumnsAndReadBackWithTenCharacterNames) {
    const std::string line = Mineral_Row_Line(row("Chalcedony", "12.5", "1.0E-03", "1.0E-23"), kZones);
    EXPECT_EQ(line.substr(0, 14), "Chalcedony12.5");
    EXPECT_EQ(line.substr(210, 7), "1.0E-03");
    EXPECT_EQ(line.substr(230), "1.0E-23");
    // The last field is not padded, so a blank row ends where the energy would start, at 230
    // characters.
    EXPECT_EQ(Mineral_Row_Line(row(""), kZones), std::string(230, ' '));

    const auto back = Split_Mineral_Row(line, kZones);
    EXPECT_EQ(back[0], "Chalcedony");
    EXPECT_EQ(back[1], "12.5");
    EXPECT_EQ(back[2], "");
    EXPECT_EQ(back[21], "1.0E-03");
    EXPECT_EQ(back[22], "1.0E-23");
    // A short name ends at its first blank; a field past the end of a short line is empty.
    EXPECT_EQ(Mineral_Row_Name("CALCITE   0."), "CALCITE");
    EXPECT_EQ(Split_Mineral_Row("QUARTZ", kZones)[5], "");
}

// Each case is one character too wide: 11 for the name and a zone, 21 for the rate, 31 for the
// energy. Refusing matters because a wider value would shift the columns behind it, and cutting it
// would change the number.
TEST(MineralBlock, AValueWiderThanItsFieldIsRefusedNamingMineralAndField) {
    const struct {
        std::vector<std::string> fields;
        std::string message;
    } cases[] = {
        {row("Chalcedony1"), "The name of mineral Chalcedony1 is longer than its field of 10 characters."},
        {row("QUARTZ", "12345678901"),
         "The content of zone 1 of mineral QUARTZ is longer than its field of 10 characters."},
        {row("QUARTZ", "", std::string(21, '1')),
         "The reaction rate of mineral QUARTZ is longer than its field of 20 characters."},
        {row("QUARTZ", "", "", std::string(31, '1')),
         "The activation energy of mineral QUARTZ is longer than its field of 30 characters."},
    };
    for (const auto& c : cases) {
        try {
            Mineral_Row_Line(c.fields, kZones);
            ADD_FAILURE() << c.message;
        } catch (const Refusal& r) {
            EXPECT_EQ(std::string(r.what()), c.message);
        }
    }
    // The widest values fit.
    EXPECT_NO_THROW(Mineral_Row_Line(row("Chalcedony", "1234567890", std::string(20, '1'), std::string(30, '2')),
                                     kZones));
}

// The third argument of Mineral_File_Text selects the chemistry model. Row counts and fillers
// differ, but each of the three files here comes to 35 lines.
TEST(MineralBlock, LineEndsAndFillersByChemistryModel) {
    // Pitzer: 35 lines, the last row without a line end.
    const std::string pitzer = Mineral_File_Text(head(), rows({"QUARTZ"}, 20), 0, kZones);
    EXPECT_EQ(read_lines(pitzer).size(), 35u);
    EXPECT_TRUE(pitzer.ends_with(std::string(230, ' ')));
    // Both searches must give the same position, which proves that the first mineral directly
    // follows the header line.
    EXPECT_EQ(pitzer.find("LOOK MIN\r\nQUARTZ    1.5"), pitzer.find("LOOK MIN"));

    // Anhydrite: the one row ends with the first filler; 19 filler lines follow.
    const std::string anhydrite = Mineral_File_Text(head(), rows({"ANHYDRIT"}, 1), 2, kZones);
    // 15 header lines, 1 row and 19 fillers make 35. The row's line has 230 characters of its own
    // plus a filler of 15, hence 245.
    const auto lines = read_lines(anhydrite);
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_TRUE(lines[15].starts_with("ANHYDRIT  1.5"));
    EXPECT_EQ(lines[15].size(), 245u);
    EXPECT_EQ(lines[16], std::string(15, ' '));
    EXPECT_TRUE(anhydrite.ends_with(std::string(15, ' ') + "\r\n"));

    // Kinetic: 20 rows, one filler on the last row's line.
    const auto kinetic = read_lines(Mineral_File_Text(head(), rows({"A", "B"}, 20), 5, kZones));
    ASSERT_EQ(kinetic.size(), 35u);
    // The last of the 20 rows is blank, so its line is 230 blanks and the 15 of the filler.
    EXPECT_EQ(kinetic[34], std::string(245, ' '));
}

// Model 1 sorts its rows while the text is built. Quartz and Calcite change places, the blank
// third row ends the sorted part, and Albite stays behind it although it would come first by name.
TEST(MineralBlock, DhmRowsSortByBytesUpToTheFirstEmptyRow) {
    const std::string text =
        Mineral_File_Text(head(), rows({"Quartz", "Calcite", "", "Albite"}, 20), 1, kZones);
    EXPECT_TRUE(text.ends_with("\r\n"));
    const auto lines = read_lines(text);
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines[14], "LOOK MIN");
    EXPECT_TRUE(lines[15].starts_with("Calcite"));
    EXPECT_TRUE(lines[16].starts_with("Quartz"));
    EXPECT_EQ(lines[17], std::string(230, ' '));
    EXPECT_TRUE(lines[18].starts_with("Albite"));

    // Upper case before lower case, a byte above 127 after both; equal rows keep their order.
    std::vector<std::string> l(15);
    for (const char* n : {"calcite", "\xC4lbit", "Calcite", "CALCITE", "Calcite", " "})
        l.push_back(n);
    // Only six rows follow the 15 header lines although 20 is passed, so the sort has to stop at
    // the end of the list. The row holding a single blank counts as empty and keeps its place.
    Sort_Mineral_Rows(l, 20);
    EXPECT_EQ(std::vector<std::string>(l.begin() + 15, l.end()),
              (std::vector<std::string>{"CALCITE", "Calcite", "Calcite", "calcite", "\xC4lbit", " "}));
}
