#pragma once
// Backups of the dataset files around a run of the cell editor: stem + ".T" + the dataset number
// for a data dataset, and the working copy stem + ".{Z}" of a polygon-zone file.

#include "platform/change/backup_put_back.h"
#include "platform/change/disk.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace qx::core {

// The ".T" backup of data dataset `dataset` (its name as found on disk, else the name a new one
// takes).
std::filesystem::path T_File_Name(std::int16_t dataset);

// Before editing: a data dataset's file (created with `fill_value` when missing) is copied to its
// ".T" backup; a zone file (created empty when missing) is copied to the working copy ".{Z}" and
// brought to the current zone-file layout. Errors go to the caller.
void Copy_T_Files(std::int16_t dataset, float fill_value);

// Puts the ".T" backup of `dataset` back over its file and then deletes the backup; a file that
// already holds the backup's bytes is left as it is. Raises, naming the dataset's file, when there
// is no backup (53) or the file cannot be put back (the backup is then kept); a backup that cannot
// be deleted after the file was put back is named as well. Where the model folder's path no longer
// leads to the folder the model was opened from (renamed), nothing is put back: the text names the
// backup waiting in the folder as it was (75), or says it is missing when it is not there (53).
void Restore_T_File(std::int16_t dataset);

// Restore_T_File for the backup `backup` as it was found (`id`, file_look; `print`, the print of
// its bytes then, taken where the folder keeps no inode numbers: there looks cannot tell a file
// from another of the same size and time): it is read by that path and put back only when a look
// before and a look after the read both find that very file (and what was read has the print), and
// it is deleted only when a look just before finds it still. False when another file stands there
// at one of these looks: that file is kept, and the dataset's file is written only when what was
// read was the backup found. Raises as Restore_T_File does, and 75 naming the backup when a look
// fails.
bool Restore_T_File(std::int16_t dataset, const std::filesystem::path& backup, const FileId& id,
                    const std::optional<std::uint64_t>& print = std::nullopt);

// What a put-back of a found backup did with the dataset's present file: where it held other
// values than the backup, and may_go did not let it be written over, it was kept under a name of
// its own (`kept`: "<file>.kept", or the first free of ".kept2" and so on, beside the file a write
// of it changes).
using Kept_Present = KeptPresent;

// Restore_T_File of a backup found at an opening, which no record of this program binds: it may
// have come with a copy or an archive, so the values it replaces are never lost. The dataset's
// present file, where it holds other bytes than the backup and those bytes stand at no name that
// stays (may_go on the keeping names of the folder: a ".kept", ".earlier", ".newer" or ".moved"
// file of the user's own, which no save of a model writes; never another dataset, of this model or
// another, which a later save changes), first takes a free "<file>.kept" (a second link of it, or
// where the disk takes no links, the file moved there, never over a file); then the backup's bytes
// are written in its place. `kept` is set from the moment the present file stands at its kept name,
// also where what follows fails; a write that fails takes the kept name back where it can (`kept`
// then cleared). Returns and raises as Restore_T_File does; a failure names where the present
// values stand.
bool Restore_Found_Backup(std::int16_t dataset, const std::filesystem::path& backup, const FileId& id,
                          const std::optional<std::uint64_t>& print, std::optional<Kept_Present>& kept);

// What Name_Found_Backup did with a backup.
struct Named_Backup {
    bool found = true;             // false: another file stood at its name; it was left as it is
    bool gone = false;             // no file stood at its name: nothing was done
    std::filesystem::path earlier; // the visible name it took; empty where it went instead
};

// Gives the backup `backup` found as `id` (file_look; `print` as Remove_Found_Backup's) of the
// dataset file `file` a visible name of its own beside that file, "<file>.earlier" or the first free
// of ".earlier2" and so on, by one rename that replaces nothing, when a look just before finds it
// still; a backup whose bytes stand at `file` itself (may_go) holds nothing the model lacks and goes
// instead. A backup that is gone is no error. Raises 75 naming the backup when a look fails, and
// when it can be neither named nor removed.
Named_Backup Name_Found_Backup(const std::filesystem::path& backup, const FileId& id,
                               const std::optional<std::uint64_t>& print, const std::filesystem::path& file);

// Deletes the backup `backup` found as `id` (file_look; `print` as above) when a look just before
// finds it still, its bytes of that print too; false, keeping it, when another file stands there.
// A backup that is gone is no error. Raises 75 naming the backup when the look fails, and when it
// cannot be deleted.
bool Remove_Found_Backup(const std::filesystem::path& backup, const FileId& id,
                         const std::optional<std::uint64_t>& print = std::nullopt);

// The print Restore_T_File and Remove_Found_Backup compare for the backup `backup` seen now: the
// print of its bytes where the folder keeps no inode numbers (numbers_kept_in), else none (its
// number tells). Raises 75 naming the backup when it cannot be read.
std::optional<std::uint64_t> Backup_Print(const std::filesystem::path& backup);

} // namespace qx::core
