// The viewer's settings file (written on closing, read at each first load of a file), the Default
// and Exit buttons, and the window Other with the Other option.

#include "viewer_fixture.h"

#include "platform/files.h"
#include "platform/qt/modal.h"
#include "viewers/qt/other_window.h"
#include "viewers/qt/parameter_show_view.h"
#include "viewers/settings_file_name.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

namespace qx::test {
namespace {

using viewers::Parameter_Show_View;

// Splits at "\r\n" only. A final line break adds no empty line, so "a\r\n" gives one line, while a
// last line without a break is still kept; empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The reverse of split_lines for text that ends with a line break; each line gets one, the last
// included.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

// The tests share one cycle: open the viewer on m.nml, close it so that it writes m.ini, change
// single lines of that file and reopen. The viewed key, the Other key and the 2D state live
// outside the form and survive it, so SetUp resets what an earlier test may have left.
struct Settings : ResultsFixture {
    std::string nml, ini;
    void SetUp() override {
        ResultsFixture::SetUp();
        viewers::Reset_Show2D();
        viewers::Other_Key.clear();
        model_paths("m.qxm");
        grid(5, 2, 3);
        // The 5 * 2 * 3 grid has 30 cells, hence the factor 30 in the value blocks. The widths add
        // up to 5 * 200 = 1000 m and 2 * 125 = 250 m, from which the X scale of 400 follows. The
        // long key stands last because a later test picks the last entry of the list.
        nml = file("m.nml",
                   "# I0\n5\n# J0\n2\n# K0\n3\n# ANZSUBS\n0\n# ANZCHEM\n0\n# DELX\n5*200\n# DELY\n2*125\n"
                   "# DELZ\n3*10\n# PRES\n30*1\n# TEMP\n30*10\n# WLFMOLONGKEY\n30*2");
        ini = (dir / "m.ini").string();
    }
    void TearDown() override {
        // The handler goes first, so that nothing done while unloading can reach a lambda of the
        // finished test.
        set_modal_handler({});
        viewers::Unload_Parameter_Show_View();
        viewers::Reset_Show2D();
        ResultsFixture::TearDown();
    }
    Parameter_Show_View& form() { return viewers::Parameter_Show_View_Form(); }
    // Unloading and asking for the form again gives a new one that reads m.ini afresh. References
    // to the earlier form must not be used afterwards.
    Parameter_Show_View& reopen() {
        viewers::Unload_Parameter_Show_View();
        return form();
    }
    std::vector<std::string> saved() { return split_lines(read_whole_file(ini)); }
};

// Settings are changed, written by closing and read back by a second form. The line positions
// checked here are the layout the other tests rely on when they alter single lines.
TEST_F(Settings, FirstViewGetsTheDefaultsAndClosingWritesThem) {
    Parameter_Show_View& f = form();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(f.txtXScale()->text(), "400"); // 1000 m against 250 m
    EXPECT_TRUE(f.OptPlot(1)->isChecked());
    f.option("optZtoX")->click();  // a column: scales "135" and "100"
    f.txtSchichte()->setText("2"); // above the 2 rows it would be stale: the row test is made on any plane
    f.option("optPRES")->click();
    f.OptPlot(0)->setChecked(true);
    f.box("txtZAngle")->setText("30");
    f.check("chkYXY")->setChecked(true);
    f.close();
    const auto lines = saved();
    ASSERT_EQ(lines.size(), 46u);
    // The raw start of the file is compared too, since split lines would no longer show which line
    // breaks were written.
    EXPECT_EQ(read_whole_file(ini).substr(0, 8), "45\r\n0\r\n3");
    EXPECT_EQ(lines[2], "30");
    // Check boxes are written as 0 or 1 between spaces, option buttons as True or False.
    EXPECT_EQ(lines[3], " 0 ");
    EXPECT_EQ(lines[7], " 1 ");    // chkYXY
    EXPECT_EQ(lines[12], "True");  // optPRES
    EXPECT_EQ(lines[19], "False"); // optTEMP
    EXPECT_EQ(lines[21], "Element");
    EXPECT_EQ(lines[26], "Other");
    EXPECT_EQ(lines[27], "135");
    EXPECT_EQ(lines[29], "2");
    EXPECT_EQ(lines[30], "True"); // optZtoX
    EXPECT_EQ(lines[33], " 0 ");  // Mesh cleared by the projection
    EXPECT_EQ(lines[45], "2.5");

    Parameter_Show_View& g = reopen();
    EXPECT_TRUE(g.option("optPRES")->isChecked());
    EXPECT_EQ(viewers::Viewed_Key, "PRES");
    EXPECT_TRUE(g.option("optZtoX")->isChecked());
    EXPECT_EQ(g.viewer().sPlane, "X");
    EXPECT_TRUE(g.OptPlot(0)->isChecked()); // Mesh and Shaded clear: the projection
    EXPECT_EQ(g.box("txtZAngle")->text(), "30");
    EXPECT_TRUE(g.check("chkYXY")->isChecked());
    EXPECT_EQ(g.txtSchichte()->text(), "2");
    EXPECT_TRUE(ui.messages().empty()) << (ui.messages().empty() ? "" : ui.messages()[0]);
}

// Each case spoils one line of a good file. A refused file must give one message and the defaults,
// an accepted one no message and its own values.
TEST_F(Settings, StaleLinesGiveTheDefaults) {
    form().close();
    const auto good = saved();
    struct Case {
        std::size_t line;
        const char* text;
        const char* message; // empty: accepted
    };
    // The second line passes as "0" but not as "0.0", though both have the same value. Section 12
    // is more than the grid has in any direction.
    const Case cases[] = {
        {0, "", " The input file has changed!\r\n All parameters will be set to the default value! "},
        {0, " ", " The input file has changed!\r\n All parameters will be set to the default value! "},
        {1, "0.0", " Your input file has changed!\r\n All parameters are default! "},
        {1, "0", ""},
        {2, "abc", " You have a new version from input file!\r\n All parameters are default! "},
        // A saved layer section 12 of a file of 5 columns whose column plane is enabled.
        {29, "12", " You have a new version from input file!\r\n All parameters are default! "},
    };
    for (const Case& c : cases) {
        // Each case starts from the untouched copy, so that the changes do not add up.
        auto lines = good;
        lines[c.line] = c.text;
        // The default angle is 45, so 90 in the box proves that the file was used and 45 that it
        // was refused. The case that spoils this very line keeps its own text.
        lines[2] = c.line == 2 ? c.text : "90"; // a mark that only a read of the file sets
        atomic_write(ini, join_lines(lines));
        // Messages of the case before would otherwise be counted again.
        ui.calls.clear();
        Parameter_Show_View& f = reopen();
        const auto messages = ui.messages();
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u) << c.line << " " << c.text;
            EXPECT_EQ(messages[0], c.message);
            EXPECT_EQ(ui.of_kind("message")[0].title, " Default settings");
            EXPECT_EQ(f.box("txtZAngle")->text(), "45");
            EXPECT_EQ(f.txtSchichte()->text(), "1");
        } else {
            EXPECT_TRUE(messages.empty()) << c.line << " " << c.text;
            EXPECT_EQ(f.box("txtZAngle")->text(), "90");
        }
    }
}

TEST_F(Settings, MeshWithoutShadedOpensOnTheProjection) {
    form().close();
    auto lines = saved();
    lines[33] = " 1 "; // Mesh
    lines[34] = " 0 "; // Shaded
    atomic_write(ini, join_lines(lines));
    Parameter_Show_View& f = reopen();
    // Mesh set and Shaded clear is a pair that the surface plot does not take over, so the form
    // opens on the projection, which then clears Mesh itself.
    EXPECT_TRUE(f.OptPlot(0)->isChecked());
    EXPECT_FALSE(f.chkOptions(0)->isChecked()); // cleared by the projection
    EXPECT_FALSE(f.box("txtXAngle")->isEnabled());
}

TEST_F(Settings, ADamagedFileGoesToTheErrorDialog) {
    form().close();
    auto lines = saved();
    lines.resize(20); // ends early
    atomic_write(ini, join_lines(lines));
    ui.answer(2); // leave
    reopen();
    ASSERT_EQ(ui.of_kind("error").size(), 1u);
    EXPECT_EQ(ui.of_kind("error")[0].value, 62);
    // The options read so far stay; the parameter options work again.
    Parameter_Show_View& f = form();
    // The flag marks that the file is being read. It has to be cleared on the way out through an
    // error as well, or the options would stay blocked.
    EXPECT_FALSE(f.viewer().bIniLoading);
    f.option("optPOR")->click();
    EXPECT_EQ(viewers::Viewed_Key, "POR");
}

TEST_F(Settings, TheSettingsFileNeverNamesAnotherFile) {
    struct Case {
        const char* viewed;
        const char* settings; // empty: none
    };
    // No settings name results for a file called ghe or qx in whatever case, for a viewed file
    // that is itself an .ini, or for an empty name. Both result extensions lead to the same m.ini.
    for (const Case& c : {Case{"/d/m.nlo", "/d/m.ini"}, Case{"/d/GHE.nlo", ""}, Case{"/d/Qx.nml", ""},
                          Case{"/d/a.INI", ""}, Case{"/d/m.nml", "/d/m.ini"}, Case{"", ""}}) {
        // An absent name is turned into an empty one, so that one comparison covers both kinds of
        // case.
        const auto name = viewers::Settings_File_Name(c.viewed);
        EXPECT_EQ(name.value_or(""), c.settings) << c.viewed;
    }
    // A viewed "ghe.nml": the defaults apply and closing writes nothing.
    const std::string ghe = file("ghe.ini", "keep\r\n");
    core::state().Model_Path_Name = (dir / "ghe.qxm").string();
    file("ghe.nml", read_whole_file(nml));
    Parameter_Show_View& f = form();
    EXPECT_EQ(f.txtInFileName()->text().toStdString(), (dir / "ghe.nml").string());
    EXPECT_EQ(f.box("txtXAngle")->text(), "45");
    f.close();
    EXPECT_EQ(read_whole_file(ghe), "keep\r\n");
    EXPECT_TRUE(ui.of_kind("error").empty());
}

TEST_F(Settings, DefaultAndExit) {
    // The controls are first moved away from their defaults, so that the checks below can only
    // pass through the Default button.
    Parameter_Show_View& f = form();
    f.option("optZtoY")->click();
    f.txtSchichte()->setText("2");
    f.option("optPRES")->click();
    f.box("txtXAngle")->setText("10");
    f.check("chkZSpin")->setChecked(true);
    f.chkOptions(10)->setChecked(true);
    f.Timer1()->setInterval(1);
    f.cmdDefault_Click();
    EXPECT_EQ(f.Timer1()->interval(), 16); // the spin's interval again
    EXPECT_EQ(f.txtXScale()->text(), "400");
    EXPECT_EQ(f.txtYScale()->text(), "100");
    EXPECT_TRUE(f.option("optZtoZ")->isChecked());
    EXPECT_EQ(f.viewer().sPlane, "Z");
    EXPECT_EQ(f.txtSchichte()->text(), "1");
    EXPECT_TRUE(f.option("optTEMP")->isChecked());
    EXPECT_EQ(viewers::Viewed_Key, "TEMP");
    EXPECT_EQ(f.box("txtXAngle")->text(), "45");
    EXPECT_FALSE(f.check("chkZSpin")->isChecked());
    EXPECT_FALSE(f.chkOptions(10)->isChecked());
    EXPECT_TRUE(f.OptPlot(1)->isChecked());
    EXPECT_EQ(f.box("txtPerspective")->text(), "2.5");
    EXPECT_FALSE(f.Timer1()->isActive());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ini))); // the defaults are not written at once

    // Unlike Default, Exit writes the settings; without an Other key they take 46 lines.
    f.cmdExit_Click();
    EXPECT_EQ(viewers::View_Array.size(), 8u);
    EXPECT_EQ(saved().size(), 46u);
}

TEST_F(Settings, DefaultWithoutWidthsKeepsTheXScale) {
    core::state().Model_Path_Name = (dir / "none.qxm").string();
    // The answer must be ready before the form is made, because loading it already asks for the
    // missing file.
    ui.answer(MsgAnswer::No); // no default file: do not browse
    Parameter_Show_View& f = form();
    // With no result file there are no widths to work the scale out from, so Default leaves the
    // typed value alone.
    f.txtXScale()->setText("150");
    f.cmdDefault_Click();
    EXPECT_EQ(f.txtXScale()->text(), "150");
    EXPECT_TRUE(ui.of_kind("error").empty());
}

// ---- The Other key ----

TEST_F(Settings, TheWindowOtherListsTheKeysFromGeologyOrPressureOn) {
    // TEMP stands before PRES and is left out. Outer spaces of a key are dropped and inner ones
    // kept, the long key is cut to 25 characters, and a line without "#" is no key.
    const std::string text = "# I0\n1\n# TEMP\n1\n# PRES\n1\n#   CONC    3   \n1\n"
                             "# ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\nnot a key\n# WLFMO\n";
    EXPECT_EQ(viewers::Other_Keys(text),
              (std::vector<std::string>{"PRES", "CONC    3", "ABCDEFGHIJKLMNOPQRSTUVWXY", "WLFMO"}));
    EXPECT_TRUE(viewers::Other_Keys("# I0\n# TEMP\n").empty());
}

TEST_F(Settings, AnOtherKeyIsViewedSavedAndRestored) {
    Parameter_Show_View& f = form();
    // The handler plays the user: it takes the last key in the list, which is the long one at the
    // end of m.nml. The cast holds because Other is the dialog this option opens.
    set_modal_handler([](QDialog& d) {
        auto& o = static_cast<viewers::Other&>(d);
        EXPECT_EQ(o.windowTitle(), "Available Parameter");
        o.List1()->setCurrentRow(o.List1()->count() - 1);
        o.Select_Click();
        return 1;
    });
    f.option("optOTHER")->click();
    EXPECT_EQ(viewers::Viewed_Key, "WLFMOLONGKEY");
    // The button shows the first 8 characters only; sOtherKey keeps the full name, which is needed
    // to find the values.
    EXPECT_EQ(f.option("optOTHER")->text(), "WLFMOLON");
    EXPECT_EQ(f.sOtherKey, "WLFMOLONGKEY");
    f.close();
    const auto lines = saved();
    // A chosen Other key adds a line: the short caption stays at 26, the full key follows at 27,
    // and the lines after it move down by one. Without such a key 27 is already the first scale.
    ASSERT_EQ(lines.size(), 47u);
    EXPECT_EQ(lines[25], "True");
    EXPECT_EQ(lines[26], "WLFMOLON");
    EXPECT_EQ(lines[27], "WLFMOLONGKEY");

    Parameter_Show_View& g = reopen();
    EXPECT_TRUE(g.option("optOTHER")->isChecked());
    EXPECT_EQ(g.option("optOTHER")->text(), "WLFMOLON");
    EXPECT_EQ(viewers::Viewed_Key, "WLFMOLONGKEY");

    // A key the file lacks falls back to temperature.
    set_modal_handler([](QDialog& d) {
        auto& o = static_cast<viewers::Other&>(d);
        // The name is typed rather than picked, which is how a key missing from the list can get
        // through.
        o.SelectedParameter()->setText("NOSUCH");
        o.Select_Click();
        return 1;
    });
    g.option("optOTHER")->click();
    EXPECT_EQ(viewers::Viewed_Key, "TEMP");
    EXPECT_TRUE(g.option("optTEMP")->isChecked());
    EXPECT_EQ(g.option("optOTHER")->text(), "Other");
}

} // namespace
} // namespace qx::test
