/*
 * Checks three transport files: the tracer table ".ttc", the one-line ".tma" and the binary source
 * table ".sco". Each is written, compared with the expected bytes and read back. The failure cases
 * show which values a reader has already stored when it raises its error, and for the binary file
 * which older bytes survive a write.
 */
#include "common/test_support.h"
#include "core/formats/sco_file.h"
#include "core/formats/tma_file.h"
#include "core/formats/ttc_file.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::write_bytes;

TEST(TransportFiles, TracerTableLinesInPrintZones) {
    Tracer_Table t{};
    t[0] = {-1, 10, 0};
    t[1] = {0, 0.5, -0.25};
    t[4] = {-1, 1234.5678, 1e-20};
    // "1" in column 2, "-1" at 15, "10" at 30, "0" at 44, each with its trailing blank.
    EXPECT_EQ(Ttc_Line(1, t[0]), " 1            -1             10            0 ");
    EXPECT_EQ(Ttc_Line(2, t[1]), " 2             0             .5           -.25 ");
    EXPECT_EQ(Ttc_Line(5, t[4]), " 5            -1             1234.5678     1E-20 ");
    test::TempDir dir;
    const auto path = dir / "m.ttc";
    Write_Ttc_File(path, t);
    const std::string bytes = read_bytes(path);
    EXPECT_EQ(bytes.substr(0, Ttc_Line(1, t[0]).size() + 2), Ttc_Line(1, t[0]) + "\r\n");
    Tracer_Table back{};
    Read_Ttc_File(path, back);
    EXPECT_EQ(back[0].Active, -1);
    EXPECT_EQ(back[1].BetaC, -0.25);
    EXPECT_EQ(back[4].Concentration, 1234.5678);
    std::array<std::int16_t, 5> numbers{};
    // Tracers 1 and 5 carry the flag -1. Their numbers count from 1, although the table is indexed
    // from 0.
    EXPECT_EQ(Active_Tracer_Numbers(back, numbers), 2);
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], 5);
}

TEST(TransportFiles, TracerTableReadErrors) {
    test::TempDir dir;
    Tracer_Table t{};
    t[0].Concentration = 7;
    try {
        Read_Ttc_File(dir / "none.ttc", t);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    EXPECT_EQ(t[0].Concentration, 7); // nothing changed
    // A hand-edited file: flag 1 is not active; commas separate too; it ends after tracer 2.
    write_bytes(dir / "short.ttc", "1,1,3,4\r\n2 -1 5 6\r\n");
    // The table is filled line by line, so both tracers read before error 62 keep their new
    // values. A caller that needs all or nothing must read into a copy.
    try {
        Read_Ttc_File(dir / "short.ttc", t);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 62);
    }
    EXPECT_EQ(t[0].Active, 1);
    EXPECT_FALSE(t[0].active());
    EXPECT_TRUE(t[1].active());
    EXPECT_EQ(t[1].BetaC, 6);
}

TEST(TransportFiles, TransportPropertiesLine) {
    test::TempDir dir;
    const auto path = dir / "m.tma";
    // Fields are kept as text, so "2.00" keeps its zeros; only the blanks around a value are
    // removed.
    Write_Tma_File(path, {" 0.5 ", "-2", "2.00"});
    EXPECT_EQ(read_bytes(path), "0.5, -2, 2.00\r\n");
    Tma_Fields f;
    Read_Tma_File(path, f);
    EXPECT_EQ(f.Diffusion, "0.5");
    EXPECT_EQ(f.Transversal, "-2");
    EXPECT_EQ(f.Longitudinal, "2.00");
    write_bytes(path, "1.5, 3\r\n");
    f = {};
    // The third field is missing, which raises an error after the second has been stored.
    EXPECT_THROW(Read_Tma_File(path, f), RuntimeError);
    EXPECT_EQ(f.Transversal, "3");
}

TEST(TransportFiles, SourceConcentrationWrittenInPlace) {
    test::TempDir dir;
    const auto path = dir / "m.sco";
    // An older, longer file: its tail and bytes 401 to 1000 stay.
    write_bytes(path, std::string(1100, '\x7f'));
    Sco_Table t;
    t.substances[0] = 2;
    t.substances[1] = 5;
    t.rows = {1, 3, 2, 1, 0.5f, 10, 20};
    // The bytes built for a change are the bytes the write in place leaves, over the older file
    // and where there is none.
    const std::string built = Sco_File_Bytes(path, t);
    Write_Sco_File(path, t);
    const std::string bytes = read_bytes(path);
    EXPECT_EQ(built, bytes);
    const auto fresh = dir / "fresh.sco";
    const std::string built_fresh = Sco_File_Bytes(fresh, t);
    Write_Sco_File(fresh, t);
    EXPECT_EQ(built_fresh, read_bytes(fresh));
    ASSERT_EQ(bytes.size(), 1100u);
    float f = 0;
    // Substances are stored as 4-byte singles from the start of the file, so the second is at
    // offset 4. Unused places are written as 0 up to byte 400.
    std::memcpy(&f, bytes.data() + 4, 4);
    EXPECT_EQ(f, 5);
    std::memcpy(&f, bytes.data() + 8, 4);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(bytes[400], '\x7f');
    // Rows start at offset 1000. The seventh value is at 1000 + 6 * 4 = 1024, and the 7 values end
    // at 1028, where the older bytes go on.
    std::memcpy(&f, bytes.data() + 1000 + 6 * 4, 4);
    EXPECT_EQ(f, 20);
    EXPECT_EQ(bytes[1028], '\x7f');
    const Sco_Table back = Read_Sco_File(path, 1, 7);
    EXPECT_EQ(back.rows, t.rows);
    // The row holds 3, 2 and 1 right behind its leading 1; the second list differs in its last
    // number only.
    EXPECT_TRUE(Sco_Cells_Match(back, 7, {3, 2, 1}));
    EXPECT_FALSE(Sco_Cells_Match(back, 7, {3, 2, 2}));
    EXPECT_EQ(std::string(Sco_Extension(3)), ".dhs");
    EXPECT_EQ(std::string(Sco_Extension(2)), ".sco");
}
