/*
 * Keeps the earlier content of a dataset's file in a ".T" backup named after the model, and puts
 * it back on request. Copy_T_Files makes the copies, with a separate working file for zone
 * datasets. Restoring goes by the FileId and, where there is one, the fingerprint of the backup,
 * so that a file changed since it was identified is not taken for it. Restore_T_File(n) finds and
 * identifies the backup itself; the other forms are given one found earlier. Name_Found_Backup
 * deals with a found backup by deleting it or giving it a visible name.
 */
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

// The dataset number is part of the extension: 5 gives ".T5", so each dataset has a backup of its
// own.
std::filesystem::path T_File_Name(std::int16_t n) {
    return resolve_nocase(Companion_File(".T" + std::to_string(n)));
}

void Copy_T_Files(std::int16_t n, float fill_value) {
    BusyPointer busy(true);
    const auto file = dataset_file_required(n);
    if (is_data_number(n)) {
        std::int16_t created = 0;
        // The array goes to its file first, because the backup is a copy of that file.
        Write_Array(n, created, fill_value);
        dataset::copy_replace(dataset_file_required(n), T_File_Name(n));
        return;
    }
    // The working file's name holds no dataset number, so the copy for one zone dataset replaces
    // that of another. No ".T" file is made on this path.
    const auto working = resolve_nocase(Companion_File(".{Z}"));
    if (!file_exists(file)) {
        // A newly created zone file is copied as it stands; one that was there before also goes
        // through Convert_Zone_File.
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
    // Bare names are compared, since the model's path may no longer lead to the held folder.
    const std::string wanted =
        std::filesystem::path(Companion_File(".T" + std::to_string(n))).filename().string();
    std::vector<std::string> names;
    for (std::string& name : held_root_names())
        if (equal_nocase(name, wanted)) names.push_back(std::move(name));
    // Several names may differ in letter case alone, so one is picked for the message. Error 75
    // says that the backup still exists elsewhere, 53 that there is none.
    if (const auto i = pick_case_match(wanted, names)) {
        std::filesystem::path folder = folder_of(file);
        raise(75, file.string() + " cannot be put back: " + folder.string() +
                      " is no longer the folder this model was opened from; its earlier values stay in " +
                      names[*i] + " in the folder as it was when the editor opened.");
    }
    raise(53, file.string() + " cannot be put back as it was: its backup is missing.");
}

} // namespace

// No value means that the FileId is enough to know the backup again. A failed reading has to
// raise, since returning no value would make later callers skip the comparison of bytes.
std::optional<std::uint64_t> Backup_Print(const std::filesystem::path& backup) {
    if (numbers_kept_in(backup)) return std::nullopt;
    const auto print = fingerprint_file(backup);
    if (!print) raise(75, std::string(error_text(75)) + ": " + backup.string());
    return print->print;
}

bool Remove_Found_Backup(const std::filesystem::path& backup, const FileId& id,
                         const std::optional<std::uint64_t>& print) {
    return remove_backup_seen(backup, id, print);
}

namespace {

namespace fs = std::filesystem;

// Restore_T_File of a backup; with `kept` (a found backup), the present file is kept first unless
// may_go lets it be written over (Restore_Found_Backup).
bool restore(std::int16_t n, const fs::path& backup, const FileId& id,
             const std::optional<std::uint64_t>& print, std::optional<Kept_Present>* kept) {
    const auto file = dataset_file_required(n);
    try {
        // Done before the backup is touched; the plain refusal is replaced by a message that tells
        // where the earlier values are.
        check_root(file);
    } catch (const Refusal&) {
        raise_folder_moved(file, n);
    }
    return put_back_from_backup(file, backup, id, print, kept);
}

} // namespace

bool Restore_T_File(std::int16_t n, const std::filesystem::path& backup, const FileId& id,
                    const std::optional<std::uint64_t>& print) {
    return restore(n, backup, id, print, nullptr);
}

bool Restore_Found_Backup(std::int16_t n, const std::filesystem::path& backup, const FileId& id,
                          const std::optional<std::uint64_t>& print, std::optional<Kept_Present>& kept) {
    // Emptied first, so that what the caller finds in it afterwards comes from this call.
    kept.reset();
    return restore(n, backup, id, print, &kept);
}

// There are four outcomes: `gone` when no file has the name; `found` false when another file has
// it, which is left alone; `found` without `earlier` when the backup was deleted; `found` with
// `earlier` when it was renamed.
Named_Backup Name_Found_Backup(const std::filesystem::path& backup, const FileId& id,
                               const std::optional<std::uint64_t>& print, const std::filesystem::path& file) {
    Named_Backup named;
    const FileLook look = file_look(backup);
    if (look.failed) raise(75, std::string(error_text(75)) + ": " + backup.string());
    if (look.none()) {
        named.gone = true;
        return named;
    }
    named.found = looks_agree(look.id, id, numbers_kept_in(backup));
    // Where looks cannot tell, its bytes do: another file of the same size and time stays.
    if (named.found && print) {
        // A backup that cannot be read now counts as not found, and so stays in place.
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
        // ENOENT counts as success: the file vanished in the meantime, and it was to go anyway.
        if (root_remove(backup) != 0 && errno != ENOENT) fail(errno, " cannot be deleted: ");
        return named;
    }
    named.earlier = free_visible_name(file, ".earlier");
    std::error_code ec;
    change_rename_new(backup, named.earlier, ec);
    if (ec) fail(ec.value(), " cannot be named " + named.earlier.string() + ": ");
    // A rename changes the folder's entries, so it is the folder that gets flushed.
    flush_folder(folder_of(named.earlier));
    return named;
}

void Restore_T_File(std::int16_t n) {
    const auto file = dataset_file_required(n);
    try {
        // Comes before the search, because in a moved folder the backup would merely seem to be
        // missing.
        check_root(file);
    } catch (const Refusal&) {
        raise_folder_moved(file, n);
    }
    const auto backup = find_nocase(T_File_Name(n));
    if (!backup) raise(53, file.string() + " cannot be put back as it was: its backup is missing.");
    const FileLook look = file_look(*backup);
    if (look.failed) raise(75, std::string(error_text(75)) + ": " + backup->string());
    // The backup can vanish between the search and this look, so its absence is tested a second
    // time.
    if (look.none()) raise(53, file.string() + " cannot be put back as it was: its backup is missing.");
    // Look and fingerprint are taken just before and handed on, so a backup that changes before it
    // is put back gives false here and ends in the error below.
    if (!Restore_T_File(n, *backup, look.id, Backup_Print(*backup)))
        raise(75, file.string() + " cannot be put back as it was: " + backup->string() +
                      " changed while it was read; it is kept.");
}

} // namespace qx::core
