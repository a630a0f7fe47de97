// What the files a record names hold as they stand, in the terms its words use (files_state), and
// what a change left as a refusal names it: each file not in place and the way out (finding_of).

#include "platform/change/recovery_parts.h"

#include "platform/change/fingerprint.h"
#include "platform/change/journal_file.h"
#include "platform/change/keep_visible.h"
#include "platform/change/put_back.h"
#include "platform/change/steps.h"
#include "platform/change/sweep.h"
#include "platform/change/trust.h"
#include "platform/change/users_word.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/owner_names.h"
#include "platform/read_whole.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace qx::recovery {} // namespace qx::recovery

namespace qx {

namespace fs = std::filesystem;
using namespace recovery;

FilesState files_state(const ChangeAnalysis& a) {
    FilesState st;
    const auto& entries = a.journal.entries;
    bool all_new = !entries.empty(), all_old = !entries.empty();
    const auto listed = [](const std::vector<int>& l, int s) {
        return std::find(l.begin(), l.end(), s) != l.end();
    };
    // A hidden name of the change, not the model's, that holds the version `kind`: where a missing
    // file's version waits.
    const auto held_at = [&](int kind, int prefer) -> fs::path {
        if (kind < 0) return {};
        if (prefer >= 0) {
            const ChangeSlot& x = a.names[static_cast<std::size_t>(prefer)];
            if (x.holds == ChangeSlot::Holds::Version && x.kind == kind) return x.path;
        }
        for (const ChangeSlot& x : a.names)
            if (x.role != ChangeSlot::Role::Model && x.role != ChangeSlot::Role::Free &&
                x.holds == ChangeSlot::Holds::Version && x.kind == kind)
                return x.path;
        return {};
    };
    std::vector<fs::path> both;                    // the change left it as it was: it holds either version
    std::vector<FilesState::Waiting> made_waiting; // made by the change, its name empty, its version waiting
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        const int ms = a.model_slot[i];
        if (ms < 0) continue;
        const ChangeSlot& m = a.names[static_cast<std::size_t>(ms)];
        const fs::path& file = e.target;
        // A version waiting at a hidden name is not the file in place: only what stands at its name.
        const bool placed = i < a.in_place.size() && a.in_place[i];
        // The kept-editing record its editing's end removed: in place for the change, yet no file is
        // there to name as holding the change's version.
        if (placed && !e.gone && m.holds == ChangeSlot::Holds::Absent) continue;
        const bool holds_new = placed || (e.gone ? m.holds == ChangeSlot::Holds::Absent
                                                 : m.holds == ChangeSlot::Holds::Version &&
                                                       a.new_kind[i] >= 0 && m.kind == a.new_kind[i]);
        const bool holds_old =
            e.had_old ? m.holds == ChangeSlot::Holds::Version && a.old_kind[i] >= 0 && m.kind == a.old_kind[i]
                      : m.holds == ChangeSlot::Holds::Absent;
        const bool saved = i < a.saved_since.size() && a.saved_since[i];
        fs::path newer;
        for (const WayOutStep& f : a.fills)
            if (f.to_slot == ms) newer = f.from;
        if (newer.empty() && !e.gone && m.holds == ChangeSlot::Holds::Absent)
            newer = held_at(a.new_kind[i], -1);
        if (m.holds == ChangeSlot::Holds::Unknown) {
            st.unreadable.push_back(file);
            all_new = all_old = false;
        } else if (saved) {
            st.saved.push_back(file);
            all_old = false;
        } else if (holds_new && holds_old) {
            both.push_back(file);
        } else if (holds_new) {
            (e.gone ? st.gone : st.changed).push_back(file);
            all_old = false;
        } else if (holds_old) {
            if (e.had_old)
                st.earlier.push_back(file);
            else if (!newer.empty())
                made_waiting.push_back({file, newer, {}});
            all_new = false;
        } else {
            st.missing.push_back(file);
            if (m.holds == ChangeSlot::Holds::Absent)
                st.waiting.push_back({file, newer,
                                      held_at(e.had_old ? a.old_kind[i] : -1,
                                              i < a.aside_slot.size() ? a.aside_slot[i] : -1)});
            all_new = all_old = false;
        }
        if (!e.had_old && !e.gone && !saved && m.holds != ChangeSlot::Holds::Absent)
            st.absent_after.push_back(file);
        if (e.had_old && listed(a.missing, ms)) st.no_earlier.push_back(file);
    }
    // The files an editing the change ends wrote in place are files of the change: their earlier
    // version is their backup, their new version the edited one.
    for (std::size_t i = 0; i < a.edited.size() && i < a.journal.edited.size(); ++i) {
        const EditedSlot& e = a.edited[i];
        const fs::path& file = a.journal.edited[i].file;
        using Holds = EditedSlot::Holds;
        switch (e.holds) {
        case Holds::Earlier:
            st.earlier.push_back(file);
            all_new = false;
            break;
        case Holds::Edited:
            st.changed.push_back(file);
            all_old = false;
            break;
        case Holds::Both:
            both.push_back(file);
            break;
        case Holds::Absent:
            st.missing.push_back(file);
            all_new = all_old = false;
            break;
        case Holds::Other:
            st.saved.push_back(file);
            all_old = false;
            break;
        case Holds::Unknown:
            st.unreadable.push_back(file);
            all_new = all_old = false;
            break;
        }
        if (!e.backup_whole && e.holds != Holds::Earlier && e.holds != Holds::Both)
            st.no_earlier.push_back(file);
    }
    st.ends_editing = ends_an_editing(a.journal, a.journal.model);
    if (st.ends_editing) {
        st.editing_record_there = editing_kept_saved(a.journal, a.journal.model);
        for (std::size_t i = 0; i < a.edited.size() && i < a.journal.edited.size(); ++i)
            if (a.edited[i].holds == EditedSlot::Holds::Edited) st.edited.push_back(a.journal.edited[i].file);
    }
    st.ended = a.goes_forward();
    st.as_before = all_old;
    st.one_state = all_old || all_new;
    // A file the change left as it was holds the change's version too, but is told as such only where
    // the model is not as before: nothing of it is the change's then.
    if (!all_old) st.changed.insert(st.changed.end(), both.begin(), both.end());
    // A file the change made, whose name is empty while its version waits, is missing from every
    // state but the one before the change.
    if (!all_old)
        for (const FilesState::Waiting& w : made_waiting) {
            st.missing.push_back(w.file);
            st.waiting.push_back(w);
        }
    return st;
}

JournalFinding finding_of(const ChangeAnalysis& a) {
    JournalFinding f;
    f.journal = a.journal_path;
    f.model = a.journal.model;
    f.staged = a.journal.staged || !a.staging.empty();
    f.way_out = a.steps;
    // The way out is checked before it is shown: where, followed word by word, it would write over
    // or remove a file whose bytes are nowhere else, it only keeps every file of the change under a
    // name of its own and touches no file of the model.
    if (!way_back_loses_nothing(a)) {
        f.way_out.clear();
        std::vector<fs::path> taken;
        for (const ChangeSlot& n : a.names)
            taken.push_back(n.path);
        for (const ChangeSlot& n : a.names) {
            if (n.role == ChangeSlot::Role::Model || n.role == ChangeSlot::Role::Free || !n.look.regular)
                continue;
            fs::path beside = n.path;
            if (const auto w = parse_work_name(n.path.filename().string()))
                beside = n.path.parent_path() / w->base;
            const fs::path free = free_name_beside(beside, taken);
            taken.push_back(free);
            f.way_out.push_back({WayOutStep::Kind::Move, n.path, free});
        }
        f.unsafe_way_back = true;
    }
    bool times_only = true;
    const auto& entries = a.journal.entries;
    const auto listed = [&](const std::vector<int>& list, int s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int m = a.model_slot[i];
        if (m < 0) continue;
        const ChangeSlot& s = a.names[static_cast<std::size_t>(m)];
        const fs::path& file = entries[i].target;
        if (listed(a.missing, m)) {
            f.files.push_back({FileFinding::State::Missing, file, {}});
            continue;
        }
        if (listed(a.blocked, m) || listed(a.undecided, m) || listed(a.left, m)) {
            times_only = false;
            const bool unreadable = s.holds == ChangeSlot::Holds::Unknown;
            fs::path where, kept_as;
            for (const WayOutStep& st : a.steps) {
                if (st.to_slot == m && st.kind != WayOutStep::Kind::Remove) where = st.from;
                if (st.from_slot == m && st.kind == WayOutStep::Kind::Move) kept_as = st.to;
            }
            for (const WayOutStep& st : f.way_out)
                if (st.kind == WayOutStep::Kind::Move &&
                    plain_path(st.from) == plain_path(a.names[static_cast<std::size_t>(m)].path))
                    kept_as = st.to;
            f.files.push_back({unreadable ? FileFinding::State::Unreadable : FileFinding::State::NotChanges,
                               file, where, kept_as});
            continue;
        }
        for (const WayOutStep& st : a.steps) {
            if (st.kind == WayOutStep::Kind::Remove && st.from_slot == m) {
                f.files.push_back({FileFinding::State::Made, file, {}});
                if (s.agrees) times_only = false;
                break;
            }
            if ((st.kind == WayOutStep::Kind::Move || st.kind == WayOutStep::Kind::Copy) && st.to_slot == m) {
                f.files.push_back({FileFinding::State::Changed, file, st.from});
                if (s.holds != ChangeSlot::Holds::Version || s.agrees) times_only = false;
                break;
            }
        }
    }
    for (const int l : a.left) {
        const ChangeSlot& s = a.names[static_cast<std::size_t>(l)];
        if (s.role != ChangeSlot::Role::Model) f.left.push_back(s.path);
    }
    // The files an editing the change ends wrote in place take their earlier versions from their
    // backups, each edited one first moved to a name of its own; a backup whose bytes the file holds
    // goes.
    if (!f.unsafe_way_back && a.editing_back_whole()) {
        std::vector<fs::path> taken;
        for (const ChangeSlot& n : a.names)
            taken.push_back(n.path);
        for (const WayOutStep& st : f.way_out)
            taken.push_back(st.to);
        for (std::size_t i = 0; i < a.edited.size() && i < a.journal.edited.size(); ++i) {
            const EditedFile& d = a.journal.edited[i];
            using Holds = EditedSlot::Holds;
            const Holds holds = a.edited[i].holds;
            if (holds == Holds::Earlier || holds == Holds::Both) {
                if (a.edited[i].backup_whole) f.way_out.push_back({WayOutStep::Kind::Remove, d.backup, {}});
                continue;
            }
            f.files.push_back({FileFinding::State::Changed, d.file, d.backup});
            if (holds == Holds::Edited) {
                const fs::path free = free_name_beside(d.file, taken);
                taken.push_back(free);
                f.way_out.push_back({WayOutStep::Kind::Move, d.file, free});
            }
            f.way_out.push_back({WayOutStep::Kind::Move, d.backup, d.file});
        }
    }
    // Where nothing but the times of the model's files keeps the way back from being taken, the
    // folder was copied without them.
    const bool clear = a.blocked.empty() && a.undecided.empty() && a.missing.empty() &&
                       std::none_of(a.left.begin(), a.left.end(), [&](int l) {
                           return a.names[static_cast<std::size_t>(l)].role != ChangeSlot::Role::Model;
                       });
    // Only where the change's asides show new times as well: a save never touches an aside.
    // "Not the files it recorded" only where a file differs from what the record says of it (its
    // bytes, or its time or number); an earlier version in no file is told as such.
    const bool differs =
        !a.blocked.empty() || !a.undecided.empty() || !a.left.empty() ||
        std::any_of(a.names.begin(), a.names.end(), [](const ChangeSlot& x) {
            return x.role == ChangeSlot::Role::Model && x.holds == ChangeSlot::Holds::Version && !x.agrees;
        });
    f.why = times_only && clear && a.copied && !f.files.empty() ? JournalFinding::Why::TimesLost
            : differs                                           ? JournalFinding::Why::NotRecorded
            : !a.missing.empty()                                ? JournalFinding::Why::Missing
                                                                : JournalFinding::Why::OtherModel;
    return f;
}

} // namespace qx
