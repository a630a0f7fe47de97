#include "platform/files.h"

#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx {

bool file_exists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

namespace {

// Reads the open file to its end onto `out` and closes it; the errno of a failed read, else 0.
// The bytes go straight into the string, which is sized once from the file's size (a byte more,
// so that the end is seen without another round) and grows only for a file that grows meanwhile.
int read_to_end(int fd, std::string& out) {
    constexpr std::size_t kChunk = 65536;
    constexpr std::size_t kFirstRoomMax = std::size_t{1} << 30; // a larger file grows as it is read
    std::size_t room = kChunk;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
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
    auto f = find_nocase(p);
    if (!f) return std::nullopt;
    int fd = ::open(f->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    if (read_to_end(fd, out) != 0) return std::nullopt;
    return out;
}

int missing_file_error(const fs::path& p) {
    fs::path dir = p.parent_path();
    if (dir.empty()) return 53;
    std::error_code ec;
    return fs::is_directory(dir, ec) ? 53 : 76;
}

std::string read_whole_file(const fs::path& p) {
    auto f = find_nocase(p);
    if (!f) raise(missing_file_error(p));
    int fd = ::open(f->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raise(error_number_for(std::error_code(errno, std::generic_category()), 75));
    std::string out;
    if (const int e = read_to_end(fd, out))
        raise(error_number_for(std::error_code(e, std::generic_category()), 57));
    return out;
}

namespace {

bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void raise_append_error(int err) {
    if (err == ENOENT || err == ENOTDIR) raise(76);
    if (err == ENOSPC || err == EDQUOT) raise(61);
    raise(75);
}

// The file `p` leads to through its links; nothing for links in a circle or unreadable.
std::optional<fs::path> follow_links(const fs::path& p) {
    fs::path at = p;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) return std::nullopt;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return std::nullopt;
}

// The error `number` of a write of `p` that leads to `file`: a write through a link names the
// linked file, whose folder the failure concerns.
[[noreturn]] void raise_for_file(int number, const fs::path& p, const fs::path& file) {
    if (file == p) raise(number);
    raise(number, std::string(error_text(number)) + ": " + file.string());
}

// The permission bits a replacement of `p` gets: those of the file it replaces, else the usual
// bits less the umask. Nothing for a name that is not a regular file and for a file we may not
// write, which is not replaced behind its back.
std::optional<mode_t> replacement_mode(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(p.c_str(), W_OK) != 0) return std::nullopt;
        return st.st_mode & 07777;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

fs::path folder_of(const fs::path& p) {
    fs::path dir = p.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// A new temporary file beside `p`, open for writing; -1 when none can be made.
int create_temp_beside(const fs::path& p, fs::path& tmp) {
    int fd = -1;
    for (int i = 0; i < 50 && fd < 0; ++i) {
        tmp = work_path(p, WorkKind::Temporary, new_work_id());
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// Writes the whole of `bytes` to the open file, gives it `mode`, flushes it to the disk and closes
// it; the errno of the first failure, else 0.
int write_and_close(int fd, std::string_view bytes, mode_t mode) {
    int err = 0;
    if (!write_all(fd, bytes)) err = errno;
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    return err;
}

} // namespace

fs::path link_destination(const fs::path& p) {
    if (auto f = follow_links(p)) return *f;
    raise(75, std::string(error_text(75)) + ": " + p.string());
}

void atomic_write(const fs::path& p, std::string_view bytes) {
    // Every failure is error 75, as a failed write of the file itself was.
    if (p.filename().empty()) raise(75);
    const fs::path file = link_destination(p);
    std::error_code ec;
    if (!fs::is_directory(folder_of(file), ec)) raise_for_file(75, p, file);
    const auto mode = replacement_mode(file);
    if (!mode) raise_for_file(75, p, file);
    fs::path tmp;
    const int fd = create_temp_beside(file, tmp);
    if (fd < 0) raise_for_file(75, p, file);

    int err = write_and_close(fd, bytes, *mode);
    if (!err && ::rename(tmp.c_str(), file.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        raise_for_file(75, p, file);
    }
}

void write_replacement(const fs::path& temp, const fs::path& target, std::string_view bytes) {
    const auto mode = replacement_mode(target);
    if (!mode) raise(75);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) raise(75);
    if (write_and_close(fd, bytes, *mode) != 0) {
        ::unlink(temp.c_str());
        raise(75);
    }
}

int replace_check(const fs::path& link) {
    if (link.filename().empty()) return 75;
    const auto p = follow_links(link);
    if (!p) return 75;
    const fs::path dir = folder_of(*p);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return 76;
    struct stat st {};
    if (::stat(p->c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return 75;
        if (::access(p->c_str(), W_OK) != 0) return 70;
    }
    // The replacement is made in the folder.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return 70;
    return 0;
}

ReplacingFile::ReplacingFile(const fs::path& p) : target_(link_destination(p)) {
    if (const int e = replace_check(target_)) raise_for_file(e, p, target_);
    const auto mode = replacement_mode(target_);
    if (!mode) raise_for_file(75, p, target_);
    mode_ = *mode;
    fd_ = create_temp_beside(target_, temp_);
    if (fd_ < 0) {
        temp_.clear();
        raise_for_file(75, p, target_);
    }
    buffer_.reserve(kBuffer);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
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
    if (!err && (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0))
        err = (errno == ENOSPC || errno == EDQUOT) ? 61 : 57;
    if (::close(fd_) != 0 && !err) err = (errno == ENOSPC || errno == EDQUOT) ? 61 : 57;
    fd_ = -1;
    if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = 75;
    if (err) raise(err); // the destructor removes the temporary file
    temp_.clear();
}

void append_to_file(const fs::path& p, std::string_view bytes) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) raise_append_error(errno);
    int err = 0;
    if (!write_all(fd, bytes)) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (err) raise_append_error(err);
}

} // namespace qx
