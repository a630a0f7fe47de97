/*
 * Drives the new-grid dialog and the functions behind it, from typed text to the files on disk.
 * Grid_Number_Check turns five texts into a Grid_Number_Values or a refusal with message, title
 * and focus, and Grid_Number_Save turns those values into the model state and its files. Some
 * tests call the two directly, others go through the window with a modal handler that fills boxes
 * and clicks buttons. All of them share core::state() and Data_Status(2, 5), which holds the
 * orientation: 0 horizontal, 1 vertical, 2 cylindrical. A refused or failed grid must leave both
 * state and folder as they were.
 */
#include "structure/structure_fixture.h"

#include "core/companion/layer_file.h"
#include "structure/model_dimension.h"
#include "structure/qt/grid_number_form.h"

#include <QGroupBox>
#include <QRadioButton>

#include <filesystem>

namespace {

using namespace qx;
using namespace qx::structure;
using qx::test::StructureFixture;

// Adds the dialog's two helpers to the shared fixture, which supplies the scripted ui, the
// temporary folder dir and the readers for written files.
struct ModelDimension : StructureFixture {
    // Opens the dialog; `act` fills it and presses its buttons as the user would.
    void show(const std::function<void(Grid_Number&)>& act) {
        // The handler stands in for the dialog's modal loop. Its cast holds only while Grid_Number
        // is the one dialog opened through it. The result returned is whatever the clicked buttons
        // left in the dialog.
        set_modal_handler([&](QDialog& d) {
            auto& g = static_cast<Grid_Number&>(d);
            g.show();
            act(g);
            g.hide();
            return d.result();
        });
        // Must come after the handler is set, since act runs inside this call; checks placed after
        // show() therefore see the state once the dialog is done.
        Show_Grid_Number();
    }
    // Arguments follow the order of Grid_Number_Texts: columns, width, rows, height, layers. The
    // texts go in raw, so a test can enter a bad one and let OK judge it.
    static void fill(Grid_Number& g, const char* cols, const char* width, const char* rows,
                     const char* height, const char* layers) {
        set_text(g, "Number_of_Columns", cols);
        set_text(g, "Column_size", width);
        set_text(g, "Number_of_Rows", rows);
        set_text(g, "Row_Size", height);
        set_text(g, "Number_of_Layers", layers);
    }
};

TEST_F(ModelDimension, ChecksEveryBoxBeforeAnythingChanges) {
    // Where two boxes are wrong the earlier one is named: width "0" with height "x" puts the focus
    // on Column_size. 1e39 fits a double but not a float, whose limit is about 3.4e38, and 1e400
    // fits neither. A message quotes the text without its outer blanks. Rows that leave out the
    // orientation get 0.
    const struct {
        const char *cols, *width, *rows, *height, *layers;
        const char* message;
        const char* focus;
        int orientation = 0; // 1: the layers are cross sections
    } cases[] = {
        {"30", "abc", "20", "50", "1", "Please enter a positive value.", "Column_size"},
        {"30", "0", "20", "x", "1", "Please enter a positive value.", "Column_size"},
        {"30", "-5", "20", "50", "1", "Please enter a positive value.", "Column_size"},
        {"30", "1e39", "20", "50", "1", "Please enter a positive value.", "Column_size"},
        {"30", "1e400", "20", "50", "1", "Please enter a positive value.", "Column_size"},
        {"30", "100", "20", "0", "1", "Please enter a positive value.", "Row_Size"},
        // A count above 32766 (the centre tables run to the count + 1) is too large, in the one
        // wording of typed numbers, naming the numbers its box takes; the layer box takes 1 to 80.
        {"32767", "100", "20", "50", "1",
         "Number of columns: \"32767\" is too large; it takes numbers from 1 to 32766.", "Number_of_Columns"},
        {"40000", "100", "20", "50", "1",
         "Number of columns: \"40000\" is too large; it takes numbers from 1 to 32766.", "Number_of_Columns"},
        {"30", "100", " 1e400 ", "50", "1",
         "Number of rows: \"1e400\" is too large; it takes numbers from 1 to 32766.", "Number_of_Rows"},
        {"30", "100", "32766.6", "50", "1",
         "Number of rows: \"32766.6\" is too large; it takes numbers from 1 to 32766.", "Number_of_Rows"},
        {"30", "100", "20", "50", "1e400",
         "Number of layers: \"1e400\" is too large; it takes numbers from 1 to 80.", "Number_of_Layers"},
        {"30", "100", "20", "50", "40000",
         "Number of layers: \"40000\" is too large; it takes numbers from 1 to 80.", "Number_of_Layers"},
        // Every layer count above 80 in that one wording, naming the box as the dialog shows it: its
        // frame reads "Cross Sections" in a vertical model.
        {"30", "100", "20", "50", "81",
         "Number of layers: \"81\" is too large; it takes numbers from 1 to 80.", "Number_of_Layers"},
        {"30", "100", "20", "50", "32766",
         "Number of layers: \"32766\" is too large; it takes numbers from 1 to 80.", "Number_of_Layers"},
        {"30", "100", "20", "50", "32767",
         "Number of layers: \"32767\" is too large; it takes numbers from 1 to 80.", "Number_of_Layers"},
        {"30", "100", "20", "50", "81",
         "Number of cross sections: \"81\" is too large; it takes numbers from 1 to 80.", "Number_of_Layers",
         1},
        {"30", "100", "20", "50", "32766",
         "Number of cross sections: \"32766\" is too large; it takes numbers from 1 to 80.",
         "Number_of_Layers", 1},
        {"30", "100", "20", "50", "32767",
         "Number of cross sections: \"32767\" is too large; it takes numbers from 1 to 80.",
         "Number_of_Layers", 1},
        {"30", "100", "20", "50", "40000",
         "Number of cross sections: \"40000\" is too large; it takes numbers from 1 to 80.",
         "Number_of_Layers", 1},
        {"30", "100", "20", "50", "0", "Please enter a positive value.", "Number_of_Layers", 1},
        // A count below 1, however far, is not positive.
        {"0", "100", "20", "50", "1", "Please enter a positive value.", "Number_of_Columns"},
        {"-40000", "100", "20", "50", "1", "Please enter a positive value.", "Number_of_Columns"},
        {"30", "100", "-2", "50", "1", "Please enter a positive value.", "Number_of_Rows"},
        {"30", "100", "- 1e400", "50", "1", "Please enter a positive value.", "Number_of_Rows"},
        {"30", "100", "20", "50", "-40000", "Please enter a positive value.", "Number_of_Layers"},
        {"30", "100", "20", "50", "0", "Please enter a positive value.", "Number_of_Layers"},
        {"30000", "100", "30000", "50", "1", "Out of memory", ""},
        // A decimal comma would be read as the whole number before it.
        {"30", "2,5", "20", "50", "1",
         "Column size [m]: \"2,5\" is not a number; use a point as the decimal sign and no thousands "
         "separator.",
         "Column_size"},
        {"30", "100", "20", "50", "1 ,5",
         "Number of layers: \"1 ,5\" is not a number; use a point as the decimal sign and no thousands "
         "separator.",
         "Number_of_Layers"},
    };
    for (const auto& c : cases) {
        Grid_Number_Texts t{c.cols, c.width, c.rows, c.height, c.layers};
        Grid_Number_Values v;
        // Set on each pass, because the check reads it to choose between "layers" and "cross
        // sections", and a 1 left by one row would change the wording for the next.
        core::Data_Status(2, 5) = static_cast<std::int16_t>(c.orientation);
        const auto refusal = Grid_Number_Check(t, v);
        // An assertion that stops the test, since the lines below dereference the refusal.
        ASSERT_TRUE(refusal) << c.message;
        EXPECT_EQ(refusal->text, c.message);
        EXPECT_EQ(refusal->title, "Error");
        // Empty for "Out of memory": there each count is valid alone, and only 30000 x 30000 = 900
        // million cells is too much, so no single box is at fault.
        EXPECT_EQ(refusal->focus, c.focus);
    }
    // Rounding half to even, a letter ends the number, blanks are dropped, 80 layers pass; so do
    // 32766 columns or rows, the most a count takes.
    const struct {
        // 30.5 gives 30 and 31.5 gives 32, the even neighbour each time. 32766.5 likewise gives
        // 32766 and passes, while the 32766.6 above goes to 32767 and is refused. In "2O" the
        // letter O ends the number at 2.
        Grid_Number_Texts texts;
        std::int16_t ncol, nrow, nlay;
        float width, height;
        int orientation = 0;
    } accepted[] = {
        {{"30.5", "2O", "31.5", " 5 0 ", "80"}, 30, 32, 80, 2.0f, 50.0f},
        {{"30", "2", "31", "50", "80"}, 30, 31, 80, 2.0f, 50.0f, 1},
        {{"32766", "10", "2", "5", "1"}, 32766, 2, 1, 10.0f, 5.0f},
        {{"2", "10", "32766.5", "5", "3"}, 2, 32766, 3, 10.0f, 5.0f},
    };
    for (const auto& a : accepted) {
        SCOPED_TRACE(a.texts.Number_of_Columns + " " + a.texts.Number_of_Rows);
        Grid_Number_Values v;
        core::Data_Status(2, 5) = static_cast<std::int16_t>(a.orientation);
        ASSERT_FALSE(Grid_Number_Check(a.texts, v));
        EXPECT_EQ(v.NCOL, a.ncol);
        EXPECT_EQ(v.NROW, a.nrow);
        EXPECT_EQ(v.NLAY, a.nlay);
        EXPECT_EQ(v.Column_size, a.width);
        EXPECT_EQ(v.Row_Size, a.height);
    }

    // Through the window: the message, its focus, and a model left as it was.
    core::state().Model_Header.NCOL = 7;
    // The 7 columns set before are neither the 30 typed here nor a default the test relies on, so
    // a header touched too early would show.
    show([&](Grid_Number& g) {
        fill(g, "30", "100", "20", "50", "81");
        click(g, "OK");
        EXPECT_EQ(g.focusWidget(), child<QLineEdit>(g, "Number_of_Layers"));
    });
    EXPECT_EQ(ui.messages(), std::vector<std::string>{
                                 "Number of layers: \"81\" is too large; it takes numbers from 1 to 80."});
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(core::state().Model_Header.NCOL, 7);
    // -1 means the dialog ended without making a grid; a successful OK sets 0.
    EXPECT_EQ(core::state().Dialog_Cancelled, -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "model.xy"));
}

// Follows one good grid through everything OK touches: sizes, position, sheet, cell coordinates,
// title, files and layer defaults.
TEST_F(ModelDimension, OkMakesAUniformGridAndWritesItsFiles) {
    auto& s = core::state();
    // Position and angle start away from zero so that the reset to 0 further down is really
    // tested.
    s.Grid_Left = 500;
    s.Grid_Angle = 30;
    s.Grid_Rad = 0.5f;
    s.Model_Header.Model_Description = "Test";
    core::Data_Status(2, 5) = 1; // reset by the opening
    show([&](Grid_Number& g) {
        EXPECT_EQ(core::Data_Status(2, 5), 0);
        EXPECT_FALSE(child<QRadioButton>(g, "optGHE")->isVisible());
        fill(g, "30", "100", "20", "50", "3");
        click(g, "OK");
    });
    EXPECT_EQ(s.Dialog_Cancelled, 0);
    EXPECT_TRUE(ui.messages().empty());
    const auto& h = s.Model_Header;
    EXPECT_EQ(h.NCOL, 30);
    EXPECT_EQ(h.NROW, 20);
    EXPECT_EQ(h.NLAY, 3);
    // Widths are stored from index 1 to NCOL; slot 0 exists but stays 0.
    EXPECT_EQ(s.DELR.ubound(), 30);
    EXPECT_EQ(s.DELR(0), 0.0f);
    EXPECT_EQ(s.DELR(30), 100.0f);
    EXPECT_EQ(s.DELC(20), 50.0f);
    // The centre table has one entry past the last column, 30 + 1 = 31. With 32766 columns that
    // index is 32767, the largest a 16-bit integer holds.
    EXPECT_EQ(s.Column_Center_X.ubound(), 31);
    EXPECT_EQ(s.Grid_Left, 0.0f);
    // The grid's lower edge lies at 0, so the top is 20 rows x 50 m = 1000.
    EXPECT_EQ(s.Grid_Top, 1000.0f);
    EXPECT_EQ(s.Grid_Angle, 0.0f);
    EXPECT_EQ(s.Grid_Rad, 0.0f);
    // Twice the grid's extent each way: 2 x 30 x 100 = 6000 and 2 x 20 x 50 = 2000.
    EXPECT_EQ(h.Sheet_X2, 6000.0f);
    EXPECT_EQ(h.Sheet_Y2, 2000.0f);
    // The coordinates fit the new position at once: cell (1, 1) centred 50 m in, 25 m down.
    EXPECT_FLOAT_EQ(s.Cell_World_X(1, 1), 50.0f);
    // Rows count downwards from the top: 1000 - 50 / 2 = 975.
    EXPECT_FLOAT_EQ(s.Cell_World_Y(1, 1), 975.0f);
    // 13 characters of prefix and 4 of title make 17; the rest of the fixed-length description is
    // not compared.
    EXPECT_EQ(h.Model_Description.str().substr(0, 17), "Horizontal - Test");
    // ".xy" and the counts of the model file; the layer table has its defaults.
    const std::string xy = bytes("model.xy");
    // Each count has a leading blank and the first two are filled up to 14 characters, so " 30" is
    // followed by 11 blanks.
    EXPECT_EQ(xy.substr(0, xy.find("\r\n")),
              " 30" + std::string(11, ' ') + " 20" + std::string(11, ' ') + " 3 ");
    EXPECT_EQ(model_key("DIMENSION", "NX"), "30");
    EXPECT_EQ(model_key("DIMENSION", "NY"), "20");
    EXPECT_EQ(model_key("DIMENSION", "NZ"), "3");
    // Layer arrays count from 0, so index 2 is the third and last layer of this grid.
    EXPECT_EQ(s.Layer_Real_Array(2), 1.0f);
    EXPECT_EQ(s.Layer_Transmissivity_Option(2), -1);
}

// The orientation takes effect on the click, not on OK, and the layer box follows it.
TEST_F(ModelDimension, OrientationOptionsWarnAndSetTheLayerFrame) {
    show([&](Grid_Number& g) {
        child<QRadioButton>(g, "Vertical")->click();
        EXPECT_EQ(core::Data_Status(2, 5), 1);
        EXPECT_EQ(child<QGroupBox>(g, "Frame3")->title(), "Cross Sections");
        // A count other than 1, so that the fall to 1 under Cylindrical can be seen.
        set_text(g, "Number_of_Layers", "4");
        child<QRadioButton>(g, "Cylindrical")->click();
        EXPECT_EQ(core::Data_Status(2, 5), 2);
        EXPECT_EQ(child<QLineEdit>(g, "Number_of_Layers")->text(), "1");
        EXPECT_FALSE(child<QLineEdit>(g, "Number_of_Layers")->isEnabled());
        child<QRadioButton>(g, "Horizontal")->click();
        EXPECT_EQ(child<QGroupBox>(g, "Frame3")->title(), "Layers");
        EXPECT_TRUE(child<QLineEdit>(g, "Number_of_Layers")->isEnabled());
        // Going back to Horizontal frees the box but does not bring back the 4 typed earlier.
        EXPECT_EQ(child<QLineEdit>(g, "Number_of_Layers")->text(), "1");
        child<QRadioButton>(g, "Cylindrical")->click();
        click(g, "Help");
        // No other box was filled, so this OK also shows that the values the dialog opens with are
        // accepted.
        click(g, "OK");
    });
    // Four option clicks, Help and OK leave three messages in all, the first from the click on
    // Vertical.
    ASSERT_EQ(ui.of_kind("message").size(), 3u);
    EXPECT_EQ(ui.messages()[0], "Layers are now understood as vertical cross sections.\n\r\rOnce saved, this "
                                "cannot be changed anymore!");
    EXPECT_EQ(ui.of_kind("message")[1].title, "Warning");
    EXPECT_EQ(help, std::vector<int>{22});
    // Cylindrical: ".l" written for the one layer, confined and 1 m thick.
    const std::string l = bytes("model.l");
    // The three lines are the layer count, the layer's type and its thickness, 5 + 5 + 4 = 14
    // bytes with their line ends.
    EXPECT_EQ(l.substr(0, 14), " 1 \r\n 0 \r\n 1\r\n");
    EXPECT_EQ(core::state().Model_Header.NLAY, 1);
    EXPECT_EQ(core::Data_Status(2, 5), 2);
}

// A grid of three layers meets a layer file that describes one. Layer 0 must come from the file,
// and the others from the defaults rather than from what memory still held.
TEST_F(ModelDimension, LayersBeyondAShorterLayerFileGetTheDefaults) {
    auto& s = core::state();
    qx::test::write_bytes(dir / "model.l", " 1 \r\n 1 \r\n 4\r\n 0 -1 -1 -1  0  0  0\r\n");
    s.Layer_Real_Array(2) = 0; // left by an earlier grid
    s.Layer_Type_Array(2) = 3;
    Grid_Number_Values v;
    ASSERT_FALSE(Grid_Number_Check({"3", "10", "2", "10", "3"}, v));
    // Save takes the values the check has filled in, so the check has to pass first.
    Grid_Number_Save(v);
    EXPECT_EQ(s.Layer_Type_Array(0), 1);
    EXPECT_EQ(s.Layer_Real_Array(0), 4.0f);
    EXPECT_EQ(s.Layer_Real_Array(2), 1.0f);
    EXPECT_EQ(s.Layer_Type_Array(2), 0);
}

TEST_F(ModelDimension, TheExchangerOptionShowsOnlyWithTheFeatureFlag) {
    int opened = 0;
    // Counts calls in place of opening the real exchanger window.
    hooks().Ground_Heat_Exchanger = [&] { ++opened; };
    core::state().Feature_Flag = -1;
    show([&](Grid_Number& g) {
        auto* ghe = child<QRadioButton>(g, "optGHE");
        EXPECT_TRUE(ghe->isVisible());
        ghe->click();
        click(g, "Cancel");
    });
    // The click alone calls the hook, and Cancel afterwards still counts as cancelled.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(core::state().Dialog_Cancelled, -1);
}

TEST_F(ModelDimension, AFailedWriteIsReportedAndChangesNothing) {
    auto& s = core::state();
    // Cylindrical, because in that orientation the save writes ".l" itself, which is the file
    // blocked next.
    core::Data_Status(2, 5) = 2;
    std::filesystem::create_directory(dir / "model.l"); // ".l" cannot be replaced
    Grid_Number_Values v{10, 5, 1, 10, 10};
    // Differs from the 1 layer in v, so a header assigned before the failing write would be
    // noticed.
    s.Model_Header.NLAY = 4;
    const auto ncol = s.Model_Header.NCOL;
    EXPECT_NE(qx::test::error_of([&] { Grid_Number_Save(v); }), 0);
    EXPECT_EQ(s.Model_Header.NCOL, ncol);
    EXPECT_EQ(s.Model_Header.NLAY, 4);
    EXPECT_FALSE(std::filesystem::exists(dir / "model.xy"));

    // Through the window: the error's own text, the dialog stays open.
    show([&](Grid_Number& g) {
        // Opening the dialog puts the orientation back to horizontal, so Cylindrical has to be
        // chosen again for OK to reach the blocked ".l".
        child<QRadioButton>(g, "Cylindrical")->click();
        click(g, "OK");
        EXPECT_TRUE(g.isVisible());
    });
    // At least the orientation warning and the report of the failed write.
    ASSERT_GE(ui.messages().size(), 2u);
    // Shows that the input passed the check and that the message comes from the save.
    EXPECT_NE(ui.messages().back(), "Please enter a positive value.");
    EXPECT_EQ(ui.of_kind("message").back().title, "Error");
    EXPECT_EQ(s.Dialog_Cancelled, -1);
}

// The save is all or nothing across its files: blocking either of the other two must also leave
// ".l" untouched.
TEST_F(ModelDimension, CylindricalWritesItsLayerFileOnlyWithTheGrid) {
    auto& s = core::state();
    core::Data_Status(2, 5) = 2;
    s.Model_Header.NLAY = 4;
    s.Layer_Type_Array(0) = 1;
    // Puts a four-layer ".l" and a model file on disk, so there is old content to be kept.
    core::Write_L_File();
    core::Write_Model_File();
    // ".xy", then the model file, cannot be replaced: ".l" keeps its old layers as well.
    for (const char* blocked : {"model.xy", "model.qx1"}) {
        const auto path = dir / blocked;
        const std::string kept = std::filesystem::exists(path) ? qx::test::read_bytes(path) : "";
        // A directory cannot be created under a name that a file still holds, so the file goes
        // first; its bytes wait in kept.
        if (std::filesystem::exists(path)) std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        // Taken after the block is in place, so the comparison sees only what the save itself did,
        // including files left behind.
        const auto before = folder();
        Grid_Number_Values v{10, 5, 1, 10, 10};
        EXPECT_NE(qx::test::error_of([&] { Grid_Number_Save(v); }), 0) << blocked;
        EXPECT_EQ(folder(), before) << blocked;
        EXPECT_EQ(s.Model_Header.NLAY, 4) << blocked;
        EXPECT_EQ(s.Layer_Type_Array(0), 1) << blocked;
        std::filesystem::remove(path);
        // Restored so that the next round is blocked by its own file alone. An empty kept means
        // there was no file to bring back.
        if (!kept.empty()) qx::test::write_bytes(path, kept);
    }
    // With every file writable all three are written.
    Grid_Number_Values v{10, 5, 1, 10, 10};
    Grid_Number_Save(v);
    // The first line now counts 1 layer where the file held 4.
    EXPECT_EQ(bytes("model.l").substr(0, 3), " 1 ");
    EXPECT_EQ(bytes("model.xy").substr(0, 3), " 10");
    EXPECT_EQ(model_key("DIMENSION", "NX"), "10");
}

} // namespace
