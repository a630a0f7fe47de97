// Convert Result Data to Initial Input Data: the boxes the model's simulation type enables, the
// forward pass over the result file that stores the ticked fields as datasets, its messages and the
// window's buttons.

#include "core/formats/ttc_file.h"
#include "core/services/file_dialogs.h"
#include "import_fixture.h"
#include "core/startup/open_model.h"
#include "results/convert_input.h"
#include "results/import_zones.h"
#include "results/qt/convert_input_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace qx::test {
namespace {

using core::Data_Status;
using results::ConvertInput;

// Puts a horizontal 2 x 2 x 2 model with flow and heat transport on top of the import fixture. The
// tests write Imp.nlo, tick boxes in the shared window, click Convert and read the datasets back
// with cell(). Answers for the scripted dialogs have to be queued before the click that raises
// them.
struct ConvertInputTest : ImportFixture {
    void SetUp() override {
        ImportFixture::SetUp();
        hooks().Show_Browse = [] {};
        core::Reset_File_Dialog();
        grid(2, 2, 2);
        // Flow and heat transport are on, species transport and freezing off; a test that needs
        // tracers calls tracers().
        Data_Status(10, 5) = 1;
        Data_Status(10, 6) = 1;
        Data_Status(10, 7) = 0;
        Data_Status(11, 6) = 0;
    }
    void TearDown() override {
        // The window is a shared object that outlives the test, so it is closed while the state
        // and hooks are still in place.
        results::ConvertInput_Form().close();
        ImportFixture::TearDown();
    }
    static void grid(int ncol, int nrow, int nlay, int orientation = 0) {
        auto& h = core::state().Model_Header;
        h.NCOL = static_cast<std::int16_t>(ncol);
        h.NROW = static_cast<std::int16_t>(nrow);
        h.NLAY = static_cast<std::int16_t>(nlay);
        Data_Status(2, 5) = static_cast<std::int16_t>(orientation);
    }
    // An empty list still switches species transport on and writes a table, one in which no tracer
    // is active.
    void tracers(std::initializer_list<int> active) {
        Data_Status(10, 7) = 1;
        core::Tracer_Table table{};
        for (int t : active)
            table[t - 1].Active = -1;
        core::Write_Ttc_File(dir / "Imp.ttc", table);
    }
    // The model's result file: the grid keys, then `body`.
    std::string nlo(const std::string& body, int i = 2, int j = 2, int k = 2) {
        // `i`, `j` and `k` are the counts written in the file, which may differ from the model's
        // on purpose. The name is the one the window offers by default, and a further call
        // replaces the file.
        return source_text("# I0\r\n " + std::to_string(i) + "\r\n# J0\r\n " + std::to_string(j) + "\r\n# K0\r\n " +
                               std::to_string(k) + "\r\n" + body,
                           "Imp.nlo");
    }
    ConvertInput& open() {
        results::Show_ConvertInput();
        return results::ConvertInput_Form();
    }
    static QCheckBox* box(const ConvertInput& w, const QString& name) { return w.findChild<QCheckBox*>(name); }
    // Sets the boxes directly, so a box that is disabled for the simulation type can be ticked
    // too. Every name must exist in the window, since the lookup result is used unchecked.
    static void tick(const ConvertInput& w, std::initializer_list<const char*> names) {
        for (const char* n : names)
            box(w, QString::fromLatin1(n))->setChecked(true);
    }
    static void click(const ConvertInput& w, const char* name) { w.findChild<QPushButton*>(name)->click(); }
    // The error numbers the error dialog was asked about, in order.
    std::vector<int> errors() const {
        std::vector<int> n;
        for (const auto& c : ui.of_kind("error"))
            n.push_back(c.value);
        return n;
    }
    // Captions only, in the order in which the windows were shown.
    std::vector<std::string> captions() const {
        std::vector<std::string> c;
        for (const auto& [caption, maximum] : progress_windows)
            c.push_back(caption);
        return c;
    }
};

// A block of the 2 x 2 x 2 grid: the value of file cell (i, j, k) is sign * (i + 2 (j - 1) + 4 (k - 1)).
const char* const kSigned = "-1 -2 -3 -4\r\n-5 -6 -7 -8\r\n";
// The same numbering without the sign: cell (1, 2, 2) holds 1 + 2 + 4 = 7 and cell (2, 1, 1) holds
// 2, so a value tells which file cell it came from.
const char* const kPlain = "1 2 3 4 5 6 7 8\r\n";

TEST_F(ConvertInputTest, BoxesAreEnabledByTheSimulationTypeAndTheActiveTracers) {
    struct Case {
        int flow, heat, species, freezing;
        std::vector<std::string> enabled;
    };
    // Porosity and temperature need heat or species transport, while the ice, solidus and liquidus
    // boxes need heat transport and freezing together. The flow boxes depend on flow alone.
    const std::vector<Case> cases = {
        {1, 0, 0, 0, {"chkPerm", "chkHead", "chkVx", "chkVy", "chkVz"}},
        {0, 1, 0, 0, {"chkPor", "chkTemp"}},
        {0, 1, 0, 1, {"chkPor", "chkIce", "chkTSol", "chkTLiq", "chkTemp"}},
        {0, 0, 1, 1, {"chkPor", "chkTemp"}}, // freezing needs heat transport
        {0, 2, 0, 1, {}},                    // heat transport is 1 exactly
    };
    for (const Case& c : cases) {
        Data_Status(10, 5) = static_cast<std::int16_t>(c.flow);
        Data_Status(10, 6) = static_cast<std::int16_t>(c.heat);
        Data_Status(11, 6) = static_cast<std::int16_t>(c.freezing);
        // The table must exist whenever species transport is on, or loading would report an error
        // and break the check after the loop.
        if (c.species) tracers({});
        else Data_Status(10, 7) = 0;
        // Loads the form data without showing the window, so the rules are tested apart from the
        // widgets.
        const results::Convert_Input_Form f = results::Load_Convert_Input();
        std::vector<std::string> enabled;
        for (int n = 0; n < results::Input_Field_Count; ++n)
            if (f.Enabled[n]) enabled.push_back(results::Input_Fields()[n].Control);
        EXPECT_EQ(enabled, c.enabled) << c.flow << c.heat << c.species << c.freezing;
        // No case names an active tracer, so all five tracer boxes stay disabled even where
        // species transport is on.
        EXPECT_EQ(f.Tracer_Enabled, (std::array<bool, 5>{}));
    }
    EXPECT_TRUE(ui.of_kind("error").empty());

    tracers({1, 3});
    ConvertInput& w = open();
    std::vector<bool> enabled;
    for (int t = 1; t <= 5; ++t)
        enabled.push_back(box(w, QStringLiteral("chkTracer_%1").arg(t))->isEnabled());
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, false, false}));
    // tracers() only wrote the file; the shared list is filled when the window opens and reads it.
    EXPECT_TRUE(writer::Tracer_List()(3).active);
    EXPECT_EQ(w.findChild<QLabel*>("lblFilename")->text().toStdString(), (dir / "Imp.nlo").string());
    EXPECT_EQ(w.findChild<QLabel*>("lblFilename")->toolTip().toStdString(),
              "File to convert: " + (dir / "Imp.nlo").string());
    for (QCheckBox* b : w.findChildren<QCheckBox*>())
        EXPECT_FALSE(b->isChecked());

    // Species transport without its ".ttc": reported when the window opens.
    w.close();
    // Data_Status still says that species transport is on, so the next opening looks for the
    // table.
    std::filesystem::remove(dir / "Imp.ttc");
    open();
    EXPECT_EQ(errors(), std::vector<int>{53});
}

TEST_F(ConvertInputTest, StoresTheTickedFieldsTurnedIntoTheModelsRowsAndLayers) {
    // The file holds more blocks than are ticked. "8*9" fills all eight cells of VX with 9.
    nlo(std::string("# POR\r\n") + kSigned + "# PERM\r\n" + kSigned + "# PHI\r\n" + kPlain + "# VX\r\n8*9\r\n" +
        "# TEMP\r\n" + kSigned);
    ConvertInput& w = open();
    tick(w, {"chkTemp", "chkHead"});
    ui.answer(MsgAnswer::Yes);
    click(w, "Convert");
    // Head comes before temperature although the boxes were ticked the other way round: fields are
    // handled in a fixed order. The first window has an empty caption.
    EXPECT_EQ(captions(), (std::vector<std::string>{"", "Converting Head, patience ...",
                                                     "Converting Temperature, patience ..."}));
    // Rows and layers run in opposite directions in file and model: row 1 of 2 takes j = 2 and
    // layer 1 of 2 takes k = 2, giving 1 + 2 + 4 = 7. Columns keep their order.
    EXPECT_FLOAT_EQ(cell(10, 1, 1, 1), 7); // file cell (1, 2, 2)
    EXPECT_FLOAT_EQ(cell(10, 2, 2, 2), 2); // file cell (2, 1, 1)
    EXPECT_FLOAT_EQ(cell(1402, 1, 1, 1), -7); // temperature keeps its sign
    // The file has a porosity block, but its box was not ticked.
    EXPECT_FALSE(dataset_exists(6));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"WARNING!!! - Current input will be overwritten!"});
    EXPECT_EQ(progress_hidden, 1);
    const auto busy = ui.of_kind("busy");
    // Stops here on an empty list, because front() and back() need an entry.
    ASSERT_FALSE(busy.empty());
    // The busy state is switched on first and off last, whatever happens in between.
    EXPECT_EQ(busy.front().value, 1);
    EXPECT_EQ(busy.back().value, 0);
    // The key lines I0, J0, K0, POR, PERM, PHI, VX, TEMP moved the bar on by one each.
    EXPECT_EQ(progress, 8);

    // Porosity and permeability are stored as absolute values; the file is read from the top again.
    ui.calls.clear();
    box(w, "chkHead")->setChecked(false);
    tick(w, {"chkPor", "chkPerm"});
    ui.answer(MsgAnswer::Yes);
    click(w, "Convert");
    EXPECT_EQ(ui.messages().size(), 1u); // the question only: no closing message
    // File cell (1, 2, 2) holds -7 and is stored as 7.
    EXPECT_FLOAT_EQ(cell(6, 1, 1, 1), 7);
    // File cell (2, 2, 2) holds -(2 + 2 + 4) = -8 and is stored as 8.
    EXPECT_FLOAT_EQ(cell(1401, 2, 1, 1), 8);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ConvertInputTest, AFieldNotFoundLeavesTheLaterOnesToBeFound) {
    // PERM before POR: porosity is searched first, so permeability is not found; head still is.
    nlo(std::string("# PERM\r\n") + kPlain + "# POR\r\n" + kSigned + "# PHI\r\n" + kPlain + "# VY\r\n" +
        kPlain);
    ConvertInput& w = open();
    // Porosity is found in the second block, past PERM, and the search for permeability then meets
    // no such key in the rest of the file. That failed search must not use up the file, or the
    // head block after POR would be lost as well.
    tick(w, {"chkPor", "chkPerm", "chkHead", "chkVx", "chkVy"});
    ui.answer(MsgAnswer::Yes);
    click(w, "Convert");
    EXPECT_TRUE(errors().empty());
    EXPECT_FLOAT_EQ(cell(6, 1, 1, 1), 7);
    EXPECT_FALSE(dataset_exists(1401));
    EXPECT_FLOAT_EQ(cell(10, 1, 1, 1), 7);
    // VX has no block at all, unlike PERM, which only stands too early; the closing message lists
    // both alike.
    EXPECT_FALSE(dataset_exists(1408));
    EXPECT_FLOAT_EQ(cell(1409, 2, 2, 2), 2);
    // Message 0 is the overwrite question, message 1 the closing list of fields without a block. A
    // run that finds everything has only the first.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1], "The result file " + (dir / "Imp.nlo").string() +
                                    " holds no block for: Permeability, Velocity (Vx).\n\rFields are searched "
                                    "in a fixed order; a block that stands before the block of a field "
                                    "searched earlier is not found.");
}

TEST_F(ConvertInputTest, TracerBlocksFollowTheComponentsOnePerActiveTracer) {
    tracers({1, 3});
    std::string body = "# ANZSUBS\r\n 4\r\n# ANZCHEM\r\n 2\r\n# TEMP\r\n" + std::string(kPlain);
    // Each block is filled with its own number, so the stored value says which block was taken.
    for (int c = 1; c <= 4; ++c)
        body += "# CONC         " + std::to_string(c) + "\r\n8*" + std::to_string(c) + "\r\n";
    nlo(body);
    ConvertInput& w = open();
    // Tracer 3 is the second active one, so its block is 2 components + 2 = 4. Temperature is
    // searched before the tracers, whatever the order of ticking.
    tick(w, {"chkTracer_3", "chkTemp"});
    ui.answer(MsgAnswer::Yes);
    click(w, "Convert");
    EXPECT_TRUE(errors().empty());
    // Blocks 1 and 2 are components, block 3 is tracer 1's (not ticked), block 4 tracer 3's.
    EXPECT_FLOAT_EQ(cell(1443, 1, 2, 2), 4);
    // Tracer 1 is active but not ticked: its block still counts towards the position of tracer
    // 3's, but nothing is stored for it.
    EXPECT_FALSE(dataset_exists(1441));
    EXPECT_FLOAT_EQ(cell(1402, 1, 1, 1), 7);
    EXPECT_EQ(captions().back(), "Converting Tracer 3, patience ...");
    EXPECT_EQ(ui.messages().size(), 1u);
}

// Three clicks meet three checks in turn: the file must exist, a box must be ticked, and the user
// must agree to overwrite. Each one ends the run before the progress window opens.
TEST_F(ConvertInputTest, RefusalsComeBeforeAnythingIsRead) {
    ConvertInput& w = open();
    tick(w, {"chkHead"});
    click(w, "Convert"); // no result file yet
    nlo(std::string("# PHI\r\n") + kPlain);
    // The file now exists, so with all boxes cleared the click gets as far as the second check.
    for (QCheckBox* b : w.findChildren<QCheckBox*>())
        b->setChecked(false);
    click(w, "Convert");
    tick(w, {"chkHead"});
    // Answering No to the question ends the conversion just as the refusals do.
    ui.answer(MsgAnswer::No);
    click(w, "Convert");
    const auto boxes = ui.of_kind("message");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Default file does not exist!\n\rPlease browse for a valid file.");
    EXPECT_EQ(boxes[0].title, "Convert Data");
    EXPECT_EQ(boxes[1].text, "You need to choose at least one parameter to convert.");
    EXPECT_EQ(boxes[2].text, "WARNING!!! - Current input will be overwritten!");
    EXPECT_EQ(boxes[2].title, "Overwrite file?");
    EXPECT_TRUE(progress_windows.empty());
    EXPECT_FALSE(dataset_exists(10));

    // A result file of another grid: refused before the question.
    ui.calls.clear();
    // Sixteen values for 2 x 2 x 4 cells: the file is complete in itself, and only its K0 of 4
    // disagrees with the model's 2 layers. No answer is queued because the question must not be
    // reached.
    const std::string other = nlo(std::string("# PHI\r\n") + kPlain + kPlain, 2, 2, 4);
    click(w, "Convert");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "The result file " + other + " belongs to another grid.");
    EXPECT_TRUE(progress_windows.empty());
    EXPECT_FALSE(dataset_exists(10));
}

TEST_F(ConvertInputTest, AVerticalModelReadsItsExchangedCounts) {
    grid(2, 3, 2, 1); // the file holds NCOL x NLAY x NROW = 2 x 2 x 3
    nlo("# PHI\r\n1 2 3 4 5 6 7 8 9 10 11 12\r\n", 2, 2, 3);
    ConvertInput& w = open();
    tick(w, {"chkHead"});
    ui.answer(MsgAnswer::Yes);
    click(w, "Convert");
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(ui.messages().size(), 1u);
    // In a vertical model the layer is the file's j, and the row runs against its k: layer 2 and
    // row 1 of 3 give j = 2 and k = 3, so 1 + 2 + 8 = 11.
    EXPECT_FLOAT_EQ(cell(10, 1, 1, 2), 11); // file cell (1, 2, 3)
    EXPECT_FLOAT_EQ(cell(10, 2, 3, 1), 2);  // file cell (2, 1, 1)
}

TEST_F(ConvertInputTest, BrowseShowsLongNamesShortenedHelpAndExit) {
    ConvertInput& w = open();
    const std::string chosen = (dir / (std::string(60, 'r') + ".nlo")).string();
    ui.answer(chosen);
    click(w, "Browse");
    const auto dialogs = ui.of_kind("open");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Open *.nlo Result File");
    const std::string shown = w.findChild<QLabel*>("lblFilename")->text().toStdString();
    // The label shows the first and last 50 characters around the dots; the form keeps the full
    // path, which is what a conversion needs.
    EXPECT_EQ(shown, chosen.substr(0, 50) + "...  ..." + chosen.substr(chosen.size() - 50));
    EXPECT_EQ(w.form().File, chosen);
    ui.answer(std::string());
    click(w, "Browse"); // cancelled: the file stays
    EXPECT_EQ(w.form().File, chosen);

    int help = 0;
    hooks().Call_Help = [&](int id) { help = id; };
    click(w, "Help");
    EXPECT_EQ(help, 99);
    click(w, "Exit");
    EXPECT_FALSE(w.isVisible());
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// The demo model with its result file: head and temperature become the model's initial values, each
// cell taking the value of its cell in the result file.
TEST_F(ConvertInputTest, TheDemoModelTakesItsResultsAsInitialValues) {
    // Works on copies in the temporary folder, since the conversion writes datasets beside the
    // model. Subfolders are not copied.
    for (const auto& e : std::filesystem::directory_iterator(QX_EXAMPLES))
        if (e.is_regular_file()) std::filesystem::copy_file(e.path(), dir / e.path().filename());
    std::int16_t ok = 0;
    core::Open_Model((dir / "demo.qx1").string(), "demo.qx1", ok);
    ASSERT_TRUE(ok);
    results::Convert_Input_Form form = results::Load_Convert_Input();
    EXPECT_EQ(form.File, (dir / "demo.nlo").string());
    form.Ticked[5] = form.Ticked[9] = true; // head, temperature
    ui.answer(MsgAnswer::Yes);
    results::Convert_Input(form);
    // The comparison below needs both datasets, so the test stops if the conversion reported an
    // error.
    ASSERT_TRUE(errors().empty());
    EXPECT_EQ(ui.messages().size(), 1u);

    const auto& h = core::state().Model_Header;
    for (const auto& [key, dataset] : {std::pair{"# PHI", 10}, std::pair{"# TEMP", 1402}}) {
        // A new stream for each field starts at the top of the file, so the order of the two
        // blocks does not matter here.
        TextStream in((dir / "demo.nlo").string());
        ASSERT_TRUE(results::Find_Key_Line(in, key));
        // Leaves the block in the shared NLO_Array, indexed by file cell. Passing columns, rows,
        // layers in this order fits a horizontal model; a vertical one has rows and layers
        // exchanged in the file.
        ASSERT_TRUE(results::ReadGrossArray(h.NCOL, h.NROW, h.NLAY, in, key));
        // Counting the mismatches gives one failure per field instead of one for each cell.
        int differing = 0;
        for (int k = 1; k <= h.NLAY; ++k)
            for (int j = 1; j <= h.NROW; ++j)
                for (int i = 1; i <= h.NCOL; ++i) {
                    const results::Model_Cell m = results::Map_Source_Cell(i, j, k);
                    // The comparison is exact, without a tolerance: head and temperature must
                    // reach the datasets unscaled and unrounded, only moved to the mapped cell.
                    if (cell(static_cast<std::int16_t>(dataset), m.column, m.row, m.layer) !=
                        results::NLO_Array(i, j, k))
                        ++differing;
                }
        EXPECT_EQ(differing, 0) << key;
    }
}

} // namespace
} // namespace qx::test
