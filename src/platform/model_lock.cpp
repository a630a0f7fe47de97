#include "platform/model_lock.h"

#include "platform/folder_root.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    bool exclusive = false;
    pid_t owner = 0; // the process that took it (a forked child shares the descriptor, not the lock's use)

    HeldModelLock() = default;
    HeldModelLock(const HeldModelLock&) = delete;
    HeldModelLock& operator=(const HeldModelLock&) = delete;
    ~HeldModelLock() {
        const int e = errno;
        // Removed while the lock is still held, and only while its name still names the file
        // locked; a shared lock may be held by others too, and its file stays.
        struct stat named {};
        if (exclusive && owner == ::getpid() &&
            ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == dev &&
            named.st_ino == ino)
            ::unlinkat(dir, name.c_str(), 0);
        ::close(fd);
        ::close(dir);
        errno = e;
    }
};

namespace {

// The locks this program holds: the open model's, and those commands hold while they run.
struct Locks {
    std::vector<std::weak_ptr<HeldModelLock>> live;
    std::shared_ptr<HeldModelLock> open_model; // released (its file removed) at the program's end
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

std::string record_text() {
    return "host " + work_host() + "\nprocess " + std::to_string(::getpid()) + "\n";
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
    if (locked_elsewhere(fd, exclusive) && !exclusive)
        return model.string() + " is open in another program; close it there first.";
    char bytes[512];
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    std::string host, process;
    if (n > 0) {
        const std::string text(bytes, static_cast<std::size_t>(n));
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            if (line.starts_with("host ")) host = line.substr(5);
            if (line.starts_with("process ")) process = line.substr(8);
            at = end + 1;
        }
    }
    const bool pid = !process.empty() && process.size() <= 18 &&
                     process.find_first_not_of("0123456789") == std::string::npos;
    const std::string where = pid && host == work_host()
                                  ? " (process " + std::to_string(std::stol(process)) + " of this machine)"
                                  : "";
    return model.string() + " is open in another program" + where + "; close it there first.";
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

ModelLock take_model_lock(const fs::path& model, std::string& refusal) {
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
        if (::fcntl(fd, F_OFD_SETLK, &lk) != 0) {
            if (errno == EAGAIN || errno == EACCES) {
                refusal = refusal_text(model, fd);
                return none(fd);
            }
            // A file system without locks: no lock, and no lock file left of ours.
            if (created) ::unlinkat(dir, name.c_str(), 0);
            return none(fd);
        }
        // A lock file no one can write (another user's, left behind) is locked shared by every
        // program that opens the model: only the first of them keeps it.
        if (bool exclusive = false; !writable && locked_elsewhere(fd, exclusive)) {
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
        // The record of its holder; a file with other names too is no lock file of ours to write.
        if (writable && st.st_nlink == 1) {
            const std::string text = record_text();
            if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text.data(), text.size(), 0);
        }
        auto held = std::make_shared<HeldModelLock>();
        held->dir = dir;
        held->fd = fd;
        held->name = name;
        held->path = lock_path;
        held->dev = st.st_dev;
        held->ino = st.st_ino;
        held->exclusive = writable;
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
    if (open_model == lock.held_) return;
    auto before = std::move(open_model);
    open_model = lock.held_;
    before.reset(); // released here unless a command still holds it
}

void release_model_lock() {
    locks().open_model.reset();
}

fs::path held_model_lock() {
    const auto& open_model = locks().open_model;
    return open_model ? open_model->path : fs::path();
}

} // namespace qx
