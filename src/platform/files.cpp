#include "platform/files.h"

#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx {

fs::path folder_of(const fs::path& p) {
    fs::path dir = p.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

namespace {

[[noreturn]] void raise_naming(int number, const fs::path& p) {
    raise(number, std::string(error_text(number)) + ": " + p.string());
}

} // namespace

std::optional<struct stat> look_at(const fs::path& p) {
    struct stat st {};
    if (root_stat(p, st) == 0) return st;
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return std::nullopt;
    if (err == EXDEV || err == ELOOP) throw Refusal(75, link_out_text(p));
    raise_naming(error_number_for(std::error_code(err, std::generic_category()), 75), p);
}

bool file_exists(const fs::path& p) {
    const auto st = look_at(p);
    return st && S_ISREG(st->st_mode);
}

namespace {

// Reads the open file to its end onto `out` and closes it; the errno of a failed read, else 0.
// With `mode`, the file's mode goes there (a look that fails is a failed read).
// The bytes go straight into the string, which is sized once from the file's size (a byte more,
// so that the end is seen without another round) and grows only for a file that grows meanwhile.
int read_to_end(int fd, std::string& out, mode_t* mode = nullptr) {
    constexpr std::size_t kChunk = 65536;
    constexpr std::size_t kFirstRoomMax = std::size_t{1} << 30; // a larger file grows as it is read
    std::size_t room = kChunk;
    struct stat info {};
    const bool looked = ::fstat(fd, &info) == 0;
    if (mode && !looked) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    if (mode) *mode = info.st_mode;
    if (looked && S_ISREG(info.st_mode) && info.st_size > 0)
        room = std::min(static_cast<std::size_t>(info.st_size), kFirstRoomMax) + 1;
    std::size_t have = out.size();
    out.resize(have + room);
    for (;;) {
        if (have == out.size()) out.resize(have + std::max(have, kChunk));
        const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            out.resize(have);
            ::close(fd);
            return e;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    out.resize(have);
    ::close(fd);
    return 0;
}

} // namespace

std::optional<std::string> try_read_whole_file(const fs::path& p) {
    int fd = -1;
    try {
        const auto f = find_nocase(p);
        if (!f) return std::nullopt;
        fd = open_regular(*f, O_RDONLY);
    } catch (const RuntimeError&) {
        return std::nullopt; // no regular file, or a look refused
    }
    if (fd < 0) return std::nullopt;
    std::string out;
    if (read_to_end(fd, out) != 0) return std::nullopt;
    return out;
}

int missing_file_error(const fs::path& p) {
    const fs::path dir = p.parent_path();
    if (dir.empty()) return 53;
    // Looked at as the file's open was made (beneath the held folder below it).
    return UniqueFd(root_open_folder(dir)).valid() ? 53 : 76;
}

namespace {

// read_file_if_there, telling the mode of the file read.
std::optional<std::string> read_if_there(const fs::path& p, mode_t* mode) {
    // The open checks the held folder (a swapped folder is refused, whatever the case rule found).
    const auto f = find_nocase(p);
    const fs::path name = f.value_or(p);
    const int fd = open_regular(name, O_RDONLY); // a link out, a FIFO or a device: refused
    if (fd < 0) {
        const int err = errno;
        if (err != ENOENT && err != ENOTDIR)
            raise_naming(error_number_for(std::error_code(err, std::generic_category()), 75), name);
        // No file only where its folder is there: a folder missing on the way is no answer.
        const int dir = root_open_folder(folder_of(p));
        if (dir < 0) {
            if (errno == EXDEV) throw Refusal(75, link_out_text(p));
            raise_naming(76, p);
        }
        ::close(dir);
        return std::nullopt;
    }
    std::string out;
    if (const int e = read_to_end(fd, out, mode))
        raise_naming(error_number_for(std::error_code(e, std::generic_category()), 57), name);
    return out;
}

} // namespace

std::optional<std::string> read_file_if_there(const fs::path& p) {
    return read_if_there(p, nullptr);
}

std::string read_whole_file(const fs::path& p, mode_t* mode) {
    if (auto text = read_if_there(p, mode)) return std::move(*text);
    raise_naming(missing_file_error(p), p);
}

namespace {

[[noreturn]] void raise_append_error(int err) {
    if (err == ENOENT || err == ENOTDIR) raise(76);
    if (err == ENOSPC || err == EDQUOT) raise(61);
    raise(75);
}

// The process's umask. The kernel tells it in /proc/self/status ("Umask:", Linux 4.7 on) without
// changing it; umask() tells it only by setting another, and for that moment a file that another
// thread creates takes the one set. So umask() is asked only where /proc is not there, setting
// 077 for that moment (a file made meanwhile is never more open than asked), one reader at a time.
mode_t process_umask() {
    if (const UniqueFd fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC)); fd) {
        char text[4096];
        std::size_t have = 0;
        for (ssize_t n = 1; n != 0 && have < sizeof text;) {
            n = ::read(fd.get(), text + have, sizeof text - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            have += static_cast<std::size_t>(n);
        }
        const std::string_view status(text, have);
        constexpr std::string_view kLine = "\nUmask:";
        if (const auto at = status.find(kLine); at != std::string_view::npos) {
            const char* first = status.data() + at + kLine.size();
            const char* last = status.data() + status.size();
            while (first != last && (*first == ' ' || *first == '\t'))
                ++first;
            unsigned mask = 0;
            const auto [end, ec] = std::from_chars(first, last, mask, 8);
            if (ec == std::errc() && end != first && mask <= 0777) return static_cast<mode_t>(mask);
        }
    }
    static std::mutex asking;
    const std::lock_guard lock(asking);
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// The permission bits of a new file: the usual ones less the umask.
mode_t new_file_mode() {
    return 0666 & ~process_umask();
}

// The permission bits of a new file made as a copy of a file of mode `source`: the source's
// permission bits less those the umask clears, as cp without -p gives them (a file that a FAT disk
// shows 0777 is copied 0755 under umask 022). Never a set-user-ID, set-group-ID or sticky bit.
mode_t copy_mode(mode_t source) {
    return source & 0777 & ~process_umask();
}

// The permission bits a replacement of `p` gets: those of the file it replaces, else those of a
// new file (also in the place of a link, which is no file of ours to take them from): a copy's of
// a source of mode `source`, else the usual ones. Nothing for a name that is no regular file and
// for a file we may not write, which is not replaced behind its back.
std::optional<mode_t> replacement_mode(const fs::path& p, std::optional<mode_t> source = std::nullopt) {
    struct stat st {};
    if (root_lstat(p, st) == 0 && !S_ISLNK(st.st_mode)) {
        if (!S_ISREG(st.st_mode) || root_access(p, W_OK) != 0) return std::nullopt;
        return st.st_mode & 07777; // give_new_file_mode keeps only the permission bits
    }
    return source ? copy_mode(*source) : new_file_mode();
}

// A new temporary file beside `p`, open for writing; -1 when none can be made.
int create_temp_beside(const fs::path& p, fs::path& tmp) {
    int fd = -1;
    for (int i = 0; i < 50 && fd < 0; ++i) {
        tmp = work_path(p, WorkKind::Temporary, new_work_id());
        fd = root_open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// Writes the whole of `bytes` to the open file, gives it `mode`, flushes it to the disk and closes
// it; the errno of the first failure, else 0.
int write_and_close(int fd, std::string_view bytes, mode_t mode, bool flushed = true) {
    int err = 0;
    if (!write_all(fd, bytes)) err = errno;
    if (!err) err = give_new_file_mode(fd, mode);
    if (!err && flushed && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    return err;
}

// Whether `p` is a symbolic link, looked at beneath the held folder when it lies below it.
// Whether `folder` is there, a folder (beneath the held folder when below it).
bool folder_there(const fs::path& folder) {
    return UniqueFd(root_open_folder(folder)).valid();
}

bool is_link(const fs::path& p) {
    struct stat st {};
    return root_lstat(p, st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

int copy_file_bytes(int from, int to, const std::function<int(std::string_view)>& piece) {
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        if (!write_all(to, bytes)) return errno ? errno : EIO;
        if (piece)
            if (const int e = piece(bytes)) return e;
    }
}

namespace {

// Puts a new regular file in the place of `p`: a copy of what is left of the open file `from`
// (closed here), or an empty file when `from` is -1, with the permission bits `mode`. The file is
// written beside `p` and renamed over it, so `p` stays as it was until the file is complete.
void replace_with_file(const fs::path& p, int from, mode_t mode) {
    fs::path tmp;
    int fd = -1;
    try {
        fd = create_temp_beside(p, tmp);
    } catch (...) {
        if (from >= 0) ::close(from);
        throw;
    }
    if (fd < 0) {
        if (from >= 0) ::close(from);
        raise_naming(75, p);
    }
    int err = from >= 0 ? copy_file_bytes(from, fd) : 0;
    if (from >= 0) ::close(from);
    if (err)
        ::close(fd);
    else
        err = write_and_close(fd, {}, mode);
    if (!err && root_rename(tmp, p) != 0) err = errno;
    if (err) {
        root_unlink(tmp);
        raise_naming(err == ENOSPC || err == EDQUOT ? 61 : 75, p);
    }
}

// A regular file with more than one name is replaced by a file of its own, so that a change in
// place reaches none of its other names: a copy of itself with `copy`, else an empty file.
void make_private(const fs::path& file, bool copy, const struct stat* known = nullptr) {
    struct stat st {};
    if (known)
        st = *known;
    else if (root_lstat(file, st) != 0)
        return;
    if (!S_ISREG(st.st_mode) || st.st_nlink < 2) return;
    if (!copy) return replace_with_file(file, -1, st.st_mode & 07777);
    const int from = root_open(file, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (from < 0) raise_naming(error_number_for(std::error_code(errno, std::generic_category()), 75), file);
    struct stat opened {};
    if (::fstat(from, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(from);
        raise_naming(75, file);
    }
    replace_with_file(file, from, st.st_mode & 07777);
}

} // namespace

bool leads_out(const fs::path& p) {
    return is_link(p) && !link_destination(p);
}

std::string link_out_text(const fs::path& p) {
    return p.string() + " leads out of the model folder; copy the file it leads to into the folder first.";
}

void refuse_link_out(const fs::path& p) {
    if (leads_out(p)) throw Refusal(75, link_out_text(p));
}

namespace {

[[noreturn]] void raise_open_error(const fs::path& p, int err) {
    if (err == ENOENT || err == ENOTDIR) raise_naming(missing_file_error(p), p);
    raise_naming(error_number_for(std::error_code(err, std::generic_category()), 75), p);
}

} // namespace

int open_copy_source(const fs::path& p) {
    // One open beneath the folder: the held one below it (checked first), else the folder of `p`
    // opened by its path; a link whose way leaves that folder is refused (EXDEV) naming `p`.
    if (Copy_Source_Open_Hook) Copy_Source_Open_Hook(p);
    const int fd = open_regular(p, O_RDONLY, 0, Beneath::OwnFolder);
    if (fd < 0 && errno == ELOOP) throw Refusal(75, link_out_text(p)); // a circle of links
    if (fd < 0) raise_open_error(p, errno);
    return fd;
}

std::string read_copy_source(const fs::path& p, mode_t* mode) {
    const int fd = open_copy_source(p);
    std::string out;
    if (const int e = read_to_end(fd, out, mode))
        raise_naming(error_number_for(std::error_code(e, std::generic_category()), 57), p);
    return out;
}

void copy_to_new_file(const fs::path& from, const fs::path& to) {
    refuse_settled_elsewhere(to);
    const UniqueFd source(open_copy_source(from));
    const auto fail = [&](int err) {
        raise(error_number_for(std::error_code(err, std::generic_category()), 75),
              "Could not copy " + from.string() + " to " + to.string());
    };
    struct stat st {};
    if (::fstat(source.get(), &st) != 0) fail(errno);
    // Created in its folder's descriptor, never over a name that exists (a link planted there
    // included), and removed through the same descriptor when the copy fails.
    const FolderEntry dest = root_entry(to);
    if (!dest.folder) fail(errno);
    UniqueFd fd(::openat(dest.folder.get(), dest.name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) fail(errno);
    // The new file stays held through a second descriptor, so that the clean-up knows it also after
    // the close (which reports what a network file system could not write).
    const UniqueFd made_file(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    int err = made_file ? 0 : errno;
    if (!err && Whole_File_Write_Hook) err = Whole_File_Write_Hook(to);
    if (!err) err = copy_file_bytes(source.get(), fd.get());
    if (!err) err = give_new_file_mode(fd.get(), copy_mode(st.st_mode));
    if (!err && ::fsync(fd.get()) != 0) err = errno;
    if (!err && ::close(fd.release()) != 0) err = errno;
    if (err) {
        struct stat made {};
        struct stat named {};
        if (::fstat(made_file ? made_file.get() : fd.get(), &made) == 0 &&
            ::fstatat(dest.folder.get(), dest.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            made.st_dev == named.st_dev && made.st_ino == named.st_ino)
            ::unlinkat(dest.folder.get(), dest.name.c_str(), 0);
        fail(err);
    }
}

bool empty_link_out(const fs::path& p) {
    if (!leads_out(p)) return false;
    replace_with_file(p, -1, new_file_mode());
    return true;
}

bool lies_within(const fs::path& p, const fs::path& folder) {
    // "a/b/" and "a/b/." name the folder "a/b"; the comparison is of whole parts.
    const auto plain = [](const fs::path& x) {
        fs::path n = x.lexically_normal();
        if (n.filename().empty() && n.has_relative_path()) n = n.parent_path();
        return n;
    };
    if (folder.empty()) return false;
    const fs::path f = plain(folder), q = plain(p);
    return std::mismatch(f.begin(), f.end(), q.begin(), q.end()).first == f.end();
}

bool same_file(const fs::path& a, const fs::path& b) {
    const fs::path fa = file_to_write(a, WriteUse::Replace), fb = file_to_write(b, WriteUse::Replace);
    struct stat sa {};
    struct stat sb {};
    if (root_lstat(fa, sa) == 0 && root_lstat(fb, sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Not both there: one file when the names are equal in one folder, each folder opened as the
    // writes open it.
    if (fa.filename() != fb.filename()) return false;
    const UniqueFd da(root_open_folder(folder_of(fa))), db(root_open_folder(folder_of(fb)));
    return da && db && ::fstat(da.get(), &sa) == 0 && ::fstat(db.get(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void flush_folder(const fs::path& folder) {
    UniqueFd fd;
    try {
        fd.reset(root_open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    } catch (const RuntimeError&) {
        return; // no longer the held folder: nothing of it to flush
    }
    if (fd) ::fsync(fd.get()); // EINVAL: the file system keeps no flush of a folder
}

int (*Whole_File_Write_Hook)(const fs::path& file) = nullptr;
int (*New_File_Mode_Hook)() = nullptr;

int give_new_file_mode(int fd, mode_t mode) {
    int err = New_File_Mode_Hook ? New_File_Mode_Hook() : 0;
    // Only the permission bits: never a set-user-ID, set-group-ID or sticky bit of the file copied
    // or replaced (a file the user's program makes would run as the user).
    if (!err && ::fchmod(fd, mode & 0777) != 0) err = errno;
    // A file system that stores no mode (a FAT disk through FUSE) keeps the one it gives; the file
    // was made 0600, so it is never left more open than asked.
    if (err == ENOSYS || err == EOPNOTSUPP || err == EPERM) return 0;
    return err;
}

fs::path file_to_write(const fs::path& p, WriteUse use) {
    // An update in place writes a file of the model as a whole-file write does.
    if (use == WriteUse::Update) refuse_settled_elsewhere(p);
    fs::path file = p;
    struct stat st {};
    const bool there = root_lstat(p, st) == 0;
    if (there && S_ISLNK(st.st_mode)) {
        auto inside = link_destination(p);
        if (!inside) {
            // Nothing the link leads to is read into the file that takes its place.
            if (use == WriteUse::Update) throw Refusal(75, link_out_text(p));
            if (use != WriteUse::Replace) replace_with_file(p, -1, new_file_mode());
            return p;
        }
        file = std::move(*inside);
        if (use != WriteUse::Replace) make_private(file, use != WriteUse::Rewrite);
        return file;
    }
    if (there && use != WriteUse::Replace) make_private(file, use != WriteUse::Rewrite, &st);
    return file;
}

namespace {

// The file a whole-file write of `p` replaces (file_to_write), once no mark refuses it
// (refuse_settled_elsewhere).
fs::path replaced_file(const fs::path& p) {
    refuse_settled_elsewhere(p);
    return file_to_write(p, WriteUse::Replace);
}

// `source`: the mode of the file `bytes` are a copy of, if any.
// `fixed`: the permission bits the file takes, whatever it had and whatever the umask.
void replace_whole(const fs::path& p, std::string_view bytes, bool flushed,
                   std::optional<mode_t> source = std::nullopt, std::optional<mode_t> fixed = std::nullopt) {
    // Every failure is error 75 naming the file, as a failed write of the file itself was (61 for a
    // full disk or quota).
    if (p.filename().empty()) raise_naming(75, p);
    const fs::path file = replaced_file(p);
    if (!folder_there(folder_of(file))) raise_naming(75, file);
    auto mode = replacement_mode(file, source);
    if (!mode) raise_naming(75, file);
    if (fixed) mode = *fixed;
    fs::path tmp;
    const int fd = create_temp_beside(file, tmp);
    if (fd < 0) raise_naming(75, file);

    int err = Whole_File_Write_Hook ? Whole_File_Write_Hook(file) : 0;
    if (err)
        ::close(fd);
    else
        err = write_and_close(fd, bytes, *mode, flushed);
    if (!err && root_rename(tmp, file) != 0) err = errno;
    if (err) {
        root_unlink(tmp);
        // A failed write names the file; a full disk or quota says so.
        raise_naming(err == ENOSPC || err == EDQUOT ? 61 : 75, file);
    }
    if (flushed) flush_folder(folder_of(file));
}

} // namespace

void atomic_write(const fs::path& p, std::string_view bytes) {
    replace_whole(p, bytes, true);
}

void write_scratch_file(const fs::path& p, std::string_view bytes) {
    replace_whole(p, bytes, false);
}

void write_copy(const fs::path& p, std::string_view bytes, mode_t source_mode) {
    replace_whole(p, bytes, true, source_mode);
}

void write_record_file(const fs::path& p, std::string_view bytes) {
    replace_whole(p, bytes, true, std::nullopt, 0644);
}

void write_replacement(const fs::path& temp, const fs::path& target, std::string_view bytes) {
    // A full disk or quota says so (61); every other failure is 75.
    const auto raise_for = [](int err) { raise(err == ENOSPC || err == EDQUOT ? 61 : 75); };
    refuse_settled_elsewhere(target);
    const auto mode = replacement_mode(target);
    if (!mode) raise(75);
    const int fd = root_open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) raise_for(errno);
    int err = Whole_File_Write_Hook ? Whole_File_Write_Hook(target) : 0;
    if (err)
        ::close(fd);
    else
        err = write_and_close(fd, bytes, *mode);
    if (err != 0) {
        root_unlink(temp);
        raise_for(err);
    }
}

int finish_replacement(int fd, const fs::path& target) {
    const auto mode = replacement_mode(target);
    if (!mode) return EACCES;
    if (const int e = give_new_file_mode(fd, *mode)) return e;
    if (::fsync(fd) != 0) return errno;
    return 0;
}

int replace_check(const fs::path& p) {
    if (p.filename().empty()) return 75;
    const fs::path file = file_to_write(p, WriteUse::Replace);
    const fs::path dir = folder_of(file);
    if (!folder_there(dir)) return 76;
    struct stat st {};
    if (root_lstat(file, st) == 0 && !S_ISLNK(st.st_mode)) {
        if (!S_ISREG(st.st_mode)) return 75;
        if (root_access(file, W_OK) != 0) return 70;
    }
    // The replacement is made in the folder.
    const UniqueFd folder(root_open_folder(dir));
    if (!folder || ::faccessat(folder.get(), ".", W_OK | X_OK, 0) != 0) return 70;
    return 0;
}

ReplacingFile::ReplacingFile(const fs::path& p) : target_(replaced_file(p)) {
    if (const int e = replace_check(target_)) raise_naming(e, target_);
    const auto mode = replacement_mode(target_);
    if (!mode) raise_naming(75, target_);
    mode_ = *mode;
    fd_ = create_temp_beside(target_, temp_);
    if (fd_ < 0) {
        temp_.clear();
        raise_naming(75, target_);
    }
    buffer_.reserve(kBuffer);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) root_unlink(temp_);
}

void ReplacingFile::flush() {
    write_out(buffer_);
    buffer_.clear();
}

void ReplacingFile::write_out(std::string_view bytes) {
    if (failure_ == 0 && !write_all(fd_, bytes)) failure_ = (errno == ENOSPC || errno == EDQUOT) ? 61 : 57;
}

void ReplacingFile::commit() {
    if (fd_ < 0) raise(52);
    flush();
    int err = failure_;
    if (!err) {
        int e = give_new_file_mode(fd_, mode_);
        if (!e && ::fsync(fd_) != 0) e = errno;
        if (e) err = (e == ENOSPC || e == EDQUOT) ? 61 : 57;
    }
    if (::close(fd_) != 0 && !err) err = (errno == ENOSPC || errno == EDQUOT) ? 61 : 57;
    fd_ = -1;
    if (!err && root_rename(temp_, target_) != 0) err = 75;
    if (err) raise_naming(err, target_); // the destructor removes the temporary file
    temp_.clear();
    flush_folder(folder_of(target_));
}

void append_to_file(const fs::path& p, std::string_view bytes) {
    // A link made after the check is not followed either.
    const fs::path file = file_to_write(p, WriteUse::Append);
    int fd = open_regular(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) raise_append_error(errno);
    int err = 0;
    if (!write_all(fd, bytes)) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (err) raise_append_error(err);
}

} // namespace qx
