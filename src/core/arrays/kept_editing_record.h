#pragma once
// The kept-editing record ".{K}": the record that Leave Editor > Yes saved an editing. It is put in
// place by the change of the Yes with its other files and removed after the last of the editing's
// backups, so that the backups of a kept editing go as one and no stop leaves a file of the Yes
// changed without it. It binds each backup of the editing's datasets as it stands (its dataset,
// inode number, size, modification time and the print of its bytes), and ends with its code under
// the user's key (platform/change/trust.h): only a record this user's program wrote ends an editing
// by itself. Any other record of the user's own still says that its editing was saved: a backup it
// binds is never put back over what that editing saved.

#include "platform/change/disk.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx::core {

// The record's name (as the case rule finds it, else the name a new one takes).
std::filesystem::path Kept_Record_File();

// The record's bytes for the backups of `datasets` as they stand, for the change that writes it
// with the other files of the Yes. Raises 75 naming a backup that cannot be looked at or read.
std::string Kept_Record_Bytes(const std::vector<std::int16_t>& datasets);

// Writes the record alone, 0644 whatever the umask (a file a change makes takes the umask's bits);
// a failed write raises its run-time error.
void Write_Kept_Record(const std::vector<std::int16_t>& datasets);

// Removes the record; a failure raises its run-time error naming it.
void Remove_Kept_Record();

// One line of a record: the dataset number and its backup as it was when the editing was kept
// (its print: none in a record of an earlier version).
struct Kept_Record_Line {
    std::int16_t dataset = 0;
    FileId file;
    std::optional<std::uint64_t> print;
};

// The record as an opening finds it.
struct Kept_Record_Reading {
    std::filesystem::path record; // empty: there is none, or it ended its editing
    // Why it stays, where it says that its editing was saved (what follows "<record> records an
    // editing that was saved, but "), and any other notice about it.
    std::string why;
    std::vector<std::string> notices;
    // It says that an editing was saved: a file of the user's own that reads as a record of this
    // program, its code checking or not (received, from another machine, of an earlier version, or
    // one of ours whose backups could not all go), binding the backups of `lines`.
    bool says_saved = false;
    std::vector<Kept_Record_Line> lines;
    bool numbers = false; // inode numbers bind its lines here
    std::string bytes;    // as read: only that very record goes with an answer
};

// "<record> records an editing that was saved, but <why>; it is kept."
std::string Kept_Record_Notice(const std::filesystem::path& record, const std::string& why);

// At an opening, before any backup is looked at: reads the record, judged and read through one
// open. A record of ours ends its editing: the backups it binds go without a question when each is
// still the very file it bound (its bytes, and its number where numbers bind), and the record last.
// Another record of the user's own is read for the backups it binds. Another user's record decides
// nothing here: it is named with whose program ends it. Without `end_editing`, a record of ours is
// only read, its backups left for the caller to name (End_Kept_Record ends it once none is left).
Kept_Record_Reading Read_Kept_Record(bool end_editing = true);

// Whether the record read binds the backup `backup` of `dataset` as it stands now: then its editing
// was saved.
bool Kept_Record_Binds(const Kept_Record_Reading& r, std::int16_t dataset,
                       const std::filesystem::path& backup);

// The journals beside the model of changes that name its kept-editing record among their files, read
// by the one reader of journals: while one stands, the editing it saved is that change's, whichever
// way the change is settled. Another user's journal decides nothing of the user's record, unless its
// change runs (its lock held), when it is waited for.
std::vector<std::filesystem::path> Journals_Naming_Kept_Record();

// Removes the record read at this opening once an answer has left no backup of the datasets it
// binds: only that very record (the user's own file of the bytes read) goes. Its words for the
// answer's report; empty where it stays.
std::string End_Kept_Record(const Kept_Record_Reading& r);

// Read_Kept_Record for an opening that says only what stays: its notices.
std::vector<std::string> Finish_Kept_Editing();

} // namespace qx::core
