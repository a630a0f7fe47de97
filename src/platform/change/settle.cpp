// Settling a record of ours at an opening: the first outcome of its table whose rule holds (Recovery::
// settle, whose comment is the table), and each outcome's acts: finishing a change that had reached
// its end, keeping the files as they stand (a change going forward, or on the user's word), keeping
// the model as a save made since left it, or taking the way back; else the record is named.

#include "platform/change/recovery_parts.h"

#include "platform/change/edited_files.h"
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

namespace qx::recovery {

bool Recovery::settle(const FoundWork& j, JournalRead& r, const std::string& of_model, bool acts,
                      bool removable, JournalFinding f, bool this_model, const std::optional<Chosen>& pre) {
    FoundJournal& fj = r.file();
    const JournalContents& c = r.contents();
    const fs::path model_file = folder / of_model;
    ChangeAnalysis a = analyse_change(c, j.path, model_file, {});
    // An answer given about its machine is done as its words said: finishing there names every hidden
    // file of the change, an ended one too.
    if (acts && this_model && pre &&
        (pre->answer == RecordAnswer::Finish || pre->answer == RecordAnswer::KeepAsTheyStand))
        return on_word_about_machine(j, r, a, of_model, *pre);
    if (acts && (a.ended || a.ends_once_filled)) return finish(j, fj, a, of_model, f);
    if (acts && this_model && a.goes_forward())
        return keep_standing(j, fj, a, of_model, SettledChange::How::Forward);
    // Files of it saved since stay as they were saved. Of the model's own files, the whole model
    // stays as that save left it (a later save may have written files the record does not
    // name), and the change's hidden versions get names of their own; a file the models of the
    // folder share that another change saved is kept as saved, its earlier version moved to a
    // name of its own, and the model's own files are settled.
    std::vector<std::size_t> shared_saved;
    bool own_saved = false;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        if (!a.saved_since[i]) continue;
        if (shared_model_file(c.entries[i].target.filename().string()))
            shared_saved.push_back(i);
        else
            own_saved = true;
    }
    // Only before the change's end began: a change whose end began only goes forward.
    if (acts && this_model && own_saved && !a.end_begun) return keep_as_saved(j, fj, a, of_model, f);
    if (acts && !shared_saved.empty()) a = analyse_change(c, j.path, model_file, {}, shared_saved);
    const bool whole = way_back_whole(a);
    const bool scope = this_model || a.model_as_before() || save_of_its_own_files(a, of_model);
    if (acts && a.actable() && whole && scope) return take_back(j, r, a, of_model, f, this_model, pre);
    // A record of ours that only the files' times keep from being taken back (a copy that kept no
    // times) proves nothing by itself: on the user's word it is put back as a record not ours would be,
    // by the files' bytes, keeping every file it replaces.
    if (acts && removable && this_model && a.unproven_by_times() && (ask.unkeyed || pre))
        return unkeyed(j, r, c, true);
    return name_or_ask(j, r, a, of_model, acts, removable, std::move(f), this_model, pre);
}

bool Recovery::on_word_about_machine(const FoundWork& j, JournalRead& r, ChangeAnalysis& a,
                                     const std::string& of_model, const Chosen& pre) {
    const FilesState st = files_state(a);
    const bool finish = finish_offered(a, st);
    const bool offered = pre.answer == RecordAnswer::Finish
                             ? finish
                             : !finish && !put_back_on_offer(a, r.contents(), of_model);
    if (!offered) return changed_since_asked(j, true);
    return keep_standing(j, r.file(), a, of_model,
                         finish ? SettledChange::How::FinishedOnWord : SettledChange::How::KeptStanding);
}

bool Recovery::take_back(const FoundWork& j, JournalRead& r, ChangeAnalysis& a, const std::string& of_model,
                         const JournalFinding& f, bool this_model, const std::optional<Chosen>& pre) {
    const JournalContents& c = r.contents();
    const bool changed = !a.model_as_before();
    SettledChange done;
    done.model = of_model;
    done.record = j.path;
    done.state = files_state(a);
    done.versions = versions_of(a);
    done.staged = a.journal.staged || !a.staging.empty();
    for (const WayOutStep& st : a.steps) {
        if (st.kind == WayOutStep::Kind::Remove) {
            if (const auto t = target_name(a, st.from_slot)) done.removed.push_back(*t);
        } else if (st.kind != WayOutStep::Kind::RemoveFolder) {
            if (const auto t = target_name(a, st.to_slot)) done.restored.push_back(*t);
        }
    }
    // The change of an editing's Leave Editor > Yes binds the model's kept-editing record as
    // a new file: put back, the editing did not end either.
    done.editing_undone = ends_an_editing(c, of_model);
    done.edited = edited_as_seen(a);
    for (const WayOutStep& st : a.steps) {
        if (st.kind != WayOutStep::Kind::Move || st.from_slot < 0 || st.to_slot < 0) continue;
        const ChangeSlot& from = a.names[static_cast<std::size_t>(st.from_slot)];
        if (from.entry >= 0 && a.kept_as_saved[static_cast<std::size_t>(from.entry)] &&
            a.names[static_cast<std::size_t>(st.to_slot)].role == ChangeSlot::Role::Free)
            done.saved_since.emplace_back(a.journal.entries[static_cast<std::size_t>(from.entry)].target,
                                          st.to);
    }
    // The editing the change ended goes back with it before its record goes, its edited values kept.
    bool back = take_way_back(a);
    EditingPutBack editing;
    if (back && !a.edited.empty()) {
        editing = put_back_editing(a);
        done.edited_kept = editing.kept;
        back = editing.failure.empty();
    }
    if (back && r.file().remove()) {
        if (changed || done.editing_undone || !done.saved_since.empty() || pre)
            report.settled.push_back(std::move(done));
        return true;
    }
    // A step failed, or the files changed meanwhile: named as they are now.
    ChangeAnalysis now = analyse_change(c, j.path, folder / of_model, {});
    JournalFinding left = finding_of(now);
    left.failure = editing.failure;
    left.edited_kept = editing.kept;
    left.why = JournalFinding::Why::NotPutBack;
    left.closes = this_model && !now.model_as_before();
    left.owner = f.owner;
    left.other_model = !this_model;
    report.left.push_back(std::move(left));
    return false;
}

bool Recovery::name_or_ask(const FoundWork& j, JournalRead& r, ChangeAnalysis& a, const std::string& of_model,
                           bool acts, bool removable, JournalFinding f, bool this_model,
                           const std::optional<Chosen>& pre) {
    FoundJournal& fj = r.file();
    const fs::path model_file = folder / of_model;
    const bool whole = way_back_whole(a);
    JournalFinding named = finding_of(a);
    named.owner = f.owner;
    named.model = of_model;
    named.other_model = !this_model;
    named.whole = whole;
    if (!acts) named.why = f.why;
    named.no_model_file = !this_model && file_look(model_file).none();
    named.closes = this_model && !a.model_as_before();
    // One under which nothing of its change is left goes.
    if (!named.closes && removable && a.steps.empty() && a.left.empty()) return fj.remove();
    // A record of ours whose way back cannot give the model whole: the model stays closed, or on
    // the user's word its change is finished (where that gives the model whole) or its files are kept
    // as they stand (the default changes nothing). An answer given already about its machine is not
    // followed by a second question.
    named.state = files_state(a);
    named.can_finish = finish_offered(a, named.state);
    if (acts && removable && this_model && named.closes && !whole && !pre && ask.not_whole) {
        const auto read = r.as_read();
        named.asked = true;
        const RecordAnswer answer = ask.not_whole(named);
        const bool offered = answer == RecordAnswer::Finish            ? named.can_finish
                             : answer == RecordAnswer::KeepAsTheyStand ? !named.can_finish
                                                                       : false;
        if (offered) {
            // A fresh look at its name: another file moved there while the question was open is no
            // longer the record, whatever the open file still reads.
            if (!read || !record_still(j.path, *read)) return changed_since_asked(j, true);
            ChangeAnalysis now = analyse_change(r.contents(), j.path, model_file, {});
            const bool finish = finish_offered(now, files_state(now));
            if (way_back_whole(now) || now.goes_forward() || finish != (answer == RecordAnswer::Finish))
                return changed_since_asked(j, true);
            return keep_standing(j, fj, now, of_model,
                                 finish ? SettledChange::How::FinishedOnWord
                                        : SettledChange::How::KeptStanding);
        }
    }
    report.left.push_back(std::move(named));
    return false;
}

bool Recovery::finish(const FoundWork& j, FoundJournal& fj, ChangeAnalysis& a, const std::string& of_model,
                      const JournalFinding& f) {
    StepsTaken t = carry_out(a, a.finish, StepProof::Ended);
    // The files that took their names from where they waited.
    std::vector<fs::path> filled;
    for (std::size_t i = 0; i < a.fills.size() && i < t.taken; ++i)
        if (const auto target = target_name(a, a.finish[i].to_slot)) filled.push_back(*target);
    if (t.failure.empty()) {
        std::vector<fs::path> left;
        for (const int s : a.finish_left)
            left.push_back(a.names[static_cast<std::size_t>(s)].path);
        const std::vector<WayOutStep> steps = visible_plan(a, left);
        const MadeVisible v = visible_made(a, steps, carry_out(a, steps, StepProof::None));
        if (v.failure.empty() && fj.remove()) {
            if (!v.named.empty() || !filled.empty()) {
                SettledChange done;
                done.how = SettledChange::How::Finished;
                done.model = of_model;
                done.record = j.path;
                done.named = v.named;
                done.restored = filled;
                report.settled.push_back(std::move(done));
            }
            return true;
        }
    }
    // What could not go is named with its record, which the next opening finishes.
    JournalFinding left;
    left.journal = j.path;
    left.model = of_model;
    left.owner = f.owner;
    left.why = JournalFinding::Why::Unfinished;
    left.other_model = of_model != model_name;
    for (const ChangeSlot& s : a.names)
        if (s.role != ChangeSlot::Role::Model && s.role != ChangeSlot::Role::Free &&
            !file_look(s.path).none())
            left.left.push_back(s.path);
    report.left.push_back(std::move(left));
    return false;
}

MadeVisible Recovery::fill_and_name(ChangeAnalysis& a, const std::string& of_model, bool fill,
                                    std::vector<fs::path>& restored) const {
    std::vector<WayOutStep> steps = fill ? a.fills : std::vector<WayOutStep>{};
    std::vector<fs::path> hidden = hidden_of(a, of_model);
    std::erase_if(hidden, [&](const fs::path& h) {
        return std::any_of(steps.begin(), steps.end(),
                           [&](const WayOutStep& st) { return plain_path(st.from) == plain_path(h); });
    });
    const std::size_t fills = steps.size();
    return caught([&] {
        const std::vector<WayOutStep> named = visible_plan(a, hidden);
        steps.insert(steps.end(), named.begin(), named.end());
        append_staging_removal(a, steps);
        const StepsTaken t = carry_out(a, steps, StepProof::None);
        for (std::size_t i = 0; i < fills && i < t.taken; ++i)
            if (const auto target = target_name(a, steps[i].to_slot)) restored.push_back(*target);
        return visible_made(a, steps, t);
    });
}

bool Recovery::keep_standing(const FoundWork& j, FoundJournal& fj, ChangeAnalysis& a,
                             const std::string& of_model, SettledChange::How how) {
    SettledChange done;
    done.how = how;
    done.model = of_model;
    done.record = j.path;
    done.state = files_state(a);
    done.versions = versions_of(a);
    done.staged = a.journal.staged || !a.staging.empty();
    // Going forward, and finishing on the user's word, each waiting file takes its empty name.
    done.edited = edited_as_seen(a);
    const bool fill = how == SettledChange::How::Forward || how == SettledChange::How::FinishedOnWord;
    const MadeVisible v = fill_and_name(a, of_model, fill, done.restored);
    done.named = v.named;
    done.failure = v.failure;
    done.others = others_hidden(a.journal.id);
    const bool gone = done.failure.empty() && remove_settled(fj, done);
    // An editing the change ended stays saved with it: its backups are named as the change's earlier
    // versions are.
    done.editing_saved = gone && editing_kept_saved(a.journal, of_model);
    report.settled.push_back(std::move(done));
    return gone;
}

bool Recovery::keep_as_saved(const FoundWork& j, FoundJournal& fj, ChangeAnalysis& a,
                             const std::string& of_model, const JournalFinding& f) {
    SettledChange done;
    done.how = SettledChange::How::AsSaved;
    done.model = of_model;
    done.record = j.path;
    done.state = files_state(a);
    done.versions = versions_of(a);
    done.staged = a.journal.staged || !a.staging.empty();
    for (std::size_t i = 0; i < a.journal.entries.size(); ++i)
        if (a.saved_since[i]) done.saved_since.emplace_back(a.journal.entries[i].target, fs::path());
    std::vector<WayOutStep> steps;
    // A file of the model missing at its name takes its version from before the change from its aside,
    // where that is the user's own regular file of that version, by a rename that replaces nothing;
    // one that cannot is named missing, and the model does not open.
    std::vector<fs::path> filled;
    const auto own = static_cast<unsigned>(::geteuid());
    for (std::size_t i = 0; i < a.journal.entries.size(); ++i) {
        const JournalEntry& e = a.journal.entries[i];
        const ChangeSlot& m = a.names[static_cast<std::size_t>(a.model_slot[i])];
        if (m.holds != ChangeSlot::Holds::Absent || !e.had_old || e.gone) continue;
        const int at = a.aside_slot[i];
        const ChangeSlot* aside = at >= 0 ? &a.names[static_cast<std::size_t>(at)] : nullptr;
        if (aside && aside->holds == ChangeSlot::Holds::Version && aside->kind == a.old_kind[i] &&
            aside->look.regular && aside->look.owner == own) {
            steps.push_back({WayOutStep::Kind::Move, aside->path, m.path, at, a.model_slot[i]});
            filled.push_back(e.target);
        } else {
            done.absent.push_back(e.target);
        }
    }
    const std::size_t fills = steps.size();
    const MadeVisible v = caught([&] {
        std::vector<fs::path> versions;
        for (const fs::path& h : hidden_of(a, of_model)) {
            // An aside that fills its file's name is not given a name of its own.
            if (std::any_of(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(fills),
                            [&](const WayOutStep& st) { return plain_path(st.from) == plain_path(h); }))
                continue;
            const auto w = parse_work_name(h.filename().string());
            // A newer version of a change whose end had not begun was never reported saved (a
            // temporary of it, or a new model's file still in its staging folder).
            const bool staged = std::any_of(a.names.begin(), a.names.end(), [&](const ChangeSlot& x) {
                return x.role == ChangeSlot::Role::Staged && plain_path(x.path) == plain_path(h);
            });
            if (((w && w->kind == WorkKind::Temporary) || staged) && !a.end_begun) {
                const std::vector<WayOutStep> drop = visible_plan(a, {h});
                if (!drop.empty() && drop.front().kind == WayOutStep::Kind::Move) {
                    a.names.pop_back(); // the visible name it does not take
                    steps.push_back({WayOutStep::Kind::Remove, h, {}, drop.front().from_slot, -1});
                } else {
                    steps.insert(steps.end(), drop.begin(), drop.end());
                }
                continue;
            }
            versions.push_back(h);
        }
        const std::vector<WayOutStep> named = visible_plan(a, versions);
        steps.insert(steps.end(), named.begin(), named.end());
        const StepsTaken t = carry_out(a, steps, StepProof::TakenBack);
        for (std::size_t i = 0; i < fills && i < t.taken; ++i)
            done.restored.push_back(filled[i]);
        for (std::size_t i = t.taken; i < fills; ++i)
            done.absent.push_back(filled[i]);
        return visible_made(a, steps, t);
    });
    done.named = v.named;
    done.failure = v.failure;
    const bool gone = done.failure.empty() && fj.remove();
    // An editing the change ended stays saved with the files as saved: its backups, the values from
    // before it, are named as the change's earlier versions are.
    done.edited = edited_as_seen(a);
    done.editing_saved = gone && editing_kept_saved(a.journal, of_model);
    // A change that touched none of its files, and kept no earlier version, leaves nothing to
    // tell: it goes without a word.
    const bool touched = std::find(a.untouched.begin(), a.untouched.end(), false) != a.untouched.end();
    if (touched || !done.named.empty() || !gone) report.settled.push_back(std::move(done));
    if (gone) return true;
    JournalFinding left = finding_of(a);
    left.owner = f.owner;
    left.why = JournalFinding::Why::NotPutBack;
    left.closes = false;
    report.left.push_back(std::move(left));
    return false;
}

} // namespace qx::recovery
