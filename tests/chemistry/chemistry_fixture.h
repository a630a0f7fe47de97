#pragma once
// The chemistry database fixture with the main window's menu hooks answered, for the dialogs that
// refresh the menus after saving.

#include "chemdb/chemdb_fixture.h"
#include "core/services/hooks.h"

namespace qx::test {

struct ChemistryFixture : ChemdbFixture {
    void SetUp() override {
        ChemdbFixture::SetUp();
        hooks().set_menu_checked = [](const std::string&, bool) {};
        hooks().set_menu_enabled = [](const std::string&, bool) {};
        hooks().set_menu_visible = [](const std::string&, bool) {};
        hooks().set_menu_caption = [](const std::string&, const std::string&) {};
    }
    void TearDown() override {
        reset_hooks();
        ChemdbFixture::TearDown();
    }
};

} // namespace qx::test
