// A change killed at each of its steps, the model's folder then copied: a copy that keeps the files'
// times opens whole, old or new; one that loses them is refused where the change left a mix, and the
// refusal's way out gives the old model.

#include "command_changes_fixture.h"
#include "common/test_support.h"
#include "common/version_census.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace qx;
using qx::test::Command;
using qx::test::command_named;
using qx::test::CommandChanges;
using qx::test::differing;
using qx::test::model_names;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

// `t` without the names that are no model's files (work files, locks, the log).
Tree model_files(const Tree& t) {
    Tree files;
    for (const std::string& n : model_names(t))
        files[n] = t.at(n);
    return files;
}

// A copy of `folder` made by `cp` with `how`, as <folder><suffix>.
fs::path copied(const fs::path& folder, const char* how, const std::string& suffix) {
    const fs::path to = folder.string() + suffix;
    EXPECT_TRUE(test::copied_by_cp(how, folder, to));
    return to;
}

// Cuts the modification time of every regular file below `folder` down to a multiple of `step`
// nanoseconds (less than a second), as a copy onto a disk that keeps times in such steps shows it.
void cut_times(const fs::path& folder, long step) {
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
        if (!S_ISREG(st.st_mode)) continue;
        timespec t = st.st_mtim;
        t.tv_nsec -= t.tv_nsec % step;
        const timespec times[2] = {st.st_atim, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, e.path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
}

// A program killed at each step of a change, its folder then copied. A copy that keeps the times
// (`cp -a`, new inode numbers), also where they are cut to a disk's step, opens all old or all new.
// A copy that loses them (`cp -r`) binds no file of the change by its times: where the kill left the
// model's files a mix of both, its opening opens nothing and leaves every file as it was; it never
// opens a mix. Where only the lost times keep the record from its way back, it is asked about as a
// record not ours, and its Yes puts it back keeping what it replaces; else the message's way out,
// followed word by word (its numbered moves and removals, the record's removal last), opens the old
// model. Either way no earlier version is lost and no work file is left. A file of the change replaced after the kill by one of the same size whose time
// differs by a nanosecond is not the change's: the opening is refused, naming it, and leaves it as
// it is.
TEST_F(CommandChanges, AKilledChangeInACopiedFolderOpensWholeOrIsRefused) {
    for (const char* name : {"layer type", "rock composition individually"}) {
        const Command& c = command_named(name);
        SCOPED_TRACE(c.name);
        const std::string stem = std::string("cp") + name[0];
        const Outcomes o = outcomes(c, stem);
        ASSERT_FALSE(HasFatalFailure());
        const Tree old_model = model_files(o.old_files), new_model = model_files(o.new_files);
        int mixes = 0, kept_old = 0, kept_new = 0, lost_refused = 0, ways_out = 0, shifted = 0, on_words = 0;
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 100);
            const fs::path model = prepared_copy(c, stem + std::to_string(step));
            const fs::path folder = model.parent_path();
            const bool killed = test::killed_at_step_after(
                step, [&] { open(model); }, [&] { run(c); });
            const Tree left = model_files(files_of(model));
            const bool mix = left != old_model && left != new_model;
            mixes += mix;

            // Times kept, as they are or cut to the step of the disk copied onto (exFAT's 10 ms,
            // NTFS's 100 ns): all old or all new.
            for (const auto& [suffix, cut] :
                 {std::pair{"a", 0L}, std::pair{"a10ms", 10000000L}, std::pair{"a100ns", 100L}}) {
                const fs::path kept = copied(folder, "-a", suffix) / model.filename();
                if (cut) cut_times(kept.parent_path(), cut);
                const Tree got = model_files(opened(kept));
                EXPECT_FALSE(opening_refused(kept)) << "killed at step " << step << ", cp -" << suffix << ": "
                                                    << (ui_.messages().empty() ? "" : ui_.messages().back());
                if (got == old_model)
                    ++kept_old;
                else if (got == new_model)
                    ++kept_new;
                else
                    ADD_FAILURE() << "killed at step " << step << ", cp -" << suffix
                                  << ", a copy with its times opens a mix:" << differing(got, new_model);
            }

            // Times lost: refused where the files are a mix, never opened as one.
            const fs::path lost = copied(folder, "-r", "r") / model.filename();
            const Tree before = files_of(lost);
            opened(lost);
            if (opening_refused(lost)) {
                ++lost_refused;
                EXPECT_EQ(differing(files_of(lost), before), "") << "killed at step " << step;
                const fs::path journal = entry_of(lost.parent_path(), ".demo.qx1.journal.");
                EXPECT_FALSE(journal.empty()) << step;
                EXPECT_GE(said(journal.string()), 1) << step;
            } else {
                const Tree now = model_files(files_of(lost));
                EXPECT_TRUE(now == old_model || now == new_model)
                    << "killed at step " << step << ": " << differing(now, new_model);
            }
            if (mix) {
                EXPECT_TRUE(opening_refused(lost)) << "killed at step " << step;
            }

            // The way out the refusal names, followed word by word by a script: the old model
            // whole, every earlier version's bytes in a file, no work file left.
            if (opening_refused(lost)) {
                const std::string message = ui_.messages().empty() ? "" : ui_.messages().back();
                std::set<std::string> earlier;
                for (const auto& [n, bytes] : old_model)
                    earlier.insert(bytes);
                // A record of ours whose files lost their times is asked about: its Yes puts it back
                // as a record not ours is, keeping what it replaces. Any other refusal names its way out.
                Tree after;
                const bool on_word = put_back_on_word(lost, message);
                on_words += on_word;
                if (on_word) {
                    after = files_of(lost);
                    EXPECT_EQ(core::state().Model_Path_Name, lost.string()) << "killed at step " << step;
                } else {
                    const std::vector<std::string> done = test::follow_way_out(message);
                    EXPECT_FALSE(done.empty()) << message;
                    for (const std::string& d : done)
                        EXPECT_FALSE(d.starts_with("failed")) << "killed at step " << step << ": " << d;
                    after = opened(lost);
                    EXPECT_FALSE(opening_refused(lost)) << "killed at step " << step;
                }
                EXPECT_EQ(differing(model_files(without_own_names(after)), old_model), "")
                    << "killed at step " << step;
                EXPECT_EQ(leftovers(files_of(lost)), "") << "killed at step " << step;
                std::set<std::string> held;
                for (const auto& [n, bytes] : after)
                    held.insert(bytes);
                for (const std::string& bytes : earlier)
                    EXPECT_TRUE(held.contains(bytes))
                        << "killed at step " << step << ": an earlier version lost";
                ++ways_out;
            }

            // A file the change put in place, replaced by one of its size a nanosecond apart.
            std::string replaced;
            for (const auto& [n, bytes] : left)
                if (mix && new_model.contains(n) && bytes == new_model.at(n) && old_model.contains(n) &&
                    old_model.at(n) != bytes && old_model.at(n).size() != 0) {
                    replaced = n;
                    break;
                }
            if (!replaced.empty()) {
                const fs::path other = copied(folder, "-a", "ns") / model.filename();
                const fs::path file = other.parent_path() / replaced;
                struct stat st {};
                ASSERT_EQ(::stat(file.c_str(), &st), 0);
                std::string bytes = read_bytes(file);
                bytes.back() = static_cast<char>(bytes.back() ^ 1);
                write_bytes(file, bytes);
                timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
                times[1].tv_nsec += times[1].tv_nsec == 999999999 ? -1 : 1;
                ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
                const Tree shifted_before = files_of(other);
                test::VersionCensus census(other.parent_path());
                // The change's new versions it never put in place go with it, taken back.
                for (const auto& [n, b] : new_model)
                    census.allow(b);
                opened(other);
                // A save made since: the model stays as it left it, never closed, nothing put back
                // over it, the change's earlier versions under names of their own.
                EXPECT_FALSE(opening_refused(other)) << "killed at step " << step << ", " << replaced;
                EXPECT_GE(said(file.string()), 1) << "killed at step " << step << ", " << replaced << "\n"
                                                  << (ui_.messages().empty() ? "" : ui_.messages().back());
                EXPECT_EQ(read_bytes(file), bytes);
                for (const auto& [n, b] : model_files(shifted_before))
                    EXPECT_EQ(read_bytes(other.parent_path() / n), b)
                        << "killed at step " << step << ", " << n;
                EXPECT_EQ(census.lost(other.parent_path()), "") << "killed at step " << step;
                EXPECT_EQ(leftovers(files_of(other)), "") << "killed at step " << step;
                ++shifted;
            }
            if (!killed) break;
        }
        std::printf("%s in copied folders: %d mixes; cp -a: %d opened old, %d opened new; cp -r: %d refused, "
                    "%d ways out followed, %d put back on the word; %d files a nanosecond apart\n",
                    c.name, mixes, kept_old, kept_new, lost_refused, ways_out, on_words, shifted);
        EXPECT_GE(mixes, 1);
        // A record of ours that only the lost times keep from its way back is asked about, and its Yes
        // puts it back.
        EXPECT_GE(on_words, 1);
        EXPECT_GE(shifted, 1);
    }
}

} // namespace
