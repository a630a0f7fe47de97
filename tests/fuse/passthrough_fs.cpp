// A small FUSE file system for the tests: it shows a folder of the machine at its mount point, as
// sshfs and most FUSE shares do, without use_ino, so the inode number of a folder is made up when
// the kernel loads it and changes once the kernel forgets it (after dropping the caches).
//
//     qx_passthrough_fs SOURCE MOUNTPOINT [-f] [--fold-case] [--no-link] [--all-modes]
//                       [--whole-seconds | --fat-times] [--ignore-mtime] [--chmod-enosys]
//                       [--full-for SUFFIX] [FUSE options...]
//
// The other options give it the traits of the drivers of USB sticks (exfat-fuse, fusefat):
//
//   --fold-case     names are found without regard to case, as a FAT disk does (each spelling its
//                   own node, and so its own made-up inode number).
//   --no-link       every hard link is refused (EPERM), as FAT does.
//   --all-modes     every regular file and folder is shown with the permission bits 0777, and a
//                   change of them is taken (0) without being made, as exfat-fuse does.
//   --whole-seconds the modification, access and change times are shown in whole seconds (the
//                   nanoseconds cut off), as exfat-fuse shows them, and a time set is kept so cut.
//   --fat-times     the same in the 2-second steps of FAT: the seconds rounded down to an even
//                   number. It wins over --whole-seconds.
//   --ignore-mtime  a change of times that names the modification time (touch -m, or both times as
//                   a copy that keeps the times sets them) is taken (0) and changes nothing, as
//                   exfat-fuse and fusefat do with the former; a copy then carries the time of its
//                   writing. A change of the access time alone is made.
//   --chmod-enosys  chmod and fchmod fail with ENOSYS and change nothing, as on fusefat. It wins
//                   over --all-modes.
//   --full-for SUFFIX  a new name that ends in SUFFIX (a file made, a link, a rename to it, a
//                   folder) is refused with ENOSPC, as a full disk refuses a new entry, while every
//                   other name is made: one kind of name fails alone.
//
// The times a write or a change gives the source's file are the source's own, with nanoseconds;
// the mount shows them cut as above, whether the kernel asks by name or by open file (fstat).

#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
bool fold_case = false;    // names are found without regard to case, as on a FAT disk
bool no_link = false;      // hard links are refused, as on a FAT disk
bool all_modes = false;    // permission bits are shown 0777 and never changed, as on exFAT
int time_step = 0;         // seconds a time is cut to (1 as on exFAT, 2 as on FAT); 0 keeps it whole
bool ignore_mtime = false; // a change of times naming the modification time is taken and dropped
bool chmod_enosys = false; // chmod fails with ENOSYS, as on fusefat
std::string full_for;      // new names ending so are refused (ENOSPC); none where empty

// Whether the new name `path` is refused (--full-for).
bool refused_name(const char* path) {
    const std::size_t n = std::strlen(path);
    return !full_for.empty() && n >= full_for.size() &&
           std::strcmp(path + n - full_for.size(), full_for.c_str()) == 0;
}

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

// `t` cut down to a multiple of time_step seconds (times before 1970 too), without nanoseconds.
timespec cut(timespec t) {
    if (time_step == 0) return t;
    t.tv_sec -= (t.tv_sec % time_step + time_step) % time_step;
    t.tv_nsec = 0;
    return t;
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
    st->st_atim = cut(st->st_atim);
    st->st_mtim = cut(st->st_mtim);
    st->st_ctim = cut(st->st_ctim);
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
    if (refused_name(path)) return -ENOSPC;
    const int rc =
        S_ISFIFO(mode) ? ::mkfifo(real(path).c_str(), mode) : ::mknod(real(path).c_str(), mode, rdev);
    return rc == 0 ? 0 : fail();
}

int fs_mkdir(const char* path, mode_t mode) {
    if (refused_name(path)) return -ENOSPC;
    return ::mkdir(real(path).c_str(), mode) == 0 ? 0 : fail();
}

int fs_unlink(const char* path) {
    return ::unlink(real(path).c_str()) == 0 ? 0 : fail();
}

int fs_rmdir(const char* path) {
    return ::rmdir(real(path).c_str()) == 0 ? 0 : fail();
}

int fs_symlink(const char* to, const char* path) {
    if (refused_name(path)) return -ENOSPC;
    return ::symlink(to, real(path).c_str()) == 0 ? 0 : fail();
}

int fs_rename(const char* from, const char* to, unsigned int flags) {
    if (flags) return -EINVAL;
    if (refused_name(to)) return -ENOSPC;
    return ::rename(real(from).c_str(), real(to).c_str()) == 0 ? 0 : fail();
}

int fs_link(const char* from, const char* to) {
    if (no_link) return -EPERM;
    if (refused_name(to)) return -ENOSPC;
    return ::link(real(from).c_str(), real(to).c_str()) == 0 ? 0 : fail();
}

int fs_chmod(const char* path, mode_t mode, fuse_file_info* fi) {
    if (chmod_enosys) return -ENOSYS;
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

// tv[0] is the access time, tv[1] the modification time; either may be UTIME_OMIT (left as it is) or
// UTIME_NOW. The kernel asks for the modification time alone with touch -m, and after a truncate by
// name (which has changed it already).
int fs_utimens(const char* path, const timespec tv[2], fuse_file_info* fi) {
    if (ignore_mtime && tv[1].tv_nsec != UTIME_OMIT) return 0;
    timespec times[2] = {tv[0], tv[1]};
    if (time_step != 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        for (timespec& t : times)
            if (t.tv_nsec == UTIME_NOW)
                t = cut(now);
            else if (t.tv_nsec != UTIME_OMIT)
                t = cut(t);
    }
    const int rc = fi ? ::futimens(static_cast<int>(fi->fh), times)
                      : ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW);
    return rc == 0 ? 0 : fail();
}

int fs_create(const char* path, mode_t mode, fuse_file_info* fi) {
    if (refused_name(path)) return -ENOSPC;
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
        else if (std::strcmp(argv[i], "--whole-seconds") == 0)
            time_step = time_step == 0 ? 1 : time_step;
        else if (std::strcmp(argv[i], "--fat-times") == 0)
            time_step = 2;
        else if (std::strcmp(argv[i], "--ignore-mtime") == 0)
            ignore_mtime = true;
        else if (std::strcmp(argv[i], "--chmod-enosys") == 0)
            chmod_enosys = true;
        else if (std::strcmp(argv[i], "--full-for") == 0 && i + 1 < argc)
            full_for = argv[++i];
        else
            args.push_back(argv[i]);
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
