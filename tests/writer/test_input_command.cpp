/*
 * Runs the command that turns a model into the simulator's keyword file and control file, and
 * compares the results with golden files or single sections. A test builds a small model through
 * the fixture, changes a status value or damages a companion file, and then calls
 * CreateTervanInput, or one of the two keyword writers directly. The outcome is read from the
 * written files, the recorded errors and messages, Input_Error and Data_Status(1, 2), which is 0
 * after a good run and 1 after a failed one. A refused check stops before anything is written,
 * while a fault during writing is reported and most sections still come out.
 */
#include "writer/input_command.h"

#include "core/formats/mco_file.h"
#include "core/modelfile/model_file.h"
#include "writer/keyword_file.h"
#include "writer_fixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>

using namespace qx;
using namespace qx::core;
using namespace qx::writer;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

struct InputCommand : test::WriterFixture {
    // A 2 x 3 x 2 flow model with distinct values, so the golden files show the cell order.
    void golden_model() {
        two_by_three_flow_model();
        dataset(".por", {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
        dataset(".per", {1e-12f, 1e-12f, 1e-12f, 1e-12f, 1e-12f, 1e-12f, 1e-14f, 1e-14f, 1e-14f, 1e-12f,
                         1e-12f, 1e-12f});
        dataset(".hea", {100, 99.5f, 99, 100, 99.5f, 99, 100, 99.5f, 99, 100, 99.5f, 99});
        dataset(".tem", {10, 10, 10, 10, 10, 10, 12, 12, 12, 12, 12, 12});
    }
};

std::string golden(const char* name) {
    return read_bytes(std::filesystem::path(QX_TEST_DATA) / "writer" / name);
}

// Returns the one line of values under a heading, with its trailing blank, or "missing". The
// heading must match to its line end, so a key that only begins a longer name is not found. The 4
// added to the key's length covers "# " and the line end. Sections with several value lines give
// their first.
std::string section(const std::string& nml, const std::string& key) {
    const std::size_t at = nml.find("# " + key + "\r\n");
    if (at == std::string::npos) return "missing";
    const std::size_t start = at + key.size() + 4;
    return nml.substr(start, nml.find("\r\n", start) - start);
}

TEST_F(InputCommand, ACompleteRunWritesTheGoldenFiles) {
    golden_model();
    // Set beforehand so that the 0 expected below, in memory and as MENU_1_2 in the model file,
    // must come from the run itself.
    Data_Status(1, 2) = 1;
    Set_Stand_In_Reports(false);
    EXPECT_TRUE(CreateTervanInput());
    EXPECT_EQ(read_bytes(file(".nml")), golden("flow_horizontal.nml"));
    EXPECT_EQ(read_bytes(dir / "tervan.ctl"), golden("tervan.ctl"));
    EXPECT_EQ(state().Input_Error, 0);
    EXPECT_EQ(Data_Status(1, 2), 0);
    EXPECT_NE(read_bytes(file(".qx1")).find("\r\nMENU_1_2=0\r\n"), std::string::npos);
    const std::vector<std::string> progress_want = {"show Creating Input Files, please wait ... 0 150",
                                                    "hide"};
    EXPECT_EQ(progress_calls, progress_want);
    EXPECT_EQ(progress_steps, 92);
    EXPECT_TRUE(ui.messages().empty()); // the command asks whether to run
    EXPECT_EQ(ui.beeps(), 0);
    EXPECT_TRUE(errors.empty());

    // Every orientation but the horizontal one takes the vertical-section writer.
    for (int orientation : {1, 2, 3}) {
        Data_Status(2, 5) = static_cast<std::int16_t>(orientation);
        // The counter adds up over runs, so it starts again at 0 for each orientation; the
        // vertical writer takes one step more than the 92 above.
        progress_steps = 0;
        EXPECT_TRUE(CreateTervanInput());
        EXPECT_EQ(read_bytes(file(".nml")), golden("flow_vertical.nml")) << orientation;
        EXPECT_EQ(progress_steps, 93);
    }
    EXPECT_TRUE(chemdb::Stand_In_Calls().empty());
}

TEST_F(InputCommand, ARefusedCheckWritesNothing) {
    golden_model();
    std::filesystem::remove(file(".xy"));
    // Marker contents: had the run touched the keyword file or the model file before the check
    // refused, "old" or "model" would be gone.
    write_bytes(file(".nml"), "old");
    Data_Status(1, 2) = 1;
    write_bytes(file(".qx1"), "model");
    CreateTervanInput();
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Define the model grid first in: |Grid|Mesh Size."});
    EXPECT_EQ(read_bytes(file(".nml")), "old");
    EXPECT_FALSE(std::filesystem::exists(dir / "tervan.ctl"));
    EXPECT_EQ(read_bytes(file(".qx1")), "model");
    EXPECT_EQ(Data_Status(1, 2), 1);
    EXPECT_TRUE(progress_calls.empty());
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(InputCommand, AChemistryFaultFailsTheRunButTheFilesAreWritten) {
    golden_model();
    Data_Status(10, 8) = 1; // reactions without the Pitzer database beside the program
    Data_Status(3, 13) = Data_Status(10, 15) = 2;
    EXPECT_FALSE(CreateTervanInput());
    const std::string nml = read_bytes(file(".nml"));
    // The substance count falls to 0 and the file goes straight on to BETAC, so the failed lookup
    // leaves no half-filled substance sections between them.
    EXPECT_NE(nml.find("# ANZSUBS\r\n 0 \r\n# BETAC\r\n"), std::string::npos);
    EXPECT_EQ(read_bytes(dir / "tervan.ctl"), golden("tervan.ctl"));
    EXPECT_EQ(state().Input_Error, -1);
    EXPECT_EQ(Data_Status(1, 2), 1);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].substr(0, 24), "53 Tervan activeELEMENTS");
    const auto msgs = ui.of_kind("message");
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().text, "Error occured -> TERVAN Inputfile not complete.");
    EXPECT_EQ(msgs.back().title, "Create TERVAN Input File");
}

TEST_F(InputCommand, AWriterErrorIsReportedOnceAndTheRunEndsFailed) {
    golden_model();
    Set_Stand_In_Reports(false);
    // The values start after 4000 bytes, so 4020 bytes hold five floats where the twelve cells
    // need 48 bytes more than the header.
    write_bytes(file(".tem"), std::string(4020, '\0')); // exists, but shorter than its block
    CreateTervanInput();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 43), "62 Tervan Tervan_time_independent_Parameter");
    EXPECT_EQ(section(read_bytes(file(".nml")), "TEMP"), "12*0. ");
    // A section after the failed one is still written, so a read error does not cut the file
    // short.
    EXPECT_EQ(section(read_bytes(file(".nml")), "AREAKT"), "12*0.");
    EXPECT_EQ(ui.messages().back(), "Error occured -> TERVAN Inputfile not complete.");
    EXPECT_EQ(Data_Status(1, 2), 1);
}

TEST_F(InputCommand, DamagedInputsAreReportedAndTheRunEndsFailed) {
    // Each damage: what it does to the golden model, the first report (its start and a part of its
    // text), and a section whose values must still be whole.
    struct Case {
        const char* name;
        std::function<void(InputCommand&)> damage;
        const char* report;
        const char* text;
        const char* key;
        const char* values;
    };
    // Keeps the first `lines` lines by stepping past one line end per turn. The file must hold at
    // least that many, since a failed search plus 2 would wrap round to position 1.
    auto cut_mco = [](InputCommand& t, int lines) {
        std::string mco = read_bytes(t.file(".mco"));
        std::size_t at = 0;
        for (int n = 0; n < lines; ++n)
            at = mco.find("\r\n", at) + 2;
        write_bytes(t.file(".mco"), mco.substr(0, at));
    };
    // Replaces the whole property-zone file by a fresh one with a single changed line, so the
    // other properties keep their defaults and the first report belongs to this line.
    auto mco_line = [](InputCommand& t, int line, const char* keyword, std::vector<std::string> values) {
        Mco_File f = Fresh_Mco_File(15);
        f.line(line) = Mco_Zone_Line(line, keyword, values);
        Write_Mco_File(t.file(".mco").string(), f);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"six-line .mco", [&](InputCommand& t) { cut_mco(t, 6); }, "62 Tervan Matrix_Parameter",
         ".mco ends before line 10 (RHOCM)", "WLFM0", "12*0. "},
        {"three-line .mco", [&](InputCommand& t) { cut_mco(t, 3); }, "62 Tervan COMPM",
         ".mco ends before line 4 (COMPM)", "ANISOI", "12*0. "},
        {"empty zone 1 of Cond",
         [&](InputCommand& t) {
             // Zone 1 has no value and zone 2 has 3: the six cells that take the 3 keep it, and
             // the other six are written as 0. instead of shifting the list.
             mco_line(t, 11, "Cond", {"", "3"});
         },
         "13 Tervan Matrix_Parameter", "zone-1 value of WLFM0", "WLFM0", "4*3. 0. 3. 2*0. 3. 3*0. "},
        {"empty zone 1 of ANISOI", [&](InputCommand& t) { mco_line(t, 5, "ANISOI", {" "}); },
         "13 Tervan Matrix_Parameter", "zone-1 value of ANISOI", "ANISOI", "12*0. "},
        {"text in zone 1 of HPF", [&](InputCommand& t) { mco_line(t, 12, "HPF", {"abc"}); },
         "13 Tervan Matrix_Parameter", "\"abc\"", "HPR", "12*0. "},
        {"NaN in the porosity",
         [&](InputCommand& t) {
             // Cells are stored column first, then row, then layer, but written with the last
             // layer and the last row first. The NaN at index 11 is cell (2, 3, 2) and so the
             // second value out; the one at index 3 is cell (2, 2, 1) and the tenth. The report
             // names the latter, the first in file order.
             t.dataset(".por", {0.25f, 0.25f, 0.25f, nan, 0.25f, 0.25f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, nan});
         },
         "6 Tervan Tervan_time_independent_Parameter",
         ".por holds a value that is no finite number at cell (2, 2, 1)", "POR",
         "0.1 0. 4*0.1 3*0.25 0. 2*0.25 "},
        {"infinity in the temperature",
         [&](InputCommand& t) { t.dataset(".tem", std::vector<float>(12, -inf)); },
         "6 Tervan Tervan_time_independent_Parameter",
         ".tem holds a value that is no finite number at cell (1, 1, 1)", "TEMP", "12*0. "},
    };
    for (const Case& c : cases) {
        // The test framework has already run SetUp once and runs TearDown once more after the
        // loop, so both must bear being repeated. The errors and calls are emptied by hand,
        // because errors[0] has to be this case's first report. The damage comes after
        // golden_model, which would otherwise write over it.
        SetUp();
        errors.clear();
        ui.calls.clear();
        golden_model();
        Set_Stand_In_Reports(false);
        Data_Status(1, 2) = 0;
        c.damage(*this);
        EXPECT_FALSE(CreateTervanInput()) << c.name;
        ASSERT_FALSE(errors.empty()) << c.name;
        EXPECT_EQ(errors[0].substr(0, std::string(c.report).size()), c.report) << c.name << ": " << errors[0];
        EXPECT_NE(errors[0].find(c.text), std::string::npos) << c.name << ": " << errors[0];
        const std::string nml = read_bytes(file(".nml"));
        EXPECT_EQ(section(nml, c.key), c.values) << c.name;
        // "#INF" and "#QNAN" are how older Microsoft runtimes print numbers that are not finite;
        // neither may reach the simulator's input.
        EXPECT_EQ(nml.find("#INF"), std::string::npos) << c.name;
        EXPECT_EQ(nml.find("#QNAN"), std::string::npos) << c.name;
        EXPECT_EQ(ui.messages().back(), "Error occured -> TERVAN Inputfile not complete.") << c.name;
        EXPECT_EQ(Data_Status(1, 2), 1) << c.name;
        TearDown();
    }
}

TEST_F(InputCommand, AMissingMineralDistributionEndsTheFileThere) {
    golden_model();
    Set_Stand_In_Reports(false);
    Data_Status(10, 8) = 1;
    // Mineral rows 1 to 7 of the property-zone file; rows 4 and 7 are active.
    Mco_File mco = Fresh_Mco_File(15);
    for (int m = 1; m <= 7; ++m)
        mco.line(15 + m) =
            (Mco_Zone_Line(16, "Mineral" + std::to_string(m), std::vector<std::string>(15, "0.")) +
             std::string(8, ' ') + (m == 4 || m == 7 ? "-1" : " 0"));
    Write_Mco_File(file(".mco").string(), mco);
    dataset(".4m", std::vector<float>(12, 0.5f));
    CreateTervanNml();
    const std::string nml = read_bytes(file(".nml"));
    EXPECT_EQ(section(nml, "ANZMINS"), " 2 ");
    // The second active mineral is row 7. Row 4 has its distribution in ".4m" and gets CONCM 1;
    // row 7 has none, so the file ends before CONCM 2, and AREAKT, which would come later, is
    // absent as well.
    EXPECT_EQ(state().Active_Minerals(2), 7);
    EXPECT_EQ(section(nml, "CONCM           1"), "12*0.5 ");
    EXPECT_EQ(nml.find("CONCM           2"), std::string::npos);
    EXPECT_EQ(nml.find("AREAKT"), std::string::npos);
    EXPECT_EQ(nml.substr(nml.size() - 9), "12*0.5 \r\n");
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Define the Rock Distribution of all active minerals first in:\n\r"
                                       "|Chemistry|Rock Composition|Rock Distribution (individually)."});
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(InputCommand, TheKeywordFileKeepsItsSpellingOrTheOldFile) {
    golden_model();
    Set_Stand_In_Reports(false);
    write_bytes(dir / "Flow.NML", "old");
    EXPECT_TRUE(CreateTervanInput());
    EXPECT_EQ(read_bytes(dir / "Flow.NML"), golden("flow_horizontal.nml"));
    // This tells the two spellings apart on a file system that respects case; a second file beside
    // Flow.NML would leave the simulator with two candidates.
    EXPECT_FALSE(std::filesystem::exists(dir / "Flow.nml"));
    const std::string ctl = read_bytes(dir / "tervan.ctl");
    EXPECT_NE(ctl.find("\r\nFlow.NML\r\n"), std::string::npos);
    EXPECT_NE(ctl.find("\r\nFlow 3\r\n"), std::string::npos);

    // A keyword file that cannot be stored: reported, nothing left behind, the run failed.
    std::filesystem::remove(dir / "Flow.NML");
    // A folder of the keyword file's name blocks the path, so storing the finished text fails with
    // error 75.
    std::filesystem::create_directory(dir / "Flow.nml");
    CreateTervanInput();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 25), "75 Tervan CreateTervanNml");
    EXPECT_EQ(ui.messages().back(), "Error occured -> TERVAN Inputfile not complete.");
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        ++entries;
    }
    // Guards the loop above: over an empty listing its check for ".tmp" names would pass without
    // having looked at anything.
    EXPECT_GT(entries, 0u);
}

// The control file names the keyword file and the project by the bytes the file system holds
// (UTF-8 here), also for a letter Windows-1252 lacks; an ASCII name is written as it always was.
TEST_F(InputCommand, TheControlFileNamesTheModelAsItLiesOnDisk) {
    // The control file of the ASCII name is the pattern for the other names. The lambda uses
    // EXPECT, since ASSERT returns without a value and would not compile in a lambda that returns
    // a string.
    const std::string ascii_ctl = [&] {
        golden_model();
        Set_Stand_In_Reports(false);
        EXPECT_TRUE(CreateTervanInput());
        return read_bytes(dir / "tervan.ctl");
    }();
    EXPECT_EQ(ascii_ctl, golden("tervan.ctl"));
    for (const std::string stem : {"Grundwasser_S\u00fcd_\u00f6l", "\u0141\u00f3d\u017a"}) {
        SCOPED_TRACE(stem);
        std::filesystem::remove(dir / "tervan.ctl");
        ui.calls.clear();
        errors.clear();
        grid(3, 2, 2); // the model is built under its ASCII name, then renamed
        golden_model();
        // A renamed file no longer has the stem "Flow", so it is skipped if the running listing
        // comes across it again.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().stem() == "Flow")
                std::filesystem::rename(e.path(), dir / (stem + e.path().extension().string()));
        Set_Model_Paths((dir / (stem + ".qx1")).string());
        EXPECT_TRUE(CreateTervanInput());
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(ui.messages().empty()) << ui.messages().front();
        std::vector<std::string> lines;
        const std::string ctl = read_bytes(dir / "tervan.ctl");
        for (std::size_t at = 0; at < ctl.size();) {
            const std::size_t end = ctl.find("\r\n", at);
            lines.push_back(ctl.substr(at, end - at));
            at = end == std::string::npos ? ctl.size() : end + 2;
        }
        ASSERT_EQ(lines.size(), 12u);
        // Each names the file the simulator opens, byte for byte as it lies in the folder.
        EXPECT_TRUE(std::filesystem::exists(dir / lines[4]));
        EXPECT_EQ(lines[4], stem + ".nml");
        EXPECT_EQ(lines[10], stem + " 3");
        // Everything else is the ASCII name's file.
        std::string expected = ascii_ctl;
        expected.replace(expected.find("Flow.nml"), 8, stem + ".nml");
        expected.replace(expected.find("Flow 3"), 6, stem + " 3");
        EXPECT_EQ(ctl, expected);
    }
}

TEST_F(InputCommand, AxesExchangeRowsAndLayers) {
    grid(10, 5, 3);
    write_bytes(file(".typ"),
                test::read_bytes(std::filesystem::path(QX_TEST_DATA) / "lifecycle" / "default.typ"));
    Set_Stand_In_Reports(false);
    CreateTervanNml();
    std::string nml = read_bytes(file(".nml"));
    EXPECT_EQ(section(nml, "I0"), "       10 ");
    EXPECT_EQ(section(nml, "J0"), "       5 ");
    EXPECT_EQ(section(nml, "KDIM"), "       3 ");
    EXPECT_EQ(section(nml, "DICHTE"), "150*1000.");
    EXPECT_EQ(section(nml, "RHOCF"), "150*0.");
    // The flux lists count two faces per cell column: 2 * 10 * 5 = 100 for QRE, 2 * 5 * 3 = 30 for
    // QRELR and 2 * 10 * 3 = 60 for QREVH. The cell lists have 10 * 5 * 3 = 150 entries.
    EXPECT_EQ(section(nml, "QRE"), "100*0.");
    EXPECT_EQ(section(nml, "QRELR"), "30*0.");
    EXPECT_EQ(section(nml, "QREVH"), "60*0.");
    EXPECT_EQ(section(nml, "IWL"), "150*0");
    VerticalTervanNml();
    nml = read_bytes(file(".nml"));
    EXPECT_EQ(section(nml, "J0"), "       3 ");
    EXPECT_EQ(section(nml, "K0"), "       5 ");
    // With J0 now 3 and K0 now 5, QRE and QREVH trade their lengths, while the cell count stays at
    // 150.
    EXPECT_EQ(section(nml, "QRE"), "60*0.");
    EXPECT_EQ(section(nml, "QREVH"), "100*0.");
    Data_Status(2, 10) = 3;
    VerticalTervanNml();
    EXPECT_EQ(section(read_bytes(file(".nml")), "KFREE"), "3 4 5 97*0");

    // Temperature-dependent rock properties: the coefficients, and the vertical writer's RHOCM.
    Typ_File typ = Default_Typ_File();
    typ.line(1) = "-U---";
    // Fields are parted by " # ": the first comes back as KOPLNG, the third as CMA2 and the fifth
    // as RHOCM.
    typ.line(2) = "---P # 700 # 1.5 # -0.002 # 2500";
    Write_Typ_File(file(".typ").string(), typ);
    Data_Status(10, 6) = 1;
    VerticalTervanNml();
    nml = read_bytes(file(".nml"));
    EXPECT_EQ(section(nml, "KOPLNG"), "---P");
    EXPECT_EQ(section(nml, "CMA2"), "1.5");
    // The vertical writer puts the coefficient in the first entry and fills the other 149 with
    // zeros; the horizontal writer below gives all 150 cells their zone's value from the same
    // model.
    EXPECT_EQ(section(nml, "RHOCM"), "2500. 149*0.");
    Write_Mco_File(file(".mco").string(), Fresh_Mco_File(15));
    uniform(".mds", 1);
    CreateTervanNml();
    EXPECT_EQ(section(read_bytes(file(".nml")), "RHOCM"), "150*2.06E6 "); // from the property zones
}

TEST_F(InputCommand, TheDebyeHueckelDatabaseIsCheckedForItsModelsOnly) {
    for (int model : {0, 1, 2, 3, 4, 5}) {
        SetUp();
        ui.calls.clear();
        golden_model();
        Data_Status(10, 8) = 1;
        Data_Status(10, 13) = static_cast<std::int16_t>(model);
        Data_Status(3, 13) = Data_Status(10, 15) = 2;
        CreateTervanInput();
        // Only models 1 and 3 may ask for the database. The search goes by the message title, as
        // other chemistry messages may appear in the same run.
        const bool want = model == 1 || model == 3;
        const auto asked = ui.of_kind("message");
        const bool asked_for_database = std::any_of(asked.begin(), asked.end(), [](const auto& c) {
            return c.title == "Search for chemical data base file?";
        });
        EXPECT_EQ(asked_for_database, want) << model;
    }
}

} // namespace
