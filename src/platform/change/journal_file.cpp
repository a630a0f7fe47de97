#include "platform/change/journal_file.h"

#include "platform/change/disk.h"
#include "platform/change/fingerprint.h"
#include "platform/change/seen.h"
#include "platform/change/steps.h"
#include "platform/change/trust.h"
#include "platform/change/users_word.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/read_whole.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qx {

namespace fs = std::filesystem;

void (*Journal_Opened_Hook)(const fs::path& journal) = nullptr;

namespace {

enum class Lock { Taken, Held, Unsupported };

// Takes the exclusive lock of the open file description `fd` on the whole file, without waiting.
Lock lock_file(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::Taken;
    return errno == EAGAIN || errno == EACCES ? Lock::Held : Lock::Unsupported;
}

// Whether another open file description holds a lock on the open file `fd`, tested without
// taking one (any open mode will do).
JournalLock lock_of(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return JournalLock::Untestable;
    return lock.l_type == F_UNLCK ? JournalLock::Free : JournalLock::Held;
}

} // namespace

ReplaceJournal::ReplaceJournal(const fs::path& model, const JournalContents& c)
    : path_(work_path(model, WorkKind::Journal, c.id)) {
    // Its last line is its code under the user's key, over its bytes and its name: only a journal
    // that this user's program wrote is acted on as its own (trust.h).
    std::string text = journal_bytes(c, folder_of(path_));
    text += record_code_line(key_for_writing(), text, path_.filename().string());
    print_ = fingerprint_of(text);
    numbers_ = c.disk.numbers;
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 50 && fd < 0; ++attempt) {
        temp = work_path(model, WorkKind::Temporary, new_work_id());
        fd = root_open(temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    // Before its name nothing of the change has moved: the failure names the model, whose files
    // are as they were (the journal is a hidden file the user never asked for).
    const auto raise_for = [&model](int e) {
        const int number = error_number_for(std::error_code(e, std::generic_category()), 75);
        raise(number, std::string(error_text(number)) + ": " + model.string() + "; nothing was changed.");
    };
    if (fd < 0) raise_for(errno);
    fd_.reset(fd);
    // Readable by all, whatever the umask, so that another user can test its lock; it holds file
    // names, inode numbers and prints only.
    give_new_file_mode(fd, 0644);
    lock_file(fd); // a new file: taken, or a file system that takes none
    int error = 0;
    if (!write_all(fd, text) || ::fsync(fd) != 0) error = errno ? errno : EIO;
    if (!error) {
        std::error_code ec;
        change_rename(temp, path_, ec);
        error = ec.value();
    }
    if (error) {
        {
            // Beneath the folder it was made in, also a picked folder whose path leads elsewhere now.
            // A naming that answered a failure may have been made: the journal then goes again
            // (where its name holds this very file).
            const PickedAsHeld as_made;
            root_unlink(temp);
            struct stat mine {
            }, named{};
            if (::fstat(fd_.get(), &mine) == 0 && root_lstat(path_, named) == 0 &&
                named.st_ino == mine.st_ino && named.st_dev == mine.st_dev)
                root_unlink(path_);
        }
        fd_.reset();
        // Refused because the folder is no longer the one the change was made in: said so.
        if (error == EXDEV) (void)root_entry(path_);
        raise_for(error);
    }
    flush_folder(folder_of(path_));
}

ReplaceJournal::~ReplaceJournal() = default;

bool ReplaceJournal::remove() {
    // Nothing at its name but the journal written goes. A program that puts another file there in
    // the instant between that look and the removal is not excluded: no call removes a name only
    // while it holds a given file.
    if (!still_named()) return false;
    std::error_code ec;
    change_unlink(path_, ec);
    // A removal that answered a failure may have been made all the same (a retried unlink on a
    // network disk answers ENOENT once it succeeded): the name, which held the journal just before,
    // tells.
    if (ec && still_named()) return false;
    flush_folder(folder_of(path_));
    fd_.reset();
    return true;
}

bool ReplaceJournal::still_named() const {
    if (!fd_) return false;
    try {
        // Beneath the folder it was made in, also a picked folder whose path leads elsewhere now.
        const PickedAsHeld as_made;
        const UniqueFd now(root_open(path_, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        if (!now) {
            // Nothing there, or a link or a folder in its place; any other failure tells nothing.
            const int e = errno;
            return !(e == ENOENT || e == ENOTDIR || e == ELOOP || e == EXDEV);
        }
        struct stat there {
        }, mine{};
        if (::fstat(now.get(), &there) != 0) return true;
        if (!S_ISREG(there.st_mode)) return false;
        // The journal written, gone from under its descriptor (a network or FUSE disk answers so once
        // another machine removed it): the file at its name is another.
        if (::fstat(fd_.get(), &mine) != 0) return !(errno == ENOENT || errno == ESTALE);
        const auto bytes = fingerprint_fd(now.get());
        if (!bytes) return true; // not read: cannot be told
        return still_seen(seen_of(file_id_from(there), bytes->print), seen_of(file_id_from(mine), print_),
                          numbers_);
    } catch (const Refusal&) {
        return true; // no longer the folder held: its own refusal is met by the next step
    }
}

JournalLock test_journal_lock(const fs::path& path) {
    UniqueFd fd;
    try {
        fd.reset(root_open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    } catch (const Refusal&) {
        return JournalLock::Unopened; // its folder is no longer the one held
    }
    if (!fd) return errno == ENOENT ? JournalLock::Gone : JournalLock::Unopened;
    return lock_of(fd.get());
}

FoundJournal::FoundJournal(const fs::path& path, How how) : path_(path) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool writable = false;
    try {
        if (how == How::Settle) {
            fd_.reset(root_open(path, O_RDWR | kFlags));
            writable = fd_.valid();
        }
        // Another user's journal, or one on a file system mounted read-only, is read but not acted
        // on; so is every journal a look only reads.
        if (!fd_ && (how == How::Look || errno == EACCES || errno == EPERM || errno == EROFS))
            fd_.reset(root_open(path, O_RDONLY | kFlags));
    } catch (const Refusal&) {
        return; // its folder is no longer the one held: not acted on, named as left
    }
    if (!fd_) {
        const int e = errno;
        if (e == ENOENT) {
            state_ = State::Vanished;
            return;
        }
        // One that cannot be opened is named with its owner, where a look tells it.
        struct stat st {};
        try {
            if (root_lstat(path, st) == 0) {
                owner_ = static_cast<unsigned>(st.st_uid);
                written_ = static_cast<std::int64_t>(st.st_mtim.tv_sec);
            }
        } catch (const Refusal&) {
        }
        return;
    }
    struct stat opened {
    }, named{};
    if (::fstat(fd_.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
    const auto names_it = [&] {
        return root_lstat(path, named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    };
    // Only the user's own journal is acted on: a file of one name, of this user, that no one else may
    // write. Any other is read to be named, its lock tested on this very file.
    owner_ = static_cast<unsigned>(opened.st_uid);
    written_ = static_cast<std::int64_t>(opened.st_mtim.tv_sec);
    own_ = own_record(fd_.get(), path);
    if (!writable || !own_) {
        if (!names_it()) {
            state_ = State::Moved;
            return;
        }
        const JournalLock lock = lock_of(fd_.get());
        if (lock == JournalLock::Held) {
            state_ = State::Held;
            return;
        }
        lock_tested_ = lock == JournalLock::Free;
        state_ = State::ReadOnly;
        return;
    }
    if (Journal_Opened_Hook) Journal_Opened_Hook(path);
    const Lock lock = lock_file(fd_.get());
    if (lock == Lock::Held) {
        state_ = State::Held;
        return;
    }
    // Only now, with the lock taken, does the name's file count: a journal put in its place
    // before the lock is not the one locked.
    state_ = !names_it() ? State::Moved : lock == Lock::Taken ? State::Locked : State::Unlockable;
}

FoundJournal::~FoundJournal() = default;

std::optional<std::string> FoundJournal::bytes() const {
    if (!fd_ || state_ == State::Unopened || state_ == State::Moved || state_ == State::Vanished)
        return std::nullopt;
    return pread_whole(fd_.get(), kJournalMax);
}

FileId FoundJournal::id() const {
    struct stat st {};
    if (!fd_ || ::fstat(fd_.get(), &st) != 0) return FileId{};
    return file_id_from(st);
}

bool FoundJournal::remove() {
    // The record acted on, as the open file holds it: its name goes only while it still holds that
    // file (a file another program moved there meanwhile, in a folder others may write, stays). A
    // program that moves one there in the instant between that look and the removal is not
    // excluded: no call removes a name only while it holds a given file.
    const auto held = bytes();
    if (!held || !record_still(path_, seen_of(id(), fingerprint_of(*held)))) return false;
    if (root_unlink(path_) != 0) return false;
    flush_folder(folder_of(path_));
    return true;
}

} // namespace qx
