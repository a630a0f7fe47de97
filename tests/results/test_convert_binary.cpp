/*
 * Drives the window that converts a text result file into the binary store model.rvb, through its
 * real check boxes and buttons. Each test opens the window on a small generated result file, ticks
 * boxes, clicks Convert and then compares the bytes of the store, the progress captions and the
 * messages. The store begins with 1000 bytes of floats listing the stored parameters, followed by
 * one slot of 4 bytes per cell for each of them. The window is one shared object, so TearDown
 * closes it before the state it works on is reset.
 */
#include "results_fixture.h"

#include "core/formats/ttc_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/file_dialogs.h"
#include "platform/process.h"
#include "results/binary_conversion.h"
#include "results/qt/convert_binary.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using namespace qx;
using namespace qx::results;
using qx::test::read_bytes;

// A model of 2 x 2 x 1 cells with its result file: TEMP, VX and the concentration blocks 1 to 5
// (block c holds 4*c); the chemical components are `components`.
struct ConvertBinaryTest : test::ResultsFixture {
    // The file the window is expected to offer when it opens.
    std::string nlo;
    // Window events in order: "caption /maximum" for each time it is shown and "hidden" for each
    // time it is hidden.
    std::vector<std::string> progress;

    void SetUp() override {
        // The base class resets state and hooks, so it has to run before the paths, grid and hooks
        // are set.
        ResultsFixture::SetUp();
        set_program_folder(dir.path());
        hooks().Show_Browse = [] {};
        core::Reset_File_Dialog();
        core::Set_Model_Paths((dir / "model.qx1").string());
        grid(2, 2, 1);
        nlo = result_file("model.nlo", 0);
        auto& h = hooks();
        h.show_progress_window = [this](const std::string& caption, int, int maximum) {
            progress.push_back(caption + " /" + std::to_string(maximum));
        };
        h.progress_window_value = [] { return 0.0; };
        h.set_progress_window_value = [](double) {};
        h.hide_progress_window = [this] { progress.push_back("hidden"); };
    }
    void TearDown() override {
        ConvertBinary_Form().close();
        set_program_folder({});
        ResultsFixture::TearDown();
    }

    // With 0 components the ANZCHEM key is left out altogether. The temperatures stand on the
    // eighth line of the text, which the test of the cut file relies on.
    std::string result_file(const std::string& name, int components) {
        std::string t = "# I0\r\n       2\r\n# J0\r\n       2\r\n# K0\r\n       1\r\n";
        if (components > 0) t += "# ANZCHEM\r\n " + std::to_string(components) + " \r\n";
        t += "# TEMP\r\n10 11 12 13\r\n# VX\r\n1E-6 0 0 0\r\n";
        // "4*8." is a repeat count and a value: all four cells of block 2 hold 8. The value thus
        // tells which block was read.
        for (int c = 1; c <= 5; ++c)
            t += Conc_Key(c) + "\r\n4*" + std::to_string(4 * c) + ".\r\n";
        return file(name, t);
    }
    // Switches species transport on and writes the tracer table beside the model. Numbers count
    // from 1 while the table counts from 0.
    void tracers(std::initializer_list<int> active) {
        core::Data_Status(10, 7) = 1;
        core::Tracer_Table table{};
        for (int t : active)
            table[t - 1].Active = -1;
        core::Write_Ttc_File(dir / "model.ttc", table);
    }
    // `offset` is in bytes but `count` is in floats; the file must hold at least offset + 4 *
    // count bytes.
    std::vector<float> store(std::size_t offset, std::size_t count) {
        const std::string bytes = read_bytes(dir / "model.rvb");
        std::vector<float> v(count);
        std::memcpy(v.data(), bytes.data() + offset, count * 4);
        return v;
    }
    ConvertBinary& open() {
        Show_ConvertBinary();
        return ConvertBinary_Form();
    }
    // Names come in the order in which Qt lists the child boxes, so the expected lists must follow
    // that order, not the order of ticking.
    static std::vector<std::string> ticked(const ConvertBinary& w) {
        std::vector<std::string> names;
        for (QCheckBox* b : w.findChildren<QCheckBox*>())
            if (b->isChecked()) names.push_back(b->objectName().toStdString());
        return names;
    }
    static QCheckBox* box(const ConvertBinary& w, const char* name) { return w.findChild<QCheckBox*>(name); }
    static void click(const ConvertBinary& w, const char* name) { w.findChild<QPushButton*>(name)->click(); }
};

TEST_F(ConvertBinaryTest, ConvertsTheTickedParametersAndTicksThemWhenReopened) {
    ConvertBinary& w = open();
    EXPECT_EQ(w.findChild<QLabel*>("Label4")->text().toStdString(), nlo);
    EXPECT_EQ(w.findChild<QLabel*>("Label4")->toolTip().toStdString(), "File to convert: " + nlo);
    EXPECT_TRUE(ticked(w).empty());
    EXPECT_FALSE(box(w, "Check_1")->isVisibleTo(&w)); // no transport: no tracer box

    box(w, "chkTemp")->setChecked(true);
    box(w, "chkVx")->setChecked(true);
    click(w, "Convert");
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(progress,
              (std::vector<std::string>{" /4", "Converting Temperature Data, please wait ... /4",
                                        "Converting Velocity(X) Data, please wait ... /4", "hidden"}));
    // Two parameters of 4 cells at 4 bytes each follow the leading 1000 bytes, 1032 in all.
    EXPECT_EQ(std::filesystem::file_size(dir / "model.rvb"), 1000u + 8 * 4);
    // The leading floats give the parameter of each slot: 1 for temperature, 7 for the x velocity,
    // then 0 where no further slot is in use.
    EXPECT_EQ(store(0, 3), (std::vector<float>{1, 7, 0}));
    // The second slot starts 16 bytes after the first. Its first value is 1E-6 * 86400 = 0.0864,
    // so the velocity is scaled from per second to per day on conversion.
    EXPECT_FLOAT_EQ(store(1000 + 16, 1)[0], 0.0864f);

    click(w, "Exit");
    EXPECT_FALSE(w.isVisible());
    open();
    // The ticks are worked out from the parameters listed in the store just written.
    EXPECT_EQ(ticked(w), (std::vector<std::string>{"chkTemp", "chkVx"}));
}

TEST_F(ConvertBinaryTest, TracersAreNumberedByRankAmongTheActiveOnes) {
    // Replaces the file from SetUp under the same name; the three components now take blocks 1 to
    // 3, ahead of the tracers.
    nlo = result_file("model.nlo", 3);
    tracers({2, 4});
    ConvertBinary& w = open();
    std::vector<bool> shown;
    for (const char* name : {"Check_1", "Check_2", "Check_3", "Check_4", "Check_5"})
        shown.push_back(box(w, name)->isVisibleTo(&w));
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, false}));

    box(w, "Check_2")->setChecked(true);
    box(w, "Check_4")->setChecked(true);
    click(w, "Convert");
    EXPECT_TRUE(errors().empty());
    // Tracer 2 (rank 1) is block 3 + 1 stored as 10, tracer 4 (rank 2) block 3 + 2 as 11.
    EXPECT_EQ(store(0, 3), (std::vector<float>{10, 11, 0}));
    // Block 4 holds 4 * 4 = 16 and block 5 holds 4 * 5 = 20, which proves that the components were
    // skipped.
    EXPECT_EQ(store(1000, 1)[0], 16.0f);
    EXPECT_EQ(store(1000 + 16, 1)[0], 20.0f);
    // Captions name the tracer by its own number, not by its rank. Entry 0 is the window shown
    // with an empty caption before the first field.
    EXPECT_EQ(progress[1], "Converting Tracer 2 Data, please wait ... /4");
    EXPECT_EQ(progress[2], "Converting Tracer 4 Data, please wait ... /4");

    click(w, "Exit");
    open();
    // The stored 10 and 11 are ranks, so the reopened window needs the active tracers to turn them
    // back into boxes 2 and 4.
    EXPECT_EQ(ticked(w), (std::vector<std::string>{"Check_2", "Check_4"}));
}

TEST_F(ConvertBinaryTest, NoBoxTickedShowsAndHidesTheProgressWindow) {
    ConvertBinary& w = open();
    click(w, "Convert");
    EXPECT_EQ(progress, (std::vector<std::string>{" /4", "hidden"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "model.rvb"));
}

TEST_F(ConvertBinaryTest, AFileCutInsideItsBlockIsRefusedAndNoStoreIsWritten) {
    std::string text = read_bytes(nlo);
    const std::string cut_path = (dir / "cut.nlo").string();
    // The cut leaves "10 11 " under the TEMP key: two of the four values, with the grid keys
    // before them intact.
    test::write_bytes(cut_path, text.substr(0, text.find("12 13")));
    ConvertBinary& w = open();
    ui.answer(cut_path);
    click(w, "Browse");
    EXPECT_EQ(ui.of_kind("open")[0].text, "Open *.nlo Result File");
    EXPECT_EQ(w.findChild<QLabel*>("Label4")->text().toStdString(), cut_path);
    box(w, "chkTemp")->setChecked(true);
    click(w, "Convert");
    ASSERT_EQ(errors(), std::vector<int>{62});
    const std::string message = ui.of_kind("error")[0].text;
    // The message must lead the user to the chosen file and to the line where the values ran out.
    EXPECT_NE(message.find(cut_path + "\", line 8"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(dir / "cut.rvb"));
}

TEST_F(ConvertBinaryTest, AStoreOfAnotherLengthIsRefusedThenDeleted) {
    // Entry 1 holds parameter 1, but the file is too short for its slot.
    std::string bytes(1000 + 8, '\0');
    const float one = 1.0f;
    std::memcpy(bytes.data(), &one, 4);
    test::write_bytes(dir / "model.rvb", bytes);
    ConvertBinary& w = open();
    EXPECT_TRUE(ticked(w).empty());
    box(w, "chkTemp")->setChecked(true);
    click(w, "Convert");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find((dir / "model.rvb").string()), std::string::npos);
    // A refusal leaves the old store byte for byte as it was.
    EXPECT_EQ(read_bytes(dir / "model.rvb"), bytes);

    // Clearing the record makes messages()[0] the question asked by Delete.
    ui.calls.clear();
    ui.answer(MsgAnswer::No);
    click(w, "Delete");
    EXPECT_TRUE(std::filesystem::exists(dir / "model.rvb"));
    EXPECT_NE(ui.messages()[0].find("model.rvb"), std::string::npos);
    ui.answer(MsgAnswer::Yes);
    click(w, "Delete");
    EXPECT_FALSE(std::filesystem::exists(dir / "model.rvb"));

    // The temperature box is still ticked, so with the old store gone the same click succeeds and
    // writes one slot of 16 bytes.
    click(w, "Convert");
    EXPECT_EQ(std::filesystem::file_size(dir / "model.rvb"), 1000u + 4 * 4);
    int help = 0;
    hooks().Call_Help = [&](int id) { help = id; };
    click(w, "Help");
    EXPECT_EQ(help, 99);
}

} // namespace
