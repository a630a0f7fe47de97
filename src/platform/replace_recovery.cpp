#include "platform/replace_recovery.h"

#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/model_lock.h"
#include "platform/replace_journal.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include "platform/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <system_error>

namespace qx {

namespace fs = std::filesystem;

namespace {

struct Found {
    fs::path path;
    WorkName name;
};

// Whether the work name's base serves the model file or a file of its stem, shortened or not.
bool own_name(const std::string& base, const std::string& model_name) {
    if (stem_file_name(base, model_name)) return true;
    const auto extension = shortened_extension(base);
    if (!extension) return false;
    const std::size_t dot = model_name.rfind('.');
    const std::string name = model_name.substr(0, dot) + *extension;
    return stem_file_name(name, model_name) && work_base_serves(base, name);
}

// A process of this machine that still runs, other than this one.
bool runs_elsewhere(const WorkName& w) {
    return w.host == work_host() && w.pid != static_cast<long>(::getpid()) && process_runs(w.pid);
}

// What `p` itself is (a link not followed), looked at beneath the held folder as recovery's moves
// and removals act (its refusal raised): not_found when nothing is there, none when the look fails
// otherwise.
fs::file_type type_at(const fs::path& p) {
    struct stat st {};
    if (root_lstat(p, st) != 0) return errno == ENOENT ? fs::file_type::not_found : fs::file_type::none;
    if (S_ISREG(st.st_mode)) return fs::file_type::regular;
    if (S_ISDIR(st.st_mode)) return fs::file_type::directory;
    if (S_ISLNK(st.st_mode)) return fs::file_type::symlink;
    return fs::file_type::unknown;
}

// The names in `folder`, listed beneath the held folder (its refusal raised); none when it cannot
// be listed.
std::vector<std::string> names_in(const fs::path& folder) {
    auto names = root_list(folder);
    return names ? std::move(*names) : std::vector<std::string>{};
}

void remove_if(const fs::path& p, fs::file_type kind) {
    if (type_at(p) != kind) return;
    if (kind == fs::file_type::directory)
        root_remove_all(p);
    else
        root_unlink(p);
}

// Whether the regular files `a` and `b` hold the same bytes (looked at beneath the held folder, no
// link followed); false when either cannot be read.
bool same_bytes(const fs::path& a, const fs::path& b) {
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    const UniqueFd fa(root_open(a, kFlags)), fb(root_open(b, kFlags));
    struct stat sa {
    }, sb{};
    if (!fa || !fb || ::fstat(fa.get(), &sa) != 0 || ::fstat(fb.get(), &sb) != 0 || !S_ISREG(sa.st_mode) ||
        !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (off_t at = 0; at < sa.st_size;) {
        const ssize_t na = ::pread(fa.get(), ba.data(), ba.size(), at);
        if (na <= 0) return false;
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(na)) {
            const ssize_t nb = ::pread(fb.get(), bb.data() + got, static_cast<std::size_t>(na) - got,
                                       at + static_cast<off_t>(got));
            if (nb <= 0) return false;
            got += static_cast<std::size_t>(nb);
        }
        if (std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0) return false;
        at += na;
    }
    return true;
}

fs::path plain(const fs::path& p) {
    std::error_code ec;
    return fs::absolute(p, ec).lexically_normal();
}

// One journal of the model, with what is known of its folder.
struct Journal {
    const Found& found;
    const fs::path& folder;
    const std::vector<Found>& work;
    std::set<fs::path>& untouched; // every file a journal names that is left
};

// Whether the entry names a file a change of `model_file` writes, directly in its folder, with an
// aside copy of the journal's id: beside the file, or under the file's name in the call's aside
// folder (a real folder).
bool entry_passes(const JournalEntry& e, const fs::path& model_file, const std::string& id) {
    if (!change_name_target(e.target, model_file)) return false;
    const fs::path aside = plain(e.aside);
    if (aside == plain(work_path(e.target, WorkKind::Aside, id))) return true;
    // An old file that moved to another name of the change waits under that name's temporary
    // name (moves_pass checks that an entry of the journal has it).
    if (old_file_moves(e)) {
        const auto w = parse_work_name(e.aside.filename().string());
        return w->id == id && aside.parent_path() == plain(e.target).parent_path();
    }
    const fs::path aside_folder = work_path(model_file, WorkKind::Aside, id);
    const fs::file_type type = type_at(aside_folder);
    const bool real_folder = type == fs::file_type::directory || type == fs::file_type::not_found;
    return real_folder && aside == plain(aside_folder / e.target.filename());
}

// Whether every old file that moved names the entry whose new file it is: the entry of the name it
// took, under whose temporary name it waits, bound to the very file.
bool moves_pass(const JournalContents& c) {
    for (const JournalEntry& e : c.entries) {
        if (!old_file_moves(e)) continue;
        const bool named = std::any_of(c.entries.begin(), c.entries.end(), [&](const JournalEntry& f) {
            return !f.gone && waits_for(e.aside, f.target, c.id) && f.new_file == e.old_file &&
                   f.numbers_only == e.numbers_only;
        });
        if (!named) return false;
    }
    return true;
}

// Whether `temp` holds an old file that moved and waits there to be put back: never removed as
// a temporary file of the change.
bool holds_moved_old_file(const std::vector<JournalEntry>& entries, const fs::path& temp) {
    return std::any_of(entries.begin(), entries.end(), [&](const JournalEntry& e) {
        return old_file_moves(e) && plain(e.aside) == plain(temp) &&
               !file_look(temp).none(); // a look that fails counts as the file
    });
}

// Where the old version of an entry waits: the call's aside folder, or its aside copy.
fs::path waits_in(const JournalEntry& e, const fs::path& aside_folder) {
    return plain(e.aside.parent_path()) == plain(aside_folder) ? aside_folder : e.aside;
}

// Whether the file at `kept_aside` is an earlier version of the file `in_place`: not a second name
// (or a copy) of it, which shows its size and modification time (inode numbers tell nothing where
// the disk makes them up).
bool earlier_version(const fs::path& in_place, const fs::path& kept_aside) {
    const FileLook now = file_look(in_place), kept = file_look(kept_aside);
    if (now.failed || kept.failed || now.none()) return true;
    if (now.id.size == kept.id.size && now.id.mtime_s == kept.id.mtime_s &&
        now.id.mtime_ns == kept.id.mtime_ns)
        return false;
    return !same_bytes(in_place, kept_aside);
}

// The aside copies and folders of the call `id` beside the model, where the earlier files wait,
// every work file of the call, and the files whose earlier version waits: those `entries` name,
// where it has any, else one for each file found aside or moved.
KeptJournal kept(const Journal& j, const std::string& id,
                 const std::vector<JournalEntry>* entries = nullptr) {
    KeptJournal k{j.found.path, {}, {}};
    for (const Found& f : j.work) {
        if (f.name.id != id || f.name.kind == WorkKind::Journal) continue;
        k.work.push_back(f.path);
        if (f.name.kind == WorkKind::Aside || f.name.kind == WorkKind::Moved) k.asides.push_back(f.path);
    }
    std::sort(k.asides.begin(), k.asides.end());
    if (entries) {
        // A file not in place: its earlier version waits aside (or may: its aside cannot be looked
        // at), and the file is not that version.
        for (const JournalEntry& e : *entries)
            if ((e.had_old || e.gone) && !file_look(e.aside).none() &&
                !e.binds(file_look(moved_file(e)), e.old_file) && !same_bytes(moved_file(e), e.aside))
                k.waiting.push_back({e.target, e.aside, false, j.found.path});
        for (const JournalEntry& e : *entries)
            if (!e.had_old && !e.gone && !file_look(e.target).none()) k.made.push_back(e.target);
        return k;
    }
    for (const fs::path& aside : k.asides) {
        if (type_at(aside) != fs::file_type::directory) {
            // A moved file waits for another name; whose earlier version it is only its journal
            // tells: it is named among the files that wait, never as the earlier version of the
            // name it waits for.
            const auto w = parse_work_name(aside.filename().string());
            if (w->kind != WorkKind::Moved && earlier_version(j.folder / w->base, aside))
                k.waiting.push_back({j.folder / w->base, aside, false, j.found.path});
            continue;
        }
        std::vector<fs::path> inside;
        for (const std::string& name : names_in(aside))
            inside.push_back(aside / name);
        std::sort(inside.begin(), inside.end());
        for (const fs::path& p : inside)
            if (earlier_version(j.folder / p.filename(), p))
                k.waiting.push_back({j.folder / p.filename(), p, false, j.found.path});
    }
    return k;
}

// Whether the entry never moved anything: no aside of it exists, and its new file, where it has
// one, still waits where it was written (`waiting`: the call's staged and temporary files) and not
// in place as well. Such an entry is done, whatever its target is now.
bool never_moved(const JournalEntry& e, const std::vector<FileLook>& waiting) {
    if (!file_look(e.aside).none()) return false;
    // An old file that moves has left its name once it is neither in place nor waiting.
    if (old_file_moves(e)) return e.binds(file_look(moved_file(e)), e.old_file);
    if (e.gone) return true;
    // A new file in place that waits as well took its name by a link whose old name has not gone.
    if (e.binds(file_look(moved_file(e)), e.new_file)) return false;
    return std::any_of(waiting.begin(), waiting.end(),
                       [&e](const FileLook& w) { return e.binds(w, e.new_file); });
}

// The regular files the call `id` wrote and has not moved yet: those of its staging folder (a real
// folder) and its temporary files beside the entries' targets.
std::vector<FileLook> waiting_new_files(const JournalContents& c, const fs::path& model_file) {
    std::vector<FileLook> out;
    const auto add = [&out](const fs::path& p) {
        if (const FileLook look = file_look(p); look.regular) out.push_back(look);
    };
    const fs::path staging = work_path(model_file, WorkKind::Staging, c.id);
    if (type_at(staging) == fs::file_type::directory)
        for (const std::string& name : names_in(staging))
            add(staging / name);
    for (const JournalEntry& e : c.entries) {
        add(work_path(e.target, WorkKind::Temporary, c.id));
        add(moving_path(e.target, c.id));
    }
    return out;
}

// Every file the journal names stays, and every work file of its id (the caller keeps those).
void keep_named(const Journal& j, const JournalContents& c) {
    for (const JournalEntry& e : c.entries) {
        j.untouched.insert(plain(e.target));
        j.untouched.insert(plain(e.aside));
    }
}

// Undoes the change of a trusted journal; true when the journal could go.
bool undo(FoundJournal& journal, JournalContents c, const fs::path& model_file, RecoveryReport& report) {
    const std::string& id = c.id;
    const fs::path aside_folder = work_path(model_file, WorkKind::Aside, id);
    // Every folder a put-back changes: a target's (through a link, where it leads) and its aside's.
    std::set<fs::path> folders{folder_of(model_file)};
    for (const JournalEntry& e : c.entries) {
        folders.insert(folder_of(moved_file(e)));
        folders.insert(folder_of(e.aside));
    }
    std::vector<bool> stays(c.entries.size(), false);
    const std::vector<PutBack> back = put_back_change(c.entries, id);
    for (std::size_t i = c.entries.size(); i-- > 0;) {
        const JournalEntry* it = &c.entries[i];
        switch (back[i]) {
        case PutBack::Unchanged:
            break;
        case PutBack::Restored:
            report.restored.push_back(it->target);
            break;
        case PutBack::Failed: // tried again at the next opening
        case PutBack::Left:   // another program changed it meanwhile: never settled silently
            stays[i] = true;
            report.not_restored.push_back({it->target, it->aside, false, journal.path()});
            break;
        case PutBack::Missing: // what is missing can never be put back
            report.not_restored.push_back({it->target, waits_in(*it, aside_folder), true, {}});
            break;
        }
    }
    // An old file that moved and stays is named with the entry of the name it took, which the
    // journal that stays keeps with it.
    for (std::size_t i = 0; i < c.entries.size(); ++i)
        if (stays[i] && old_file_moves(c.entries[i]))
            for (std::size_t j = 0; j < c.entries.size(); ++j)
                if (!c.entries[j].gone && plain(work_path(c.entries[j].target, WorkKind::Temporary, id)) ==
                                              plain(c.entries[i].aside))
                    stays[j] = true;
    std::vector<JournalEntry> left;
    for (std::size_t i = 0; i < c.entries.size(); ++i)
        if (stays[i]) left.push_back(c.entries[i]);
    // The call's own work: temporary files beside its targets and its staging folder; an old file
    // that moved and is not back waits on.
    for (const JournalEntry& e : c.entries)
        if (const fs::path temp = work_path(e.target, WorkKind::Temporary, id);
            !holds_moved_old_file(left, temp))
            remove_if(temp, fs::file_type::regular);
    remove_if(work_path(model_file, WorkKind::Staging, id), fs::file_type::directory);
    // What was put back is on the disk before its journal changes or goes.
    for (const fs::path& f : folders)
        flush_folder(f); // beneath the held folder; nothing for a folder that is not there
    if (!left.empty()) {
        c.entries = std::move(left);
        journal.rewrite(c);
        return false;
    }
    if (type_at(aside_folder) == fs::file_type::directory) root_rmdir(aside_folder);
    return journal.remove();
}

// Finishes the change of one journal of the model; true when its journal is gone.
bool recover_journal(const Journal& j, const std::string& model_name, RecoveryReport& report) {
    const fs::path& path = j.found.path;
    const std::string& id = j.found.name.id;
    FoundJournal journal(path);
    using State = FoundJournal::State;
    bool acts = true; // false: it may be read but not acted on
    switch (journal.state()) {
    case State::Locked:
        break;
    case State::Unlockable:
        if (!runs_elsewhere(j.found.name)) break;
        [[fallthrough]];
    case State::Held:
        report.running.push_back(path);
        return false;
    case State::ReadOnly:
        if (!journal.lock_tested() && runs_elsewhere(j.found.name)) {
            report.running.push_back(path);
            return false;
        }
        acts = false;
        break;
    case State::Moved:    // replaced meanwhile: left for the next opening
    case State::Vanished: // gone since the listing: nothing to say
        return false;
    case State::Unopened: // no lock to test: its name's process of this machine tells
        if (runs_elsewhere(j.found.name)) {
            report.running.push_back(path);
            return false;
        }
        break;
    }

    const auto bytes = journal.bytes();
    // Each entry is checked as it is read, against the model its journal names (its "model" line
    // is checked below): reading stops at the first that fails.
    JournalContents c = bytes ? parse_journal(*bytes, j.folder,
                                              [&](const JournalContents& so_far, const JournalEntry& e) {
                                                  return entry_passes(e, j.folder / so_far.model, id);
                                              })
                              : JournalContents{};
    // Inode numbers bind only where the writer's disk kept them and the folder is still that one.
    const bool numbers = numbers_hold(c.disk, j.folder);
    for (JournalEntry& e : c.entries)
        e.numbers = numbers;
    const bool removable = journal.state() == State::Locked || journal.state() == State::Unlockable;
    // A journal that is not acted on is named; one under which no file of its call waits (the
    // files are all as they were or all as it made them) goes when it is the user's own, and one
    // under which a file waits stays, its model not opened.
    const auto leave = [&](std::vector<KeptJournal>& list, KeptJournal k) {
        k.owner = journal.owner();
        k.removed = k.work.empty() && removable && journal.remove();
        list.push_back(std::move(k));
        return list.back().removed;
    };
    if (!c.readable || c.id != id) {
        // Never a reason to remove the old files it guards; one without any is only a leftover
        // of a change that was never under way, and goes when its lock is ours.
        KeptJournal k = kept(j, id);
        if (k.work.empty() && removable) return journal.remove();
        return leave(report.unreadable, std::move(k));
    }
    if (!c.ours || !equal_nocase(c.model, model_name) || !moves_pass(c)) {
        keep_named(j, c);
        return leave(report.foreign, kept(j, id));
    }
    if (!acts) {
        keep_named(j, c);
        return leave(report.read_only, kept(j, id, &c.entries));
    }
    // An entry that never moved is done, whatever its target is now: a journal named before its
    // change's first move is settled without a word. The call's work files go all the same.
    const fs::path model_file = j.folder / c.model;
    JournalContents moved = c;
    std::erase_if(moved.entries, [&, waiting = waiting_new_files(c, model_file)](const JournalEntry& e) {
        return never_moved(e, waiting);
    });
    // Acted on only when every entry is bound to the files it names, and all of them are still
    // the ones it recorded (or, for a change never begun or already undone, none moved).
    const bool bound =
        moved.bound && std::none_of(moved.entries.begin(), moved.entries.end(),
                                    [](const JournalEntry& e) { return put_back_plan(e) == PutBack::Left; });
    if (!bound) {
        keep_named(j, c);
        return leave(report.unbound, kept(j, id, &moved.entries));
    }
    for (const JournalEntry& e : c.entries) // the temporary files of every entry go, moved old files not
        if (const fs::path temp = work_path(e.target, WorkKind::Temporary, c.id);
            !holds_moved_old_file(c.entries, temp))
            remove_if(temp, fs::file_type::regular);
    return undo(journal, moved, model_file, report);
}

} // namespace

RecoveryReport recover_model_files(const fs::path& model) {
    RecoveryReport report;
    const fs::path folder = folder_of(model);
    const std::string model_name = model.filename().string();

    // The folder listed beneath the held one, where recovery acts.
    std::vector<Found> work;
    for (const std::string& name : names_in(folder))
        if (auto w = parse_work_name(name)) work.push_back({folder / name, *w});
    std::sort(work.begin(), work.end(), [](const Found& a, const Found& b) { return a.path < b.path; });

    // Changes that a crash stopped are undone; the ids of journals that stay (another model's, a
    // change under way, one not undone) keep every work file of theirs.
    std::set<std::string> journals;
    std::set<fs::path> untouched;
    for (const Found& f : work) {
        if (f.name.kind != WorkKind::Journal) continue;
        if (!work_base_serves(f.name.base, model_name) ||
            !recover_journal({f, folder, work, untouched}, model_name, report))
            journals.insert(f.name.id);
    }
    // Nothing that a journal left untouched names goes, nor a folder holding it.
    const auto named = [&](const fs::path& p) {
        const fs::path at = plain(p);
        return std::any_of(untouched.begin(), untouched.end(),
                           [&](const fs::path& u) { return lies_within(u, at); });
    };
    std::erase_if(work, [&](const Found& f) { return named(f.path); });

    // Aside copies of changes whose journal is gone: every one of a call that kept one of the
    // model's own files aside.
    std::set<std::string> done;
    for (const Found& f : work)
        if (f.name.kind == WorkKind::Aside && !journals.count(f.name.id) && own_name(f.name.base, model_name))
            done.insert(f.name.id);
    for (const Found& f : work) {
        if (f.name.kind != WorkKind::Aside || !done.count(f.name.id)) continue;
        remove_if(f.path, fs::file_type::regular);
        remove_if(f.path, fs::file_type::directory);
    }

    // A name a moved file waited under, of a change whose journal is gone (the change was done),
    // goes only where the file of its new name holds the very same bytes: never the last copy.
    for (const Found& f : work)
        if (f.name.kind == WorkKind::Moved && !journals.count(f.name.id) &&
            own_name(f.name.base, model_name) && type_at(f.path) == fs::file_type::regular &&
            same_bytes(f.path, folder / f.name.base))
            root_unlink(f.path);

    // What a process of this machine that no longer runs left of the model's own files.
    const std::string lock_name = model_lock_path(model).filename().string();
    for (const Found& f : work) {
        const WorkName& w = f.name;
        if (w.host != work_host() || w.pid == static_cast<long>(::getpid()) || process_runs(w.pid)) continue;
        if (journals.count(w.id)) continue;
        // The folder's files of a fixed name, the error log and the files the models of the
        // folder share (the exchanger control file, the chemistry databases), are rewritten
        // through temporary files of their own names; the model's lock file goes through one of
        // its name at its release.
        if (w.kind == WorkKind::Temporary &&
            (equal_nocase(w.base, "error.log") || shared_model_file(w.base) ||
             work_base_serves(w.base, lock_name)))
            remove_if(f.path, fs::file_type::regular);
        if (!own_name(w.base, model_name)) continue;
        if (w.kind == WorkKind::Temporary) remove_if(f.path, fs::file_type::regular);
        if (w.kind == WorkKind::Staging) remove_if(f.path, fs::file_type::directory);
    }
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
        case JournalLock::Gone:
            break;
        }
    }
    std::sort(running.begin(), running.end());
    return running;
}

bool RecoveryReport::unsettled() const {
    return !unsettled_journal().empty();
}

fs::path RecoveryReport::unsettled_journal() const {
    for (const auto* list : {&unreadable, &foreign, &unbound, &read_only})
        for (const KeptJournal& k : *list)
            if (!k.removed && k.waits()) return k.journal;
    for (const NotRestored& n : not_restored)
        if (!n.journal.empty()) return n.journal;
    return {};
}

void settle_before_change(const fs::path& model) {
    const RecoveryReport r = recover_model_files(model);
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

void claim_change(ReplaceJournal& own, const fs::path& model) {
    // What this look found is what it refuses for: the other change may end meanwhile.
    const std::vector<fs::path> running = changes_under_way(model, own.path());
    if (running.empty()) return;
    const std::string text = change_under_way_text(running.front());
    own.remove();
    raise(75, text);
}

std::string change_under_way_text(const fs::path& journal) {
    std::string text = "Another program is changing the files of this model: " + journal.string() + ".";
    // No lock to test: only the process its name holds tells that the change runs.
    if (test_journal_lock(journal) != JournalLock::Held)
        if (const auto w = parse_work_name(journal.filename().string()))
            text += " It is process " + std::to_string(w->pid) + " of this machine.";
    return text;
}

} // namespace qx
