#include "platform/change/backup_put_back.h"

#include "platform/change/analysis.h"
#include "platform/change/fingerprint.h"
#include "platform/change/may_go.h"
#include "platform/change/seen.h"
#include "platform/change/steps.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace qx {

namespace fs = std::filesystem;

namespace {

// Whether `backup` is still the file seen as `id`; raises 53 naming `file` when it is gone, and 75
// naming the backup when the look fails.
bool still_found(const fs::path& backup, const FileId& id, const fs::path& file) {
    const FileLook look = file_look(backup);
    if (look.failed) raise(75, std::string(error_text(75)) + ": " + backup.string());
    if (look.none()) raise(53, file.string() + " cannot be put back as it was: its backup is missing.");
    return still_seen(seen_of(look), seen_of(id), numbers_kept_in(backup));
}

// The present file of a put-back at its kept name: the file a write of it changes (`target`), the
// name it took, and whether that is a second link of it (else it moved there).
struct Made_Kept {
    fs::path target, kept;
    bool linked = false;
};

// Gives the file a write of `file` changes a free name "<file>.kept" beside it, replacing nothing:
// a second link where the disk takes links, else the file moved there. Raises naming both when it
// cannot.
Made_Kept keep_present(const fs::path& file) {
    Made_Kept k;
    k.target = file_to_write(file, WriteUse::Replace);
    k.kept = free_name_beside(k.target, {});
    const auto fail = [&](int e) {
        const int number = error_number_for(std::error_code(e, std::generic_category()), 75);
        raise(number, file.string() + " cannot be kept as " + k.kept.string() + ": " + error_text(number));
    };
    if (root_link(k.target, k.kept) == 0) {
        k.linked = true;
    } else {
        const int e = errno;
        if (!links_refused(e)) fail(e);
        std::error_code ec;
        change_rename_new(k.target, k.kept, ec);
        if (ec) fail(ec.value());
    }
    // The kept name lasts before the file it keeps is written over.
    flush_folder(folder_of(k.kept));
    return k;
}

// Takes the kept name back after a failed write: the second link goes where it still is the file
// in place, the moved file takes its name again where that is still free. Whether it went.
bool take_back(const Made_Kept& k) {
    try {
        if (k.linked) {
            struct stat kept {
            }, target{};
            if (root_lstat(k.kept, kept) != 0 || root_lstat(k.target, target) != 0 ||
                kept.st_dev != target.st_dev || kept.st_ino != target.st_ino)
                return false;
            if (root_unlink(k.kept) != 0) return false;
        } else {
            std::error_code ec;
            change_rename_new(k.kept, k.target, ec);
            if (ec) return false;
        }
        flush_folder(folder_of(k.kept));
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

} // namespace

bool put_back_from_backup(const fs::path& file, const fs::path& backup, const FileId& id,
                          const std::optional<std::uint64_t>& print, std::optional<KeptPresent>* kept) {
    if (kept) kept->reset();
    const auto not_put_back = [&](const RuntimeError& e) {
        raise(e.number(), file.string() + " cannot be put back as it was (" + e.text() +
                              "); its earlier values stay in " + backup.string() + "." +
                              (kept && *kept ? " Its present values are in " + (*kept)->kept.string() + "."
                                             : std::string()));
    };
    // The backup is read once: what is compared is what is put back, and it is the file found only
    // when it was that file before and after the read (and, where looks cannot tell, what was read
    // has the bytes seen).
    if (!still_found(backup, id, file)) return false;
    std::string earlier;
    mode_t mode = 0;
    try {
        earlier = read_copy_source(backup, &mode);
    } catch (const RuntimeError& e) {
        not_put_back(e);
    }
    if (print && fingerprint_of(earlier) != *print) return false;
    if (!still_found(backup, id, file)) return false;
    std::optional<Made_Kept> made;
    try {
        const auto now = read_file_if_there(file);
        if (!now || *now != earlier) {
            fs::path written = file;
            // Its bytes may be its only copy: another dataset of this model or of another model
            // vouches for nothing (a later save of it changes it), a name no save writes does.
            if (kept && now && !may_go(file, GoGround{keeping_names_in(folder_of(file)), false})) {
                made = keep_present(file);
                *kept = KeptPresent{file, made->kept};
                written = made->target;
                // A file that moved leaves its name free: the new one takes its permission bits.
                struct stat st {};
                if (!made->linked && root_lstat(made->kept, st) == 0) mode = st.st_mode;
            }
            write_copy(written, earlier, mode);
        }
    } catch (const RuntimeError& e) {
        if (made && take_back(*made)) kept->reset();
        not_put_back(e);
    }
    return remove_backup_seen(backup, id, print);
}

bool remove_backup_seen(const fs::path& backup, const FileId& id, const std::optional<std::uint64_t>& print) {
    const FileLook look = file_look(backup);
    if (look.failed) raise(75, std::string(error_text(75)) + ": " + backup.string());
    if (look.none()) return true;
    // Where looks cannot tell, its bytes do: another file of the same size and time stays.
    std::optional<std::uint64_t> now_print;
    if (print)
        if (const auto now = fingerprint_file(backup); now && now->size == look.id.size)
            now_print = now->print;
    if (!still_seen(seen_of(look, now_print), seen_of(id, print), numbers_kept_in(backup))) return false;
    if (root_remove(backup) != 0 && errno != ENOENT) {
        const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
        raise(number, backup.string() + " cannot be deleted: " + error_text(number));
    }
    return true;
}

} // namespace qx
