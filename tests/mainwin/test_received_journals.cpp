// A model received in an archive and unpacked beside the user's models, with the journal and an
// aside of a change its sender's program was stopped in: the journal is the user's own file now,
// but the folder's shared file it names as made by that change is the user's, used by his other
// models, and no opening takes it for the change's.

#include "common/test_support.h"
#include "model_recovery_fixture.h"
#include "platform/change/journal_format.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace qx;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using ReceivedJournals = test::ModelRecoveryTest;

// The sender's folder holds the model "recv" in the middle of a change: its model file replaced
// (the earlier one aside) and "ghe.ini" made new. It is packed with tar (in the `format` given),
// hidden files and all, and unpacked into the user's folder, whose own "ghe.ini" the unpacking
// keeps (--skip-old-files) and whose model "mine" uses it. Opening "recv" never names ghe.ini as
// made by the change and never removes it, whether the sender's ghe.ini held other bytes or the
// very bytes of the user's (a file many folders share as it was first written); nor does following
// the way out a refusal gives. The user's other model opens afterwards beside the same ghe.ini.
TEST_F(ReceivedJournals, AnUnpackedJournalNeverTakesTheFoldersSharedFileForItsChanges) {
    const std::string ghe = "[GHE]\r\nshared settings of the folder\r\n";
    struct Row {
        const char* what;
        bool same_bytes; // the sender's ghe.ini holds the user's bytes
        const char* format;
    };
    const Row rows[] = {
        {"other bytes, times in whole seconds", false, "gnu"},
        {"other bytes, times to the nanosecond", false, "posix"},
        {"the same bytes, times in whole seconds", true, "gnu"},
        {"the same bytes, times to the nanosecond", true, "posix"},
    };
    int refused = 0, opened_rows = 0;
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const fs::path sender = models / ("sender" + std::to_string(r)),
                       mine = models / ("mine" + std::to_string(r));
        // The user's folder.
        copy_demo(mine, "mine");
        write_bytes(mine / "ghe.ini", ghe);
        const timespec long_ago[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (mine / "ghe.ini").c_str(), long_ago, 0), 0);
        // The sender's change: an id of a process of another machine.
        copy_demo(sender, "recv");
        const std::string id = "senders_host.4242.1";
        write_bytes(sender / "ghe.ini", row.same_bytes ? ghe : "[GHE]\r\nthe sender's settings\r\n");
        const fs::path aside = work_path(sender / "recv.qx1", WorkKind::Aside, id);
        write_bytes(aside, read_bytes(sender / "recv.qx1") + "[EARLIER]\r\n");
        const JournalContents c = test::recorded_journal(
            sender / "recv.qx1", id,
            {test::recorded_entry(sender / "recv.qx1", aside, aside, sender / "recv.qx1"),
             test::recorded_entry(sender / "ghe.ini", work_path(sender / "ghe.ini", WorkKind::Aside, id), {},
                                  sender / "ghe.ini")});
        write_bytes(sender / (".recv.qx1.journal." + id), journal_bytes(c, sender));
        const std::string pack = "tar --format=" + std::string(row.format) + " -C '" + sender.string() +
                                 "' -cf '" + sender.string() + ".tar' . && tar -C '" + mine.string() +
                                 "' --skip-old-files -xf '" + sender.string() + ".tar'";
        ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
        ASSERT_EQ(read_bytes(mine / "ghe.ini"), ghe);
        ASSERT_FALSE(entry_of(mine, ".recv.qx1.journal.").empty());
        struct stat before {};
        ASSERT_EQ(::stat((mine / "ghe.ini").c_str(), &before), 0);

        const fs::path recv = mine / "recv.qx1";
        open(recv);
        const std::vector<std::string> said = ui_.messages();
        std::string all;
        for (const std::string& m : said)
            all += m + "\n\n";
        const std::string name = (mine / "ghe.ini").string();
        EXPECT_EQ(all.find(name + ": made by the change"), std::string::npos) << all;
        EXPECT_EQ(all.find("Remove " + name + "\n"), std::string::npos) << all;
        EXPECT_EQ(read_bytes(mine / "ghe.ini"), ghe) << all;
        const bool was_refused = core::state().Model_Path_Name != recv.string();
        if (was_refused) {
            ++refused;
            for (const std::string& m : said)
                for (const std::string& d : test::follow_way_out(m))
                    EXPECT_FALSE(d.starts_with("failed")) << d << "\n" << m;
            open(recv);
            EXPECT_EQ(core::state().Model_Path_Name, recv.string()) << testing::PrintToString(ui_.messages());
        } else {
            ++opened_rows;
        }
        EXPECT_EQ(read_bytes(mine / "ghe.ini"), ghe) << all;
        struct stat after {};
        EXPECT_TRUE(::stat((mine / "ghe.ini").c_str(), &after) == 0 && after.st_ino == before.st_ino)
            << "ghe.ini was removed or replaced";
        // The user's other model, beside the same ghe.ini.
        open(mine / "mine.qx1");
        EXPECT_EQ(core::state().Model_Path_Name, (mine / "mine.qx1").string());
        EXPECT_EQ(read_bytes(mine / "ghe.ini"), ghe);
    }
    std::printf("received journals: %d refused (their way out followed), %d opened\n", refused, opened_rows);
}

} // namespace
