#include "platform/change/recovery.h"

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

namespace qx {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> names_in(const fs::path& folder) {
    auto names = root_list(folder);
    return names ? std::move(*names) : std::vector<std::string>{};
}

// Whether the entry names a file a change of `model_file` writes, directly in its folder, with an
// aside of the journal's id: beside the file, the name a moved file waits under, or under the
// file's name in the call's aside folder (a real folder) of the earlier form.
bool entry_passes(const JournalEntry& e, const fs::path& model_file, const std::string& id) {
    if (!change_name_target(e.target, model_file)) return false;
    const fs::path aside = plain_path(e.aside);
    if (aside == plain_path(work_path(e.target, WorkKind::Aside, id))) return true;
    if (old_file_moves(e)) {
        const auto w = parse_work_name(e.aside.filename().string());
        return w->id == id && aside.parent_path() == plain_path(e.target).parent_path();
    }
    const fs::path aside_folder = work_path(model_file, WorkKind::Aside, id);
    const FileLook look = file_look(aside_folder);
    const bool real_folder = look.folder || look.none();
    return real_folder && aside == plain_path(aside_folder / e.target.filename());
}

// Whether every old file that moved names the entry whose new file it is: the entry of the name it
// took, under whose waiting name it waits, recording the very file.
bool moves_pass(const JournalContents& c) {
    for (const JournalEntry& e : c.entries) {
        if (!old_file_moves(e)) continue;
        const bool named = std::any_of(c.entries.begin(), c.entries.end(), [&](const JournalEntry& f) {
            return !f.gone && is_waiting_name(e.aside, f.target, c.id) && f.new_file == e.old_file &&
                   f.new_print == e.old_print && f.form == e.form;
        });
        if (!named) return false;
    }
    return true;
}

std::optional<std::string> target_name(const ChangeAnalysis& a, int slot) {
    if (slot < 0) return std::nullopt;
    const ChangeSlot& s = a.names[static_cast<std::size_t>(slot)];
    if (s.role != ChangeSlot::Role::Model || s.entry < 0) return std::nullopt;
    return a.journal.entries[static_cast<std::size_t>(s.entry)].target.string();
}

// A record's answer given already in the question about its machine, and the record as it was read
// to build that question: the answer is acted on only while the record is still that record.
struct Chosen {
    RecordAnswer answer = RecordAnswer::ChangeNothing;
    RecordAsRead read;
};

// The record `fj` as it was read now (its looks and the print of the bytes it holds).
std::optional<RecordAsRead> read_of(const FoundJournal& fj, const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    return seen_of(fj.id(), fingerprint_of(*bytes));
}

// What a plan that gives hidden files names of their own did, `plan` making and carrying it out: a
// run-time error of a look or a step is its failure (a refusal of the folder goes on up).
MadeVisible caught(const std::function<MadeVisible()>& plan) {
    try {
        return plan();
    } catch (const Refusal&) {
        throw;
    } catch (const RuntimeError& e) {
        MadeVisible v;
        v.failure = e.text();
        return v;
    }
}

// Whether the way back of `a` (a Save As, New Model or Import of `of_model` cut short before its model
// file took its place) changes nothing but the files of that model's own name and the change's own
// work names: an opening of any model of the folder may take it (where its model file is not there,
// no opening of its own can).
bool save_of_its_own_files(const ChangeAnalysis& a, const std::string& of_model) {
    if (!a.journal.staged && a.staging.empty()) return false;
    // Only before its model file took its place: once it has, that model's own opening settles it.
    for (std::size_t i = 0; i < a.journal.entries.size(); ++i) {
        if (!equal_nocase(a.journal.entries[i].target.filename().string(), of_model)) continue;
        const ChangeSlot& m = a.names[static_cast<std::size_t>(a.model_slot[i])];
        if (m.holds == ChangeSlot::Holds::Version && a.new_kind[i] >= 0 && m.kind == a.new_kind[i] &&
            a.new_kind[i] != a.old_kind[i])
            return false;
    }
    for (const WayOutStep& st : a.steps)
        for (const int slot : {st.from_slot, st.to_slot}) {
            if (slot < 0) continue;
            const ChangeSlot& x = a.names[static_cast<std::size_t>(slot)];
            const std::string name = x.path.filename().string();
            if (x.role == ChangeSlot::Role::Model && !stem_file_name(name, of_model)) return false;
            if (x.role == ChangeSlot::Role::Free && !stem_file_name(x.path.filename().string(), of_model) &&
                !name.starts_with(fs::path(of_model).stem().string()))
                return false;
        }
    return true;
}

// Whether finishing the change of `a` (its files `st`) is an answer that makes the model whole as the
// change left it: every file at its name holds the change's version or waits for its name at a
// hidden file of the user's own, and something of the change is not as before it.
bool finish_offered(const ChangeAnalysis& a, const FilesState& st) {
    return a.finishable && !st.as_before;
}

// Whether putting the change of `a` back (its files `st`, of the model `model_name`) is an answer that
// makes the model whole as before it: `allowed` (a record of ours whose every step the opening may
// take, or one not ours that binds only the model's own files by their bytes), the change not going
// forward, something of it not as before, no file saved since, the model file not left absent, and
// its way back checked whole.
bool put_back_offered(const ChangeAnalysis& a, const FilesState& st, bool allowed,
                      const std::string& model_name) {
    const bool model_goes =
        std::any_of(st.absent_after.begin(), st.absent_after.end(),
                    [&](const fs::path& p) { return equal_nocase(p.filename().string(), model_name); });
    return allowed && !a.goes_forward() && !st.as_before && st.saved.empty() && !model_goes &&
           way_back_whole(a);
}

// Whether the change of `c` made the kept-editing record of `model_name` as a new file: its editing
// ended with it. (Where that record stands at its name once the change's files are kept as they
// stand or finished, the editing stays saved: editing_kept_saved.)
bool ends_an_editing(const JournalContents& c, const std::string& model_name) {
    const std::string record = fs::path(model_name).stem().string() + ".{K}";
    return std::any_of(c.entries.begin(), c.entries.end(), [&](const JournalEntry& e) {
        return !e.had_old && equal_nocase(e.target.filename().string(), record);
    });
}

// The staging folder of a new model, once the steps before have given each file of it a name of its
// own: it goes, empty (carry_out keeps it whole where it holds a name the change did not make).
void append_staging_removal(const ChangeAnalysis& a, std::vector<WayOutStep>& steps) {
    if (a.staging.empty() || file_look(a.staging).none()) return;
    for (std::size_t s = 0; s < a.names.size(); ++s) {
        if (!lies_within(a.names[s].path, a.staging) || a.names[s].holds == ChangeSlot::Holds::Absent)
            continue;
        const bool moved = std::any_of(steps.begin(), steps.end(), [&](const WayOutStep& st) {
            return (st.kind == WayOutStep::Kind::Move || st.kind == WayOutStep::Kind::Remove) &&
                   st.from_slot == static_cast<int>(s);
        });
        if (!moved) return;
    }
    steps.push_back({WayOutStep::Kind::RemoveFolder, a.staging, {}, -1, -1});
}

// Whether the change of `c` ended an editing of `model_name` whose kept-editing record stands at its
// name: the editing is saved, as the record says.
bool editing_kept_saved(const JournalContents& c, const std::string& model_name) {
    if (!ends_an_editing(c, model_name)) return false;
    const fs::path record =
        folder_of(c.entries.front().target) / (fs::path(model_name).stem().string() + ".{K}");
    return file_look(record).regular;
}

struct Recovery {
    fs::path folder;
    std::string model_name;
    const std::vector<FoundWork>& work;
    std::vector<std::string> names; // the folder's, as listed
    RecoveryReport& report;
    const RecoveryQuestions& ask;
    const std::map<fs::path, Chosen>& chosen; // answers given already, by record
    std::set<fs::path> named = {};            // every name a journal that stays names: left as it is

    std::optional<Chosen> answered(const fs::path& record) const {
        const auto it = chosen.find(record);
        if (it == chosen.end()) return std::nullopt;
        return it->second;
    }

    void keep_named(const JournalContents& c) {
        for (const JournalEntry& e : c.entries) {
            named.insert(plain_path(e.target));
            named.insert(plain_path(e.aside));
        }
    }

    bool has_work(const std::string& id) const {
        return std::any_of(work.begin(), work.end(), [&](const FoundWork& w) {
            return w.name.id == id && w.name.kind != WorkKind::Journal && !file_look(w.path).none();
        });
    }

    // The journal's contents, each entry checked to name a file a change of `of_model` writes.
    JournalContents parse(std::string_view body, const std::string& id) const {
        return parse_journal(std::string(body), folder,
                             [&](const JournalContents& so_far, const JournalEntry& e) {
                                 return entry_passes(e, folder / so_far.model, id);
                             });
    }

    bool trusted(const JournalContents& c, const std::string& id, const std::string& of_model) const {
        return c.readable && c.id == id && c.ours && equal_nocase(c.model, of_model) && moves_pass(c);
    }

    void notice(const FoundWork& j, RecordNotice::Why why, std::optional<unsigned> owner) {
        report.notices.push_back(record_notice(j.path, why, owner, model_name, j.name.id, names));
    }

    // The record was not the one the question about it was built from: nothing is done.
    bool changed_since_asked(const FoundWork& j, bool ours) {
        SettledChange s;
        s.how = SettledChange::How::Changed;
        s.model = model_name;
        s.record = j.path;
        s.ours = ours;
        report.settled.push_back(std::move(s));
        return false;
    }

    // The hidden files of the change of `a` (of `of_model`) that may be given names of their own: the
    // user's own hidden files of its id, and the new model's files still in its staging folder.
    std::vector<fs::path> hidden_of(const ChangeAnalysis& a, const std::string& of_model) const {
        std::vector<fs::path> hidden = hidden_files_of(folder / of_model, a.journal.id, true);
        for (const ChangeSlot& x : a.names)
            if (x.role == ChangeSlot::Role::Staged && x.look.regular &&
                x.look.owner == static_cast<unsigned>(::geteuid()))
                hidden.push_back(x.path);
        return hidden;
    }

    // A journal of the opened model; true when it is gone.
    bool own_model(const FoundWork& j) {
        const std::string& id = j.name.id;
        const bool here = of_this_machine(j.name);
        FoundJournal fj(j.path);
        using State = FoundJournal::State;
        bool acts = true;
        switch (fj.state()) {
        case State::Locked:
            break;
        case State::Unlockable:
            if (here && runs_elsewhere(j.name)) {
                report.running.push_back(j.path);
                return false;
            }
            break;
        case State::Held:
            report.running.push_back(j.path);
            return false;
        case State::ReadOnly:
            if (!fj.lock_tested() && here && runs_elsewhere(j.name)) {
                report.running.push_back(j.path);
                return false;
            }
            acts = false;
            break;
        case State::Moved:
        case State::Vanished:
            return false;
        case State::Unopened:
            // No one can tell from it whether its change runs, nor what it recorded: it decides
            // nothing of the model, and is named.
            notice(j, RecordNotice::Why::Unopened, fj.owner());
            return false;
        }
        const bool removable = fj.state() == State::Locked || fj.state() == State::Unlockable;
        const auto bytes = fj.bytes();
        std::string_view body;
        const std::string name = j.path.filename().string();
        const RecordTrust trust = bytes      ? judge_record(fj.own(), *bytes, name, "\n", &body)
                                  : fj.own() ? RecordTrust::OwnUnkeyed
                                             : RecordTrust::NotOwn;
        const JournalContents c = bytes ? parse(body, id) : JournalContents{};
        keep_named(c);
        if (trust == RecordTrust::NotOwn) {
            // Another user's, or one anyone may have written: it decides nothing here, and its
            // writer's program settles it when its writer opens the model. The user's own file that
            // others may write is told as such: no program settles it by itself.
            const bool mine = fj.owner() && *fj.owner() == static_cast<unsigned>(::geteuid());
            notice(j, mine ? RecordNotice::Why::OwnWritable : RecordNotice::Why::AnotherUser, fj.owner());
            if (mine)
                if (const auto read = read_of(fj, bytes)) {
                    RecordNotice& n = report.notices.back();
                    n.own_files = hidden_files_of(folder / model_name, id, true);
                    n.read = *read;
                }
            return false;
        }
        // An answer given in the question about its machine is for the record as it was read then. One
        // whose bytes could not be read was told that nothing of it is acted on: it is named.
        const auto pre = answered(j.path);
        if (pre && !bytes) {
            notice(j, RecordNotice::Why::Unopened, fj.owner());
            return false;
        }
        if (pre && !same_record(j.path, read_of(fj, bytes), pre->read))
            return changed_since_asked(j, trust == RecordTrust::Ours);
        if (trust == RecordTrust::OwnUnkeyed) {
            // The user's own, but not written by this program under the user's key: it is asked
            // about, and acted on only on the user's word. A put-back is offered only where it gives
            // the model whole as before, keeping every file it replaces; kept as they stand, every
            // hidden file of its id becomes visible; either way nothing of a version is lost.
            if (removable && (ask.unkeyed || pre)) return unkeyed(j, fj, c, bytes);
            notice(j, RecordNotice::Why::NotUnderKey, fj.owner());
            return false;
        }
        // Ours: this user's program wrote it.
        JournalFinding f;
        f.journal = j.path;
        f.model = model_name;
        f.owner = fj.owner();
        if (!trusted(c, id, model_name)) {
            // Under our code, yet not a change this program makes: it decides nothing. With no work
            // file of its id it is a leftover of a change never under way, and goes, named; else it
            // is named with the work files of its id, as a record not ours is. The user's word about
            // its machine, given on the words for a record that cannot be read whole, is done as for
            // one: its files are kept as they stand.
            if (removable && pre) return unkeyed(j, fj, JournalContents{}, bytes);
            if (removable && !has_work(id) && fj.remove()) {
                f.why = JournalFinding::Why::Unreadable;
                f.removed = true;
                report.left.push_back(std::move(f));
                return true;
            }
            notice(j, RecordNotice::Why::NotWhole, fj.owner());
            return false;
        }
        if (!acts) f.why = JournalFinding::Why::CannotChange;
        return settle(j, fj, c, model_name, acts, removable, std::move(f), true, pre, bytes);
    }

    // The question about a record of the user's own without our code, whose change does not run,
    // built from what its files hold, and what its answer does. True when the record is gone; false
    // where it stays (the answer changed nothing, or a step failed: then what was done is reported).
    bool unkeyed(const FoundWork& j, FoundJournal& fj, const JournalContents& c,
                 const std::optional<std::string>& bytes) {
        const std::string& id = j.name.id;
        const fs::path model = folder / model_name;
        const bool readable = c.readable && c.id == id && equal_nocase(c.model, model_name);
        AnalysisOptions options;
        options.ours = false;
        const std::optional<ChangeAnalysis> a =
            readable ? std::optional<ChangeAnalysis>(analyse_change(c, j.path, model, {}, options)) : std::nullopt;
        UnkeyedRecord q = describe_unkeyed(j, c, a);
        const auto read = read_of(fj, bytes);
        const auto pre = answered(j.path);
        RecordAnswer answer = pre ? pre->answer : ask.unkeyed ? ask.unkeyed(q) : RecordAnswer::ChangeNothing;
        SettledChange s;
        s.model = model_name;
        s.record = j.path;
        s.staged = c.staged;
        s.state = q.state;
        s.ours = false;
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
        // The act proceeds only on the record the question was built from, its files as they were.
        if (!read || !same_record(j.path, read_of(fj, fj.bytes()), *read))
            return changed_since_asked(j, false);
        if (answer == RecordAnswer::PutBack) {
            ChangeAnalysis now = analyse_change(c, j.path, model, {}, options);
            const UnkeyedRecord again = describe_unkeyed(j, c, now);
            if (!again.can_put_back || again.replaced != q.replaced) return changed_since_asked(j, false);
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
            s.editing_undone = t.failure.empty() && ends_an_editing(c, model_name);
            if (t.failure.empty()) {
                // What the put-back leaves of the change's hidden files become visible before the
                // record goes (one whose bytes stand at the very file it serves goes), and a new
                // model's staging folder, emptied so, goes.
                std::vector<WayOutStep> steps = visible_plan(now, hidden_of(now, model_name));
                append_staging_removal(now, steps);
                const MadeVisible v = visible_made(now, steps, carry_out(now, steps, StepProof::None));
                s.named = v.named;
                s.failure = v.failure;
            }
        } else if (answer == RecordAnswer::Finish) {
            ChangeAnalysis now = analyse_change(c, j.path, model, {}, options);
            if (!describe_unkeyed(j, c, now).can_finish) return changed_since_asked(j, false);
            finish_standing(now, model_name, s);
        } else {
            s.how = SettledChange::How::KeptStanding;
            MadeVisible v;
            if (readable) {
                ChangeAnalysis now = analyse_change(c, j.path, model, {}, options);
                try {
                    const std::vector<WayOutStep> steps = visible_plan(now, hidden_of(now, model_name));
                    v = visible_made(now, steps, carry_out(now, steps, StepProof::None));
                } catch (const Refusal&) {
                    throw;
                } catch (const RuntimeError& e) {
                    v.failure = e.text();
                }
            } else {
                v = make_visible(hidden_files_of(model, id, true));
            }
            s.named = v.named;
            s.failure = v.failure;
        }
        // Finished or kept as it stands, an editing its change ended stays saved where its record stands.
        s.editing_saved =
            s.failure.empty() && s.how != SettledChange::How::PutBack && editing_kept_saved(c, model_name);
        const bool gone = s.failure.empty() && fj.remove();
        report.settled.push_back(std::move(s));
        return gone;
    }

    // Finishes, on the user's word, the change of `a` (its files found finishable): each waiting file
    // takes its empty name, then every hidden file of the change left gets a name of its own (one whose
    // bytes stand at the very file it serves goes). What was done goes into `s`.
    void finish_standing(ChangeAnalysis& a, const std::string& of_model, SettledChange& s) const {
        s.how = SettledChange::How::FinishedOnWord;
        std::vector<WayOutStep> steps = a.fills;
        std::vector<fs::path> hidden = hidden_of(a, of_model);
        std::erase_if(hidden, [&](const fs::path& h) {
            return std::any_of(steps.begin(), steps.end(),
                               [&](const WayOutStep& st) { return plain_path(st.from) == plain_path(h); });
        });
        const std::size_t fills = steps.size();
        const MadeVisible v = caught([&] {
            const std::vector<WayOutStep> named = visible_plan(a, hidden);
            steps.insert(steps.end(), named.begin(), named.end());
            append_staging_removal(a, steps);
            const StepsTaken t = carry_out(a, steps, StepProof::None);
            for (std::size_t i = 0; i < fills && i < t.taken; ++i)
                if (const auto target = target_name(a, steps[i].to_slot)) s.restored.push_back(*target);
            return visible_made(a, steps, t);
        });
        s.named = v.named;
        s.failure = v.failure;
    }

    // The question about a record that is not ours, from what its files hold as they stand.
    UnkeyedRecord describe_unkeyed(const FoundWork& j, const JournalContents& c,
                                   const std::optional<ChangeAnalysis>& a) const {
        const fs::path model = folder / model_name;
        UnkeyedRecord q;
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
        q.model_file_would_go = std::any_of(q.state.absent_after.begin(), q.state.absent_after.end(),
                                            [&](const fs::path& p) { return equal_nocase(p.filename().string(), model_name); });
        // A file holding a save made since stays as saved: a put-back would not give the model as it
        // was before the change, so none is offered.
        q.can_put_back = put_back_offered(*a, q.state, unkeyed_put_back_possible(c, model), model_name);
        q.can_finish = finish_offered(*a, q.state);
        if (q.can_put_back)
            for (const WayOutStep& st : a->steps)
                if (st.kind == WayOutStep::Kind::Move && st.from_slot >= 0 && st.to_slot >= 0 &&
                    a->names[static_cast<std::size_t>(st.from_slot)].role == ChangeSlot::Role::Model &&
                    a->names[static_cast<std::size_t>(st.to_slot)].role == ChangeSlot::Role::Free)
                    q.replaced.push_back(a->names[static_cast<std::size_t>(st.from_slot)].path);
        return q;
    }

    // Another user's hidden files of the id `id` beside the model, with their owners: never acted on.
    std::vector<std::pair<fs::path, unsigned>> others_hidden(const std::string& id) const {
        std::vector<std::pair<fs::path, unsigned>> out;
        for (const FoundWork& w : work) {
            if (w.name.id != id || w.name.kind == WorkKind::Journal) continue;
            const FileLook look = file_look(w.path);
            if (!look.none() && !look.failed && look.owner != static_cast<unsigned>(::geteuid()))
                out.emplace_back(w.path, look.owner);
        }
        return out;
    }

    // A journal of ours of the change of `of_model` (the opened model, or another of the folder
    // when `this_model` is false): settled by the first outcome whose rule holds, else named. True
    // when it is gone.
    //   finish        its end had begun and every file holds its version: the rest of its work names go
    //   forward       its end had begun and every file holds its version or a save made since: every
    //                 file keeps what it holds, its hidden files get names of their own
    //   keep standing the user's word in the question about its machine
    //   keep as saved a file of the model's own was saved since (its end not begun): the model stays
    //                 as that save left it
    //   way back      its way back ends with the model whole as before and loses nothing (a shared
    //                 file saved since kept as saved); of another model only where it touches none
    //                 of that model's files, or where it is a save onto a name whose model file is
    //                 not there
    //   named         anything else; where its way back is not whole, the user may keep the files as
    //                 they stand
    bool settle(const FoundWork& j, FoundJournal& fj, const JournalContents& c, const std::string& of_model,
                bool acts, bool removable, JournalFinding f, bool this_model,
                const std::optional<Chosen>& pre = std::nullopt, const std::optional<std::string>& bytes = {}) {
        const fs::path model_file = folder / of_model;
        ChangeAnalysis a = analyse_change(c, j.path, model_file, {});
        if (acts && (a.ended || a.ends_once_filled)) return finish(j, fj, a, of_model, f);
        if (acts && this_model && a.goes_forward())
            return keep_standing(j, fj, a, of_model, SettledChange::How::Forward);
        // The user's word in the question about its machine, where the files still offer that answer:
        // finishing where it makes the model whole, keeping the files as they stand where neither a
        // put-back nor finishing does.
        if (acts && this_model && pre &&
            (pre->answer == RecordAnswer::Finish || pre->answer == RecordAnswer::KeepAsTheyStand)) {
            const FilesState st = files_state(a);
            const bool finish = finish_offered(a, st);
            const bool offered = pre->answer == RecordAnswer::Finish
                                     ? finish
                                     : !finish && !put_back_offered(a, st, a.actable(), of_model);
            if (!offered) return changed_since_asked(j, true);
            const bool gone =
                keep_standing(j, fj, a, of_model,
                              finish ? SettledChange::How::FinishedOnWord : SettledChange::How::KeptStanding);
            report.settled.back().editing_saved = gone && editing_kept_saved(c, of_model);
            return gone;
        }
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
        if (acts && this_model && own_saved) return keep_as_saved(j, fj, a, of_model, f);
        if (acts && !shared_saved.empty()) a = analyse_change(c, j.path, model_file, {}, shared_saved);
        const bool whole = way_back_whole(a);
        const bool scope = this_model || a.model_as_before() || save_of_its_own_files(a, of_model);
        if (acts && a.actable() && whole && scope) {
            const bool changed = !a.model_as_before();
            SettledChange done;
            done.model = of_model;
            done.record = j.path;
            done.state = files_state(a);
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
            for (const WayOutStep& st : a.steps) {
                if (st.kind != WayOutStep::Kind::Move || st.from_slot < 0 || st.to_slot < 0) continue;
                const ChangeSlot& from = a.names[static_cast<std::size_t>(st.from_slot)];
                if (from.entry >= 0 && a.kept_as_saved[static_cast<std::size_t>(from.entry)] &&
                    a.names[static_cast<std::size_t>(st.to_slot)].role == ChangeSlot::Role::Free)
                    done.saved_since.emplace_back(
                        a.journal.entries[static_cast<std::size_t>(from.entry)].target, st.to);
            }
            if (take_way_back(a) && fj.remove()) {
                if (changed || done.editing_undone || !done.saved_since.empty() || pre)
                    report.settled.push_back(std::move(done));
                return true;
            }
            // A step failed, or the files changed meanwhile: named as they are now.
            ChangeAnalysis now = analyse_change(c, j.path, model_file, {});
            JournalFinding left = finding_of(now);
            left.why = JournalFinding::Why::NotPutBack;
            left.closes = this_model && !now.model_as_before();
            left.owner = f.owner;
            left.other_model = !this_model;
            report.left.push_back(std::move(left));
            return false;
        }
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
        // the user's word its files are kept as they stand (the default changes nothing). An answer
        // given already about its machine is not followed by a second question.
        named.state = files_state(a);
        named.can_finish = finish_offered(a, named.state);
        if (acts && removable && this_model && named.closes && !whole && !pre && ask.not_whole) {
            const auto read = read_of(fj, bytes);
            named.asked = true;
            const RecordAnswer answer = ask.not_whole(named);
            const bool offered = answer == RecordAnswer::Finish            ? named.can_finish
                                 : answer == RecordAnswer::KeepAsTheyStand ? !named.can_finish
                                                                           : false;
            if (offered) {
                if (!read || !same_record(j.path, read_of(fj, fj.bytes()), *read))
                    return changed_since_asked(j, true);
                ChangeAnalysis now = analyse_change(c, j.path, model_file, {});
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

    // Finishes the change of `a`, which had reached its end: the rest of its work names go, as its
    // writer would have removed them (what holds bytes it did not record gets a name of its own),
    // then its journal. True when it is gone.
    bool finish(const FoundWork& j, FoundJournal& fj, ChangeAnalysis& a, const std::string& of_model,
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

    // Keeps every file of the model as it stands: nothing is put back and nothing the change made
    // is removed; the files whose name a copy lost take their new version from the change's work
    // names (a change going forward), and every hidden file of the change gets a name of its own (one
    // whose bytes stand at the very file it serves goes), then the record goes. True when it is gone.
    bool keep_standing(const FoundWork& j, FoundJournal& fj, ChangeAnalysis& a, const std::string& of_model,
                       SettledChange::How how) {
        SettledChange done;
        done.how = how;
        done.model = of_model;
        done.record = j.path;
        done.state = files_state(a);
        done.staged = a.journal.staged || !a.staging.empty();
        // Going forward, and finishing on the user's word, each waiting file takes its empty name.
        const bool fill = how == SettledChange::How::Forward || how == SettledChange::How::FinishedOnWord;
        std::vector<WayOutStep> steps = fill ? a.fills : std::vector<WayOutStep>{};
        std::vector<fs::path> hidden = hidden_of(a, of_model);
        std::erase_if(hidden, [&](const fs::path& h) {
            return std::any_of(steps.begin(), steps.end(),
                               [&](const WayOutStep& st) { return plain_path(st.from) == plain_path(h); });
        });
        const std::size_t fills = steps.size();
        const MadeVisible v = caught([&] {
            const std::vector<WayOutStep> named = visible_plan(a, hidden);
            steps.insert(steps.end(), named.begin(), named.end());
            append_staging_removal(a, steps);
            const StepsTaken t = carry_out(a, steps, StepProof::None);
            for (std::size_t i = 0; i < fills && i < t.taken; ++i)
                if (const auto target = target_name(a, steps[i].to_slot)) done.restored.push_back(*target);
            return visible_made(a, steps, t);
        });
        done.named = v.named;
        done.failure = v.failure;
        done.others = others_hidden(a.journal.id);
        const bool gone = done.failure.empty() && fj.remove();
        report.settled.push_back(std::move(done));
        return gone;
    }

    // Leaves the model's files as a save made since left them: the newer versions the change never
    // reported saved go (the record of ours proves it), every earlier version and every file that
    // waited for another name gets a name of its own (one whose bytes stand at its file goes), then
    // the journal goes. True when it is gone.
    bool keep_as_saved(const FoundWork& j, FoundJournal& fj, ChangeAnalysis& a, const std::string& of_model,
                       const JournalFinding& f) {
        SettledChange done;
        done.how = SettledChange::How::AsSaved;
        done.model = of_model;
        done.record = j.path;
        done.state = files_state(a);
        done.staged = a.journal.staged || !a.staging.empty();
        for (std::size_t i = 0; i < a.journal.entries.size(); ++i)
            if (a.saved_since[i]) done.saved_since.emplace_back(a.journal.entries[i].target, fs::path());
        std::vector<WayOutStep> steps;
        const MadeVisible v = caught([&] {
            std::vector<fs::path> versions;
            for (const fs::path& h : hidden_of(a, of_model)) {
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
            return visible_made(a, steps, carry_out(a, steps, StepProof::TakenBack));
        });
        done.named = v.named;
        done.failure = v.failure;
        const bool gone = done.failure.empty() && fj.remove();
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

    // A journal of another model of the folder: only ours is acted on, and only where all it
    // changes is its own work names (or, for a save onto a name whose model file is not there, that
    // model's own files); true when it is gone. A save of a new model that is not acted on here and
    // whose model file is not there is named with the files of it that stand: no opening of that
    // model can settle it.
    bool other_model(const FoundWork& j) {
        const bool here = of_this_machine(j.name); // another machine's programs cannot be seen
        FoundJournal fj(j.path, here ? FoundJournal::How::Settle : FoundJournal::How::Look);
        using State = FoundJournal::State;
        const bool may_run =
            fj.state() == State::Held || (fj.state() == State::Unlockable && runs_elsewhere(j.name)) ||
            (fj.state() == State::ReadOnly && here && !fj.lock_tested() && runs_elsewhere(j.name));
        if (may_run || fj.state() == State::Moved || fj.state() == State::Vanished) return false;
        const auto bytes = fj.bytes();
        if (!bytes) return false;
        std::string_view body;
        const RecordTrust trust = judge_record(fj.own(), *bytes, j.path.filename().string(), "\n", &body);
        const JournalContents c = parse(body, j.name.id);
        const bool acts = here && (fj.state() == State::Locked || fj.state() == State::Unlockable);
        if (acts && trust == RecordTrust::Ours && trusted(c, j.name.id, j.name.base)) {
            keep_named(c);
            JournalFinding f;
            f.owner = fj.owner();
            return settle(j, fj, c, j.name.base, true, true, std::move(f), false);
        }
        name_cut_save(j, fj, c, trust);
        return false;
    }

    // The notice of a save of a new model (Save As, New Model or Import) whose record is not acted on
    // here and whose model file is not there, with the files of it that stand at their names.
    void name_cut_save(const FoundWork& j, const FoundJournal& fj, const JournalContents& c,
                       RecordTrust trust) {
        const bool staged =
            c.staged || !file_look(work_path(folder / j.name.base, WorkKind::Staging, j.name.id)).none();
        if (!staged || !file_look(folder / j.name.base).none()) return;
        RecordNotice n =
            record_notice(j.path, RecordNotice::Why::CutSave, fj.owner(), j.name.base, j.name.id, names);
        // Why it is not acted on: another user's; not under the user's key; of another machine
        // (CutSave); under the key, yet no change this program makes.
        n.not_acted = trust == RecordTrust::NotOwn       ? RecordNotice::Why::AnotherUser
                      : trust == RecordTrust::OwnUnkeyed ? RecordNotice::Why::NotUnderKey
                      : !of_this_machine(j.name)         ? RecordNotice::Why::CutSave
                                                         : RecordNotice::Why::NotWhole;
        for (const JournalEntry& e : c.entries) {
            const FileLook look = file_look(e.target);
            if (!look.none() && !look.failed) n.partial.push_back(e.target);
        }
        report.notices.push_back(std::move(n));
    }

    // The question about a change of another machine whose lock is not seen here, from what its
    // record says and its files hold: nothing where the record is another user's (it decides
    // nothing, and is named).
    std::optional<OtherHostChange> other_host_change(const FoundWork& j) const {
        if (of_this_machine(j.name)) return std::nullopt;
        if (test_journal_lock(j.path) == JournalLock::Held) return std::nullopt; // seen running: waited for
        // Its owner and time, and when its change began where the record says it, from one open of it.
        FoundJournal fj(j.path, FoundJournal::How::Look);
        OtherHostChange q{j.path, model_name, j.name.host, fj.owner(), fj.written(), 0};
        const auto bytes = fj.bytes();
        if (!bytes) return q;
        // The user's word binds the record as it was read now, whole or not: the answer acts on these
        // very bytes, whatever they turn out to record.
        if (const auto read = read_of(fj, bytes)) {
            q.as_read = *read;
            q.bytes_read = true;
        }
        std::string_view body;
        const RecordTrust trust = judge_record(fj.own(), *bytes, j.path.filename().string(), "\n", &body);
        // Another user's record (or one others may write) is never acted on: the question asks only
        // whether the program there has ended, promising nothing of the record.
        if (trust == RecordTrust::NotOwn) {
            q.not_own = true;
            return q;
        }
        const JournalContents c = parse(body, j.name.id);
        if (trust == RecordTrust::Ours) q.began = c.began;
        const bool readable = trust == RecordTrust::Ours ? trusted(c, j.name.id, model_name)
                                                         : c.readable && c.id == j.name.id &&
                                                               equal_nocase(c.model, model_name);
        if (!readable) return q;
        AnalysisOptions options;
        options.ours = trust == RecordTrust::Ours;
        const fs::path model = folder / model_name;
        const ChangeAnalysis a = analyse_change(c, j.path, model, {}, options);
        q.read = true;
        q.state = files_state(a);
        q.hidden = hidden_files_of(model, j.name.id, true);
        const bool allowed = options.ours ? a.actable() : unkeyed_put_back_possible(c, model);
        q.can_put_back = put_back_offered(a, q.state, allowed, model_name);
        q.can_finish = finish_offered(a, q.state);
        if (q.can_put_back)
            for (const WayOutStep& st : a.steps)
                if (st.kind == WayOutStep::Kind::Move && st.from_slot >= 0 && st.to_slot >= 0 &&
                    a.names[static_cast<std::size_t>(st.from_slot)].role == ChangeSlot::Role::Model &&
                    a.names[static_cast<std::size_t>(st.to_slot)].role == ChangeSlot::Role::Free)
                    q.replaced.push_back(a.names[static_cast<std::size_t>(st.from_slot)].path);
        return q;
    }
};

} // namespace

FilesState files_state(const ChangeAnalysis& a) {
    FilesState st;
    const auto& entries = a.journal.entries;
    bool all_new = !entries.empty(), all_old = !entries.empty();
    const auto listed = [](const std::vector<int>& l, int s) { return std::find(l.begin(), l.end(), s) != l.end(); };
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
        const bool holds_new =
            placed || (e.gone ? m.holds == ChangeSlot::Holds::Absent
                              : m.holds == ChangeSlot::Holds::Version && a.new_kind[i] >= 0 && m.kind == a.new_kind[i]);
        const bool holds_old = e.had_old ? m.holds == ChangeSlot::Holds::Version && a.old_kind[i] >= 0 &&
                                               m.kind == a.old_kind[i]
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
            st.changed.push_back(file);
            all_old = false;
        } else if (holds_old) {
            if (e.had_old) st.earlier.push_back(file);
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
        if (!e.had_old && !e.gone && !saved && m.holds != ChangeSlot::Holds::Absent) st.absent_after.push_back(file);
        if (e.had_old && listed(a.missing, ms)) st.no_earlier.push_back(file);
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

std::vector<OtherHostChange> other_host_changes(const fs::path& model) {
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
    const RecoveryQuestions none;
    const std::map<fs::path, Chosen> no_answers;
    const Recovery r{folder, model_name, work, {}, unused, none, no_answers};
    for (const FoundWork& f : work) {
        if (users_word_holds(f.path)) continue;
        if (auto q = r.other_host_change(f)) out.push_back(std::move(*q));
    }
    return out;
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

RecoveryReport recover_model_files(const fs::path& model, const RecoveryQuestions& ask) {
    RecoveryReport report;
    const fs::path folder = folder_of(model);
    const std::string model_name = model.filename().string();

    const std::vector<std::string> names = names_in(folder);
    std::vector<FoundWork> work;
    for (const std::string& name : names)
        if (auto w = parse_work_name(name)) work.push_back({folder / name, *w});
    std::sort(work.begin(), work.end(),
              [](const FoundWork& a, const FoundWork& b) { return a.path < b.path; });
    const auto of_this_model = [&](const FoundWork& f) {
        return f.name.kind == WorkKind::Journal && work_base_serves(f.name.base, model_name);
    };

    // A change of another host is never taken as ended without the user's word: asked before
    // anything is done, and a No leaves everything as it is.
    // Once given, the user's word holds for this run while the record stands as it was read to ask:
    // it is not asked again, and refuses nothing. Its answer is the one question about the record:
    // what it says is done below without asking again, and only on that very record.
    std::map<fs::path, Chosen> chosen;
    {
        const std::map<fs::path, Chosen> none;
        const Recovery look{folder, model_name, work, names, report, ask, none};
        for (const FoundWork& f : work) {
            if (!of_this_model(f)) continue;
            if (users_word_holds(f.path)) continue;
            if (const auto q = look.other_host_change(f)) {
                const RecordAnswer a =
                    ask.other_host_ended ? ask.other_host_ended(*q) : RecordAnswer::ChangeNothing;
                if (a == RecordAnswer::ChangeNothing) {
                    report.declined = *q;
                    return report;
                }
                take_users_word(f.path, q->as_read);
                chosen[f.path] = Chosen{a, q->as_read};
            }
        }
    }

    // The changes a stop left are settled; the ids of journals that stay keep every work file of
    // theirs. A journal of another model of the folder is acted on only where it changed nothing
    // but its own work names, or, where that model's file is not there, that model's own files.
    std::set<std::string> staying;
    Recovery r{folder, model_name, work, names, report, ask, chosen};
    std::set<fs::path> named;
    for (const FoundWork& f : work) {
        if (f.name.kind != WorkKind::Journal) continue;
        bool gone = false;
        if (of_this_model(f))
            gone = r.own_model(f);
        else if (model_file_name(f.name.base) && !shortened_extension(f.name.base))
            gone = r.other_model(f);
        if (!gone) {
            staying.insert(f.name.id);
            named.insert(r.named.begin(), r.named.end());
        }
        r.named.clear();
    }
    // Nothing that a journal left names goes, nor a folder holding it.
    std::vector<FoundWork> loose;
    for (const FoundWork& f : work) {
        const fs::path at = plain_path(f.path);
        if (std::none_of(named.begin(), named.end(), [&](const fs::path& n) { return lies_within(n, at); }))
            loose.push_back(f);
    }
    sweep_leftovers(model, loose, staying, report);
    return report;
}

std::vector<fs::path> changes_under_way(const fs::path& model, const fs::path& own) {
    const fs::path folder = folder_of(model);
    const std::string model_name = model.filename().string();
    std::vector<fs::path> running;
    for (const std::string& name : names_in(folder)) {
        const auto w = parse_work_name(name);
        if (!w || w->kind != WorkKind::Journal || !work_base_serves(w->base, model_name)) continue;
        if (!own.empty() && fs::path(name) == own.filename()) continue;
        const fs::path journal = folder / name;
        switch (test_journal_lock(journal)) {
        case JournalLock::Held:
            running.push_back(journal);
            break;
        case JournalLock::Untestable:
            if (runs_elsewhere(*w)) running.push_back(journal);
            break;
        case JournalLock::Free:
        case JournalLock::Unopened:
        case JournalLock::Gone:
            break;
        }
    }
    std::sort(running.begin(), running.end());
    return running;
}

bool remove_record_as_read(const fs::path& record, const RecordAsRead& read) {
    if (!record_still(record, read)) return false;
    if (root_unlink(record) != 0) return false;
    flush_folder(folder_of(record));
    return true;
}

bool RecoveryReport::unsettled() const {
    return !unsettled_journal().empty();
}

fs::path RecoveryReport::unsettled_journal() const {
    for (const JournalFinding& f : left)
        if (f.closes) return f.journal;
    for (const SettledChange& s : settled)
        if (s.how == SettledChange::How::Changed ||
            (s.how == SettledChange::How::Unanswered && !s.state.one_state))
            return s.record;
    return {};
}

std::string other_host_change_text(const OtherHostChange& c) {
    return "A change of this model's files by the program on host " + shown_text(c.host) +
           (c.owner ? " (" + user_text(*c.owner) + ")" : std::string()) + " since " +
           local_time_text(c.written) + " has not ended; it may still be running there.";
}

void settle_before_change(const fs::path& model) {
    const RecoveryReport r = recover_model_files(model);
    if (r.declined)
        raise(75, other_host_change_text(*r.declined) + " Its record is " +
                      shown_text(r.declined->record.string()) +
                      "; nothing was changed. Open the model to put its earlier versions back once it has "
                      "ended there.");
    if (r.unsettled())
        raise(75, "A change to the files of this model was interrupted and its record " +
                      r.unsettled_journal().string() +
                      " stays; nothing was changed. Open the model to see where its files wait.");
    refuse_change_under_way(model);
}

void refuse_change_under_way(const fs::path& model) {
    const std::vector<fs::path> running = changes_under_way(model);
    if (!running.empty()) raise(75, change_under_way_text(running.front()));
}

namespace {

// The first journal of another change of the folder, whoever's and of whichever model, that may
// run now (its lock held, or its name's process of this machine running where no lock can be
// tested, or of another host without the user's word that its program has ended) and names one of
// the shared files `c` writes: the file and the journal's model and owner.
struct SharedClash {
    std::string file;
    fs::path journal, model;
    std::optional<unsigned> owner;
    std::string host; // of another machine; empty for this one
    std::int64_t written = 0;
    RecordAsRead read; // the record as it was read: the user's word is for that
};
std::optional<SharedClash> shared_file_clash(const fs::path& folder, const JournalContents& c,
                                             const fs::path& own) {
    std::vector<std::string> shared;
    for (const JournalEntry& e : c.entries)
        if (shared_model_file(e.target.filename().string())) shared.push_back(e.target.filename().string());
    if (shared.empty()) return std::nullopt;
    for (const std::string& name : names_in(folder)) {
        const auto w = parse_work_name(name);
        if (!w || w->kind != WorkKind::Journal || folder / name == own) continue;
        const fs::path journal = folder / name;
        const bool here = of_this_machine(*w);
        if (!here && users_word_holds(journal)) continue; // the program there has ended, by the user's word
        // Read as the opening reads journals, its lock only tested.
        FoundJournal fj(journal, FoundJournal::How::Look);
        using State = FoundJournal::State;
        bool may_run = false;
        switch (fj.state()) {
        case State::Held:
            may_run = true;
            break;
        case State::ReadOnly:
            may_run = !here || (!fj.lock_tested() && runs_elsewhere(*w));
            break;
        case State::Locked:
        case State::Unlockable:
        case State::Moved:
        case State::Vanished:
        case State::Unopened:
            break;
        }
        if (!may_run) continue;
        const auto bytes = fj.bytes();
        if (!bytes) continue;
        const JournalContents other = parse_journal(std::string(split_record_code(*bytes).body), folder);
        for (const JournalEntry& e : other.entries)
            for (const std::string& s : shared)
                if (equal_nocase(e.target.filename().string(), s) &&
                    plain_path(e.target.parent_path()) == plain_path(folder)) {
                    return SharedClash{s,
                                       journal,
                                       folder / (other.model.empty() ? w->base : other.model),
                                       fj.owner(),
                                       here ? std::string() : w->host,
                                       fj.written(),
                                       seen_of(fj.id(), fingerprint_of(*bytes))};
                }
    }
    return std::nullopt;
}

// The question, on the spot, about a record of another machine that names a shared file a change
// is about to write: Yes is the user's word that the program there has ended.
bool other_host_clash_ended(const SharedClash& clash) {
    const std::string text =
        shown_text(clash.file) + " is named by the record " + shown_text(clash.journal.string()) +
        " of a change of " + shown_text(clash.model.string()) + " made on host " + shown_text(clash.host) +
        (clash.owner && *clash.owner != static_cast<unsigned>(::geteuid())
             ? " (the owner of the record file is " + user_text(*clash.owner) + ")"
             : std::string()) +
        ", written " + local_time_text(clash.written) +
        "; that change may still be running there. A folder copied or received from there has nothing "
        "running here; "
        "a folder shared with that machine may still be in use there. Has that program ended? Yes lets this "
        "change of " +
        shown_text(clash.file) + " go ahead; No changes nothing.";
    return ui().message_box(text, MsgButtons::YesNo, MsgIcon::Question, {}, 2) == MsgAnswer::Yes;
}

} // namespace

void claim_change(ReplaceJournal& own, const fs::path& model, const JournalContents& c) {
    // What this look found is what it refuses for: the other change may end meanwhile.
    const std::vector<fs::path> running = changes_under_way(model, own.path());
    if (!running.empty()) {
        const std::string text = change_under_way_text(running.front());
        own.remove();
        raise(75, text);
    }
    // A file the models of the folder share is written by one change at a time, whichever model's;
    // another machine's record of one ends by the user's word, asked here.
    for (int asked = 0; asked < 64; ++asked) {
        const auto clash = shared_file_clash(folder_of(model), c, own.path());
        if (!clash) return;
        if (!clash->host.empty() && other_host_clash_ended(*clash)) {
            take_users_word(clash->journal, clash->read);
            continue;
        }
        std::string whose = clash->owner ? user_text(*clash->owner) : std::string();
        if (!clash->host.empty())
            whose += (whose.empty() ? "" : ", ") + std::string("on host ") + clash->host;
        const std::string text = clash->file + " is being written by a change of " + clash->model.string() +
                                 (whose.empty() ? std::string() : " (" + whose + ")") +
                                 "; nothing was changed; try again when it has ended.";
        own.remove();
        raise(75, text);
    }
    own.remove();
    raise(75, std::string(error_text(75)) + ": " + model.string() + "; nothing was changed.");
}

std::string change_under_way_text(const fs::path& journal) {
    std::string text = "Another program is changing the files of this model: " + journal.string() + ".";
    std::optional<unsigned> owner;
    std::int64_t written = 0;
    owner_and_time(journal, owner, written);
    if (owner && *owner != static_cast<unsigned>(::geteuid()))
        text = "Another program of " + user_text(*owner) +
               " is changing the files of this model: " + journal.string() + ".";
    // No lock to test: only the process its name holds tells that the change runs.
    if (test_journal_lock(journal) != JournalLock::Held)
        if (const auto w = parse_work_name(journal.filename().string()))
            text += " It is process " + std::to_string(w->pid) + " of this machine.";
    return text;
}

} // namespace qx
