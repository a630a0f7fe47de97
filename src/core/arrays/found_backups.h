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

#include "core/arrays/kept_editing_record.h"
#include "platform/change/disk.h"
#include "platform/change/journal_format.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx::core {

struct Grid_Counts;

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

// Open Model, before the model file `model` (its grid `grid` as read; `locked`: whether the opening
// holds the model's lock file) becomes the open model: asks about every ".T<n>" backup of the model
// that is the user's own. Those a record of ours binds went before, with Finish_Kept_Editing. A
// backup that the kept-editing record ".{K}" binds (a record of the user's own whatever its code:
// received, from another machine, of an earlier version; one of ours whose backups could not all be
// removed) is of an editing that was saved: it is never put back over what that editing saved. One
// question asks about those: Yes gives each a visible name beside its file ("<file>.earlier",
// Name_Found_Backup), No removes them, Cancel, the default, leaves every file; an answer that leaves
// none of the record's backups removes the record too, and says so. While a change's journal that
// names the record stands, its backups are named and kept, not asked about. Every other backup is
// asked about in one question, which says what is likely: an editing cut short here (the program
// stopped, or the session was logged out, in the editor), else one that came with a copy or an
// archive. Yes puts each back
// (Restore_Found_Backup: a present file is kept as "<file>.kept" unless its values are kept
// already, and what was kept is said after), No removes them, Cancel, the default, leaves every
// file; the question says so. Another user's backup is named with its owner and is neither put back
// nor removed, and so is another user's record, with whose program ends it; backups that do not fit
// the present grid are named (never put back, kept; a link out with what to do), and so is a
// ".{Z}" (kept, not asked about).
// A ".{Z}" byte for byte a zone file of the model, or a ".{P}" its parameter list, holds nothing the
// model lacks: it goes without a word, with the other backups (not at Cancel) or alone. What cannot
// be done is named to the user.
// Where the model holds no lock file (platform/model_lock.h), each question says that it could not
// be locked against other programs.
// Where the opening put back the change that ended the editing (Editing_Put_Back_With_Change),
// nothing is asked: the editing goes back with its change from its backups, each put back as Yes
// puts back a found backup (an edited dataset whose values stand at no name that stays first kept
// at a free "<file>.kept"), the working copies ".{Z}" and ".{P}" that hold nothing the model lacks
// removed; what was kept is named after, and what could not be done.
// False where a put-back failed (nothing is then written over a present file that could not be
// kept): the backups that stay are named, and the model is not to be opened.
bool Offer_Found_Backups_At_Open(const std::string& model, const Grid_Counts& grid, bool locked);

// The files an editing wrote in place, where the change that ended it (of the model file `model`)
// records none (its journal is of an earlier version): each of the user's own ".T<n>" backups of the
// model that fits the grid of the model file at its name (none where that cannot be read), with the
// dataset file it backs up.
std::vector<EditedFile> Editing_Files_Of(const std::filesystem::path& model);

// After an opening's recovery put back, with its change, an editing of the model file `model`: the
// working copies that hold nothing the model lacks go without a word; a ".{Z}" that holds zones the
// model lacks stays, said in the line returned (empty where there is none).
std::string Spare_Copies_After_Put_Back(const std::string& model);

// An editing of the model file `model` that stays saved with the change that ended it (finished, or
// kept as it stands, on the user's word in the one question about its record): each of its backups
// `edited` (as the recovery saw them) takes a name of its own, "<file>.earlier" (one whose values its
// file holds goes), nothing asked; the record that the editing was saved goes with the last of them,
// and the working copies the model holds anyway. What was done, to be said (`failed` where not
// everything could be), and the names the backups took.
struct Saved_Editing_Named {
    std::string text;
    bool failed = false;
    std::vector<std::filesystem::path> earlier;
};
Saved_Editing_Named Name_Saved_Editing(const std::string& model, const std::vector<EditedFile>& edited);

// An editor's opening that makes its backups: asks the questions of Open Model about the ".T<n>"
// backups of the datasets of `group` (another user's, and those a standing change saved, named, and
// the editor not opened over them) and, when `zone_dataset` is not 0, whether a ".{Z}" found may be
// discarded (one byte for byte a zone file of the model goes without a word). True when the opening
// may go ahead: none of those backups is left and ".{Z}" may be written over. `title` names the
// editor in what is said when it does not open.
bool Found_Backups_Cleared(const std::vector<std::int16_t>& group, std::int16_t zone_dataset,
                           const std::string& title);

} // namespace qx::core
