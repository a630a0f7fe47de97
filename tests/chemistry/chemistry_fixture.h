#pragma once
// The chemistry database fixture with the main window's menu hooks answered, for the dialogs that
// refresh the menus after saving.

#include "chemdb/chemdb_fixture.h"
#include "common/menu_hooks.h"
#include "core/services/hooks.h"

namespace qx::test {

struct ChemistryFixture : ChemdbFixture {
    void SetUp() override {
        ChemdbFixture::SetUp();
        ignore_menu_updates();
    }
    void TearDown() override {
        reset_hooks();
        ChemdbFixture::TearDown();
    }
};

} // namespace qx::test
