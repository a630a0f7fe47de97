/*
 * Gives tests their scratch folders, snapshots of file trees, faked failures and kills in the
 * steps of a change, and helpers that carry out the repairs a message advises. The fault classes
 * and kill functions share one mechanism: settings go into a file-wide struct, a hook function is
 * installed, and the hook counts calls and decides whether to fail, kill or let go on. Kills
 * happen in a forked child, so the parent's hooks and counters stay untouched and the files left
 * behind can be examined. As that state is shared, the fault objects of one kind must not overlap
 * in time.
 */
#include "common/test_support.h"

#include "platform/change/disk.h"
#include "platform/change/fingerprint.h"
#include "platform/change/steps.h"
#include "platform/change/trust.h"
#include "platform/files.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qx::test {

// A name already taken makes create_directory return false, and another is tried; other errors
// throw at once. `path_` is set just for a folder created here, so the destructor never removes
// one that stood before.
TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto p = base / ("qxtest-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken the owner's rights from the folder, and without them its entries could
    // not be removed. Errors go to `ec`, since a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, the same as an empty file; a test that must
// tell them apart has to check that the file exists.
std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> folder_bytes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    // is_regular_file follows symbolic links, so a link to a regular file is listed too, with the
    // bytes of its target.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().filename().string()] = read_bytes(e.path());
    return files;
}

std::map<std::string, std::string> tree_bytes(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().lexically_relative(folder).generic_string();
        // Links are asked for first because is_directory follows them: a link to a folder would
        // otherwise be listed as a folder.
        if (e.is_symlink())
            all[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            all[name + "/"] = "";
        else
            all[name] = read_bytes(e.path());
    }
    return all;
}

bool fuse_hidden_name(const std::string& name) {
    return std::filesystem::path(name).filename().string().starts_with(".fuse_hidden");
}

std::map<std::string, std::string> settled_tree_bytes(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // The names alone are looked at while waiting: a read of a hidden file would hold it open.
    const auto hidden_left = [&folder] {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (fuse_hidden_name(it->path().filename().string())) return true;
        return false;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hidden_left() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return tree_bytes(folder);
}

// The first loop handles names in `got`, the second just those absent from it, so no name comes
// twice. With got {a:1, b:2} and want {a:1, b:3, c:4} the result is " b (other bytes) c
// (missing)".
std::string differing(const std::map<std::string, std::string>& got,
                      const std::map<std::string, std::string>& want) {
    std::string names;
    for (const auto& [n, b] : got)
        if (!want.contains(n) || want.at(n) != b)
            names += " " + n + (want.contains(n) ? " (other bytes)" : " (extra)");
    for (const auto& [n, b] : want)
        if (!got.contains(n)) names += " " + n + " (missing)";
    return names;
}

namespace {

// Gives `to` the access and modification times of `st`.
bool give_times(const std::filesystem::path& to, const struct stat& st) {
    // utimensat takes the access time first and the modification time second.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, to.c_str(), times, 0) == 0;
}

} // namespace

// copy_file is given no overwrite option, so a `to` that already stands is an error and keeps its
// bytes. The times come last because writing the copy sets them anew.
bool copy_keeping_times(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    struct stat st {};
    return std::filesystem::copy_file(from, to, ec) && ::stat(from.c_str(), &st) == 0 && give_times(to, st);
}

bool copy_folder_keeping_times(const std::filesystem::path& from, const std::filesystem::path& to,
                               const std::set<std::string>& dropped) {
    namespace fs = std::filesystem;
    // Below, each result is joined as `whole = action && whole`, with the action on the left: the
    // other way round, one failure would make && skip the copying of all later entries.
    bool whole = true;
    fs::create_directories(to);
    std::vector<std::pair<fs::path, struct stat>> folders;
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().lexically_relative(from).string();
        const fs::path dest = to / rel;
        struct stat st {};
        // lstat looks at a link itself; stat would report its target, and the link would be copied
        // as a file or folder.
        if (::lstat(it->path().c_str(), &st) != 0) {
            whole = false;
            continue;
        }
        if (dropped.contains(rel)) {
            // Dropping a folder drops what is below it as well, so `dropped` need not name its
            // contents.
            if (S_ISDIR(st.st_mode)) it.disable_recursion_pending();
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // The mode is set apart because the umask may have cut bits at creation. The mask
            // leaves the permission bits without the file type: 040755 becomes 0755.
            whole = fs::create_directory(dest) && ::chmod(dest.c_str(), st.st_mode & 07777) == 0 && whole;
            folders.emplace_back(dest, st);
        } else if (S_ISLNK(st.st_mode)) {
            std::error_code ec;
            fs::create_symlink(fs::read_symlink(it->path()), dest, ec);
            whole = !ec && whole;
        } else if (S_ISREG(st.st_mode)) {
            whole = copy_keeping_times(it->path(), dest) && whole;
        }
    }
    // A folder's times last, once what it holds was written: the innermost first.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        whole = give_times(it->first, it->second) && whole;
    return whole;
}

// `how` stands unquoted so that it can carry several options; the quotes keep a path with spaces
// one argument.
bool copied_by_cp(const std::string& how, const std::filesystem::path& from,
                  const std::filesystem::path& to) {
    const std::string command = "cp " + how + " '" + from.string() + "' '" + to.string() + "'";
    return std::system(command.c_str()) == 0;
}

namespace {

// A value of 0 in `fail_at` or `kill_at` means never, as `count` is at least 1 when it is
// compared. The struct is filled by position in several places, so a change in the order of its
// fields must be made there too.
struct StepFaults {
    int count = 0, fail_at = 0, error = 0, kill_at = 0;
    bool refuse_links = false, and_after = false;
    std::function<bool()> kill_when;
} step_faults;

int step_hook(ChangeStep step) {
    StepFaults& f = step_faults;
    // A refused link returns before the count goes up, so with `refuse_links` the step numbers
    // leave links out.
    if (f.refuse_links && step == ChangeStep::Link) return EPERM;
    ++f.count;
    // SIGKILL cannot be caught: no destructor or handler runs, and the step about to be made is
    // not made.
    if (f.count == f.kill_at || (f.kill_when && f.kill_when())) ::kill(::getpid(), SIGKILL);
    // The test for `fail_at > 0` keeps `and_after` from failing every step when no failing step is
    // set. With `fail_at` 3 and `and_after`, steps 1 and 2 pass and each from 3 on fails.
    const bool fails = f.fail_at > 0 && (f.count == f.fail_at || (f.and_after && f.count > f.fail_at));
    return fails ? f.error : 0;
}

// The probe of the disk's traits, no step of a change: its link is refused with the steps'.
int probe_hook() {
    return step_faults.refuse_links ? EPERM : 0;
}

} // namespace

// Starts the count from 0. With `fail_at` 0 and links allowed nothing fails, and the object merely
// counts the steps.
ChangeStepFaults::ChangeStepFaults(int fail_at, int error, bool refuse_links, bool and_after) {
    step_faults = {0, fail_at, error, 0, refuse_links, and_after, {}};
    Replace_Step_Hook = step_hook;
    Disk_Probe_Hook = probe_hook;
}

ChangeStepFaults::~ChangeStepFaults() {
    Replace_Step_Hook = nullptr;
    Disk_Probe_Hook = nullptr;
    step_faults = {};
}

int ChangeStepFaults::steps() const {
    return step_faults.count;
}

namespace {

struct WriteFaults {
    int count = 0, fail_at = 0, error = 0;
    bool and_after = false;
    std::vector<std::string> failed;
} write_faults;

int write_hook(const std::filesystem::path& file) {
    WriteFaults& f = write_faults;
    // Just the folder directly above the file is looked at: "m/.new/a" is counted, "m/a" and
    // "m/.new/sub/a" are not.
    if (!file.parent_path().filename().string().starts_with(".")) return 0;
    ++f.count;
    // Writes that pass leave here, so `failed` gets the refused ones alone, in the order they
    // came.
    if (f.count != f.fail_at && !(f.and_after && f.count > f.fail_at)) return 0;
    f.failed.push_back(file.filename().string());
    return f.error;
}

} // namespace

StagedWriteFaults::StagedWriteFaults(int fail_at, bool and_after, int error) {
    write_faults = {0, fail_at, error, and_after, {}};
    Whole_File_Write_Hook = write_hook;
}

StagedWriteFaults::~StagedWriteFaults() {
    Whole_File_Write_Hook = nullptr;
    write_faults = {};
}

int StagedWriteFaults::writes() const {
    return write_faults.count;
}

std::vector<std::string> StagedWriteFaults::failed() const {
    return write_faults.failed;
}

// The child works on a copy of this process's memory: what `body` changes in variables is lost,
// and what it does to files stays. Only death by SIGKILL gives true; a normal end or another
// signal gives false.
bool killed_in_child(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        // An exception must not leave the child's branch, or the child would carry on with the
        // test program as a second copy of it. _exit likewise skips the exit handlers and the
        // flushing of buffers inherited from the parent.
        try {
            body();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    // A signal may interrupt the wait, which is then begun again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

namespace {

// The hooks are set after the fork, in the child alone, so there is nothing to put back in the
// parent.
bool killed_with(const StepFaults& faults, const std::function<void()>& body) {
    return killed_in_child([&] {
        step_faults = faults;
        Replace_Step_Hook = step_hook;
        Disk_Probe_Hook = probe_hook;
        body();
    });
}

} // namespace

bool killed_at_step(int step, const std::function<void()>& body, bool refuse_links) {
    return killed_with({0, 0, 0, step, refuse_links, false, {}}, body);
}

bool killed_when(const std::function<bool()>& before_step, const std::function<void()>& body) {
    return killed_with({0, 0, 0, 0, false, false, before_step}, body);
}

// Builds on killed_when with a condition that stays false until `open` has returned. If `open`
// makes 3 steps and `step` is 2, the hook's first three calls count nothing, the fourth counts 1,
// and the fifth counts 2 and kills.
bool killed_at_step_after(int step, const std::function<void()>& open, const std::function<void()>& change,
                          const std::function<std::string()>& check, std::string* wrong) {
    // What the child finds wrong reaches this process through a file both share.
    std::FILE* said = check && wrong ? std::tmpfile() : nullptr;
    const auto look = [&] {
        if (!said) return;
        const std::string line = check();
        // Written straight to the descriptor: text in a stdio buffer would be lost when the child
        // is killed.
        if (!line.empty()) (void)!::write(::fileno(said), (line + "\n").data(), line.size() + 1);
    };
    // Both variables are changed in the child's copy alone; the parent's stay 0 and false.
    int counted = 0;
    bool armed = false;
    const bool killed = killed_when(
        [&] {
            // The check comes before the count, so it also runs at the step where the child is
            // killed.
            if (armed) look();
            return armed && ++counted == step;
        },
        [&] {
            open();
            armed = true;
            change();
            look();
        });
    if (said) {
        // The child inherited the descriptor and shares its file position, which stands after the
        // last line it wrote.
        std::rewind(said);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, said)) > 0;)
            wrong->append(buffer, n);
        std::fclose(said);
    }
    return killed;
}

// Runs the change to its end in this process. It takes the place of a step hook already set and
// leaves none, so it must not be called while a ChangeStepFaults lives. Links are counted here, so
// the numbers fit killed_at_step when that does not refuse links.
std::vector<ChangeStep> change_steps(const std::function<void()>& change) {
    // Static, so that the hook can reach it without a capture; it is cleared for each call and
    // returned as a copy.
    static std::vector<ChangeStep> steps;
    steps.clear();
    Replace_Step_Hook = [](ChangeStep step) {
        steps.push_back(step);
        return 0;
    };
    change();
    Replace_Step_Hook = nullptr;
    return steps;
}

// For Link, Rename, Remove, Rename and `n` 2 the result is 4: index 3, counted from 1.
int nth_rename(const std::vector<ChangeStep>& steps, int n) {
    int renames = 0;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i] == ChangeStep::Rename && ++renames == n) return static_cast<int>(i) + 1;
    return 0;
}

// Walks back to the last step that is no removal; the one after it has index i + 1, so number i +
// 2. Link, Rename, Remove, Remove gives 3; a list ending in Rename gives 0, and one of removals
// alone gives 1.
int end_begins(const std::vector<ChangeStep>& steps) {
    for (std::size_t i = steps.size(); i-- > 0;)
        if (steps[i] != ChangeStep::Remove) return i + 1 < steps.size() ? static_cast<int>(i) + 2 : 0;
    return steps.empty() ? 0 : 1;
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG instead.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    old_soft_ = r.rlim_cur;
    // The hard limit is left alone, since an ordinary process may raise its soft limit again only
    // as far as the hard one.
    r.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
}

// The limit goes back before the signal's handler, so the signal stays ignored for as long as the
// small limit holds.
FileSizeLimit::~FileSizeLimit() {
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = old_soft_;
    ::setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, old_handler_);
}

// The wait is what makes the id dead: a child that has ended but was not waited for still holds
// its process id.
long dead_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// An empty `old_at` or `new_at` leaves that side's fields at their defaults, and so does a print
// that cannot be taken. The files must already stand as the entry is to describe them.
JournalEntry recorded_entry(const std::filesystem::path& target, const std::filesystem::path& aside,
                            const std::filesystem::path& old_at, const std::filesystem::path& new_at,
                            bool gone) {
    JournalEntry e;
    e.target = target;
    e.aside = aside;
    e.had_old = !old_at.empty();
    e.gone = gone;
    if (!old_at.empty()) {
        e.old_file = file_id_of(old_at);
        if (const auto p = fingerprint_file(old_at)) e.old_print = p->print;
    }
    if (!new_at.empty()) {
        e.new_file = file_id_of(new_at);
        if (const auto p = fingerprint_file(new_at)) e.new_print = p->print;
    }
    return e;
}

JournalContents recorded_journal(const std::filesystem::path& model, const std::string& id,
                                 std::vector<JournalEntry> entries) {
    JournalContents c;
    c.model = model.filename().string();
    c.id = id;
    c.disk = probe_disk(model);
    c.entries = std::move(entries);
    return c;
}

std::string signed_record(const std::string& body, const std::string& name, const std::string& line_end) {
    return body + record_code_line(record_key(), body, name, line_end);
}

// Returns the bytes and writes nothing; `journal` serves for its folder and its name, which goes
// into the code.
std::string signed_journal(const JournalContents& c, const std::filesystem::path& journal) {
    return signed_record(journal_bytes(c, journal.parent_path()), journal.filename().string());
}

namespace {

// A name as a message shows it, its "\xNN" turned back into the byte.
std::string unescaped_name(const std::string& shown) {
    std::string out;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // An escape needs four characters. In "a\x0Ab" the one at index 1 gives byte 10, and `i`
        // moves on to the "b". Anything that does not fit is copied as it is.
        if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x') {
            const std::string hex = shown.substr(i + 2, 2);
            if (hex.size() == 2 && std::isxdigit(static_cast<unsigned char>(hex[0])) &&
                std::isxdigit(static_cast<unsigned char>(hex[1]))) {
                out += static_cast<char>(std::stoi(hex, nullptr, 16));
                i += 3;
                continue;
            }
        }
        out += shown[i];
    }
    return out;
}

} // namespace

std::vector<std::string> follow_way_out(const std::string& message) {
    namespace fs = std::filesystem;
    std::vector<std::string> done;
    std::istringstream lines(message);
    std::string line;
    int expected = 1;
    while (std::getline(lines, line)) {
        const std::string number = std::to_string(expected) + ". ";
        // Just the line with the next number is a step, so text in between is passed over, and so
        // is a number out of turn.
        if (!line.starts_with(number)) continue;
        ++expected;
        const std::string what = line.substr(number.size());
        std::error_code ec;
        bool ok = true;
        if (what.starts_with("Move ") || what.starts_with("Copy ")) {
            // The slash marks where an absolute destination starts, so a plain " to " inside a
            // name does not split it. In "Move /a/x to /b/x" the match is at 9: characters 5 to 8
            // are the source, and the destination starts at 13.
            const std::size_t to = what.find(" to /");
            if (to == std::string::npos) {
                ok = false;
            } else {
                const fs::path from = unescaped_name(what.substr(5, to - 5)),
                               dest = unescaped_name(what.substr(to + 4));
                if (what.starts_with("Move "))
                    fs::rename(from, dest, ec);
                else
                    fs::copy_file(from, dest, fs::copy_options::none, ec);
                ok = !ec;
            }
        } else if (what.starts_with("Remove the folder ")) {
            // This case must stand before the plain "Remove ", which is a prefix of it.
            const std::string rest = what.substr(18);
            const std::string tail = " with what it holds";
            fs::remove_all(
                unescaped_name(rest.ends_with(tail) ? rest.substr(0, rest.size() - tail.size()) : rest), ec);
            ok = !ec;
        } else if (what.starts_with("Remove ")) {
            // A missing file makes remove return false without an error, and the step counts as
            // failed; remove_all above takes a missing folder as done.
            ok = fs::remove(unescaped_name(what.substr(7)), ec) && !ec;
        } else {
            ok = false;
        }
        done.push_back(ok ? line : "failed: " + line);
        if (!ok) break;
    }
    return done;
}

FollowedRenames follow_renames(const std::string& message) {
    namespace fs = std::filesystem;
    FollowedRenames f;
    const std::string before = "To have the model's files as they were before the change, do this before the model is "
                               "saved again, in this order:";
    const std::string after = "To have the model's files as the change left them, do this before the model is saved "
                              "again, in this order:";
    // Where both headings occur, the one for the state before the change is followed.
    std::size_t at = message.find(before);
    f.before = at != std::string::npos;
    if (!f.before) at = message.find(after);
    if (at == std::string::npos) return f;
    f.advised = true;
    std::istringstream lines(message.substr(at + (f.before ? before : after).size()));
    std::string line;
    std::getline(lines, line); // the rest of the heading's line
    while (std::getline(lines, line) && line.starts_with("Rename ")) {
        const std::size_t to = line.find(" to /");
        bool ok = to != std::string::npos;
        if (ok) {
            const fs::path from = unescaped_name(line.substr(7, to - 7)), dest = unescaped_name(line.substr(to + 4));
            std::error_code ec;
            // rename would replace a file at `dest`, so a standing name is refused first.
            // symlink_status does not follow links, so even a link that points nowhere counts as
            // standing.
            ok = fs::exists(from, ec) && !fs::exists(fs::symlink_status(dest, ec));
            if (ok) fs::rename(from, dest, ec);
            ok = ok && !ec;
        }
        f.done.push_back(ok ? line : "failed: " + line);
        // Later renames may need a name that this one should have freed, so the rest are not
        // tried.
        if (!ok) break;
    }
    return f;
}

} // namespace qx::test
