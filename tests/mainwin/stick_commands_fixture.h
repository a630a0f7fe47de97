#pragma once
// Commands of the table run on the FUSE stand-ins of USB sticks (no links, times in whole seconds or
// two, a change of the modification time ignored) with the files of the model alike: every file of
// a copy given the current second, as a copy onto the stick, a Save As or a refinement leaves a
// grid's datasets of one size, so that a file the command saves within that second has an old and
// a new version of one size and one time. Killed at every step, or failing at every step.

#include "command_changes_fixture.h"
#include "common/fuse_mount.h"
#include "common/kill_loop.h"
#include "common/test_support.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "structure/grid_refinement.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace qx::test {

namespace fs = std::filesystem;

struct StickDisk {
    const char* name;
    const char* tag; // for the names of tests
    FuseOptions options;
};
inline const StickDisk kStickDisks[] = {{"an exFAT stick", "exfat", FuseOptions::exfat_stick()},
                                        {"a FAT32 stick", "fat32", FuseOptions::fat32_stick()}};
// A row's disk by its name, in the names of parameterized tests.
inline void PrintTo(const StickDisk& d, std::ostream* os) {
    *os << d.name;
}

// Gives every regular file directly in `folder` the time `t` (whole seconds), on the disk beneath a
// mount, which keeps it.
inline void same_second(const fs::path& folder, std::time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) ::utimensat(AT_FDCWD, e.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Commands besides those of the shared table: the refinement, and Rock Composition > Set
// individually with the first mineral removed only (the two others take the numbers below theirs,
// the last distribution goes).
inline const Command& stick_command(const std::string& name) {
    static const Command refinement{.name = "grid refinement",
                                    .menu = nullptr,
                                    .fill = nullptr,
                                    .ok = nullptr,
                                    .cancel = nullptr,
                                    .edit = refine_first_column_and_layer,
                                    .changes = {"demo.qx1", "demo.xy", "demo.hea", "demo.pol"}};
    static const Command removal{.name = "rock composition, a mineral removed",
                                 .menu = "mnuChemistryMatrixIndividual",
                                 .fill =
                                     [](QDialog& d) {
                                         auto* current = d.findChild<QListWidget*>("List2");
                                         current->setCurrentRow(0);
                                         d.findChild<QPushButton*>("Remove")->click();
                                         EXPECT_EQ(current->count(), 2);
                                     },
                                 .ok = "Save",
                                 .cancel = "Cancel",
                                 .chemistry = true};
    if (name == refinement.name) return refinement;
    if (name == removal.name) return removal;
    return command_named(name);
}

// The files a command writes outside its change, read by nothing once it has ended: the
// refinement's transfer files.
inline bool scratch_file(const std::string& name) {
    return name == "demo.ccc" || name == "demo.{T}" || name == "demo.TMP";
}

#ifdef QX_PASSTHROUGH_FS
using StickMount = FuseMount;
#else
// Where libfuse3 was not found no stick is ever mounted, and the tests say they are skipped.
struct StickMount {
    fs::path point;
    std::string failure = "libfuse3 was not found when the tests were built";
    StickMount(const fs::path&, const fs::path& at, const FuseOptions&) : point(at) {}
    bool remount() { return false; }
};
#endif

// The steps of part `part` of a table that runs a change's steps in `parts` parts of `size` steps:
// its first and its last (0 for the last part, which runs to the end of the change), and as words.
struct TablePart {
    int first, last;
    std::string words;
};
inline TablePart table_part(int part, int size, int parts) {
    const bool last_part = part == parts - 1;
    const int first = part * size + 1, last = last_part ? 0 : first + size - 1;
    return {first, last,
            ", steps " + std::to_string(first) + "-" + (last_part ? "end" : std::to_string(last))};
}

struct StickCommands : CommandChanges {
    std::optional<StickMount> stick;
    fs::path stick_source;     // the folder the stick shows
    int time_step = 1;         // the seconds the stick's times are cut to
    std::time_t copy_time = 0; // the time the last copy's files were given

    // The stick mounted at <models>/stick, showing <models>/stick_src.
    void mount_stick(const FuseOptions& o) {
        stick_source = models / "stick_src";
        fs::create_directories(stick_source);
        time_step = o.fat_times ? 2 : 1;
        stick.emplace(stick_source, models / "stick", o);
        ASSERT_EQ(stick->failure, "");
    }
    // `t` as the stick shows it.
    std::time_t shown(std::time_t t) const { return t - t % time_step; }
    // Gives every file of the folder `folder` of the stick's source one time, the time now: first,
    // when the time the stick shows is about to change, waits until it has, so that the files a
    // command writes at once show the time its old files show.
    void same_time_on_stick(const fs::path& folder) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const long step_ms = 1000L * time_step;
        const long into = static_cast<long>(now.tv_sec % time_step) * 1000 + now.tv_nsec / 1000000;
        if (step_ms - into < 600) {
            ::usleep(static_cast<useconds_t>((step_ms - into) * 1000 + 2000));
            ::clock_gettime(CLOCK_REALTIME, &now);
        }
        copy_time = now.tv_sec;
        same_second(folder, copy_time);
    }
    // How many of the files `o` changes have an old and a new version of one size, and in the
    // folder of `model` on the stick a new version that shows the time the copy's files were given:
    // files the stick shows as their old versions.
    int alike(const fs::path& model, const Outcomes& o) const {
        int n = 0;
        for (const std::string& name : o.changed) {
            if (!o.old_files.contains(name) || !o.new_files.contains(name) ||
                o.old_files.at(name).size() != o.new_files.at(name).size())
                continue;
            struct stat st {};
            if (::stat((model.parent_path() / name).c_str(), &st) == 0 &&
                st.st_mtim.tv_sec == shown(copy_time))
                ++n;
        }
        return n;
    }
    // The stick pulled and put back: every file and folder a new made-up number. First the files
    // FUSE keeps for files removed while open go, as they do at their last close.
    void replug() {
        settled_tree_bytes(stick_source);
        ASSERT_TRUE(stick->remount()) << stick->failure;
    }
    // A fresh copy of the model of `c` on the stick in <name>, prepared for it, every file of it
    // given the current second (same_time_on_stick); its model file as the stick shows it.
    fs::path stick_copy(const Command& c, const std::string& name) {
        const fs::path model = prepared_copy(c, "stick_src/" + name);
        same_time_on_stick(model.parent_path());
        return stick->point / name / model.filename();
    }
    // The model's folder as it is: no lock or log, and no scratch file.
    static Tree model_tree(const fs::path& model) {
        Tree t = without_locks(settled_tree_bytes(model.parent_path()));
        t.erase("error.log");
        std::erase_if(t, [](const auto& e) { return scratch_file(e.first); });
        return t;
    }
    Tree opened_tree(const fs::path& model) {
        open(model);
        return model_tree(model);
    }
    // The outcomes of `c` (on a local disk), without locks and scratch files.
    Outcomes stick_outcomes(const Command& c, const std::string& stem) {
        Outcomes o = outcomes(c, stem);
        for (Tree* t : {&o.old_files, &o.new_files}) {
            *t = without_locks(*t);
            std::erase_if(*t, [](const auto& e) { return scratch_file(e.first); });
        }
        std::erase_if(o.changed, scratch_file);
        return o;
    }

    struct StickKills {
        int kills = 0, old_seen = 0, new_seen = 0, refused = 0;
        bool ended = false; // the run at the last step of the range ended without being killed
        int alike = 0;      // files of that run the stick showed as their old versions (alike)
    };
    // Runs `c` in a program killed before step `first` of its change, then before the next step,
    // and so on up to step `last` (0: until it ends before the step it would be killed at), each
    // time on a fresh copy on the stick; after each kill the stick is put back and the model opened
    // in this process: all old or all new, without a refusal and with no work file left. The run
    // that ends without being killed is no kill and is not counted as opened.
    StickKills kill_on_stick(const Command& c, const Outcomes& o, int first = 1, int last = 0) {
        StickKills n;
        const test::KillCounts runs = test::kill_at_every_step(
            o.old_files, o.new_files, {.first = first, .last = last, .most = 400},
            [&](int step, test::KillRun<Tree>& r) {
                const fs::path model = stick_copy(c, "k" + std::to_string(step));
                r.killed = test::killed_at_step_after(
                    step, [&] { open(model); }, [&] { run(c); });
                replug();
                if (HasFatalFailure()) return;
                const Tree got = opened_tree(model);
                if (opening_refused(model)) {
                    ++n.refused;
                    ADD_FAILURE() << "killed at step " << step << ", the opening refused the model:\n"
                                  << (ui_.messages().empty() ? "" : ui_.messages().back());
                } else {
                    r.files = got;
                    EXPECT_EQ(leftovers(got), "") << "killed at step " << step << ", the opening said "
                                                  << testing::PrintToString(ui_.messages());
                    if (got == o.old_files) {
                        EXPECT_EQ(core::Data_Status(1, 2), o.old_mark) << step;
                        // An editing killed before its Yes was in place is offered back.
                        if (!c.edit) {
                            EXPECT_EQ(said("did not end, or its backups"), 0) << step;
                        }
                    } else {
                        EXPECT_EQ(said("did not end, or its backups"), 0) << step;
                        EXPECT_EQ(core::Data_Status(1, 2), 1) << step;
                    }
                }
                if (!r.killed) {
                    n.alike = alike(model, o);
                    EXPECT_NE(got, o.old_files) << "not killed at step " << step;
                }
            });
        n.kills = runs.kills;
        n.old_seen = runs.old_killed;
        n.new_seen = runs.new_killed;
        n.ended = runs.ended;
        return n;
    }

    // Whether `name` is a backup or working copy an editor keeps beside the model while it is open
    // (".T<n>", ".{Z}", ".{P}", ".{d}"): no file of the model.
    static bool editing_copy(const std::string& name) {
        const std::string ext = fs::path(name).extension().string();
        if (ext == ".{Z}" || ext == ".{P}" || ext == ".{d}") return true;
        return ext.size() > 2 && ext[1] == 'T' &&
               std::all_of(ext.begin() + 2, ext.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    }
    static Tree without_editing_copies(Tree t) {
        std::erase_if(t, [](const auto& e) { return editing_copy(e.first); });
        return t;
    }

    struct FailCounts {
        int failures = 0, whole = 0;
        int named = 0;        // failures of an editing that named each dataset it had written in place
        int nothing_said = 0; // failures that said that nothing was changed
        int after_commit = 0; // failures of a step once the change was in place, which no one is told
        bool ended = false;   // the run at the last step of the range ended before the step
    };
    // Runs `c` with its change failing with `error` at step `first`, then at the next step, and so
    // on up to step `last` (0: until it ends before that step), each time on a fresh copy on the
    // stick. A failure leaves every file of the folder byte for byte as it was (an editor's: but
    // its backups and working copies, and the datasets it wrote in place, each named with where
    // its earlier values wait), no work file among them, the failure said ("nothing was changed"
    // only where that holds) and the dialog or the editor open (the dialog then cancelled, the
    // editor left with No, which gives every file as it was); the next opening says
    // nothing and finds the files as they were. A failed step the command does not report came
    // once its change was in place: the next opening says nothing and finds the new files, no work
    // file left.
    FailCounts fail_on_stick(const Command& c, const Outcomes& o, int error, int first = 1, int last = 0) {
        FailCounts n;
        for (int step = first; last == 0 || step <= last; ++step) {
            if (step >= 400) {
                ADD_FAILURE() << "no end of the change's steps";
                break;
            }
            const fs::path model = stick_copy(c, "f" + std::to_string(error) + "_" + std::to_string(step));
            open(model);
            // An editor's Yes stands on what its opening made (the zone file of the zone map):
            // the files before it are those of the editor open, without its backups and copies.
            Tree before = model_tree(model);
            at_leave = [&] { before = without_editing_copies(model_tree(model)); };
            ui_.calls.clear();
            bool reached = false, failed = false;
            {
                test::ChangeStepFaults faults(step, error);
                if (c.edit) {
                    c.edit(*this, MsgAnswer::Yes);
                    failed = core::state().Editor_State != -1;
                } else {
                    run(c);
                    failed = left_open;
                }
                reached = faults.steps() >= step;
            }
            at_leave = nullptr;
            const Tree after = model_tree(model);
            const auto m = ui_.messages();
            const std::string said_last = m.empty() ? "" : m.back();
            if (failed) {
                ++n.failures;
                // An open editor's backups and working copies are no files of the model; the layers
                // it wrote in place are, and its failure names each with where its earlier values
                // wait.
                const Tree model_after = c.edit ? without_editing_copies(after) : after;
                if (model_after == before) ++n.whole;
                const bool nothing = said("nothing was changed") > 0;
                n.nothing_said += nothing;
                const std::string changed = differing(model_after, before);
                if (nothing) {
                    EXPECT_EQ(changed, "") << "failed at step " << step << ", said so: " << said_last;
                }
                if (!c.edit) {
                    EXPECT_EQ(changed, "") << "failed at step " << step << ": " << said_last;
                } else if (!changed.empty()) {
                    std::vector<std::string> names;
                    for (const auto& [name, bytes] : model_after)
                        if (!before.contains(name) || before.at(name) != bytes) names.push_back(name);
                    for (const auto& [name, bytes] : before)
                        if (!model_after.contains(name)) names.push_back(name);
                    bool all_named = true;
                    for (const std::string& name : names) {
                        const bool named = said_last.find((model.parent_path() / name).string() +
                                                          " already holds the edited values; its earlier "
                                                          "values wait in ") != std::string::npos;
                        EXPECT_TRUE(named) << "failed at step " << step << ", " << name
                                           << " changed without a word: " << said_last;
                        all_named = all_named && named;
                    }
                    n.named += all_named;
                }
                EXPECT_EQ(leftovers(after), "") << "failed at step " << step;
                EXPECT_TRUE(reached) << "failed at step " << step << " before it: " << said_last;
                EXPECT_GE(m.size(), c.edit ? 2u : 1u) << "failed at step " << step << " without a word";
                if (!c.edit) {
                    EXPECT_EQ(core::Data_Status(1, 2), 0) << step;
                } else {
                    ui_.answer(MsgAnswer::No);
                    mainwin::File_Leave_Editor_Click();
                    EXPECT_EQ(core::state().Editor_State, -1) << step;
                }
                const Tree reopened = opened_tree(model);
                EXPECT_EQ(ui_.messages(), std::vector<std::string>{})
                    << "opened after a failure at step " << step;
                EXPECT_EQ(differing(reopened, before), "") << "opened after a failure at step " << step;
            } else if (reached) {
                ++n.after_commit;
                EXPECT_EQ(differing(opened_tree(model), o.new_files), "")
                    << "failed at step " << step << " without a word: " << said_last;
                EXPECT_EQ(ui_.messages(), std::vector<std::string>{})
                    << "opened after a failure at step " << step;
                EXPECT_EQ(leftovers(model_tree(model)), "") << "failed at step " << step;
            } else {
                // The change ran whole: its new files.
                n.ended = true;
                EXPECT_EQ(differing(opened_tree(model), o.new_files), "") << "not failed";
                break;
            }
        }
        return n;
    }
};

} // namespace qx::test
