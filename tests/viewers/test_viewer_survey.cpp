// The survey of a viewed file, the key test, and the loading and cutting of sections.

#include "viewer_fixture.h"

#include "core/modelfile/status_table.h"
#include "platform/files.h"

#include <chrono>

namespace qx::test {
namespace {

// Fixture for a model named "m" on a 3 x 2 x 3 grid. The base SetUp must run first: it resets the
// viewer state and sets Viewed_Key to "TEMP", the key in force wherever a test sets none.
struct Survey : ViewerFixture {
    void SetUp() override {
        ViewerFixture::SetUp();
        auto& s = core::state();
        // The stem "m" ties the side files to the model: the component names are later taken from
        // "m.flu" and the mineral names from "m.mco" in the same folder.
        s.Model_Path_Name = (dir / "m.qxm").string();
        s.Max_Zones = 15;
        grid(3, 2, 3);
    }
    // A keyword file of the counts with widths 10 everywhere and `extra` blocks after the counts.
    std::string keyword_file(const std::string& name, int i, int j, int k, const std::string& counts,
                             const std::string& blocks = {}) {
        std::string t = "# I0\n" + std::to_string(i) + "\n# J0\n" + std::to_string(j) + "\n# K0\n" +
                        std::to_string(k) + "\n" + counts;
        // Widths use the repeat form and differ by axis: i = 3 gives "3*10" for the columns, while
        // rows are 20 and layers 5. That way a width read for the wrong axis shows up.
        t += "# DELX\n" + std::to_string(i) + "*10\n# DELY\n" + std::to_string(j) + "*20\n# DELZ\n" +
             std::to_string(k) + "*5\n" + blocks;
        return file(name, t);
    }
};

TEST_F(Survey, PlanesByCounts) {
    struct Case {
        int i, j, k;
        bool x, y, z;
    };
    // A plane is offered when both of its axes have more than one cell: 3 1 3 leaves only Y
    // (columns by layers). In 1 2 1 no plane has two such axes, and Z stays on so that one choice
    // remains.
    const Case cases[] = {{3, 2, 3, true, true, true},
                          {3, 1, 3, false, true, false},
                          {1, 2, 1, false, false, true},
                          {1, 2, 3, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.i) + " " + std::to_string(c.j) + " " + std::to_string(c.k));
        v.txtInFileName = keyword_file("a.nml", c.i, c.j, c.k, "");
        v.CheckFile("FirstLoad");
        EXPECT_EQ(v.optZtoX_Enabled, c.x);
        EXPECT_EQ(v.optZtoY_Enabled, c.y);
        EXPECT_EQ(v.optZtoZ_Enabled, c.z);
        // Z is the starting plane even where its option is off, as for 3 1 3, so the section count
        // is the number of layers.
        EXPECT_EQ(v.sPlane, "Z");
        EXPECT_EQ(v.nSchichteMax, c.k);
        EXPECT_EQ(v.txtSchichte, "1");
    }
    // The arrays still hold the last file, 1 2 3, so index 3 is its bottom layer.
    EXPECT_EQ(v.fDelZ(3), 5.0f);
    // "# ANZSUBS" is missing in each of them: its format message, and the widths are still found.
    EXPECT_EQ(ui.messages().size(), 4u);
    EXPECT_FALSE(v.optCONCM_Enabled);
    EXPECT_EQ(v.optCONCM_Caption, "Mineral");
    EXPECT_FALSE(v.optCONC_Enabled);
}

TEST_F(Survey, ComponentTracerAndMineralNames) {
    file("m.flu", "x\nELEMENTS\nCa   1\nCl   2\n");
    std::string mco;
    for (int n = 1; n <= 14; ++n)
        mco += "line\n";
    mco += "LOOK MIN\n";
    auto row = [](const std::string& name, const std::string& mark) {
        std::string r = name;
        // Padding the name to 160 characters puts the mark in the ten columns from 161 on. Only
        // rows marked -1 are listed, which is why Gypsum with 0 drops out.
        r.resize(160, ' ');
        return r + mark + "\n";
    };
    mco += row("Calcite", "        -1") + row("Gypsum", "         0") + row("Quartz", "        -1");
    file("m.mco", mco);
    // Of 5 substances 3 are components, so 5 - 3 = 2 tracers follow them. "PH" takes the first
    // component place although "m.flu" names only Ca and Cl.
    v.txtInFileName =
        keyword_file("a.nlo", 2, 2, 2, "# ANZSUBS\n5\n# ANZCHEM\n3\n# ANZMINS\n2\n");
    v.CheckFile("FirstLoad");
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(v.cboCONC.items, (std::vector<std::string>{"PH", "Ca", "Cl", "Tracer 1", "Tracer 2"}));
    EXPECT_EQ(v.cboCONCM.items, (std::vector<std::string>{"Calcite", "Quartz"}));
    EXPECT_TRUE(v.optCONC_Enabled);
    EXPECT_TRUE(v.optCONCM_Enabled);

    // With no components all 3 substances are tracers. The list is rebuilt by each survey, so
    // neither "PH" nor the elements of the first file may remain.
    v.txtInFileName = keyword_file("b.nlo", 2, 2, 2, "# ANZSUBS\n3\n# ANZCHEM\n0\n");
    v.CheckFile("FirstLoad");
    EXPECT_EQ(v.cboCONC.items, (std::vector<std::string>{"Tracer 1", "Tracer 2", "Tracer 3"}));
}

TEST_F(Survey, ATextFileThatIsNoKeywordFile) {
    v.txtInFileName = file("a.nml", "just some text\n");
    v.CheckFile("FirstLoad");
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Error in file format. Can't find choosen parameter # I0",
                                                      "Error in input file structure: Can't find # I0"}));
    // The failure closes the window once and is told by messages alone; it does not reach the
    // error dialog.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(errors().empty());
}

// A key other than "FirstLoad" makes CheckFile look for the block of that name. A block that is
// found passes silently; one that is not found resets the key to "TEMP" and selects the
// temperature option.
TEST_F(Survey, KeyTestFallsBackToTemperature) {
    int temp = 0;
    v.select_optTEMP = [&] { ++temp; };
    v.txtInFileName = keyword_file("a.nml", 2, 2, 2, "", "# WLF\n8*1\n");
    viewers::Viewed_Key = "WLF";
    v.CheckFile("WLF");
    // The file has no "# ANZSUBS" either, yet nothing is reported: that message belongs to the
    // first load, not to the key test.
    EXPECT_TRUE(ui.messages().empty());
    viewers::Viewed_Key = "XYZ";
    v.CheckFile("XYZ");
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"Error in file format. Can't find choosen parameter # XYZ",
                                        "Can't find the parameter in the input file!\r\n          The default "
                                        "parameter is = Temperature "}));
    EXPECT_EQ(viewers::Viewed_Key, "TEMP");
    // One call after two checks shows that the key that was found left the option alone.
    EXPECT_EQ(temp, 1);
}

TEST_F(Survey, SectionCuts) {
    v.nIDim = 3;
    v.nJDim = 2;
    v.nKDim = 3;
    v.fDelX = VbArray<float, 1>({1, 3});
    v.fDelY = VbArray<float, 1>({1, 2});
    v.fDelZ = VbArray<float, 1>({1, 3});
    // The widths are uneven so that a swapped axis, a reversed order or a spacing taken from edges
    // instead of cell centres changes the expected numbers.
    const float dx[] = {100, 50, 50}, dy[] = {4, 6}, dz[] = {10, 20, 30};
    for (int n = 0; n < 3; ++n)
        v.fDelX(n + 1) = dx[n], v.fDelZ(n + 1) = dz[n];
    v.fDelY(1) = dy[0], v.fDelY(2) = dy[1];
    viewers::View_Array.redim({1, 3}, {1, 2}, {1, 3});
    // Each value spells its own indices as k, j, i: 321 is layer 3, row 2, column 1. A wrong cell
    // in a cut can be read off directly.
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 3; ++i)
                viewers::View_Array(i, j, k) = static_cast<float>(100 * k + 10 * j + i);

    struct Case {
        const char* plane;
        int section;
        int count1, count2;
        float origin1, origin2;
        std::vector<double> spacing1, spacing2;
        std::vector<float> column1; // values at grid points (1, 1..count2)
    };
    // Grid lines lie at cell centres. Columns 100, 50, 50 start at 100/2 = 50 and continue by
    // (100+50)/2 = 75 and (50+50)/2 = 50. Layers run from the bottom up, so 10, 20, 30 start at
    // 30/2 = 15 with steps (30+20)/2 = 25 and (20+10)/2 = 15, and the value columns of Y and X
    // begin with layer 3. Rows in the Z plane keep their order.
    const Case cases[] = {
        {"Z", 2, 3, 2, 50, 2, {75, 50}, {5}, {211, 221}},
        {"Y", 2, 3, 3, 50, 15, {75, 50}, {25, 15}, {321, 221, 121}},
        {"X", 3, 2, 3, 2, 15, {5}, {25, 15}, {313, 213, 113}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        v.sPlane = c.plane;
        v.nSchichte = static_cast<std::int16_t>(c.section);
        const viewers::Section_Grid g = v.Cut_Section();
        EXPECT_EQ(g.layout, 2);
        EXPECT_EQ(g.count1, c.count1);
        EXPECT_EQ(g.count2, c.count2);
        EXPECT_EQ(g.origin1, c.origin1);
        EXPECT_EQ(g.origin2, c.origin2);
        EXPECT_EQ(g.spacing1, c.spacing1);
        EXPECT_EQ(g.spacing2, c.spacing2);
        for (int b = 1; b <= c.count2; ++b)
            EXPECT_EQ(g.values(1, b), c.column1[static_cast<std::size_t>(b - 1)]) << b;
    }

    // One layer in the row plane: one grid line at half the layer and no spacing.
    v.nKDim = 1;
    v.fDelZ = VbArray<float, 1>({1, 1});
    v.fDelZ(1) = 8;
    viewers::View_Array.redim({1, 3}, {1, 2}, {1, 1});
    // A Y section runs over columns first and layers second, so this cell has to come out at grid
    // point (2, 1).
    viewers::View_Array(2, 1, 1) = 9;
    v.sPlane = "Y";
    v.nSchichte = 1;
    const viewers::Section_Grid g = v.Cut_Section();
    EXPECT_EQ(g.count2, 1);
    EXPECT_EQ(g.origin2, 4.0f);
    EXPECT_TRUE(g.spacing2.empty());
    EXPECT_EQ(g.values(2, 1), 9.0f);
}

// Collects every section handed to chart_data, so the tests can check what would be drawn without
// a chart window.
struct Loading : Survey {
    std::vector<viewers::Section_Grid> charts;
    void SetUp() override {
        Survey::SetUp();
        v.chart_data = [this](const viewers::Section_Grid& g) { charts.push_back(g); };
    }
    // A 2 x 1 x 1 file with zero substances, which keeps the survey free of messages. The
    // pressures are negative so that a dropped sign can be seen.
    std::string result(const std::string& name, const std::string& temp) {
        return keyword_file(name, 2, 1, 1, "# ANZSUBS\n0\n", "# TEMP\n" + temp + "\n# PRES\n-1 -2\n");
    }
    // Needs at least one recorded chart, since back() on an empty vector is undefined.
    float first() const { return charts.back().values(1, 1); }
    // Writes a store whose cells all hold one value, with the same 2 x 1 x 1 bounds as result().
    // Choosing a value unlike the keyword file's tells which source was read.
    void store_temp(const std::string& nlo, float value) {
        results::NLO_Array.redim({1, 2}, {1, 1}, {1, 1});
        results::NLO_Array.fill(value);
        // A fatal assertion needs a function returning void, and it leaves only this helper: the
        // calling test goes on after a failure.
        ASSERT_TRUE(results::SaveArray(1, nlo));
    }
    // Moves the file's write time into the past, so the age comparison needs no waiting. The file
    // must exist already, as the lookup result is dereferenced at once.
    void age(const std::string& path, int seconds) {
        const auto found = find_nocase(path);
        std::filesystem::last_write_time(*found, std::filesystem::file_time_type::clock::now() -
                                                     std::chrono::seconds(seconds));
    }
};

TEST_F(Loading, ReadsAParameterOncePerTitle) {
    v.txtInFileName = result("a.nml", "1 2");
    v.CheckFile("FirstLoad");
    v.LoadChartData();
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(first(), 1.0f);
    EXPECT_EQ(v.sParameterTitle, "Temperature  [deg. C]");

    result("a.nml", "5 6"); // new values under the same title are not read again
    v.LoadChartData();
    EXPECT_EQ(first(), 1.0f);

    // Another key gives another title, and that is what causes the next read from the file.
    viewers::Viewed_Key = "PRES";
    v.LoadChartData();
    EXPECT_EQ(first(), 1.0f); // |-1|
    EXPECT_EQ(charts.back().values(2, 1), 2.0f);
    EXPECT_EQ(v.sValueTitle, "Pressure [MPa]");

    // The key is upper-cased to search for the block, but the title keeps it as given. The failed
    // search closes both the window and the input file.
    viewers::Viewed_Key = "wlf";
    v.LoadChartData(); // block "# WLF" missing
    EXPECT_EQ(v.sParameterTitle, "Other Parameter - wlf");
    EXPECT_EQ(ui.messages().back(), "Error in input file structure: Can't find # WLF");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(v.File1_Open());
}

TEST_F(Loading, TheStoreRule) {
    // Store current beside a lower-case ".nlo": its values.
    const std::string nlo = result("a.nlo", "1 2");
    store_temp(nlo, 40);
    // The store was written just now; setting the result file 100 seconds back makes the store
    // clearly the newer of the two.
    age(nlo, 100);
    v.txtInFileName = nlo;
    v.CheckFile("FirstLoad");
    v.LoadChartData();
    EXPECT_TRUE(v.bUseRVB);
    EXPECT_EQ(first(), 40.0f);

    // Older than the result file: one warning and the keyword file's values.
    age(core::Rvb_Path(nlo), 1000);
    // The title has not changed, so without clearing it the values already held would be kept and
    // the store's age would not be looked at again.
    v.sLoadedTitle.clear();
    v.LoadChartData();
    EXPECT_FALSE(v.bUseRVB);
    EXPECT_EQ(first(), 1.0f);
    EXPECT_EQ(ui.of_kind("message").back().title, "Convert Data to Binary");

    // Upper-case ".NLO" and an input file never use a store.
    for (const char* name : {"b.NLO", "b.nml"}) {
        SCOPED_TRACE(name);
        // Drops the warning of the step before, so the check for no messages covers this pass
        // only.
        ui.calls.clear();
        const std::string path = result(name, "3 4");
        // The store is newer than the viewed file in both passes, so only the file name can be the
        // reason it is not used.
        store_temp((dir / "b.nlo").string(), 50);
        age(path, 100);
        v.txtInFileName = path;
        v.sLoadedTitle.clear();
        v.LoadChartData();
        EXPECT_EQ(first(), 3.0f);
        EXPECT_TRUE(ui.messages().empty());
    }
}

TEST_F(Loading, ConcentrationBlocksByListPosition) {
    std::string blocks = "# CONC           1\n1e-4 1e-4\n";
    // Each block from 2 on holds its own number as its values, so the first value read names the
    // block it came from.
    for (int p = 2; p <= 12; ++p) {
        const std::string d = std::to_string(p);
        // The number is right-aligned in 12 columns: 2 gets 11 blanks before it and 12 gets 10.
        blocks += "# CONC" + std::string(12 - d.size(), ' ') + d + "\n" + d + " " + d + "\n";
    }
    v.txtInFileName = keyword_file("a.nml", 2, 1, 1, "# ANZSUBS\n12\n# ANZCHEM\n0\n", blocks);
    v.CheckFile("FirstLoad");
    viewers::Viewed_Key = "CONC";
    v.optCONC_Caption = "Tracer 12"; // no entry chosen: the one matching the caption is taken
    v.LoadChartData();
    // List positions count from 0 and blocks from 1, so entry 11 reads block 12.
    EXPECT_EQ(v.cboCONC.index, 11);
    EXPECT_EQ(first(), 12.0f);
    EXPECT_EQ(v.sValueTitle, "Tracer 12 [mmol/L]");

    // In a list with components this position belongs to "PH"; here it is a tracer, and 1e-4 must
    // come through unchanged.
    v.cboCONC.index = 0; // "Tracer 1" without components is a plain concentration
    v.LoadChartData();
    EXPECT_NEAR(first(), 1e-4f, 1e-10);
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

using Drawing = ViewerFixture;

TEST_F(Drawing, HeadersAndAxisTitles) {
    viewers::Viewed_File = "/m/a.nlo";
    v.sParameterTitle = "Temperature  [deg. C]";
    v.sValueTitle = v.sParameterTitle;
    v.fDelX = VbArray<float, 1>({1, 2});
    v.fDelY = VbArray<float, 1>({1, 1});
    struct Case {
        const char* plane;
        float w1, w2;
        int section, sections;
        const char* header;
        const char* x;
        const char* y;
    };
    // For X and Y the header gives the summed widths up to and including the section. Rounding
    // takes place during the sum, not once at its end: 100.6 + 100.6 = 201.2 would give 201, but
    // 202 is expected. Halves go to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
    const Case cases[] = {
        {"Z", 1, 1, 3, 10, "Temperature  [deg. C] in section (X/Y) in layer 3 of 10    [/m/a.nlo]",
         "X coordinate [m]", "Y coordinate [m]"},
        {"X", 100.6f, 100.6f, 2, 2, "Temperature  [deg. C] in section (Y/Z) at X=202    [/m/a.nlo]",
         "Y coordinate [m]", " Altitude(Z) [m]"},
        {"X", 2.5f, 0, 1, 2, "Temperature  [deg. C] in section (Y/Z) at X=2    [/m/a.nlo]", "Y coordinate [m]",
         " Altitude(Z) [m]"},
        {"Y", 3.5f, 0, 1, 1, "Temperature  [deg. C] in section (X/Z) at Y=4    [/m/a.nlo]", "X coordinate [m]",
         " Altitude(Z) [m]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        v.sPlane = c.plane;
        v.fDelX(1) = c.w1;
        v.fDelX(2) = c.w2;
        v.fDelY(1) = c.w1;
        v.nSchichte = static_cast<std::int16_t>(c.section);
        v.nSchichteMax = static_cast<std::int16_t>(c.sections);
        EXPECT_EQ(v.Section_Header("old"), c.header);
        const auto titles = v.Axis_Titles();
        EXPECT_EQ(titles[0], c.x);
        EXPECT_EQ(titles[1], c.y);
        EXPECT_EQ(titles[2], "Temperature  [deg. C]");
    }
    // A plane that is none of the three leaves the header passed in as it was.
    v.sPlane = "Q";
    EXPECT_EQ(v.Section_Header("old"), "old");
}

TEST_F(Drawing, TheSectionIndexIsClampedIntoTheGrid) {
    v.nSchichteMax = 5;
    // The text is rounded half to even and then held within 1 to nSchichteMax; text that is no
    // number counts as 1. The box is rewritten, so it always agrees with the index taken.
    for (auto [typed, taken] : {std::pair{"12", 5}, {"0", 1}, {"-3", 1}, {"2.5", 2}, {"3.5", 4}, {"x", 1}}) {
        v.txtSchichte = typed;
        v.Take_Section_Index();
        EXPECT_EQ(v.nSchichte, taken) << typed;
        EXPECT_EQ(v.txtSchichte, std::to_string(taken)) << typed;
    }
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

using Presets = ViewerFixture;

TEST_F(Presets, TheLayerPlanesXPresetIsTheExtentRatio) {
    struct Case {
        const char* name;
        int ni, nj;           // counts of the file
        int widths_x, widths_y; // widths held
        float dx, dy;
        const char* preset;
    };
    // The preset is the column extent over the row extent, rounded to two decimals, in percent:
    // 40/30 = 1.33 gives 133. The 0.29 case catches truncation, because 0.29 * 100 falls just
    // below 29 in binary. 1.125 is exact in binary and so a true tie, going to 1.12. Widths that
    // do not match the counts, or a row extent of 0, leave the text alone.
    const Case cases[] = {
        {"0.29", 1, 1, 1, 1, 29, 100, "29"},
        {"1.333", 4, 3, 4, 3, 10, 10, "133"},
        {"half to even at two decimals", 1, 1, 1, 1, 1.125f, 1, "112"},
        {"widths of another file", 4, 3, 2, 3, 10, 10, "keep"},
        {"no row extent", 1, 1, 1, 1, 10, 0, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, otherwise a preset from the case before could pass for an
        // untouched field.
        v.txtXScale = "keep";
        v.nIDim = c.ni;
        v.nJDim = c.nj;
        v.nKDim = 2;
        v.fDelX = VbArray<float, 1>({1, c.widths_x});
        v.fDelY = VbArray<float, 1>({1, c.widths_y});
        v.fDelX.fill(c.dx);
        v.fDelY.fill(c.dy);
        v.optZtoZ_Click();
        EXPECT_EQ(v.txtXScale, c.preset);
        EXPECT_EQ(v.txtYScale, "100");
        EXPECT_EQ(v.sPlane, "Z");
    }
}

} // namespace
} // namespace qx::test
