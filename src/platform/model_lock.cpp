#include "platform/model_lock.h"

#include "platform/folder_root.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace qx {

namespace fs = std::filesystem;

struct HeldModelLock {
    int dir = -1; // the folder the lock file was opened beneath (O_PATH)
    int fd = -1;  // the lock file, its lock held
    std::string name;
    fs::path path;
    dev_t dev = 0;
    ino_t ino = 0;
    bool exclusive = false;            // its lock exclusive, or its record alone where locks are refused
    std::optional<std::string> record; // what it holds of this holder's: its record (or nothing
                                       // where the disk is full); none when it wrote nothing
    pid_t owner = 0; // the process that took it (a forked child shares the descriptor, not the lock's use)

    HeldModelLock() = default;
    HeldModelLock(const HeldModelLock&) = delete;
    HeldModelLock& operator=(const HeldModelLock&) = delete;
    ~HeldModelLock();
};

namespace {

// The first bytes of the lock file `fd`: a record is a few lines, and more is never read.
std::string record_bytes(int fd) {
    char bytes[512];
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

namespace {

// Whether two looks are at one file: its device and inode number, and, as FAT and FUSE disks make
// inode numbers up and hand them out again, its size and its modification and change times.
bool same_file_state(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// renameat2 with RENAME_NOREPLACE in `dir`; where the file system takes none, a plain rename once
// `to` is found free.
int rename_free(int dir, const std::string& from, const std::string& to) {
    if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    struct stat st {};
    if (::fstatat(dir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return errno == ENOENT ? ::renameat(dir, from.c_str(), dir, to.c_str()) : -1;
}

} // namespace

HeldModelLock::~HeldModelLock() {
    const int e = errno;
    // Removed while the lock is still held, only while its name still names the file locked and
    // only while the record in it is its own: where the kernel's lock did not keep another
    // program out, the file may be that program's now. A shared lock may be held by others too,
    // and its file stays.
    if (exclusive && owner == ::getpid() && record && record_bytes(fd) == *record) {
        // The name is first moved to a name of this process's own beneath the folder held, so that
        // a file put at the name meanwhile is never the one removed; what moved goes only when it
        // is the file held, and is put back under its name otherwise.
        if (Model_Lock_Release_Hook) Model_Lock_Release_Hook(false);
        const std::string own = work_path(name, WorkKind::Temporary, new_work_id()).string();
        if (rename_free(dir, name, own) == 0) {
            if (Model_Lock_Release_Hook) Model_Lock_Release_Hook(true);
            struct stat held {};
            struct stat moved {};
            if (::fstat(fd, &held) == 0 && ::fstatat(dir, own.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
                same_file_state(held, moved))
                ::unlinkat(dir, own.c_str(), 0);
            else
                rename_free(dir, own, name);
        }
    }
    ::close(fd);
    ::close(dir);
    errno = e;
}

namespace {

// The locks this program holds: the open model's, and those commands hold while they run.
struct Locks {
    std::vector<std::weak_ptr<HeldModelLock>> live;
    std::shared_ptr<HeldModelLock> open_model; // released (its file removed) at the program's end
    bool open_model_unlocked = false;          // the open model was kept without a lock
};

Locks& locks() {
    static Locks l;
    return l;
}

// A lock of this program on the file `st` describes.
std::shared_ptr<HeldModelLock> own_lock_of(const struct stat& st) {
    auto& live = locks().live;
    std::shared_ptr<HeldModelLock> found;
    for (auto it = live.begin(); it != live.end();) {
        auto held = it->lock();
        if (!held) {
            it = live.erase(it);
            continue;
        }
        if (held->owner == ::getpid() && held->dev == st.st_dev && held->ino == st.st_ino) found = held;
        ++it;
    }
    return found;
}

// The record of this process: the machine's identity and the boot where the machine has an
// identity, and without a start time where that cannot be told. (Read each time: a forked child
// writes its own.)
std::string record_text() {
    const std::string started = process_start_time(::getpid());
    std::string text = "host " + work_host() + "\n";
    if (const std::string& machine = work_machine(); !machine.empty()) {
        text += "machine " + machine + "\n";
        if (const std::string boot = this_boot().id; !boot.empty()) text += "boot " + boot + "\n";
    }
    text +=
        "process " + std::to_string(::getpid()) + "\n" + (started.empty() ? "" : "started " + started + "\n");
    if (const std::string space = process_namespace(); !space.empty()) text += "namespace " + space + "\n";
    return text;
}

// A lock file's record as read from its first bytes; a line that is not one of ours is passed over.
struct LockRecord {
    std::string host;
    std::string machine, boot; // empty in a record of an earlier program or of a machine without identity
    std::string process;       // digits only, or empty
    std::string started;       // digits only, or empty (a record of an older program has none)
    std::string space;         // its process namespace: digits only, or empty (none in an older record)
};

bool all_digits(const std::string& s, std::size_t most) {
    return !s.empty() && s.size() <= most && s.find_first_not_of("0123456789") == std::string::npos;
}

LockRecord read_record(int fd) {
    LockRecord r;
    const std::string text = record_bytes(fd);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.starts_with("host ")) r.host = line.substr(5);
        if (line.starts_with("machine ")) r.machine = line.substr(8);
        if (line.starts_with("boot ")) r.boot = line.substr(5);
        if (line.starts_with("process ")) r.process = line.substr(8);
        if (line.starts_with("started ")) r.started = line.substr(8);
        if (line.starts_with("namespace ")) r.space = line.substr(10);
        at = end + 1;
    }
    if (!all_digits(r.process, 18)) r.process.clear();
    if (!all_digits(r.started, 20)) r.started.clear();
    // A namespace line that is no number still says that the record was written in a namespace of
    // its own: it is another one.
    if (!r.space.empty() && !all_digits(r.space, 20)) r.space = "?";
    return r;
}

std::string refused_text(const fs::path& model, const std::string& where) {
    return model.string() + " is open in another program" + where + "; close it there first.";
}

std::string process_part(long process) {
    return " (process " + std::to_string(process) + " of this machine)";
}

// Where the program a record names ran: on this machine, in this boot and process namespace
// (where the record names them), so that its process can be seen here; else where.
enum class RecordPlace { Here, EarlierStart, OtherNamespace, OtherMachine };

RecordPlace record_place(const LockRecord& r) {
    if (!of_this_machine(r.host, r.machine)) return RecordPlace::OtherMachine;
    // (A boot is told only beside a machine's identity.)
    if (!r.machine.empty() && !r.boot.empty() && r.boot != this_boot().id) return RecordPlace::EarlierStart;
    if (!r.space.empty() && r.space != process_namespace()) return RecordPlace::OtherNamespace;
    return RecordPlace::Here;
}

// The process that the record names when it is another one of this program, on this machine and
// this boot, running since the time recorded: it has the model open though the kernel's lock did
// not say so (each spelling of a name its own file on a FUSE disk, or no locks at all). 0
// otherwise: a process that is gone, was started at another time (its number used again) or runs
// another program, a record of another machine or boot or one without a start time, and this
// process itself.
long running_holder(const LockRecord& r) {
    if (r.process.empty() || r.started.empty()) return 0;
    const long process = std::stol(r.process);
    return recorded_program_runs({r.host, r.machine, r.boot, process, r.started, std::nullopt}) ? process : 0;
}

// What a lock file's record tells of the program it names: the one judge of whether that program
// has ended.
struct RecordHolder {
    enum class Is { Ended, Running, Unseen } is = Is::Ended;
    long process = 0;                                      // Running: its process
    LockHolderPlace place = LockHolderPlace::OtherMachine; // Unseen: where it ran
};

// The program the record `r` of a lock file names, as this program finds it with the kernel's lock
// on that file (`file`) taken (`kernel`) or not. A program of this machine,
// boot and namespace runs where its process does (running_holder). One of an earlier boot of this
// machine's identity ended with that boot where no other machine can hold the model: on a disk of
// this machine, which the kernel's lock taken here shows that no program of this machine holds;
// on a network disk a copy of this machine (one machine id) may hold it, unseen. A program of
// another process namespace or of another machine cannot be seen from here.
RecordHolder record_holder(const LockRecord& r, bool kernel, int file) {
    if (r.host.empty()) return {}; // no record of a program
    switch (record_place(r)) {
    case RecordPlace::Here:
        if (const long process = running_holder(r)) return {RecordHolder::Is::Running, process};
        return {};
    case RecordPlace::EarlierStart:
        if (kernel && !this_boot().id.empty() && disk_of_this_machine(file)) return {};
        return {RecordHolder::Is::Unseen, 0, LockHolderPlace::EarlierStart};
    case RecordPlace::OtherNamespace:
        return {RecordHolder::Is::Unseen, 0, LockHolderPlace::OtherNamespace};
    case RecordPlace::OtherMachine:
        break;
    }
    return {RecordHolder::Is::Unseen, 0, LockHolderPlace::OtherMachine};
}

// Whether another program holds a lock on the lock file `fd` that an exclusive one would meet, and
// whether that lock is exclusive.
bool locked_elsewhere(int fd, bool& exclusive) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return false;
    exclusive = probe.l_type == F_WRLCK;
    return true;
}

// The refusal of `model`, whose lock file `fd` another program locks: its record read (a few
// bytes at most) for the process, named only when the record names this machine and its holder
// locks it exclusively (a program that could only read the file wrote no record of its own).
std::string refusal_text(const fs::path& model, int fd) {
    bool exclusive = false;
    if (locked_elsewhere(fd, exclusive) && !exclusive) return refused_text(model, "");
    const LockRecord r = read_record(fd);
    return refused_text(model, !r.process.empty() && record_place(r) == RecordPlace::Here
                                   ? process_part(std::stol(r.process))
                                   : "");
}

// F_OFD_SETLK on the lock file, or what the test switch makes of it.
int set_lock(int fd, struct flock& lk) {
    switch (Model_Lock_Kernel) {
    case ModelLockKernel::Unseen:
        return 0;
    case ModelLockKernel::Refused:
        errno = ENOLCK;
        return -1;
    case ModelLockKernel::Real:
        break;
    }
    return ::fcntl(fd, F_OFD_SETLK, &lk);
}

bool no_write_access(int e) {
    return e == EACCES || e == EPERM || e == EROFS;
}

} // namespace

fs::path model_lock_path(const fs::path& model) {
    std::string stem = model.filename().string();
    if (stem.size() >= 4) stem.resize(stem.size() - 4); // ".qx1" or ".kd5"
    return model.parent_path() / name_cut_short("." + fold_case(stem) + ".qx1.lock");
}

bool ModelLock::held() const {
    return held_ != nullptr;
}

ModelLock take_model_lock(const fs::path& model, std::string& refusal, const TakeOverQuestion& take_over) {
    refusal.clear();
    if (model.filename().string().size() <= 4) return {}; // no model file's name
    const fs::path lock_path = model_lock_path(model);
    const std::string name = lock_path.filename().string();
    const fs::path folder = model.parent_path().empty() ? fs::path(".") : model.parent_path();
    const int dir = root_open_folder(folder); // beneath the held folder where it lies below it
    if (dir < 0) return {};
    const auto none = [&](int fd) {
        if (fd >= 0) ::close(fd);
        ::close(dir);
        return ModelLock{};
    };
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    for (int attempt = 0; attempt < 20; ++attempt) {
        bool created = false, writable = true;
        int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0644);
        if (fd >= 0) {
            created = true;
            ::fchmod(fd, 0644); // readable by all whatever the umask, so that others test its lock
        } else if (errno == EEXIST || no_write_access(errno)) {
            fd = ::openat(dir, name.c_str(), O_RDWR | kFlags);
            if (fd < 0 && no_write_access(errno)) {
                fd = ::openat(dir, name.c_str(), O_RDONLY | kFlags);
                writable = false;
            }
            if (fd < 0 && errno == ENOENT) continue; // removed meanwhile (or none where none is made)
        }
        if (fd < 0) return none(-1); // none can be made or opened: the model opens without one
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return none(fd);
        // This program's own lock on that file: given again, as a second would conflict with it.
        if (auto own = own_lock_of(st)) {
            ::close(fd);
            ::close(dir);
            ModelLock l;
            l.held_ = std::move(own);
            return l;
        }
        if (Model_Lock_Open_Hook) Model_Lock_Open_Hook(lock_path);
        struct flock lk {};
        lk.l_type = writable ? F_WRLCK : F_RDLCK;
        lk.l_whence = SEEK_SET;
        bool kernel = true; // the kernel's lock taken
        if (set_lock(fd, lk) != 0) {
            if (errno == EAGAIN || errno == EACCES) {
                refusal = refusal_text(model, fd);
                return none(fd);
            }
            // A file system without locks: the record alone tells another program of this machine
            // that the model is open here.
            kernel = false;
        }
        // A lock file no one can write (another user's, left behind) is locked shared by every
        // program that opens the model: only the first of them keeps it.
        if (bool exclusive = false; kernel && !writable && locked_elsewhere(fd, exclusive)) {
            refusal = refusal_text(model, fd);
            return none(fd);
        }
        // The name may have been removed or replaced between the open and the lock (its holder
        // closing the model): then the lock is on a file no one else finds, and is taken again.
        struct stat named {};
        if (::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev ||
            named.st_ino != st.st_ino) {
            ::close(fd);
            continue;
        }
        // The record before this program's own: another program of this machine that it names
        // still runs where the kernel's lock did not meet its lock.
        const LockRecord found = read_record(fd);
        const RecordHolder holder = record_holder(found, kernel, fd);
        if (holder.is == RecordHolder::Is::Running) {
            refusal = refused_text(model, process_part(holder.process));
            return none(fd);
        }
        // A program that cannot be seen from here (another machine's, a copy's of this machine where
        // no lock is seen, another process namespace's): only the user's word takes the model over.
        if (holder.is == RecordHolder::Is::Unseen) {
            const LockHeldElsewhere elsewhere{model, found.host, static_cast<unsigned>(st.st_uid),
                                              static_cast<std::int64_t>(st.st_mtim.tv_sec), holder.place};
            if (!take_over || !take_over(elsewhere)) {
                ModelLock declined = none(fd);
                declined.declined_ = true;
                return declined;
            }
        }
        // The record of its holder; a file with other names too is no lock file of ours to write.
        // What is written whole is the record; an empty file where the disk is full.
        std::optional<std::string> record;
        if (writable && st.st_nlink == 1 && ::ftruncate(fd, 0) == 0) {
            const std::string text = record_text();
            if (::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
                record = text;
            else if (::ftruncate(fd, 0) == 0)
                record = std::string();
        }
        // Without the kernel's lock, only a record of its own holds the model; an empty file this
        // opening made goes again.
        if (!kernel && (!record || record->empty())) {
            if (created && record) ::unlinkat(dir, name.c_str(), 0);
            return none(fd);
        }
        auto held = std::make_shared<HeldModelLock>();
        held->dir = dir;
        held->fd = fd;
        held->name = name;
        held->path = lock_path;
        held->dev = st.st_dev;
        held->ino = st.st_ino;
        held->exclusive = writable;
        held->record = std::move(record);
        held->owner = ::getpid();
        locks().live.push_back(held);
        ModelLock l;
        l.held_ = std::move(held);
        return l;
    }
    return none(-1);
}

void keep_model_lock(const ModelLock& lock) {
    auto& open_model = locks().open_model;
    locks().open_model_unlocked = !lock.held_;
    if (open_model == lock.held_) return;
    auto before = std::move(open_model);
    open_model = lock.held_;
    before.reset(); // released here unless a command still holds it
}

void release_model_lock() {
    locks().open_model_unlocked = false;
    locks().open_model.reset();
}

bool open_model_unlocked() {
    return locks().open_model_unlocked;
}

fs::path held_model_lock() {
    const auto& open_model = locks().open_model;
    return open_model ? open_model->path : fs::path();
}

} // namespace qx
