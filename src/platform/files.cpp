#include "platform/files.h"

#include "platform/runtime_error.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx {

bool file_exists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::optional<fs::path> find_nocase(const fs::path& p) {
    if (p.empty()) return std::nullopt;
    if (file_exists(p)) return p;
    fs::path dir = p.parent_path();
    if (dir.empty()) dir = ".";
    const std::string want = p.filename().string();
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return std::nullopt;
    std::vector<fs::path> hits;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        if (equal_nocase(it->path().filename().string(), want) && file_exists(it->path()))
            hits.push_back(p.parent_path() / it->path().filename());
    }
    if (hits.empty()) return std::nullopt;
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

fs::path resolve_nocase(const fs::path& p) {
    if (auto f = find_nocase(p)) return *f;
    return p;
}

std::optional<std::string> try_read_whole_file(const fs::path& p) {
    auto f = find_nocase(p);
    if (!f) return std::nullopt;
    int fd = ::open(f->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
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
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            raise(error_number_for(std::error_code(e, std::generic_category()), 57));
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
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

} // namespace

ReplacingFile::ReplacingFile(fs::path target) : target_(std::move(target)) {
    // Every failure is error 75, as a failed write of the file itself was.
    if (target_.filename().empty()) raise(75);
    fs::path dir = target_.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) raise(75);

    // Permission bits: those of the file being replaced, else the usual bits less the umask.
    // A file we may not write is not replaced behind its back.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || ::access(target_.c_str(), W_OK) != 0) raise(75);
        mode_ = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    }

    std::random_device rd;
    for (int i = 0; i < 50 && fd_ < 0; ++i) {
        temp_ = dir / ("." + target_.filename().string() + ".qx" + std::to_string(rd() % 1000000));
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) raise(75);
}

ReplacingFile::~ReplacingFile() {
    discard();
}

void ReplacingFile::discard() noexcept {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.c_str());
    fd_ = -1;
}

void ReplacingFile::write(std::string_view bytes) {
    if (fd_ < 0) raise(75);
    if (!write_all(fd_, bytes)) {
        discard();
        raise(75);
    }
}

void ReplacingFile::commit() {
    if (fd_ < 0) raise(75);
    int err = 0;
    if (::fchmod(fd_, mode_) != 0) err = errno;
    if (!err && ::fsync(fd_) != 0) err = errno;
    if (::close(fd_) != 0 && !err) err = errno;
    fd_ = -1;
    if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp_.c_str());
        raise(75);
    }
}

void atomic_write(const fs::path& p, std::string_view bytes) {
    ReplacingFile file(p);
    file.write(bytes);
    file.commit();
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
