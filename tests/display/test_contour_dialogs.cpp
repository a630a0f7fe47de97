// The colour spectrum dialog and the contour value dialogs: what they store, their refusals and
// how they report to their opener.

#include "display_fixture.h"

#include "display/contours/contour_engine.h"
#include "display/contours/qt/contour_dialogs.h"
#include "platform/qt/modal.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Each test plays the user of a modal dialog. A script handed to on_dialog becomes the modal
// handler, so it must be set before the Show_ function is called. That call then runs the script,
// which types into fields and clicks buttons found by object name. Colour choices come from
// answers queued in ui, which also records messages, beeps and colour requests. What the dialogs
// store ends up in state() and contours(), and because the contour settings outlive a test they
// are reset before and after it.
struct ContourDialogs : DisplayFixture {
    std::vector<int> helps;
    void SetUp() override {
        DisplayFixture::SetUp();
        reset_contours();
        hooks().Call_Help = [this](int c) { helps.push_back(c); };
    }
    void TearDown() override {
        // The installed script usually captures locals of the test body by reference, so it is
        // dropped here, once those locals are gone.
        set_modal_handler({});
        reset_contours();
        DisplayFixture::TearDown();
    }
    // Runs the next modal dialog through `act`.
    void on_dialog(std::function<void(QDialog&)> act) {
        // The handler stays installed until it is replaced. A dialog its script leaves open, as
        // after a refused OK, is hidden here so that the Show_ call can return with the result.
        set_modal_handler([act](QDialog& d) {
            act(d);
            if (d.isVisible()) d.hide();
            return d.result();
        });
    }
    static void type(QDialog& d, const char* field, const char* text) {
        // The object name must exist in the dialog, because the pointer found is used unchecked.
        d.findChild<QLineEdit*>(QString::fromLatin1(field))->setText(QString::fromLatin1(text));
    }
    static void click(QDialog& d, const char* name) {
        // click() runs the connected slots before it returns, so the next step of a script already
        // sees their effect.
        d.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
};

// The argument of Show_ColorSpecturm selects the pair that is edited: 1 means Spectrum_Value_3 and
// 4, 2 the trace colours, and 0, used further down, Spectrum_Value_1 and 2.
TEST_F(ContourDialogs, SpectrumStoresThePairOfItsCallerOnOk) {
    auto& s = state();
    s.Spectrum_Value_3 = 100;
    s.Spectrum_Value_4 = 200;
    ui.answer(65280); // the minimum button's colour dialog; the maximum's is cancelled
    on_dialog([&](QDialog& d) {
        click(d, "CmdBtn1_0");
        click(d, "CmdBtn1_1");
        EXPECT_EQ(s.Spectrum_Value_3, 100); // nothing stored before OK
        click(d, "Command1_0");
    });
    EXPECT_TRUE(Show_ColorSpecturm(1));
    EXPECT_EQ(s.Spectrum_Value_3, 65280);
    EXPECT_EQ(s.Spectrum_Value_4, 200);
    const auto colors = ui.of_kind("color");
    ASSERT_EQ(colors.size(), 2u);
    // Each colour dialog opens on the stored colour of its own button, so the second starts from
    // 200 although the first has just returned 65280.
    EXPECT_EQ(colors[0].value, 100);
    EXPECT_EQ(colors[1].value, 200);

    // Caller 2: the search colours.
    s.Color_Min_Trace = 1;
    s.Color_Max_Trace = 2;
    // Only the maximum button is pressed this time, so the single answer goes to it and the
    // minimum must come back as it was.
    ui.answer(77);
    on_dialog([&](QDialog& d) {
        click(d, "CmdBtn1_1");
        click(d, "Command1_0");
    });
    EXPECT_TRUE(Show_ColorSpecturm(2));
    EXPECT_EQ(s.Color_Min_Trace, 1);
    EXPECT_EQ(s.Color_Max_Trace, 77);
}

TEST_F(ContourDialogs, SpectrumButtonsShowTheStoredColoursExactly) {
    auto& s = state();
    s.Spectrum_Value_1 = 0x4080C0; // blue 64, green 128, red 192
    s.Spectrum_Value_2 = 0x00FF00;
    on_dialog([&](QDialog& d) {
        d.resize(d.sizeHint());
        const QColor expected[2] = {QColor(192, 128, 64), QColor(0, 255, 0)};
        for (int i = 0; i < 2; ++i) {
            auto* b = d.findChild<QPushButton*>(QStringLiteral("CmdBtn1_%1").arg(i));
            // grab() renders the button into an image. Sampling the centre and a point a quarter
            // of the way in shows that the face is one flat colour, without a gradient or a text
            // over it.
            const QImage face = b->grab().toImage();
            for (const QPoint p : {face.rect().center(), QPoint(face.width() / 4, face.height() / 4)})
                EXPECT_EQ(face.pixelColor(p), expected[i]) << i << " at " << p.x() << "," << p.y();
        }
        click(d, "Command1_1");
    });
    Show_ColorSpecturm(0);
}

TEST_F(ContourDialogs, SpectrumCancelHelpAndTheFrameStoreNothing) {
    auto& s = state();
    s.Spectrum_Value_1 = 5;
    for (const char* way : {"Command1_1", "Command1_2", "frame"}) {
        // A colour is picked in each round, so there is a pending change that leaving the dialog
        // has to drop.
        ui.answer(99);
        on_dialog([&](QDialog& d) {
            click(d, "CmdBtn1_0");
            if (std::string(way) == "frame")
                d.close();
            else
                click(d, way);
        });
        EXPECT_FALSE(Show_ColorSpecturm(0)) << way;
        EXPECT_EQ(s.Dialog_Cancelled, -1);
        EXPECT_EQ(s.Spectrum_Value_1, 5);
    }
    // Three rounds leave one entry: just one of the ways out asks for help, with number 72, and it
    // stores no more than the others.
    EXPECT_EQ(helps, std::vector<int>{72});
}

TEST_F(ContourDialogs, LevelsShowTheLayerRangeAndCheckTheirFields) {
    grid({10, 10}, {10});
    auto& s = state();
    s.Layer_Data.redim({0, 2}, {0, 1}, {1, 1});
    s.Layer_Data(1, 1, 1) = -2;
    s.Layer_Data(2, 1, 1) = 8;
    s.Contour_Parameter = 1;
    struct Case {
        const char *min, *max, *interval, *message;
    };
    // Each row breaks one rule. The text abc gets the same refusal as a value that is not
    // positive, while 1e39 exceeds the largest float, about 3.4e38, and has its own message.
    const Case refused[] = {
        {"5", "4", "1", "Minimum > Maximum"},
        {"1", "4", "abc", "Value must be > 0"},
        {"1", "4", "-1", "Value must be > 0"},
        {"1e39", "4", "1", "Please enter a valid value"},
        // A decimal comma would be read as the whole number before it.
        {"1", "4", "0,5",
         "Interval: \"0,5\" is not a number; use a point as the decimal sign and no thousands separator."}};
    for (const Case& c : refused) {
        ui.calls.clear();
        on_dialog([&](QDialog& d) {
            type(d, "Text1_0", c.min);
            type(d, "Text1_1", c.max);
            type(d, "Text1_2", c.interval);
            click(d, "Command1_0");
            // The refused OK leaves the dialog open with its values unstored, and this second
            // click then leaves it as cancelled.
            click(d, "Command1_1");
        });
        EXPECT_FALSE(Show_ContourLevels());
        EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message}) << c.min;
        EXPECT_EQ(ui.beeps(), 1);
        EXPECT_EQ(ui.of_kind("message")[0].icon, MsgIcon::Critical);
    }
    // Still the value from the reset, so none of the refused rounds wrote its interval.
    EXPECT_EQ(contours().Contour_Interval, 0);
    on_dialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Contour Levels");
        // The fields start with the smallest and largest value of the layer. A number that is not
        // negative carries a blank in the place of the sign, hence " 8" beside "-2".
        EXPECT_EQ(d.findChild<QLineEdit*>("Text1_0")->text(), "-2");
        EXPECT_EQ(d.findChild<QLineEdit*>("Text1_1")->text(), " 8");
        EXPECT_EQ(d.findChild<QLineEdit*>("Text1_2")->text(), " 1");
        // Equal limits are accepted, as only a minimum above the maximum is refused. Leading
        // blanks are skipped, and "0.5x" counts as 0.5 because reading stops at the first
        // character that is not part of the number.
        type(d, "Text1_0", " 3");
        type(d, "Text1_1", "3");
        type(d, "Text1_2", "0.5x");
        click(d, "Command1_0");
    });
    EXPECT_TRUE(Show_ContourLevels());
    EXPECT_EQ(contours().Contour_Min, 3);
    EXPECT_EQ(contours().Contour_Max, 3);
    EXPECT_EQ(contours().Contour_Interval, 0.5f);
}

TEST_F(ContourDialogs, LabelsAcceptOneToTheCountAndCapTheFrequency) {
    state().Contour_Count = 10;
    struct Case {
        const char *first, *frequency, *message;
        int stored_first, stored_frequency;
    };
    // The first label must lie in 1 to Contour_Count, here 10, with both ends allowed. A frequency
    // of 2.5 is stored as 2, and 40000 is cut to 32767, the largest signed 16-bit integer.
    const Case cases[] = {
        {"0", "1", "Valid range is 1 to 10", 0, 0},
        {"11", "1", "Valid range is 1 to 10", 0, 0},
        {"x", "1", "Valid range is 1 to 10", 0, 0},
        {"1", "0", "Value must be > 0", 0, 0},
        {"10", "2.5", "", 10, 2},
        {"1", "40000", "", 1, 32767},
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        // Zero is no acceptable input for either field, so finding it afterwards proves that a
        // refused OK stored nothing.
        contours().First_Labelled = contours().Label_Frequency = 0;
        on_dialog([&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLineEdit*>("Text1_0")->text(), "1");
            type(d, "Text1_0", c.first);
            type(d, "Text1_1", c.frequency);
            click(d, "Command1_0");
            // An accepted OK has already closed the dialog, so cancel is clicked only after a
            // refusal.
            if (d.isVisible()) click(d, "Command1_1");
        });
        const bool accepted = Show_ContourLabels();
        EXPECT_EQ(accepted, std::string(c.message).empty()) << c.first;
        if (!accepted) {
            EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message}) << c.first;
        }
        EXPECT_EQ(contours().First_Labelled, c.stored_first);
        EXPECT_EQ(contours().Label_Frequency, c.stored_frequency);
    }
}

TEST_F(ContourDialogs, LabelFormatChangesTheStyleOnlyOnAValidatedOk) {
    auto& s = state();
    s.Label_Format_Kind = 0;
    s.Label_Decimals = 1;
    on_dialog([&](QDialog& d) {
        // The option is switched before the two refused OKs, so the check below shows that the
        // style waits for valid decimals too.
        d.findChild<QRadioButton*>("Option1_1")->setChecked(true);
        type(d, "Text1_0", "12");
        click(d, "Command1_0");
        type(d, "Text1_0", "9.6");
        click(d, "Command1_0");
        click(d, "Command1_1");
    });
    EXPECT_FALSE(Show_labelFormat());
    EXPECT_EQ(s.Label_Format_Kind, 0);
    EXPECT_EQ(s.Label_Decimals, 1);
    // One message for each refused OK: 12 and 9.6 both lie above 9. The outer parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Valid range is 0 to 9", "Valid range is 0 to 9"}));

    on_dialog([&](QDialog& d) {
        d.findChild<QRadioButton*>("Option1_1")->setChecked(true);
        type(d, "Text1_0", "2.5");
        type(d, "Text1_1", "h=");
        type(d, "Text1_2", " m");
        click(d, "Command1_0");
    });
    EXPECT_TRUE(Show_labelFormat());
    EXPECT_EQ(s.Label_Format_Kind, 1);
    EXPECT_EQ(s.Label_Decimals, 2);
    EXPECT_EQ(s.Label_Format_1, "h=");
    EXPECT_EQ(s.Label_Format_2, " m");

    // A style from the model file outside 0 and 1 selects no option and stays.
    s.Label_Format_Kind = 5;
    on_dialog([&](QDialog& d) {
        EXPECT_FALSE(d.findChild<QRadioButton*>("Option1_0")->isChecked());
        EXPECT_FALSE(d.findChild<QRadioButton*>("Option1_1")->isChecked());
        // The 2 is what the previous OK made of "2.5", so this OK passes the range check without
        // any typing.
        EXPECT_EQ(d.findChild<QLineEdit*>("Text1_0")->text(), "2");
        click(d, "Command1_0");
    });
    EXPECT_TRUE(Show_labelFormat());
    EXPECT_EQ(s.Label_Format_Kind, 5);
}

} // namespace
} // namespace qx::test
