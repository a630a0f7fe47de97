#include "platform/change/writer.h"

#include "platform/change/analysis.h"
#include "platform/change/disk.h"
#include "platform/change/fingerprint.h"
#include "platform/change/journal_file.h"
#include "platform/change/may_go.h"
#include "platform/change/recovery.h"
#include "platform/change/seen.h"
#include "platform/change/step_order.h"
#include "platform/change/steps.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <optional>

namespace qx {

namespace fs = std::filesystem;

namespace {

using Step = EntryStep;

struct Made {
    Step step;
    std::size_t entry;
    bool free_name = false; // Place: nothing was at the name
    FileLook placed;        // Place: the file at the name as the step left it
};

// A file another program saved at a name of the change after the change put its own there: kept
// as saved, its earlier version moved to a name of its own.
struct SavedSince {
    std::size_t entry;
    fs::path kept; // where its earlier version is (empty: it had none)
};

struct Run {
    const std::string& id;
    std::vector<ChangeFile>& files;
    std::vector<Made> made;
    std::set<fs::path> consumed;   // names a step took away (a rename's source)
    std::vector<SavedSince> saved; // names the undo left to what another program saved there

    const JournalEntry& e(std::size_t i) const { return files[i].entry; }
    fs::path second_of(std::size_t i) const { return work_path(e(i).target, WorkKind::Temporary, id); }
    fs::path waiting_of(std::size_t i) const { return waiting_name(e(i).target, id); }

    // Whether a step that failed with `error` was made all the same, told by its names (a rename
    // of a network or FUSE disk may fail after it was made); nothing when they cannot be looked at.
    std::optional<bool> made_anyway(Step step, std::size_t i, int error) const {
        // A name taken, or a folder that is no longer the one the change was made in: refused
        // before anything was done.
        if (error == EEXIST || error == EXDEV) return false;
        const auto there = [](const fs::path& p) -> std::optional<bool> {
            try {
                const PickedAsHeld as_made;
                const FileLook look = file_look(p);
                if (look.failed) return std::nullopt;
                return !look.none();
            } catch (const Refusal&) {
                return std::nullopt;
            }
        };
        const ChangeFile& f = files[i];
        std::optional<bool> a, b;
        switch (step) {
        case Step::Keep:
            return there(e(i).aside);
        case Step::Second:
            return there(second_of(i));
        case Step::Place:
            a = there(f.source.empty() ? second_of(i) : f.source);
            b = there(f.written);
            if (!a || !b) return std::nullopt;
            return !*a && *b;
        case Step::Drop:
            a = there(e(i).target);
            if (!a) return std::nullopt;
            return !*a;
        case Step::Go:
            a = there(e(i).target);
            b = there(e(i).aside);
            if (!a || !b) return std::nullopt;
            return !*a && *b;
        case Step::End:
            break; // taken apart from the others (make_change)
        }
        return std::nullopt;
    }

    static FileLook look_quietly(const fs::path& p) {
        try {
            const PickedAsHeld as_made;
            return file_look(p);
        } catch (const Refusal&) {
            FileLook failed;
            failed.failed = true;
            return failed;
        }
    }

    // Whether the name of entry `i` still holds the file its Place put there: the same looks as the
    // step left (its inode number too where numbers bind), and where numbers do not bind, the bytes
    // recorded as well. Another program's save since fails it.
    bool still_placed(const Made& m) const {
        const JournalEntry& en = e(m.entry);
        const FileLook now = look_quietly(files[m.entry].written);
        if (now.failed || !now.regular || m.placed.failed || !m.placed.regular) return false;
        if (en.numbers_bind) return still_seen(seen_of(now), seen_of(m.placed), true);
        // Where numbers do not bind, the bytes recorded tell the file the step put there.
        if (!en.new_print || m.placed.id.size != en.new_file.size) return false;
        std::optional<std::uint64_t> print;
        if (now.id.size == en.new_file.size)
            if (const auto bytes = fingerprint_file(files[m.entry].written)) print = bytes->print;
        return still_seen(seen_of(now, print), seen_of(m.placed.id, en.new_print), false);
    }

    // Moves the earlier version of entry `i` from its aside to a free name beside the target, as a
    // file another program saved stands at the target now; the free name, or empty where the move
    // failed.
    fs::path keep_aside(std::size_t i) {
        std::vector<fs::path> taken;
        for (const ChangeFile& f : files)
            taken.push_back(f.entry.aside);
        const fs::path free = free_name_beside(e(i).target, taken);
        std::error_code ec;
        change_rename_new(e(i).aside, free, ec);
        if (ec) return {};
        consumed.insert(plain_path(e(i).aside));
        return free;
    }

    // Takes step `step` of entry `i`; 0, or the errno of its failure (the step not made).
    int take(Step step, std::size_t i) {
        std::error_code ec;
        const ChangeFile& f = files[i];
        bool free_name = false;
        switch (step) {
        case Step::Keep:
            make_second_name(e(i).gone ? e(i).target : f.written, e(i).aside, e(i).old_print, ec);
            break;
        case Step::Second:
            make_second_name(waiting_of(i), second_of(i), e(i).new_print, ec);
            break;
        case Step::Place: {
            const fs::path from = f.source.empty() ? second_of(i) : f.source;
            // A name found free takes no file put there since.
            free_name = !e(i).had_old;
            if (free_name)
                change_rename_new(from, f.written, ec);
            else
                change_rename(from, f.written, ec);
            break;
        }
        case Step::Drop:
            change_unlink(e(i).target, ec);
            break;
        case Step::Go:
            change_rename_new(e(i).target, e(i).aside, ec);
            break;
        case Step::End:
            break; // taken apart from the others (make_change)
        }
        int error = ec.value();
        if (error != 0) {
            const auto anyway = made_anyway(step, i, error);
            if (!anyway) return -error; // not known: nothing is undone
            if (!*anyway) return error;
        }
        made.push_back({step, i, free_name, {}});
        if (step == Step::Place) {
            consumed.insert(plain_path(f.source.empty() ? second_of(i) : f.source));
            made.back().placed = look_quietly(f.written);
        }
        return error == 0 ? 0 : error; // made, though it answered a failure: undone as made
    }

    // Undoes every step made, the last first. The entries whose file is not as before.
    std::vector<std::size_t> undo() {
        std::vector<bool> changed(files.size(), false);
        for (const Made& m : made)
            if (m.step == Step::Place || m.step == Step::Drop || m.step == Step::Go) changed[m.entry] = true;
        const auto gone_name = [this](const fs::path& p) { return consumed.count(plain_path(p)) > 0; };
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            const std::size_t i = it->entry;
            const ChangeFile& f = files[i];
            std::error_code ec;
            switch (it->step) {
            case Step::Keep:
                // The old file's second name goes only while its first holds it.
                if (!changed[i] && !gone_name(e(i).aside)) change_unlink(e(i).aside, ec);
                break;
            case Step::Second:
                if (!gone_name(second_of(i))) change_unlink(second_of(i), ec);
                break;
            case Step::Place:
                // Only the file the step put there is taken away again: a file another program
                // saved at the name since stays, and the earlier version goes to a name of its own.
                if (!still_placed(*it)) {
                    const FileLook now = look_quietly(f.written);
                    if (now.failed) break; // cannot be told: left for the journal
                    if (it->free_name) {
                        if (!now.none()) saved.push_back({i, {}});
                        changed[i] = false;
                        break;
                    }
                    if (!now.none()) {
                        const fs::path kept = keep_aside(i);
                        if (kept.empty()) break;
                        saved.push_back({i, kept});
                        changed[i] = false;
                        break;
                    }
                }
                if (it->free_name) {
                    change_unlink(f.written, ec);
                } else {
                    change_rename(e(i).aside, f.written, ec);
                    if (!ec) consumed.insert(plain_path(e(i).aside));
                }
                if (!ec) changed[i] = false;
                break;
            case Step::Drop:
            case Step::Go:
                change_rename_new(e(i).aside, e(i).target, ec);
                if (!ec) {
                    consumed.insert(plain_path(e(i).aside));
                    changed[i] = false;
                } else if (ec == std::errc::file_exists) {
                    // Another program saved a file at the name meanwhile: it stays.
                    const fs::path kept = keep_aside(i);
                    if (!kept.empty()) {
                        saved.push_back({i, kept});
                        changed[i] = false;
                        ec.clear();
                    }
                }
                break;
            case Step::End:
                break;
            }
            // A rename that answered a failure may have been made all the same: its names tell.
            if (ec && (it->step == Step::Place || it->step == Step::Drop || it->step == Step::Go)) {
                const fs::path from = it->step == Step::Place && it->free_name ? fs::path() : e(i).aside;
                const fs::path to = it->step == Step::Place ? f.written : e(i).target;
                const FileLook was = from.empty() ? FileLook{} : file_look(from), now = file_look(to);
                const bool done =
                    !was.failed && !now.failed && was.none() && (it->free_name ? now.none() : !now.none());
                if (done) {
                    if (!from.empty()) consumed.insert(plain_path(from));
                    changed[i] = false;
                }
            }
        }
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (changed[i]) out.push_back(i);
        return out;
    }
};

[[noreturn]] void raise_failure(int number, const std::string& what, const std::string& outcome) {
    raise(number, what + outcome);
}

} // namespace

void make_change(const fs::path& model, const std::string& id, bool staged, std::vector<ChangeFile>& files,
                 std::set<fs::path> folders, const std::vector<fs::path>& work,
                 const std::vector<EditedFile>& edited) {
    // A model whose earlier change another program settled is opened again before it is written.
    refuse_settled_elsewhere(model);
    JournalContents c;
    c.model = model.filename().string();
    c.id = id;
    c.staged = staged;
    c.disk = probe_disk(model);
    c.began = static_cast<std::int64_t>(::time(nullptr));
    for (ChangeFile& f : files) {
        f.entry.numbers_bind = c.disk.numbers;
        c.entries.push_back(f.entry);
    }
    c.edited = edited;
    folders.insert(folder_of(model));
    for (const ChangeFile& f : files) {
        folders.insert(folder_of(f.written));
        folders.insert(folder_of(f.entry.aside));
    }
    const auto flush_all = [&folders] {
        for (const fs::path& f : folders)
            flush_folder(f);
    };
    const auto drop_work = [&work] {
        for (const fs::path& w : work)
            root_unlink(w);
    };
    std::optional<ReplaceJournal> journal;
    try {
        journal.emplace(model, c);
        claim_change(*journal, model, c);
    } catch (...) {
        drop_work();
        throw;
    }

    Run run{id, files, {}, {}, {}};
    int error = 0;
    std::size_t failed_at = 0;
    Step failed_step = Step::Keep;
    const auto step = [&](Step s, std::size_t i) {
        if (error) return;
        error = run.take(s, i);
        failed_step = s;
        failed_at = i;
    };
    // The steps in their order (step_order.h): every old file that stays until the change is done
    // gets its second name first, and all are on the disk before anything moves; the end's steps
    // come once every file is in place.
    bool flushed = false;
    std::vector<PlannedStep> ends;
    for (const PlannedStep& p : change_steps(c.entries, id)) {
        if (p.step == Step::End) {
            ends.push_back(p);
            continue;
        }
        if (error) break;
        if (p.step != Step::Keep && !flushed) {
            flush_all();
            flushed = true;
        }
        step(p.step, p.entry);
    }
    bool journal_stayed = false;
    if (!error) {
        // Every folder the change touched is on the disk before its end begins.
        flush_all();
        // Another program may have settled the change meanwhile (an opening on another machine, on
        // the user's word that this program had ended, puts its asides back or finishes it, and
        // removes its journal; a program stopped, as a laptop suspended, wakes to that): the journal's
        // name no longer holds the journal written. The change then ends as not saved, nothing more
        // of it is touched, and the model is written no more until it is opened again.
        const auto settled_elsewhere = [&model] {
            mark_settled_elsewhere(model);
            throw Refusal(75, settled_elsewhere_text(model));
        };
        // The end: the second names of the old files go while the journal still stands, so that
        // an opening after a stop among them knows by an aside gone that the change ended, and
        // finishes it; the journal goes last, once the folders are on the disk again.
        std::size_t gone = 0;
        bool whole = true;
        // The proof of its end: this run of the change made every one of its steps before the end
        // without an error (the loop above stops at the first), so every file took its place, and
        // its journal still stands (a journal's absence proves nothing). On that proof alone the
        // earlier versions it kept go (the one rule, may_go); a run that erred never comes here.
        if (!journal->still_named()) settled_elsewhere();
        const GoGround ended{{}, !error};
        for (const PlannedStep& p : ends) {
            std::error_code ec;
            if (!may_go(files[p.entry].entry.aside, ended)) break;
            change_unlink(files[p.entry].entry.aside, ec);
            // A removal that answered a failure may have been made all the same (a retried unlink on
            // a network disk answers ENOENT once it succeeded): its name tells, together with the
            // journal, as an aside is gone too where another program put it back or finished the
            // change.
            const bool no_name = ec == std::errc::no_such_file_or_directory ||
                                 (ec && Run::look_quietly(files[p.entry].entry.aside).none());
            if (no_name) {
                if (!journal->still_named()) settled_elsewhere();
                ec.clear();
            }
            if (ec) {
                whole = false;
                if (gone == 0) {
                    // Nothing of the end was made: the change is undone as any failed step's.
                    error = ec.value();
                    failed_step = Step::End;
                    failed_at = p.entry;
                }
                break;
            }
            ++gone;
        }
        if (gone > 0 || ends.empty()) {
            drop_work();
            if (whole) {
                flush_all();
                if (journal->remove()) return;
            }
            // A journal that cannot be removed because another program took it settled the change.
            if (!journal->still_named()) settled_elsewhere();
            // Every file is in place and an aside is gone: the change is done. Its record stays
            // with what the end could not remove, and the next opening finishes it.
            if (gone > 0) return;
        }
        journal_stayed = error == 0;
    }

    // A step failed (or the journal stayed): each step made is undone, the last first, and all is
    // on the disk before the journal goes.
    const bool unknown = error < 0;
    if (unknown) error = -error;
    std::vector<std::size_t> not_back;
    // Undone beneath the folder it was made in, also a folder the user picked whose path leads
    // elsewhere by now.
    std::optional<PickedAsHeld> as_made;
    as_made.emplace();
    if (!unknown) not_back = run.undo();
    flush_all();
    const JournalEntry& fe = files[failed_at].entry;
    const ChangeFile& ff = files[failed_at];
    std::string what;
    int number = 75;
    if (journal_stayed) {
        what = std::string(error_text(75)) + ": " + journal->path().string();
    } else {
        number = error_number_for(std::error_code(error, std::generic_category()), 75);
        switch (failed_step) {
        case Step::Keep:
            what = "Could not keep the old file " + (fe.gone ? fe.target : ff.written).string() +
                   " aside as " + fe.aside.string() + ": " + error_text(number);
            break;
        case Step::Second:
        case Step::Place:
        case Step::Drop:
        case Step::Go:
            what = std::string(error_text(number)) + ": " + fe.target.string();
            if (error == EEXIST) what += "; another file was put where it goes meanwhile";
            break;
        case Step::End:
            what = "Could not remove the earlier version of " + fe.target.string() + " kept in " +
                   fe.aside.string() + ": " + error_text(number);
            break;
        }
    }
    if (unknown || !not_back.empty()) {
        // What is not as before stays with its journal, for the next opening to put back.
        std::string list;
        if (unknown)
            list = " the files of the change could not be looked at";
        else
            for (const std::size_t i : not_back)
                list += (list.empty() ? " " : ", ") + files[i].entry.target.string() +
                        " (its earlier version waits in " + files[i].entry.aside.string() + ")";
        raise_failure(number, what,
                      "; these files are not in place:" + list + ". The record " + journal->path().string() +
                          " stays, and the next opening of the model puts them back.");
    }
    // Everything is as it was: the change's work files go, and its journal.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].source.empty() && !files[i].entry.gone) root_unlink(run.second_of(i));
    drop_work();
    journal->remove();
    as_made.reset();
    // A step refused because its folder is no longer the one the change was made in says so, as
    // any write there would.
    if (error == EXDEV)
        for (const fs::path& p : {ff.written, fe.aside, ff.source})
            if (!p.empty()) (void)root_entry(p);
    if (!run.saved.empty()) {
        // Every file is as before but those another program saved meanwhile, which are kept as saved.
        std::string kept;
        for (const SavedSince& k : run.saved)
            kept += (kept.empty() ? "" : "; ") + files[k.entry].entry.target.string() +
                    " was saved by another program meanwhile and is kept as it saved it" +
                    (k.kept.empty() ? std::string() : ", its earlier version is in " + k.kept.string());
        raise_failure(number, what, "; " + kept + "; nothing else was changed.");
    }
    raise_failure(number, what, "; nothing was changed.");
}

} // namespace qx
