/*
 * Drives the back-up-and-run dialog and the chemical data base helpers against real files in a
 * scratch model folder, with user answers scripted and program starts recorded. A dialog test
 * queues the answers a click will ask for, clicks the button inside the callback given to open,
 * then compares messages, files and the list of starts. Answers are used up in the order they were
 * queued, so each has to be in place before the click or call that needs it. The data base checks
 * call their functions directly, without a dialog.
 */
#include "settings/settings_fixture.h"

#include "chemdb/database_copies.h"
#include "platform/process.h"
#include "settings/qt/serialized_run.h"

namespace {

using namespace qx;
using namespace qx::settings;
using qx::test::read_bytes;
using qx::test::SettingsFixture;
using qx::test::write_bytes;

// Compared as a whole with the shown message, so even the uneven mix of \n\r and \r\r has to match
// the dialog's text exactly.
constexpr const char* kWrongName = "The entered filename isn't correct.\n\rYou must not change the "
                                   "Projectname!\n\r\rPlease use the following "
                                   "format: [Projectname.*.?]\n\rVary the [?] only.";

struct SerializedRunTest : SettingsFixture {
    std::vector<std::string> started;
    void SetUp() override {
        SettingsFixture::SetUp();
        // Replaces the real process start, so Run launches nothing here. Each start becomes one
        // "program|folder" entry; the arguments are dropped.
        set_program_starter(
            [this](const std::string& p, const std::vector<std::string>&, const std::filesystem::path& f) {
                started.push_back(p + "|" + f.string());
            });
        // Each file holds its own name as content, so a later read tells which original ended up
        // under a given name.
        for (const char* f :
             {"model.nml", "model.nlo", "model.txt", "model.plt", "model.001", "model.010", "model.100"})
            write_bytes(dir / f, f);
    }
    std::string state_dir() const { return core::state().Model_Directory; }
    std::string path(const char* name) const { return (dir / name).string(); }
    int open(const std::function<void(SerializedRun&)>& act) {
        return show<SerializedRun>([] { Show_SerializedRun(); }, act);
    }
    void choose(SerializedRun& d, const std::string& file) {
        // Queued before the click because the load button asks for the file name while the click
        // is being handled.
        ui.answer(file);
        click(d, "NLO_old_Load");
    }
};

TEST_F(SerializedRunTest, StemOfAResultFile) {
    // The cut falls at the second full stop of the file name, or at the first if there is only
    // one. So proj.nlo.1 loses ".1", while proj.nlo.x.y loses ".x.y" and not just ".y". A name
    // without a full stop stays whole.
    const struct {
        const char* path;
        const char* stem;
    } cases[] = {
        {"/m/proj.nlo", "/m/proj"},
        {"/m/proj.nlo.1", "/m/proj.nlo"},
        {"/m/a.b/proj.nlo", "/m/a.b/proj"}, // full stops of the folder do not count
        {"/m/a.b/proj.nlo.x.y", "/m/a.b/proj.nlo"},
        {"/m/proj", "/m/proj"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Result_File_Stem(c.path), c.stem) << c.path;
    // Letters, digits, underscore and hyphen pass; an empty text, a full stop, a blank, a wildcard
    // or a slash does not.
    for (const char* ok : {"1", "run_2", "a-b", "X9"})
        EXPECT_TRUE(Valid_Second_Extension(ok)) << ok;
    for (const char* bad : {"", "1.2", "a b", "*", "a/b", "?"})
        EXPECT_FALSE(Valid_Second_Extension(bad)) << bad;
}

TEST_F(SerializedRunTest, BackUpMovesAndCopies) {
    open([&](SerializedRun& d) {
        choose(d, path("model.nlo"));
        EXPECT_EQ(text(d, "new_Names"), path("model") + ".*.?");
        // Leaving the "?" asks for an extension.
        click(d, "Rename");
        EXPECT_EQ(ui.messages().back(),
                  "Please define a second file extension, before pressing the back-up button.");
        set_text(d, "new_Names", path("MODEL") + ".*.1"); // the stem without regard to case
        click(d, "Rename");
        EXPECT_EQ(ui.messages().back(), "Back-up files successfully created.");
        EXPECT_TRUE(d.Backup_Done());
        // The same extension again is refused and the pattern reset.
        set_text(d, "new_Names", path("model") + ".*.1");
        // The first back-up left files ending in ".1", and a second one under that extension would
        // collide with them.
        click(d, "Rename");
        EXPECT_EQ(ui.messages().back(),
                  "The defined second file extension, already exists.\n\rChoose another one.");
        EXPECT_EQ(text(d, "new_Names"), path("model") + ".*.?");
        // The refused second attempt does not undo the first success, so no answer is queued here.
        click(d, "Run"); // after a back-up: no question
    });
    // The chosen result has become the next input: model.nml now holds what was model.nlo. The old
    // input must be copied to model.nml.1 before it is replaced, or it would be lost.
    EXPECT_EQ(bytes("model.nml"), "model.nlo");
    for (const char* f : {"model.nml.1", "model.nlo.1", "model.txt.1", "model.plt.1", "model.001.1",
                          "model.010.1", "model.100.1"})
        EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
    EXPECT_EQ(bytes("model.nml.1"), "model.nml");
    EXPECT_FALSE(std::filesystem::exists(dir / "model.nlo"));
    // A single entry shows that neither back-up click started the program and that Run did so
    // once, in the model folder.
    EXPECT_EQ(started, std::vector<std::string>{"tervan.exe|" + state_dir()});
}

TEST_F(SerializedRunTest, RefusalsMoveNothing) {
    // If a refused back-up had still turned the result into the input, model.nml would hold
    // "model.nlo" here.
    auto unchanged = [&] {
        for (const char* f : {"model.nml", "model.nlo", "model.txt"})
            EXPECT_EQ(bytes(f), f);
    };
    open([&](SerializedRun& d) {
        // Nothing chosen yet: the pattern is refused, whatever it says.
        set_text(d, "new_Names", ".*.1");
        click(d, "Rename");
        EXPECT_EQ(ui.messages().back(), kWrongName);
        EXPECT_EQ(text(d, "new_Names"), ".*.?");
        // Outside the model folder.
        choose(d, "/elsewhere/x.nlo");
        EXPECT_EQ(ui.messages().back(), "Do not change the directory!");
        EXPECT_TRUE(d.Project_Stem().empty());
        choose(d, path("model.nlo"));
        // In order: a foreign stem, a full stop in the extension, a blank in it, a middle part
        // other than "*", and a slash. A refusal can reset the field, so the pattern is set anew
        // each time.
        for (const std::string& pattern :
             {path("other") + ".*.1", path("model") + ".*.1.2", path("model") + ".*.a b",
              path("model") + ".x.1", path("model") + ".*./x"}) {
            set_text(d, "new_Names", pattern);
            click(d, "Rename");
            EXPECT_EQ(ui.messages().back(), kWrongName) << pattern;
        }
        EXPECT_FALSE(d.Backup_Done());
        click(d, "Cancel");
    });
    unchanged();
}

TEST_F(SerializedRunTest, ABackUpOfABackUpMakesNoInputAndRunAsksFirst) {
    write_bytes(dir / "model.nlo.1", "older result");
    open([&](SerializedRun& d) {
        choose(d, path("model.nlo.1"));
        // The stem keeps ".nlo", so the pattern below has to start with model.nlo and not with
        // model.
        EXPECT_EQ(d.Project_Stem(), path("model.nlo"));
        set_text(d, "new_Names", path("model.nlo") + ".*.2");
        click(d, "Rename");
        EXPECT_EQ(ui.messages().back(), "No input file was made from " + path("model.nlo.1") + ".");
        EXPECT_FALSE(d.Backup_Done());
        // Without a completed back-up Run asks first, and Cancel leaves the dialog open, which is
        // why it is closed by its own button below.
        ui.answer(MsgAnswer::Cancel);
        click(d, "Run");
        EXPECT_EQ(ui.of_kind("message").back().title, "Create back-up files");
        EXPECT_TRUE(d.isVisible());
        click(d, "Cancel");
    });
    EXPECT_TRUE(started.empty());
    for (const char* f : {"model.nml", "model.nlo", "model.txt"})
        EXPECT_EQ(bytes(f), f);
    EXPECT_EQ(bytes("model.nlo.1"), "older result");
}

TEST_F(SerializedRunTest, RunAsksForTheBackUp) {
    // Cancel keeps the dialog open; Yes with a failing back-up keeps it open and starts nothing.
    open([&](SerializedRun& d) {
        choose(d, path("model.nlo"));
        ui.answer(MsgAnswer::Cancel);
        click(d, "Run");
        EXPECT_TRUE(d.isVisible());
        ui.answer(MsgAnswer::Yes); // the pattern still holds "?"
        click(d, "Run");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(started.empty());
        // A copy that fails: reported, no success, no run.
        std::filesystem::remove(dir / "model.nml");
        // A folder with something in it now stands where the input file was, so it cannot be
        // copied as a file. The file had to be removed first, as a folder cannot be created over
        // it.
        std::filesystem::create_directories(dir / "model.nml" / "inside");
        set_text(d, "new_Names", path("model") + ".*.3");
        ui.answer(MsgAnswer::Yes);
        click(d, "Run");
        EXPECT_NE(ui.messages().back().find("function: Back_up"), std::string::npos);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(started.empty());
        EXPECT_FALSE(d.Backup_Done());
        // No goes on without a back-up.
        ui.answer(MsgAnswer::No);
        click(d, "Run");
        EXPECT_FALSE(d.isVisible());
    });
    // One start in all: the cancelled and the failed attempts added none.
    EXPECT_EQ(started.size(), 1u);
    // A simulator that is not there is reported with the path looked for.
    set_program_starter(nullptr);
    ui.calls.clear();
    open([&](SerializedRun& d) {
        ui.answer(MsgAnswer::No);
        click(d, "Run");
    });
    EXPECT_EQ(ui.messages().back(), "module: SerializedRun\r\nfunction: Run\r\n\r\n53: File not found\r\n"
                                    "case variable: tervan is not beside the program; see the README.");
    // Emptied so that index 0 below is the first message of this dialog.
    ui.calls.clear();
    open([&](SerializedRun& d) {
        ui.answer(MsgAnswer::Yes);
        click(d, "Help");
        click(d, "Cancel");
    });
    EXPECT_EQ(ui.of_kind("message")[0].title, "Help");
    EXPECT_EQ(help, std::vector<int>{65});
}

TEST_F(SerializedRunTest, DatabaseCopies) {
    // The kinetic files come from the program folder; a model folder's own copy is kept.
    write_bytes(program / "components.dat", "program");
    write_bytes(dir / "kinetik.dat", "model");
    write_bytes(program / "kinetik.dat", "program");
    // These checks also act: a file missing from the model folder is copied there from the program
    // folder, as the reads below show.
    EXPECT_TRUE(chemdb::Components_Available());
    EXPECT_TRUE(chemdb::Kinetik_Available());
    EXPECT_EQ(bytes("components.dat"), "program");
    EXPECT_EQ(bytes("kinetik.dat"), "model");
    // A file missing from the program folder is named.
    EXPECT_FALSE(chemdb::Pitz_Coeff_Available());
    EXPECT_EQ(ui.messages().back(), "pitz_coeff.dat is not beside the program; see the README.");

    // The Debye-Hückel database: No takes the program folder's, Yes the chosen one.
    write_bytes(program / "mirtaldh.dat", "default");
    ui.answer(MsgAnswer::No);
    EXPECT_TRUE(chemdb::MirtalDH_File_available());
    EXPECT_EQ(bytes("mirtaldh.dat"), "default");
    EXPECT_EQ(ui.of_kind("message").back().title, "Search for chemical data base file?");
    // Removed so that the next call again finds no copy in the model folder and has to ask.
    std::filesystem::remove(dir / "mirtaldh.dat");
    write_bytes(dir / "mine.dat", "chosen");
    // Yes starts the search, the empty name stands for a file choice given up, No answers the
    // message about that, and the file is then asked for again and gets mine.dat.
    ui.answer(MsgAnswer::Yes).answer(std::string()).answer(MsgAnswer::No).answer((dir / "mine.dat").string());
    EXPECT_TRUE(chemdb::MirtalDH_File_available());
    EXPECT_EQ(bytes("mirtaldh.dat"), "chosen");
    EXPECT_EQ(ui.of_kind("message").back().title, "No data base file chosen!");

    // The mineral file: 15 lines of the property-zone file, 20 blank ones; a short file is refused.
    write_bytes(dir / "short.mco", "a\r\nb\r\n");
    // Two lines fall short of the 15 needed. The call returns false, reports error 62 and leaves
    // no partly written target behind.
    EXPECT_FALSE(chemdb::Create_DHM_from_MCO(path("short.mco"), path("short.dhm")));
    EXPECT_FALSE(std::filesystem::exists(dir / "short.dhm"));
    EXPECT_EQ(ui.of_kind("error").back().value, 62);
}

} // namespace
