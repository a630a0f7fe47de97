// The records of a model's folder at an opening, in their order: each journal of the opened model is
// read and trusted (ours, the user's own without our code, another user's), and settled, asked about
// or named; a journal of another model of the folder is settled only where ours and its change is its
// own; then the leftovers nothing names are swept. The outcomes of a record of ours are settle.cpp's
// table; the questions, record_questions.cpp's.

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

namespace qx::recovery {

std::optional<Chosen> Recovery::answered(const fs::path& record) const {
    const auto it = chosen.find(record);
    if (it == chosen.end()) return std::nullopt;
    return it->second;
}

void Recovery::find_edited(JournalRead& r, const std::string& of_model) const {
    if (!ask.editing_files) return;
    r.find_edited(of_model, [&] { return ask.editing_files(folder / of_model); });
}

void Recovery::keep_named(const JournalContents& c) {
    for (const JournalEntry& e : c.entries) {
        named.insert(plain_path(e.target));
        named.insert(plain_path(e.aside));
    }
}

bool Recovery::has_work(const std::string& id) const {
    return std::any_of(work.begin(), work.end(), [&](const FoundWork& w) {
        return w.name.id == id && w.name.kind != WorkKind::Journal && !file_look(w.path).none();
    });
}

void Recovery::notice(const FoundWork& j, RecordNotice::Why why, std::optional<unsigned> owner) {
    report.notices.push_back(record_notice(j.path, why, owner, model_name, j.name.id, names));
}

bool Recovery::changed_since_asked(const FoundWork& j, bool ours) {
    SettledChange s;
    s.how = SettledChange::How::Changed;
    s.model = model_name;
    s.record = j.path;
    s.ours = ours;
    report.settled.push_back(std::move(s));
    return false;
}

bool Recovery::remove_settled(FoundJournal& fj, SettledChange& s) const {
    if (fj.remove()) return true;
    const auto held = fj.bytes();
    const bool there = held && record_still(fj.path(), seen_of(fj.id(), fingerprint_of(*held)));
    s.failure = there ? fj.path().string() + " could not be removed"
                      : fj.path().string() + " changed while it was settled, so it was not removed";
    return false;
}

std::vector<fs::path> Recovery::hidden_of(const ChangeAnalysis& a, const std::string& of_model) const {
    std::vector<fs::path> hidden = hidden_files_of(folder / of_model, a.journal.id, true);
    for (const ChangeSlot& x : a.names)
        if (x.role == ChangeSlot::Role::Staged && x.look.regular &&
            x.look.owner == static_cast<unsigned>(::geteuid()))
            hidden.push_back(x.path);
    return hidden;
}

bool Recovery::own_model(const FoundWork& j) {
    const std::string& id = j.name.id;
    JournalRead r(j.path, j.name);
    find_edited(r, model_name);
    FoundJournal& fj = r.file();
    using State = FoundJournal::State;
    // A change that runs is waited for, whoever's it is.
    if (r.runs()) {
        report.running.push_back(j.path);
        return false;
    }
    if (fj.state() == State::Moved || fj.state() == State::Vanished) return false;
    if (fj.state() == State::Unopened) {
        // No one can tell from it whether its change runs, nor what it recorded: it decides
        // nothing of the model, and is named.
        notice(j, RecordNotice::Why::Unopened, fj.owner());
        return false;
    }
    const bool acts = fj.state() != State::ReadOnly;
    const bool removable = fj.state() == State::Locked || fj.state() == State::Unlockable;
    const auto& bytes = r.bytes();
    const RecordTrust trust = r.trust();
    const JournalContents& c = r.contents();
    keep_named(c);
    if (trust == RecordTrust::NotOwn) {
        // Another user's, or one anyone may have written: it decides nothing here, and its
        // writer's program settles it when its writer opens the model. The user's own file that
        // others may write is told as such: no program settles it by itself.
        const bool mine = fj.owner() && *fj.owner() == static_cast<unsigned>(::geteuid());
        notice(j, mine ? RecordNotice::Why::OwnWritable : RecordNotice::Why::AnotherUser, fj.owner());
        if (mine)
            if (const auto read = r.as_read()) {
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
    if (pre && !same_record(j.path, r.as_read(), pre->read))
        return changed_since_asked(j, trust == RecordTrust::Ours);
    if (trust == RecordTrust::OwnUnkeyed) {
        // The user's own, but not written by this program under the user's key: it is asked
        // about, and acted on only on the user's word. A put-back is offered only where it gives
        // the model whole as before, keeping every file it replaces; kept as they stand, every
        // hidden file of its id becomes visible; either way nothing of a version is lost.
        if (removable && (ask.unkeyed || pre)) return unkeyed(j, r, c);
        notice(j, RecordNotice::Why::NotUnderKey, fj.owner());
        return false;
    }
    // Ours: this user's program wrote it.
    JournalFinding f;
    f.journal = j.path;
    f.model = model_name;
    f.owner = fj.owner();
    if (!r.trusted(model_name)) {
        // Under our code, yet not a change this program makes: it decides nothing. With no work
        // file of its id it is a leftover of a change never under way, and goes, named; else it
        // is named with the work files of its id, as a record not ours is. The user's word about
        // its machine, given on the words for a record that cannot be read whole, is done as for
        // one: its files are kept as they stand.
        if (removable && pre) return unkeyed(j, r, JournalContents{});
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
    return settle(j, r, model_name, acts, removable, std::move(f), true, pre);
}

bool Recovery::other_model(const FoundWork& j) {
    const bool here = of_this_machine(j.name); // another machine's programs cannot be seen
    JournalRead r(j.path, j.name, here ? FoundJournal::How::Settle : FoundJournal::How::Look);
    find_edited(r, j.name.base);
    using State = FoundJournal::State;
    const FoundJournal& fj = r.file();
    if (r.runs() || fj.state() == State::Moved || fj.state() == State::Vanished || !r.bytes()) return false;
    const bool acts = here && (fj.state() == State::Locked || fj.state() == State::Unlockable);
    if (acts && r.trusted(j.name.base)) {
        keep_named(r.contents());
        JournalFinding f;
        f.owner = fj.owner();
        return settle(j, r, j.name.base, true, true, std::move(f), false);
    }
    name_cut_save(j, fj, r.contents(), r.trust());
    return false;
}

void Recovery::name_cut_save(const FoundWork& j, const FoundJournal& fj, const JournalContents& c,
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

} // namespace qx::recovery

namespace qx {

namespace fs = std::filesystem;
using namespace recovery;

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
                RecordAnswer a =
                    ask.other_host_ended ? ask.other_host_ended(*q) : RecordAnswer::ChangeNothing;
                // An answer the question did not offer changes nothing.
                if (!answer_offered(*q, a)) a = RecordAnswer::ChangeNothing;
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

bool remove_record_as_read(const fs::path& record, const RecordAsRead& read) {
    // A fresh look at its name just before the removal. A program that moves another file there in
    // the instant between that look and the removal is not excluded: no call removes a name only
    // while it holds a given file.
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
            // A record of ours left unanswered keeps the model closed whatever its files hold.
            (s.how == SettledChange::How::Unanswered && (!s.state.one_state || s.ours)) ||
            // A put-back or finish on the user's word that stopped at a step: its record stays, and
            // the model's files may be of two states.
            ((s.how == SettledChange::How::PutBack || s.how == SettledChange::How::FinishedOnWord) &&
             !s.failure.empty()) ||
            // Kept as saved with a file missing at its name.
            (s.how == SettledChange::How::AsSaved && !s.absent.empty()))
            return s.record;
    return {};
}

} // namespace qx
