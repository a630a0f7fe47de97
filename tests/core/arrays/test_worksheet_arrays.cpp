#include "core/arrays/dataset_fixture.h"

#include "common/boundary_summary.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/worksheet_arrays.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"

#include <filesystem>

#include <set>
#include <vector>

namespace {

using namespace qx::core;
using qx::VbArray;

class WorksheetArrays : public qx::test::DatasetFixture {
protected:
    void SetUp() override {
        DatasetFixture::SetUp();
        qx::hooks().menu_checked = [this](const std::string& item) { return ticked.count(item) > 0; };
        state().Current_Layer = 2;
    }

    // Stores layer k of `period` of dataset n with value base + cell index.
    static void store(std::int16_t n, std::int16_t period, std::int16_t k, float base) {
        VbArray<float, 3> a({0, 3}, {0, 2}, {1, 1});
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 3; ++i)
                a(i, j, 1) = base + static_cast<float>((j - 1) * 3 + i);
        std::int16_t ok = 0;
        Copy_Array_Data(n, 1, period, k, a, ok, 0);
    }

    static float display(const VbArray<float, 2>& a, int i, int j) { return a(i, j); }

    std::set<std::string> ticked;
};

TEST_F(WorksheetArrays, BoundaryCodesOfTheShownLayer) {
    auto& s = state();
    store(5, 1, 2, 100.0f);
    store(40, 1, 2, 200.0f);
    store(1405, 1, 2, 300.0f);
    s.Model_Header.Data_Status(10, 5) = 1;
    s.Model_Header.Data_Status(10, 6) = 0; // heat not simulated
    s.Model_Header.Data_Status(10, 7) = 1;
    ticked = {"grid_ibound", "mnuHeatBoundary"};
    s.Edit_Dataset = 40; // transport is edited although its menu item has no tick
    s.Layer_Data.redim({0, 3}, {0, 2}, {1, 1});

    Load_Display_Arrays();
    // The row summaries follow the loaded codes (1.0 where nothing is loaded).
    EXPECT_TRUE(qx::test::summary_right(s.Display_Array_1));
    EXPECT_TRUE(qx::test::summary_right(s.Display_Array_2));
    EXPECT_TRUE(qx::test::summary_right(s.Display_Array_3));
    EXPECT_EQ(s.Display_Array_1.count(BoundaryCodes::Kind::Zero, 1), 2); // the two border cells
    EXPECT_EQ(s.Display_Array_1.lbound(1), 0);
    EXPECT_EQ(s.Display_Array_1.ubound(1), 4);
    EXPECT_EQ(s.Display_Array_1.ubound(2), 3);
    EXPECT_EQ(display(s.Display_Array_1, 2, 1), 102.0f);
    EXPECT_EQ(display(s.Display_Array_1, 0, 0), 0.0f);
    EXPECT_EQ(display(s.Display_Array_1, 4, 3), 0.0f);
    EXPECT_EQ(display(s.Display_Array_3, 3, 2), 206.0f);
    EXPECT_EQ(display(s.Display_Array_2, 3, 2), 1.0f);
    EXPECT_EQ(s.Layer_Data(3, 2, 1), 206.0f);

    // A dataset without values for period 1 (period entry 0) shows the default 1.0.
    std::string b = bytes("model.ibd");
    put_i16(b, 0, 0);
    qx::test::write_bytes(file("model.ibd"), b);
    s.Edit_Dataset = 0;
    Load_Display_Arrays();
    EXPECT_EQ(display(s.Display_Array_1, 1, 1), 1.0f);
    EXPECT_EQ(s.Layer_Data(3, 2, 1), 206.0f);

    // Flow not simulated: 1.0 although the file has values.
    store(5, 1, 2, 100.0f);
    Load_Display_Arrays();
    EXPECT_EQ(display(s.Display_Array_1, 1, 1), 101.0f);
    s.Model_Header.Data_Status(10, 5) = 0;
    Load_Display_Arrays();
    EXPECT_EQ(display(s.Display_Array_1, 1, 1), 1.0f);

    // A menu that cannot be asked is passed over like every other failing step: no tick.
    s.Model_Header.Data_Status(10, 5) = 1;
    qx::hooks().menu_checked.reset();
    EXPECT_NO_THROW(Load_Display_Arrays());
    EXPECT_EQ(display(s.Display_Array_1, 1, 1), 1.0f);
}

TEST_F(WorksheetArrays, CopyEveryDatasetAndItsZonesToAnotherPeriod) {
    auto& s = state();
    s.First_Parameter_Index = 1;
    s.Last_Parameter_Index = 2;
    s.Parameter_Array_No(1) = 11;
    s.Parameter_Array_No(2) = 299;
    store(11, 1, 1, 10.0f);
    store(11, 1, 2, 20.0f);
    store(299, 1, 2, 40.0f);
    // The working zone file holds one zone in each layer of period 1, its value the layer number.
    s.Zone_Block_Size = 20 * 390 + 20;
    s.Edit_Integer_Values = -1;
    Create_Zone_File(1503);
    std::filesystem::copy_file(file("model.mdz"), file("model.{Z}"));
    bool found_zones = false;
    auto zone_value = [&](std::int16_t p, std::int16_t k) {
        bool found = false;
        Load_Zones(p, k, 0, found, true);
        return found && s.Zone_Count == 1 ? s.Zone_Table(1).Values(1) : -1.0f;
    };
    for (std::int16_t k = 1; k <= 2; ++k) {
        Clear_Zones();
        s.Zone_Count = 1;
        Zone_Record& z = s.Zone_Table(1);
        z.Node_Count = 3;
        z.Values(1) = k;
        z.Node_X(2) = z.Node_Y(3) = 10;
        Save_Zones(1, k, 0);
    }

    Copy_Layer_Arrays(1, 4);
    float v = 0;
    std::int16_t ok = 0;
    struct Case {
        std::int16_t n, layer;
        float value;
    };
    for (const Case& c : {Case{11, 1, 16.0f}, Case{11, 2, 26.0f}, Case{299, 1, 0.0f}, Case{299, 2, 46.0f}}) {
        Read_Array_Header(c.n, 4, 3, 2, c.layer, v, -1.0f, ok);
        EXPECT_EQ(v, c.value) << c.n << " layer " << c.layer;
    }
    EXPECT_EQ(zone_value(4, 1), 1.0f);
    EXPECT_EQ(zone_value(4, 2), 2.0f);

    // A single-layer parameter copies layer 1 only; a period without values writes zeros.
    s.Last_Parameter_Index = 1;
    s.Parameter_Array_No(1) = 23;
    Load_Zones(1, 2, 0, found_zones, true);
    Save_Zones(3, 2, 0); // a zone in layer 2 of period 3 only
    Copy_Layer_Arrays(3, 5);
    EXPECT_EQ(bytes("model.rch").size(), 4000u + 2u * 24u);
    Read_Array_Header(23, 5, 1, 1, 1, v, -1.0f, ok);
    EXPECT_EQ(v, 0.0f);
    // Layer 1 of period 3 (no zones) is saved as period 5's; layer 2 is not copied.
    Load_Zones(5, 1, 0, found_zones, true);
    EXPECT_TRUE(found_zones);
    EXPECT_EQ(s.Zone_Count, 0);
    Load_Zones(5, 2, 0, found_zones, true);
    EXPECT_EQ(s.Zone_Count, 0);
}

} // namespace
