// A small FUSE file system for the tests: it shows a folder of the machine at its mount point, as
// sshfs and most FUSE shares do, without use_ino, so the inode number of a folder is made up when
// the kernel loads it and changes once the kernel forgets it (after dropping the caches).
//
//     qx_passthrough_fs SOURCE MOUNTPOINT [-f] [--fold-case] [--no-link] [--all-modes]
//                       [FUSE options...]
//
// With --fold-case it finds names without regard to case, as a FAT disk does (each spelling its
// own node, and so its own made-up inode number). With --no-link it refuses every hard link
// (EPERM), as FAT does. With --all-modes it shows every regular file and folder with the permission
// bits 0777 and takes a change of them without making it, as exfat-fuse does.

#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

std::string source;
bool fold_case = false; // names are found without regard to case, as on a FAT disk
bool no_link = false;   // hard links are refused, as on a FAT disk
bool all_modes = false; // permission bits are shown 0777 and never changed, as on exFAT

// The source's name for `path`: with fold_case, each part that is not there as spelled takes the
// spelling of the one entry of its folder equal to it without regard to case, if any.
std::string real(const char* path) {
    if (!fold_case) return source + path;
    std::string at = source;
    std::string rest = path;
    std::size_t from = 0;
    while (from < rest.size()) {
        const std::size_t slash = rest.find('/', from + 1);
        std::string part =
            rest.substr(from + 1, slash == std::string::npos ? std::string::npos : slash - from - 1);
        from = slash == std::string::npos ? rest.size() : slash;
        if (part.empty()) continue;
        struct stat st {};
        if (::lstat((at + "/" + part).c_str(), &st) != 0)
            if (DIR* dir = ::opendir(at.c_str())) {
                while (const dirent* e = ::readdir(dir))
                    if (::strcasecmp(e->d_name, part.c_str()) == 0) {
                        part = e->d_name;
                        break;
                    }
                ::closedir(dir);
            }
        at += "/" + part;
    }
    return at;
}

int fail() {
    return -errno;
}

void* fs_init(fuse_conn_info*, fuse_config* cfg) {
    cfg->use_ino = 0;       // numbers made up by the library, forgotten with the kernel's node
    cfg->entry_timeout = 0; // every lookup goes to us
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    return nullptr;
}

int fs_getattr(const char* path, struct stat* st, fuse_file_info* fi) {
    const int rc = fi ? ::fstat(static_cast<int>(fi->fh), st) : ::lstat(real(path).c_str(), st);
    if (rc != 0) return fail();
    if (all_modes && (S_ISREG(st->st_mode) || S_ISDIR(st->st_mode)))
        st->st_mode = (st->st_mode & S_IFMT) | 0777;
    return 0;
}

int fs_readlink(const char* path, char* buf, size_t size) {
    const ssize_t n = ::readlink(real(path).c_str(), buf, size - 1);
    if (n < 0) return fail();
    buf[n] = '\0';
    return 0;
}

int fs_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    DIR* dir = ::opendir(real(path).c_str());
    if (!dir) return fail();
    while (const dirent* e = ::readdir(dir)) {
        struct stat st {};
        st.st_mode = static_cast<mode_t>(e->d_type) << 12;
        if (fill(buf, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0))) break;
    }
    ::closedir(dir);
    return 0;
}

int fs_mknod(const char* path, mode_t mode, dev_t rdev) {
    const int rc =
        S_ISFIFO(mode) ? ::mkfifo(real(path).c_str(), mode) : ::mknod(real(path).c_str(), mode, rdev);
    return rc == 0 ? 0 : fail();
}

int fs_mkdir(const char* path, mode_t mode) {
    return ::mkdir(real(path).c_str(), mode) == 0 ? 0 : fail();
}

int fs_unlink(const char* path) {
    return ::unlink(real(path).c_str()) == 0 ? 0 : fail();
}

int fs_rmdir(const char* path) {
    return ::rmdir(real(path).c_str()) == 0 ? 0 : fail();
}

int fs_symlink(const char* to, const char* path) {
    return ::symlink(to, real(path).c_str()) == 0 ? 0 : fail();
}

int fs_rename(const char* from, const char* to, unsigned int flags) {
    if (flags) return -EINVAL;
    return ::rename(real(from).c_str(), real(to).c_str()) == 0 ? 0 : fail();
}

int fs_link(const char* from, const char* to) {
    if (no_link) return -EPERM;
    return ::link(real(from).c_str(), real(to).c_str()) == 0 ? 0 : fail();
}

int fs_chmod(const char* path, mode_t mode, fuse_file_info* fi) {
    if (all_modes) return 0;
    const int rc = fi ? ::fchmod(static_cast<int>(fi->fh), mode) : ::chmod(real(path).c_str(), mode);
    return rc == 0 ? 0 : fail();
}

int fs_chown(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
    return ::lchown(real(path).c_str(), uid, gid) == 0 ? 0 : fail();
}

int fs_truncate(const char* path, off_t size, fuse_file_info* fi) {
    const int rc = fi ? ::ftruncate(static_cast<int>(fi->fh), size) : ::truncate(real(path).c_str(), size);
    return rc == 0 ? 0 : fail();
}

int fs_utimens(const char* path, const timespec tv[2], fuse_file_info* fi) {
    const int rc = fi ? ::futimens(static_cast<int>(fi->fh), tv)
                      : ::utimensat(AT_FDCWD, real(path).c_str(), tv, AT_SYMLINK_NOFOLLOW);
    return rc == 0 ? 0 : fail();
}

int fs_create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = ::open(real(path).c_str(), fi->flags, mode);
    if (fd < 0) return fail();
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int fs_open(const char* path, fuse_file_info* fi) {
    const int fd = ::open(real(path).c_str(), fi->flags);
    if (fd < 0) return fail();
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int fs_read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? fail() : static_cast<int>(n);
}

int fs_write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? fail() : static_cast<int>(n);
}

int fs_statfs(const char* path, struct statvfs* st) {
    return ::statvfs(real(path).c_str(), st) == 0 ? 0 : fail();
}

int fs_release(const char*, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int fs_fsync(const char*, int datasync, fuse_file_info* fi) {
    const int fd = static_cast<int>(fi->fh);
    return (datasync ? ::fdatasync(fd) : ::fsync(fd)) == 0 ? 0 : fail();
}

int fs_access(const char* path, int mask) {
    return ::access(real(path).c_str(), mask) == 0 ? 0 : fail();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOURCE MOUNTPOINT [FUSE options...]\n", argv[0]);
        return 2;
    }
    char* resolved = ::realpath(argv[1], nullptr);
    if (!resolved) {
        std::perror(argv[1]);
        return 2;
    }
    source = resolved;
    std::free(resolved);
    ::umask(0);

    fuse_operations ops{};
    ops.init = fs_init;
    ops.getattr = fs_getattr;
    ops.readlink = fs_readlink;
    ops.readdir = fs_readdir;
    ops.mknod = fs_mknod;
    ops.mkdir = fs_mkdir;
    ops.unlink = fs_unlink;
    ops.rmdir = fs_rmdir;
    ops.symlink = fs_symlink;
    ops.rename = fs_rename;
    ops.link = fs_link;
    ops.chmod = fs_chmod;
    ops.chown = fs_chown;
    ops.truncate = fs_truncate;
    ops.utimens = fs_utimens;
    ops.create = fs_create;
    ops.open = fs_open;
    ops.read = fs_read;
    ops.write = fs_write;
    ops.statfs = fs_statfs;
    ops.release = fs_release;
    ops.fsync = fs_fsync;
    ops.access = fs_access;

    std::vector<char*> args{argv[0]};
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--fold-case") == 0)
            fold_case = true;
        else if (std::strcmp(argv[i], "--no-link") == 0)
            no_link = true;
        else if (std::strcmp(argv[i], "--all-modes") == 0)
            all_modes = true;
        else
            args.push_back(argv[i]);
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
