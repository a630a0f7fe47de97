/*
 * Checks how components.dat and kinetik.dat are combined into the mineral records of the shared
 * state. The fixture writes both files; Read_Components loads one section of the first, and
 * Fill_MinKin_Array joins its minerals with the rate laws, inhibitors and parameters of the
 * second. Get_Active_Minerals then marks the records named in a ".nkm" file, so it has to run
 * after the fill.
 */
#include "chemdb/kinetic_database.h"
#include "chemdb_fixture.h"

using namespace qx;
using namespace qx::chemdb;
using namespace qx::test;

namespace {

struct Kinetic : ChemdbFixture {
    // The counts are written as given, while the rows are fixed at four species and two minerals.
    // A call can thus announce more rows than the file holds.
    void components(int species_count = 4, int mineral_count = 2) {
        std::vector<std::string> lines = {"# header", "# species", std::to_string(species_count),
                                          "# name  value"};
        const char* species[] = {"Ca+2", "SO4-2", "HCO3-", "e-"};
        for (int i = 0; i < 4; ++i)
            lines.push_back(
                at(at(at("", 1, std::to_string(i + 1)), 9, species[i]), 25, std::to_string(i) + ".5"));
        lines.insert(lines.end(), {"# minerals", std::to_string(mineral_count), "# no name ..."});
        // The eight numbers after the name fill Property; the text behind them is kept as
        // Remainder.
        lines.push_back(at(at("1", 9, "Calcite"), 25, "1 2 3 4 5 6 7 8 rest of it"));
        lines.push_back(at(at("2", 9, "Gypsum"), 25, "8 7 6 5 4 3 2 1 x"));
        write_bytes(model / "components.dat", crlf(lines));
    }
    // The second rate line can be replaced to give it a mineral name that does not match
    // components.dat.
    void kinetik(const std::string& second_rate_line = "Gypsum 0 1 0 1") {
        std::string params = "Calcite";
        for (int p = 1; p <= 15; ++p)
            params += "   " + std::to_string(p);
        write_bytes(model / "kinetik.dat",
                    crlf({"kinetic rate laws", "name Ca SO4 HCO3 e", "Calcite 1 0 1 0", second_rate_line, "",
                          "inhibitors", "name", "Calcite 0.1 0.2 0.3 0.4", "Gypsum 1 2 3 4", "param",
                          "name k_p ... om_nuc B", params + "   ", "Gypsum 1 1 1 1 1 1 1 1 1 1 1 1 1 1 9"}));
    }
};

TEST_F(Kinetic, ComponentsTables) {
    components();
    auto& s = core::state();
    // Entry 5 lies beyond the two minerals of the file, so it shows whether a read also clears
    // what an older, longer table left behind.
    s.Mineral_Table(5).Name = "old";
    // The type of the result depends on the section: text for "Species", a 16-bit number for
    // "Minerals", and an empty variant for an unknown section name.
    EXPECT_EQ(std::get<std::string>(Read_Components("Species")), "4");
    EXPECT_EQ(s.Species_Name(2), "SO4-2");
    // The element name is the species name without its charge: "SO4-2" gives "SO4" and "e-" gives
    // "e".
    const char* elements[] = {"Ca", "SO4", "HCO3", "e"};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(s.Element_Name(i), elements[i - 1]);
    EXPECT_EQ(s.Element_Value(3), "2.5");
    EXPECT_EQ(s.Element_Order(4), 5);
    EXPECT_EQ(std::get<std::int16_t>(Read_Components("Minerals")), 2);
    EXPECT_EQ(s.Mineral_Table(2).Name, "Gypsum");
    EXPECT_EQ(s.Mineral_Table(5).Name, "");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Read_Components("other")));

    // A count beyond the lines that follow sizes nothing: error 9.
    components(4, 300);
    ui.answer(2);
    Read_Components("Minerals");
    EXPECT_EQ(errors(), std::vector<int>{9});
}

TEST_F(Kinetic, RateParametersAndActiveMinerals) {
    components();
    kinetik("Dolomite 0 1 0 1");
    Fill_MinKin_Array();
    auto& s = core::state();
    // The mismatched name causes one message but does not stop the fill. Rows are matched by their
    // place in the block, so both minerals are still counted.
    ASSERT_EQ(s.MinKin_Count, 2);
    const auto m = ui.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "Files components.dat and kinetik.dat not consistent!");
    EXPECT_EQ(m[0].title, "Reading Components");
    const core::MinKin_Record& c = s.MinKin(1);
    EXPECT_EQ(c.Name, "Calcite");
    EXPECT_EQ(c.Number, 1);
    EXPECT_EQ(c.Property[7], 8.0);
    EXPECT_EQ(c.Remainder, "rest of it");
    EXPECT_EQ(c.Rate_Law(3), 1);
    EXPECT_EQ(c.Inhibitor(4), 0.4);
    EXPECT_EQ(c.Parameter(15), 15.0);      // three blanks between fields read as one
    EXPECT_EQ(s.MinKin(2).Rate_Law(2), 1); // taken from the mismatched line all the same
    EXPECT_EQ(s.MinKin(2).Parameter(15), 9.0);

    std::vector<std::string> nkm(15, "header");
    nkm.insert(nkm.end(), {"Gypsum", "Unknown", "Calcite   x", "", "Calcite"});
    write_bytes(model / "Demo.nkm", crlf(nkm));
    // The rows may name the minerals in another order than components.dat, and a name that is not
    // in the table raises no error.
    EXPECT_EQ(Get_Active_Minerals((model / "Demo.nkm").string()), 3);
    EXPECT_EQ(s.MinKin(1).Active, 1);
    EXPECT_EQ(s.MinKin(2).Active, 1);
    EXPECT_TRUE(errors().empty());

    // A block keyword missing from kinetik.dat runs into the end of the file.
    write_bytes(model / "kinetik.dat", crlf({"kinetic rate laws", "h", "Calcite 1 0 1 0", "Gypsum 0 1 0 1"}));
    ui.answer(2);
    Fill_MinKin_Array();
    EXPECT_EQ(errors(), std::vector<int>{62});

    // A file that ends inside a block is reported by its file and block.
    write_bytes(model / "kinetik.dat", crlf({"kinetic rate laws", "h", "Calcite 1 0 1 0"}));
    ui.answer(2);
    Fill_MinKin_Array();
    const auto reports = ui.of_kind("error");
    // Reports add up within a test, so these are the 62 of the missing keyword and the new one.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back().value, 62);
    EXPECT_NE(reports.back().text.find("kinetik.dat ends inside its \"kinetic rate laws\" block."),
              std::string::npos)
        << reports.back().text;
}

} // namespace
