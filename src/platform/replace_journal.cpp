#include "platform/replace_journal.h"

#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace qx {

namespace fs = std::filesystem;

int (*Replace_Step_Hook)(ChangeStep step) = nullptr;

namespace {

constexpr const char* kHeader = "Quorvex file replacement journal";
// A journal longer than this is none of ours (one of a model with every dataset is far shorter).
constexpr std::size_t kJournalMax = std::size_t{64} << 20;

fs::path folder_of(const fs::path& p) {
    return p.parent_path().empty() ? fs::path(".") : p.parent_path();
}

// The characters that would break a line as "%XX".
std::string escaped(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            out += '%';
            out += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
            out += kHex[c & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int hi = text[i] == '%' && i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
        const int lo = hi >= 0 ? hex_digit(text[i + 2]) : -1;
        if (lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A path as the journal holds it: under the journal's folder relative to it, else absolute.
std::string journal_text(const fs::path& p, const fs::path& folder) {
    std::error_code ec;
    const fs::path abs = fs::absolute(p, ec), base = fs::absolute(folder, ec);
    const fs::path rel = abs.lexically_relative(base);
    const bool inside = !rel.empty() && *rel.begin() != "..";
    return escaped((inside ? rel : abs).string());
}

fs::path journal_path_of(const std::string& text, const fs::path& folder) {
    const fs::path p(unescaped(text));
    return p.is_absolute() ? p : folder / p;
}

// The whole journal of `model_name` and the call `id`, its paths written from `folder`.
std::string journal_bytes(const std::string& model_name, const std::string& id,
                          const std::vector<JournalEntry>& entries, const fs::path& folder) {
    std::string text = std::string(kHeader) + "\n";
    text += "model " + escaped(model_name) + "\n";
    text += "id " + escaped(id) + "\n";
    for (const JournalEntry& e : entries)
        text += std::string(e.gone      ? "gone "
                            : e.had_old ? "old "
                                        : "new ") +
                journal_text(e.target, folder) + "\t" + journal_text(e.aside, folder) + "\n";
    return text + "end\n";
}

// The failure a test hook makes of the step, else 0.
int announce_step(ChangeStep step) {
    return Replace_Step_Hook ? Replace_Step_Hook(step) : 0;
}

bool exists_no_follow(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Whether two names are one file (links not followed).
bool same_inode(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Makes what was written into `folder` last through a crash of the machine.
void flush_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

enum class Lock { Taken, Held, Unsupported };

// Takes the exclusive lock of the open file description `fd` on the whole file, without waiting.
Lock lock_file(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::Taken;
    return errno == EAGAIN || errno == EACCES ? Lock::Held : Lock::Unsupported;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes `text` as the journal `journal` of `model`: into a new temporary file beside the model,
// locked (where the file system takes locks) and flushed, then renamed to the journal's name (a
// step of the change when `step`). The open journal, its lock held; -1 when it failed, nothing
// left behind.
int write_locked(const fs::path& model, const fs::path& journal, const std::string& text, bool step) {
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 50 && fd < 0; ++attempt) {
        temp = work_path(model, WorkKind::Temporary, new_work_id());
        fd = root_open(temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return -1;
    lock_file(fd); // a new file: taken, or a file system that takes none
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    if (ok) {
        std::error_code ec;
        if (step)
            change_rename(temp, journal, ec);
        else if (root_rename(temp, journal) != 0)
            ec = std::error_code(errno, std::generic_category());
        ok = !ec;
    }
    if (!ok) {
        root_unlink(temp);
        ::close(fd);
        return -1;
    }
    flush_folder(folder_of(journal));
    return fd;
}

// Whether the new file of a replaced target still waits: the call's temporary file beside it, or
// the file of its name (without regard to case) in the call's staging folder.
bool new_file_waits(const JournalEntry& e, const fs::path& model, const std::string& id) {
    std::error_code ec;
    if (fs::symlink_status(work_path(e.target, WorkKind::Temporary, id), ec).type() == fs::file_type::regular)
        return true;
    const fs::path staging = work_path(model, WorkKind::Staging, id);
    if (fs::symlink_status(staging, ec).type() != fs::file_type::directory) return false;
    const std::string name = e.target.filename().string();
    for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (equal_nocase(it->path().filename().string(), name) && it->is_regular_file(type_ec)) return true;
    }
    return false;
}

} // namespace

void change_rename(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    int e = announce_step(ChangeStep::Rename);
    if (e == 0 && root_rename(from, to) != 0) e = errno;
    if (e) ec = std::error_code(e, std::generic_category());
}

void keep_aside(const fs::path& target, const fs::path& aside, std::error_code& ec) {
    ec.clear();
    int e = announce_step(ChangeStep::Link);
    if (e == 0 && root_link(target, aside) == 0) return;
    if (e == 0) e = errno;
    // A file system that takes no hard links: the old file itself steps aside.
    if (e == EPERM || e == EOPNOTSUPP || e == ENOSYS || e == EMLINK) {
        change_rename(target, aside, ec);
        return;
    }
    ec = std::error_code(e, std::generic_category());
}

void change_remove(const fs::path& p) {
    if (announce_step(ChangeStep::Remove)) return;
    root_remove_all(p);
}

PutBack put_back(const JournalEntry& e, const fs::path& model, const std::string& id) {
    std::error_code ec;
    if (!e.had_old && !e.gone) {
        // Only a file the change placed there goes.
        if (fs::symlink_status(e.target, ec).type() != fs::file_type::regular) return PutBack::Unchanged;
        if (root_unlink(e.target) == 0) return PutBack::Restored;
        return errno == ENOENT ? PutBack::Unchanged : PutBack::Failed;
    }
    if (!exists_no_follow(e.aside)) {
        const bool never_moved = e.gone ? exists_no_follow(e.target) : new_file_waits(e, model, id);
        return never_moved ? PutBack::Unchanged : PutBack::Missing;
    }
    // A hard link that is still the target itself is only removed (rename does nothing then).
    if (same_inode(e.aside, e.target)) {
        root_unlink(e.aside);
        return PutBack::Unchanged;
    }
    change_rename(e.aside, e.target, ec);
    return ec ? PutBack::Failed : PutBack::Restored;
}

ReplaceJournal::ReplaceJournal(const fs::path& model, const std::string& id,
                               const std::vector<JournalEntry>& entries)
    : path_(work_path(model, WorkKind::Journal, id)) {
    fd_ = write_locked(model, path_, journal_bytes(model.filename().string(), id, entries, folder_of(path_)),
                       true);
    if (fd_ < 0) raise(75, std::string(error_text(75)) + ": " + path_.string());
}

ReplaceJournal::~ReplaceJournal() {
    if (fd_ >= 0) ::close(fd_);
}

bool ReplaceJournal::remove() {
    if (announce_step(ChangeStep::Remove) || root_unlink(path_) != 0) return false;
    flush_folder(folder_of(path_));
    ::close(fd_);
    fd_ = -1;
    return true;
}

JournalContents parse_journal(const std::string& bytes, const fs::path& folder) {
    JournalContents c;
    std::size_t at = 0;
    bool first = true, have_model = false, have_id = false;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) return c; // a line cut short
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != kHeader) return c;
            first = false;
        } else if (line.starts_with("model ") && !have_model) {
            c.model = unescaped(line.substr(6));
            have_model = true;
        } else if (line.starts_with("id ") && !have_id) {
            c.id = unescaped(line.substr(3));
            have_id = true;
        } else if (line.starts_with("old ") || line.starts_with("new ") || line.starts_with("gone ")) {
            const std::size_t space = line.find(' '), tab = line.find('\t');
            if (tab == std::string::npos) return c;
            JournalEntry e{journal_path_of(line.substr(space + 1, tab - space - 1), folder),
                           journal_path_of(line.substr(tab + 1), folder), line[0] != 'n', line[0] == 'g'};
            c.entries.push_back(std::move(e));
        } else if (line == "end") {
            c.readable = at == bytes.size(); // nothing may follow
            return c;
        } else {
            return c;
        }
    }
    return c;
}

FoundJournal::FoundJournal(const fs::path& path) : path_(path) {
    fd_ = root_open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat opened {
    }, named{};
    if (fd_ < 0 || ::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) return;
    const Lock lock = lock_file(fd_);
    if (lock == Lock::Held) {
        state_ = State::Held;
        return;
    }
    const bool same =
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    state_ = !same ? State::Moved : lock == Lock::Taken ? State::Locked : State::Unlockable;
}

FoundJournal::~FoundJournal() {
    if (new_fd_ >= 0) ::close(new_fd_);
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> FoundJournal::bytes() const {
    if (state_ == State::Unopened || state_ == State::Moved) return std::nullopt;
    std::string out;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return out;
        out.append(buffer, static_cast<std::size_t>(n));
        at += n;
        if (out.size() > kJournalMax) return std::nullopt;
    }
}

bool FoundJournal::remove() {
    if (root_unlink(path_) != 0) return false;
    flush_folder(folder_of(path_));
    return true;
}

bool FoundJournal::rewrite(const JournalContents& c) {
    const fs::path folder = folder_of(path_);
    const int fd =
        write_locked(folder / c.model, path_, journal_bytes(c.model, c.id, c.entries, folder), false);
    if (fd < 0) return false;
    if (new_fd_ >= 0) ::close(new_fd_);
    new_fd_ = fd;
    return true;
}

} // namespace qx
