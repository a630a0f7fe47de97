// The import's key table and builders, key by key on small value texts.

#include "core/formats/tma_file.h"
#include "core/formats/ttc_file.h"
#include "core/formats/typ_file.h"
#include "import_fixture.h"
#include "results/get_key.h"
#include "results/import_builders.h"

namespace qx::test {
namespace {

using core::Data_Status;

// Tests the import below its driver: key() passes one key and its value text to GetKey, or a test
// fills the import data by hand and calls a builder, and the results are read from the global
// state, the import data or the written companion files. The import data starts afresh for each
// test, while within a test it carries over from key to key, which several tests rely on.
struct ImportKeys : ImportFixture {
    void SetUp() override {
        ImportFixture::SetUp();
        results::New_Import();
    }
    results::Import_State& st() { return results::Import(); }
    // Hands `key` with the value text to GetKey; returns the key as GetKey left it and, in `rest`,
    // what was left unread of the text's first line after the values.
    std::string key(const std::string& k, const std::string& values, std::string* next_line = nullptr) {
        // The value text alone forms the stream, as if the key line had just been read. GetKey
        // gets a copy of the key because it may change it.
        TextStream in = TextStream::from_bytes(values, "values");
        std::string sKey = k;
        results::GetKey(st(), sKey, in);
        // When GetKey reads nothing, this returns the first line of values whole; at the end of
        // the text it gives an empty string instead of reading on.
        if (next_line) *next_line = in.eof() ? std::string() : in.line_input();
        return sKey;
    }
    // Sets the counts twice: Import_I0, Import_J0 and Import_K0 in the file's order, the header in
    // the model's. With a nonzero orientation the header's rows and layers are exchanged, so
    // grid(2, 2, 3, 1) gives NROW 3 and NLAY 2 while Import_K0 stays 3.
    void grid(int i, int j, int k, int orientation = 0) {
        auto& h = core::state().Model_Header;
        h.NCOL = st().Import_I0 = static_cast<std::int16_t>(i);
        h.NROW = st().Import_J0 = static_cast<std::int16_t>(j);
        h.NLAY = st().Import_K0 = static_cast<std::int16_t>(k);
        Data_Status(2, 5) = static_cast<std::int16_t>(orientation);
        if (orientation != 0) std::swap(h.NROW, h.NLAY);
    }
};

TEST_F(ImportKeys, LineKeysSetTheRunSettings) {
    auto& s = core::state();
    // The comparison is case-sensitive: "inst" leaves mode 0, "INST" gives 2 and sets the two
    // status cells as well.
    key("# STAT", "inst\r\n");
    EXPECT_EQ(s.Simulation_Mode, 0);
    key("# STAT", "INST\r\n");
    EXPECT_EQ(s.Simulation_Mode, 2);
    EXPECT_EQ(Data_Status(1, 3), 1);
    EXPECT_EQ(Data_Status(1, 4), 2);
    // The blanks are trimmed and the text is compared with the default "998.0" as text. "998" is
    // the same number but other text, so it counts as changed and gives status 2.
    key("# RHOF", " 998.0 \r\n");
    EXPECT_EQ(Data_Status(2, 6), 0);
    EXPECT_EQ(s.RHOF, "998.0");
    key("# RHOF", "998\r\n");
    EXPECT_EQ(Data_Status(2, 6), 2);
    // 150 characters are cut to the 132 the description holds.
    key("# TITLE", std::string(150, 'x') + "\r\n");
    EXPECT_EQ(s.Model_Header.Model_Description.str(), std::string(132, 'x'));
    key("# HPF", "0.0\r\n");
    EXPECT_EQ(Data_Status(11, 9), 0);
    key("# HPF", "2.5E-06\r\n");
    EXPECT_EQ(Data_Status(11, 9), 2);
    key("# CONTROLF", " 48\r\n");
    EXPECT_EQ(Data_Status(9, 5), 48);
    // The value is scaled by 1E8 on reading, here to 0.11, the figure Create_Tma later writes.
    key("# MDIFS1", "1.1E-09\r\n");
    EXPECT_DOUBLE_EQ(st().Import_MDIFS1, 1.1E-09 * 1E8);
    // An unknown key reads nothing.
    std::string rest;
    EXPECT_EQ(key("# PICARD", "1\r\n", &rest), "# PICARD");
    EXPECT_EQ(rest, "1");
    // Skipped keys read one line, the side keys four.
    key("# SEITEF", "a\r\nb\r\nc\r\nd\r\ne\r\n", &rest);
    EXPECT_EQ(rest, "e");
}

TEST_F(ImportKeys, ListKeys) {
    // A value without a decimal point gets ".0" added, so 2 becomes "2.0", while 0.5 already has
    // one and stays.
    key("# FRACEXP", "2 0.5 1E-05\r\n");
    EXPECT_EQ(st().Import_FRACEXP1, "2.0");
    EXPECT_EQ(st().Import_FRACEXP2, "0.5");
    EXPECT_EQ(st().Import_FRACEXP3, "1E-05.0");
    // The text stands for 100 values, the first three of them 2. Index 3 still holds a 2, so the
    // second index counts from 1.
    key("# IZV", "3*2 97*0\r\n");
    EXPECT_EQ(core::state().IZV_Table(0, 3), 2);
    // A list of zeros in "# PMONIX": no monitoring points, "# PMONIY" then reads nothing.
    std::string rest;
    // "# PMONIX" has to come first: it sets Monitors_Found, which decides whether "# PMONIY" reads
    // its values.
    key("# PMONIX", "100*0\r\n");
    EXPECT_EQ(st().Monitors_Found, 0);
    key("# PMONIY", "100*3\r\n", &rest);
    EXPECT_EQ(rest, "100*3");
    EXPECT_EQ(core::state().Monitor_Y(1), 0);
}

TEST_F(ImportKeys, KFREEMarksUnconfinedLayersFromTheBottom) {
    grid(2, 2, 3);
    // A file layer k goes to index Import_K0 - k: layer 1 to index 2 and layer 3 to index 0. A 0
    // would land on index 3, which is why it has to be skipped, and 5 exceeds the three layers.
    key("# KFREE", "1 3 0 5 96*0\r\n");
    auto& s = core::state();
    EXPECT_EQ(s.Layer_Type_Array(0), 1); // layer 1 = the file's layer 3
    EXPECT_EQ(s.Layer_Type_Array(1), 0);
    EXPECT_EQ(s.Layer_Type_Array(2), 1);
    EXPECT_EQ(s.Layer_Type_Array(3), 0);         // the padding zeros change nothing
    ASSERT_EQ(ui.of_kind("message").size(), 1u); // 5 is outside: one warning
    // 7 is outside as well, yet the count stays at one: the warning appears once per import, not
    // once per key.
    key("# KFREE", "7 99*0\r\n");
    EXPECT_EQ(ui.of_kind("message").size(), 1u);
    // A vertical-section model reads nothing.
    grid(2, 2, 3, 1);
    std::string rest;
    key("# KFREE", "2 99*0\r\n", &rest);
    EXPECT_EQ(rest, "2 99*0");
}

// A nonzero value marks a well, but its size plays no part in the numbering. The 5 in column 2 of
// the first line becomes well 1, the 7 in column 1 of the second line becomes well 2. Wells_Found
// is a flag of -1, not a count, and the unused entry keeps column 0.
TEST_F(ImportKeys, WellCellsAreNumberedInScanOrder) {
    grid(2, 2, 1);
    key("# IWL", "0 5\r\n7 0\r\n");
    const auto& w = st().Import_Wells;
    EXPECT_EQ(st().Wells_Found, -1);
    EXPECT_EQ(std::make_tuple(w(0, 1).Column, w(0, 1).Row, w(0, 1).Layer), std::make_tuple(2, 1, 1));
    EXPECT_EQ(std::make_tuple(w(0, 2).Column, w(0, 2).Row, w(0, 2).Layer), std::make_tuple(1, 2, 1));
    EXPECT_EQ(w(0, 3).Column, 0);
}

TEST_F(ImportKeys, KeysAreRewritten) {
    struct Case {
        std::int16_t species, substances;
        std::string key, result;
        int tracer;
    };
    // A numbered "# CONC" above the species count belongs to a tracer: with 5 species, 7 is tracer
    // 7 - 5 = 2, and the key loses its number. Number 3 is still a species, and with 5 substances
    // in all there is no tracer, so those keys stay. "# CONCM" shows that a longer name is not
    // taken for a numbered key.
    const Case cases[] = {
        {5, 7, "# CONC           7", "# CONC", 2},
        {5, 7, "# CONC           3", "# CONC           3", 0},
        {5, 5, "# CONC           7", "# CONC           7", 0},
        {0, 9, "# CONC           6", "# CONC           6", 0}, // tracer 6: left out
        {0, 0, "# WLFMO", "# WLFM0", 0},
        {0, 0, "# HPR", "# H", 0},
        {0, 0, "# CONCM", "# CONCM", 0},
    };
    for (const Case& c : cases) {
        core::state().Species_Count = c.species;
        core::state().SCON_Count = c.substances;
        // The tracer list is shared by all rounds, so a tracer activated in one must be cleared
        // before the next.
        for (std::int32_t t = 1; t <= 5; ++t)
            writer::Tracer_List()(t) = {};
        std::string k = c.key;
        results::Rewrite_Key(st(), k);
        EXPECT_EQ(k, c.result);
        if (c.tracer) {
            EXPECT_TRUE(writer::Tracer_List()(c.tracer).active);
            EXPECT_TRUE(exists(".ttc"));
        }
        // Compares two booleans: the key table must have an entry exactly when the key is neither
        // longer than 8 characters, as a "# CONC" with its number is, nor "# CONCM".
        EXPECT_NE(results::Find_Key_Entry(c.result) != nullptr, c.result.size() > 8 || c.result == "# CONCM");
    }
}

TEST_F(ImportKeys, CreateTypWritesDefaultsByTheFlags) {
    auto& s = core::state();
    results::Create_Typ(st());
    auto typ = core::Read_Typ_File(core::Companion_File(".typ"));
    const std::vector<std::string> defaults = {
        "-----", "----", "1.0",     "2.0",     "10.0",    "1234567890121", "1.0",  "1.0", "1.0",     "1.0",
        "1.0",   "1.0",  "1.0E-04", "1.0E-02", "1.0E-06", "20000",         "0.08", "0.0", "1.0E-10", "998.0"};
    // The file's lines count from 1, the list of defaults from 0.
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(typ.line(n), defaults[static_cast<std::size_t>(n - 1)]) << n;
    // "# KEY" and "# OMF" found: their groups come from the values, empty or not.
    st().Found_KEY = -1;
    st().Found_Solver = -1;
    s.KEY = "FI---";
    s.Var_OMF = "0.8";
    s.IPUTDI = "";
    s.LINFO = "5";
    st().Import_FRACEXP2 = "3.0";
    results::Create_Typ(st());
    typ = core::Read_Typ_File(core::Companion_File(".typ"));
    EXPECT_EQ(typ.line(1), "FI---");
    EXPECT_EQ(typ.line(2), "");
    EXPECT_EQ(typ.line(3), "");
    EXPECT_EQ(typ.line(4), "3.0");
    EXPECT_EQ(typ.line(6), "1234567890121");
    EXPECT_EQ(typ.line(7), "0.8");
    EXPECT_EQ(typ.line(13), "");
    EXPECT_EQ(typ.line(16), "");
}

TEST_F(ImportKeys, SetPpMenuReadsTheProcessKeyAndTheSolverOptions) {
    struct Case {
        const char* key;
        int flow, heat, transport, p, reactions;
    };
    // The letters are read by position: flow, heat, transport, P, reactions. In the fifth place
    // "-" gives 0, C gives 1 and K gives 2. Heat and transport are off for "-" alone, so the bare
    // "F", with nothing in those places, switches both on.
    const Case cases[] = {
        {"FII-K", 1, 1, 1, 0, 2},
        {"F----", 1, 0, 0, 0, 0},
        {"F", 1, 1, 1, 0, 9}, // missing letters compare as empty: reactions unchanged
        {"-IIPC", 0, 1, 1, 1, 1},
    };
    st().Found_KEY = -1;
    for (const Case& c : cases) {
        // 9 is a marker that no letter produces, so it shows when the reactions cell was left
        // untouched.
        Data_Status(10, 8) = 9;
        core::state().KEY = c.key;
        results::Set_ppMenu(st());
        EXPECT_EQ(Data_Status(10, 5), c.flow) << c.key;
        EXPECT_EQ(Data_Status(10, 6), c.heat) << c.key;
        EXPECT_EQ(Data_Status(10, 7), c.transport) << c.key;
        EXPECT_EQ(Data_Status(4, 2), c.p) << c.key;
        EXPECT_EQ(Data_Status(10, 8), c.reactions) << c.key;
        EXPECT_EQ(Data_Status(10, 1), 2);
    }
    st().Found_Solver = -1;
    // 48 and 49 lie on either side of the switch: cell (9, 4) is set for the first, cell (10, 4)
    // for the second, and the other one is cleared.
    Data_Status(9, 5) = 48;
    results::Set_ppMenu(st());
    EXPECT_EQ(Data_Status(9, 4), 2);
    EXPECT_EQ(Data_Status(10, 4), 0);
    Data_Status(9, 5) = 49;
    results::Set_ppMenu(st());
    EXPECT_EQ(Data_Status(9, 4), 0);
    EXPECT_EQ(Data_Status(10, 4), 2);
    // Without "# KEY" the process cells are cleared, (10,2) and (10,3) left alone.
    st().Found_KEY = 0;
    Data_Status(10, 2) = 7;
    results::Set_ppMenu(st());
    EXPECT_EQ(Data_Status(10, 1), 0);
    EXPECT_EQ(Data_Status(10, 6), 0);
    EXPECT_EQ(Data_Status(10, 2), 7);
}

// 1.1E-09 times 1E8 is written as 0.11, without the stray digits a binary product can carry. The
// other two values are passed on as text with the blanks trimmed, so "10." keeps its bare point.
TEST_F(ImportKeys, CreateTmaWritesTheDiffusionInTheFifteenDigitForm) {
    key("# MDIFS1", "1.1E-09\r\n");
    key("# DIFTS1", " -2.5 \r\n");
    key("# DIFLS1", "10.\r\n");
    results::Create_Tma(st());
    EXPECT_EQ(text_of(".tma"), "0.11, -2.5, 10.\r\n");
    EXPECT_EQ(Data_Status(10, 10), 2);
}

TEST_F(ImportKeys, CreateTracerTakesTracersOneToFive) {
    // Storing i / 10 at index i makes the source of a value visible: 0.6 can only have come from
    // index 6.
    for (std::int32_t i = 1; i <= 100; ++i)
        st().Import_BETAC(i) = static_cast<float>(i) / 10;
    auto& s = core::state();
    // 7 substances less 5 species leave two tracers, which take entries 6 and 7 of BETAC, while
    // the table read back counts from 0.
    s.Species_Count = 5;
    s.SCON_Count = 7;
    results::Create_Tracer(st());
    core::Tracer_Table t;
    core::Read_Ttc_File(core::Companion_File(".ttc"), t);
    EXPECT_EQ(t[0].Active, -1);
    EXPECT_EQ(t[1].Active, -1);
    EXPECT_EQ(t[2].Active, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(t[0].BetaC), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(t[1].BetaC), 0.7f);
    EXPECT_EQ(Data_Status(10, 9), 2);
    EXPECT_TRUE(ui.of_kind("message").empty());
    // Seven tracers: five taken, one warning however often it runs.
    s.SCON_Count = 12;
    results::Create_Tracer(st());
    results::Create_Tracer(st());
    core::Read_Ttc_File(core::Companion_File(".ttc"), t);
    EXPECT_EQ(t[4].Active, -1);
    EXPECT_FLOAT_EQ(static_cast<float>(t[4].BetaC), 1.0f);
    EXPECT_EQ(ui.of_kind("message").size(), 1u);
}

TEST_F(ImportKeys, MonitoringPointsOutsideTheGridAreLeftOut) {
    grid(3, 2, 2);
    auto& s = core::state();
    // Index 0 is allocated but the widths start at 1. They have to be in place before Set_Grid,
    // and Set_Grid has to run before the monitors are positioned.
    s.DELR.redim({0, 3});
    s.DELC.redim({0, 2});
    for (int c = 1; c <= 3; ++c)
        s.DELR(c) = 10;
    s.DELC(1) = s.DELC(2) = 10;
    results::Set_Grid(st());
    // Column, row and layer in a grid of 3 by 2 by 2: the first and last are opposite corners, the
    // others have column 4, row 3 and layer 0.
    const int points[][3] = {{1, 1, 1}, {4, 1, 1}, {2, 3, 1}, {2, 2, 0}, {3, 2, 2}};
    for (int i = 0; i < 5; ++i) {
        s.Monitor_X(i + 1) = static_cast<std::int16_t>(points[i][0]);
        s.Monitor_Y(i + 1) = static_cast<std::int16_t>(points[i][1]);
        s.Monitor_Flag(i + 1) = static_cast<std::int16_t>(points[i][2]);
    }
    results::Create_Monitors(st());
    EXPECT_EQ(s.Observation_Bores(1).active, -1);
    EXPECT_EQ(s.Observation_Bores(2).active, 0);
    EXPECT_EQ(s.Observation_Bores(3).active, 0);
    EXPECT_EQ(s.Observation_Bores(4).active, 0);
    EXPECT_EQ(s.Observation_Bores(5).active, -1);
    // A bore keeps the number of its point, padded to 8 characters; the points left out leave gaps
    // and the later ones do not move up.
    EXPECT_EQ(s.Observation_Bores(5).name.str(), "5       ");
    EXPECT_EQ(ui.of_kind("message").size(), 1u);
}

} // namespace
} // namespace qx::test
