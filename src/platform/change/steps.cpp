#include "platform/change/steps.h"

#include "platform/change/fingerprint.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace qx {

namespace fs = std::filesystem;

int (*Replace_Step_Hook)(ChangeStep step) = nullptr;
int (*Replace_Step_Made_Hook)(ChangeStep step) = nullptr;

int announce_step(ChangeStep step) {
    return Replace_Step_Hook ? Replace_Step_Hook(step) : 0;
}

namespace {

// The failure a made step answers in a test, else 0.
int made(ChangeStep step) {
    return Replace_Step_Made_Hook ? Replace_Step_Made_Hook(step) : 0;
}

void set_error(std::error_code& ec, int e) {
    if (e)
        ec = std::error_code(e, std::generic_category());
    else
        ec.clear();
}

// change_rename_new's rename once its step is announced: 0, or the errno.
int rename_new(const fs::path& from, const fs::path& to) {
    if (Rename_Noreplace_Refused)
        errno = EINVAL;
    else if (root_rename_noreplace(from, to) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // No such rename here: a second link takes the name only where it is free, then the old name
    // goes (a stop between the two leaves the file under both names).
    int e = announce_step(ChangeStep::Link);
    if (e == 0 && root_link(from, to) != 0) e = errno;
    if (e == 0) {
        e = announce_step(ChangeStep::Remove);
        if (e == 0 && root_unlink(from) != 0) e = errno;
        if (e != 0) root_unlink(to); // its new name goes again
        return e;
    }
    if (!links_refused(e)) return e;
    // Neither (FAT, some FUSE and network mounts): the name is looked at just before the rename.
    struct stat st {};
    try {
        if (root_lstat(to, st) == 0) return EEXIST;
    } catch (const Refusal&) {
        return EXDEV; // the folder is no longer the one held: a failed step, never a way out of it
    }
    if (errno != ENOENT) return errno;
    return root_rename(from, to) == 0 ? 0 : errno;
}

// Copies the regular file `from` to the new name `to` under a temporary name first:
// 0, or the errno. The temporary is a name of this call's own, never one a change may have left
// (a temporary of a change cut short may hold its new version): a fresh id of this process, whose
// leftover after a stop the next opening sweeps as any temporary of a program that no longer runs.
int copy_second_name(const fs::path& from, const fs::path& to, const std::optional<std::uint64_t>& print) {
    const UniqueFd source(root_open(from, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!source) return errno;
    struct stat st {};
    if (::fstat(source.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    const fs::path temp = work_path(to, WorkKind::Temporary, new_work_id());
    int e = 0;
    {
        const UniqueFd copy(
            root_open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
        if (!copy) return errno;
        Fingerprinter bytes;
        std::uint64_t written = 0;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        bool halfway = false;
        const auto half_written = [&] {
            if (halfway || written * 2 < size) return 0;
            halfway = true;
            return announce_step(ChangeStep::CopyHalf);
        };
        e = copy_file_bytes(source.get(), copy.get(), [&](std::string_view piece) {
            bytes.add(piece);
            written += piece.size();
            return half_written();
        });
        if (e == 0) e = half_written();
        // The copy holds what was read, and what was read is the file recorded.
        if (e == 0 && (written != size || (print && bytes.value() != *print))) e = EIO;
        if (e == 0) e = give_new_file_mode(copy.get(), st.st_mode & 0777);
        // Its times where the disk takes them; where it shows them otherwise, its print tells it.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (e == 0) (void)::futimens(copy.get(), times);
        if (e == 0 && ::fsync(copy.get()) != 0) e = errno;
    }
    if (e == 0) {
        e = announce_step(ChangeStep::Rename);
        if (e == 0) e = rename_new(temp, to);
    }
    if (e != 0) root_unlink(temp);
    return e;
}

} // namespace

bool links_refused(int e) {
    return e == EPERM || e == EOPNOTSUPP || e == ENOSYS || e == EMLINK;
}

void change_rename(const fs::path& from, const fs::path& to, std::error_code& ec) {
    int e = announce_step(ChangeStep::Rename);
    if (e == 0) e = root_rename(from, to) != 0 ? errno : made(ChangeStep::Rename);
    set_error(ec, e);
}

void change_rename_new(const fs::path& from, const fs::path& to, std::error_code& ec) {
    int e = announce_step(ChangeStep::Rename);
    if (e == 0) e = rename_new(from, to);
    if (e == 0) e = made(ChangeStep::Rename);
    set_error(ec, e);
}

void change_unlink(const fs::path& p, std::error_code& ec) {
    int e = announce_step(ChangeStep::Remove);
    if (e == 0) e = root_unlink(p) != 0 ? errno : made(ChangeStep::Remove);
    set_error(ec, e);
}

bool make_second_name(const fs::path& from, const fs::path& to, const std::optional<std::uint64_t>& print,
                      std::error_code& ec) {
    int e = announce_step(ChangeStep::Link);
    if (e == 0 && root_link(from, to) == 0) {
        set_error(ec, made(ChangeStep::Link));
        return true;
    }
    if (e == 0) e = errno;
    // A file system that takes no hard links: the file is copied (its link refused just now is not
    // tried again) and keeps its own name meanwhile.
    if (links_refused(e)) {
        e = announce_step(ChangeStep::Copy);
        if (e == 0) e = copy_second_name(from, to, print);
        if (e == 0) e = made(ChangeStep::Copy);
    }
    set_error(ec, e);
    return false;
}

void change_remove(const fs::path& p) {
    if (announce_step(ChangeStep::Remove)) return;
    root_remove_all(p);
}

} // namespace qx
