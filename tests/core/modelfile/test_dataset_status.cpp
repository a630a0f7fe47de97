/*
 * Checks what saving a dataset does to the model's status table and to the flags of the MODFLOW
 * and MT3DMS input files. Each test puts an editor and a dataset number into the shared state,
 * calls Select_Parameter_Files and looks at the entries and flags it left. For the zone map the
 * call also builds permeability and porosity arrays from the zone values. State and hooks are
 * global, so they are reset before and after each test.
 */
#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/dataset_status.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <utility>

using namespace qx;
using namespace qx::core;

namespace {

struct DatasetStatusTest : ::testing::Test {
    qx::test::TempDir dir;
    // Variables and not literals, because save takes its flag by non-const reference.
    std::int16_t yes = -1, no = 0;

    void SetUp() override {
        reset_state();
        reset_hooks();
        // Menu updates are replaced by functions that do nothing, since no menu exists here. This
        // has to follow reset_hooks, which would otherwise undo it.
        auto ignore = [](const std::string&, bool) {};
        hooks().set_menu_checked = ignore;
        hooks().set_menu_enabled = ignore;
        hooks().set_menu_visible = ignore;
        hooks().set_menu_caption = [](const std::string&, const std::string&) {};
        Set_Model_Paths((dir / "Model.qx1").string());
        std::int16_t success = 0, check = 0;
        Read_Model_File(success, check);
    }
    // A one-cell model of zone 1 with its porosity and permeability in the property-zone file.
    void zone_model() {
        // The zone file supplies the values and the map says which zone a cell belongs to; both
        // must be there before arrays can be built from them.
        Init_File_Extensions();
        state().Max_Zones = 15;
        auto& h = state().Model_Header;
        h.NCOL = h.NROW = h.NLAY = 1;
        Mco_File f = Fresh_Mco_File(15);
        f.line(2) = Mco_Zone_Line(2, "Por", {"0.25"});
        f.line(3) = Mco_Zone_Line(3, "Perm", {"1E-12"});
        Write_Mco_File(Companion_File(".mco"), f);
        VbArray<float, 3> v({0, 1}, {0, 1}, {1, 1});
        v(1, 1, 1) = 1;
        std::int16_t ok = 0;
        Copy_Array_Data(Dataset_Zone_Map, 1, 1, 1, v, ok, 0);
    }
    // The arrays built from the zones since the last call (".per", ".por"), removing them.
    std::vector<std::string> built_from_zones() {
        std::vector<std::string> built;
        // The order of this list is the order of the result, so expected lists name ".per" before
        // ".por". Removing each file lets the next case start without arrays.
        for (auto [dataset, ext] : {std::pair{Dataset_Permeability, ".per"}, std::pair{Dataset_Porosity, ".por"}})
            if (const auto f = existing_dataset_file(dataset)) {
                built.push_back(ext);
                std::filesystem::remove(*f);
            }
        return built;
    }
    void TearDown() override {
        reset_hooks();
        reset_state();
    }
    // The editor and dataset must be in the state before the call, as they are not passed to it.
    void save(int editor, int dataset, std::int16_t& flag) {
        state().Editor_State = static_cast<std::int16_t>(editor);
        state().Edit_Dataset = static_cast<std::int16_t>(dataset);
        Select_Parameter_Files(flag);
    }
};

TEST_F(DatasetStatusTest, MeshEditorAndZoneMap) {
    state().MODFLOW_ASCII_FLAGS_BAS1 = 1;
    save(0, 1403, no); // the dataset number does not matter for the mesh editor
    EXPECT_EQ(Data_Status(2, 3), 2);
    EXPECT_EQ(Data_Status(2, 4), 2);
    EXPECT_EQ(state().MODFLOW_ASCII_FLAGS_BAS1, 0);
    EXPECT_EQ(Data_Status(3, 12), 0);

    // A status of 2 for permeability or porosity keeps the zone map from building that array. With
    // perm 2 and por 0 only ".por" is written; with both at 2 nothing is.
    struct Case {
        std::int16_t perm, por;
        std::vector<std::string> written;
    } cases[] = {{0, 0, {".per", ".por"}}, {2, 0, {".por"}}, {0, 2, {".per"}}, {2, 2, {}}};
    zone_model();
    for (const Case& c : cases) {
        Data_Status(3, 2) = c.perm;
        Data_Status(3, 3) = c.por;
        save(2, 1403, no);
        EXPECT_EQ(Data_Status(3, 12), 2);
        EXPECT_EQ(built_from_zones(), c.written);
    }
}

TEST_F(DatasetStatusTest, ExclusiveFormsAndFirstDefinitionFlags) {
    // Two forms of the same data exclude each other: after 1441 and then 1406 one entry is 2 and
    // the other 0. Saving 1420 is checked for the same pattern on another pair.
    save(1, 1441, no);
    save(1, 1406, no);
    EXPECT_EQ(Data_Status(3, 14), 2);
    EXPECT_EQ(Data_Status(4, 14), 0);
    save(1, 1420, no);
    EXPECT_EQ(Data_Status(11, 11), 2);
    EXPECT_EQ(Data_Status(10, 11), 0);

    auto& s = state();
    s.MODFLOW_ASCII_FLAGS_BAS1 = s.MODFLOW_ASCII_FLAGS_WEL1 = s.MT3DMS_ASCII_FLAGS_MTMSSSM1 = 1;
    save(1, 11, no);
    EXPECT_EQ(s.MODFLOW_ASCII_FLAGS_BAS1, 0);
    // All three flags are raised again, so the second save shows its own effect: the BAS1 flag is
    // cleared by the first definition only and now stays 1.
    s.MODFLOW_ASCII_FLAGS_BAS1 = s.MODFLOW_ASCII_FLAGS_WEL1 = s.MT3DMS_ASCII_FLAGS_MTMSSSM1 = 1;
    save(1, 11, no); // the second time only the flags cleared every time
    EXPECT_EQ(s.MODFLOW_ASCII_FLAGS_BAS1, 1);
    EXPECT_EQ(s.MODFLOW_ASCII_FLAGS_WEL1, 0);
    EXPECT_EQ(s.MT3DMS_ASCII_FLAGS_MTMSSSM1, 0);

    // Dataset 91 is saved with 405 in Parameter_Array_No(2). One save changes several entries: two
    // become 2, another becomes 1, and the MTMSRCT2 flag is cleared.
    s.Parameter_Array_No(2) = 405;
    s.MT3DMS_ASCII_FLAGS_MTMSRCT2 = 1;
    save(1, 91, no);
    EXPECT_EQ(Data_Status(13, 15), 2);
    EXPECT_EQ(Data_Status(13, 14), 1);
    EXPECT_EQ(Data_Status(15, 13), 2);
    EXPECT_EQ(s.MT3DMS_ASCII_FLAGS_MTMSRCT2, 0);
}

// Neither dataset 1500 nor editor -1 has an entry to mark, so the status table must stay equal to
// the copy taken first, yet the model file is still written.
TEST_F(DatasetStatusTest, NothingToMarkStillRefreshesAndSaves) {
    auto before = state().Model_Header.Data_Status;
    save(1, 1500, yes);
    save(-1, 5, yes);
    EXPECT_EQ(state().Model_Header.Data_Status, before);
    EXPECT_TRUE(std::filesystem::exists(state().Model_File));
    // A changed layer text alone is enough for Get_State_Flag to return -1.
    state().Layer_Text_Changed = -1;
    EXPECT_EQ(Get_State_Flag(), -1);
}

} // namespace
