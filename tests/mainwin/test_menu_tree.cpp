/*
 * Holds the main window's menus to what the rest of the program and the README expect of them.
 * Items are found by control name, which is also the object name of their QAction, so the names
 * must resolve and be unique before the other checks mean much. The tests then compare captions
 * and starting states, trigger items directly or by shortcut, and change the main mode to see when
 * a shortcut gets through. The last one walks the live menus along the paths written in the
 * README, which ties the documentation to the captions.
 */
#include "main_window_fixture.h"
#include "mainwin/menu_table.h"

#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <set>

namespace {

using qx::test::MainWindowTest;
using MenuTree = MainWindowTest;

// Every control name that the core's menu refresh, the model-file reader, start-up, the recent
// files, the modes, the toolbar and the option commands address.
const char* const kAddressed[] = {"grid_mesh_size",
                                  "grid_layer_type",
                                  "g1",
                                  "grid_top_of_layers",
                                  "grid_bottom_of_layers",
                                  "mnuChemistryMineral",
                                  "mnuTypeSettings",
                                  "mnuTypeCoupling",
                                  "mnuTypeInfo",
                                  "parameters_time",
                                  "mnuBiCGStab",
                                  "mnuTimeExplicitImplicit",
                                  "mnuTimePLU",
                                  "Parameters_Starting_heads",
                                  "grid_ibound",
                                  "mnuFluidFlowRefDens",
                                  "mnuFluidFlowTemp",
                                  "parameters_h_conductivity",
                                  "Parameters_v_conductivity",
                                  "Parameters_Specific_Storage",
                                  "parameters_transmissivity",
                                  "parameters_leakance",
                                  "Parameters_Storage_Coefficient",
                                  "Parameters_Specific_Yield",
                                  "mnuPermPorGS",
                                  "Parameters_effective_porosity",
                                  "mnuParametersPermeability",
                                  "mnuFluidFlowPrescribedFlow",
                                  "mnuFluidFlowRecharge",
                                  "mnuFluidFlowRechargeTB",
                                  "mnuFluidFlowRechargeVH",
                                  "mnuFluidFlowRechargeLR",
                                  "packages_wel1",
                                  "mnuHeatTemperature",
                                  "mnuHeatBoundary",
                                  "mnuHeatMatrix",
                                  "mnuHeatHPF",
                                  "mnuHeatPermafrost",
                                  "mnuHeatPermafrostIce",
                                  "mnuHeatPermafrostSolidus",
                                  "mnuHeatPermafrostLiquidus",
                                  "mnuHeatBasal",
                                  "mnuHeatWell",
                                  "mnuTransportTracer",
                                  "mnuInitTracer",
                                  "mnuInitTracerIndividual",
                                  "grid_icbund",
                                  "mnuTransportMatrix",
                                  "mnuTransportBox",
                                  "mnuTransportWell",
                                  "mnuTransportReinjectionConc",
                                  "mnuTransportR",
                                  "mnuChemistrySurface",
                                  "mnuChemistryMatrix",
                                  "mnuChemistryMatrixIndividual",
                                  "mnuChemistryFluid",
                                  "mnuChemistryFluidsDistribution",
                                  "mnuChemistryReaction",
                                  "mnuMirtal",
                                  "mnuPhreeqc",
                                  "mnuToolsPermeabilityEstimation",
                                  "menu_parameters",
                                  "mnuHeat",
                                  "mnuTransport",
                                  "mnuChemistry",
                                  "options_display_mode_local",
                                  "options_display_mode_global",
                                  "options_input_method_zones",
                                  "options_input_method_CBC",
                                  "options_display_mode",
                                  "options_input_method",
                                  "mnuTervanSuite",
                                  "mnuToolsConvertFormula",
                                  "mnuExportZones",
                                  "mnuToolsArea",
                                  "RecentUsed_0",
                                  "RecentUsed_1",
                                  "RecentUsed_2",
                                  "RecentUsed_3",
                                  "RSS",
                                  "file_new_model",
                                  "file_open_model",
                                  "file_save_plot_as",
                                  "file_print_plot",
                                  "file_animation",
                                  "file_exit",
                                  "File_Leave_Editor",
                                  "value_matrix_browse",
                                  "value_matrix_reset",
                                  "value_zones",
                                  "value_trace",
                                  "Values_Results_Extractor",
                                  "value_points",
                                  "menu_grid",
                                  "mnuType",
                                  "mnuTime",
                                  "menu_models",
                                  "menu_tools",
                                  "menu_value",
                                  "menu_options",
                                  "mnuTervanRun",
                                  "help_about"};

TEST_F(MenuTree, EveryAddressedNameResolvesToItsItem) {
    for (const char* name : kAddressed) {
        // Stops at the first missing name, because item() below throws for a name it does not
        // know.
        ASSERT_TRUE(w().has_item(name)) << name;
        QAction* a = w().findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(w().item(name)->objectName(), QString(name));
    }
    // An unknown name raises an error both in the window and through the hook that the core uses,
    // so a misspelt name cannot pass unnoticed as a call without effect.
    EXPECT_THROW(w().item("mnuNoSuchItem"), qx::RuntimeError);
    EXPECT_THROW(qx::hooks().set_menu_checked("mnuNoSuchItem", true), qx::RuntimeError);
}

TEST_F(MenuTree, ThirteenMenusInOrder) {
    const QList<QAction*> bar = w().menuBar()->actions();
    const char* captions[] = {"&File",     "&Grid",   "T&ype",  "T&ime",  "F&low",    "H&eat", "Tr&ansport",
                              "&Reaction", "&Models", "&Tools", "&Value", "&Options", "&Help"};
    // Must hold before the loop, which indexes the bar by position.
    ASSERT_EQ(bar.size(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(bar[i]->text(), QString(captions[i])) << i;
}

TEST_F(MenuTree, DesignStatesThatAreEasyToGetWrong) {
    struct Case {
        const char* name;
        const char* caption;
        bool visible, ticked;
        const char* shortcut;
        int help;
    };
    // Captions are compared exactly, so the trailing blank in some of them and the three dots are
    // part of what is expected.
    const Case cases[] = {
        {"options_display_mode_global", "&Real-World ", true, false, "", 0},
        {"mnuInitTracer", "&Constant Concentration ", true, false, "", 0},
        {"mnuChemistryMatrixIndividual", "&Set Rock Compostion individually...", true, false, "", 0},
        {"options_display_mode_local", "&Local", true, true, "", 0},
        {"options_input_method_CBC", "&Cell-By-Cell", true, true, "", 0},
        {"mnuOuterIteration", "&Non-Linear Iteration...", true, true, "", 0},
        {"file_animation", "&Animation...", false, false, "", 0},
        {"RecentUsed_2", "Recent", false, false, "", 0},
        {"RSS", "", false, false, "", 0},
        {"g1", "", false, false, "", 0},
        {"mnuFluidFlowTemp", "Fixed &Temperature Field", false, false, "", 0},
        {"value_points", "&Points", false, false, "", 0},
        {"mnuToolsHistogram", "&Histogram", false, false, "", 0},
        {"value_matrix_browse", "&Array...", true, false, "Ctrl+B", 0},
        {"value_points_delete_all", "&Delete All", true, false, "Ctrl+D", 0},
        {"value_trace", "&Search And Modify...", true, false, "Ctrl+S", 0},
        {"options_environment", "&Environment...", true, false, "Ctrl+E", 0},
        {"help_contents", "&Contents", true, false, "F1", 0},
        {"grid_layer_type", "&Layer Type...", true, false, "", 17},
        {"grid_icbund", "Transport &Boundaries", true, false, "", 18},
        {"menu_tools", "&Tools", true, false, "", 88},
        {"help_about", "&About Quorvex...", true, false, "", 0},
    };
    for (const Case& c : cases) {
        QAction* a = item(c.name);
        EXPECT_EQ(a->text(), QString(c.caption)) << c.name;
        EXPECT_EQ(a->isVisible(), c.visible) << c.name;
        // The tick is read twice, from the window and from the action itself, so the two cannot
        // drift apart.
        EXPECT_EQ(w().ticked(c.name), c.ticked) << c.name;
        EXPECT_EQ(a->isChecked(), c.ticked) << c.name;
        // An empty string makes an empty key sequence, which equals that of an action without a
        // shortcut.
        EXPECT_EQ(a->shortcut(), QKeySequence(c.shortcut)) << c.name;
        // A property that was never set reads as 0, so a 0 in the table also covers items without
        // a help number.
        EXPECT_EQ(a->property("HelpContextID").toInt(), c.help) << c.name;
        // Mode 1 of the load disables Animation; every other item starts enabled.
        EXPECT_EQ(w().enabled(c.name), std::string(c.name) != "file_animation") << c.name;
    }
    // Submenus: level-2 items sit in the submenu of the item above them.
    EXPECT_EQ(item("mnuSolver")->menu(), item("mnuTimePLU")->parent());
    // An action's parent is the menu it was created in, so this finds the submenu even though the
    // histogram item itself starts hidden.
    EXPECT_EQ(item("mnuToolsResults")->menu(), item("mnuToolsHistogram")->parent());
}

TEST_F(MenuTree, AClickRunsTheItemsProcedureAndLeavesItsTick) {
    int runs = 0;
    w().set_click("mnuOuterIteration", [&] { ++runs; });
    item("mnuOuterIteration")->trigger();
    EXPECT_EQ(runs, 1);
    // The item starts ticked, and a checkable QAction flips its own tick when triggered. Finding
    // it still ticked shows that the window leaves the tick to the item's procedure.
    EXPECT_TRUE(item("mnuOuterIteration")->isChecked());
    item("file_animation")->setVisible(true);
    item("file_animation")->trigger(); // no command: nothing happens
    EXPECT_TRUE(ui_.calls.empty());
}

TEST_F(MenuTree, TheTableHoldsEachNameOnce) {
    std::set<std::string> names;
    for (const auto& e : qx::mainwin::Menu_Tree())
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
}

} // namespace

namespace {

TEST_F(MenuTree, ShortcutsWorkOnlyWhileTheirItemCanBeChosen) {
    int browse = 0;
    w().set_click("value_matrix_browse", [&] { ++browse; });
    w().show();
    w().activateWindow();
    // Shortcuts are matched only in the active window. Without this wait the first count of 0
    // below could come from a missing focus and not from the hidden menu.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    QTest::keyClick(&w(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(browse, 0) << "the Value menu is hidden in mode 1";

    qx::core::state().Model_Header.NCOL = qx::core::state().Model_Header.NROW = 2;
    qx::core::state().Data_Layer_Count = 1;
    // The same key now reaches the item, which shows that the earlier 0 was due to the mode and
    // not to a shortcut that never works.
    w().Set_Main_Mode(3);
    QTest::keyClick(&w(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(browse, 1);
    w().Set_Main_Mode(2); // disabled in mesh-size editing
    QTest::keyClick(&w(), Qt::Key_B, Qt::ControlModifier);
    // The counter is never reset, so a count still at 1 means that this last key press was
    // ignored.
    EXPECT_EQ(browse, 1);
}

} // namespace

namespace {

// A caption as the README writes it: without its access key, trailing dots and blanks.
QString plain_caption(QString text) {
    // For example, "&Search And Modify..." becomes "Search And Modify" and "&Real-World " becomes
    // "Real-World".
    text.remove(QLatin1Char('&'));
    // Trimmed before the dots are removed, since a blank after them would hide them from
    // endsWith(); the second trim takes away a blank that stood in front of them.
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

// The README's prose (code blocks left out) with every run of white space one blank, so that a
// path broken over two lines reads as one.
QString readme_prose() {
    // QX_TEST_DATA has to expand to a string literal, because it is joined to the rest of the path
    // at compile time.
    QFile file(QStringLiteral(QX_TEST_DATA "/../../README.md"));
    // ASSERT_TRUE cannot be used in a function that returns a value. If the file does not open,
    // the prose comes out empty and the caller's count of paths fails as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList prose;
    bool code = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Any line that starts with a fence, indented or with a language name after it, switches
        // between prose and code and is itself dropped.
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            code = !code;
            continue;
        }
        if (!code) prose << line;
    }
    // A path broken as "Options >" and "  Maps" comes out as "Options > Maps", with the single
    // blanks that the search for the arrow relies on.
    return prose.join(QLatin1Char(' ')).simplified();
}

// Every "A > B" path of the README starts at a menu of the menu bar (the word before the first
// ">") and goes on through the items of that menu and their submenus, each step naming an item
// whole; the text after the last item is the sentence's own.
TEST_F(MenuTree, EveryMenuPathOfTheReadmeNamesAnItem) {
    const QString text = readme_prose();
    const QString arrow = QStringLiteral(" > ");
    int paths = 0;
    qsizetype from = 0;
    // Each " > " in the prose is taken as part of a menu path, so a comparison written that way
    // outside a code block fails the test.
    for (qsizetype at; (at = text.indexOf(arrow, from)) >= 0;) {
        qsizetype start = at;
        // Walks back over letters to the start of the word before the arrow. In "choose Grid > "
        // the arrow is at 11 and start stops at 7, which gives "Grid". One word is enough because
        // every caption in the menu bar is a single word.
        while (start > 0 && text[start - 1].isLetter())
            --start;
        const QString top = text.mid(start, at - start);
        const QMenu* menu = nullptr;
        for (QAction* a : w().menuBar()->actions())
            if (plain_caption(a->text()) == top) menu = a->menu();
        // Has to stop the test here, since the walk below reads the menu's actions.
        ASSERT_NE(menu, nullptr) << "no menu \"" << top.toStdString()
                                 << "\" before: " << text.mid(start, 80).toStdString();
        QString path = top;
        // From here on, next is the position in the prose just behind what has been matched so
        // far.
        qsizetype next = at + arrow.size();
        while (true) {
            // The longest caption of the menu that the text names whole.
            const QAction* step = nullptr;
            QString caption;
            for (QAction* a : menu->actions()) {
                const QString c = plain_caption(a->text());
                // Separators have no caption and are skipped. Requiring a longer caption than the
                // best so far makes the result independent of the order in the menu: with items
                // "Zone" and "Zone Budget", the text "Zone Budget" picks the second either way.
                if (c.isEmpty() || c.size() <= caption.size() || !text.mid(next).startsWith(c)) continue;
                const qsizetype end = next + c.size();
                // A caption must end at a word boundary, so an item "Run" does not match the text
                // "Running". A caption that reaches the very end of the prose is accepted.
                if (end < text.size() && text[end].isLetterOrNumber()) continue;
                step = a;
                caption = c;
            }
            ASSERT_NE(step, nullptr) << "no item of " << path.toStdString() << " begins \""
                                     << text.mid(next, 40).toStdString() << "\"";
            // Kept only for the failure message, which can then say how far the path was followed.
            path += arrow + caption;
            next += caption.size();
            // The path ends at an item without a submenu or where no further arrow follows. If an
            // arrow does follow an item without a submenu, it is left to the outer loop, which
            // takes the last word of that item for a top menu and fails unless a menu has that
            // name.
            if (!step->menu() || text.mid(next, arrow.size()) != arrow) break;
            menu = step->menu();
            next += arrow.size();
        }
        ++paths;
        // Resumes behind the whole path, so a path with two arrows is counted once and its second
        // arrow is not mistaken for a new path.
        from = next;
    }
    // Without a minimum, a README that was empty or wrote its paths in another form would pass
    // with nothing checked.
    EXPECT_GT(paths, 10);
}

} // namespace
