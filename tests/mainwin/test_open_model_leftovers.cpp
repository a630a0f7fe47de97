// What Open Model does without a question with the files that others left in the model's folder:
// work files of its own dead processes go, those of living or other hosts' processes stay; the
// copies ordinary leaves keep go or are named; backups of another grid are named and kept.

#include "common/test_support.h"
#include "core/state/state.h"
#include "model_recovery_fixture.h"
#include "platform/work_names.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::tree_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using ModelRecovery = test::ModelRecoveryTest;

TEST_F(ModelRecovery, OpenModelRemovesOnlyLeftoversOfItsOwnDeadProcesses) {
    const fs::path folder = models / "m";
    fs::create_directories(folder);
    write_bytes(folder / "M.qx1", model_text(4));
    const std::string host = work_host(), dead = std::to_string(test::dead_pid());
    const struct {
        std::string name;
        bool goes;
    } cases[] = {
        {".M.nml.tmp." + host + "." + dead + ".1", true},
        {".M.nml.tmp." + host + ".1.2", false}, // its process runs
        {".M.nml.tmp.elsewhere." + dead + ".3", false},
    };
    for (const auto& c : cases)
        write_bytes(folder / c.name, "left over");
    open(folder / "M.qx1");
    EXPECT_EQ(state().Model_Path_Name, (folder / "M.qx1").string());
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.goes) << c.name;
    EXPECT_FALSE(recovery_message());
}

// A folder holding only what ordinary leaves keep (".{d}", ".{P}") opens without a word; a zone
// working copy that the model holds in a zone file, and a parameter list's copy that is the list,
// go without a word; other zones are named and kept. A backup of another grid is named as not
// fitting it, never put back, and kept.
TEST_F(ModelRecovery, OpenModelAsksNothingOfOrdinaryLeftoversAndKeepsABackupOfAnotherGrid) {
    const fs::path demo = demo_copy("m");
    const fs::path folder = demo.parent_path();
    write_bytes(folder / "demo.{d}", " 0 \r\n");
    write_bytes(folder / "demo.{P}", "list\r\n");
    open(demo);
    EXPECT_EQ(state().Model_Path_Name, demo.string());
    EXPECT_TRUE(ui_.of_kind("message").empty()) << ui_.of_kind("message")[0].text;
    EXPECT_TRUE(fs::exists(folder / "demo.{P}"));

    const fs::path zone_file = folder / ("demo" + state().Array_Extension(110));
    write_bytes(zone_file, "zones of the heads");
    write_bytes(folder / "demo.{Z}", "zones of the heads");
    write_bytes(folder / "demo.{P}", read_bytes(folder / "demo.ppl"));
    open(demo);
    EXPECT_TRUE(ui_.of_kind("message").empty()) << ui_.of_kind("message")[0].text;
    EXPECT_FALSE(fs::exists(folder / "demo.{Z}"));
    EXPECT_FALSE(fs::exists(folder / "demo.{P}"));
    EXPECT_EQ(read_bytes(zone_file), "zones of the heads");
    write_bytes(folder / "demo.{Z}", "zones drawn since");
    open(demo);
    ASSERT_EQ(ui_.of_kind("message").size(), 1u);
    EXPECT_EQ(ui_.of_kind("message")[0].text,
              (folder / "demo.{Z}").string() +
                  " holds zones of an editing that did not end or could not be saved; it is kept.");
    EXPECT_TRUE(fs::exists(folder / "demo.{Z}"));
    fs::remove(folder / "demo.{Z}");
    fs::remove(zone_file);

    const std::string heads = read_bytes(folder / "demo.hea");
    write_bytes(folder / "DEMO.t10", heads + std::string(16, '\7')); // not whole blocks of this grid
    write_bytes(folder / "demo.T6", heads.substr(0, 4000));          // the tables without a block
    write_bytes(folder / "demo.T101", heads);                        // no dataset of a data hundred
    write_bytes(folder / "demo.T010", heads);                        // no number as the editor writes it
    const Tree before = tree_bytes(folder);
    open(demo);
    const auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].buttons, MsgButtons::OK);
    EXPECT_EQ(m[0].text, (folder / "demo.T6").string() +
                             " does not fit the grid of this model; it is not put back and is kept.\n" +
                             (folder / "DEMO.t10").string() +
                             " does not fit the grid of this model; it is not put back and is kept.");
    Tree now = tree_bytes(folder);
    now.erase("error.log");
    Tree was = before;
    was.erase("error.log");
    EXPECT_EQ(now, was);

    // A backup that cannot be read is named with the reason, never taken for one of another grid.
    fs::remove(folder / "DEMO.t10");
    fs::remove(folder / "demo.T6");
    const fs::path outside = folder.parent_path() / "outside.T10";
    write_bytes(outside, heads);
    fs::create_symlink(outside, folder / "demo.T10");
    open(demo);
    const auto said = ui_.of_kind("message");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text,
              (folder / "demo.T10").string() +
                  " cannot be read: it leads out of the model folder; it is not put back and is "
                  "kept: remove the link or copy the file it leads to into the folder.");
    EXPECT_TRUE(fs::is_symlink(folder / "demo.T10"));
    EXPECT_EQ(read_bytes(outside), heads);
    EXPECT_EQ(read_bytes(folder / "demo.hea"), heads);
}

} // namespace
