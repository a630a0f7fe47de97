// The way back of a change: what each name holds once it is taken (goals_of), the plan of its steps
// (Planner), and the check that it loses nothing and ends with the model whole (way_back_whole), which
// every put-back passes before it is offered and again before its first step.

#include "platform/change/way_back.h"

#include "platform/change/slot_content.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qx {

namespace fs = std::filesystem;
using namespace slots;

namespace {

using Role = ChangeSlot::Role;
using Holds = ChangeSlot::Holds;

// What each name holds once the way back is taken, and which are the model's: a model file its
// earlier version (none where it had none); one whose earlier version no kind binds (a bare
// entry), or that the change never touched, what it holds now (`content`); any other name nothing.
struct Goals {
    std::vector<int> goal;
    std::vector<bool> is_model;
};

Goals goals_of(const ChangeAnalysis& a, const std::vector<int>& content) {
    Goals g{std::vector<int>(a.names.size(), kAbsent), std::vector<bool>(a.names.size(), false)};
    const auto& entries = a.journal.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int s = a.model_slot[i];
        if (s < 0) continue;
        const auto at = static_cast<std::size_t>(s);
        g.is_model[at] = true;
        g.goal[at] = entries[i].had_old ? a.old_kind[i] : kAbsent;
        if ((entries[i].had_old && a.old_kind[i] < 0) || a.untouched[i]) g.goal[at] = content[at];
    }
    return g;
}

// The way back, worked out on a copy of what each slot holds, step by step (Planner::run): for a
// record not ours, every file that stands where an earlier version goes first moved to a name of its
// own; then rounds that put each earlier version in place; then what stays of the model's files is
// named (left, undecided, missing, blocked); then the earlier versions held by work names alone are
// kept under names of their own; then the work names go or are left; then the change's folders.
struct Planner {
    ChangeAnalysis& a;
    const std::function<fs::path(const fs::path&)>& free_name;
    std::vector<int> content; // what each slot holds as the steps planned so far leave it
    std::vector<int> goal;    // what each slot holds once the way back is taken
    std::vector<bool> is_model;
    std::vector<std::size_t> order; // the model files' slots, entries last first

    Planner(ChangeAnalysis& analysis, const std::function<fs::path(const fs::path&)>& free)
        : a(analysis), free_name(free) {
        for (const ChangeSlot& s : a.names)
            content.push_back(content_of(s));
        Goals goals = goals_of(a, content);
        goal = std::move(goals.goal);
        is_model = std::move(goals.is_model);
        // Entries last first: the way back undoes the last change first.
        for (std::size_t i = a.journal.entries.size(); i-- > 0;)
            if (a.model_slot[i] >= 0) order.push_back(static_cast<std::size_t>(a.model_slot[i]));
    }

    void run() {
        clear_the_way_of_a_record_not_ours();
        put_earlier_versions_in_place();
        name_what_stays();
        keep_earlier_versions_of_work_names();
        plan_work_names();
        plan_folders();
    }

    bool satisfied(std::size_t s) const { return content[s] == goal[s]; }
    bool needed_elsewhere(int kind, std::size_t except) const {
        for (const std::size_t t : order)
            if (t != except && !satisfied(t) && goal[t] == kind) return true;
        return false;
    }
    bool still_needed(int kind) const {
        for (const std::size_t t : order)
            if (!satisfied(t) && goal[t] == kind) return true;
        return false;
    }
    int holders(int kind, std::size_t except) const {
        int n = 0;
        for (std::size_t t = 0; t < content.size(); ++t)
            n += t != except && content[t] == kind;
        return n;
    }
    bool dispensable(std::size_t s) const {
        const int c = content[s];
        if (c == kAbsent) return true;
        if (c < 0) return false; // what the change did not record, or cannot be read
        return !needed_elsewhere(c, s) || holders(c, s) > 0;
    }
    static bool in_the_way(int c) { return c == kOther || c == kUnknown; }

    // A free name beside the file `s` stands for: its model file's name for a work name of an
    // entry, or the name a work name serves.
    std::size_t add_free(std::size_t s) {
        std::vector<fs::path> taken;
        for (const ChangeSlot& x : a.names)
            taken.push_back(x.path);
        fs::path beside = a.names[s].path;
        const int entry = a.names[s].entry;
        if (a.names[s].role != Role::Model) {
            if (entry >= 0 && a.model_slot[static_cast<std::size_t>(entry)] >= 0)
                beside =
                    a.names[static_cast<std::size_t>(a.model_slot[static_cast<std::size_t>(entry)])].path;
            else if (const auto w = parse_work_name(beside.filename().string()))
                beside = beside.parent_path() / w->base;
        }
        ChangeSlot f;
        try {
            f.path = free_name ? free_name(beside) : free_name_beside(beside, taken);
        } catch (const Refusal&) {
            throw;
        } catch (const RuntimeError& e) {
            // A record that is not ours is asked about: where no free name can be told (a disk gone
            // away), its put-back cannot be planned, and it says so. For a record of ours the
            // opening ends with that error, touching nothing.
            if (a.ours) throw;
            if (a.plan_failure.empty())
                a.plan_failure = beside.string() + " could not be kept under a name of its own: " + e.text();
            f.path = beside.string() + ".kept";
        }
        f.role = Role::Free;
        f.entry = entry;
        a.names.push_back(f);
        content.push_back(kAbsent);
        goal.push_back(kAbsent);
        is_model.push_back(false);
        a.needs_free_names = true;
        return a.names.size() - 1;
    }
    void move(std::size_t from, std::size_t to, WayOutStep::Kind kind = WayOutStep::Kind::Move) {
        a.steps.push_back(
            {kind, a.names[from].path, a.names[to].path, static_cast<int>(from), static_cast<int>(to)});
        content[to] = content[from];
        if (kind == WayOutStep::Kind::Move) content[from] = kAbsent;
    }
    void remove(std::size_t s, WayOutStep::Kind kind = WayOutStep::Kind::Remove) {
        a.steps.push_back({kind, a.names[s].path, {}, static_cast<int>(s), -1});
        content[s] = kAbsent;
    }
    // Where the bytes `kind` that slot `s` needs come from: its own aside first, then any work name,
    // then a model file that is not in place, then a model file in place that holds the same bytes
    // (copied: the second of the pair).
    std::optional<std::pair<std::size_t, bool>> source_for(std::size_t s, int kind) const {
        const int entry = a.names[s].entry;
        std::optional<std::size_t> best;
        int best_rank = 99;
        for (std::size_t t = 0; t < content.size(); ++t) {
            if (t == s || content[t] != kind) continue;
            int rank = 0;
            if (is_model[t])
                rank = satisfied(t) ? 9 : 5;
            else if (a.names[t].role == Role::Kept && a.names[t].entry == entry)
                rank = 0;
            else
                rank = a.names[t].role == Role::Kept ? 1 : a.names[t].role == Role::Free ? 2 : 3;
            if (rank < best_rank) best_rank = rank, best = t;
        }
        if (!best) return std::nullopt;
        return std::make_pair(*best, best_rank == 9);
    }

    // A record that is not ours removes no file of the model: each that stands where an earlier
    // version goes, or where there was none, moves to a free name of its own first. (A file holding
    // what the record did not record stands in the way, below.)
    void clear_the_way_of_a_record_not_ours() {
        if (a.ours) return;
        for (const std::size_t s : order)
            if (!satisfied(s) && content[s] >= 0) move(s, add_free(s));
    }

    // One round: each model file takes its earlier version (or goes, where it had none), where what
    // stands there may go. Whether any step was planned.
    bool one_round() {
        bool progress = false;
        for (const std::size_t s : order) {
            if (satisfied(s)) continue;
            const int c = content[s];
            if (in_the_way(c)) continue; // below
            if (!dispensable(s)) {
                // Its file is the only one of bytes another model file needs: it goes there first,
                // where what is there may go.
                for (const std::size_t t : order)
                    if (t != s && !satisfied(t) && goal[t] == c && dispensable(t) &&
                        !in_the_way(content[t])) {
                        move(s, t);
                        progress = true;
                        break;
                    }
                continue;
            }
            if (goal[s] == kAbsent) {
                remove(s);
                progress = true;
                continue;
            }
            if (const auto from = source_for(s, goal[s])) {
                move(from->first, s, from->second ? WayOutStep::Kind::Copy : WayOutStep::Kind::Move);
                progress = true;
            }
        }
        return progress;
    }

    // What stands in the way: a file the change did not record where an earlier version goes, or two
    // files each holding the other's earlier version; none where nothing does.
    std::optional<std::size_t> stuck() const {
        for (const std::size_t s : order) {
            if (satisfied(s)) continue;
            const int c = content[s];
            const bool in_way = in_the_way(c) && goal[s] != kAbsent && source_for(s, goal[s]);
            const bool crossed = c >= 0 && !dispensable(s);
            if (in_way || crossed) return s;
        }
        return std::nullopt;
    }

    // Rounds until every model file holds its earlier version or nothing more can be done; what
    // stands in the way moves to a free name, and the rounds go on.
    void put_earlier_versions_in_place() {
        for (int round = 0; round < 4 * static_cast<int>(a.names.size()) + 8; ++round) {
            if (one_round()) continue;
            const auto s = stuck();
            if (!s) break;
            if (in_the_way(content[*s]) &&
                std::find(a.blocked.begin(), a.blocked.end(), static_cast<int>(*s)) == a.blocked.end())
                a.blocked.push_back(static_cast<int>(*s));
            move(*s, add_free(*s));
        }
    }

    // What stays of the model's files: a new file holding what the change did not record is left as
    // it is, one that cannot be looked at may be the change's (undecided); a file the change did not
    // record where an earlier version goes stands in the way, whether or not that version is
    // anywhere; an earlier version in no file is missing (undecided where a file cannot be read).
    void name_what_stays() {
        const auto listed = [](const std::vector<int>& l, std::size_t s) {
            return std::find(l.begin(), l.end(), static_cast<int>(s)) != l.end();
        };
        for (const std::size_t s : order)
            if (!satisfied(s) && goal[s] == kAbsent) {
                if (content[s] == kOther) a.left.push_back(static_cast<int>(s));
                if (content[s] == kUnknown) a.undecided.push_back(static_cast<int>(s));
            }
        const bool any_unknown =
            std::any_of(content.begin(), content.end(), [](int c) { return c == kUnknown; });
        for (const std::size_t s : order) {
            if (satisfied(s) || goal[s] == kAbsent) continue;
            if (in_the_way(content[s])) {
                if (!listed(a.blocked, s)) a.blocked.push_back(static_cast<int>(s));
                continue;
            }
            (any_unknown ? a.undecided : a.missing).push_back(static_cast<int>(s));
        }
    }

    // An earlier version held by a work name alone (the model's name holds what was saved there
    // since) is never removed: a way out keeps it under a free name of its own.
    void keep_earlier_versions_of_work_names() {
        const auto& entries = a.journal.entries;
        std::set<int> old_kinds;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].had_old && a.old_kind[i] >= 0) old_kinds.insert(a.old_kind[i]);
        for (std::size_t s = 0; s < a.names.size(); ++s) {
            if (is_model[s] || a.names[s].role == Role::Free || content[s] < 0) continue;
            if (!old_kinds.count(content[s]) || holders(content[s], s) > 0) continue;
            if (a.names[s].role != Role::Kept && a.names[s].role != Role::Stray) continue;
            move(s, add_free(s));
        }
    }

    // Then the work names: each holding a version goes (the model holds what it needs of them), a
    // temporary goes whatever it holds; what else the change did not record is left and named. A
    // work name of a record that is not ours goes only where its bytes stand at a name that stays (a
    // file of the model, or a free name the way back gave a file); the others stay for the user.
    void plan_work_names() {
        const auto stands_at_end = [&](std::size_t s) {
            for (std::size_t t = 0; t < content.size(); ++t)
                if (t != s && content[t] == content[s] && (is_model[t] || a.names[t].role == Role::Free))
                    return true;
            return false;
        };
        for (std::size_t s = 0; s < a.names.size(); ++s) {
            if (is_model[s] || a.names[s].role == Role::Free || content[s] == kAbsent) continue;
            const Role r = a.names[s].role;
            const bool temporary =
                r == Role::Second || r == Role::Copy || r == Role::Staged || a.names[s].temporary;
            if (!a.ours) {
                if (content[s] >= 0 && !still_needed(content[s]) && stands_at_end(s)) remove(s);
                continue;
            }
            if ((content[s] >= 0 && !still_needed(content[s])) || (temporary && content[s] == kOther))
                remove(s, a.names[s].look.folder ? WayOutStep::Kind::RemoveFolder : WayOutStep::Kind::Remove);
            else if (in_the_way(content[s]))
                a.left.push_back(static_cast<int>(s));
        }
    }

    // The staging folder of a new model goes whole; the aside folder of an earlier form once nothing
    // it holds is left.
    void plan_folders() {
        for (const fs::path& folder : {a.staging, a.aside_folder}) {
            if (!a.ours || folder.empty() || file_look(folder).none()) continue;
            const bool holds = folder == a.aside_folder && [&] {
                for (std::size_t s = 0; s < a.names.size(); ++s)
                    if (content[s] != kAbsent && lies_within(a.names[s].path, folder)) return true;
                return false;
            }();
            if (!holds && !unknown_in(a, folder).has_value())
                a.steps.push_back({WayOutStep::Kind::RemoveFolder, folder, {}, -1, -1});
        }
    }
};

} // namespace

void plan_way_back(ChangeAnalysis& a, const std::function<fs::path(const fs::path&)>& free_name) {
    Planner(a, free_name).run();
}

bool way_back_loses_nothing(const ChangeAnalysis& a) {
    std::vector<int> content;
    for (const ChangeSlot& s : a.names)
        content.push_back(content_of(s));
    const Goals goals = goals_of(a, content);
    const std::vector<int>& goal = goals.goal;
    const std::vector<bool>& is_model = goals.is_model;
    std::set<int> needed;
    for (std::size_t i = 0; i < a.journal.entries.size(); ++i)
        if (a.journal.entries[i].had_old && a.old_kind[i] >= 0) needed.insert(a.old_kind[i]);
    const auto others_hold = [&](int kind, int except) {
        for (std::size_t t = 0; t < content.size(); ++t)
            if (static_cast<int>(t) != except && content[t] == kind) return true;
        return false;
    };
    // Whether losing what slot `s` holds loses nothing.
    const auto may_lose = [&](int s) {
        if (s < 0) return true;
        const int c = content[static_cast<std::size_t>(s)];
        if (c == kAbsent) return true;
        const Role r = a.names[static_cast<std::size_t>(s)].role;
        if (c == kOther || c == kUnknown)
            return r == Role::Second || r == Role::Copy || r == Role::Staged ||
                   a.names[static_cast<std::size_t>(s)].temporary;
        return !needed.count(c) || others_hold(c, s);
    };
    for (const WayOutStep& st : a.steps) {
        switch (st.kind) {
        case WayOutStep::Kind::Move:
        case WayOutStep::Kind::Copy:
            if (st.from_slot < 0 || content[static_cast<std::size_t>(st.from_slot)] == kAbsent) return false;
            if (!may_lose(st.to_slot)) return false;
            content[static_cast<std::size_t>(st.to_slot)] = content[static_cast<std::size_t>(st.from_slot)];
            if (st.kind == WayOutStep::Kind::Move) content[static_cast<std::size_t>(st.from_slot)] = kAbsent;
            break;
        case WayOutStep::Kind::Remove:
            if (!may_lose(st.from_slot)) return false;
            content[static_cast<std::size_t>(st.from_slot)] = kAbsent;
            break;
        case WayOutStep::Kind::RemoveFolder:
            for (std::size_t t = 0; t < a.names.size(); ++t)
                if (lies_within(a.names[t].path, st.from) && content[t] != kAbsent) {
                    if (!may_lose(static_cast<int>(t))) return false;
                    content[t] = kAbsent;
                }
            break;
        }
    }
    // A file the change did not record where it had made a new one stays as it is (a save made
    // since): it ends as it was saved.
    const auto left = [&](std::size_t s) {
        return std::find(a.left.begin(), a.left.end(), static_cast<int>(s)) != a.left.end();
    };
    for (std::size_t s = 0; s < a.names.size(); ++s)
        if (is_model[s] && content[s] != goal[s] && !left(s)) return false;
    return true;
}

bool way_back_whole(const ChangeAnalysis& a) {
    if (!a.plan_failure.empty()) return false;
    if (!a.missing.empty() || !a.undecided.empty() || !a.blocked.empty()) return false;
    // The files an editing the change ends wrote in place take their earlier versions from their backups.
    if (!a.editing_back_whole()) return false;
    return way_back_loses_nothing(a);
}

} // namespace qx
