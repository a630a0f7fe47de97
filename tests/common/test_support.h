#pragma once
// Small helpers shared by the tests.

#include "platform/change/journal_format.h"
#include "platform/change/steps.h"
#include "platform/runtime_error.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qx::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The run-time error number `f` raises, 0 when it raises none.
template <class F> int error_of(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// The project's program-folder data files.
inline std::filesystem::path shipped_data() {
    return std::filesystem::path(QX_TEST_DATA).parent_path().parent_path() / "data";
}

// Whole file as bytes, and a whole file written from bytes.
std::string read_bytes(const std::filesystem::path& p);
void write_bytes(const std::filesystem::path& p, const std::string& bytes);
// Every regular file directly in `folder`, by name, with its bytes.
std::map<std::string, std::string> folder_bytes(const std::filesystem::path& folder);

// Every entry under `folder`, hidden ones included, by its path below it: a file with its bytes, a
// folder as "<path>/" (empty), a symbolic link as "-> <what it holds>".
std::map<std::string, std::string> tree_bytes(const std::filesystem::path& folder);

// Whether the entry `name` (a path below a folder) is a name that a FUSE file system without
// hard_remove gives a file removed or replaced while it counts the file open (".fuse_hidden..."):
// the name goes once the release of the file's last open reaches it, which the kernel sends after
// the close without waiting for it, so that it may come after the next removal or listing.
bool fuse_hidden_name(const std::string& name);

// tree_bytes(folder) once no entry below `folder` is such a name: each goes as the file system
// sees the release it still waits for. After 30 seconds the tree is given as it stands, those
// names with it, for the test to fail on (a file still held open).
std::map<std::string, std::string> settled_tree_bytes(const std::filesystem::path& folder);

// The names whose bytes differ between `got` and `want`, each marked " (other bytes)", " (extra)"
// (in `got` alone) or " (missing)", for a failure's text; empty where the two are the same.
std::string differing(const std::map<std::string, std::string>& got,
                      const std::map<std::string, std::string>& want);

// Copies the file `from` to the free name `to` as `cp -a` does: its bytes and mode, then its access
// and modification times. False when any of it failed.
bool copy_keeping_times(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies what the folder `from` holds into `to` as `cp -a` copies it onto a disk that takes no hard
// links: folders, symbolic links and regular files with their modes and times (a folder's once what
// it holds is written), every name of a file a file of its own. The entries whose paths below
// `from` `dropped` names are left out. False when anything could not be copied so.
bool copy_folder_keeping_times(const std::filesystem::path& from, const std::filesystem::path& to,
                               const std::set<std::string>& dropped = {});

// Copies `from` to `to` with the system's `cp` and its options `how` ("-a" keeps modes, times and
// hard links; "-r" none of them). False when cp failed.
bool copied_by_cp(const std::string& how, const std::filesystem::path& from, const std::filesystem::path& to);

// While it lives, the steps of a change (platform/change/steps.h) are counted from 1: step
// `fail_at` fails with `error` (with `and_after`, every later step as well), and with
// `refuse_links` every link is refused (EPERM) as on a file system that takes no hard links.
class ChangeStepFaults {
public:
    explicit ChangeStepFaults(int fail_at, int error = 5 /* EIO */, bool refuse_links = false,
                              bool and_after = false);
    ~ChangeStepFaults();
    ChangeStepFaults(const ChangeStepFaults&) = delete;
    ChangeStepFaults& operator=(const ChangeStepFaults&) = delete;
    // The steps counted so far.
    int steps() const;
};

// While it lives, the whole-file writes (atomic_write) of files in a hidden folder (the staging
// folder of a new model) are counted from 1: write `fail_at` fails with `error` (with `and_after`,
// every later one as well), as on a full disk.
class StagedWriteFaults {
public:
    explicit StagedWriteFaults(int fail_at, bool and_after = false, int error = 28 /* ENOSPC */);
    ~StagedWriteFaults();
    StagedWriteFaults(const StagedWriteFaults&) = delete;
    StagedWriteFaults& operator=(const StagedWriteFaults&) = delete;
    // The writes counted so far.
    int writes() const;
    // The names of the files whose write failed, in order.
    std::vector<std::string> failed() const;
};

// A journal entry as a change records it, its files as they stand now: the old file at `old_at`
// (empty: none) and the new one at `new_at` (empty: none), each with its looks and print; `gone`
// for a file that goes.
JournalEntry recorded_entry(const std::filesystem::path& target, const std::filesystem::path& aside,
                            const std::filesystem::path& old_at, const std::filesystem::path& new_at,
                            bool gone = false);
// The journal of the change `id` of `model` with `entries`, with what the disk shows of itself.
JournalContents recorded_journal(const std::filesystem::path& model, const std::string& id,
                                 std::vector<JournalEntry> entries);

// The bytes `body` of a record named `name` (a journal, a kept-editing record) as this user's
// program writes it: its code under the user's key as its last line, read from the settings folder
// of this moment (never kept from one case to the next).
std::string signed_record(const std::string& body, const std::string& name,
                          const std::string& line_end = "\n");
// The journal `c` written at `journal` as this user's program writes it (signed_record).
std::string signed_journal(const JournalContents& c, const std::filesystem::path& journal);

// Does what the numbered lines of a refusal's way out say, word by word and in their order
// ("N. Move <from> to <to>", "N. Copy <from> to <to>", "N. Remove <file>", "N. Remove the folder
// <folder> with what it holds"; names with "\xNN" for their control characters), as a user at a
// shell would: a move over a file replaces it. The lines done; an empty list when there is no way
// out. Stops at the first step that cannot be done, adding it as "failed: <line>".
std::vector<std::string> follow_way_out(const std::string& message);

// The renames a message advises ("To have <goal>, do this before the model is saved again, in this
// order:" and one "Rename <from> to <to>" a line), done as a user at a shell would with `mv -n`: a
// rename onto a name that stands fails. `before`: the goal is the model as it was before the change
// (else as the change left it). The lines done (a failed one as "failed: <line>", the last); none
// where the message advises no renames.
struct FollowedRenames {
    bool advised = false, before = false;
    std::vector<std::string> done;
    bool failed() const { return !done.empty() && done.back().starts_with("failed"); }
};
FollowedRenames follow_renames(const std::string& message);

// Runs `body` in a child process that is killed (SIGKILL) just before the change step `step`; with
// `refuse_links` every link is refused as above. True when the child was killed there, false when
// it ended without reaching that step.
bool killed_at_step(int step, const std::function<void()>& body, bool refuse_links = false);

// Runs `body` in a child process that is killed (SIGKILL) just before the first change step at
// which `before_step` holds. True when the child was killed.
bool killed_when(const std::function<bool()>& before_step, const std::function<void()>& body);

// Runs `body` in a child process. True when the child was killed (SIGKILL), by a hook `body` set, say.
bool killed_in_child(const std::function<void()>& body);

// Runs `open` and then `change` in a child process that is killed (SIGKILL) just before the step
// `step` of the change, counted from the first step after `open` (whose own steps, of the opening's
// recovery, are not counted). Where `check` is given, the child runs it before each step counted and
// once the change has ended, and each text it gives (empty: nothing wrong) is added to `wrong` as a
// line. True when the child was killed there.
bool killed_at_step_after(int step, const std::function<void()>& open, const std::function<void()>& change,
                          const std::function<std::string()>& check = {}, std::string* wrong = nullptr);

// The steps of a change `change` makes, in their order.
std::vector<ChangeStep> change_steps(const std::function<void()>& change);

// The step (counted from 1) of `steps` that is their `n`th rename; 0 when there is none.
int nth_rename(const std::vector<ChangeStep>& steps, int n);

// The step (counted from 1) of `steps` at which the change's end begins: its first removal after
// its last rename, link or copy (the asides go, then the journal); 0 when there is none. Killed
// before it, a change has every file in place and every aside standing.
int end_begins(const std::vector<ChangeStep>& steps);

// A process id of this machine that no longer runs.
long dead_pid();

// While it lives, a write that would make a file larger than `bytes` fails (EFBIG), as on a full
// device; the signal such a write sends is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long old_soft_ = 0;
    void (*old_handler_)(int) = nullptr;
};

} // namespace qx::test
