/*
 * Runs the File menu's model commands against the main window, with the dialogs replaced by queued
 * answers and recorded messages. A typical test writes small model files into a temporary folder,
 * queues the answers, clicks a menu item or calls Open_Model directly, and then compares the
 * shared state, the caption, the messages and the files on disk. Answers have to be queued before
 * the click that uses them, because a file dialog without one counts as cancelled. State and
 * recorded calls carry over from one command to the next within a test, so refusals are checked
 * against snapshots taken beforehand, and the recorded calls are cleared where only the next
 * command's messages should count.
 */
#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/errors/qt/error_reporting.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/file_dialogs.h"
#include "core/startup/command_line.h"
#include "core/startup/open_model.h"
#include "core/startup/recent_files.h"
#include "main_window_fixture.h"
#include "mainwin/file_commands.h"
#include "platform/error_scope.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/qt/modal.h"
#include "writer/kd2qx.h"
#include <QDialog>
#include <QMenu>
#include <QPushButton>

#include <set>
#include <sys/stat.h>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

// Adds to the model folder fixture a full path for a file name, a minimal model file and the
// window's present caption.
class FileCommandsTest : public qx::test::ModelFolderTest {
protected:
    void SetUp() override {
        ModelFolderTest::SetUp();
        // The result is not used; the call makes sure w() has run before a test body that starts
        // with Open_Model or the state instead of a click.
        w();
    }
    std::string model(const std::string& name) { return (models / name).string(); }
    // A model file of this system with a 4 x 3 x 2 grid.
    void make_model(const std::string& name) {
        // Only the model file itself is written; companions such as the .typ and .mco files come
        // from the opening. MENU_10_5=1 is a stored status that the first test sees again as the
        // enabled menu_parameters item.
        write_bytes(models / name, "[VERSION]\r\nNUMBER=5000\r\n[DIMENSION]\r\nNX=4\r\nNY=3\r\nNZ=2\r\n"
                                   "[MENUSTATE]\r\nMENU_10_5=1\r\n");
    }
    std::string caption() { return w().windowTitle().toStdString(); }
};

// One successful opening has to show up in the state, the caption, the recent list, the rewritten
// model file and the new companion files, all without a message.
TEST_F(FileCommandsTest, OpenModelNamesItEverywhere) {
    make_model("Aquifer.qx1");
    ui_.answer(model("Aquifer.qx1"));
    w().click("file_open_model");
    auto& s = state();
    EXPECT_EQ(caption(), "Quorvex - [AQUIFER.QX1]");
    EXPECT_EQ(s.Model_Path_Name, model("Aquifer.qx1"));
    EXPECT_EQ(s.Model_Directory, models.path().string() + "/");
    EXPECT_EQ(s.Model_Header.NCOL, 4);
    EXPECT_EQ(hooks().menu_tag(Recent_Item_Name(0)), model("Aquifer.qx1"));
    EXPECT_TRUE(w().item("RecentUsed_0")->isVisible());
    const ProfileFile f(model("Aquifer.qx1"));
    EXPECT_EQ(f.read_int("MENUSTATE", "MENU_15_15", 0), 2); // rewritten by the menu refresh
    EXPECT_TRUE(std::filesystem::exists(models / "Aquifer.typ"));
    EXPECT_TRUE(std::filesystem::exists(models / "Aquifer.mco"));
    EXPECT_TRUE(std::filesystem::exists(models / "error.log"));
    EXPECT_TRUE(w().enabled("menu_parameters")); // from MENU_10_5
    EXPECT_TRUE(ui_.messages().empty());

    // The caption upper-cases every letter, not only the ASCII ones.
    make_model("Grundwasser S\u00fcd \u00f6l \u0142\u00f3d\u017a.qx1");
    std::int16_t ok = 0;
    Open_Model(model("Grundwasser S\u00fcd \u00f6l \u0142\u00f3d\u017a.qx1"), "", ok);
    EXPECT_EQ(caption(), "Quorvex - [GRUNDWASSER S\u00dcD \u00d6L \u0141\u00d3D\u0179.QX1]");
}

TEST_F(FileCommandsTest, ARefusedModelLeavesEverythingAsItWas) {
    make_model("Good.qx1");
    ui_.answer(model("Good.qx1"));
    w().click("file_open_model");
    // A copy, not a reference: the comparison after the refusal needs the header as it was while
    // only Good.qx1 had been opened.
    const auto header = state().Model_Header;

    // The refused model gets a folder of its own, so counting that folder's entries shows whether
    // the attempt created anything.
    std::filesystem::create_directory(models / "old");
    // NUMBER=4000 stands against the 5000 of a model that opens. NX=9 differs from the open
    // model's 4, so a header read from this file would show in the comparison.
    const std::string old_text = "[VERSION]\r\nNUMBER=4000\r\n[DIMENSION]\r\nNX=9\r\n";
    write_bytes(models / "old" / "Old.qx1", old_text);
    write_bytes(models / "old" / "Old.mco", Fresh_Mco_File(6).line(2));
    const std::string old_mco = read_bytes(models / "old" / "Old.mco");
    // Drops what the first opening recorded, so that the count of one message below belongs to the
    // refused file alone.
    ui_.calls.clear();
    ui_.answer((models / "old" / "Old.qx1").string());
    w().click("file_open_model");

    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0], (models / "old" / "Old.qx1").string() + " is not a model file of KD 5.");
    EXPECT_EQ(state().Model_Path_Name, model("Good.qx1"));
    EXPECT_EQ(state().Model_Header, header);
    EXPECT_EQ(caption(), "Quorvex - [GOOD.QX1]");
    EXPECT_EQ(read_bytes(models / "old" / "Old.qx1"), old_text);
    EXPECT_EQ(read_bytes(models / "old" / "Old.mco"), old_mco);
    // A default-constructed directory_iterator is the end, so the distance is the number of
    // entries: Old.qx1 and Old.mco, with no log or lock file added.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(models / "old"), {}), 2);

    // A value out of range is refused the same way.
    write_bytes(models / "old" / "Old.qx1", "[DIMENSION]\r\nNX=40000\r\n");
    // The rewritten file has no [VERSION], which alone does not stop a model from opening, so the
    // refusal comes from NX=40000, above the signed 16-bit limit of 32767.
    ui_.answer((models / "old" / "Old.qx1").string());
    w().click("file_open_model");
    EXPECT_EQ(state().Model_Path_Name, model("Good.qx1"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(models / "old"), {}), 2);
}

TEST_F(FileCommandsTest, AnAbsurdGridLeavesTheOpenModelAndNamesTheKey) {
    make_model("A.qx1");
    ui_.answer(model("A.qx1"));
    w().click("file_open_model");
    const auto header = state().Model_Header;
    // Read after the opening, because opening a model rewrites its menu states; bytes taken
    // earlier would differ for that reason alone.
    const std::string a_text = read_bytes(models / "A.qx1");

    std::filesystem::create_directory(models / "b");
    // Each count alone still fits a signed 16-bit number, but 32767 x 32767 x 1 makes
    // 1,073,676,289 cells, so the grid has to be refused for its size and not for a single value.
    const std::string b_text = "[VERSION]\r\nNUMBER=5000\r\n[DIMENSION]\r\nNX=32767\r\nNY=32767\r\nNZ=1\r\n";
    const auto b = models / "b" / "B.qx1";
    write_bytes(b, b_text);
    // Run after each attempt: A stays open with its header and file untouched, and B's folder
    // holds nothing but B.qx1 with its own bytes.
    auto unchanged = [&] {
        EXPECT_EQ(state().Model_Path_Name, model("A.qx1"));
        EXPECT_EQ(state().Model_File, model("A.qx1"));
        EXPECT_EQ(state().Model_Header, header);
        EXPECT_EQ(caption(), "Quorvex - [A.QX1]");
        EXPECT_EQ(read_bytes(b), b_text);
        EXPECT_EQ(read_bytes(models / "A.qx1"), a_text);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(models / "b"), {}), 1);
    };
    // From File > Open, and through Open_Model directly (the recent-file and command-line path).
    for (int way = 0; way < 2; ++way) {
        ui_.calls.clear();
        // A successful Open_Model sets this to -1. The menu click never receives it, so on that
        // way it keeps its 0 and the message and state checks carry the result.
        std::int16_t ok = 0;
        if (way == 0) {
            ui_.answer(b.string());
            w().click("file_open_model");
        } else {
            Open_Model(b.string(), "B.qx1", ok);
        }
        EXPECT_EQ(ok, 0);
        unchanged();
        ASSERT_EQ(ui_.messages().size(), 1u) << way;
        EXPECT_NE(ui_.messages()[0].find("6: Overflow"), std::string::npos) << ui_.messages()[0];
        EXPECT_NE(ui_.messages()[0].find("[DIMENSION] NX=32767, NY=32767"), std::string::npos)
            << ui_.messages()[0];
    }
}

TEST_F(FileCommandsTest, TheDemoModelOpensWithItsObservationRecords) {
    const std::filesystem::path examples = std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "examples";
    // The opening writes beside the model, so the test works on copies and leaves the examples
    // folder alone.
    for (const auto& e : std::filesystem::directory_iterator(examples))
        if (e.is_regular_file()) std::filesystem::copy_file(e.path(), models / e.path().filename());
    // Taken before the opening, to show afterwards that the observation records were read without
    // the file being rewritten.
    const std::string pol = read_bytes(models / "demo.pol");
    EXPECT_EQ(pol.size(), 446020u); // 10000 observation records
    std::int16_t ok = 0;
    Open_Model(model("demo.qx1"), "demo.qx1", ok);
    EXPECT_EQ(ok, -1);
    EXPECT_EQ(state().Model_Header.NCOL, 20);
    EXPECT_EQ(state().Max_Observations, 10000);
    EXPECT_EQ(read_bytes(models / "demo.pol"), pol);
    EXPECT_TRUE(ui_.messages().empty());
}

// A model made where case does not count opens with files that differ from its model file in case
// only; names that several files share apart from case, none of them the model's, are named in one
// message and read as missing.
TEST_F(FileCommandsTest, OpenModelFindsFilesByTheOneCaseRule) {
    namespace fs = std::filesystem;
    const fs::path examples = fs::path(QX_TEST_DATA) / ".." / ".." / "examples";
    // Copies the demo under another stem. The model file gets the name model_file; another file
    // becomes stem plus its extension, unless renamed lists that extension, in which case one copy
    // is made for each listed name. The extension is compared with its case, so ".TRN" and ".pol"
    // must be written as they are in the examples folder.
    const auto copy_demo = [&](const fs::path& folder, const std::string& stem, const std::string& model_file,
                               const std::vector<std::pair<std::string, std::vector<std::string>>>& renamed) {
        fs::create_directories(folder);
        for (const auto& e : fs::directory_iterator(examples)) {
            if (!e.is_regular_file()) continue;
            const std::string ext = e.path().extension().string();
            if (ext == ".qx1") {
                fs::copy_file(e.path(), folder / model_file);
                continue;
            }
            std::vector<std::string> names{stem + ext};
            for (const auto& [from, to] : renamed)
                if (from == ext) names = to;
            for (const auto& n : names)
                fs::copy_file(e.path(), folder / n);
        }
    };
    // Opens a model and returns four values as a fingerprint: two from the header and two of the
    // first period. Casting the counts to float lets one vector comparison cover them all. An
    // opening that fails is reported here.
    const auto open = [&](const fs::path& file) {
        ui_.calls.clear();
        std::int16_t ok = 0;
        Open_Model(file.string(), file.filename().string(), ok);
        EXPECT_EQ(ok, -1);
        // The grid, and the first period as the time table gives it.
        const auto& s = state();
        return std::vector<float>{static_cast<float>(s.Model_Header.NCOL),
                                  static_cast<float>(s.Model_Header.NPER), s.Period_Length(1),
                                  s.Period_Time_Steps(1)};
    };
    // The demo under its plain names gives the fingerprint that the other two folders are measured
    // against.
    copy_demo(models / "demo", "demo", "demo.qx1", {});
    const auto demo = open(models / "demo" / "demo.qx1");
    EXPECT_TRUE(ui_.messages().empty());

    // Each extension has just one file here, so a difference in case leaves no doubt: Demo.trn and
    // DEMO.POL both belong to DEMO.QX1.
    copy_demo(models / "windows", "demo", "DEMO.QX1", {{".TRN", {"Demo.trn"}}, {".pol", {"DEMO.POL"}}});
    EXPECT_EQ(open(models / "windows" / "DEMO.QX1"), demo);
    EXPECT_TRUE(ui_.messages().empty());

    // M.TRN and M.trn share a name apart from case and neither has the stem "m", so both are
    // passed over; the .POL pair goes the same way. Of m.per and M.PER the first is named like the
    // model, so that pair is missing from the message. The folder needs a file system that tells
    // case apart, since copy_file fails on an existing target.
    copy_demo(models / "twins", "m", "m.qx1",
              {{".TRN", {"M.TRN", "M.trn"}}, {".pol", {"M.POL", "M.pol"}}, {".per", {"m.per", "M.PER"}}});
    const auto twins = open(models / "twins" / "m.qx1");
    // The column count comes from the model file, so it agrees even though the time table was not
    // read.
    EXPECT_EQ(twins[0], demo[0]);
    EXPECT_NE(twins, demo); // no time table read
    const auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "These files differ only in case and none of them is named like the model m.qx1, so "
                         "the model reads none of them:\r\nM.POL, M.pol\r\nM.TRN, M.trn");
    EXPECT_EQ(m[0].title, "Open Model");
    EXPECT_EQ(m[0].icon, MsgIcon::Exclamation);
}

// The test writes no notes.txt, so the refusal does not depend on any content.
TEST_F(FileCommandsTest, OtherFilesAndCancel) {
    ui_.answer(model("notes.txt"));
    w().click("file_open_model");
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0], model("notes.txt") + " is not a model file of QX 1 or KD 5.");

    // A marker value: a cancelled dialog must leave the header alone. The missing error.log shows
    // in addition that neither command got as far as opening a model, which would have created it.
    state().Model_Header.NCOL = 7;
    w().click("file_open_model"); // cancelled: no answer queued
    EXPECT_EQ(state().Model_Header.NCOL, 7);
    EXPECT_FALSE(std::filesystem::exists(models / "error.log"));
}

// A file that only carries the model's extension is refused by every way a model opens, before
// anything is written or created beside it; an older model file without [VERSION] and an empty
// file (a new model with the defaults) open as they always did.
TEST_F(FileCommandsTest, OnlyAModelFileOpensWhicheverWayItIsOpened) {
    using namespace std::string_literals;
    namespace fs = std::filesystem;
    // A model is open from the start, so that every refusal below has something it must leave in
    // place.
    make_model("Open.qx1");
    std::int16_t ok = 0;
    Open_Model(model("Open.qx1"), "Open.qx1", ok);
    ASSERT_EQ(ok, -1);
    // The two flags default to false, so a row names them only where they matter. The binary
    // content needs the s suffix, because it holds NUL bytes at which a plain literal would be cut
    // off. The rows "older" and "link" have the same content: the first opens and the second does
    // not, so it is the link that is refused.
    const struct {
        const char* name;
        std::string content;
        bool opens;
        bool fifo = false; // a FIFO of the name, never opened (it would wait)
        // A link to a model file outside the folder, refused naming the link before any read.
        bool link_out = false;
    } files[] = {{"text", "Notes\nbuy milk\ncall back\n", false},
                 {"binary", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\b\x06"s, false},
                 {"older", "[DIMENSION]\r\nNX=4\r\nNY=3\r\nNZ=2\r\n", true},
                 {"empty", "", true},
                 {"fifo", "", false, true},
                 {"link", "[DIMENSION]\r\nNX=4\r\nNY=3\r\nNZ=2\r\n", false, false, true}};
    // In order: the File menu, the recent list and the command line. The index is used again
    // below, where way 1 has a message of its own for the FIFO.
    const std::function<void(const std::string&)> ways[] = {
        [&](const std::string& path) {
            ui_.answer(path);
            w().click("file_open_model");
        },
        [&](const std::string& path) {
            // Puts the path at the head of the list first, so that RecentUsed_0 is the entry for
            // this file.
            Update_Recent_Files(path);
            w().click("RecentUsed_0");
        },
        [&](const std::string& path) { Open_Command_Line_Model({path}, "/"); }};
    for (std::size_t way = 0; way < std::size(ways); ++way) {
        for (const auto& f : files) {
            // A folder for each pair of way and file, such as "1fifo", so that x.qx1 should be its
            // only entry after a refusal. The link's target lies beside this folder, not in it.
            const fs::path folder = models / (std::to_string(way) + f.name);
            fs::create_directory(folder);
            const std::string path = (folder / "x.qx1").string();
            const fs::path outside = models / (std::to_string(way) + f.name + "-outside.qx1");
            if (f.fifo) {
                // Opening a FIFO for reading blocks until a writer comes, so a command that tried
                // to read it would hang the test; for the same reason only its type is checked
                // afterwards.
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            } else if (f.link_out) {
                write_bytes(outside, f.content);
                fs::create_symlink(outside, path);
            } else {
                write_bytes(path, f.content);
            }
            // Taken anew in each round, since the "older" and "empty" rows do open and become the
            // model that the next refusal must leave in place.
            const std::string before = state().Model_Path_Name, shown = caption();
            ui_.calls.clear();
            ways[way](path);
            const std::string where = std::to_string(way) + " " + f.name;
            if (f.opens) {
                EXPECT_EQ(state().Model_Path_Name, path) << where;
                EXPECT_EQ(caption(), "Quorvex - [X.QX1]") << where;
                EXPECT_TRUE(ui_.messages().empty()) << where;
                continue;
            }
            // The recent list finds no file to open where it finds no regular one.
            const std::string said =
                f.link_out
                    ? path +
                          " leads out of the model folder; copy the file it leads to into the folder first."
                : f.fifo && way == 1 ? "Could not find " + path
                                     : path + " is not a model file of QX 1 or KD 5.";
            // Comparing the whole list also rules out a second message. For the FIFO, way 1 says
            // "Could not find" while ways 0 and 2 call it no model file.
            EXPECT_EQ(ui_.messages(), std::vector<std::string>{said}) << where;
            if (f.fifo) {
                EXPECT_TRUE(fs::is_fifo(path)) << where;
            } else if (f.link_out) {
                EXPECT_TRUE(fs::is_symlink(path)) << where;
                EXPECT_EQ(read_bytes(outside), f.content) << where;
            } else {
                EXPECT_EQ(read_bytes(path), f.content) << where;
            }
            // The single entry is x.qx1 itself: a refused file gets no log, lock or companion
            // files beside it.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << where;
            EXPECT_EQ(state().Model_Path_Name, before) << where;
            EXPECT_EQ(caption(), shown) << where;
        }
    }
}

TEST_F(FileCommandsTest, NewModelStartsFromTheDefaults) {
    // Leftovers of an earlier model with the same stem: the layer file must disappear and the
    // period file must be replaced, or the new model would start with old data.
    write_bytes(models / "Fresh.l", "old layers");
    write_bytes(models / "Fresh.TRN", "old periods");
    ui_.answer(model("Fresh"));
    w().click("file_new_model");
    EXPECT_EQ(caption(), "Quorvex - [FRESH.QX1]");
    // The two indices match the numbers in the file's keys: Data_Status(9, 5) is stored as
    // MENU_9_5, so the 48 here appears again in the profile read below.
    EXPECT_EQ(Data_Status(1, 1), 1);
    EXPECT_EQ(Data_Status(1, 3), 2);
    EXPECT_EQ(Data_Status(9, 5), 48);
    EXPECT_EQ(Data_Status(9, 7), 48);
    EXPECT_EQ(Data_Status(2, 5), 0);
    const ProfileFile f(model("Fresh.qx1"));
    EXPECT_EQ(f.read_int("MENUSTATE", "MENU_1_1", 0), 1);
    EXPECT_EQ(f.read_int("MENUSTATE", "MENU_9_5", 0), 48);
    EXPECT_EQ(f.read_text("DXF_MAPS", "COLOR2", "", 20), "16711680");
    EXPECT_FALSE(std::filesystem::exists(models / "Fresh.l"));
    EXPECT_NE(read_bytes(models / "Fresh.TRN"), "old periods");
    // Their contents are the default files' own test's (DefaultSettingsFilesTest).
    for (const char* ext : {".typ", ".mco", ".pol", ".ppl", ".upl"})
        EXPECT_TRUE(std::filesystem::exists(models / ("Fresh" + std::string(ext)))) << ext;
    EXPECT_EQ(hooks().menu_tag(Recent_Item_Name(0)), model("Fresh.qx1"));
    // Built in a work folder, the model names its own folder only.
    EXPECT_EQ(state().Model_Directory, models.path().string() + "/");
    EXPECT_EQ(state().Plot_File_Name, model("Fresh.dxf"));
    // The full listing catches any stray file as well as a missing one. A set is used because
    // directory iteration has no fixed order.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(models.path()))
        names.insert(e.path().filename().string());
    // The lock file of the open model, its stem folded.
    EXPECT_EQ(names,
              (std::set<std::string>{".fresh.qx1.lock", "Fresh.TRN", "Fresh.mco", "Fresh.pol", "Fresh.ppl",
                                     "Fresh.qx1", "Fresh.typ", "Fresh.upl", "error.log"}));
}

TEST_F(FileCommandsTest, AMissingRecentModelLeavesTheList) {
    make_model("A.qx1");
    make_model("B.qx1");
    make_model("C.qx1");
    std::int16_t ok = 0;
    for (const char* name : {"A.qx1", "B.qx1", "C.qx1"})
        Open_Model(model(name), name, ok);
    // Entries: C, B, A.
    std::filesystem::remove(models / "B.qx1");
    // Entry 1 is B, whose file is gone. Taking it out moves A from position 2 to 1, where its
    // caption starts with "&2 " as the numbering begins at one, and position 2 is hidden.
    w().click("RecentUsed_1");
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0], "Could not find " + model("B.qx1"));
    EXPECT_EQ(hooks().menu_tag("RecentUsed_1"), model("A.qx1"));
    EXPECT_EQ(hooks().menu_caption("RecentUsed_1").substr(0, 3), "&2 ");
    EXPECT_FALSE(hooks().menu_visible("RecentUsed_2"));
    EXPECT_TRUE(hooks().menu_visible("RSS"));

    // The same menu item now stands for A, so the click opens it and moves it to the head of the
    // list.
    w().click("RecentUsed_1");
    EXPECT_EQ(state().Model_Path_Name, model("A.qx1"));
    EXPECT_EQ(hooks().menu_tag("RecentUsed_0"), model("A.qx1"));
}

// Two models of one name in different folders: the File menu shows each with the folders that
// tell them apart, and every entry's full path as its tool tip, also once the entries move.
TEST_F(FileCommandsTest, RecentModelsOfOneNameShowTheirFoldersAndTheirPaths) {
    const std::string first = "first-project/model/Demo.qx1", second = "second-project/model/Demo.qx1";
    for (const std::string& m : {first, second}) {
        std::filesystem::create_directories((models / m).parent_path());
        make_model(m);
    }
    // The precondition of the test: both paths give the same text here, so the differing entries
    // below must come from comparing the entries with each other.
    ASSERT_EQ(Recent_Text_For_New_Path(model(first)), Recent_Text_For_New_Path(model(second)));
    std::int16_t ok = 0;
    for (const std::string& m : {first, second})
        Open_Model(model(m), "Demo.qx1", ok);
    const auto shown = [&](int i) { return w().item(Recent_Item_Name(i).c_str()); };
    EXPECT_NE(shown(0)->text().toStdString().find(".../second-project/model/Demo.qx1"), std::string::npos)
        << shown(0)->text().toStdString();
    EXPECT_NE(shown(1)->text().toStdString().find(".../first-project/model/Demo.qx1"), std::string::npos)
        << shown(1)->text().toStdString();
    EXPECT_EQ(shown(0)->toolTip().toStdString(), model(second));
    EXPECT_EQ(shown(1)->toolTip().toStdString(), model(first));
    EXPECT_TRUE(w().findChild<QMenu*>("menu_file")->toolTipsVisible());

    // Opening the first model again swaps the two entries; the text and the tool tip have to move
    // together, or an entry would show one path and describe another.
    Open_Model(model(first), "Demo.qx1", ok);
    EXPECT_EQ(shown(0)->toolTip().toStdString(), model(first));
    EXPECT_EQ(shown(1)->toolTip().toStdString(), model(second));
    EXPECT_NE(shown(0)->text().toStdString().find(".../first-project/model/Demo.qx1"), std::string::npos);
}

TEST_F(FileCommandsTest, KdModelOffersTheConversion) {
    write_bytes(models / "Kd.KD5",
                "[VERSION]\r\nNUMBER=5000\r\n[DIMENSION]\r\nNX=2\r\nNY=2\r\nNZ=1\r\n[KD]\r\nX=1\r\n");
    // The opening itself asks nothing; the command offers the conversion after it.
    std::int16_t ok = 0;
    Open_Model(model("Kd.KD5"), "Kd.KD5", ok);
    EXPECT_EQ(ok, -1);
    EXPECT_TRUE(ui_.messages().empty());
    // The answers are used in the order they are queued: the first goes to the file dialog, the
    // second to the conversion question.
    ui_.answer(model("Kd.KD5")).answer(MsgAnswer::Yes);
    w().click("file_open_model");
    const auto messages = ui_.of_kind("message");
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "Convert KD5 data for QX");
    // Yes converts: this model has no vertical conductivity, which the conversion reports.
    EXPECT_NE(messages[1].text.find("KD2QX"), std::string::npos);
    // Accepting the conversion keeps the KD file as the open model, and its [KD] section survives
    // the rewriting of the file.
    EXPECT_EQ(state().Model_File, model("Kd.KD5"));
    EXPECT_NE(read_bytes(models / "Kd.KD5").find("[KD]\r\nX=1\r\n"), std::string::npos);

    // The recent-file list offers it too; not once the permeability is there.
    ui_.calls.clear();
    // The earlier Yes produced no permeability file, so the question comes again; answering No
    // leaves that unchanged for the next step.
    ui_.answer(MsgAnswer::No);
    w().click("RecentUsed_0");
    EXPECT_EQ(ui_.of_kind("message").at(0).title, "Convert KD5 data for QX");
    // Once Kd.per exists the same click asks nothing, and no answer is queued for it.
    write_bytes(models / "Kd.per", "");
    ui_.calls.clear();
    w().click("RecentUsed_0");
    EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(FileCommandsTest, AcceptedConversionLeavesZonesPermeabilityAndPropertyFile) {
    write_bytes(models / "Basin.kd5", "[VERSION]\r\nNUMBER=5000\r\n[DIMENSION]\r\nNX=2\r\nNY=1\r\nNZ=1\r\n");
    // The KD model's vertical conductivity: two values, two zones.
    Set_Model_Paths(model("Basin.kd5"));
    // No model has been opened yet, so the paths and the grid size are set by hand before the
    // array is stored; they match the 2 x 1 x 1 of the file.
    state().Model_Header.NCOL = 2;
    state().Model_Header.NROW = 1;
    state().Model_Header.NLAY = 1;
    // Each pair is a lower and an upper bound: columns 0 to 2, rows 0 to 1, layers 1 to 1. The
    // values go in from index 1, and the two differ so that they make two zones.
    VbArray<float, 3> k({0, 2}, {0, 1}, {1, 1});
    k(1, 1, 1) = 1e-4f;
    k(2, 1, 1) = 1e-6f;
    std::int16_t ok = 0;
    Copy_Array_Data(9, 1, 1, 1, k, ok, 0);
    // Clears the name set for storing the array, so that the click starts without a model named as
    // open.
    state().Model_Path_Name.clear();

    ui_.answer(model("Basin.kd5")).answer(MsgAnswer::Yes);
    w().click("file_open_model");
    EXPECT_EQ(caption(), "Quorvex - [BASIN.KD5]");
    EXPECT_TRUE(std::filesystem::exists(models / "Basin.mds"));
    EXPECT_TRUE(std::filesystem::exists(models / "Basin.per"));
    const Mco_File f = Read_Mco_File(model("Basin.mco"));
    // 1.3164E-11 is 1.3164E-7 times the 1e-4 stored for column 1; the 1e-6 of column 2 would give
    // 1.3164E-13.
    EXPECT_EQ(Mco_Field(f, 3, 1), "1.3164E-11");
    EXPECT_EQ(Mco_Field(f, 3, 3), "0");
    EXPECT_EQ(Data_Status(3, 12), 2);
    EXPECT_TRUE(w().ticked("mnuChemistryMineral")); // the zone map's tick after the second refresh
    // The file must carry the same status 2 as Data_Status(3, 12), so that the zones are still
    // known at the next opening.
    EXPECT_EQ(ProfileFile(model("Basin.kd5")).read_int("MENUSTATE", "MENU_3_12", 0), 2);
}

TEST_F(FileCommandsTest, AnErrorOfTheOpenModelGoesToItsErrorLog) {
    make_model("Logged.qx1");
    ui_.answer(model("Logged.qx1"));
    w().click("file_open_model");
    Install_Error_Reporters();
    // The configured model folder does not exist, which is what makes the folder command below
    // fail.
    write_bytes(program / "qx.ini", "[PATH]\r\nMODELPATH=" + (models / "gone").string() + "\r\n");
    // Stands in for the user: the click on file_SetDir would otherwise wait for the dialog to be
    // closed.
    set_modal_handler([](QDialog& d) {
        d.findChild<QPushButton*>("Cancel")->click();
        return d.result();
    });
    w().click("file_SetDir");
    // The handler and the reporters are taken down before the first ASSERT, because a failing one
    // leaves the test at once and would pass them on to later tests.
    set_modal_handler({});
    reset_error_reporters();
    ASSERT_FALSE(ui_.of_kind("message").empty());
    EXPECT_EQ(ui_.of_kind("message")[0].title, "Application Error");
    const std::string log = read_bytes(models / "error.log");
    // A result of 0 from rfind with position 0 means the log starts with this text, so the error
    // was added after the opening's entry and did not replace it.
    EXPECT_EQ(log.rfind("Model opened: ", 0), 0u);
    EXPECT_NE(log.find("\r\n 76       Browse"), std::string::npos) << log;
}

} // namespace
