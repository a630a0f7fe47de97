#include "writer/face_sections.h"

#include "writer/boundary_sections.h"
#include "writer_fixture.h"

#include <limits>

using namespace qx;
using namespace qx::core;
using namespace qx::writer;

namespace {

struct FaceSections : test::WriterFixture {
    void SetUp() override {
        WriterFixture::SetUp();
        Boundary_Words() = {};
        IQRE_Mode() = "NIX";
    }
    template <class F> std::string written(F f) {
        TextOut o{std::filesystem::path(), TextOut::Mode::Output};
        f(o);
        return o.bytes();
    }
    // A dataset of the current grid from a value per cell (column i, row j, layer k).
    template <class F> void cells(const std::string& extension, F value) {
        const auto& h = state().Model_Header;
        std::vector<float> v;
        for (int k = 1; k <= h.NLAY; ++k)
            for (int j = 1; j <= h.NROW; ++j)
                for (int i = 1; i <= h.NCOL; ++i)
                    v.push_back(value(i, j, k));
        dataset(extension, v);
    }
};

TEST_F(FaceSections, TopAndBaseRechargeOfAHorizontalGrid) {
    grid(10, 20, 3);
    // Not defined: one closing zero run for both halves.
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRE", o); }), "# QRE\r\n400*0.\r\n");

    Data_Status(3, 15) = 2;
    cells(".qre", [](int, int, int k) { return k == 1 ? 0.001f : 0.0f; });
    EXPECT_EQ(written([](TextOut& o) { IQRE_Check(o); }), "RECH\r\n");
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRE", o); }), "# QRE\r\n200*0.001 200*0. \r\n");

    // Recharge only in the base layer: the top decides "NIX", a base word "FLO" carries it.
    cells(".qre", [](int, int, int k) { return k == 3 ? 0.002f : 0.0f; });
    EXPECT_EQ(written([](TextOut& o) { IQRE_Check(o); }), "NIX\r\n");
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRE", o); }), "# QRE\r\n400*0.\r\n");
    Boundary_Words().BASEF_Mode = "FLO";
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRE", o); }), "# QRE\r\n200*0. 200*0.002 \r\n");

    // A prescribed flow field writes zeros whatever the dataset holds; the word stays the dataset's.
    Data_Status(4, 2) = 1;
    cells(".qre", [](int, int, int) { return 0.001f; });
    EXPECT_EQ(written([](TextOut& o) { IQRE_Check(o); }), "RECH\r\n");
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRE", o); }), "# QRE\r\n400*0.\r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(FaceSections, ASingleLayerGivesItsRechargeToTheBase) {
    grid(2, 2, 1);
    Data_Status(3, 15) = 2;
    cells(".qre", [](int i, int, int) { return i == 1 ? 0.5f : 0.25f; });
    EXPECT_EQ(written([](TextOut& o) { IQRE_Check(o); }), "RECH\r\n");
    Boundary_Words().BASEF_Mode = "FLO";
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRE", o); }), "# QRE\r\n4*0. 0.5 0.25 0.5 0.25 \r\n");
    EXPECT_EQ(IQRE_Mode(), "NIX");
}

TEST_F(FaceSections, SideRechargeTraversalsAndEquality) {
    grid(2, 2, 2);
    Data_Status(5, 15) = Data_Status(4, 15) = 2;
    // Y_Z_Layer: column 1 then column NCOL, rows NROW down to 1, layers NLAY down to 1; values that
    // differ only beyond their text form join one run, written with the later cell's value.
    cells(".qrl", [](int i, int j, int k) { return k == 2 ? (i == 1 ? 1.0f : 1.0000001f) : float(j); });
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRELR", o); }), "# QRELR\r\n4*1. 2*2. 2*1. \r\n");
    // X_Z_Layer: row NROW then row 1, columns 1 to NCOL; a numeric test keeps them apart.
    cells(".qvh", [](int i, int j, int k) { return k == 1 && j == 1 && i == 2 ? 1.0000001f : 1.0f; });
    EXPECT_EQ(written([](TextOut& o) { Recharge("QREVH", o); }), "# QREVH\r\n7*1. 1. \r\n");
    // Without the dataset: the whole-array zero runs.
    Data_Status(5, 15) = Data_Status(4, 15) = 0;
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRELR", o); }), "# QRELR\r\n8*0.\r\n");
    EXPECT_EQ(written([](TextOut& o) { Recharge("QREVH", o); }), "# QREVH\r\n8*0.\r\n");

    // One column: both I faces are the same cells, written once per face.
    grid(1, 2, 1);
    Data_Status(5, 15) = 2;
    cells(".qrl", [](int, int j, int) { return float(j); });
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRELR", o); }), "# QRELR\r\n2*2. 2*1. \r\n");
}

TEST_F(FaceSections, VerticalSectionFaces) {
    grid(2, 3, 2);
    Data_Status(3, 15) = Data_Status(5, 15) = Data_Status(4, 15) = 2;
    // Row 1 is the top, row NROW the base; layers 1 to NLAY within each.
    cells(".qre", [](int i, int j, int k) { return float(10 * j + k) + (i == 2 ? 0.5f : 0.0f); });
    EXPECT_EQ(written([](TextOut& o) { IQRE_Check_Vertical(o); }), "RECH\r\n");
    EXPECT_EQ(written([](TextOut& o) { Recharge_Vertical("QRE", o); }),
              "# QRE\r\n11. 11.5 12. 12.5 31. 31.5 32. 32.5 \r\n");
    // Y_Z_Layer_vertical: from column NCOL of a layer to column 1 of the next the text decides.
    // Row 3, layer 2 differs from layer 1 only beyond its text; the step to row 2 is numeric again.
    cells(".qrl", [](int, int j, int k) { return j == 3 && k == 2 ? 1.0000001f : 1.0f; });
    EXPECT_EQ(written([](TextOut& o) { Recharge_Vertical("QRELR", o); }), "# QRELR\r\n4*1. 8*1. \r\n");
    // Within the pair of columns the test is numeric.
    cells(".qrl", [](int i, int j, int k) { return j == 3 && k == 1 && i == 1 ? 1.0000001f : 1.0f; });
    EXPECT_EQ(written([](TextOut& o) { Recharge_Vertical("QRELR", o); }), "# QRELR\r\n1. 11*1. \r\n");
    // X_Y_Layer_vertical: rows NROW down to 1, layer 1 then layer NLAY.
    cells(".qvh", [](int, int j, int k) { return float(j * 10 + k); });
    EXPECT_EQ(written([](TextOut& o) { Recharge_Vertical("QREVH", o); }),
              "# QREVH\r\n2*31. 2*32. 2*21. 2*22. 2*11. 2*12. \r\n");
    // One row: row 1's runs, then a zero half.
    grid(2, 1, 2);
    cells(".qre", [](int, int, int) { return 3.0f; });
    EXPECT_EQ(written([](TextOut& o) { Recharge_Vertical("QRE", o); }), "# QRE\r\n4*3. 4*0. \r\n");
    Data_Status(3, 15) = 0;
    EXPECT_EQ(written([](TextOut& o) { Recharge_Vertical("QRE", o); }), "# QRE\r\n8*0.\r\n");
}

TEST_F(FaceSections, HeatFlowFollowsTheHeatWords) {
    grid(10, 20, 2);
    cells(".qba", [](int, int, int k) { return k == 1 ? 0.06f : 0.08f; });
    EXPECT_EQ(written([](TextOut& o) { ConstHeatFlow("QTOP3D", o); }), "# QTOP3D\r\n200*0. \r\n");
    Boundary_Words().TOPT_Mode = "WSD";
    EXPECT_EQ(written([](TextOut& o) { ConstHeatFlow("QTOP3D", o); }), "# QTOP3D\r\n200*0.06 \r\n");
    EXPECT_EQ(written([](TextOut& o) { ConstHeatFlow("QBASAL3D", o); }), "# QBASAL3D\r\n200*0. \r\n");
    Boundary_Words().BASET_Mode = "WSD";
    EXPECT_EQ(written([](TextOut& o) { ConstHeatFlow("QBASAL3D", o); }), "# QBASAL3D\r\n200*0.08 \r\n");
    grid(10, 2, 20);
    cells(".qba", [](int, int j, int) { return j == 1 ? 0.06f : 0.08f; });
    EXPECT_EQ(written([](TextOut& o) { ConstHeatFlow_Vertical("QBASAL3D", o); }),
              "# QBASAL3D\r\n200*0.08 \r\n");
    Boundary_Words() = {};
    EXPECT_EQ(written([](TextOut& o) { ConstHeatFlow_Vertical("QTOP3D", o); }), "# QTOP3D\r\n200*0. \r\n");
}

TEST_F(FaceSections, AGridOfOneCell) {
    grid(1, 1, 1);
    Data_Status(5, 15) = Data_Status(3, 15) = 2;
    Boundary_Words().BASEF_Mode = "FLO";
    cells(".qrl", [](int, int, int) { return 0.5f; });
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRELR", o); }), "# QRELR\r\n2*0.5 \r\n\r\n");
    cells(".qrl", [](int, int, int) { return 3.0f; });
    EXPECT_EQ(written([](TextOut& o) { Recharge_Vertical("QRELR", o); }), "# QRELR\r\n2*3. \r\n\r\n");
    cells(".qre", [](int, int, int) { return 0.5f; });
    EXPECT_EQ(written([](TextOut& o) { IQRE_Check(o); }), "RECH\r\n");
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRE", o); }), "# QRE\r\n1*0. 0.5 \r\n");
}

TEST_F(FaceSections, AnUnreadableFileIsReportedAndWrittenAsZeros) {
    grid(2, 2, 2);
    Data_Status(3, 15) = 2;
    Boundary_Words().BASEF_Mode = "FLO";
    test::write_bytes(file(".qre"), std::string(4010, '\0'));
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRE", o); }), "# QRE\r\n4*0. 4*0. \r\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 18), "62 Tervan Recharge");
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(FaceSections, NonFiniteValuesAreReportedOnceAndWrittenAsZeros) {
    grid(2, 2, 2);
    Data_Status(3, 15) = 2;
    Boundary_Words().BASEF_Mode = "FLO";
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    cells(".qre", [&](int i, int j, int k) { return i == 2 && j == 1 ? (k == 1 ? -inf : nan) : 0.5f; });
    EXPECT_EQ(written([](TextOut& o) { Recharge("QRE", o); }), "# QRE\r\n4*0. 3*0.5 0. \r\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 17), "6 Tervan Recharge");
    EXPECT_NE(errors[0].find(".qre holds a value that is no finite number at cell (2, 1, 1)"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(state().Input_Error, -1);
}

} // namespace
