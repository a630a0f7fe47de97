/*
 * Checks the export of the grid to PropZones.dat: three header lines, then one line per cell with
 * its three extents and its zone number. The model method writes the grid, spacing, layer and zone
 * files, Export_Property_Zones turns them into the text file, and lines() splits that file for
 * comparison. Since model gives each cell a zone number of its own, a line names the cell it came
 * from and a wrong order shows at once.
 */
#include "writer/property_zones.h"

#include "writer_fixture.h"

using namespace qx;
using namespace qx::core;
using namespace qx::writer;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

struct PropertyZones : test::WriterFixture {
    // The 2 x 3 x 2 grid: columns 100 and 50, rows 30, 20 and 10, layers 5 and 7.5 thick; each
    // cell's zone is its place in the file plus 1.
    void model(bool horizontal) {
        grid(2, 3, 2);
        // This switch decides both the order of the cells and which extent stands second and third
        // in a line.
        Data_Status(2, 5) = horizontal ? 0 : 1;
        xy({100, 50}, {30, 20, 10});
        layers({0, 1}, {5, 7.5f});
        std::vector<float> zones(12);
        // The index is 6 * (layer - 1) + 2 * (row - 1) + (column - 1). Layer 2, row 3, column 1
        // gives 6 + 4 + 0 = 10, which is zone 11.
        for (int c = 0; c < 12; ++c)
            zones[c] = static_cast<float>(c + 1);
        dataset(".mds", zones);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        const std::string s = read_bytes(dir / "PropZones.dat");
        std::size_t at = 0;
        while (at < s.size()) {
            const std::size_t end = s.find("\r\n", at);
            out.push_back(s.substr(at, end - at));
            // The line end closing the file adds no empty entry, so the size of the result is the
            // number of lines.
            at = end == std::string::npos ? s.size() : end + 2;
        }
        return out;
    }
};

TEST_F(PropertyZones, AHorizontalGridLayerByLayerFromTheBottom) {
    model(true);
    Export_Property_Zones();
    Export_Property_Zones(); // replaces, never appends
    const auto l = lines();
    // Three header lines and 2 * 3 * 2 = 12 cells. A second export that appended would give 30.
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[0], "Property Zones from Quorvex");
    EXPECT_EQ(l[1], "x-y-z: 2 3 2");
    EXPECT_EQ(l[2], "delX, delY, delZ, Zone Number");
    // Layer 2, row 3, column 1: zone 11.
    EXPECT_EQ(l[3], " 100           10            7.5           11 ");
    // Layer 1, row 1, column 2: zone 2.
    EXPECT_EQ(l[14], " 50            30            5             2 ");
    const auto m = ui.of_kind("message");
    // One message for each of the two exports.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, "Done!");
    EXPECT_EQ(m[0].title, "Property Zones Export");
    EXPECT_EQ(m[0].icon, MsgIcon::None);
}

TEST_F(PropertyZones, AVerticalSectionRowByRowFromTheBottom) {
    model(false);
    Export_Property_Zones();
    const auto l = lines();
    ASSERT_EQ(l.size(), 15u);
    // The header follows the exchange of axes: columns, layers, rows.
    EXPECT_EQ(l[1], "x-y-z: 2 2 3");
    // Row 3, layer 1, column 1: the layer's extent second, the row's width third; zone 5.
    EXPECT_EQ(l[3], " 100           5             10            5 ");
    EXPECT_EQ(l[4], " 50            5             10            6 ");
    EXPECT_EQ(l[5], " 100           7.5           10            11 ");
    // Row 1, layer 2, column 2: zone 8.
    EXPECT_EQ(l[14], " 50            7.5           30            8 ");
}

TEST_F(PropertyZones, AMissingZoneMapReadsAsZeros) {
    model(true);
    std::filesystem::remove(file(".mds"));
    Export_Property_Zones();
    // Only the zone number falls back to 0; the extents come from other files and are unchanged.
    EXPECT_EQ(lines()[3], " 100           10            7.5           0 ");
}

TEST_F(PropertyZones, ANegativeNumberTakesTheBlanksPlaceAndALongOneTheNextZoneToo) {
    model(true);
    // Values start at every 14th column, and the first place of a zone is for the sign. The long
    // number fills its zone completely: a blank for the sign, 12 characters and a closing blank
    // make 14.
    xy({-3.5f, 50}, {1.234567e25f, 20, 10});
    std::vector<float> zones(12, 1);
    zones[0] = -2; // layer 1, row 1, column 1
    dataset(".mds", zones);
    Export_Property_Zones();
    const auto l = lines();
    ASSERT_EQ(l.size(), 15u);
    const auto blanks = [](std::size_t n) { return std::string(n, ' '); };
    // Layer 2, row 3, column 1.
    EXPECT_EQ(l[3], "-3.5" + blanks(11) + "10" + blanks(12) + "7.5" + blanks(11) + "1 ");
    // Layer 1, row 1, columns 1 and 2: a value of 14 columns ends at a zone's start, the next value
    // goes to the zone after it.
    EXPECT_EQ(l[13], "-3.5" + blanks(11) + "1.234567E+25" + blanks(16) + "5" + blanks(12) + "-2 ");
    EXPECT_EQ(l[14], " 50" + blanks(12) + "1.234567E+25" + blanks(16) + "5" + blanks(13) + "1 ");
}

TEST_F(PropertyZones, ALayerFileOrZoneMapThatCannotBeReadKeepsTheOlderFile) {
    model(true);
    write_bytes(dir / "PropZones.dat", "older");
    // Unlike a missing zone map, which reads as zeros, each of these must stop the export. The
    // short layer file ends after the first thickness although the grid has two layers.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"missing layer file", [&] { std::filesystem::remove(file(".l")); }},
        {"short layer file", [&] { write_bytes(file(".l"), "2\r\n 0\r\n 1\r\n 5\r\n"); }},
        {"short zone map", [&] { write_bytes(file(".mds"), std::string(4010, '\0')); }},
    };
    for (const auto& [name, change] : cases) {
        // Every case damages one file, so the model is written anew to leave just one fault at a
        // time.
        model(true);
        change();
        EXPECT_THROW(Export_Property_Zones(), RuntimeError) << name;
        // This holds only if the export reads all its input before it replaces the output file.
        EXPECT_EQ(read_bytes(dir / "PropZones.dat"), "older") << name;
    }
    // The closing "Done!" must not appear after a failed export.
    EXPECT_TRUE(ui.of_kind("message").empty());
}

} // namespace
