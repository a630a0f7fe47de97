/*
 * Tests how Update_Menus turns the state into ticks, enabled and visible flags and captions of
 * menu items. Hooks installed by the fixture record each call in a map keyed by item name, so no
 * real menu is needed. A test changes the state through refresh, which then runs Update_Menus, and
 * reads the map. Neither state nor map is reset between two refreshes of one test, so items a
 * refresh does not address keep their earlier values. A refresh also writes the model file, which
 * is why the fixture sets a path first.
 */
#include "common/test_support.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/profile.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace qx;
using namespace qx::core;

namespace {

// Looking up an unknown name creates an item with these defaults. A false for enabled or visible,
// or a true for checked, therefore proves that a hook was called.
struct Item {
    bool checked = false, enabled = true, visible = true;
    std::string caption;
};

struct UpdateMenusTest : ::testing::Test {
    qx::test::TempDir dir;
    std::map<std::string, Item> menu;

    void SetUp() override {
        reset_state();
        reset_hooks();
        // The hooks hold this, so TearDown has to drop them before the fixture is destroyed. They
        // go in ahead of the read, which can set menu items as well.
        hooks().set_menu_checked = [this](const std::string& n, bool on) { menu[n].checked = on; };
        hooks().set_menu_enabled = [this](const std::string& n, bool on) { menu[n].enabled = on; };
        hooks().set_menu_visible = [this](const std::string& n, bool on) { menu[n].visible = on; };
        hooks().set_menu_caption = [this](const std::string& n, const std::string& c) {
            menu[n].caption = c;
        };
        Set_Model_Paths((dir / "Model.qx1").string());
        std::int16_t success = 0, check = 0;
        // No file exists yet, so this fills the state with the defaults of a new model.
        Read_Model_File(success, check);
    }
    void TearDown() override {
        reset_hooks();
        reset_state();
    }
    // Runs the refresh after `setup` changed the state.
    void refresh(const std::function<void(State&)>& setup) {
        setup(state());
        Update_Menus();
    }
};

TEST_F(UpdateMenusTest, LayersRegimeAndGridItems) {
    refresh([](State& s) {
        s.Model_Header.NLAY = 1;
        s.Simulation_Mode = 1;
        Data_Status(1, 1) = 1;
        Data_Status(2, 5) = 1; // vertical sections
        Data_Status(3, 6) = 2;
    });
    // With a single layer the vertical conductivity and leakance items are disabled, whatever
    // their cells hold.
    EXPECT_FALSE(menu["Parameters_v_conductivity"].enabled);
    EXPECT_TRUE(menu["Parameters_v_conductivity"].checked); // the tick still follows its cell
    EXPECT_FALSE(menu["parameters_leakance"].enabled);
    EXPECT_FALSE(menu["Parameters_Specific_Yield"].enabled);
    EXPECT_FALSE(menu["g1"].visible);
    EXPECT_FALSE(menu["grid_top_of_layers"].visible);
    // A 1 in cell 2,5 switches to the captions for cross sections; the caption is set even though
    // the item itself is hidden.
    EXPECT_EQ(menu["grid_top_of_layers"].caption, "&Front of Vertical Cross Sections");
    EXPECT_EQ(menu["grid_layer_type"].caption, "&Cross Section Options...");
    EXPECT_TRUE(menu["grid_layer_type"].enabled);

    // This refresh builds on the first. Specific yield stays disabled because mode 1 disabled it
    // and mode 0 does not address it, and cell 3,6 still holds 2.
    refresh([](State& s) {
        s.Simulation_Mode = 0; // neither regime: the storage items keep their state
        Data_Status(1, 1) = 0;
        Data_Status(2, 5) = 3; // heat-exchanger grid
        Data_Status(2, 6) = 2;
    });
    EXPECT_FALSE(menu["Parameters_Specific_Yield"].enabled);
    EXPECT_TRUE(menu["grid_top_of_layers"].visible);
    EXPECT_TRUE(menu["grid_layer_type"].visible); // left as it was
    EXPECT_FALSE(menu["grid_layer_type"].enabled);
    EXPECT_TRUE(menu["grid_top_of_layers"].checked);
    EXPECT_TRUE(menu["grid_bottom_of_layers"].checked);
    EXPECT_TRUE(menu["mnuFluidFlowRefDens"].checked);
}

TEST_F(UpdateMenusTest, ProcessAndChemistryMenus) {
    // The model value decides between the two programs when reactions is 1: model 1 enables
    // mnuPhreeqc and model 0 enables mnuMirtal. With reactions 2 it is mnuMirtal for both models
    // shown. The surface item is on for 0/0 and 2/0 and off in the other rows.
    struct Case {
        std::int16_t reactions, model;
        bool chemistry, surface, mirtal, phreeqc;
    } cases[] = {
        {0, 0, false, true, false, false}, {1, 1, true, false, false, true}, {1, 0, true, false, true, false},
        {2, 5, true, false, true, false},  {2, 0, true, true, true, false},
    };
    for (const Case& c : cases) {
        // Emptying the map returns all items to enabled, so a false left by an earlier case cannot
        // stand in for a missing call.
        menu.clear();
        refresh([&](State&) {
            Data_Status(10, 8) = c.reactions;
            Data_Status(10, 13) = c.model;
        });
        EXPECT_EQ(menu["mnuChemistry"].enabled, c.chemistry) << c.reactions << "/" << c.model;
        EXPECT_EQ(menu["mnuChemistrySurface"].enabled, c.surface) << c.reactions << "/" << c.model;
        EXPECT_EQ(menu["mnuMirtal"].enabled, c.mirtal) << c.reactions << "/" << c.model;
        EXPECT_EQ(menu["mnuPhreeqc"].enabled, c.phreeqc) << c.reactions << "/" << c.model;
    }

    // The value is set beforehand because the 5 in cell 10,7 makes the refresh skip this item; it
    // must still be true afterwards.
    menu["mnuTransport"].enabled = true;
    refresh([](State&) {
        Data_Status(10, 5) = 0;
        Data_Status(10, 6) = 1;
        Data_Status(10, 7) = 5; // outside 0 and 1: left alone
        Data_Status(4, 2) = 1;
        Data_Status(4, 3) = 2;
    });
    EXPECT_FALSE(menu["menu_parameters"].enabled);
    EXPECT_FALSE(menu["mnuToolsPermeabilityEstimation"].enabled);
    EXPECT_TRUE(menu["mnuHeat"].enabled);
    EXPECT_FALSE(menu["mnuFluidFlowTemp"].visible);
    EXPECT_TRUE(menu["mnuTransport"].enabled);
    // Tick and enabled flag are independent: this item is disabled but still shows its tick.
    EXPECT_FALSE(menu["packages_wel1"].enabled);
    EXPECT_TRUE(menu["packages_wel1"].checked);
    EXPECT_TRUE(menu["mnuFluidFlowPrescribedFlow"].enabled);
}

TEST_F(UpdateMenusTest, EveryRefreshWritesTheModelFile) {
    refresh([](State&) { Data_Status(2, 2) = 2; });
    EXPECT_TRUE(menu["mnuTransportR"].checked);
    EXPECT_FALSE(menu["mnuTransportReinjectionConc"].enabled);
    // The key carries the indices of the cell, so cell 2,2 is stored as MENU_2_2. The test makes
    // no write call of its own, so the 2 can only come from the refresh.
    EXPECT_EQ(ProfileFile(state().Model_File).read_int("MENUSTATE", "MENU_2_2", 0), 2);
}

} // namespace
