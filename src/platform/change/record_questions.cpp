// The questions about a record the opening cannot settle by itself, and what their answers do: a
// record of the user's own without our code (received, copied, of another key or an earlier form),
// and a change of another machine whose lock is not seen here. Each question is built from what the
// record's files hold and offers only the answers that make the model whole where one can.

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

namespace {

// The files a put-back of `a` replaces: each model file it moves to a free name of its own first.
std::vector<fs::path> replaced_by(const ChangeAnalysis& a) {
    std::vector<fs::path> replaced;
    for (const WayOutStep& st : a.steps)
        if (st.kind == WayOutStep::Kind::Move && st.from_slot >= 0 && st.to_slot >= 0 &&
            a.names[static_cast<std::size_t>(st.from_slot)].role == ChangeSlot::Role::Model &&
            a.names[static_cast<std::size_t>(st.to_slot)].role == ChangeSlot::Role::Free)
            replaced.push_back(a.names[static_cast<std::size_t>(st.from_slot)].path);
    return replaced;
}

} // namespace

bool Recovery::put_back_on_offer(const ChangeAnalysis& a, const JournalContents& c,
                                 const std::string& of_model,
                                 std::optional<ChangeAnalysis>* as_not_ours) const {
    const fs::path model = folder / of_model;
    if (a.ours && a.actable()) return put_back_offered(a, files_state(a), true, of_model);
    if (a.ours && !a.unproven_by_times()) return false;
    std::optional<ChangeAnalysis> local;
    std::optional<ChangeAnalysis>& b = as_not_ours ? *as_not_ours : local;
    if (a.ours) {
        AnalysisOptions options;
        options.ours = false;
        b = analyse_change(c, a.journal_path, model, {}, options);
    } else {
        b = a;
    }
    return put_back_offered(*b, files_state(*b), unkeyed_put_back_possible(c, model), of_model);
}

bool Recovery::unkeyed(const FoundWork& j, JournalRead& r, const JournalContents& c, bool ours_unproven) {
    FoundJournal& fj = r.file();
    const std::string& id = j.name.id;
    const fs::path model = folder / model_name;
    const bool readable = c.readable && c.id == id && equal_nocase(c.model, model_name);
    AnalysisOptions options;
    options.ours = false;
    const std::optional<ChangeAnalysis> a =
        readable ? std::optional<ChangeAnalysis>(analyse_change(c, j.path, model, {}, options))
                 : std::nullopt;
    UnkeyedRecord q = describe_unkeyed(j, c, a, ours_unproven);
    const auto read = r.as_read();
    const auto pre = answered(j.path);
    RecordAnswer answer = pre ? pre->answer : ask.unkeyed ? ask.unkeyed(q) : RecordAnswer::ChangeNothing;
    SettledChange s;
    s.model = model_name;
    s.record = j.path;
    s.staged = c.staged;
    s.state = q.state;
    s.ours = ours_unproven;
    if (a) {
        s.edited = edited_as_seen(*a);
        s.versions = versions_of(*a);
    }
    s.others = q.others;
    // An answer that cannot be done as it was given (a put-back where none is whole now, keeping
    // the files as they stand where an answer that makes the model whole was offered) does
    // nothing, and no second question follows.
    const bool offered = answer == RecordAnswer::ChangeNothing ||
                         (answer == RecordAnswer::PutBack && q.can_put_back) ||
                         (answer == RecordAnswer::Finish && q.can_finish) ||
                         (answer == RecordAnswer::KeepAsTheyStand && !q.can_put_back && !q.can_finish);
    if (!offered) {
        s.how = SettledChange::How::Changed;
        report.settled.push_back(std::move(s));
        return false;
    }
    if (answer == RecordAnswer::ChangeNothing) {
        s.how = SettledChange::How::Unanswered;
        report.settled.push_back(std::move(s));
        return false; // asked again at the next opening
    }
    // The act proceeds only on the record the question was built from, its files as they were: a fresh
    // look at its name (another file moved there while the question was open is no longer the record,
    // whatever the open file still reads).
    if (!read || !record_still(j.path, *read)) return changed_since_asked(j, false);
    if (answer == RecordAnswer::PutBack) {
        ChangeAnalysis now = analyse_change(c, j.path, model, {}, options);
        const UnkeyedRecord again = describe_unkeyed(j, c, now, ours_unproven);
        if (!again.can_put_back || again.replaced != q.replaced) return changed_since_asked(j, false);
        put_back_on_word(now, c, s);
    } else if (answer == RecordAnswer::Finish) {
        ChangeAnalysis now = analyse_change(c, j.path, model, {}, options);
        if (!describe_unkeyed(j, c, now, ours_unproven).can_finish) return changed_since_asked(j, false);
        finish_standing(now, model_name, s);
    } else {
        keep_on_word(j,
                     readable ? std::optional<ChangeAnalysis>(analyse_change(c, j.path, model, {}, options))
                              : std::nullopt,
                     s);
    }
    // Finished or kept as it stands, an editing its change ended stays saved where its record stands.
    s.editing_saved =
        s.failure.empty() && s.how != SettledChange::How::PutBack && editing_kept_saved(c, model_name);
    const bool gone = s.failure.empty() && remove_settled(fj, s);
    report.settled.push_back(std::move(s));
    return gone;
}

void Recovery::put_back_on_word(ChangeAnalysis& now, const JournalContents& c, SettledChange& s) const {
    const StepsTaken t = carry_out(now, now.steps, StepProof::None);
    s.how = SettledChange::How::PutBack;
    for (std::size_t i = 0; i < t.taken && i < now.steps.size(); ++i) {
        const WayOutStep& st = now.steps[i];
        const ChangeSlot* to = st.to_slot >= 0 ? &now.names[static_cast<std::size_t>(st.to_slot)] : nullptr;
        const ChangeSlot* from =
            st.from_slot >= 0 ? &now.names[static_cast<std::size_t>(st.from_slot)] : nullptr;
        if (st.kind == WayOutStep::Kind::Move && from && to && from->role == ChangeSlot::Role::Model &&
            to->role == ChangeSlot::Role::Free) {
            s.kept.emplace_back(from->path, to->path);
            if (from->entry >= 0 && !c.entries[static_cast<std::size_t>(from->entry)].had_old)
                s.removed.push_back(c.entries[static_cast<std::size_t>(from->entry)].target);
        } else if (st.kind != WayOutStep::Kind::Remove && to && to->role == ChangeSlot::Role::Model &&
                   to->entry >= 0) {
            s.restored.push_back(c.entries[static_cast<std::size_t>(to->entry)].target);
        }
    }
    s.failure = t.failure;
    // The editing the change ended goes back with it before its record goes, its edited values kept.
    if (t.failure.empty() && !now.edited.empty()) {
        const EditingPutBack editing = put_back_editing(now);
        s.edited_kept = editing.kept;
        s.failure = editing.failure;
    }
    s.editing_undone = s.failure.empty() && ends_an_editing(c, model_name);
    if (s.failure.empty()) {
        // What the put-back leaves of the change's hidden files become visible before the record
        // goes, and a new model's staging folder, emptied so, goes.
        std::vector<fs::path> none;
        const MadeVisible v = fill_and_name(now, model_name, false, none);
        s.named = v.named;
        s.failure = v.failure;
    }
}

void Recovery::keep_on_word(const FoundWork& j, std::optional<ChangeAnalysis> now, SettledChange& s) const {
    s.how = SettledChange::How::KeptStanding;
    MadeVisible v;
    if (now) {
        std::vector<fs::path> none;
        v = fill_and_name(*now, model_name, false, none);
    } else {
        // A record that cannot be read whole: every hidden file of the user's own of its id.
        v = make_visible(hidden_files_of(folder / model_name, j.name.id, true));
    }
    s.named = v.named;
    s.failure = v.failure;
}

void Recovery::finish_standing(ChangeAnalysis& a, const std::string& of_model, SettledChange& s) const {
    s.how = SettledChange::How::FinishedOnWord;
    const MadeVisible v = fill_and_name(a, of_model, true, s.restored);
    s.named = v.named;
    s.failure = v.failure;
}

UnkeyedRecord Recovery::describe_unkeyed(const FoundWork& j, const JournalContents& c,
                                         const std::optional<ChangeAnalysis>& a, bool ours_unproven) const {
    const fs::path model = folder / model_name;
    UnkeyedRecord q;
    q.ours_unproven = ours_unproven;
    q.record = j.path;
    q.model = model_name;
    q.host = j.name.host;
    q.began = c.began;
    std::optional<unsigned> owner;
    owner_and_time(j.path, owner, q.written);
    q.hidden = hidden_files_of(model, j.name.id, true);
    q.others = others_hidden(j.name.id);
    // A record that cannot be read whole tells nothing of the files: only where its change left no
    // hidden file is there nothing of it that could make them a mix.
    q.state.one_state = q.hidden.empty() && q.others.empty();
    if (!a) return q;
    q.readable = true;
    q.state = files_state(*a);
    q.cannot_plan = a->plan_failure;
    q.model_file_would_go =
        std::any_of(q.state.absent_after.begin(), q.state.absent_after.end(),
                    [&](const fs::path& p) { return equal_nocase(p.filename().string(), model_name); });
    // A file holding a save made since stays as saved: a put-back would not give the model as it
    // was before the change, so none is offered.
    q.can_put_back = put_back_offered(*a, q.state, unkeyed_put_back_possible(c, model), model_name);
    q.can_finish = finish_offered(*a, q.state);
    if (q.can_put_back) q.replaced = replaced_by(*a);
    return q;
}

std::vector<std::pair<fs::path, unsigned>> Recovery::others_hidden(const std::string& id) const {
    std::vector<std::pair<fs::path, unsigned>> out;
    for (const FoundWork& w : work) {
        if (w.name.id != id || w.name.kind == WorkKind::Journal) continue;
        const FileLook look = file_look(w.path);
        if (!look.none() && !look.failed && look.owner != static_cast<unsigned>(::geteuid()))
            out.emplace_back(w.path, look.owner);
    }
    return out;
}

std::optional<OtherHostChange> Recovery::other_host_change(const FoundWork& j) const {
    if (of_this_machine(j.name)) return std::nullopt;
    if (test_journal_lock(j.path) == JournalLock::Held) return std::nullopt; // seen running: waited for
    // Its owner and time, and when its change began where the record says it, from one read of it.
    JournalRead r(j.path, j.name, FoundJournal::How::Look);
    find_edited(r, model_name);
    OtherHostChange q{j.path, model_name, j.name.host, r.file().owner(), r.file().written(), 0};
    if (!r.bytes()) return q;
    // The user's word binds the record as it was read now, whole or not: the answer acts on these
    // very bytes, whatever they turn out to record.
    if (const auto read = r.as_read()) {
        q.as_read = *read;
        q.bytes_read = true;
    }
    const RecordTrust trust = r.trust();
    // Another user's record (or one others may write) is never acted on: the question asks only
    // whether the program there has ended, promising nothing of the record.
    if (trust == RecordTrust::NotOwn) {
        q.not_own = true;
        return q;
    }
    const JournalContents& c = r.contents();
    if (trust == RecordTrust::Ours) q.began = c.began;
    const bool readable = trust == RecordTrust::Ours
                              ? r.trusted(model_name)
                              : c.readable && c.id == j.name.id && equal_nocase(c.model, model_name);
    if (!readable) return q;
    AnalysisOptions options;
    options.ours = trust == RecordTrust::Ours;
    const fs::path model = folder / model_name;
    const ChangeAnalysis a = analyse_change(c, j.path, model, {}, options);
    q.read = true;
    q.state = files_state(a);
    q.hidden = hidden_files_of(model, j.name.id, true);
    // A record of ours whose files' times do not agree with it is offered the put-back of a record not
    // ours, which keeps every file it replaces.
    std::optional<ChangeAnalysis> not_ours;
    q.can_put_back = put_back_on_offer(a, c, model_name, &not_ours);
    q.can_finish = finish_offered(a, q.state);
    const ChangeAnalysis& p = not_ours ? *not_ours : a;
    if (q.can_put_back) q.replaced = replaced_by(p);
    return q;
}

} // namespace qx::recovery

namespace qx {

namespace fs = std::filesystem;
using namespace recovery;

std::vector<OtherHostChange> other_host_changes(const fs::path& model, const RecoveryQuestions& ask) {
    std::vector<OtherHostChange> out;
    const fs::path folder = folder_of(model);
    const std::string model_name = model.filename().string();
    std::vector<FoundWork> work;
    for (const std::string& name : names_in(folder)) {
        const auto w = parse_work_name(name);
        if (!w || w->kind != WorkKind::Journal || !work_base_serves(w->base, model_name)) continue;
        work.push_back({folder / name, *w});
    }
    RecoveryReport unused;
    const std::map<fs::path, Chosen> no_answers;
    const Recovery r{folder, model_name, work, {}, unused, ask, no_answers};
    for (const FoundWork& f : work) {
        if (users_word_holds(f.path)) continue;
        if (auto q = r.other_host_change(f)) out.push_back(std::move(*q));
    }
    return out;
}

bool answer_offered(const OtherHostChange& q, RecordAnswer a) {
    // Of a record not read whole, or not the user's own, nothing is acted on: only keeping the files as
    // they stand is offered.
    const bool acts = q.read && !q.not_own;
    switch (a) {
    case RecordAnswer::PutBack:
        return acts && q.can_put_back;
    case RecordAnswer::Finish:
        return acts && q.can_finish;
    case RecordAnswer::KeepAsTheyStand:
        return !acts || (!q.can_put_back && !q.can_finish);
    default:
        return true;
    }
}

std::string other_host_change_text(const OtherHostChange& c) {
    return "A change of this model's files by the program on host " + shown_text(c.host) +
           (c.owner ? " (" + user_text(*c.owner) + ")" : std::string()) + " since " +
           local_time_text(c.written) + " has not ended; it may still be running there.";
}

} // namespace qx
