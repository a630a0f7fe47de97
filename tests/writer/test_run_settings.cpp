#include "writer/run_settings_reader.h"

#include "writer_fixture.h"

using namespace qx;
using namespace qx::core;
using namespace qx::writer;
using qx::test::write_bytes;

namespace {

struct RunSettingsReader : test::WriterFixture {
    void typ(const Typ_File& f) { Write_Typ_File(file(".typ").string(), f); }
    void typ_lines(int count) {
        std::string text;
        const Typ_File d = Default_Typ_File();
        for (int i = 1; i <= count; ++i)
            text += d.line(i) + "\r\n";
        write_bytes(file(".typ"), text);
    }
};

TEST(TypFileReader, NewShortAndDamagedFiles) {
    test::TempDir dir;
    const std::string path = (dir / "m.typ").string();
    Write_Typ_File(path, Default_Typ_File());
    Typ_File f = Read_Typ_File(path);
    EXPECT_EQ(f.lines, Default_Typ_File().lines);
    EXPECT_TRUE(f.complete);

    // 19 lines: complete, line 20 the default density.
    std::string nineteen;
    for (int i = 1; i <= 19; ++i)
        nineteen += "L" + std::to_string(i) + "\n";
    write_bytes(dir / "m.typ", nineteen);
    f = Read_Typ_File(path);
    EXPECT_TRUE(f.complete);
    EXPECT_EQ(f.line(19), "L19");
    EXPECT_EQ(f.line(20), "998.0");

    // Each line is one item, blanks and tabs around it dropped, whatever ends it (CR LF, LF, a lone
    // CR, the end of the file): a comma or a double quote in a line stays in its item and moves no
    // other line, and a line after the twentieth is not read. A file of lines without a comma and not
    // beginning with a double quote reads as the comma-delimited layout reads it.
    std::string twenty; // "L1" .. "L20", each ended by CR LF
    for (int i = 1; i <= 20; ++i)
        twenty += "L" + std::to_string(i) + "\r\n";
    auto with_line = [&](int n, const std::string& text) {
        const std::string mark = "L" + std::to_string(n) + "\r\n";
        std::string bytes = twenty;
        bytes.replace(bytes.find("\n" + mark) + 1, mark.size(), text + "\r\n");
        return bytes;
    };
    auto nineteen_lines = [](const std::string& bytes) { return bytes.substr(0, bytes.find("L20")); };
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::pair<int, std::string>> lines; // the lines read other than "L<n>"
        bool complete;
    } cases[] = {
        {"a decimal comma", with_line(4, "2,5"), {{4, "2,5"}}, true},
        {"a comma ending the line", with_line(1, "  F--C- ,"), {{1, "F--C- ,"}}, true},
        {"quotes around a comma", with_line(3, " \"a, b\" "), {{3, "\"a, b\""}}, true},
        {"a leading quote", with_line(20, "\"998.0\""), {{20, "\"998.0\""}}, true},
        {"a quote inside", with_line(7, "1\"5"), {{7, "1\"5"}}, true},
        {"blanks and tabs around", with_line(5, " \t2.0\t "), {{5, "2.0"}}, true},
        {"an empty line", with_line(9, ""), {{9, ""}}, true},
        {"lines after the twentieth", twenty + "L21,x\r\nL22\r\n", {}, true},
        {"other line ends", "L1\nL2\rL3\r\n" + twenty.substr(twenty.find("L4")), {}, true},
        {"no line end at the end", twenty.substr(0, twenty.size() - 2), {}, true},
        {"nineteen lines, one with a comma",
         nineteen_lines(with_line(2, "CO-P # 1,5")),
         {{2, "CO-P # 1,5"}, {20, "998.0"}},
         true},
        {"four lines",
         "F--C-\r\n\"a, b\"\rlast, one\n\n",
         {{1, "F--C-"}, {2, "\"a, b\""}, {3, "last, one"}, {4, ""}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(dir / "m.typ", c.bytes);
        f = Read_Typ_File(path);
        std::array<std::string, Typ_Line_Count> want;
        for (int i = 1; i <= Typ_Line_Count; ++i)
            want[static_cast<std::size_t>(i - 1)] = c.complete ? "L" + std::to_string(i) : "";
        if (!c.complete) want.back() = "998.0";
        for (const auto& [n, text] : c.lines)
            want[static_cast<std::size_t>(n - 1)] = text;
        EXPECT_EQ(f.lines, want);
        EXPECT_EQ(f.complete, c.complete);
    }
    // What was read is written back byte for byte, a line with a comma or a quote included.
    const std::string held = with_line(4, "2,5").replace(0, 2, "\"F--C-\"");
    write_bytes(dir / "m.typ", held);
    Write_Typ_File(path, Read_Typ_File(path));
    EXPECT_EQ(test::read_bytes(dir / "m.typ"), held);

    EXPECT_EQ(test::error_of([&] { Read_Typ_File((dir / "none.typ").string()); }), 53);

    // The writer trims every line.
    f = Default_Typ_File();
    f.line(17) = "  0.09 ";
    Write_Typ_File(path, f);
    EXPECT_EQ(Read_Typ_File(path).line(17), "0.09");
    EXPECT_NE(test::read_bytes(dir / "m.typ").find("\r\n0.09\r\n"), std::string::npos);
}

TEST_F(RunSettingsReader, ANewModelsFile) {
    typ(Default_Typ_File());
    TervanSteuerzeichen();
    const auto& s = state();
    EXPECT_EQ(s.KEY, "-----");
    EXPECT_EQ(s.KOPLNG, "----");
    EXPECT_EQ(s.CMA1, "750");
    EXPECT_EQ(s.CMA2, "1.8");
    EXPECT_EQ(s.CMA3, "-0.0025");
    EXPECT_EQ(s.Coupling_Value_4, "2400");
    EXPECT_EQ(s.IPUTDI, "123456789012");
    EXPECT_EQ(s.LINFO, "1");
    EXPECT_EQ(s.OMF, "1.0");
    EXPECT_EQ(s.ERRF, "1.0E-18");
    EXPECT_EQ(s.MXIT, "20000");
    EXPECT_EQ(s.HPF, "0.0");
    EXPECT_EQ(s.Typ_Extra_Value, "0.08");
    EXPECT_EQ(s.RHOF, "998.0");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(s.Input_Error, 0);
}

TEST_F(RunSettingsReader, KeysAndCouplingCodesFollowTheProcessSwitches) {
    const struct {
        const char* key;
        const char* coupling;
        int reinject, flow, heat, transport, reactions;
        const char* want_key;
        const char* want_coupling;
    } cases[] = {
        {"F-U--", "COBP", 2, 1, 1, 1, 1, "F-UR-", "COBP"}, {"F-UP-", "COBP", 2, 1, 1, 1, 1, "F-UP-", "COBP"},
        {"F-U--", "COBP", 0, 1, 0, 1, 1, "F-U--", "-OB-"}, {"F-U--", "COBP", 0, 0, 1, 1, 1, "F-U--", "---P"},
        {"F-U--", "COBP", 0, 0, 0, 1, 1, "F-U--", "----"}, {"FUU-C", "COBP", 0, 1, 1, 0, 1, "FUU-C", "C-BP"},
        {"FUU-C", "COBP", 0, 1, 1, 1, 0, "FUU-C", "CO-P"},
    };
    for (const auto& c : cases) {
        Data_Status(2, 2) = static_cast<std::int16_t>(c.reinject);
        Data_Status(10, 5) = static_cast<std::int16_t>(c.flow);
        Data_Status(10, 6) = static_cast<std::int16_t>(c.heat);
        Data_Status(10, 7) = static_cast<std::int16_t>(c.transport);
        Data_Status(10, 8) = static_cast<std::int16_t>(c.reactions);
        Typ_File f = Default_Typ_File();
        f.line(1) = c.key;
        f.line(2) = std::string(c.coupling) + " # 700 # 1.5 # -0.002 # 2500";
        Apply_Run_Settings(f);
        EXPECT_EQ(state().KEY, c.want_key) << c.key << " " << c.coupling;
        EXPECT_EQ(state().KOPLNG, c.want_coupling) << c.key << " " << c.coupling;
        EXPECT_EQ(state().CMA1, "700");
        EXPECT_EQ(state().CMA3, "-0.002");
        EXPECT_EQ(state().Coupling_Value_4, "2500");
    }
}

TEST_F(RunSettingsReader, NormalisedTexts) {
    Typ_File f = Default_Typ_File();
    f.line(2) = "CO-P";
    f.line(7) = "1";
    f.line(8) = "0.5";
    f.line(9) = "0";
    f.line(13) = "1E-18";
    f.line(14) = "5";
    f.line(15) = "";
    f.line(12) = "";
    f.line(17) = "8e-2";
    f.line(18) = "3";
    f.line(20) = "1000.0-";
    Apply_Run_Settings(f);
    const auto& s = state();
    EXPECT_EQ(s.CMA2, "1.8"); // no "#": the default coefficients
    EXPECT_EQ(s.OMF, "1.0");
    EXPECT_EQ(s.OMT, "0.5");
    EXPECT_EQ(s.OMS, "0.0");
    EXPECT_EQ(s.Var_OMF, "1");
    EXPECT_EQ(s.ERRF, "1.E-18");
    EXPECT_EQ(s.ERRT, "5.0");
    EXPECT_EQ(s.ERRS, ".0");
    EXPECT_EQ(s.APARS, ".0");
    EXPECT_EQ(s.Typ_Extra_Value, "8.E-2");
    EXPECT_EQ(s.HPF, "3.0");
    EXPECT_EQ(s.RHOF, "1000.0-");
}

// A file written by another program, each value as typed: a line holding a comma (a decimal comma)
// or beginning with a double quote is that line's item as it stands and moves no other line. Its
// text then goes where its line goes: a number the keyword file takes as it stands is reported as no
// number, the other texts are converted as any text of their line.
TEST_F(RunSettingsReader, ALineHoldingACommaOrAQuoteKeepsEveryOtherLineInItsPlace) {
    Data_Status(10, 5) = Data_Status(10, 6) = 1;
    const char* lines[Typ_Line_Count] = {"F----",   "C--P # 800,5 # 1.8 # -0.0025 # 2400",
                                         "1.0",     "2,5",
                                         "10.0",    "X234567890125",
                                         "0,5",     "\"1\"",
                                         "0",       "1",
                                         "1.5",     "1,5",
                                         "1,0E-18", "1E-18",
                                         "1.0E-10", "20000",
                                         "0,08",    "\"3\"",
                                         "1,0E-10", "998,5"};
    std::string bytes;
    for (const char* l : lines)
        bytes += std::string(l) + "\r\n";
    write_bytes(file(".typ"), bytes);
    TervanSteuerzeichen();
    const auto& s = state();
    EXPECT_EQ(s.KEY, "F----");
    EXPECT_EQ(s.KOPLNG, "C--P");
    EXPECT_EQ(s.CMA1, "800,5");
    EXPECT_EQ(s.CMA2, "1.8");
    EXPECT_EQ(s.Coupling_Value_4, "2400");
    EXPECT_EQ(s.IPUTDI, "X23456789012");
    EXPECT_EQ(s.LINFO, "5");
    EXPECT_EQ(s.OMF, "0,5");
    EXPECT_EQ(s.OMT, "\"1\"");
    EXPECT_EQ(s.OMS, "0.0");
    EXPECT_EQ(s.APARF, "1.0");
    EXPECT_EQ(s.APART, "1.5");
    EXPECT_EQ(s.APARS, "1,5.0");
    EXPECT_EQ(s.ERRF, "1,0.E-18");
    EXPECT_EQ(s.ERRT, "1.E-18");
    EXPECT_EQ(s.ERRS, "1.0E-10");
    EXPECT_EQ(s.MXIT, "20000");
    EXPECT_EQ(s.Typ_Extra_Value, "0,08.0");
    EXPECT_EQ(s.HPF, "\"3\".0");
    EXPECT_EQ(s.RHOF, "998,5");
    const std::vector<std::string> want = {"APARS (line 12) \"1,5\"", "ERRF (line 13) \"1,0E-18\"",
                                           "coupling coefficient 1 (line 2) \"800,5\""};
    ASSERT_EQ(errors.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(errors[i].substr(0, 29), "13 Tervan TervanSteuerzeichen") << errors[i];
        EXPECT_NE(errors[i].find(want[i]), std::string::npos) << errors[i];
    }
}

TEST_F(RunSettingsReader, MissingShortAndDamagedFilesAreReported) {
    typ_lines(19);
    TervanSteuerzeichen();
    EXPECT_EQ(state().RHOF, "998.0");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(state().Input_Error, 0);

    typ_lines(5);
    TervanSteuerzeichen();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 29), "62 Tervan TervanSteuerzeichen");
    EXPECT_EQ(state().Input_Error, -1);
    EXPECT_EQ(state().MXIT, "");
    EXPECT_EQ(state().RHOF, "998.0");

    errors.clear();
    state().Input_Error = 0;
    std::filesystem::remove(file(".typ"));
    TervanSteuerzeichen();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 2), "53");
    EXPECT_EQ(state().Input_Error, -1);
    EXPECT_EQ(state().KEY, "");
    EXPECT_EQ(state().CMA1, "750");

    // A coefficient whose closing "#" is missing keeps its value and is reported.
    errors.clear();
    state().CMA2 = "old";
    Typ_File f = Default_Typ_File();
    f.line(2) = "CO-P # 1 # 2";
    typ(f);
    TervanSteuerzeichen();
    EXPECT_EQ(state().CMA1, "1");
    EXPECT_EQ(state().CMA2, "old");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].substr(0, 28), "5 Tervan TervanSteuerzeichen");

    // Numbers the keyword file takes as they stand: each one that is no number is reported (a file
    // written elsewhere); the control words are not numbers and pass.
    errors.clear();
    state().Input_Error = 0;
    Data_Status(10, 5) = Data_Status(10, 6) = 1; // flow and heat: the thermal coupling stays on
    f = Default_Typ_File();
    f.line(2) = "CO-P # 800 # x # -0.0025 # 2400";
    f.line(11) = "abc";
    f.line(13) = "1e-18";
    f.line(16) = "20000.5";
    typ(f);
    TervanSteuerzeichen();
    const std::vector<std::string> want = {"APART (line 11) \"abc\"", "MXIT (line 16) \"20000.5\"",
                                           "coupling coefficient 2 (line 2) \"x\""};
    ASSERT_EQ(errors.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(errors[i].substr(0, 29), "13 Tervan TervanSteuerzeichen") << errors[i];
        EXPECT_NE(errors[i].find(want[i]), std::string::npos) << errors[i];
    }
    EXPECT_EQ(state().Input_Error, -1);

    // Without the thermal coupling the coefficients are not written and not checked.
    errors.clear();
    f.line(2) = "CO-- # 800 # x # -0.0025 # 2400";
    f.line(11) = ""; // an empty factor is written ".0"
    f.line(16) = "100";
    typ(f);
    TervanSteuerzeichen();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
