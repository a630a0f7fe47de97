#include "core/companion/companion_fixture.h"

#include "core/companion/layer_file.h"

namespace {

using qx::test::error_of;

using namespace qx::core;
using LayerFile = qx::test::CompanionFixture;

// Sets layer k (from 1) of the table.
void layer(int k, std::int16_t type, float thickness, std::int16_t interbed, std::int16_t t, std::int16_t l,
           std::int16_t st, std::int16_t density) {
    auto& s = state();
    s.Layer_Type_Array(k - 1) = type;
    s.Layer_Real_Array(k - 1) = thickness;
    s.Layer_Interbed_Flag(k - 1) = interbed;
    s.Layer_Transmissivity_Option(k - 1) = t;
    s.Layer_Leakance_Option(k - 1) = l;
    s.Layer_Storage_Option(k - 1) = st;
    s.Layer_Density_Flag(k - 1) = density;
}

TEST_F(LayerFile, WritesAndReadsTheTable) {
    auto& s = state();
    s.Model_Header.NLAY = 2;
    layer(1, 0, 2.5f, 0, -1, -1, -1, 0);
    layer(2, 1, 0.25f, -1, 0, -1, 0, -1);
    Write_L_File();
    EXPECT_EQ(bytes("model.l"), " 2 \r\n 0 \r\n 1 \r\n 2.5\r\n .25\r\n"
                                " 0 -1 -1 -1  0  0  0\r\n"
                                "-1  0 -1  0 -1  0  0\r\n");

    layer(1, 9, 9, 9, 9, 9, 9, 9);
    layer(2, 9, 9, 9, 9, 9, 9, 9);
    layer(3, 7, 7, 7, 7, 7, 7, 7);
    s.Model_Header.NLAY = 3;
    std::int16_t ok = 0;
    Read_L_File(ok);
    EXPECT_EQ(ok, -1);
    EXPECT_EQ(s.Layer_Real_Array(0), 2.5f);
    EXPECT_EQ(s.Layer_Type_Array(1), 1);
    EXPECT_EQ(s.Layer_Density_Flag(1), -1);
    EXPECT_EQ(s.Layer_Transmissivity_Option(1), 0);
    EXPECT_EQ(s.Layer_Type_Array(2), 7); // a layer the file does not hold keeps its values

    // More layers than the table holds: error 9 before the file is touched.
    s.Model_Header.NLAY = 1001;
    const std::string before = bytes("model.l");
    EXPECT_EQ(error_of([] { Write_L_File(); }), 9);
    EXPECT_EQ(bytes("model.l"), before);
}

TEST_F(LayerFile, DefaultsWithoutAFile) {
    auto& s = state();
    s.Model_Header.NLAY = 3;
    layer(4, 5, 5, 5, 5, 5, 5, 5);
    std::int16_t ok = 0;
    Read_L_File(ok);
    EXPECT_EQ(ok, -1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.Layer_Type_Array(k), 0);
        EXPECT_EQ(s.Layer_Real_Array(k), 1.0f);
        EXPECT_EQ(s.Layer_Interbed_Flag(k), 0);
        EXPECT_EQ(s.Layer_Density_Flag(k), 0);
        EXPECT_EQ(s.Layer_Transmissivity_Option(k), -1);
        EXPECT_EQ(s.Layer_Leakance_Option(k), -1);
        EXPECT_EQ(s.Layer_Storage_Option(k), -1);
    }
    EXPECT_EQ(s.Layer_Type_Array(3), 5);
    EXPECT_FALSE(exists("model.l"));
}

TEST_F(LayerFile, DamagedFilesLeaveDefaultsOrEarlierValues) {
    auto& s = state();
    std::int16_t ok = 0;

    // The third block missing: flags 0 and options -1, types and thicknesses read.
    layer(1, 4, 4, 4, 4, 4, 4, 4);
    put("model.L", "1\r\n1\r\n3.5\r\n");
    Read_L_File(ok);
    EXPECT_EQ(s.Layer_Type_Array(0), 1);
    EXPECT_EQ(s.Layer_Real_Array(0), 3.5f);
    EXPECT_EQ(s.Layer_Interbed_Flag(0), 0);
    EXPECT_EQ(s.Layer_Storage_Option(0), -1);
    EXPECT_EQ(s.Layer_Density_Flag(0), 4);

    // Text after numbers, commas, and a type beyond 16 bits (passed over, the value taken).
    std::filesystem::remove(file("model.L"));
    put("model.l", "2,1abc,99999\n2.5x 1.5,-1 -1 0 0 -1 0 0\r\n0,0,0,0,0");
    Read_L_File(ok);
    EXPECT_EQ(s.Layer_Type_Array(0), 1);
    EXPECT_EQ(s.Layer_Type_Array(1), 0); // unchanged from the file before
    EXPECT_EQ(s.Layer_Real_Array(0), 2.5f);
    EXPECT_EQ(s.Layer_Real_Array(1), 1.5f);
    EXPECT_EQ(s.Layer_Interbed_Flag(0), -1);
    EXPECT_EQ(s.Layer_Density_Flag(0), -1);
    EXPECT_EQ(s.Layer_Storage_Option(1), 0);

    // A count above 1000 reads layers 1 to 1000 and passes over the rest.
    std::string big = "1200\r\n";
    for (int k = 1; k <= 1200; ++k)
        big += std::to_string(k % 2) + "\r\n";
    for (int k = 1; k <= 1200; ++k)
        big += std::to_string(k) + "\r\n";
    for (int k = 1; k <= 1200; ++k)
        big += "-1 0 0 0 -1 0 0\r\n";
    put("model.l", big);
    Read_L_File(ok);
    EXPECT_EQ(s.Layer_Type_Array(0), 1);
    EXPECT_EQ(s.Layer_Real_Array(0), 1.0f);
    EXPECT_EQ(s.Layer_Real_Array(999), 1000.0f);
    EXPECT_EQ(s.Layer_Leakance_Option(999), 0);

    // Fields without a number are passed over: the entries keep what they held.
    layer(1, 3, 3, 3, 3, 3, 3, 3);
    put("model.l", "1\r\nabc\r\nxyz\r\n");
    Read_L_File(ok);
    EXPECT_EQ(s.Layer_Type_Array(0), 3);
    EXPECT_EQ(s.Layer_Real_Array(0), 3.0f);

    // A negative count reads no layer; garbage changes nothing and raises nothing.
    layer(1, 3, 3, 3, 3, 3, 3, 3);
    put("model.l", "-5\r\n1\r\n2\r\n");
    Read_L_File(ok);
    EXPECT_EQ(s.Layer_Type_Array(0), 3);
    put("model.l", std::string("\x00\xff\x1a\x80\x90 garbage", 13));
    Read_L_File(ok);
    EXPECT_EQ(ok, -1);
    EXPECT_EQ(s.Layer_Type_Array(0), 3);
}

} // namespace
