#pragma once
// The files an editing wrote in place before the change that ends it (JournalContents::edited): what
// they and their backups hold (judged with the rest of the change by analyse_change), and their
// put-back with the change, which writes each backup over its file, keeping the edited bytes first.

#include "platform/change/analysis.h"
#include "platform/change/backup_put_back.h"

#include <string>
#include <vector>

namespace qx {

// Judges each edited file of `a`'s journal (a.edited).
void judge_edited(ChangeAnalysis& a);

// What the put-back of an editing with its change did: where the edited bytes of each file were kept,
// and where one could not be put back, why (its put-back then stops: the change's record stays).
struct EditingPutBack {
    std::vector<KeptPresent> kept;
    std::string failure;
};

// Puts each edited file of `a` back from its backup as the analysis saw it (put_back_from_backup,
// keeping the edited bytes at "<file>.kept" where they stand at no name that stays); a file that holds
// its earlier version already only loses its backup. Stops at the first that cannot be put back, or
// whose backup is no longer the file seen.
EditingPutBack put_back_editing(const ChangeAnalysis& a);

} // namespace qx
