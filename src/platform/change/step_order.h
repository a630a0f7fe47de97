#pragma once
// The order of the steps of a change, one table for the writer that takes them and for the
// opening that reads, from the change's names, which of them a stop left made.

#include "platform/change/journal_format.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qx {

// A step of one entry of a change.
enum class EntryStep {
    Keep,   // the entry's old file gets its second name (its aside, or the name it waits under)
    Second, // a moved file gets a second name beside its new name
    Place,  // the new file takes the entry's name
    Drop,   // the name of a file that moved elsewhere goes
    Go,     // the old file of a file that goes is moved aside
    End,    // the change is done: the entry's second name of its old file goes, while the journal
            // still stands (a stop among these steps is known as the change's end)
};

struct PlannedStep {
    EntryStep step;
    std::size_t entry;
};

// Whether the entry's old file stays until the change is done under a second name: an old file
// that is replaced, or one that moves to another name of the change.
bool keeps_old(const JournalEntry& e);

// Whether the new file of entry `i` is a file of the change that moves there (it waits under a
// waiting name of the change `id` for this name), not a file written for it.
bool moved_in(const std::vector<JournalEntry>& entries, std::size_t i, const std::string& id);

// Whether the entry leaves a second name of its old file until the change's end: its aside (an old
// file replaced or moved aside) or the name it waited under (a file that moved elsewhere).
bool leaves_aside(const JournalEntry& e);

// The steps of the change `id` in the order they are taken: every Keep first, in the entries'
// order (all on the disk before anything moves), then each entry in turn: a new file's Second
// (a moved file) and Place, or a file's Drop (it moved elsewhere) or Go; last the End of every
// entry that leaves an aside, in the entries' order, before the journal goes.
std::vector<PlannedStep> change_steps(const std::vector<JournalEntry>& entries, const std::string& id);

} // namespace qx
