/*
 * Runs small shell scripts from a temporary program folder to check how programs are found,
 * started and reported missing. A start looks the name up beside the program, then launches it in
 * the model folder; a failure arrives as a RuntimeError whose number tells a missing program (53)
 * from a missing folder (76). A starter set by a test takes over the launch, so no process is
 * needed.
 */
#include "common/test_support.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace qx;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace {

// The program folder and the starter outlast a test, so both are reset. A starter left in place
// would still refer to the finished test's locals.
struct ProcessTest : ::testing::Test {
    TempDir program, model;
    void SetUp() override { set_program_folder(program.path()); }
    void TearDown() override {
        set_program_folder({});
        set_program_starter(nullptr);
    }
};

TEST_F(ProcessTest, StartsDetachedInTheFolderWithArgumentsAsAList) {
    // The script writes to started.tmp and renames it last, so started.txt is complete as soon as
    // it exists.
    write_bytes(program / "tervan", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > started.tmp\n"
                                    "pwd >> started.tmp\nmv started.tmp started.txt\n");
    chmod((program / "tervan").c_str(), 0755);
    // "$(touch hacked)" would create a file if a shell expanded it; it must arrive as plain text.
    start_program("TERVAN.EXE", {"a b", "$(touch hacked)"}, model.path());
    auto done = model / "started.txt";
    // The start does not wait for the program, so the result is polled for up to 500 * 10 ms = 5
    // s.
    for (int i = 0; i < 500 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(done));
    // The path is made canonical because pwd may print the folder with its links resolved.
    EXPECT_EQ(read_bytes(done),
              "[a b]\n[$(touch hacked)]\n" + std::filesystem::canonical(model.path()).string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(model / "hacked"));
}

TEST_F(ProcessTest, MissingProgramOrFolder) {
    try {
        start_program("MIRTAL.exe", {}, model.path());
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.text(), "MIRTAL is not beside the program; see the README.");
    }
    // With the program now present, the missing folder is the only cause left, hence 76 and not
    // 53.
    write_bytes(program / "MIRTAL.exe", "#!/bin/sh\n");
    chmod((program / "MIRTAL.exe").c_str(), 0755);
    try {
        start_program("mirtal.exe", {}, model / "gone");
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 76);
    }
}

TEST_F(ProcessTest, AProgramIsFoundAsNamedThenWithoutItsExtension) {
    EXPECT_TRUE(find_program("tervan.bat").empty());
    write_bytes(program / "tervan", "#!/bin/sh\n");
    EXPECT_EQ(find_program("tervan.bat"), program / "tervan");
    EXPECT_EQ(find_program("Tervan.EXE"), program / "tervan");
    write_bytes(program / "TERVAN.BAT", "#!/bin/sh\n");
    EXPECT_EQ(find_program("tervan.bat"), program / "TERVAN.BAT");
    // Both "tervan" and "TERVAN.BAT" exist here, yet neither answers for .cmd: the extension is
    // not dropped for that ending.
    EXPECT_TRUE(find_program("tervan.cmd").empty());
}

TEST_F(ProcessTest, AMissingProgramIsNamedAsTheReadmeListsIt) {
    // Other extensions such as .dat stay in the name, and ".exe" alone is kept because nothing
    // would remain.
    const std::pair<const char*, const char*> cases[] = {
        {"tervan.exe", "tervan"}, {"tervan.bat", "tervan"},     {"TimeInfo.exe", "TimeInfo"},
        {"KDFGN.EXE", "KDFGN"},   {"pitzer.dat", "pitzer.dat"}, {".exe", ".exe"},
    };
    for (const auto& [program, name] : cases)
        EXPECT_EQ(missing_program_text(program),
                  std::string(name) + " is not beside the program; see the README.");
}

TEST_F(ProcessTest, ARecorderTakesThePlaceOfTheStart) {
    std::vector<std::string> seen;
    set_program_starter(
        [&](const std::string& p, const std::vector<std::string>& a, const std::filesystem::path& f) {
            seen = {p, a.at(0), f.string()};
        });
    // KDFGN.EXE is not in the program folder, so the recorder must be called without the lookup
    // failing first.
    start_program("KDFGN.EXE", {"/m/model"}, model.path());
    EXPECT_EQ(seen, (std::vector<std::string>{"KDFGN.EXE", "/m/model", model.path().string()}));
}

} // namespace
