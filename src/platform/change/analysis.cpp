#include "platform/change/analysis.h"

#include "platform/change/edited_files.h"
#include "platform/change/slot_content.h"
#include "platform/change/way_back.h"

#include "platform/change/fingerprint.h"
#include "platform/change/step_order.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

namespace qx {

namespace fs = std::filesystem;
using namespace slots;

namespace {

using Role = ChangeSlot::Role;
using Holds = ChangeSlot::Holds;

struct Builder {
    ChangeAnalysis& a;
    std::map<fs::path, int> by_path;

    int add(const fs::path& p, Role role, int entry) {
        const fs::path key = plain_path(p);
        if (const auto it = by_path.find(key); it != by_path.end()) return it->second;
        ChangeSlot s;
        s.path = p;
        s.role = role;
        s.entry = entry;
        a.names.push_back(std::move(s));
        by_path[key] = static_cast<int>(a.names.size()) - 1;
        return static_cast<int>(a.names.size()) - 1;
    }
};

// The kinds of bytes of the recorded versions: versions of one size and print (of one looks, or
// one inode number, in the earlier forms) are one kind.
void gather_kinds(ChangeAnalysis& a) {
    const JournalContents& c = a.journal;
    a.old_kind.assign(c.entries.size(), -1);
    a.new_kind.assign(c.entries.size(), -1);
    const auto kind_of = [&](const FileId& f, const std::optional<std::uint64_t>& print, JournalForm form) {
        for (std::size_t k = 0; k < a.kinds.size(); ++k) {
            const ChangeAnalysis::Kind& kind = a.kinds[k];
            bool same = false;
            switch (form) {
            case JournalForm::Prints:
                same = kind.size == f.size && kind.print == print;
                break;
            case JournalForm::Looks:
                same = looks_agree(kind.looks, f, a.numbers);
                break;
            case JournalForm::Numbers:
                same = kind.looks.ino == f.ino;
                break;
            case JournalForm::Bare:
                break;
            }
            if (same) return static_cast<int>(k);
        }
        ChangeAnalysis::Kind kind;
        kind.size = f.size;
        kind.print = print;
        kind.looks = f;
        a.kinds.push_back(kind);
        return static_cast<int>(a.kinds.size()) - 1;
    };
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const JournalEntry& e = c.entries[i];
        if (e.form == JournalForm::Bare) continue; // binds nothing
        if (e.had_old && e.old_file.ino != 0) {
            a.old_kind[i] = kind_of(e.old_file, e.old_print, e.form);
            a.kinds[static_cast<std::size_t>(a.old_kind[i])].versions.emplace_back(static_cast<int>(i), true);
        }
        if (!e.gone && e.new_file.ino != 0) {
            a.new_kind[i] = kind_of(e.new_file, e.new_print, e.form);
            a.kinds[static_cast<std::size_t>(a.new_kind[i])].versions.emplace_back(static_cast<int>(i),
                                                                                   false);
        }
    }
}

// Which kind the file at a slot holds.
void classify(ChangeAnalysis& a, ChangeSlot& s) {
    s.look = file_look(s.path);
    s.kind = -1;
    if (s.look.failed) {
        s.holds = Holds::Unknown;
        return;
    }
    if (s.look.none()) {
        s.holds = Holds::Absent;
        return;
    }
    s.holds = Holds::Other;
    if (!s.look.regular) return;
    // For a record that is not ours only the user's own hidden files hold its versions: another
    // user's file at one of its names is never put in place.
    if (!a.ours && s.role != Role::Model && s.look.owner != static_cast<unsigned>(::geteuid())) return;
    const JournalForm form = a.journal.form;
    std::vector<int> found;
    std::optional<std::optional<FileBytesPrint>> print;
    for (std::size_t k = 0; k < a.kinds.size(); ++k) {
        const ChangeAnalysis::Kind& kind = a.kinds[k];
        bool same = false;
        if (form == JournalForm::Prints) {
            if (kind.size != s.look.id.size || !kind.print) continue;
            if (!print) print = fingerprint_file(s.path);
            if (!*print) {
                s.holds = Holds::Unknown;
                return;
            }
            same = (*print)->size == kind.size && (*print)->print == *kind.print;
        } else if (form == JournalForm::Looks) {
            // A record not ours was most likely received: a copy cuts times to its step.
            same = looks_agree(s.look.id, kind.looks, a.numbers, !a.ours);
        } else if (form == JournalForm::Numbers) {
            same = s.look.id.ino == kind.looks.ino;
        }
        if (same) found.push_back(static_cast<int>(k));
    }
    if (found.size() > 1) {
        s.holds = Holds::Unknown; // looks that two versions share tell neither
        return;
    }
    if (found.empty()) return;
    s.holds = Holds::Version;
    s.kind = found.front();
    // A model file is the recorded one only where its times (and number, where numbers bind)
    // agree as well: a file put there since is none of the change's, whatever it holds. The time
    // as the disk shows it decides on every disk (whether a time set on a file stays there is
    // another question): the time recorded, or that time cut down to the step of a disk of coarser
    // times (a copy onto one, or from one): whole or even seconds, 10 ms, 100 ns, or the step the
    // disk of the folder shows now; any other time is a save made since.
    // A record that is not ours binds its files by their bytes alone.
    if (s.role == Role::Model && form == JournalForm::Prints && a.ours) {
        const ChangeAnalysis::Kind& kind = a.kinds[static_cast<std::size_t>(s.kind)];
        const auto disk_step = [&] {
            if (!a.time_step) a.time_step = time_step_in(a.journal_path);
            return *a.time_step;
        };
        s.agrees =
            std::any_of(kind.versions.begin(), kind.versions.end(), [&](const std::pair<int, bool>& v) {
                const JournalEntry& e = a.journal.entries[static_cast<std::size_t>(v.first)];
                const FileId& rec = v.second ? e.old_file : e.new_file;
                if (a.numbers && s.look.id.ino != rec.ino) return false;
                // A moved file that reached its new name as a copy the change made, on a disk that
                // keeps no time set on a file, has the time of that copy: its bytes alone tell it
                // (a file of the same bytes saved there since stands for it).
                if (!v.second && !a.journal.disk.times &&
                    moved_in(a.journal.entries, static_cast<std::size_t>(v.first), a.journal.id))
                    return true;
                return looks_agree(s.look.id, rec, false) ||
                       looks_agree(s.look.id, rec, false, true, disk_step());
            });
        // Nor does one older than every version it may hold (by more than the two seconds a disk
        // of coarser times cuts) hold any of them, whatever its bytes: no copy of a file, with its
        // times or without, is older than the file.
        const bool older =
            std::all_of(kind.versions.begin(), kind.versions.end(), [&](const std::pair<int, bool>& v) {
                const JournalEntry& e = a.journal.entries[static_cast<std::size_t>(v.first)];
                const FileId& rec = v.second ? e.old_file : e.new_file;
                return s.look.id.mtime_s < rec.mtime_s - 2;
            });
        if (!s.agrees && older) {
            s.holds = Holds::Other;
            s.kind = -1;
            s.agrees = true;
        }
    }
}

// Whether the folder was copied without its times, and which files hold a save made since.
void judge_saves(ChangeAnalysis& a) {
    const auto& entries = a.journal.entries;
    a.saved_since.assign(entries.size(), false);
    if (!a.ours) {
        // A record that is not ours tells a save made since by the bytes alone: a file holding none of
        // the versions it recorded.
        for (std::size_t i = 0; i < entries.size(); ++i)
            a.saved_since[i] = a.names[static_cast<std::size_t>(a.model_slot[i])].holds == Holds::Other;
        return;
    }
    if (a.journal.form != JournalForm::Prints) return;
    // An aside keeps the time of the earlier version it holds: a copy of the folder that lost the
    // times gives every aside a new one. Where the disk drops a time set on a file, an aside that
    // is a copy has a new time too; then the files in place, which keep theirs, tell as well.
    bool any_aside = false, any_agrees = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int s = a.aside_slot[i];
        if (s < 0) continue;
        const ChangeSlot& x = a.names[static_cast<std::size_t>(s)];
        if (x.holds != Holds::Version || x.kind != a.old_kind[i]) continue;
        any_aside = true;
        any_agrees = any_agrees || looks_agree(x.look.id, entries[i].old_file, false, true);
    }
    bool models_disagree = true, any_version = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChangeSlot& m = a.names[static_cast<std::size_t>(a.model_slot[i])];
        any_version = any_version || m.holds == Holds::Version;
        if (m.holds == Holds::Version && m.agrees) models_disagree = false;
    }
    // Before any aside stands (a stop just after the journal took its name), the files in place tell
    // alone: where every one holding a version the change recorded shows another time, the folder
    // was copied without its times (a save of every file with the very bytes it held is no likelier).
    a.copied = (any_aside && !any_agrees && (a.journal.disk.times || models_disagree)) ||
               (!any_aside && any_version && models_disagree);
    // On a disk that keeps no time set on a file, a copy the change or its way back made (an aside
    // where links are refused, one earlier version given to several files) has a time of its own.
    // A file holding its own earlier version there is taken for the way back's work: finishing the
    // way back writes nothing over it, whoever put those bytes there.
    const auto way_back_copy = [&](std::size_t i, const ChangeSlot& m) {
        return !a.journal.disk.times && m.holds == Holds::Version && a.old_kind[i] >= 0 &&
               m.kind == a.old_kind[i];
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChangeSlot& m = a.names[static_cast<std::size_t>(a.model_slot[i])];
        a.saved_since[i] = m.holds == Holds::Other ||
                           (m.holds == Holds::Version && !m.agrees && !a.copied && !way_back_copy(i, m));
    }
}

// Which file stands at its name holding the change's version (in_place), and which is missing while
// that version waits at a hidden name of the change (waiting, with the move that fills its name):
// the moved file's waiting name, the temporary of a file that never took its name, the second name
// of one whose name a copy of the folder lost. Only a regular file of the user's own waits for a
// name: another user's file is never put in place. The slots the fills take, and whether an aside
// is gone.
std::pair<std::set<int>, bool> find_in_place(ChangeAnalysis& a) {
    const auto& entries = a.journal.entries;
    // The files' times tell a save made since only where an aside that stands keeps its own time:
    // in a copy that lost the times, or with every aside gone, their bytes alone tell.
    bool times_tell = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int s = a.aside_slot[i];
        if (s < 0) continue;
        const ChangeSlot& x = a.names[static_cast<std::size_t>(s)];
        times_tell = times_tell ||
                     (x.holds == Holds::Version && looks_agree(x.look.id, entries[i].old_file, false, true));
    }
    bool aside_gone = false;
    std::set<int> used;
    const auto own = static_cast<unsigned>(::geteuid());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        const int ms = a.model_slot[i];
        const ChangeSlot& m = a.names[static_cast<std::size_t>(ms)];
        bool in_place = e.gone ? m.holds == Holds::Absent
                               : m.holds == Holds::Version && a.new_kind[i] >= 0 && m.kind == a.new_kind[i] &&
                                     (m.agrees || !times_tell);
        if (!in_place && !e.gone && m.holds == Holds::Absent && a.new_kind[i] >= 0)
            for (std::size_t s = 0; s < a.names.size(); ++s) {
                const ChangeSlot& x = a.names[s];
                if (x.role == Role::Model || x.role == Role::Free || x.role == Role::Staged) continue;
                if (x.holds != Holds::Version || x.kind != a.new_kind[i] || used.count(static_cast<int>(s)))
                    continue;
                if (!x.look.regular || x.look.owner != own) continue;
                used.insert(static_cast<int>(s));
                a.fills.push_back({WayOutStep::Kind::Move, x.path, m.path, static_cast<int>(s), ms});
                a.waiting[i] = true;
                break;
            }
        // The kept-editing record an editing's Yes writes as a new file goes at that editing's
        // end, which follows its change once the change is done: gone, and its version waiting
        // nowhere, it was in place.
        const bool editing_ended =
            !e.gone && !e.had_old && m.holds == Holds::Absent && !a.waiting[i] &&
            equal_nocase(e.target.filename().string(), fs::path(a.journal.model).stem().string() + ".{K}");
        a.in_place[i] = in_place || editing_ended;
        if (leaves_aside(e) && (a.aside_slot[i] < 0 ||
                                a.names[static_cast<std::size_t>(a.aside_slot[i])].holds == Holds::Absent))
            aside_gone = true;
    }
    return {used, aside_gone};
}

// The steps that finish a change that reached its end: each waiting file takes its name, then the rest
// of its work names go, but those that hold what it did not record (`finish_left`), then its folders
// that hold nothing else.
void plan_finish(ChangeAnalysis& a, const std::set<int>& used) {
    a.finish = a.fills;
    for (std::size_t s = 0; s < a.names.size(); ++s) {
        const ChangeSlot& x = a.names[s];
        if (x.role == Role::Model || x.role == Role::Free || x.role == Role::Staged ||
            x.holds == Holds::Absent || used.count(static_cast<int>(s)))
            continue;
        const bool temporary = x.role == Role::Second || x.role == Role::Copy || x.temporary;
        if (x.holds == Holds::Version || (temporary && x.look.regular)) {
            a.finish.push_back({WayOutStep::Kind::Remove, x.path, {}, static_cast<int>(s), -1});
        } else if (temporary && x.look.folder) {
            a.finish.push_back({WayOutStep::Kind::RemoveFolder, x.path, {}, static_cast<int>(s), -1});
        } else {
            a.finish_left.push_back(static_cast<int>(s));
        }
    }
    for (const fs::path& folder : {a.staging, a.aside_folder}) {
        if (folder.empty() || file_look(folder).none()) continue;
        const bool keeps =
            std::any_of(
                a.finish_left.begin(), a.finish_left.end(),
                [&](int s) { return lies_within(a.names[static_cast<std::size_t>(s)].path, folder); }) ||
            unknown_in(a, folder).has_value();
        if (!keeps) a.finish.push_back({WayOutStep::Kind::RemoveFolder, folder, {}, -1, -1});
    }
}

// Whether the change reached its end, goes forward or may be finished, and the steps that finish it.
void find_end(ChangeAnalysis& a) {
    const auto& entries = a.journal.entries;
    a.in_place.assign(entries.size(), false);
    a.waiting.assign(entries.size(), false);
    if (entries.empty()) return;
    // Only the prints of the bytes prove an end: in the earlier forms of a record, which bind by looks,
    // a change is never taken to have ended or to go forward. Which file stands at its name and which
    // waits is told in every form, for the words and for finishing on the user's word.
    const bool prints = a.journal.form == JournalForm::Prints;
    const auto [used, aside_gone] = find_in_place(a);
    // Once its end has begun, a change only goes forward where every file holds its version or a save
    // made since; finishing it makes the model whole where every other file waits for its name.
    const bool end_begun = prints && a.end_begun;
    bool all_in_place = true, all_once_filled = true, forward = end_begun, finishable = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        all_in_place = all_in_place && a.in_place[i];
        all_once_filled = all_once_filled && (a.in_place[i] || a.waiting[i]);
        forward = forward && (a.in_place[i] || a.saved_since[i]);
        finishable = finishable && (a.in_place[i] || a.waiting[i] || (end_begun && a.saved_since[i]));
        if (a.saved_since[i] && !end_begun) finishable = false;
    }
    // Nothing of the change cannot be read: an unreadable name may hold what finishing would need.
    for (const ChangeSlot& x : a.names)
        if (x.holds == Holds::Unknown) finishable = false;
    a.forward = prints && (forward || (all_in_place && aside_gone));
    a.finishable = finishable;
    // Its end: every file in place, or once the waiting ones take their names, and an aside gone.
    if (!prints || !all_once_filled || !aside_gone) return;
    a.ended = all_in_place;
    a.ends_once_filled = !all_in_place;
    plan_finish(a, used);
}
} // namespace

bool ChangeAnalysis::any_saved_since() const {
    return std::find(saved_since.begin(), saved_since.end(), true) != saved_since.end();
}

bool ChangeAnalysis::model_as_before() const {
    if (!missing.empty() || !blocked.empty() || !undecided.empty()) return false;
    if (std::any_of(edited.begin(), edited.end(), [](const EditedSlot& e) {
            return e.holds != EditedSlot::Holds::Earlier && e.holds != EditedSlot::Holds::Both;
        }))
        return false;
    for (const WayOutStep& s : steps) {
        const int touched = s.kind == WayOutStep::Kind::Remove || s.kind == WayOutStep::Kind::RemoveFolder
                                ? s.from_slot
                                : s.to_slot;
        if (touched >= 0 && names[static_cast<std::size_t>(touched)].role == ChangeSlot::Role::Model)
            return false;
        if (s.kind == WayOutStep::Kind::Move && s.from_slot >= 0 &&
            names[static_cast<std::size_t>(s.from_slot)].role == ChangeSlot::Role::Model)
            return false;
    }
    return true;
}

bool ChangeAnalysis::unproven_by_times() const {
    if (!blocked.empty() || !undecided.empty()) return false;
    bool times = false;
    for (const WayOutStep& s : steps) {
        if (s.to_slot >= 0 && names[static_cast<std::size_t>(s.to_slot)].role == ChangeSlot::Role::Free) {
            const ChangeSlot& from = names[static_cast<std::size_t>(s.from_slot)];
            if (!(from.role == ChangeSlot::Role::Kept && from.entry >= 0 &&
                  kept_as_saved[static_cast<std::size_t>(from.entry)]))
                return false;
        }
        for (const int slot : {s.from_slot, s.to_slot}) {
            if (slot < 0) continue;
            const ChangeSlot& x = names[static_cast<std::size_t>(slot)];
            if (x.role == ChangeSlot::Role::Model && x.holds == ChangeSlot::Holds::Version && !x.agrees)
                times = true;
        }
    }
    for (const int l : left)
        if (names[static_cast<std::size_t>(l)].role != ChangeSlot::Role::Model) return false;
    return times || times_lost();
}

bool ChangeAnalysis::actable() const {
    if (!blocked.empty() || !undecided.empty()) return false;
    // A free name is taken only by the earlier version of a file kept as it was saved: any other
    // is a step for the user to see.
    for (const WayOutStep& s : steps) {
        if (s.to_slot < 0 || names[static_cast<std::size_t>(s.to_slot)].role != ChangeSlot::Role::Free)
            continue;
        const ChangeSlot& from = names[static_cast<std::size_t>(s.from_slot)];
        const bool kept = from.role == ChangeSlot::Role::Kept && from.entry >= 0 &&
                          kept_as_saved[static_cast<std::size_t>(from.entry)];
        if (!kept) return false;
    }
    // A work name of the change holding what it did not record is left for the user to see: its
    // journal stays with it.
    for (const int l : left)
        if (names[static_cast<std::size_t>(l)].role != ChangeSlot::Role::Model) return false;
    for (const WayOutStep& s : steps)
        for (const int slot : {s.from_slot, s.to_slot}) {
            if (slot < 0) continue;
            const ChangeSlot& x = names[static_cast<std::size_t>(slot)];
            if (x.role == ChangeSlot::Role::Model && x.holds == ChangeSlot::Holds::Version && !x.agrees)
                return false;
        }
    return !times_lost();
}

bool ChangeAnalysis::times_lost() const {
    if (!copied) return false;
    for (const int m : model_slot) {
        const ChangeSlot& x = names[static_cast<std::size_t>(m)];
        if (x.holds == ChangeSlot::Holds::Version && !x.agrees) return true;
    }
    return false;
}

ChangeAnalysis analyse_change(const JournalContents& c, const fs::path& journal_path, const fs::path& model,
                              const std::function<fs::path(const fs::path&)>& free_name,
                              const std::vector<std::size_t>& kept_as_saved) {
    AnalysisOptions options;
    options.kept_as_saved = kept_as_saved;
    return analyse_change(c, journal_path, model, free_name, options);
}

namespace {

// Every name of the change of `a` (of the model file `model`) as a slot: its model files, their
// asides, the temporaries, waiting names and staged names of its entries, the temporaries of copies
// of those under its id (as an earlier writer named them), and every other work name of its id beside
// the model. Whether the change is a new model's, staged.
bool add_names(ChangeAnalysis& a, Builder& b, const fs::path& model) {
    const fs::path folder = folder_of(a.journal_path);
    const std::string& id = a.journal.id;
    const auto& entries = a.journal.entries;
    a.model_slot.assign(entries.size(), -1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        fs::path file = e.target;
        try {
            file = written_file(e);
        } catch (const Refusal&) {
            throw;
        } catch (const RuntimeError&) {
        }
        a.model_slot[i] = b.add(file, Role::Model, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        if (e.had_old || e.gone) b.add(e.aside, Role::Kept, static_cast<int>(i));
    }
    const bool staged =
        a.journal.staged || std::any_of(entries.begin(), entries.end(), [&](const JournalEntry& e) {
            return plain_path(e.aside.parent_path()) == plain_path(work_path(model, WorkKind::Aside, id));
        });
    if (staged) a.staging = work_path(model, WorkKind::Staging, id);
    if (const fs::path f = work_path(model, WorkKind::Aside, id); file_look(f).folder) a.aside_folder = f;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        if (e.gone) continue;
        b.add(work_path(e.target, WorkKind::Temporary, id), Role::Second, static_cast<int>(i));
        b.add(waiting_name(e.target, id), Role::Kept, -1);
        if (staged) b.add(a.staging / e.target.filename(), Role::Staged, static_cast<int>(i));
    }
    // The temporaries of copies of its names under the change's id, as an earlier writer named them
    // (a copy's temporary has an id of its own now, and goes as any lone temporary).
    const std::size_t named = a.names.size();
    for (std::size_t s = 0; s < named; ++s)
        if (a.names[s].role == Role::Kept || a.names[s].role == Role::Second)
            b.add(work_path(a.names[s].path, WorkKind::Temporary, id), Role::Copy, a.names[s].entry);
    // Every other work name of the change's id beside the model.
    if (const auto names = root_list(folder))
        for (const std::string& n : *names) {
            const auto w = parse_work_name(n);
            if (!w || w->id != id || w->kind == WorkKind::Journal) continue;
            if (w->kind == WorkKind::Staging && staged) continue;
            if (w->kind == WorkKind::Aside &&
                plain_path(folder / n) == plain_path(work_path(model, WorkKind::Aside, id)))
                continue; // the aside folder of an earlier form: its files are the entries' asides
            const int at = b.add(folder / n, Role::Stray, -1);
            a.names[static_cast<std::size_t>(at)].temporary =
                w->kind == WorkKind::Temporary || w->kind == WorkKind::Staging;
        }
    return staged;
}

// The steps the change's own names show made, and so which entries never touched their model file
// and whether the change's end had begun. Every old file got its second name before any file took
// its place, in the journal's order, and a new file leaves its temporary or staged name only as it
// takes its place. An entry whose old file has no second name never moved (or was put back); a new
// file still at its temporary or staged name never came. A second name missing before one that is
// there was made and lost since (a copy of the folder that lost names); so was every one once a file
// has taken its place.
void read_steps_made(ChangeAnalysis& a, const Builder& b, bool staged) {
    const std::string& id = a.journal.id;
    const auto& entries = a.journal.entries;
    a.untouched.assign(entries.size(), false);
    const auto present = [&](const fs::path& p, Role role) {
        const auto it = b.by_path.find(plain_path(p));
        return it != b.by_path.end() && a.names[static_cast<std::size_t>(it->second)].role == role &&
               a.names[static_cast<std::size_t>(it->second)].holds != Holds::Absent;
    };
    const auto source_of = [&](const JournalEntry& e) {
        return staged ? a.staging / e.target.filename() : work_path(e.target, WorkKind::Temporary, id);
    };
    std::size_t last_kept = 0; // one past the last entry whose second name is there
    bool placed = false;
    for (const PlannedStep& p : change_steps(entries, id)) {
        const JournalEntry& e = entries[p.entry];
        if (p.step == EntryStep::Keep && present(e.aside, Role::Kept)) last_kept = p.entry + 1;
        if (p.step == EntryStep::Place && !moved_in(entries, p.entry, id) &&
            !present(source_of(e), staged ? Role::Staged : Role::Second))
            placed = true;
    }
    // The change's end removes the asides, once every file took its place: an aside gone whose
    // second name was made shows that every file that goes went too.
    a.end_begun = false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (keeps_old(entries[i]) && (placed || i < last_kept) && !present(entries[i].aside, Role::Kept))
            a.end_begun = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        const ChangeSlot& m = a.names[static_cast<std::size_t>(a.model_slot[i])];
        const bool source_there = present(source_of(e), staged ? Role::Staged : Role::Second);
        const bool model_new = m.holds == Holds::Version && m.kind == a.new_kind[i];
        const auto source_new = [&] {
            const auto it = b.by_path.find(plain_path(source_of(e)));
            if (it == b.by_path.end()) return false;
            const ChangeSlot& x = a.names[static_cast<std::size_t>(it->second)];
            return x.holds == Holds::Version && x.kind == a.new_kind[i];
        };
        // A new file still at its temporary or staged name never took its place, and the model's
        // name holds what it holds. One that takes a free name by a second link keeps its
        // temporary name until the link is made: where the model's name holds the new file's
        // bytes, it came. One that replaces a file takes its name by a single rename, which leaves
        // its temporary name empty: where that name still holds the new file, a file of its bytes
        // at the model's name that is not the one recorded (in time or number) was put there
        // since (another save of the very same). An empty model's name lost its old file (a copy
        // of the folder kept it under its aside's name alone), which the way back puts there again.
        const bool as_it_is = e.had_old ? m.holds != Holds::Absent && m.holds != Holds::Unknown &&
                                              (!model_new || (!m.agrees && source_new()))
                                        : !model_new && m.holds != Holds::Unknown;
        if (!e.gone && !moved_in(entries, i, id))
            a.untouched[i] = source_there && as_it_is;
        else if (e.gone && old_file_moves(e))
            // A moved file whose own name is there never left it.
            a.untouched[i] = !m.look.none() && !m.look.failed;
        else if (keeps_old(e))
            a.untouched[i] = !present(e.aside, Role::Kept) && i >= last_kept && !placed;
        else if (e.gone)
            a.untouched[i] = !present(e.aside, Role::Kept) && !a.end_begun;
    }
    a.aside_slot.assign(entries.size(), -1);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (leaves_aside(entries[i]))
            if (const auto it = b.by_path.find(plain_path(entries[i].aside)); it != b.by_path.end())
                a.aside_slot[i] = it->second;
}

} // namespace

ChangeAnalysis analyse_change(const JournalContents& c, const fs::path& journal_path, const fs::path& model,
                              const std::function<fs::path(const fs::path&)>& free_name,
                              const AnalysisOptions& options) {
    ChangeAnalysis a;
    a.ours = options.ours;
    a.journal = c;
    a.journal_path = journal_path;
    a.numbers = numbers_hold(c.disk, folder_of(journal_path));
    for (JournalEntry& e : a.journal.entries)
        e.numbers_bind = a.numbers;
    gather_kinds(a);
    Builder b{a, {}};
    const bool staged = add_names(a, b, model);
    for (ChangeSlot& s : a.names)
        classify(a, s);
    judge_edited(a);
    read_steps_made(a, b, staged);
    judge_saves(a);
    find_end(a);
    // The entries whose file is kept as it was saved: the way back leaves them.
    const auto& entries = a.journal.entries;
    a.kept_as_saved.assign(entries.size(), false);
    for (const std::size_t i : options.kept_as_saved)
        if (i < entries.size()) a.kept_as_saved[i] = a.untouched[i] = true;
    plan_way_back(a, free_name);
    return a;
}

std::optional<std::string> unknown_in(const ChangeAnalysis& a, const fs::path& folder) {
    const auto names = root_list(folder);
    if (!names) return std::string();
    for (const std::string& n : *names) {
        const fs::path p = plain_path(folder / n);
        if (std::none_of(a.names.begin(), a.names.end(),
                         [&](const ChangeSlot& x) { return plain_path(x.path) == p; }))
            return n;
    }
    return std::nullopt;
}

fs::path served_file(const fs::path& hidden) {
    const auto w = parse_work_name(hidden.filename().string());
    if (!w) return hidden;
    const fs::path folder = hidden.parent_path();
    if (!shortened_extension(w->base)) return folder / w->base;
    // A long name cut short: the file of the folder whose name it cuts.
    if (const auto names = root_list(folder))
        for (const std::string& n : *names)
            if (n != w->base && !parse_work_name(n) && work_base_serves(w->base, n)) return folder / n;
    return folder / w->base;
}

fs::path served_by(const ChangeAnalysis& a, const ChangeSlot& x) {
    if (x.entry >= 0 && static_cast<std::size_t>(x.entry) < a.journal.entries.size()) {
        const JournalEntry& e = a.journal.entries[static_cast<std::size_t>(x.entry)];
        const bool waits = old_file_moves(e) && plain_path(e.aside) == plain_path(x.path);
        if (!waits) return e.target;
    }
    return served_file(x.path);
}

fs::path free_name_beside(const fs::path& file, const std::vector<fs::path>& taken) {
    for (int n = 1; n <= kFreeNamesSought; ++n) {
        fs::path p = file;
        p += n == 1 ? ".kept" : ".kept" + std::to_string(n);
        const bool listed = std::any_of(taken.begin(), taken.end(), [&](const fs::path& t) {
            return equal_nocase(plain_path(t).string(), plain_path(p).string());
        });
        if (listed) continue;
        // A name that cannot be looked at is neither free nor taken: the search ends with why (a
        // disk that went away answers every look so).
        const FileLook look = file_look(p);
        if (look.failed) {
            const int number = error_number_for(std::error_code(look.error, std::generic_category()), 75);
            raise(number, std::string(error_text(number)) + ": " + p.string());
        }
        if (look.none()) return p;
    }
    raise(75, std::string(error_text(75)) + ": no free name is left beside " + file.string() + " (" +
                  std::to_string(kFreeNamesSought) + " are taken)");
}

} // namespace qx
