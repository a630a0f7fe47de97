// An editing and the command that ends it are one: where the opening puts back the change of an
// editing's Leave Editor > Yes, the editing is put back with it, without a question; and a failed
// Yes says "nothing was changed" only where every file of the model is as before.

#include "command_changes_fixture.h"
#include "common/test_support.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "platform/scripted_ui.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace qx;
using qx::test::Command;
using qx::test::CommandChanges;
using qx::test::differing;

namespace fs = std::filesystem;

namespace {

// Said where the opening put the change of an editing's Yes back, and the editing with it.
const char* const kEditingPutBack =
    "The change ended an editing, which is put back with it from its backups, as Leave Editor > No does.";

// Property Zones, a cell changed, Leave Editor > Yes killed before each step of its change, and the
// model opened with every question answered No: every file of the model old (the change put back,
// and the editing with it, without a question and with a word) or every file new (the change done,
// nothing to ask about). Killed before the change's journal has its name, nothing of the change was
// made: an editing cut short before its command, asked about as any, whose No keeps the present
// values (the zone map as edited) beside the model's other files as they were.
TEST_F(CommandChanges, AnEditingKilledInTheChangeOfItsYesIsPutBackWithIt) {
    const Command& c = test::command_named("property zones");
    const Outcomes o = outcomes(c, "zones");
    ASSERT_FALSE(HasFatalFailure());
    Tree edited_only = o.old_files;
    edited_only["demo.mds"] = o.new_files.at("demo.mds");
    ASSERT_NE(edited_only, o.old_files);
    int questions = 0;
    ui_.while_asked = [&](const ScriptedUi::Call& call) {
        if (call.buttons == MsgButtons::OK || call.text.starts_with("Save changes to")) return;
        ++questions;
        ui_.answers.push_front(MsgAnswer::No);
    };
    int kills = 0, old_seen = 0, new_seen = 0, put_back = 0, before_change = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 100) << "no end of the change's steps";
        const fs::path model = prepared_copy(c, "z" + std::to_string(step));
        int counted = 0;
        bool armed = false;
        const bool killed = test::killed_when([&] { return armed && ++counted == step; },
                                              [&] {
                                                  open(model);
                                                  armed = true;
                                                  run(c);
                                              });
        questions = 0;
        const Tree got = opened(model);
        const std::string at =
            "killed at step " + std::to_string(step) + "; said " + testing::PrintToString(ui_.messages());
        EXPECT_EQ(core::state().Model_Path_Name, model.string()) << at;
        EXPECT_EQ(leftovers(files_of(model)), "") << at;
        const bool settled = said(test::kRecovered) > 0;
        put_back += settled;
        // A change put back names its files and says that the editing went with it.
        EXPECT_EQ(said(kEditingPutBack), settled ? 1 : 0) << at;
        if (said("did not end, or its backups") > 0) {
            ++before_change;
            EXPECT_FALSE(settled) << at;
            EXPECT_EQ(questions, 1) << at;
            EXPECT_EQ(differing(got, edited_only), "") << at;
        } else if (got == o.old_files) {
            ++old_seen;
            EXPECT_EQ(questions, 0) << at;
            EXPECT_TRUE(settled) << at;
            EXPECT_EQ(core::Data_Status(1, 2), o.old_mark) << at;
        } else {
            ++new_seen;
            EXPECT_EQ(questions, 0) << at;
            EXPECT_FALSE(settled) << at;
            EXPECT_EQ(differing(got, o.new_files), "")
                << at << "; against the old files:" << differing(got, o.old_files);
            EXPECT_EQ(core::Data_Status(1, 2), 1) << at;
        }
        if (!killed) break;
        ++kills;
    }
    ui_.while_asked = nullptr;
    std::printf("Property Zones, Leave Editor > Yes killed at every step, No at every question: %d kills; %d "
                "before the change began (asked), %d old (%d put back with the editing), %d new\n",
                kills, before_change, old_seen, put_back, new_seen - 1);
    EXPECT_EQ(before_change, 1); // only before the journal's naming, the change's first step
    EXPECT_GE(old_seen, 3);
    EXPECT_GE(new_seen, 2);
}

} // namespace
