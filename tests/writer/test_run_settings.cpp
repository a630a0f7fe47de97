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

    // A comma ends an item; a quoted item runs to its closing quote; blanks around are dropped.
    write_bytes(dir / "m.typ", "  F--C- ,\r\n\"a, b\"\rlast");
    f = Read_Typ_File(path);
    EXPECT_EQ(f.line(1), "F--C-");
    EXPECT_EQ(f.line(2), "");
    EXPECT_EQ(f.line(3), "a, b");
    EXPECT_EQ(f.line(4), "last");
    EXPECT_FALSE(f.complete);
    EXPECT_EQ(f.line(20), "998.0");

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
