// The lock of a journal tells a change under way from one a crash stopped: Open Model leaves a
// journal whose lock is held, and only while it is held.

#include "common/test_support.h"
#include "common/version_census.h"
#include "core/services/hooks.h"
#include "core/startup/command_line.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "platform/change/journal_file.h"
#include "platform/change/recovery.h"
#include "platform/change/trust.h"
#include "platform/work_names.h"
#include "recovery_journals_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace qx;
using qx::test::RecoveryJournals;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using test::differing;
using test::kNotOpened;
using test::kUnderWay;
using test::read_bytes;
using test::tree_bytes;
using test::write_bytes;

constexpr const char* kNotBound = " finds files that are not the ones it recorded.";

// The journal's lock tells a change under way from one a crash stopped, whatever its process id.
// A journal replaced by another file of its name between recovery's open and its lock is not the
// one locked: nothing is put back by it, and the next opening finds the new one.
TEST_F(RecoveryJournals, AJournalReplacedBeforeItsLockIsLeft) {
    const fs::path root = models / "swapped", folder = root / "new";
    make_demo_models(root);
    kill_save_as_half_way(root);
    const fs::path journal = entry_of(folder, ".copy.qx1.journal.");
    const std::string per_before = read_bytes(folder / "copy.per");
    static fs::path opened;
    opened.clear();
    Journal_Opened_Hook = [](const fs::path& p) {
        if (!opened.empty()) return;
        opened = p;
        // Another file of the same bytes takes the name; the opened one goes aside.
        const std::string bytes = read_bytes(p);
        fs::rename(p, p.string() + ".opened");
        write_bytes(p, bytes);
    };
    recover_model_files(folder / "copy.qx1");
    Journal_Opened_Hook = nullptr;
    EXPECT_EQ(opened, journal);
    EXPECT_EQ(read_bytes(folder / "copy.per"), per_before); // nothing put back
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_FALSE(aside_of(folder, "copy.per").empty());
}

TEST_F(RecoveryJournals, AJournalIsLeftOnlyWhileItsLockIsHeld) {
    // The change of the killed Save As takes the id of a process that runs.
    const auto take_running_id = [](const fs::path& folder) {
        const fs::path journal = entry_of(folder, ".copy.qx1.journal.");
        const std::string id = parse_work_name(journal.filename().string())->id;
        const std::string running = work_host() + "." + std::to_string(::getppid()) + ".7";
        // Its body under the new name, with the code this user's program gives it.
        std::string text(split_record_code(read_bytes(journal)).body);
        for (std::size_t at; (at = text.find(id)) != std::string::npos;)
            text.replace(at, id.size(), running);
        fs::remove(journal);
        for (const auto& e : fs::directory_iterator(folder)) {
            std::string name = e.path().filename().string();
            if (const std::size_t at = name.find(id); at != std::string::npos)
                fs::rename(e.path(), folder / name.replace(at, id.size(), running));
        }
        write_bytes(folder / (".copy.qx1.journal." + running),
                    test::signed_record(text, ".copy.qx1.journal." + running));
        return folder / (".copy.qx1.journal." + running);
    };
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "lock held" : "no lock");
        const fs::path root = models / (held ? "held" : "free"), folder = root / "new";
        make_demo_models(root);
        kill_save_as_half_way(root);
        const fs::path journal = take_running_id(folder);
        int fd = -1;
        if (held) {
            // Another open description of the journal, as the program making the change holds.
            fd = ::open(journal.c_str(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
            // Every way of opening the model opens nothing and writes nothing (no log line, no
            // recovery, no file completed); the model open before stays, and the recent files.
            const fs::path copy = folder / "copy.qx1", demo = root / "old" / "demo.qx1";
            core::Update_Recent_Files(copy.string());
            const auto recent = [] {
                std::vector<std::string> tags;
                for (std::int16_t i = 0; i < 4; ++i)
                    tags.push_back(hooks().menu_tag(core::Recent_Item_Name(i)));
                return tags;
            };
            const std::vector<std::string> recent_before = recent();
            // A change a crash stopped lies beside it: nothing is recovered while the other runs.
            const std::string dead_id = work_host() + "." + std::to_string(test::dead_pid()) + ".9";
            const fs::path dead_aside = work_path(folder / "copy.wac", WorkKind::Aside, dead_id);
            write_bytes(dead_aside, "an older wac");
            fs::path dead_journal;
            {
                ReplaceJournal dead(
                    copy, test::recorded_journal(copy, dead_id,
                                                 {test::recorded_entry(folder / "copy.wac", dead_aside,
                                                                       dead_aside, folder / "copy.wac")}));
                dead_journal = dead.path();
            }
            // (The lock file a killed Save As left is taken over and goes again with the opening.)
            const Tree before = without_locks(tree_bytes(root));
            const struct {
                const char* what;
                std::function<void()> open;
            } ways[] = {
                {"Open Model", [&] { open(copy); }},
                {"a recent file", [&] { w().click(core::Recent_Item_Name(0)); }},
                {"the command line", [&] { core::Open_Command_Line_Model({copy.string()}, "/"); }},
            };
            for (const auto& way : ways) {
                ui_.calls.clear();
                ui_.answers.clear();
                way.open();
                EXPECT_TRUE(without_locks(tree_bytes(root)) == before)
                    << way.what << differing(without_locks(tree_bytes(root)), before);
                EXPECT_EQ(ui_.messages(), std::vector<std::string>{kUnderWay + journal.string() + "."})
                    << way.what;
                EXPECT_EQ(core::state().Model_Path_Name, demo.string()) << way.what;
                EXPECT_EQ(recent(), recent_before) << way.what;
            }
            fs::remove(dead_journal);
            fs::remove(dead_aside);
            // A change that takes its lock after the opening's first look, before recovery's: the
            // opening still opens nothing.
            ::close(fd);
            static int late = -1;
            Journal_Opened_Hook = [](const fs::path& p) {
                late = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
                struct flock l {};
                l.l_type = F_WRLCK;
                l.l_whence = SEEK_SET;
                ::fcntl(late, F_OFD_SETLK, &l);
            };
            const Tree unlocked = tree_bytes(root);
            open(copy);
            Journal_Opened_Hook = nullptr;
            fd = late;
            EXPECT_TRUE(tree_bytes(root) == unlocked) << differing(tree_bytes(root), unlocked);
            EXPECT_EQ(ui_.messages(), std::vector<std::string>{kUnderWay + journal.string() + "."});
            EXPECT_EQ(core::state().Model_Path_Name, demo.string());
            // One file of the half-changed model is saved anew meanwhile; then that program ends.
            // The model stays as that save left it: the opening neither closes it nor puts an
            // earlier version over it; the change's earlier versions get names of their own, and
            // its record goes.
            write_bytes(folder / "per.new", "a per of another program");
            fs::rename(folder / "per.new", folder / "copy.per");
            ::close(fd);
            test::VersionCensus census(folder);
            // What the change never put in place was a version of ours taken back.
            for (const auto& [name, bytes] : tree_bytes(folder))
                if (name.starts_with(".copy.qx1.new.")) census.allow(bytes);
            const Tree standing = visible_tree(folder);
            open(copy);
            EXPECT_EQ(core::state().Model_Path_Name, copy.string());
            const std::string head =
                "A change to the files of this model was interrupted, and these files of it "
                "were saved since; the model stays as they were saved:\n" +
                (folder / "copy.per").string();
            ASSERT_EQ(messages_with(head), 1) << testing::PrintToString(ui_.messages());
            EXPECT_EQ(read_bytes(folder / "copy.per"), "a per of another program");
            for (const char* name : {"copy.grd", "copy.mco", "copy.per"})
                EXPECT_TRUE(fs::exists(folder / (std::string(name) + ".earlier"))) << name;
            for (const auto& [name, bytes] : standing)
                if (name.find('/') == std::string::npos) {
                    EXPECT_EQ(read_bytes(folder / name), bytes) << name;
                }
            EXPECT_FALSE(fs::exists(journal));
            EXPECT_EQ(census.lost(folder), "");
            continue;
        }
        open(folder / "copy.qx1");
        expect_older_copy(folder);
        EXPECT_EQ(messages_with(test::kSaveRecovered + (folder / "copy.qx1").string()), 1)
            << testing::PrintToString(ui_.messages());
        EXPECT_EQ(hidden_tree(folder), Tree{});
    }
}

} // namespace
