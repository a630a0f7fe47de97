#include "platform/change/recovery.h"

#include "platform/change/fingerprint.h"
#include "platform/change/journal_file.h"
#include "platform/change/steps.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/model_lock.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <set>

namespace qx {

namespace fs = std::filesystem;

namespace {

struct Found {
    fs::path path;
    WorkName name;
};

// Whether the work name's base serves the model file or a file of its stem, shortened or not, or
// is itself a work name of one of them (a temporary of an aside, of a copy, of a journal).
bool own_name(const std::string& base, const std::string& model_name) {
    if (stem_file_name(base, model_name)) return true;
    if (const auto extension = shortened_extension(base)) {
        const std::size_t dot = model_name.rfind('.');
        const std::string name = model_name.substr(0, dot) + *extension;
        if (stem_file_name(name, model_name) && work_base_serves(base, name)) return true;
    }
    if (const auto inner = parse_work_name(base)) return own_name(inner->base, model_name);
    return false;
}

// Whether `name` names a model file (of this program or of its forerunner).
bool model_file_name(const std::string& name) {
    return ends_with_nocase(name, ".qx1") || ends_with_nocase(name, ".kd5");
}

// A process of this machine that still runs, other than this one.
bool runs_elsewhere(const WorkName& w) {
    return w.host == work_host() && w.pid != static_cast<long>(::getpid()) && process_runs(w.pid);
}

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

// Takes the way back, each step once the files it acts on are still as they were looked at.
// Whether every step was taken.
bool take_way_back(ChangeAnalysis& a) {
    std::set<fs::path> folders{folder_of(a.journal_path)};
    const auto still = [&](int slot) {
        if (slot < 0) return true;
        ChangeSlot& s = a.names[static_cast<std::size_t>(slot)];
        const FileLook now = file_look(s.path);
        if (now.failed) return false;
        if (s.look.none() || now.none()) return s.look.none() == now.none();
        // Inode numbers only where the disk keeps them: a FUSE disk may number a name anew once
        // it forgot it.
        return looks_agree(now.id, s.look.id, a.numbers);
    };
    for (const WayOutStep& st : a.steps) {
        std::error_code ec;
        switch (st.kind) {
        case WayOutStep::Kind::Move:
        case WayOutStep::Kind::Copy: {
            if (!still(st.from_slot) || !still(st.to_slot)) return false;
            ChangeSlot& from = a.names[static_cast<std::size_t>(st.from_slot)];
            ChangeSlot& to = a.names[static_cast<std::size_t>(st.to_slot)];
            if (!from.look.regular) return false; // only a regular file is moved back
            if (st.kind == WayOutStep::Kind::Copy) {
                if (!to.look.none()) return false;
                std::optional<std::uint64_t> print;
                if (from.kind >= 0) print = a.kinds[static_cast<std::size_t>(from.kind)].print;
                make_second_name(from.path, to.path, a.journal.id, print, ec);
            } else if (to.look.none()) {
                change_rename_new(from.path, to.path, ec);
            } else {
                change_rename(from.path, to.path, ec);
            }
            if (ec) return false;
            to.look = file_look(to.path);
            if (st.kind == WayOutStep::Kind::Move) from.look = FileLook{};
            folders.insert(folder_of(from.path));
            folders.insert(folder_of(to.path));
            break;
        }
        case WayOutStep::Kind::Remove: {
            if (!still(st.from_slot)) return false;
            ChangeSlot& s = a.names[static_cast<std::size_t>(st.from_slot)];
            if (!s.look.regular) return false;
            change_unlink(s.path, ec);
            if (ec && ec != std::errc::no_such_file_or_directory) return false;
            s.look = FileLook{};
            folders.insert(folder_of(s.path));
            break;
        }
        case WayOutStep::Kind::RemoveFolder:
            if (announce_step(ChangeStep::Remove) != 0) return false;
            if (st.from == a.aside_folder ? root_rmdir(st.from) != 0 && errno != ENOENT
                                          : !root_remove_all(st.from) && !file_look(st.from).none())
                return false;
            folders.insert(folder_of(st.from));
            break;
        }
    }
    // What was put back is on the disk before its journal goes.
    for (const fs::path& f : folders)
        flush_folder(f);
    return true;
}

// Whether another user's journal keeps the model closed: a file of its owner stands at a name it
// records as the change's new file, or a name it records as an old file is empty while that file
// waits at its aside (its change's renames keep its owner's files, so nothing else of the model is
// its).
bool closes_for_another(const ChangeAnalysis& a, unsigned owner) {
    const auto& entries = a.journal.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int m = a.model_slot[i];
        if (m < 0) continue;
        const ChangeSlot& s = a.names[static_cast<std::size_t>(m)];
        if (s.holds == ChangeSlot::Holds::Version && s.kind == a.new_kind[i] &&
            a.new_kind[i] != a.old_kind[i] && s.look.owner == owner)
            return true;
        if (entries[i].had_old && s.holds == ChangeSlot::Holds::Absent && a.old_kind[i] >= 0)
            for (const ChangeSlot& k : a.names)
                if (k.role == ChangeSlot::Role::Kept && k.entry == static_cast<int>(i) &&
                    k.holds == ChangeSlot::Holds::Version && k.kind == a.old_kind[i])
                    return true;
    }
    return false;
}

bool same_bytes_as(const fs::path& a, const fs::path& b);

struct Recovery {
    fs::path folder;
    std::string model_name;
    std::vector<Found> work;
    RecoveryReport& report;
    std::set<fs::path> named = {}; // every name a journal that stays names: left as it is

    void keep_named(const JournalContents& c) {
        for (const JournalEntry& e : c.entries) {
            named.insert(plain_path(e.target));
            named.insert(plain_path(e.aside));
        }
    }

    // The work names of the id `id` that a record that cannot be trusted kept of the model's own
    // files: its asides and waiting names, each named with the file it may be the earlier version
    // of, and the way out that moves each to a free name of its own before the record goes.
    void untrusted(JournalFinding& f, const std::string& id, const std::string& of_model) {
        std::vector<fs::path> taken;
        for (const Found& w : work) {
            if (w.name.id != id || w.name.kind == WorkKind::Journal) continue;
            if (!own_name(w.name.base, of_model)) continue;
            const FileLook look = file_look(w.path);
            if (w.name.kind == WorkKind::Aside || w.name.kind == WorkKind::Moved) {
                const fs::path file = folder / w.name.base;
                if (!look.folder && !look.regular) continue; // a link or what cannot be looked at
                if (look.folder) {
                    for (const std::string& n : names_in(w.path)) {
                        if (!stem_file_name(n, of_model) && !shared_model_file(n)) continue;
                        if (same_bytes_as(w.path / n, folder / n)) continue; // the folder goes whole below
                        const fs::path free = free_name_beside(folder / n, taken);
                        taken.push_back(free);
                        f.files.push_back({FileFinding::State::Kept, folder / n, w.path / n});
                        f.way_out.push_back({WayOutStep::Kind::Move, w.path / n, free});
                    }
                    f.way_out.push_back({WayOutStep::Kind::RemoveFolder, w.path, {}});
                    continue;
                }
                // A second name of the very bytes in place tells nothing: it only goes.
                if (w.name.kind == WorkKind::Aside && same_bytes_as(w.path, file)) {
                    f.way_out.push_back({WayOutStep::Kind::Remove, w.path, {}});
                    continue;
                }
                const fs::path free = free_name_beside(file, taken);
                taken.push_back(free);
                f.files.push_back({FileFinding::State::Kept, file, w.path});
                f.way_out.push_back({WayOutStep::Kind::Move, w.path, free});
            } else if (w.name.kind == WorkKind::Temporary) {
                f.way_out.push_back({WayOutStep::Kind::Remove, w.path, {}});
            } else if (w.name.kind == WorkKind::Staging) {
                f.way_out.push_back({WayOutStep::Kind::RemoveFolder, w.path, {}});
            }
        }
    }

    bool has_work(const std::string& id) const {
        return std::any_of(work.begin(), work.end(), [&](const Found& w) {
            return w.name.id == id && w.name.kind != WorkKind::Journal && !file_look(w.path).none();
        });
    }

    // Settles or names one journal; true when it is gone.
    bool journal(const Found& j, const std::string& of_model, bool ours_model) {
        const std::string& id = j.name.id;
        FoundJournal fj(j.path);
        using State = FoundJournal::State;
        bool acts = true;
        JournalFinding f;
        f.journal = j.path;
        f.model = of_model;
        f.owner = fj.owner();
        switch (fj.state()) {
        case State::Locked:
            break;
        case State::Unlockable:
            if (!runs_elsewhere(j.name)) break;
            [[fallthrough]];
        case State::Held:
            if (ours_model) report.running.push_back(j.path);
            return false;
        case State::ReadOnly:
            if (!fj.lock_tested() && runs_elsewhere(j.name)) {
                if (ours_model) report.running.push_back(j.path);
                return false;
            }
            acts = false;
            f.why = fj.own() ? JournalFinding::Why::CannotChange : JournalFinding::Why::NotOwn;
            break;
        case State::Moved:
        case State::Vanished:
            return false;
        case State::Unopened:
            // No one can tell from it whether its change runs, nor what it recorded: it decides
            // nothing of the model, and is named.
            f.why = JournalFinding::Why::CannotOpen;
            if (ours_model || has_work(id)) report.left.push_back(std::move(f));
            return false;
        }
        const bool removable = fj.state() == State::Locked || fj.state() == State::Unlockable;
        const bool own = fj.own();
        const auto bytes = fj.bytes();
        const fs::path model_file = folder / of_model;
        JournalContents c = bytes ? parse_journal(*bytes, folder,
                                                  [&](const JournalContents& so_far, const JournalEntry& e) {
                                                      return entry_passes(e, folder / so_far.model, id);
                                                  })
                                  : JournalContents{};
        const bool trusted =
            c.readable && c.id == id && c.ours && equal_nocase(c.model, of_model) && moves_pass(c);
        keep_named(c);
        if (!trusted) {
            // Never a reason to remove the old files it guards; one without any is only a leftover
            // of a change that was never under way, and goes when it is the user's own (named, where
            // it could be read).
            if (own && removable && !has_work(id)) {
                const bool gone = fj.remove();
                if (gone && c.readable) {
                    f.why = JournalFinding::Why::Unreadable;
                    f.removed = true;
                    report.left.push_back(std::move(f));
                }
                return gone;
            }
            f.why = f.why == JournalFinding::Why::NotOwn ? f.why : JournalFinding::Why::Unreadable;
            // A staging folder of its id tells a new model put in place whole.
            f.staged = file_look(work_path(model_file, WorkKind::Staging, id)).folder;
            untrusted(f, id, of_model);
            f.closes = own && !f.files.empty();
            report.left.push_back(std::move(f));
            return false;
        }
        f.staged = c.staged;
        ChangeAnalysis a = analyse_change(c, j.path, model_file, {});
        if (acts && a.actable()) {
            const bool changed = !a.model_as_before();
            SettledChange done;
            done.model = of_model;
            done.staged = a.journal.staged || !a.staging.empty();
            for (const WayOutStep& st : a.steps) {
                if (st.kind == WayOutStep::Kind::Remove) {
                    if (const auto t = target_name(a, st.from_slot)) done.removed.push_back(*t);
                } else if (st.kind != WayOutStep::Kind::RemoveFolder) {
                    if (const auto t = target_name(a, st.to_slot)) done.restored.push_back(*t);
                }
            }
            for (const int m : a.missing)
                if (const auto t = target_name(a, m)) done.missing.push_back(*t);
            if (take_way_back(a) && fj.remove()) {
                if (changed || !done.missing.empty()) report.settled.push_back(std::move(done));
                return true;
            }
            // A step failed, or the files changed meanwhile: named as they are now.
            ChangeAnalysis now = analyse_change(c, j.path, model_file, {});
            JournalFinding left = finding_of(now);
            left.why = JournalFinding::Why::NotPutBack;
            left.closes = !now.model_as_before();
            left.owner = f.owner;
            report.left.push_back(std::move(left));
            return false;
        }
        JournalFinding named = finding_of(a);
        named.owner = f.owner;
        named.model = of_model;
        if (!acts) named.why = f.why;
        const bool another = !own && fj.owner() && *fj.owner() != static_cast<unsigned>(::geteuid());
        named.closes = another ? closes_for_another(a, *fj.owner()) : !a.model_as_before();
        // One under which nothing of its change is left goes, where it is the user's own.
        if (!named.closes && own && removable && a.steps.empty() && a.left.empty()) return fj.remove();
        report.left.push_back(std::move(named));
        return false;
    }
};

// The text of the journal `p`, read without following a link or waiting on what is no regular
// file; nothing when it cannot be read.
std::optional<std::string> read_journal_text(const fs::path& p) {
    const UniqueFd fd(root_open(p, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > kJournalMax)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(fd.get(), text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return text;
}

bool same_bytes_as(const fs::path& a, const fs::path& b) {
    const auto pa = fingerprint_file(a), pb = fingerprint_file(b);
    return pa && pb && pa->size == pb->size && pa->print == pb->print;
}

void remove_if(const fs::path& p, bool folder) {
    const FileLook look = file_look(p);
    if (folder ? !look.folder : !look.regular) return;
    if (folder)
        root_remove_all(p);
    else
        root_unlink(p);
}

} // namespace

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
            fs::path where;
            for (const WayOutStep& st : a.steps)
                if (st.to_slot == m && st.kind != WayOutStep::Kind::Remove) where = st.from;
            f.files.push_back(
                {unreadable ? FileFinding::State::Unreadable : FileFinding::State::NotChanges, file, where});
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
    f.why = times_only && clear && !f.files.empty() ? JournalFinding::Why::TimesLost
                                                    : JournalFinding::Why::NotRecorded;
    return f;
}

RecoveryReport recover_model_files(const fs::path& model) {
    RecoveryReport report;
    const fs::path folder = folder_of(model);
    const std::string model_name = model.filename().string();

    std::vector<Found> work;
    for (const std::string& name : names_in(folder))
        if (auto w = parse_work_name(name)) work.push_back({folder / name, *w});
    std::sort(work.begin(), work.end(), [](const Found& a, const Found& b) { return a.path < b.path; });

    // The changes a stop left are settled; the ids of journals that stay keep every work file of
    // theirs. The journals of other models of the folder are looked at only where they put a new
    // model in place whole (a Save As, New Model or Import onto that name cut short).
    std::set<std::string> journals;
    Recovery r{folder, model_name, work, report};
    std::set<fs::path> named;
    for (const Found& f : work) {
        if (f.name.kind != WorkKind::Journal) continue;
        const bool ours = work_base_serves(f.name.base, model_name);
        bool gone = false;
        if (ours) {
            gone = r.journal(f, model_name, true);
        } else if (model_file_name(f.name.base) && !shortened_extension(f.name.base)) {
            // Another model's: settled or named only when it put a new model in place.
            const std::optional<std::string> text = read_journal_text(f.path);
            const bool staged =
                text && (text->find("\nstaged\n") != std::string::npos ||
                         !file_look(work_path(folder / f.name.base, WorkKind::Aside, f.name.id)).none());
            if (staged) {
                const std::size_t before = report.left.size();
                gone = r.journal(f, f.name.base, false);
                // Named only: it never keeps this model closed.
                for (std::size_t i = before; i < report.left.size(); ++i)
                    report.left[i].closes = false;
            }
        }
        if (!gone) {
            journals.insert(f.name.id);
            named.insert(r.named.begin(), r.named.end());
        }
        r.named.clear();
    }
    // Nothing that a journal left names goes, nor a folder holding it.
    std::erase_if(work, [&](const Found& f) {
        const fs::path at = plain_path(f.path);
        return std::any_of(named.begin(), named.end(), [&](const fs::path& n) { return lies_within(n, at); });
    });

    // Asides of changes whose journal is gone: every one of a call that kept one of the model's
    // own files aside (the change was done: each is an earlier version the model replaced).
    std::set<std::string> done;
    for (const Found& f : work)
        if (f.name.kind == WorkKind::Aside && !journals.count(f.name.id) && own_name(f.name.base, model_name))
            done.insert(f.name.id);
    for (const Found& f : work) {
        if (f.name.kind != WorkKind::Aside || !done.count(f.name.id)) continue;
        remove_if(f.path, false);
        remove_if(f.path, true);
    }

    // A name a moved file waited under, of a change whose journal is gone, goes only where a file
    // of the model holds the very same bytes: never the last copy. Any other is named.
    std::vector<fs::path> model_files;
    for (const std::string& n : names_in(folder))
        if (stem_file_name(n, model_name)) model_files.push_back(folder / n);
    for (const Found& f : work) {
        if (f.name.kind != WorkKind::Moved || journals.count(f.name.id) || !own_name(f.name.base, model_name))
            continue;
        const FileLook look = file_look(f.path);
        if (!look.regular) continue;
        const bool elsewhere = std::any_of(model_files.begin(), model_files.end(), [&](const fs::path& m) {
            const FileLook ml = file_look(m);
            return ml.regular && ml.id.size == look.id.size && same_bytes_as(f.path, m);
        });
        if (elsewhere) {
            root_unlink(f.path);
            continue;
        }
        // Every moved file took the name it waited for before its journal went: where that name is
        // empty, it lost the file (a copy of the folder kept it under its waiting name alone), and
        // the file goes there again; only the user's own, of no program that still runs.
        const fs::path waited_for = folder / f.name.base;
        if (look.owner == ::geteuid() && !runs_elsewhere(f.name) && stem_file_name(f.name.base, model_name) &&
            file_look(waited_for).none()) {
            std::error_code ec;
            change_rename_new(f.path, waited_for, ec);
            if (!ec) {
                flush_folder(folder);
                continue;
            }
        }
        report.waiting.push_back(f.path);
    }

    // What a process of this machine that no longer runs left of the model's own files, and the
    // staging folders of new models of any name of the folder whose change never began.
    const std::string lock_name = model_lock_path(model).filename().string();
    for (const Found& f : work) {
        const WorkName& w = f.name;
        if (w.host != work_host() || w.pid == static_cast<long>(::getpid()) || process_runs(w.pid)) continue;
        if (journals.count(w.id)) continue;
        if (w.kind == WorkKind::Staging && model_file_name(w.base)) remove_if(f.path, true);
        // The folder's files of a fixed name, the error log and the files the models of the
        // folder share, are rewritten through temporary files of their own names; the model's lock
        // file goes through one of its name at its release.
        if (w.kind == WorkKind::Temporary &&
            (equal_nocase(w.base, "error.log") || shared_model_file(w.base) ||
             work_base_serves(w.base, lock_name)))
            remove_if(f.path, false);
        // A journal is written under a temporary name of its model file's and only then named, and
        // an opening looks at a journal's owner with a temporary of the journal's name: either,
        // of any model of the folder, tells a change that never began (the journal of a new model
        // whose staging folder went above) or a look that ended.
        if (w.kind == WorkKind::Temporary) {
            const auto inner = parse_work_name(w.base);
            const bool journal_look =
                inner && inner->kind == WorkKind::Journal && model_file_name(inner->base);
            if (journal_look || (model_file_name(w.base) && !shortened_extension(w.base)))
                remove_if(f.path, false);
        }
        if (!own_name(w.base, model_name)) continue;
        if (w.kind == WorkKind::Temporary) remove_if(f.path, false);
        if (w.kind == WorkKind::Staging) remove_if(f.path, true);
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
        case JournalLock::Unopened:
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
    for (const JournalFinding& f : left)
        if (f.closes) return f.journal;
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
