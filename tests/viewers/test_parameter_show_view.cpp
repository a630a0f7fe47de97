// The window Parameter_Show_View: opening on the model's default file, the plane and index controls,
// browsing and the temporal-view button.

#include "viewer_fixture.h"

#include "viewers/qt/parameter_show_view.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qx::test {
namespace {

struct ShowView : ResultsFixture {
    void SetUp() override {
        ResultsFixture::SetUp();
        viewers::Reset_Show2D();
        model_paths("m.qxm");
        auto& s = core::state();
        s.Max_Zones = 15;
        grid(4, 2, 3);
    }
    void TearDown() override {
        viewers::Unload_Parameter_Show_View();
        viewers::Reset_Show2D();
        ResultsFixture::TearDown();
    }
    std::string keyword_file(const std::string& name, int i, int j, int k) {
        return file(name, "# I0\n" + std::to_string(i) + "\n# J0\n" + std::to_string(j) + "\n# K0\n" +
                              std::to_string(k) + "\n# ANZSUBS\n2\n# ANZCHEM\n0\n# DELX\n" + std::to_string(i) +
                              "*30\n# DELY\n" + std::to_string(j) + "*100\n# DELZ\n" + std::to_string(k) +
                              "*5\n# TEMP\n" + std::to_string(i * j * k) + "*10\n");
    }
    viewers::Parameter_Show_View& form() { return viewers::Parameter_Show_View_Form(); }
    // A keyword file with every key of the survey but "# I0".
    static std::string nml_without_i0() {
        return "# J0\n2\n# K0\n3\n# ANZSUBS\n2\n# ANZCHEM\n0\n# DELX\n4*30\n# DELY\n2*100\n# DELZ\n3*5\n"
               "# TEMP\n24*10\n";
    }
};

TEST_F(ShowView, OpensOnTheResultFileOnce) {
    file("m.nlo", "");
    const std::string nml = keyword_file("m.nml", 4, 2, 3);
    file("m.100", "1\n");
    viewers::Show_Parameter_Show_View();
    viewers::Parameter_Show_View& f = form();
    EXPECT_EQ(f.windowTitle(), "Spatial Distribution");
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.isModal());
    EXPECT_EQ(f.txtInFileName()->text().toStdString(), nml); // an empty result file is passed over
    EXPECT_TRUE(f.cmdShow2D()->isEnabled());                 // "100" is probed too
    EXPECT_TRUE(f.option("optZtoZ")->isChecked());
    EXPECT_TRUE(f.option("optTEMP")->isChecked());
    EXPECT_EQ(f.viewer().nSchichteMax, 3);
    EXPECT_EQ(f.cboCONC()->count(), 2);
    EXPECT_FALSE(f.option("optCONCM")->isEnabled());
    // No settings file: the defaults take the X preset from the widths read.
    EXPECT_EQ(f.viewer().txtXScale, "60");
    EXPECT_EQ(f.txtXScale()->text(), "60");
    f.optZtoZ_Click();
    EXPECT_EQ(f.viewer().txtXScale, "60"); // 4 x 30 against 2 x 100
    viewers::Show_Parameter_Show_View();
    EXPECT_EQ(&form(), &f);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ShowView, PlaneAndIndexControls) {
    keyword_file("m.nml", 4, 2, 3);
    viewers::Parameter_Show_View& f = form();
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{"9", "3"}, Case{"0", "1"}, Case{"", "1"}, Case{"2", "2"}}) {
        f.txtSchichte()->setText(QString::fromUtf8(c.typed));
        f.txtSchichte_LostFocus();
        EXPECT_EQ(f.txtSchichte()->text().toStdString(), c.shown) << c.typed;
    }
    f.cmdSchichteUp_Click(); // at nSchichteMax - 1
    EXPECT_EQ(f.viewer().nSchichte, 3);
    f.cmdSchichteUp_Click();
    EXPECT_EQ(f.viewer().nSchichte, 3);

    f.option("optZtoY")->click(); // a row: the file's J count
    EXPECT_EQ(f.viewer().sPlane, "Y");
    EXPECT_EQ(f.viewer().nSchichteMax, 2);
    EXPECT_EQ(f.txtSchichte()->text(), "2");
    EXPECT_EQ(f.viewer().txtXScale, "135");

    // One layer: Y-Z selects X-Y and disables both vertical planes.
    const std::string one = keyword_file("one.nml", 4, 2, 1);
    f.txtInFileName()->setText(QString::fromStdString(one));
    f.txtInFileName_LostFocus();
    EXPECT_EQ(viewers::Viewed_File, one);
    f.option("optZtoX")->setEnabled(true);
    f.option("optZtoX")->click();
    EXPECT_TRUE(f.option("optZtoZ")->isChecked());
    EXPECT_FALSE(f.option("optZtoX")->isEnabled());
    EXPECT_FALSE(f.option("optZtoY")->isEnabled());
}

TEST_F(ShowView, TheElementListAndParameterOptions) {
    keyword_file("m.nml", 4, 2, 3);
    viewers::Parameter_Show_View& f = form();
    f.option("optPRES")->click();
    EXPECT_EQ(viewers::Viewed_Key, "PRES");
    f.option("optCONC")->click(); // no entry yet: the first is chosen
    EXPECT_EQ(f.option("optCONC")->text(), "Tracer 1");
    EXPECT_EQ(viewers::Viewed_Key, "CONC");
    f.cboCONC_Click(1);
    EXPECT_EQ(f.option("optCONC")->text(), "Tracer 2");
    EXPECT_EQ(f.viewer().cboCONC.index, 1);
}

TEST_F(ShowView, MissingFilesAndTheTemporalButton) {
    ui.answer(MsgAnswer::No);
    viewers::Parameter_Show_View& f = form();
    EXPECT_FALSE(f.bFileFound);
    EXPECT_EQ(ui.of_kind("message").at(0).title, "Browse for input file?");
    EXPECT_EQ(ui.messages().at(0), "Can't find default input file!\n\r(m.nlo or m.nml)\n\r\rDo you want to browse for "
                                   "other files?");
    EXPECT_EQ(viewers::Viewed_File, (dir / "m.nml").string());

    // Browsing: a cancelled dialog without any file shown asks again; then a file is taken.
    const std::string nml = keyword_file("other.nml", 4, 2, 3);
    ui.calls.clear();
    ui.answer(std::string{}).answer(MsgAnswer::Retry).answer(MsgAnswer::OK).answer(nml);
    f.cmdBrowse_Click();
    EXPECT_TRUE(f.bFileFound);
    EXPECT_EQ(viewers::Viewed_File, nml);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Do you want to try again?", "Please, choose input file name!"}));

    ui.calls.clear();
    f.cmdShow2D_Click();
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(ui.messages().back(), "No Monitoring Files available.");
    EXPECT_EQ(ui.of_kind("message").back().title, "Temporal Development");
    EXPECT_EQ(viewers::Viewed_File, (dir / "m.nml").string()); // the model's default file again
}

// A result file the survey cannot use (no "# I0") makes the viewer close itself while it loads: both
// openers give the messages and leave it alone; the program goes on and the next opening loads anew.
TEST_F(ShowView, AViewerThatClosesItselfWhileLoadingIsNotUsed) {
    const std::string nml = keyword_file("m.nml", 4, 2, 3);
    file("m.nlo", nml_without_i0());
    file("m.001", "1\n");
    struct Case {
        const char* opener;
        void (*open)();
    };
    for (const Case& c : {Case{"Spatial Distribution", viewers::Show_Parameter_Show_View},
                          Case{"Temporal Development", viewers::Parameter_Show_View_cmdShow2D_Click}}) {
        ui.calls.clear();
        c.open();
        EXPECT_FALSE(viewers::Parameter_Show_View_Loaded()) << c.opener;
        EXPECT_GE(ui.messages().size(), 2u) << c.opener;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(viewers::Load_Parameter_Show_View(), nullptr);
    file("m.nlo", "");
    ui.calls.clear();
    viewers::Show_Parameter_Show_View();
    ASSERT_TRUE(viewers::Parameter_Show_View_Loaded());
    EXPECT_TRUE(form().isVisible());
    EXPECT_TRUE(ui.messages().empty());
}

} // namespace
} // namespace qx::test
