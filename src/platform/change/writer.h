#pragma once
// The steps of a change and their undo. Before the first step the journal beside the model
// records every file of the change (journal_format.h); then every old file that stays until the
// change is done gets a second name (its aside, or the name under which it waits for another name
// of the change), all on the disk before anything moves; then each file takes its place by one
// rename (a moved file through a second name of its own), the files that go are moved aside or
// lose their name; removing the journal is the point at which the change is done. A failed step
// undoes exactly the steps made, the last first, by their names; a stop leaves the journal for the
// next opening (recovery.h).

#include "platform/change/journal_format.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qx {

// One file of a change as its writer makes it: the entry its journal records (target, aside,
// looks and prints), the file the entry writes (`written`: the target, or where a link of that
// name into the folder leads), and where its new file comes from (`source`): a complete file
// beside the target or in the staging folder; empty where a moved file comes (from its waiting
// name) or the file goes.
struct ChangeFile {
    JournalEntry entry;
    std::filesystem::path written, source;
};

// Makes the change `id` of the files of `model` (each a file that a change of the model writes,
// checked by the caller, every new file complete and on the disk): writes its journal, refuses
// while another change of the model is under way (claim_change), takes its steps, flushes every
// folder it touched (`folders` and those of its files) and removes the journal. A failed step
// undoes the steps made, flushes, and raises its run-time error naming what failed; "nothing was
// changed" where every file is as before, else each file not in place with where its earlier
// version waits (the journal then stays for the next opening). A step refused because a folder
// it acts in is no longer the one the change was made in raises that folder's refusal. `work` are the
// change's own temporary files (the new files written for it), removed whatever the outcome but a journal
// that stays. Where, as its end begins or meets an aside gone or a journal it cannot remove, the journal's
// name no longer holds the journal it wrote, another program settled the change: nothing more of it is
// touched, the held folder is marked (mark_settled_elsewhere, folder_root.h) and the change ends as not
// saved with settled_elsewhere_text naming the model (75, a Refusal). A model so marked is refused the
// same way before anything is written. `edited`, the files an editing wrote in place before the change,
// which ends it, go into its journal.
void make_change(const std::filesystem::path& model, const std::string& id, bool staged,
                 std::vector<ChangeFile>& files, std::set<std::filesystem::path> folders,
                 const std::vector<std::filesystem::path>& work, const std::vector<EditedFile>& edited = {});

} // namespace qx
