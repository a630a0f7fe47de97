// Polygon zones in the cell editor: drawing zones with the mouse, node drags and the ">>" transfer
// (the zone file itself is tested with the core).

#include "main_window_fixture.h"

#include "common/test_support.h"
#include "common/typed_number_texts.h"
#include "common/zone_table.h"
#include "core/arrays/dataset_numbers.h"
#include "core/display/default_settings.h"
#include "core/display/grid_coordinates.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "mainwin/cell_editor.h"
#include "mainwin/zone_editor.h"
#include "mainwin/zone_text_files.h"
#include "platform/binary_file.h"
#include "platform/runtime_error.h"
#include "structure/qt/digitize_dialogs.h"
#include "structure/qt/value_dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qx;
using namespace qx::mainwin;
using qx::core::Convert_Zone_File;
using qx::core::Load_Zones;
using qx::core::Save_Zones;
using qx::core::state;
using qx::test::read_bytes;
using qx::test::write_bytes;

struct ZoneEditor : test::MainWindowTest, test::ZoneFiles {
    void SetUp() override {
        MainWindowTest::SetUp();
        core::Init_File_Extensions();
        core::Set_Model_Paths((dir / "m.qx1").string());
        core::Set_Default_Settings();
        auto& s = state();
        s.Model_Header.NLAY = 2;
        s.Edit_Integer_Values = -1;
        s.View_Scale = 1;
    }
};

struct ZoneMouse : ZoneEditor {
    void SetUp() override {
        ZoneEditor::SetUp();
        w().set_button_value(14, 0);
        w().set_button_value(15, 1); // world coordinates on the worksheet
        state().Editor_State = 2;
    }
};

TEST_F(ZoneMouse, FourClicksCloseATriangleWhoseLowestNodeIsFirst) {
    auto& s = state();
    Digitize_Zone(50, 80);
    Digitize_Zone(0, 10);
    Digitize_Zone(100, 0);
    EXPECT_EQ(s.Zone_Count, 1);
    EXPECT_TRUE(s.Zone_Digitizing);
    Digitize_Zone(0, 10); // on node 2 of the open zone: a beep only
    EXPECT_EQ(s.Zone_Table(1).Node_Count, 3);
    Digitize_Zone(52, 81); // within five pixels of node 1: closes
    EXPECT_FALSE(s.Zone_Digitizing);
    const auto& z = s.Zone_Table(1);
    ASSERT_EQ(z.Node_Count, 3);
    EXPECT_EQ(z.Node_X(1), 100.0f);
    EXPECT_EQ(z.Node_Y(1), 0.0f);
    EXPECT_EQ(z.Node_X(2), 50.0f);
    EXPECT_EQ(z.Node_X(3), 0.0f);
    EXPECT_GE(ui_.beeps(), 1);
}

TEST_F(ZoneMouse, ANodeDragEndsAtAReleaseAwayFromEveryNode) {
    auto& s = state();
    zone(1, {{0, 0}, {100, 0}, {100, 100}});
    Zone_Left_Press(0, 100, 100);
    ASSERT_TRUE(s.Node_Grabbed);
    s.Pointer_Moved = -1;
    Zone_Node_Drag(300, 300);
    Zone_Left_Release(300, 300, 300, 300);
    EXPECT_FALSE(s.Node_Grabbed);
    EXPECT_FALSE(s.Zone_Digitizing); // no zone started
    EXPECT_EQ(s.Zone_Count, 1);
    EXPECT_EQ(s.Zone_Table(1).Values(16), 300.0f); // normalised with the new node
    // A release without a move is a zone click.
    Zone_Left_Press(0, 0, 0);
    s.Pointer_Moved = 0;
    Zone_Left_Release(500, 500, 500, 500);
    EXPECT_FALSE(s.Node_Grabbed);
    EXPECT_TRUE(s.Zone_Digitizing);
    EXPECT_EQ(s.Zone_Count, 2);
}

struct ZoneTransfer : ZoneEditor {
    void SetUp() override {
        ZoneEditor::SetUp();
        auto& s = state();
        s.Model_Header.NCOL = 4;
        s.Model_Header.NROW = 1;
        s.Dimension_Geometry(4, 1);
        for (int i = 1; i <= 4; ++i)
            s.DELR(i) = 10;
        s.DELC(1) = 10;
        core::Calc_Cell_Coordinates();
        s.Layer_Data.redim({0, 4}, {0, 1}, {1, 2});
        s.Editor_State = 2;
        s.Max_Zones = 15;
    }
};

TEST_F(ZoneTransfer, CellsGoToTheLowestZoneAndOksTestsRefuseTheValue) {
    auto& s = state();
    // Cell centres lie at world x 5, 15, 25, 35 (y the same for all); zone 1 holds 1 to 3, zone 2
    // cells 2 to 4.
    const float y = s.Cell_World_Y(1, 1);
    zone(1, {{0, y - 5}, {30, y - 5}, {30, y + 5}, {0, y + 5}});
    zone(2, {{10, y - 5}, {40, y - 5}, {40, y + 5}, {10, y + 5}});
    s.Parameter_Array_No(1) = 10;
    s.Current_Zone = 2;
    EXPECT_FALSE(structure::Zone_Value_Transfer(1, 1, "7"));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(s.Layer_Data(i, 1, 1), i == 4 ? 7.0f : 0.0f) << i;

    struct Case {
        std::int16_t dataset;
        int count, k;
        const char* text;
        std::string message;
        int field;
    } cases[] = {
        {6, 1, 1, "-1", "Please enter a positive value.", 0},
        {1403, 1, 1, "20", "Please enter a value between 1 and 15.", 0},
        {10, 2, 2, "-1", "Parameter Number must >= 0.", 1},
        {10, 2, 2, "1e99",
         "Parameter Number [-]: \"1e99\" is too large; it takes numbers from -3.4E+38 to 3.4E+38.", 1},
    };
    for (const Case& c : cases) {
        s.Parameter_Array_No(1) = c.dataset;
        const auto refusal = structure::Zone_Value_Transfer(c.count, c.k, c.text);
        ASSERT_TRUE(refusal) << c.dataset << " " << c.text;
        EXPECT_EQ(refusal->text, c.message);
        EXPECT_EQ(refusal->field, c.field);
        EXPECT_EQ(s.Layer_Data(4, 1, c.k), c.k == 1 ? 7.0f : 0.0f);
    }
    // A decimal comma would be read as the whole number before it: refused naming the box, by ">>"
    // and by OK alike, and nothing is stored.
    s.Edit_Value_Label = "Zone value:";
    const auto transfer = structure::Zone_Value_Transfer(1, 1, "7,5");
    ASSERT_TRUE(transfer);
    EXPECT_EQ(
        transfer->text,
        "Zone value: \"7,5\" is not a number; use a point as the decimal sign and no thousands separator.");
    EXPECT_EQ(s.Layer_Data(4, 1, 1), 7.0f);
    const auto ok = structure::Zone_Values_Store(1, {"4,5", "", ""});
    ASSERT_TRUE(ok);
    EXPECT_EQ(
        ok->text,
        "Zone value: \"4,5\" is not a number; use a point as the decimal sign and no thousands separator.");
    EXPECT_NE(s.Zone_Table(2).Values(1), 4.0f);
    // The zone form of OK stores into the zone only.
    s.Parameter_Array_No(1) = 10;
    EXPECT_FALSE(structure::Zone_Values_Store(2, {"4", "3", ""}));
    EXPECT_EQ(s.Zone_Table(2).Values(1), 4.0f);
    EXPECT_EQ(s.Zone_Table(2).Values(2), 3.0f);
    EXPECT_EQ(s.Layer_Data(3, 1, 1), 0.0f);
}

// The Zone Value dialog's ">>" reads a typed text as typed, into the cells of the zone, or refuses it
// naming the box: the cells keep their values and the box its text.
TEST_F(ZoneTransfer, TheTransferReadsATypedTextAsTypedOrRefusesIt) {
    auto& s = state();
    const float y = s.Cell_World_Y(1, 1);
    zone(1, {{0, y - 5}, {30, y - 5}, {30, y + 5}, {0, y + 5}});
    s.Parameter_Array_No(1) = 10;
    s.Current_Zone = 1;
    s.Edit_Value_Label = "Initial Hydraulic Heads [m]:";
    for (const auto& t : test::kTypedNumberTexts) {
        SCOPED_TRACE(std::string("\"") + t.text + "\"");
        s.Layer_Data(2, 1, 1) = 99;
        ui_.calls.clear();
        std::string left;
        set_modal_handler([&](QDialog& d) {
            auto* box = d.findChild<QLineEdit*>("ValueEdit_0");
            box->setText(QString::fromUtf8(t.text));
            d.findChild<QPushButton*>("Transfer_0")->click();
            left = box->text().toStdString();
            d.findChild<QPushButton*>("Cancel")->click();
            return d.result();
        });
        structure::Show_Zone_Values(1);
        if (!t.value) {
            EXPECT_EQ(ui_.messages(), std::vector<std::string>{
                                          test::typed_number_message("Initial Hydraulic Heads [m]", t.text)});
            EXPECT_EQ(left, t.text);
            EXPECT_EQ(s.Layer_Data(2, 1, 1), 99.0f);
        } else {
            EXPECT_TRUE(ui_.messages().empty());
            EXPECT_EQ(s.Layer_Data(2, 1, 1), *t.value);
        }
    }
    set_modal_handler({});
}

TEST_F(ZoneTransfer, TheZoneValueDialogKeepsItsGeometryThroughTheTransfer) {
    auto& s = state();
    const float y = s.Cell_World_Y(1, 1);
    zone(1, {{0, y - 5}, {30, y - 5}, {30, y + 5}, {0, y + 5}});
    s.Parameter_Array_No(1) = 10;
    s.Current_Zone = 1;
    s.Edit_Value_Label = "Initial Hydraulic Heads [m]:";
    QRect before, meter_shown, after;
    set_modal_handler([&](QDialog& d) {
        d.show();
        d.layout()->activate();
        before = d.geometry();
        // While the meter runs (events may be handled meanwhile) and after it is hidden again.
        auto* meter = d.findChild<QProgressBar*>("Meter");
        meter->show();
        d.layout()->activate();
        meter_shown = d.geometry();
        meter->hide();
        d.findChild<QLineEdit*>("ValueEdit_0")->setText("7");
        d.findChild<QPushButton*>("Transfer_0")->click();
        QCoreApplication::sendPostedEvents();
        d.layout()->activate();
        after = d.geometry();
        d.findChild<QPushButton*>("OK")->click();
        return d.result();
    });
    structure::Show_Zone_Values(1);
    EXPECT_EQ(s.Layer_Data(2, 1, 1), 7.0f);
    EXPECT_EQ(meter_shown, before);
    EXPECT_EQ(after, before);
}

} // namespace

namespace {

using namespace qx;
using namespace qx::mainwin;
using qx::core::Convert_Zone_File;
using qx::core::Load_Zones;
using qx::core::Save_Zones;
using qx::core::state;

struct TextFiles : ZoneEditor {};

TEST_F(TextFiles, PointFilesKeepTheirLayerRuleAndFixedForm) {
    auto& s = state();
    s.Current_Layer = 5;
    // Free-format input: the points go onto the layer shown; reading stops at a bad item.
    EXPECT_EQ(Read_Points_File_Text("4\n12.5,300,-2\n0.5 -0.25\n1e3\n7 8 x 9 9 9\n", 5), 2);
    EXPECT_EQ(Read_Points_File_Text(" 1\r\n 1  2  3\r\n", 2), 1);
    EXPECT_EQ(s.Digitize_Count, 3);
    EXPECT_EQ(s.Digitize_Layer(1), 5);
    EXPECT_EQ(Points_File_Text(5), " 2\r\n 12.5  300 -2\r\n .5 -.25  1000\r\n");
    EXPECT_EQ(Points_File_Text(3), " 0\r\n");
}

} // namespace

namespace {

using namespace qx;
using namespace qx::mainwin;
using qx::core::Convert_Zone_File;
using qx::core::Load_Zones;
using qx::core::Save_Zones;
using qx::core::state;

TEST_F(ZoneMouse, DigitizerClicksAddMoveAndEraseThePointsOfTheLayer) {
    auto& s = state();
    s.Editor_State = 1;
    s.Digitizer_Active = -1;
    w().set_button_value(4, 0); // the digitizer's key is down instead of "set value"
    s.Current_Layer = 1;
    s.Digitize_Value = 4;
    const auto click = [](int shift, float x, float y) {
        model_worksheet_MouseDown(1, shift, x, y);
        model_worksheet_MouseUp(1, 0, x, y);
    };
    click(0, 10, 10);
    click(0, 10, 10); // a click on a point without a move adds another
    click(0, 50, 50);
    ASSERT_EQ(s.Digitize_Count, 3);
    EXPECT_EQ(s.Digitize_Z(3), 4.0f);
    EXPECT_EQ(s.Digitize_Layer(3), 1);
    // A drag moves the held point.
    model_worksheet_MouseDown(1, 0, 51, 51);
    model_worksheet_MouseMove(1, 0, 80, 20);
    model_worksheet_MouseUp(1, 0, 80, 20);
    EXPECT_EQ(s.Digitize_Count, 3);
    EXPECT_EQ(s.Digitize_X(3), 80.0f);
    EXPECT_EQ(s.Digitize_Y(3), 20.0f);
    // Ctrl on the first point erases it; the last point takes its number.
    model_worksheet_MouseDown(1, 2, 10, 10);
    model_worksheet_MouseUp(1, 0, 10, 10);
    EXPECT_EQ(s.Digitize_Count, 2);
    EXPECT_EQ(s.Digitize_X(1), 80.0f);
    // A point of another layer is not found.
    s.Digitize_Layer(1) = 2;
    model_worksheet_MouseMove(0, 0, 80, 20);
    EXPECT_EQ(s.Digitize_Index, 0);
    model_worksheet_MouseDown(2, 0, 80, 20); // no point under the pointer: a beep
    EXPECT_GE(ui_.beeps(), 1);
    // The value dialog's OK: any readable text, "abc" as 0.
    s.Digitize_Index = 2;
    EXPECT_TRUE(structure::Digitize_Value_Store("abc"));
    EXPECT_EQ(s.Digitize_Z(2), 0.0f);
    EXPECT_EQ(s.Digitize_Value, 0.0f);
}

} // namespace

namespace {

using namespace qx;
using namespace qx::mainwin;
using qx::core::Convert_Zone_File;
using qx::core::Load_Zones;
using qx::core::Save_Zones;
using qx::core::state;

TEST_F(ZoneMouse, CtrlPressOrdersTheZonesAtThePointByArea) {
    auto& s = state();
    zone(1, {{0, 0}, {300, 0}, {300, 300}, {0, 300}}, 1);
    zone(2, {{50, 50}, {250, 50}, {250, 250}, {50, 250}}, 2);
    zone(3, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 3);
    zone(4, {{500, 500}, {600, 500}, {600, 600}}, 4);
    s.Current_Zone = 1;
    Zone_Left_Press(2, 150, 150);
    EXPECT_EQ(s.Zone_Table(1).Values(1), 3.0f); // the smallest in the lowest slot
    EXPECT_EQ(s.Zone_Table(2).Values(1), 2.0f);
    EXPECT_EQ(s.Zone_Table(3).Values(1), 1.0f);
    EXPECT_EQ(s.Zone_Table(4).Values(1), 4.0f);
    // While a zone is drawn the press changes nothing.
    s.Zone_Digitizing = -1;
    Zone_Left_Press(2, 150, 150);
    EXPECT_EQ(s.Zone_Table(1).Values(1), 3.0f);
}

} // namespace
