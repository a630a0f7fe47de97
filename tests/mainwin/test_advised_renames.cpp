// The renames the opening's words advise, followed as a user at a shell would, one a line and in
// their order: they give what the words say (the model as it was before the change, or as the change
// left it), lose no version, and never rename a record of the program.

#include "command_changes_fixture.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/state/state.h"
#include "platform/scripted_ui.h"
#include "platform/work_names.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace qx;
using qx::test::Command;
using qx::test::CommandChanges;
using qx::test::differing;

namespace fs = std::filesystem;

namespace {

// A change stopped before each of its steps by the program of another machine (a record of ours on
// the user's word) or of another settings folder (a record not under the key), a copy of each stop
// opened with each answer that acts (Yes, and No where it finishes the change): wherever the words
// advise renames, followed as written they give the model's files as the words say, every version
// that stood after the opening stands in some file after them, and no line renames the kept-editing
// record or a name of it.
TEST_F(CommandChanges, TheRenamesTheWordsAdviseGiveWhatTheySay) {
    for (const char* name : {"rock composition individually", "property zones"}) {
        const Command& c = test::command_named(name);
        SCOPED_TRACE(c.name);
        const std::string stem = std::string("ar") + name[0];
        const Outcomes o = outcomes(c, stem);
        ASSERT_FALSE(HasFatalFailure());
        const auto model_files = [](Tree t) {
            std::erase_if(t, [](const auto& e) {
                const std::string n = e.first;
                for (const char* own : {".kept", ".earlier", ".newer", ".moved"})
                    if (const auto at = n.rfind(own); at != std::string::npos &&
                                                      n.find_first_not_of("0123456789", at + std::string(own).size()) ==
                                                          std::string::npos)
                        return true;
                // An editing's backups ("<stem>.T<n>") and working copies go with its end.
                const std::string ext = fs::path(n).extension().string();
                const bool backup = ext.size() > 2 && (ext[1] == 'T' || ext[1] == 't') &&
                                    ext.find_first_not_of("0123456789", 2) == std::string::npos;
                return n.starts_with(".") || n.ends_with(".{K}") || n.ends_with(".{Z}") || n.ends_with(".{P}") ||
                       backup;
            });
            return t;
        };
        const Tree old_files = model_files(o.old_files), new_files = model_files(o.new_files);
        int followed = 0, before = 0, after = 0;
        for (const bool another_machine : {true, false}) {
            for (int step = 1;; ++step) {
                ASSERT_LT(step, 100) << "no end of the change's steps";
                const std::string tag = stem + (another_machine ? "m" : "k") + std::to_string(step);
                const fs::path master = prepared_copy(c, tag);
                int counted = 0;
                bool armed = false;
                const bool killed = test::killed_when([&] { return armed && ++counted == step; },
                                                      [&] {
                                                          if (another_machine) Work_Host_Override = "another_machine";
                                                          open(master);
                                                          armed = true;
                                                          run(c);
                                                      });
                if (!killed) break;
                for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
                    const fs::path folder = models / (tag + (answer == MsgAnswer::Yes ? "y" : "n"));
                    ASSERT_TRUE(test::copied_by_cp("-a", master.parent_path(), folder));
                    const fs::path model = folder / master.filename();
                    ui_.while_asked = [&](const ScriptedUi::Call& call) {
                        if (call.buttons != MsgButtons::OK) ui_.answers.push_front(answer);
                    };
                    std::optional<test::SettingsAt> elsewhere;
                    if (!another_machine) elsewhere.emplace(models / ("settings_" + tag));
                    opened(model);
                    elsewhere.reset();
                    ui_.while_asked = nullptr;
                    for (const std::string& message : ui_.messages()) {
                        if (message.find("do this before the model is saved again") == std::string::npos) continue;
                        const std::string at = "stopped before step " + std::to_string(step) + ": " + message;
                        test::VersionCensus census(folder);
                        const test::FollowedRenames f = test::follow_renames(message);
                        ASSERT_TRUE(f.advised) << at;
                        EXPECT_FALSE(f.failed()) << testing::PrintToString(f.done) << "\n" << at;
                        for (const std::string& line : f.done)
                            EXPECT_EQ(line.find(".{K}"), std::string::npos) << at;
                        EXPECT_EQ(census.lost(folder), "") << at;
                        const Tree now = model_files(files_of(model));
                        EXPECT_EQ(differing(now, f.before ? old_files : new_files), "") << at;
                        ++followed;
                        (f.before ? before : after) += 1;
                    }
                }
            }
        }
        std::printf("%s: renames followed %d times (%d to the model before the change, %d as the change left "
                    "it)\n",
                    c.name, followed, before, after);
        EXPECT_GE(before, 1);
    }
}

} // namespace
