#include "core/arrays/dataset_backup.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/services/busy_pointer.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "platform/change/analysis.h"
#include "platform/change/fingerprint.h"
#include "platform/change/keep_visible.h"
#include "platform/change/may_go.h"
#include "platform/change/seen.h"
#include "platform/change/steps.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx::core {

std::filesystem::path T_File_Name(std::int16_t n) {
    return resolve_nocase(Companion_File(".T" + std::to_string(n)));
}

void Copy_T_Files(std::int16_t n, float fill_value) {
    BusyPointer busy(true);
    const auto file = dataset_file_required(n);
    if (is_data_number(n)) {
        std::int16_t created = 0;
        Write_Array(n, created, fill_value);
        dataset::copy_replace(dataset_file_required(n), T_File_Name(n));
        return;
    }
    const auto working = resolve_nocase(Companion_File(".{Z}"));
    if (!file_exists(file)) {
        Create_Zone_File(n);
        dataset::copy_replace(dataset_file_required(n), working);
    } else {
        dataset::copy_replace(file, working);
        Convert_Zone_File(file.string(), working.string());
    }
}

namespace {

// The backup of `file` when the model folder's path no longer leads to the folder the model was
// opened from (renamed meanwhile): the backup is looked for beneath the held folder, where it is
// named; "missing" only when it is not there either.
[[noreturn]] void raise_folder_moved(const std::filesystem::path& file, std::int16_t n) {
    const std::string wanted =
        std::filesystem::path(Companion_File(".T" + std::to_string(n))).filename().string();
    std::vector<std::string> names;
    for (std::string& name : held_root_names())
        if (equal_nocase(name, wanted)) names.push_back(std::move(name));
    if (const auto i = pick_case_match(wanted, names)) {
        std::filesystem::path folder = folder_of(file);
        raise(75, file.string() + " cannot be put back: " + folder.string() +
                      " is no longer the folder this model was opened from; its earlier values stay in " +
                      names[*i] + " in the folder as it was when the editor opened.");
    }
    raise(53, file.string() + " cannot be put back as it was: its backup is missing.");
}

} // namespace

namespace {

// Whether `backup` is still the file found as `id`; raises 53 naming `file` when it is gone, and 75
// naming the backup when the look fails.
bool still_found(const std::filesystem::path& backup, const FileId& id, const std::filesystem::path& file) {
    const FileLook look = file_look(backup);
    if (look.failed) raise(75, std::string(error_text(75)) + ": " + backup.string());
    if (look.none()) raise(53, file.string() + " cannot be put back as it was: its backup is missing.");
    return still_seen(seen_of(look), seen_of(id), numbers_kept_in(backup));
}

} // namespace

std::optional<std::uint64_t> Backup_Print(const std::filesystem::path& backup) {
    if (numbers_kept_in(backup)) return std::nullopt;
    const auto print = fingerprint_file(backup);
    if (!print) raise(75, std::string(error_text(75)) + ": " + backup.string());
    return print->print;
}

bool Remove_Found_Backup(const std::filesystem::path& backup, const FileId& id,
                         const std::optional<std::uint64_t>& print) {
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

namespace {

namespace fs = std::filesystem;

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

// Restore_T_File of a backup; with `kept` (a found backup), the present file is kept first unless
// may_go lets it be written over (Restore_Found_Backup).
bool restore(std::int16_t n, const fs::path& backup, const FileId& id,
             const std::optional<std::uint64_t>& print, std::optional<Kept_Present>* kept) {
    const auto file = dataset_file_required(n);
    try {
        check_root(file);
    } catch (const Refusal&) {
        raise_folder_moved(file, n);
    }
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
                *kept = Kept_Present{file, made->kept};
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
    return Remove_Found_Backup(backup, id, print);
}

} // namespace

bool Restore_T_File(std::int16_t n, const std::filesystem::path& backup, const FileId& id,
                    const std::optional<std::uint64_t>& print) {
    return restore(n, backup, id, print, nullptr);
}

bool Restore_Found_Backup(std::int16_t n, const std::filesystem::path& backup, const FileId& id,
                          const std::optional<std::uint64_t>& print, std::optional<Kept_Present>& kept) {
    kept.reset();
    return restore(n, backup, id, print, &kept);
}

Named_Backup Name_Found_Backup(const std::filesystem::path& backup, const FileId& id,
                               const std::optional<std::uint64_t>& print, const std::filesystem::path& file) {
    Named_Backup named;
    const FileLook look = file_look(backup);
    if (look.failed) raise(75, std::string(error_text(75)) + ": " + backup.string());
    if (look.none()) return named; // gone already
    named.found = looks_agree(look.id, id, numbers_kept_in(backup));
    // Where looks cannot tell, its bytes do: another file of the same size and time stays.
    if (named.found && print) {
        const auto now = fingerprint_file(backup);
        named.found = now && now->size == id.size && now->print == *print;
    }
    if (!named.found) return named;
    const auto fail = [&](int e, const std::string& what) {
        const int number = error_number_for(std::error_code(e, std::generic_category()), 75);
        raise(number, backup.string() + what + error_text(number));
    };
    // Its values in the dataset's file already: nothing of it is lost where it goes.
    if (may_go(backup, GoGround{{file}, false})) {
        if (root_remove(backup) != 0 && errno != ENOENT) fail(errno, " cannot be deleted: ");
        return named;
    }
    named.earlier = free_visible_name(file, ".earlier");
    std::error_code ec;
    change_rename_new(backup, named.earlier, ec);
    if (ec) fail(ec.value(), " cannot be named " + named.earlier.string() + ": ");
    flush_folder(folder_of(named.earlier));
    return named;
}

void Restore_T_File(std::int16_t n) {
    const auto file = dataset_file_required(n);
    try {
        check_root(file);
    } catch (const Refusal&) {
        raise_folder_moved(file, n);
    }
    const auto backup = find_nocase(T_File_Name(n));
    if (!backup) raise(53, file.string() + " cannot be put back as it was: its backup is missing.");
    const FileLook look = file_look(*backup);
    if (look.failed) raise(75, std::string(error_text(75)) + ": " + backup->string());
    if (look.none()) raise(53, file.string() + " cannot be put back as it was: its backup is missing.");
    if (!Restore_T_File(n, *backup, look.id, Backup_Print(*backup)))
        raise(75, file.string() + " cannot be put back as it was: " + backup->string() +
                      " changed while it was read; it is kept.");
}

} // namespace qx::core
