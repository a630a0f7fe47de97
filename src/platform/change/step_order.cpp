/*
 * Turns a change's journal entries into a flat list of steps in three passes, each step naming its
 * entry by index, so the list fits only the vector it was built from.
 */
#include "platform/change/step_order.h"

#include <algorithm>

namespace qx {

bool keeps_old(const JournalEntry& e) {
    // A gone file that moves nowhere gets no Keep, as its Go step gives it the aside.
    return (e.had_old && !e.gone) || (e.gone && old_file_moves(e));
}

bool leaves_aside(const JournalEntry& e) {
    return e.had_old || e.gone;
}

bool moved_in(const std::vector<JournalEntry>& entries, std::size_t i, const std::string& id) {
    const JournalEntry& e = entries[i];
    if (e.gone) return false;
    return std::any_of(entries.begin(), entries.end(), [&](const JournalEntry& o) {
        return old_file_moves(o) && is_waiting_name(o.aside, e.target, id);
    });
}

// With entry 0 gone and not moving, and entry 1 replacing an old file: Keep 1, Go 0, Place 1, End
// 0, End 1.
std::vector<PlannedStep> change_steps(const std::vector<JournalEntry>& entries, const std::string& id) {
    std::vector<PlannedStep> steps;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (keeps_old(entries[i])) steps.push_back({EntryStep::Keep, i});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        if (!e.gone) {
            if (moved_in(entries, i, id)) steps.push_back({EntryStep::Second, i});
            steps.push_back({EntryStep::Place, i});
        } else {
            steps.push_back({old_file_moves(e) ? EntryStep::Drop : EntryStep::Go, i});
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (leaves_aside(entries[i])) steps.push_back({EntryStep::End, i});
    return steps;
}

} // namespace qx
