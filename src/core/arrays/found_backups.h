#pragma once
// Backups of an editing that did not end. An editor's ".T<n>" backups and its zone working copy
// ".{Z}" exist only while its editor is open: found at Open Model, or by an editor's opening that
// makes new ones, they belong to an editing that a crash or a logout cut short, or whose leave could
// not put them back or remove them. They are the user's last copy of the values from before that
// editing (or, for ".{Z}", of the edited zones), so they are asked about and never written over.
//
// An opening tells them from its own by when they are there: an opening that makes backups (one in
// mode 1, `Backup_Pending`) makes every one of them anew, so whatever of its group is there already
// was made by another editing; one that reloads the open editor makes none.

#include "platform/change/disk.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx::core {

// A ".T<n>" backup found in the model folder.
struct Found_Backup {
    std::int16_t dataset = 0;
    std::filesystem::path backup; // as the case rule finds it
    std::filesystem::path file;   // the dataset's file
    bool fits = false;            // its size is that of a dataset file of the present grid
    std::string refused;          // why it cannot be looked at (a link out, no regular file); kept
    FileId id;                    // the backup as it was found (file_look)
    unsigned owner = 0;           // the user who owns it (file_look)
    // The print of its bytes then, where the folder keeps no inode numbers (Backup_Print): the
    // answer is about that very file also where looks cannot tell it from another.
    std::optional<std::uint64_t> print;
};

// The ".T<n>" backups of the model (n a dataset number of a data hundred, written without leading
// zeros), found by the case rule in the held model folder, in the order of their numbers; with
// `group`, only those of its datasets. Raises the held folder's refusal when its path leads
// elsewhere.
std::vector<Found_Backup> Find_T_Backups(const std::vector<std::int16_t>* group = nullptr);

// "<file> (last written <time>)": the time the file was last written, local time as
// YYYY-MM-DD HH:MM:SS; "(not there)" for a missing file, "(time unknown)" when it cannot be told.
std::string Named_With_Time(const std::filesystem::path& file);

// Open Model: asks about every ".T<n>" backup of the model that is the user's own in one question.
// No record of this program binds them (those a record of ours binds went before, with
// Finish_Kept_Editing): they may have come with a copy or an archive, or be another user's, and the
// question says so. Yes puts each back (Restore_Found_Backup: a present file whose bytes stand in no
// other file is kept as "<file>.kept", and what was kept as what is said after), No removes them,
// Cancel, the default, leaves every file; the question says so. Another user's backup is named with
// its owner and is neither put back nor removed; those that do not fit the present grid are named
// (never put back, kept; a link out with what to do), and so is a ".{Z}" (kept, not asked about).
// A ".{Z}" byte for byte a zone file of the model, or a ".{P}" its parameter list, holds nothing the
// model lacks: it goes without a word, with the other backups (not at Cancel) or alone. What cannot
// be done is named to the user.
// Where the model holds no lock file (platform/model_lock.h), the question says that it could not
// be locked against other programs.
// Where the opening put back the change that ended the editing (Editing_Put_Back_With_Change),
// nothing is asked: the editing is put back with its change as Leave Editor > No does (each
// backup that fits put back, the working copies ".{Z}" and ".{P}" removed), and only what could not
// be done is named.
void Offer_Found_Backups_At_Open();

// The opening of the model file `model` put back a change of its files that ended an editing
// (Leave Editor > Yes of a zone editing: its change makes the kept-editing record ".{K}"): that
// editing did not end either. The next Offer_Found_Backups_At_Open, when it is of that model, puts
// the backups back without a question, as Leave Editor > No does; any other forgets it.
void Editing_Put_Back_With_Change(const std::string& model);

// An editor's opening that makes its backups: asks the question of Open Model about the ".T<n>"
// backups of the datasets of `group` (another user's named, and the editor not opened over it) and, when
// `zone_dataset` is not 0, whether a ".{Z}" found may be discarded (one byte for byte a zone file of the
// model goes without a word). True when the opening may go ahead: none of those backups is left and ".{Z}"
// may be written over. `title` names the editor in what is said when it does not open.
bool Found_Backups_Cleared(const std::vector<std::int16_t>& group, std::int16_t zone_dataset,
                           const std::string& title);

// The record of an editing that Leave Editor > Yes kept (".{K}"): written before the first of its
// backups goes and removed after the last, so that the backups of a kept editing go as one. It
// binds each backup of the editing's datasets as it stands (its dataset, inode number, size and
// modification time). A failed write raises its run-time error with nothing removed.
void Write_Kept_Record(const std::vector<std::int16_t>& datasets);
// The record's name and bytes, for a change that writes it with other files.
std::filesystem::path Kept_Record_File();
std::string Kept_Record_Bytes(const std::vector<std::int16_t>& datasets);
void Remove_Kept_Record();

// At an opening, before any backup is looked at: the backups a record of a kept editing binds go
// without a question when each is still the very file it bound (number, size and modification
// time all agree), and the record last. A record that is not ours, a backup that is not the file
// it bound, and what cannot be removed are returned as notices for the user; the record then stays
// (and a backup left is asked about as any other).
std::vector<std::string> Finish_Kept_Editing();

} // namespace qx::core
