// The import's two modal dialogs: Orientation and PropertyZones.

#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/qt/modal.h"
#include "platform/scripted_ui.h"
#include "results/import_state.h"
#include "results/qt/orientation.h"
#include "results/qt/property_zones.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace qx::test {
namespace {

using core::Data_Status;

// Puts the import dialogs under test by replacing the user: a test sets the model counts and the
// import flags, run() hands the dialog to a lambda that reads and clicks its widgets, and what the
// dialog stored is checked afterwards. State, hooks and import data are global, so they are reset
// before a test and hooks and state again after it. Help calls are collected in `help` instead of
// opening anything.
struct ImportDialogs : ::testing::Test {
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};
    std::vector<int> help;

    // The Call_Help recorder goes in last, so that none of the resets before it can drop it.
    void SetUp() override {
        core::reset_state();
        reset_hooks();
        results::New_Import();
        hooks().Call_Help = [this](int c) { help.push_back(c); };
    }
    // The help hook points at this fixture and the modal handler holds the last test's lambda, so
    // both have to be gone before the next test starts.
    void TearDown() override {
        set_modal_handler({});
        reset_hooks();
        core::reset_state();
    }
    // The header holds 16-bit counts, so arguments have to stay within 32767.
    static void counts(int c, int r, int l) {
        auto& h = core::state().Model_Header;
        h.NCOL = static_cast<std::int16_t>(c);
        h.NROW = static_cast<std::int16_t>(r);
        h.NLAY = static_cast<std::int16_t>(l);
    }
    // Finds a widget by type and object name together. A miss is recorded with the name but does
    // not stop the test, and the callers use the pointer at once, so the names here must follow
    // the dialog's object names.
    template <class T> static T* child(QDialog& d, const char* name) {
        T* w = d.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The order is columns, rows, layers, the same as the arguments of counts(), whichever
    // orientation is chosen.
    static QStringList boxes(QDialog& d) {
        return {child<QLineEdit>(d, "No_Cols")->text(), child<QLineEdit>(d, "No_Rows")->text(),
                child<QLineEdit>(d, "No_Layers")->text()};
    }
    // Shows the dialog through `show` with `act` as the user.
    static void run(void (*show)(), std::function<void(QDialog&)> act) {
        // The result is read after `act` has run, so it reflects how `act` closed the dialog. The
        // handler keeps its own copy of `act` and stays installed until the next run() or
        // TearDown.
        set_modal_handler([act](QDialog& d) {
            act(d);
            return d.result();
        });
        show();
    }
};

TEST_F(ImportDialogs, OrientationExchangesRowsAndLayersForCrossSections) {
    counts(50, 30, 10);
    // 0 stands for horizontal and 1 for vertical, so the 1 checked after OK must come from the
    // dialog.
    Data_Status(2, 5) = 0;
    run(results::Show_Orientation, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Choose Model Import Parameter");
        EXPECT_EQ(boxes(d), (QStringList{"50", "30", "10"}));
        EXPECT_TRUE(child<QRadioButton>(d, "Horizontal")->isChecked());
        EXPECT_EQ(child<QGroupBox>(d, "Frame3")->title(), "Layers");
        EXPECT_TRUE(child<QLineEdit>(d, "No_Rows")->isReadOnly());
        // The click exchanges the second and third box at once: 50, 30, 10 becomes 50, 10, 30. The
        // header takes the new counts with OK.
        child<QRadioButton>(d, "Vertical")->click();
        EXPECT_EQ(boxes(d), (QStringList{"50", "10", "30"}));
        EXPECT_EQ(child<QGroupBox>(d, "Frame3")->title(), "Cross Sections");
        child<QPushButton>(d, "OK")->click();
    });
    EXPECT_EQ(core::state().Model_Header.NROW, 10);
    EXPECT_EQ(core::state().Model_Header.NLAY, 30);
    EXPECT_EQ(Data_Status(2, 5), 1);

    // Vertical, then Horizontal: the counts as read and "Layers" again.
    counts(50, 30, 10);
    // Data_Status(2, 5) still holds 1 from the first showing, so the 0 expected below proves that
    // the horizontal choice is written too and not just left as it was.
    run(results::Show_Orientation, [](QDialog& d) {
        child<QRadioButton>(d, "Vertical")->click();
        child<QRadioButton>(d, "Horizontal")->click();
        EXPECT_EQ(boxes(d), (QStringList{"50", "30", "10"}));
        EXPECT_EQ(child<QGroupBox>(d, "Frame3")->title(), "Layers");
        child<QPushButton>(d, "Help")->click();
        child<QPushButton>(d, "OK")->click();
    });
    EXPECT_EQ(core::state().Model_Header.NROW, 30);
    EXPECT_EQ(core::state().Model_Header.NLAY, 10);
    EXPECT_EQ(Data_Status(2, 5), 0);
    // One Help click over both showings gives exactly one entry.
    EXPECT_EQ(help, std::vector<int>{92});
}

// After the exchange the row count becomes the number of cross sections, so 80 and 81 rows lie on
// either side of the limit.
TEST_F(ImportDialogs, OrientationAllowsAtMost80CrossSections) {
    for (int rows : {80, 81}) {
        ui.calls.clear();
        counts(5, rows, 3);
        // The round with 80 rows leaves a 1 here; without the reset the refused round could not
        // show that nothing was stored.
        Data_Status(2, 5) = 0;
        run(results::Show_Orientation, [](QDialog& d) {
            child<QRadioButton>(d, "Vertical")->click();
            child<QPushButton>(d, "OK")->click();
        });
        const auto messages = ui.of_kind("message");
        if (rows == 80) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(Data_Status(2, 5), 1);
            EXPECT_EQ(core::state().Model_Header.NLAY, 80);
        } else {
            // Stops here when there is no message, because the lines below index the first one.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Not more than 80 layers or cross sections possible in QX!");
            EXPECT_EQ(messages[0].title, "Import Model");
            EXPECT_EQ(messages[0].icon, MsgIcon::Information);
            EXPECT_EQ(Data_Status(2, 5), 0);
            // A refused OK leaves the header as it was before the exchange: 81 rows and 3 layers.
            EXPECT_EQ(core::state().Model_Header.NROW, 81);
            EXPECT_EQ(core::state().Model_Header.NLAY, 3);
        }
    }
}

// The click on Vertical changes just the boxes on screen; closing with reject() must leave both
// the header and the orientation cell alone.
TEST_F(ImportDialogs, OrientationClosedByItsTitleBarStoresNothing) {
    counts(4, 6, 2);
    Data_Status(2, 5) = 0;
    run(results::Show_Orientation, [](QDialog& d) {
        child<QRadioButton>(d, "Vertical")->click();
        d.reject();
    });
    EXPECT_EQ(core::state().Model_Header.NROW, 6);
    EXPECT_EQ(Data_Status(2, 5), 0);
}

TEST_F(ImportDialogs, PropertyZonesOffersTheBlocksTheFileHolds) {
    // The five flags are -1 for a block found in the file and 0 for one that is not. `choose` is
    // the number of the option button to click, and -1 keeps the preselected one.
    struct Case {
        std::int16_t por, perm, rhocm, wlfmo, wlfm0;
        int choose;
        const char* key;
    };
    // The last two rows share button 4: with WLFM0 alone the key is "# WLFM0", with both blocks
    // found "# WLFMO" wins.
    const Case cases[] = {
        {-1, -1, 0, 0, 0, -1, "# NONE"}, {-1, -1, 0, 0, 0, 1, "# POR"},  {-1, -1, 0, 0, 0, 2, "# PERM"},
        {0, 0, -1, 0, 0, 3, "# RHOCM"},  {0, 0, 0, 0, -1, 4, "# WLFM0"}, {0, 0, 0, -1, -1, 4, "# WLFMO"},
    };
    for (const Case& c : cases) {
        // Starts the import data afresh, so a key chosen in the previous round cannot pass for
        // this round's.
        results::New_Import();
        auto& st = results::Import();
        st.Found_POR = c.por;
        st.Found_PERM = c.perm;
        st.Found_RHOCM = c.rhocm;
        st.Found_WLFMO = c.wlfmo;
        st.Found_WLFM0 = c.wlfm0;
        // The lambda may refer to the loop's `c` because the dialog is shown and closed before
        // run() returns.
        run(results::Show_PropertyZones, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Define Property Zones");
            auto* none = child<QRadioButton>(d, "optDataBlock_0");
            EXPECT_TRUE(none->isEnabled());
            EXPECT_TRUE(none->isChecked());
            EXPECT_EQ(child<QRadioButton>(d, "optDataBlock_1")->isEnabled(), c.por != 0);
            EXPECT_EQ(child<QRadioButton>(d, "optDataBlock_2")->isEnabled(), c.perm != 0);
            EXPECT_EQ(child<QRadioButton>(d, "optDataBlock_3")->isEnabled(), c.rhocm != 0);
            EXPECT_EQ(child<QRadioButton>(d, "optDataBlock_4")->isEnabled(), c.wlfmo != 0 || c.wlfm0 != 0);
            if (c.choose >= 0)
                child<QRadioButton>(d, ("optDataBlock_" + std::to_string(c.choose)).c_str())->click();
            child<QPushButton>(d, "cmdOK")->click();
        });
        EXPECT_EQ(results::Import().Zone_Block_Key, c.key);
    }
    // Help leads to the same number, 92, as in the orientation dialog.
    run(results::Show_PropertyZones, [](QDialog& d) {
        child<QPushButton>(d, "cmdHelp")->click();
        d.reject();
    });
    EXPECT_EQ(help, std::vector<int>{92});
}

} // namespace
} // namespace qx::test
