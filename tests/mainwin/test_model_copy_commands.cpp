#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/modelfile/status_table.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/startup/open_model.h"
#include "core/state/state.h"
#include "display/worksheet/delete_model_files.h"
#include "main_window_fixture.h"
#include "mainwin/model_copy_commands.h"
#include "mainwin/progress_window.h"
#include "mainwin/window_stand_ins.h"
#include "platform/process.h"
#include "platform/qt/modal.h"
#include "platform/work_names.h"
#include "results/import_model.h"
#include "writer/completeness_check.h"

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

const std::string kGrid = "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n# IDIM\r\n3\r\n# JDIM\r\n2\r\n"
                          "# KDIM\r\n4\r\n# GEOLOGY\r\n24*1\r\n# DELX\r\n3*10.\r\n# DELY\r\n2*20.\r\n"
                          "# DELZ\r\n4*5.\r\n";

std::string replaced(std::string text, const std::string& what, const std::string& by) {
    text.replace(text.find(what), what.size(), by);
    return text;
}

struct ModelCopyCommands : test::ModelFolderTest {

    void SetUp() override {
        ModelFolderTest::SetUp();
        mainwin::Import_Model() = nullptr;
        fs::create_directory(models / "old");
        fs::create_directory(models / "new");
        w();
    }
    void TearDown() override {
        mainwin::Import_Model() = nullptr;
        ModelFolderTest::TearDown();
    }
    static std::string model_text(int columns) {
        return "[VERSION]\r\nNUMBER=5000\r\n[DIMENSION]\r\nNX=" + std::to_string(columns) +
               "\r\nNY=3\r\nNZ=2\r\n[MENUSTATE]\r\nMENU_2_3=2\r\nMENU_2_4=2\r\n";
    }
    // Makes the model file and sets the open model's paths and grid to it.
    void make_model(const fs::path& file, int columns = 4) {
        write_bytes(file, model_text(columns));
        Set_Model_Paths(file.string());
        state().Model_Header.NCOL = static_cast<std::int16_t>(columns);
        Data_Status(2, 3) = 2;
    }
    std::string dataset(const std::string& stem, int n) { return stem + state().Array_Extension(n); }
    static std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(folder))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    // A snapshot of every file of a folder with its bytes.
    static std::vector<std::string> snapshot(const fs::path& folder) {
        std::vector<std::string> all;
        for (const auto& n : names(folder))
            all.push_back(n + "=" + read_bytes(folder / n));
        return all;
    }
    // The demo model copied into `folder` under `stem`, its time table under stem + `trn`.
    static void demo_model(const fs::path& folder, const std::string& stem, const std::string& trn = ".TRN") {
        const fs::path examples = fs::path(QX_TEST_DATA) / ".." / ".." / "examples";
        fs::create_directories(folder);
        for (const auto& e : fs::directory_iterator(examples)) {
            if (!e.is_regular_file()) continue;
            const std::string ext = e.path().extension().string();
            fs::copy_file(e.path(), folder / (stem + (ext == ".TRN" ? trn : ext)));
        }
    }
    // Opens the model through Open Model as the command does.
    static void open_model(const fs::path& file) {
        std::int16_t ok = 0;
        Open_Model(file.string(), file.filename().string(), ok);
        ASSERT_EQ(ok, -1) << file;
    }
};

TEST_F(ModelCopyCommands, SaveAsCopiesTheModelsFilesAndOpensTheCopy) {
    const fs::path old = models / "old";
    make_model(old / "Aq.qx1");
    for (const char* name :
         {"Aq.NML", "Aq.mco", "Aq.typ", "Aq.xy", "Aq.NLO", "Aq.txt", "Aq.plt", "Aq.100", "Aq.zip", "Aq.rvb",
          "Aq.ini", "Aq.001", "Aq.0x", "Other.nml", "Aqua.nml", "ghe.ini", "Pitzer.dat", "unrelated.dat",
          // an editing's backups and working copies, which exist only while its editor is open
          "Aq.T10", "Aq.t6", "Aq.{Z}", "Aq.{P}", "Aq.{d}", "Aq.tem"})
        write_bytes(old / name, std::string("bytes of ") + name);
    write_bytes(dataset((old / "Aq").string(), 1), "dataset 1");
    // An older model of the target's name: its datasets go first.
    write_bytes(models / "new" / "Copy.qx1", model_text(9));
    write_bytes(dataset((models / "new" / "Copy").string(), 2), "old dataset 2");

    ui_.answer((models / "new" / "Copy").string());
    ui_.answer(MsgAnswer::Yes); // replace the existing file
    w().click("file_save_model_as");

    const std::vector<std::string> expected = [&] {
        std::vector<std::string> e = {"Copy.mco", "Copy.nml",   "Copy.qx1",
                                      "Copy.typ", "Copy.xy",    "Copy" + state().Array_Extension(1),
                                      "ghe.ini",  "pitzer.dat", "Copy.tem"};
        std::sort(e.begin(), e.end());
        return e;
    }();
    auto got = names(models / "new");
    // Opening the copy may add its default settings files and its log, and holds its lock file.
    EXPECT_EQ(std::count(got.begin(), got.end(), ".copy.qx1.lock"), 1);
    std::erase_if(got, [](const std::string& n) {
        return n == "error.log" || n == "Copy.ppl" || n == "Copy.pol" || n == "Copy.upl" ||
               n == ".copy.qx1.lock";
    });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(read_bytes(models / "new" / "Copy.nml"), "bytes of Aq.NML");
    EXPECT_EQ(read_bytes(models / "new" / "pitzer.dat"), "bytes of Pitzer.dat");
    EXPECT_EQ(read_bytes(dataset((models / "new" / "Copy").string(), 1)), "dataset 1");
    EXPECT_EQ(state().Model_Path_Name, (models / "new" / "Copy.qx1").string());
    EXPECT_EQ(state().Model_Name, "Copy.qx1");
    EXPECT_EQ(state().Model_Header.NCOL, 4);
    EXPECT_EQ(w().windowTitle().toStdString(), "Quorvex - [COPY.QX1]");
    EXPECT_EQ(read_bytes(old / "Aq.NML"), "bytes of Aq.NML");
}

// A model on a FAT or exFAT stick shows every file 0777: Save As into a new folder in the home
// folder makes copies that only their owner may change, the source's permission bits less those
// the umask clears (as cp gives them), and a 0644 model's copies stay 0644. No file of the new
// model has a bit the umask clears.
TEST_F(ModelCopyCommands, SaveAsGivesTheCopiesTheSourcesBitsLessTheUmask) {
    const auto mode_of = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t{07777};
    };
    for (const auto& [source, copy] : {std::pair<mode_t, mode_t>{0777, 0755}, {0644, 0644}}) {
        SCOPED_TRACE(std::to_string(source));
        const fs::path stick = models / ("stick" + std::to_string(source));
        const fs::path home = models / ("home" + std::to_string(source));
        fs::create_directories(stick);
        make_model(stick / "Aq.qx1");
        for (const char* name : {"Aq.NML", "Aq.mco", "Aq.typ", "Aq.xy", "ghe.ini", "Pitzer.dat"})
            write_bytes(stick / name, std::string("bytes of ") + name);
        write_bytes(dataset((stick / "Aq").string(), 1), "dataset 1");
        for (const auto& e : fs::directory_iterator(stick))
            ASSERT_EQ(::chmod(e.path().c_str(), source), 0);

        const mode_t before = ::umask(022);
        fs::create_directories(home); // the new folder, made by the dialog under the umask
        ui_.answer((home / "Copy").string());
        w().click("file_save_model_as");
        ::umask(before);

        ASSERT_EQ(state().Model_Path_Name, (home / "Copy.qx1").string());
        for (const std::string& name :
             std::vector<std::string>{"Copy.qx1", "Copy.nml", "Copy.mco", "Copy.typ", "Copy.xy", "ghe.ini",
                                      "pitzer.dat", "Copy" + state().Array_Extension(1)})
            EXPECT_EQ(mode_of(home / name), copy) << name;
        for (const auto& e : fs::directory_iterator(home))
            EXPECT_EQ(mode_of(e.path()) & 022, 0u) << e.path().filename();
        EXPECT_EQ(mode_of(stick / "Aq.NML"), source);
    }
}

// Of each name Save As copies the file the readers open, whatever order the files were made in:
// never a file of another stem ("demo.x.per") nor a twin that belongs to another model ("DEMO.per",
// "M.TRN"). The model reads and deletes the same files.
TEST_F(ModelCopyCommands, SaveAsCopiesTheFileTheReadersOpenAndNoOther) {
    demo_model(models / "reference", "demo");
    open_model(models / "reference" / "demo.qx1");
    const auto periods = [] {
        const auto& s = state();
        std::vector<float> p{static_cast<float>(s.Model_Header.NPER)};
        for (int i = 1; i <= s.Model_Header.NPER; ++i)
            p.push_back(s.Period_Length(i));
        return p;
    };
    const std::vector<float> demo_periods = periods();
    ASSERT_GT(demo_periods.size(), 1u);

    const struct {
        std::string stem, trn; // the model's stem and the spelling of its time table
        std::vector<std::pair<std::string, std::string>> others; // name, bytes
        std::string ext, copy_ext;                               // the file compared, its copy's extension
    } cases[] = {
        {"demo",
         ".TRN",
         {{"demo.x.per", "USER BACKUP"}, {"demo.old.per", "OLDER"}, {"DEMO.per", "ANOTHER MODEL"}},
         ".per",
         ".per"},
        {"m", ".trn", {{"M.TRN", "TIME TABLE OF M"}, {"M.qx1", "MODEL M"}}, ".trn", ".TRN"},
    };
    int n = 0;
    for (const auto& c : cases)
        for (const bool others_first : {true, false}) {
            SCOPED_TRACE(c.stem + (others_first ? ", others made first" : ", others made last"));
            const fs::path from = models / ("from" + std::to_string(n)),
                           to = models / ("to" + std::to_string(n));
            ++n;
            fs::create_directories(from);
            fs::create_directories(to);
            auto others = c.others;
            if (!others_first) std::reverse(others.begin(), others.end());
            const auto make_others = [&] {
                for (const auto& [name, bytes] : others)
                    write_bytes(from / name, bytes);
            };
            if (others_first) make_others();
            demo_model(from, c.stem, c.trn);
            if (!others_first) make_others();

            open_model(from / (c.stem + ".qx1"));
            EXPECT_EQ(periods(), demo_periods);
            const auto deleted = display::Model_Files();
            EXPECT_NE(std::find(deleted.begin(), deleted.end(), from / (c.stem + c.ext)), deleted.end());
            for (const auto& [name, bytes] : c.others)
                EXPECT_EQ(std::find(deleted.begin(), deleted.end(), from / name), deleted.end()) << name;

            ui_.calls.clear();
            ui_.answer((to / "copy").string());
            w().click("file_save_model_as");
            EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
            EXPECT_EQ(state().Model_Path_Name, (to / "copy.qx1").string());
            EXPECT_EQ(read_bytes(to / ("copy" + c.copy_ext)), read_bytes(from / (c.stem + c.ext)));
            EXPECT_EQ(periods(), demo_periods);
            // One file of each name, none of another stem.
            std::vector<std::string> folded;
            for (const auto& name : names(to)) {
                if (name == ".copy.qx1.lock") continue; // the open copy's lock file, copied from nothing
                EXPECT_EQ(std::count(name.begin(), name.end(), '.'), 1) << name;
                folded.push_back(fold_case(name));
            }
            std::sort(folded.begin(), folded.end());
            EXPECT_EQ(std::adjacent_find(folded.begin(), folded.end()), folded.end());
        }
}

// A model copied from a system where case does not count ("DEMO.QX1", "DEMO.HEA", ...) saves as the
// demo does, beside it and elsewhere: every file the demo's Save As copies, under the new name.
TEST_F(ModelCopyCommands, SaveAsOfAModelInCapitalsCopiesAsForTheDemo) {
    const auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    // The copy's files (those the opening adds left out) with their bytes.
    const auto copied = [&](const fs::path& folder) {
        std::vector<std::string> all;
        for (const auto& n : names(folder)) {
            if (!n.starts_with("copy.") || n == "copy.upl" || n == "copy.pol" || n == "copy.ppl") continue;
            all.push_back(n + "=" + (n == "copy.qx1" ? std::string() : read_bytes(folder / n)));
        }
        return all;
    };
    std::vector<std::string> demo_copy;
    int n = 0;
    for (const bool capitals : {false, true})
        for (const bool beside : {true, false}) {
            SCOPED_TRACE(std::string(capitals ? "capitals" : "demo") + (beside ? ", beside" : ", elsewhere"));
            const fs::path from = models / ("caps_from" + std::to_string(n)),
                           to = beside ? from : models / ("caps_to" + std::to_string(n));
            ++n;
            demo_model(from, "demo");
            if (capitals)
                for (const auto& name : names(from))
                    fs::rename(from / name, from / upper(name));
            fs::create_directories(to);
            open_model(from / (capitals ? "DEMO.QX1" : "demo.qx1"));
            ui_.calls.clear();
            ui_.answer((to / "copy").string());
            w().click("file_save_model_as");
            EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
            EXPECT_EQ(state().Model_Path_Name, (to / "copy.qx1").string());
            const auto got = copied(to);
            EXPECT_NE(std::find(got.begin(), got.end(), "copy.qx1="), got.end());
            if (demo_copy.empty())
                demo_copy = got;
            else
                EXPECT_EQ(got, demo_copy);
            // The copy holds the model's grid and periods: its model file is the model's own.
            EXPECT_GT(state().Model_Header.NCOL, 0);
            EXPECT_EQ(read_bytes(to / "copy.hea"), read_bytes(from / (capitals ? "DEMO.HEA" : "demo.hea")));
        }
    EXPECT_GT(demo_copy.size(), 10u);
}

// A model whose name differs from the chosen one only in case is replaced only when confirmed:
// No leaves its folder byte-identical, for Save As and New Model alike.
TEST_F(ModelCopyCommands, AModelOfTheChosenNameInAnotherSpellingIsReplacedOnlyWhenConfirmed) {
    make_model(models / "old" / "Aq.qx1");
    const fs::path target = models / "new";
    for (const char* ext : {".QX1", ".PER", ".GRD", ".MCO", ".TTC", ".TYP"})
        write_bytes(target / (std::string("COPY") + ext), std::string("model COPY ") + ext);
    const auto before = snapshot(target);
    for (const char* command : {"file_save_model_as", "file_new_model"})
        for (const char* typed : {"copy.qx1", "copy"}) {
            SCOPED_TRACE(std::string(command) + " " + typed);
            ui_.calls.clear();
            ui_.answer((target / typed).string());
            ui_.answer(MsgAnswer::No);
            w().click(command);
            const auto m = ui_.of_kind("message");
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0].text,
                      (target / "COPY.QX1").string() + " already exists.\r\nDo you want to replace it?");
            EXPECT_EQ(m[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(snapshot(target), before);
            EXPECT_EQ(state().Model_Path_Name, (models / "old" / "Aq.qx1").string());
        }

    ui_.calls.clear();
    ui_.answer((target / "copy.qx1").string());
    ui_.answer(MsgAnswer::Yes);
    w().click("file_save_model_as");
    EXPECT_EQ(ui_.messages().size(), 1u) << testing::PrintToString(ui_.messages());
    EXPECT_EQ(state().Model_Path_Name, (target / "copy.qx1").string());
    EXPECT_TRUE(fs::exists(target / "copy.qx1"));
    EXPECT_FALSE(fs::exists(target / "COPY.QX1"));
}

TEST_F(ModelCopyCommands, TheCopysModelFileIsTheOpenModelsOwn) {
    const struct {
        const char* open; // the open model file
        bool other;       // the stem also holds the other model file
    } cases[] = {{"M.qx1", false}, {"M.kd5", false}, {"M.qx1", true}, {"M.kd5", true}};
    int n = 0;
    for (const auto& c : cases) {
        const fs::path folder = models / ("case" + std::to_string(n++));
        fs::create_directory(folder);
        make_model(folder / c.open, 5);
        if (c.other) {
            const std::string other = std::string(c.open) == "M.qx1" ? "M.kd5" : "M.qx1";
            write_bytes(folder / other, "not the open model");
            std::rename((folder / c.open).c_str(), (folder / c.open).c_str());
        }
        Set_Model_Paths((folder / c.open).string());
        ui_.answer((folder / "N.qx1").string());
        ui_.answer(MsgAnswer::No); // a conversion offer for a KD model, if asked
        w().click("file_save_model_as");
        EXPECT_NE(read_bytes(folder / "N.qx1").find("NX=5\r\n"), std::string::npos) << c.open;
        EXPECT_FALSE(fs::exists(folder / "N.kd5")) << c.open;
        EXPECT_EQ(state().Model_Path_Name, (folder / "N.qx1").string()) << c.open;
        ui_.answers.clear();
    }
}

TEST_F(ModelCopyCommands, SameNameAsksAgainAndTheSameFolderKeepsItsSharedFiles) {
    const fs::path old = models / "old";
    make_model(old / "Aq.qx1");
    write_bytes(old / "mirtaldh.dat", "database");
    write_bytes(old / "Aq.mco", "zones");

    // The same title in the same folder, in another case too (the dialog's question answered as
    // for the exact name); then a cancel ends it.
    ui_.answer((old / "aq.QX1").string());
    ui_.answer(MsgAnswer::Yes);
    ui_.answer(std::string{});
    w().click("file_save_model_as");
    const auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, (old / "Aq.qx1").string() + " already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(m[1].text, "Please choose a new project title or seperate folder.");
    EXPECT_EQ(m[1].icon, MsgIcon::Critical);
    EXPECT_EQ(m[1].title, "");
    EXPECT_EQ(ui_.of_kind("save").size(), 2u);
    EXPECT_EQ(state().Model_Path_Name, (old / "Aq.qx1").string());
    EXPECT_EQ(names(old), (std::vector<std::string>{"Aq.mco", "Aq.qx1", "mirtaldh.dat"}));

    // Another title in the same folder: the shared files are the same files and stay as they are.
    // (The exact name is asked about as any spelling is.)
    ui_.calls.clear();
    ui_.answer((old / "Aq.qx1").string());
    ui_.answer(MsgAnswer::Yes);
    ui_.answer((old / "Second").string());
    w().click("file_save_model_as");
    EXPECT_EQ(ui_.messages().at(0),
              (old / "Aq.qx1").string() + " already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(ui_.messages().at(1), "Please choose a new project title or seperate folder.");
    EXPECT_EQ(read_bytes(old / "mirtaldh.dat"), "database");
    EXPECT_EQ(read_bytes(old / "Second.mco"), "zones");
    EXPECT_EQ(state().Model_Path_Name, (old / "Second.qx1").string());

    // The same title in another folder is accepted.
    ui_.calls.clear();
    ui_.answer((models / "new" / "Second").string());
    w().click("file_save_model_as");
    EXPECT_EQ(state().Model_Path_Name, (models / "new" / "Second.qx1").string());
    EXPECT_EQ(read_bytes(models / "new" / "mirtaldh.dat"), "database");
}

TEST_F(ModelCopyCommands, SaveAsWithoutModelOrWithAFailedCopy) {
    w().click("file_save_model_as");
    EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Create or Open a QX-model first."});
    EXPECT_TRUE(ui_.of_kind("save").empty());

    const fs::path old = models / "old";
    make_model(old / "Aq.qx1");
    write_bytes(old / "Aq.nml", "input");
    write_bytes(old / "ghe.ini", "settings of the old folder");
    // An older model of the target's name and the target folder's own shared file; the copy's
    // input file cannot be put in place.
    const fs::path target = models / "new";
    write_bytes(target / "Copy.qx1", model_text(9));
    write_bytes(dataset((target / "Copy").string(), 2), "old dataset 2");
    write_bytes(target / "GHE.ini", "settings of the new folder");
    fs::create_directory(target / "Copy.nml");
    const auto before = names(target);
    ui_.calls.clear();
    ui_.answer((target / "Copy").string());
    ui_.answer(MsgAnswer::Yes); // replace the existing file
    w().click("file_save_model_as");
    const auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 2u); // the question whether to replace the file, and the error
    EXPECT_EQ(m[1].title, "Application Error");
    EXPECT_NE(m[1].text.find("function: file_save_model_as"), std::string::npos) << m[1].text;
    // The target folder is as it was: the older model whole, no part of the copy, no work folder.
    EXPECT_EQ(names(target), before);
    EXPECT_EQ(read_bytes(target / "Copy.qx1"), model_text(9));
    EXPECT_EQ(read_bytes(dataset((target / "Copy").string(), 2)), "old dataset 2");
    EXPECT_EQ(read_bytes(target / "GHE.ini"), "settings of the new folder");
    EXPECT_EQ(state().Model_Path_Name, (old / "Aq.qx1").string());
    EXPECT_EQ(read_bytes(old / "Aq.nml"), "input");

    // Once the way is free the same copy replaces the older model and the shared file.
    fs::remove(target / "Copy.nml");
    ui_.calls.clear();
    ui_.answer((target / "Copy").string());
    ui_.answer(MsgAnswer::Yes);
    w().click("file_save_model_as");
    EXPECT_EQ(ui_.of_kind("message").size(), 1u); // the question only
    EXPECT_EQ(read_bytes(target / "Copy.nml"), "input");
    EXPECT_FALSE(fs::exists(dataset((target / "Copy").string(), 2)));
    EXPECT_EQ(read_bytes(target / "GHE.ini"), "settings of the old folder");
    EXPECT_FALSE(fs::exists(target / "ghe.ini") && !fs::equivalent(target / "ghe.ini", target / "GHE.ini"));
    EXPECT_EQ(state().Model_Path_Name, (target / "Copy.qx1").string());
}

TEST_F(ModelCopyCommands, ImportAnsweredNoOrWithoutImporterChangesNothing) {
    const fs::path old = models / "old";
    make_model(old / "Open.qx1");
    write_bytes(models / "result.nlo", "results");
    const fs::path target = models / "new" / "Target.qx1";
    write_bytes(target, model_text(7));
    write_bytes(models / "new" / "Target.mco", "zones of the target");
    write_bytes(dataset((models / "new" / "Target").string(), 1), "dataset");
    const auto before = snapshot(models / "new");

    // Cancelled at either dialog.
    w().click("file_import_model");
    ui_.answer((models / "result.nlo").string());
    w().click("file_import_model");
    EXPECT_EQ(ui_.of_kind("open").size(), 2u);
    EXPECT_EQ(ui_.of_kind("save").size(), 1u);
    EXPECT_TRUE(ui_.messages().empty());

    // No: the target's name typed without its extension gets one question only, the command's own.
    ui_.calls.clear();
    ui_.answer((models / "result.nlo").string());
    ui_.answer((models / "new" / "Target").string());
    ui_.answer(MsgAnswer::No);
    w().click("file_import_model");
    const auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "The project already exists. Do you want to overwrite all project files?");
    EXPECT_EQ(m[0].title, "Overwrite project?");
    EXPECT_EQ(m[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui_.of_kind("open")[0].text, "Import TERVAN Model");
    EXPECT_EQ(ui_.of_kind("save")[0].text, "Save Model as...");
    EXPECT_EQ(snapshot(models / "new"), before);
    EXPECT_EQ(state().Model_Path_Name, (old / "Open.qx1").string());

    // Yes, but no importer yet.
    ui_.calls.clear();
    ui_.answer((models / "result.nlo").string());
    ui_.answer(target.string());
    ui_.answer(MsgAnswer::Yes);
    w().click("file_import_model");
    EXPECT_EQ(ui_.messages().back(), "Model import is not available yet.");
    EXPECT_EQ(snapshot(models / "new"), before);
    EXPECT_EQ(state().Model_Path_Name, (old / "Open.qx1").string());
}

TEST_F(ModelCopyCommands, ImportBuildsTheModelBesideTheTargetAndReplacesItWhenComplete) {
    const fs::path old = models / "old";
    make_model(old / "Open.qx1");
    w().setWindowTitle(QStringLiteral("Quorvex - [OPEN.QX1]"));
    const fs::path target = models / "new" / "Made.qx1";
    write_bytes(models / "input.NML", kGrid);
    write_bytes(target, model_text(9));
    write_bytes(dataset((models / "new" / "Made").string(), 1), "an older dataset");
    write_bytes(models / "new" / "MADE.TYP", "run settings of the older model");
    write_bytes(models / "new" / "Made.pol", "bores of the older model");
    write_bytes(models / "new" / "made.pol", "bores of the model made");
    const auto before = snapshot(models / "new");
    std::vector<std::string> calls;
    double progress = 0;
    int answer = 0; // 0 false, 1 true, 2 a run-time error
    mainwin::Import_Model() = [&](const std::string& source, const std::string& to) {
        calls.push_back(source + ">" + to);
        progress = hooks().progress_window_value();
        EXPECT_NE(mainwin::loaded_progress_window(), nullptr);
        // The importer names every file from the model paths: none is the target's yet.
        EXPECT_NE(fs::path(state().Model_Path_Name).parent_path(), target.parent_path());
        EXPECT_EQ(fs::path(state().Model_Path_Name).filename(), "Made.qx1");
        write_bytes(Companion_File(".qx1"), model_text(3));
        write_bytes(Companion_File(".typ"), "new run settings");
        if (answer == 2) qx::raise(53);
        return answer == 1;
    };
    const auto run = [&] {
        ui_.calls.clear();
        ui_.answers.clear();
        calls.clear();
        ui_.answer((models / "input.NML").string());
        ui_.answer(target.string());
        ui_.answer(MsgAnswer::Yes);
        w().click("file_import_model");
    };
    // Nothing of the new model stays behind, and the open model is as it was.
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(snapshot(models / "new"), before) << what;
        EXPECT_EQ(state().Model_Path_Name, (old / "Open.qx1").string()) << what;
        EXPECT_EQ(state().Model_Header.NCOL, 4) << what;
        EXPECT_EQ(Data_Status(2, 3), 2) << what;
        EXPECT_EQ(w().windowTitle().toStdString(), "Quorvex - [OPEN.QX1]") << what;
        EXPECT_EQ(mainwin::loaded_progress_window(), nullptr) << what;
    };

    run();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (models / "input.NML").string() + ">" + target.string());
    EXPECT_EQ(progress, 7);
    const auto m = ui_.of_kind("message").back();
    EXPECT_EQ(m.text,
              "Problems occured during model import!\n\rModel geometry is not properly defined in the "
              "imported file.");
    EXPECT_EQ(m.title, "Import Model");
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    unchanged("failed");

    answer = 2; // a run-time error of the importer is reported
    run();
    const auto e = ui_.of_kind("message").back();
    EXPECT_EQ(e.title, "Application Error");
    EXPECT_NE(e.text.find("function: file_import_model"), std::string::npos);
    unchanged("error");

    answer = 1;
    run();
    EXPECT_EQ(ui_.of_kind("message").front().title, "Overwrite project?");
    EXPECT_EQ(ui_.of_kind("message").back().text, "Process finished.");
    EXPECT_EQ(ui_.of_kind("message").back().icon, MsgIcon::Information);
    EXPECT_EQ(Data_Status(1, 2), 1);
    EXPECT_EQ(state().Model_Path_Name, target.string());
    EXPECT_EQ(w().windowTitle().toStdString(), "Quorvex - [MADE.QX1]");
    EXPECT_EQ(state().Plot_File_Name, (models / "new" / "Made.dxf").string());
    // The older model's files went, a file of the same name in another spelling was replaced under
    // its own, and the files of the model "made" stayed.
    EXPECT_FALSE(fs::exists(dataset((models / "new" / "Made").string(), 1)));
    EXPECT_EQ(read_bytes(target), model_text(3));
    EXPECT_EQ(read_bytes(models / "new" / "MADE.TYP"), "new run settings");
    EXPECT_EQ(read_bytes(models / "new" / "made.pol"), "bores of the model made");
    EXPECT_TRUE(fs::exists(models / "new" / "Made.mco"));
    EXPECT_EQ(names(models / "new"),
              (std::vector<std::string>{".made.qx1.lock", "MADE.TYP", "Made.TRN", "Made.mco", "Made.ppl",
                                        "Made.qx1", "made.pol"}));
}

// One change of a model runs at a time: while another program's change of the target model holds
// its journal's lock, Save As, Import and New Model onto that model each refuse, say so once and
// leave every file of the target's folder and the open model as they were.
TEST_F(ModelCopyCommands, EveryWriterRefusesWhileAnotherChangeOfTheModelIsUnderWay) {
    const fs::path old = models / "old";
    make_model(old / "Open.qx1");
    w().setWindowTitle(QStringLiteral("Quorvex - [OPEN.QX1]"));
    const fs::path target = models / "new" / "Made.qx1";
    write_bytes(models / "input.NML", kGrid);
    write_bytes(target, model_text(9));
    write_bytes(dataset((models / "new" / "Made").string(), 1), "an older dataset");
    write_bytes(models / "new" / "Made.typ", "run settings of the older model");
    const fs::path journal =
        models / "new" / (".Made.qx1.journal." + work_host() + "." + std::to_string(test::dead_pid()) + ".1");
    write_bytes(journal, "Quorvex file replacement journal\nmodel Made.qx1\n");
    // The program making that change holds the lock through its own open description.
    const int fd = ::open(journal.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    mainwin::Import_Model() = [&](const std::string&, const std::string&) {
        write_bytes(Companion_File(".qx1"), model_text(3));
        write_bytes(Companion_File(".typ"), "new run settings");
        return true;
    };
    const std::string refusal =
        "Another program is changing the files of this model: " + journal.string() + ".";
    const struct {
        const char* what;
        std::function<void()> run;
    } writers[] = {
        {"Save As",
         [&] {
             ui_.answer((models / "new" / "Made").string());
             ui_.answer(MsgAnswer::Yes);
             w().click("file_save_model_as");
         }},
        {"Import",
         [&] {
             ui_.answer((models / "input.NML").string());
             ui_.answer(target.string());
             ui_.answer(MsgAnswer::Yes);
             w().click("file_import_model");
         }},
        {"New Model",
         [&] {
             ui_.answer((models / "new" / "Made").string());
             ui_.answer(MsgAnswer::Yes);
             w().click("file_new_model");
         }},
    };
    for (const auto& writer : writers) {
        const auto before = snapshot(models / "new");
        ui_.calls.clear();
        ui_.answers.clear();
        writer.run();
        const auto after = snapshot(models / "new"); // its error log included
        EXPECT_EQ(after, before) << writer.what;
        int shown = 0;
        for (const auto& m : ui_.of_kind("message"))
            shown += m.text.find(refusal) != std::string::npos;
        EXPECT_EQ(shown, 1) << writer.what << ": " << testing::PrintToString(ui_.messages());
        EXPECT_EQ(state().Model_Path_Name, (old / "Open.qx1").string()) << writer.what;
        EXPECT_EQ(state().Model_Header.NCOL, 4) << writer.what;
    }
    ::close(fd);

    // That program died, its journal cut short with an earlier file aside: the record no longer
    // proves its writer; each writer asks about it once, as Open Model does, and its default changes
    // nothing: the record stays and the writer writes (no opening puts an earlier version over what
    // it saves).
    const fs::path aside =
        models / "new" / (".Made.qx1.old." + parse_work_name(journal.filename().string())->id);
    fs::create_directory(aside);
    write_bytes(aside / "Made.typ", "run settings of an earlier model");
    const std::string left = "A change of the files of " + (models / "new" / "Made.qx1").string() +
                             " was not finished";
    const std::string record = "its record " + journal.string() + " was not written by this program under your key";
    for (const auto& writer : writers) {
        open_model(old / "Open.qx1");
        ui_.calls.clear();
        ui_.answers.clear();
        writer.run();
        int shown = 0;
        for (const auto& m : ui_.of_kind("message"))
            shown += m.text.starts_with(left) && m.text.find(record) != std::string::npos;
        EXPECT_EQ(shown, 1) << writer.what << ": " << testing::PrintToString(ui_.messages());
        EXPECT_TRUE(fs::exists(journal)) << writer.what;
        EXPECT_EQ(read_bytes(aside / "Made.typ"), "run settings of an earlier model") << writer.what;
    }
}

// The new model's property-zone file cannot be written: the writer reports it as ever, and the
// import fails with every file of the target as it was.
TEST_F(ModelCopyCommands, AnImportWhosePropertyFileCannotBeWrittenChangesNothing) {
    const fs::path old = models / "old";
    make_model(old / "Open.qx1");
    const fs::path target = models / "new" / "Target.qx1";
    write_bytes(target, model_text(7));
    write_bytes(models / "new" / "Target.mco", "zones of the target");
    write_bytes(dataset((models / "new" / "Target").string(), 1), "dataset");
    write_bytes(models / "input.NML", kGrid);
    const auto before = snapshot(models / "new");
    bool imported = false;
    mainwin::Import_Model() = [&](const std::string&, const std::string&) {
        imported = true;
        return true;
    };
    const auto shown = hooks().show_progress_window;
    hooks().show_progress_window = [&](const std::string& text, int value, int maximum) {
        shown(text, value, maximum);
        fs::create_directory(Companion_File(".mco")); // in the folder the new model is built in
    };
    ui_.answer((models / "input.NML").string());
    ui_.answer(target.string());
    ui_.answer(MsgAnswer::Yes);
    w().click("file_import_model");
    hooks().show_progress_window = shown;

    const auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 3u); // the question, the writer's report, the import's failure
    EXPECT_NE(m[1].text.find("function: TERVAN_MIRTAL_INI"), std::string::npos) << m[1].text;
    EXPECT_EQ(
        m[2].text,
        "Problems occured during model import!\n\rThe property-zone file Target.mco could not be written.");
    EXPECT_FALSE(imported);
    EXPECT_EQ(snapshot(models / "new"), before);
    EXPECT_EQ(state().Model_Path_Name, (old / "Open.qx1").string());
    EXPECT_EQ(mainwin::loaded_progress_window(), nullptr);
}

// A source the first pass refuses changes nothing: over an existing project every file stays
// byte-identical and the open model stays open; onto a new name no file is made.
TEST_F(ModelCopyCommands, ARefusedSourceTouchesNoFileAndKeepsTheOpenModel) {
    mainwin::Import_Model() = [](const std::string& source, const std::string& to) {
        return results::Import_Model(source, to, &mainwin::Import_Failure());
    };
    const fs::path old = models / "old";
    make_model(old / "Open.qx1");
    w().setWindowTitle(QStringLiteral("Quorvex - [OPEN.QX1]"));
    const fs::path target = models / "new" / "Prj.qx1";
    for (const char* ext : {".qx1", ".per", ".por", ".mds", ".ibd", ".hea", ".tem", ".wel", ".qre", ".pol",
                            ".l", ".grd", ".mco", ".TRN", ".typ", ".xy"})
        write_bytes(models / "new" / (std::string("Prj") + ext), std::string("file ") + ext);
    const auto before = snapshot(models / "new");
    const std::string pmoni = "# PMONIX\r\n1 2 98*0\r\n# PMONIY\r\n1 1 98*0\r\n";
    const struct {
        std::string text, reason;
    } cases[] = {
        {kGrid + pmoni + "# PMONIZ\r\n54*1\r\n",
         "the block \"# PMONIZ\" at line 25 holds 54 of its 100 values."},
        {"# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n",
         "Model geometry is not properly defined in the imported file."},
        {replaced(kGrid, "3*10.", "10. 0. 10."),
         "the cell width \"0.\" of \"# DELX\" at line 16 is not above 0."},
        {replaced(kGrid, "24*1", "23*1 1E+39"),
         "the value \"1E+39\" of \"# GEOLOGY\" at line 14 is beyond the single range."},
    };
    for (const auto& c : cases) {
        write_bytes(models / "bad.NML", c.text);
        for (const fs::path& to : {target, models / "new" / "Fresh.qx1"}) {
            ui_.calls.clear();
            ui_.answer((models / "bad.NML").string());
            ui_.answer(to.string());
            if (fs::exists(to)) ui_.answer(MsgAnswer::Yes);
            w().click("file_import_model");
            const std::string reason =
                c.reason.starts_with("Model geometry")
                    ? c.reason
                    : "The file " + (models / "bad.NML").string() + " cannot be imported: " + c.reason;
            EXPECT_EQ(ui_.messages().back(), "Problems occured during model import!\n\r" + reason);
            EXPECT_EQ(snapshot(models / "new"), before) << c.reason;
            EXPECT_EQ(state().Model_Path_Name, (old / "Open.qx1").string());
            EXPECT_EQ(state().Model_Header.NCOL, 4);
            EXPECT_EQ(w().windowTitle().toStdString(), "Quorvex - [OPEN.QX1]");
            EXPECT_TRUE(ui_.answers.empty());
            ui_.answers.clear();
        }
    }

    // A failure in the second pass (a value the run settings cannot hold, the error answered
    // Leave) leaves the older project and the open model too.
    write_bytes(models / "late.NML", kGrid + "# NPER\r\n 1\r\n# DELTAR\r\n1E+300 99*1\r\n");
    ui_.calls.clear();
    ui_.answer((models / "late.NML").string());
    ui_.answer(target.string());
    ui_.answer(MsgAnswer::Yes);
    ui_.answer(2);
    set_modal_handler([](QDialog& d) {
        if (auto* ok = d.findChild<QPushButton*>(QStringLiteral("OK"))) ok->click();
        return d.result();
    });
    w().click("file_import_model");
    set_modal_handler({});
    EXPECT_NE(ui_.messages().back().find("1E+300"), std::string::npos) << ui_.messages().back();
    EXPECT_EQ(snapshot(models / "new"), before);
    EXPECT_EQ(state().Model_Path_Name, (old / "Open.qx1").string());
    EXPECT_EQ(w().windowTitle().toStdString(), "Quorvex - [OPEN.QX1]");
}

// While an editor is open both commands are off, and refused if reached all the same.
// A name holding a control character would carry it into the files that name the model (the
// simulator's control file would read it as two lines): every command that opens or makes a model
// refuses such a path before it touches anything.
TEST_F(ModelCopyCommands, AModelPathWithAControlCharacterIsRefusedByEveryCommand) {
    make_model(models / "old" / "Aq.qx1");
    open_model(models / "old" / "Aq.qx1");
    const fs::path folder = models / "ctl";
    const std::string stem = "ab\r\nINJECTED LINE\r\nx";
    demo_model(folder, stem);
    const std::string path = (folder / (stem + ".qx1")).string();
    write_bytes(models / "result.nlo", "results");
    bool imported = false;
    mainwin::Import_Model() = [&](const std::string&, const std::string&) { return imported = true; };
    const auto before = test::tree_bytes(models.path());
    const std::string refusal = "The path " + path + " holds a control character at position " +
                                std::to_string((folder / "ab").string().size() + 1) +
                                "; choose another name.";

    const struct {
        const char* command;
        const char* title;
        bool asks_to_replace; // typed without its extension, the existing model file is confirmed
        bool source;          // the import's source comes first
    } cases[] = {
        {"file_open_model", "Open Model", false, false},
        {"file_new_model", "New Model", true, false},
        {"file_save_model_as", "Save Model As", true, false},
        {"file_import_model", "Import Model", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ui_.calls.clear();
        ui_.answers.clear();
        if (c.source) ui_.answer((models / "result.nlo").string());
        if (c.asks_to_replace) {
            ui_.answer((folder / stem).string());
            ui_.answer(MsgAnswer::Yes);
        } else {
            ui_.answer(path);
        }
        w().click(c.command);
        const auto m = ui_.of_kind("message");
        ASSERT_EQ(m.size(), c.asks_to_replace ? 2u : 1u);
        EXPECT_EQ(m.back().text, refusal);
        EXPECT_EQ(m.back().title, c.title);
        EXPECT_EQ(m.back().icon, MsgIcon::Exclamation);
        EXPECT_EQ(test::tree_bytes(models.path()), before);
        EXPECT_EQ(state().Model_Path_Name, (models / "old" / "Aq.qx1").string());
        EXPECT_EQ(w().windowTitle().toStdString(), "Quorvex - [AQ.QX1]");
    }
    EXPECT_FALSE(imported);
}

// The simulator's control file names the project and its type separated by a blank: the commands
// that make a model refuse a model name holding a blank before anything changes (blanks in the
// folders above it are fine), and Create TERVAN Inputfile refuses such a model made elsewhere.
TEST_F(ModelCopyCommands, AModelNameWithABlankIsRefusedByEveryCommandThatMakesOrWritesIt) {
    const fs::path folder = models / "my models";
    demo_model(folder, "Grund wasser");
    open_model(folder / "Grund wasser.qx1");
    write_bytes(models / "result.nlo", "results");
    bool imported = false;
    mainwin::Import_Model() = [&](const std::string&, const std::string&) { return imported = true; };
    const auto before = test::tree_bytes(models.path());
    const std::string path = (folder / "Neues Modell.qx1").string();

    const struct {
        const char* command;
        const char* title;
        const char* name;
        bool source; // the import's source comes first
    } cases[] = {
        {"file_new_model", "New Model", "Neues Modell.qx1", false},
        {"file_save_model_as", "Save Model As", "Neues Modell.qx1", false},
        {"file_import_model", "Import Model", "Neues Modell.qx1", true},
        {"mnuTervanCreate", "Create TERVAN Input File", "Grund wasser.qx1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ui_.calls.clear();
        ui_.answers.clear();
        if (c.source) ui_.answer((models / "result.nlo").string());
        ui_.answer(path);
        w().click(c.command);
        const auto m = ui_.of_kind("message");
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text,
                  std::string("The simulator cannot read a model name with a blank; choose another name: ") +
                      c.name);
        EXPECT_EQ(m[0].title, c.title);
        EXPECT_EQ(test::tree_bytes(models.path()), before);
        EXPECT_EQ(state().Model_Path_Name, (folder / "Grund wasser.qx1").string());
        EXPECT_EQ(w().windowTitle().toStdString(), "Quorvex - [GRUND WASSER.QX1]");
    }
    EXPECT_FALSE(imported);

    // A blank in the folder alone is no reason to refuse.
    ui_.calls.clear();
    ui_.answers.clear();
    ui_.answer((folder / "Grundwasser").string());
    w().click("file_new_model");
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_EQ(state().Model_Path_Name, (folder / "Grundwasser.qx1").string());
}

TEST_F(ModelCopyCommands, ImportAndSaveAsWaitUntilTheEditorIsLeft) {
    make_model(models / "old" / "Open.qx1");
    for (std::int16_t mode : {2, 3, 1}) {
        w().Set_Main_Mode(mode);
        for (const char* item : {"file_import_model", "file_save_model_as"})
            EXPECT_EQ(w().item(item)->isEnabled(), mode == 1) << item << " " << mode;
        if (mode == 1) break;
        for (const char* item : {"file_import_model", "file_save_model_as"}) {
            ui_.calls.clear();
            if (item == std::string("file_import_model"))
                mainwin::file_import_model_Click();
            else
                mainwin::file_save_model_as_Click();
            EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Leave the editor first."}) << item;
            EXPECT_TRUE(ui_.of_kind("open").empty());
            EXPECT_TRUE(ui_.of_kind("save").empty());
        }
    }
}

// A heat model whose porosity and permeability the user takes as property zones: the arrays are
// written from the zones and the thermal rows count as defined, so the input writer's check passes.
TEST_F(ModelCopyCommands, AnImportedZoneModelIsComplete) {
    mainwin::Import_Model() = [](const std::string& source, const std::string& to) {
        return results::Import_Model(source, to, &mainwin::Import_Failure());
    };
    write_bytes(
        models / "heat.NML",
        "# KEY\r\nFI---\r\n# OMF\r\n1.0\r\n# I0\r\n 2\r\n# J0\r\n 1\r\n# K0\r\n 1\r\n# IDIM\r\n2\r\n"
        "# JDIM\r\n1\r\n# KDIM\r\n1\r\n# NPER\r\n 1\r\n# TMAXAR\r\n10. 99*0\r\n# DELTAR\r\n1. 99*0\r\n"
        "# DELX\r\n2*10.\r\n# DELY\r\n20.\r\n# DELZ\r\n5.\r\n# GEOLOGY\r\n1 2\r\n"
        "# POR\r\n0.1 0.2\r\n# PERM\r\n1E-12 2E-12\r\n# TEMP\r\n2*10.\r\n# PHI\r\n2*100.\r\n"
        "# RHOCM\r\n2E6 3E6\r\n# WLFM0\r\n2.1 3.1\r\n");
    const fs::path target = models / "new" / "Heat.qx1";
    set_modal_handler([](QDialog& d) {
        if (auto* ok = d.findChild<QPushButton*>(QStringLiteral("OK"))) ok->click();
        return d.result();
    });
    ui_.answer((models / "heat.NML").string());
    ui_.answer(target.string());
    ui_.answer(MsgAnswer::No).answer(MsgAnswer::No); // porosity and permeability by property zones
    w().click("file_import_model");
    set_modal_handler({});
    ASSERT_EQ(ui_.messages().back(), "Process finished.");
    EXPECT_EQ(Data_Status(2, 1), 2);
    EXPECT_EQ(Data_Status(10, 14), 2);
    const auto cells = [](const std::string& ext) {
        const std::string bytes = read_bytes(fs::path(Companion_File(ext)));
        std::vector<float> v(2);
        if (bytes.size() >= 4008) std::memcpy(v.data(), bytes.data() + 4000, 8);
        return v;
    };
    EXPECT_EQ(cells(".por"), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(cells(".per"), (std::vector<float>{1e-12f, 2e-12f}));
    ui_.calls.clear();
    EXPECT_FALSE(writer::Control()) << (ui_.messages().empty() ? "" : ui_.messages().back());
}

TEST_F(ModelCopyCommands, AZoneModelWhosePropertiesCannotBeWrittenIsNotImported) {
    mainwin::Import_Model() = [](const std::string& source, const std::string& to) {
        return results::Import_Model(source, to, &mainwin::Import_Failure());
    };
    // Zone 0 in the zone map: the porosity and permeability arrays cannot be built from it.
    write_bytes(models / "zero.NML",
                "# I0\r\n 2\r\n# J0\r\n 1\r\n# K0\r\n 1\r\n# IDIM\r\n2\r\n# JDIM\r\n1\r\n"
                "# KDIM\r\n1\r\n# NPER\r\n 1\r\n# TMAXAR\r\n10. 99*0\r\n# DELTAR\r\n1. 99*0\r\n"
                "# DELX\r\n2*10.\r\n# DELY\r\n20.\r\n# DELZ\r\n5.\r\n# GEOLOGY\r\n0 2\r\n"
                "# POR\r\n0.1 0.2\r\n# PERM\r\n1E-12 2E-12\r\n# PHI\r\n2*100.\r\n");
    const fs::path target = models / "new" / "Zero.qx1";
    set_modal_handler([](QDialog& d) {
        if (auto* ok = d.findChild<QPushButton*>(QStringLiteral("OK"))) ok->click();
        return d.result();
    });
    ui_.answer((models / "zero.NML").string());
    ui_.answer(target.string());
    ui_.answer(MsgAnswer::No).answer(MsgAnswer::No); // porosity and permeability by property zones
    w().click("file_import_model");
    set_modal_handler({});
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_NE(ui_.messages().back(), "Process finished.");
    EXPECT_NE(ui_.messages().back().find("could not be written"), std::string::npos) << ui_.messages().back();
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(ModelCopyCommands, ImportThroughTheImporterAsksTheOrientationAndNamesTheDamage) {
    mainwin::Import_Model() = [](const std::string& source, const std::string& to) {
        return results::Import_Model(source, to, &mainwin::Import_Failure());
    };
    const std::string grid = "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n# IDIM\r\n3\r\n# JDIM\r\n2\r\n"
                             "# KDIM\r\n4\r\n# GEOLOGY\r\n24*1\r\n# DELX\r\n3*10.\r\n# DELY\r\n2*20.\r\n"
                             "# DELZ\r\n4*5.\r\n";
    write_bytes(models / "input.NML", grid);
    const fs::path target = models / "new" / "Imp.qx1";
    std::vector<std::string> dialogs;
    set_modal_handler([&](QDialog& d) {
        dialogs.push_back(d.objectName().toStdString());
        if (auto* v = d.findChild<QRadioButton*>(QStringLiteral("Vertical"))) v->click();
        if (auto* ok = d.findChild<QPushButton*>(QStringLiteral("OK"))) ok->click();
        return d.result();
    });
    ui_.answer((models / "input.NML").string());
    ui_.answer(target.string());
    w().click("file_import_model");
    set_modal_handler({});
    EXPECT_EQ(dialogs, std::vector<std::string>{"Orientation"});
    EXPECT_EQ(ui_.of_kind("message").back().text, "Process finished.");
    EXPECT_EQ(state().Model_Header.NROW, 4);
    EXPECT_EQ(state().Model_Header.NLAY, 2);
    EXPECT_EQ(Data_Status(2, 5), 1);
    EXPECT_TRUE(fs::exists(models / "new" / "Imp.xy"));

    // A copy cut inside a grid block: refused with the file, the key and the line; nothing written.
    write_bytes(models / "cut.NML", grid.substr(0, grid.find("24*1")) + "20*1\r\n# DELX\r\n3*10.\r\n");
    const fs::path other = models / "new" / "Cut.qx1";
    ui_.answer((models / "cut.NML").string());
    ui_.answer(other.string());
    w().click("file_import_model");
    EXPECT_EQ(ui_.of_kind("message").back().text,
              "Problems occured during model import!\n\rThe file " + (models / "cut.NML").string() +
                  " cannot be imported: the block \"# GEOLOGY\" at line 13 holds 20 of its 24 values.");
    EXPECT_FALSE(fs::exists(models / "new" / "Cut.xy"));
    EXPECT_FALSE(fs::exists(models / "new" / "Cut.typ"));
}

} // namespace
