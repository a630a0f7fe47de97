/*
 * Runs Control() on a complete flow model and on variants of it, and compares what the user is
 * told with the expected text. The variants are made by deleting or rewriting dataset files in the
 * test folder and by setting Data_Status cells, the two sources that decide a verdict here. A
 * refusal arrives in one of two ways: as a message recorded by ui, when input is missing or wrong,
 * or as an entry in errors, when a file or the folder cannot be read as expected. Both also leave
 * Input_Error nonzero. The last test checks a copy of the demo model, loaded through its model
 * file.
 */
#include "writer/completeness_check.h"

#include "core/modelfile/model_file.h"
#include "platform/folder_root.h"
#include "writer_fixture.h"

#include <functional>

using namespace qx;
using namespace qx::core;
using namespace qx::writer;
using qx::test::write_bytes;

namespace {

// Each test starts from a model that passes, so a refusal can only come from what the test itself
// changed.
struct CompletenessCheck : test::WriterFixture {
    void SetUp() override {
        WriterFixture::SetUp();
        complete_flow_model();
    }
    // The text of the one message the check showed, or "" when it passed.
    std::string check() {
        // Only the messages of this run may count, so the recorded calls are dropped first. The
        // errors list is not cleared here: an entry left from earlier would make a passing check
        // look inconsistent below.
        ui.calls.clear();
        state().Input_Error = 0;
        const bool failed = Control();
        const auto msgs = ui.messages();
        // Control() returns true for a refusal, and a refusal must leave a trace: a message or an
        // error. When only an error was recorded, this function still returns "", so callers have
        // to look at errors as well.
        EXPECT_EQ(failed, !msgs.empty() || !errors.empty());
        EXPECT_EQ(state().Input_Error != 0, failed);
        if (msgs.empty()) return "";
        // The check stops at the first fault, so even a model with several faults gives exactly
        // one message and one beep.
        EXPECT_EQ(msgs.size(), 1u);
        EXPECT_EQ(ui.beeps(), 1);
        return msgs.back();
    }
};

TEST_F(CompletenessCheck, ACompleteFlowModelPasses) {
    EXPECT_EQ(check(), "");
    EXPECT_TRUE(errors.empty());
}

TEST_F(CompletenessCheck, TheFirstMissingOrWrongItemIsNamed) {
    const std::string wrong = "Wrong value defined in: ";
    const struct {
        const char* name;
        // The fixture is passed in for the rows that touch files. Data_Status is a free function,
        // so rows that only set cells ignore the parameter.
        std::function<void(CompletenessCheck&)> change;
        std::string message;
    } cases[] = {
        {"no grid file",
         [](auto& t) {
             // The zone status is cleared too, yet the grid is what gets named: the grid comes
             // before the property zones in the order of the check.
             std::filesystem::remove(t.file(".xy"));
             Data_Status(3, 12) = 0;
         },
         "Define the model grid first in: |Grid|Mesh Size."},
        {"no layer file", [](auto& t) { std::filesystem::remove(t.file(".l")); },
         "Define the layer type first in: |Grid|Layer Type."},
        {"section without layer file",
         [](auto& t) {
             std::filesystem::remove(t.file(".l"));
             // The layer file is missing as in the row before, but cell (2, 5) = 1 turns the
             // request into one for the cross section options.
             Data_Status(2, 5) = 1;
         },
         "Define the layer type first in: |Grid|Cross Section Options."},
        {"cylinder without layer file",
         [](auto& t) {
             std::filesystem::remove(t.file(".l"));
             // With (2, 5) = 2 no layer file is needed at all, and the model passes.
             Data_Status(2, 5) = 2;
         },
         ""},
        {"top of layers",
         [](auto&) {
             // With (1, 1) at 0 a second cell picks the wording: (7, 7) = 2 asks for the top of
             // layers, (7, 6) = 2 for the bottom, and (2, 5) = 1 for the front of cross sections.
             Data_Status(1, 1) = 0;
             Data_Status(7, 7) = 2;
         },
         "Define top of layers first in: |Grid|Top of Layers."},
        {"front of sections",
         [](auto&) {
             Data_Status(1, 1) = 0;
             Data_Status(2, 5) = 1;
         },
         "Define front of cross sections first in: |Grid|Top of Layers."},
        {"bottom of layers",
         [](auto&) {
             Data_Status(1, 1) = 0;
             Data_Status(7, 6) = 2;
         },
         "Define bottom of layers first in: |Grid|Bottom of Layers."},
        {"zones", [](auto&) { Data_Status(3, 12) = 0; },
         "Define the Property Zones first in: |Grid|Property Zones."},
        {"zone 15",
         [](auto& t) {
             // The grid has 12 cells, one value for each. 15 is the highest zone accepted.
             t.dataset(".mds", {1, 15, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
         },
         ""},
        {"zone 16",
         [](auto& t) {
             // The bad value sits in the twelfth and last cell, so a scan that ended early would
             // let it through.
             t.dataset(".mds", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 16});
         },
         wrong + "|Grid|Property Zones.\n\rValue needs to be between 1 and 15."},
        {"zone 0", [](auto& t) { t.uniform(".mds", 0); },
         wrong + "|Grid|Property Zones.\n\rValue needs to be between 1 and 15."},
        {"zone 0.5", [](auto& t) { t.uniform(".mds", 0.5f); },
         wrong + "|Grid|Property Zones.\n\rValue needs to be between 1 and 15."},
        {"zone 2.5",
         [](auto& t) {
             // The sixth cell is reached before the 16 in the twelfth, so its fault is the one
             // named. 2.5 lies within 1 to 15 and fails only as a fraction, whereas 0.5 above
             // fails the range test first and gets the range message.
             t.dataset(".mds", {1, 1, 1, 1, 1, 2.5f, 1, 1, 1, 1, 1, 16});
         },
         wrong + "|Grid|Property Zones.\n\rValue needs to be a whole number between 1 and 15."},
        {"no zone map", [](auto& t) { std::filesystem::remove(t.file(".mds")); },
         wrong + "|Grid|Property Zones.\n\rValue needs to be between 1 and 15."},
        {"type", [](auto&) { Data_Status(10, 1) = 0; },
         "Define the simulation type first in: |Type|Settings."},
        {"coupling", [](auto&) { Data_Status(10, 2) = 0; },
         "Define the update between depending properties first in: |Type|Coupling."},
        {"info", [](auto&) { Data_Status(10, 3) = 0; },
         "Define the Runtime Information Level and the Resultfile Format first in: |Type|Info/Results."},
        {"solver", [](auto&) { Data_Status(10, 4) = 0; },
         "Define the Solver Parameters first in: |Time|Solver Parameters..."},
        {"PLU solver",
         [](auto&) {
             Data_Status(10, 4) = 0;
             // Cell (8, 4) = 2 lifts the demand for solver parameters that the row before runs
             // into.
             Data_Status(8, 4) = 2;
         },
         ""},
        {"flow boundaries", [](auto&) { Data_Status(2, 8) = 0; },
         "Define the Flow Boundaries first in: |Flow|Flow Boundaries."},
        {"flow code 0", [](auto& t) { t.uniform(".ibd", 0); },
         wrong + "|Flow|Flow Boundaries.\n\rValid values are 1, -1, or 2."},
        {"flow code 1.5", [](auto& t) { t.uniform(".ibd", 1.5f); },
         wrong + "|Flow|Flow Boundaries.\n\rValid values are 1, -1, or 2."},
        {"flow codes -1 and 2",
         [](auto& t) {
             // Together with the 1 these are all the valid codes, mixed in one dataset.
             t.dataset(".ibd", {-1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, -1});
         },
         ""},
        {"prescribed flow skips boundaries",
         [](auto& t) {
             // A boundary code of 0 is refused two rows up. Here (4, 2) = 1 keeps the codes from
             // being looked at, and (4, 1) = 2 marks the prescribed field as defined; without the
             // latter the next row is refused.
             t.uniform(".ibd", 0);
             Data_Status(4, 2) = 1;
             Data_Status(4, 1) = 2;
         },
         ""},
        {"prescribed flow field", [](auto&) { Data_Status(4, 2) = 1; },
         "Define the prescribed flow field first in: |Flow|Prescribed Flow Field."},
        {"porosity with reactions",
         [](auto& t) {
             // A missing porosity file matters only because (10, 8) is set; the row after this one
             // removes the same file and passes.
             std::filesystem::remove(t.file(".por"));
             Data_Status(10, 8) = 1;
         },
         "Define the rock porosity first in: |Flow|Initial Permeabiltiy/Porosity."},
        {"no porosity without reactions", [](auto& t) { std::filesystem::remove(t.file(".por")); }, ""},
        {"negative porosity",
         [](auto& t) {
             t.uniform(".por", -0.1f);
             // A negative porosity is refused even with this cell at 0.
             Data_Status(10, 5) = 0;
         },
         wrong + "|Flow|Initial Permeability / Porosity.\n\rNegative porosity is not a valid entry."},
        {"permeability", [](auto& t) { std::filesystem::remove(t.file(".per")); },
         "Define the rock permeability first in: |Flow|Initial Permeabiltiy/Porosity."},
        {"negative permeability", [](auto& t) { t.uniform(".per", -1e-12f); },
         wrong + "|Flow|Initial Permeability / Porosity.\n\rNegative permeability is not a valid entry."},
        {"heat boundaries", [](auto&) { Data_Status(10, 6) = 1; },
         "Define the Heat Boundaries first in: |Heat|Thermal Boundaries."},
        {"heat codes",
         [](auto& t) {
             // The heat rows build on each other: each one supplies what the message before it
             // asked for and so reaches the next demand. Here the boundaries count as defined
             // through (3, 8) = 2, and the code -2 is then refused.
             Data_Status(10, 6) = 1;
             Data_Status(3, 8) = 2;
             t.uniform(".hbo", -2);
         },
         wrong + "|Heat|Thermal Boundaries.\n\rValid values are 1, -1, or 2."},
        {"thermal properties",
         [](auto& t) {
             Data_Status(10, 6) = 1;
             Data_Status(3, 8) = 2;
             t.uniform(".hbo", 2);
         },
         "Define the Thermal Rock Properties first in: |Heat|Thermal Rock Properties."},
        {"ice",
         [](auto& t) {
             Data_Status(10, 6) = 1;
             Data_Status(3, 8) = 2;
             t.uniform(".hbo", 1);
             // Answers the request for thermal rock properties, so that (11, 6) = 1 can bring up
             // the ice content.
             Data_Status(10, 14) = 2;
             Data_Status(11, 6) = 1;
         },
         "Define the Ice Content first in: |Heat|Permafrost|Ice Content."},
        {"solidus",
         [](auto& t) {
             Data_Status(10, 6) = 1;
             Data_Status(3, 8) = 2;
             t.uniform(".hbo", 1);
             Data_Status(10, 14) = 2;
             Data_Status(11, 6) = 1;
             Data_Status(5, 1) = Data_Status(5, 7) = 2;
         },
         "Define the Solidus Temperature first in: |Heat|Permafrost|Solidus Temperature."},
        {"ice above porosity",
         [](auto& t) {
             Data_Status(11, 6) = 1;
             // The model's porosity is 0.25, so 0.3 is too much ice. This comparison runs although
             // the row leaves the heat cell (10, 6) alone.
             t.uniform(".ice", 0.3f);
         },
         "Ice Content is greater than Porosity in minimum one case.\n\rPlease check Ice Content!"},
        {"ice equal to porosity goes on",
         [](auto& t) {
             Data_Status(11, 6) = 1;
             t.uniform(".ice", 0.25f);
             // Ice of 0.25 equals the porosity and is allowed. Switching on (10, 8) gives the
             // check a later item to stop at, which proves that it went past the ice.
             Data_Status(10, 8) = 1;
         },
         "Define the Fluids Distribution first in: |Reaction|Fluids Distribution."},
        {"tracer", [](auto&) { Data_Status(10, 7) = 1; },
         "Check the Tracer definition first in: |Transport|Tracer.\n\rYou do not have to define a Tracer, "
         "but to click OK"},
        {"initial tracer",
         [](auto& t) {
             Data_Status(10, 7) = 1;
             Data_Status(10, 9) = 2;
             Data_Status(3, 14) = 2;
             // 5.5 is just above the upper limit of 5. Cell (10, 9) = 2 answers the tracer request
             // of the row before.
             t.uniform(".itr", 5.5f);
         },
         wrong + "|Transport|Initial Tracer Distribution|Constant Concentration.\n\rValid values are 0 to 5"},
        {"transport codes before the boundaries",
         [](auto&) {
             // Neither the codes nor the status of the transport boundaries are given, and the
             // complaint is about the codes: they are tested before the status. The next row has
             // valid codes of -1 and so gets the request to define the boundaries.
             Data_Status(10, 7) = 1;
             Data_Status(10, 9) = 2;
         },
         wrong + "|Transport|Transport Boundaries.\n\rValid values are 1 or -1."},
        {"transport boundaries",
         [](auto& t) {
             Data_Status(10, 7) = 1;
             Data_Status(10, 9) = 2;
             t.uniform(".tic", -1);
         },
         "Define the Transport Boundaries first in: |Transport|Transport Boundaries."},
        {"dispersivity",
         [](auto& t) {
             Data_Status(10, 7) = 1;
             Data_Status(10, 9) = 2;
             t.uniform(".tic", 1);
             Data_Status(12, 3) = 2;
         },
         "Define the Dispersivity and the Diffusion Coefficient first in: |Transport|Fluid/Rock Properties."},
        {"internal surface", [](auto&) { Data_Status(10, 8) = 2; },
         "Define the Internal Surface first in: |Reaction|Initial Internal Surface."},
        {"kinetic model needs no surface",
         [](auto&) {
             // The row before stops at the internal surface with (10, 8) = 2 alone. Cell (10, 13)
             // = 5 removes that demand, and (3, 13) = 2 settles the fluids distribution, which
             // leaves the reactions as the next item.
             Data_Status(10, 8) = 2;
             Data_Status(10, 13) = 5;
             Data_Status(3, 13) = 2;
         },
         "Define the Chemical Reactions first in: |Reactions|Reactions Properties."},
        {"reactions complete",
         [](auto&) {
             Data_Status(10, 8) = 1;
             Data_Status(3, 13) = 2;
             Data_Status(10, 15) = 2;
         },
         ""},
    };
    for (const auto& c : cases) {
        // The model is built anew for each row, because rows delete files and set cells that would
        // otherwise spoil the ones after them.
        SetUp();
        c.change(*this);
        EXPECT_EQ(check(), c.message) << c.name;
        // rfind with position 0 can match only at the start, so this is a prefix test. The ice
        // comparison and the tracer request are left out of the title comparison.
        if (!c.message.empty() && c.message.rfind("Ice", 0) != 0 && c.message.rfind("Check", 0) != 0) {
            EXPECT_EQ(ui.of_kind("message").back().title, "Missing or Wrong Input Data") << c.name;
        }
        EXPECT_TRUE(errors.empty()) << c.name;
    }
}

TEST_F(CompletenessCheck, AnUnreadableDatasetRefusesWithoutAMessageOfItsOwn) {
    // The file exists, so this is not the case of a missing permeability: reading it fails, and
    // the failure goes to errors with Input_Error at -1 instead of to a message.
    write_bytes(file(".per"), std::string(4010, '\0'));
    ui.calls.clear();
    EXPECT_TRUE(Control());
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 22), "62 Tervan Distribution");
    EXPECT_EQ(state().Input_Error, -1);
}

// The grid file is looked for beneath the folder the model was opened from: a folder that is no
// longer that folder (a stick pulled, the folder swapped for a link) is said to be so, never taken
// for a model without a grid; a grid file spelled in other case is the model's.
TEST_F(CompletenessCheck, ALookThatIsRefusedIsNeverAMissingGrid) {
    namespace fs = std::filesystem;
    // Both extra names lie beside the model folder, so the renames stay within one parent
    // directory.
    const fs::path folder = dir.path(), moved = folder.string() + ".moved",
                   other = folder.string() + ".other";
    const std::string refusal = "75 Tervan Control The folder " + folder.string() +
                                " is no longer the folder this model was opened from; nothing was written. "
                                "Open the model again.";
    const struct {
        const char* name;
        // Every arrange has an undo that restores the folder and the file name, since the rows
        // share one model and SetUp is not run between them.
        std::function<void()> arrange, undo;
        std::string error; // empty: the check passes
    } rows[] = {
        {"the stick pulled", [&] { fs::rename(folder, moved); }, [&] { fs::rename(moved, folder); }, refusal},
        {"the folder swapped for a link to a folder without a grid",
         [&] {
             fs::rename(folder, moved);
             fs::create_directory(other);
             fs::create_directory_symlink(other, folder);
         },
         [&] {
             // remove takes away the link itself and not the folder behind it. It has to go first,
             // because the moved folder needs its name back.
             fs::remove(folder);
             fs::remove_all(other);
             fs::rename(moved, folder);
         },
         refusal},
        {"the grid file in capitals", [&] { fs::rename(file(".xy"), folder / "FLOW.XY"); },
         [&] { fs::rename(folder / "FLOW.XY", file(".xy")); }, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // check() counts any entry in errors as a refusal, so the one from the row before must be
        // gone.
        errors.clear();
        // The root is held while the folder is still the real one; arranged first, the swapped
        // folder would be the one held.
        hold_root(folder);
        row.arrange();
        const std::string message = check();
        // Undone before anything is compared, so a failed expectation cannot leave the folder
        // displaced for the next row.
        row.undo();
        release_root();
        // Refused rows show no message either: the refusal is found in errors alone, and never as
        // a request to define the grid.
        EXPECT_EQ(message, "");
        EXPECT_EQ(errors,
                  row.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.error});
    }
}

} // namespace

namespace {

TEST_F(CompletenessCheck, TheDemoModelIsComplete) {
    const std::filesystem::path examples = std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "examples";
    // The model is checked in a copy, which leaves the examples untouched. copy_file throws if the
    // target exists, so no example may share a name with a file the fixture has already written.
    for (const auto& e : std::filesystem::directory_iterator(examples))
        if (e.is_regular_file()) std::filesystem::copy_file(e.path(), dir / e.path().filename().string());
    reset_state();
    Set_Program_Start_Values();
    Init_File_Extensions();
    // Read_Model_File is given no path, only its two results, so the model paths have to be set
    // before it is called.
    Set_Model_Paths((dir / "demo.qx1").string());
    std::int16_t success = 0, version_check = 0;
    Read_Model_File(success, version_check);
    // Stops here if loading failed, since a verdict on a half-loaded model would say nothing about
    // the demo.
    ASSERT_TRUE(success);
    EXPECT_EQ(check(), "");
    EXPECT_TRUE(errors.empty());
}

} // namespace
