#include "platform/replace_together.h"

#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/replace_journal.h"
#include "platform/replace_recovery.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>

namespace qx {

namespace {

void remove_quietly(const fs::path& p) {
    root_unlink(p);
}

[[noreturn]] void raise_for(int number, const fs::path& target) {
    raise(number, std::string(error_text(number)) + ": " + target.string());
}

} // namespace

void replace_files_together(const std::vector<FileReplacement>& files, const fs::path& model) {
    // Nothing is written before every target has passed. A link is replaced where it leads when
    // that lies in its folder, else is itself replaced; its entry and work files take its name.
    std::vector<fs::path> targets;
    for (const FileReplacement& f : files) {
        targets.push_back(file_to_write(f.target, WriteUse::Replace));
        if (const int e = replace_check(targets.back())) raise_for(e, targets.back());
        // Only files the model's changes write: recovery trusts no journal that names others.
        if (!change_name_target(f.target, model) || !change_target(targets.back(), model))
            raise_for(75, targets.back());
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (same_file(files[i].target, files[j].target) ||
                equal_nocase(files[i].target.filename().string(), files[j].target.filename().string()))
                raise_for(75, files[i].target);

    // What a program stopped in an earlier change left is undone before a new journal is written,
    // and no change runs while another of the model is under way.
    recover_model_files(model);
    refuse_change_under_way(model);

    const std::string id = new_work_id();
    std::vector<JournalEntry> entries;
    std::vector<fs::path> temps;
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const fs::path temp = work_path(files[i].target, WorkKind::Temporary, id);
            write_replacement(temp, targets[i], files[i].bytes);
            temps.push_back(temp);
            // Bound to its files before anything moves: the old one, and the new one.
            const std::uint64_t old_file = inode_of(targets[i]);
            entries.push_back({files[i].target, work_path(files[i].target, WorkKind::Aside, id),
                               old_file != 0, false, old_file, inode_of(temp)});
        }
    } catch (...) {
        for (const fs::path& t : temps)
            remove_quietly(t);
        try {
            throw;
        } catch (const Refusal&) { // the folder is no longer the model's: its own words
            throw;
        } catch (const RuntimeError&) {
            raise_for(75, files[temps.size()].target);
        }
    }
    std::optional<ReplaceJournal> journal;
    try {
        journal.emplace(model, id, entries);
        // A change started meanwhile holds its journal's lock now: then this one goes no further.
        // What this look found is what it refuses for: the other change may end meanwhile.
        if (const auto running = changes_under_way(model, journal->path()); !running.empty()) {
            journal->remove();
            raise_change_under_way(running.front());
        }
    } catch (...) {
        for (const fs::path& t : temps)
            remove_quietly(t);
        throw;
    }

    // Each target is replaced by one rename; a failed step puts back every one changed so far.
    std::size_t done = 0;
    std::error_code ec;
    for (; done < entries.size(); ++done) {
        const JournalEntry& e = entries[done];
        if (e.had_old) keep_aside(targets[done], e.aside, ec);
        if (!ec) change_rename(temps[done], targets[done], ec);
        if (ec) break;
    }
    if (done == entries.size()) {
        // Every folder the change touched is on the disk before its journal goes.
        std::set<fs::path> folders;
        for (const fs::path& t : targets)
            folders.insert(t.parent_path().empty() ? fs::path(".") : t.parent_path());
        folders.insert(model.parent_path().empty() ? fs::path(".") : model.parent_path());
        for (const fs::path& f : folders)
            flush_folder(f);
        if (journal->remove()) {
            for (const JournalEntry& e : entries)
                if (e.had_old) change_remove(e.aside);
            return;
        }
    }

    // The step `done` failed (or the journal stayed): everything goes back, the last step first.
    const fs::path failed = done < entries.size() ? files[done].target : journal->path();
    std::string not_back;
    for (std::size_t i = std::min(done + 1, entries.size()); i-- > 0;)
        if (put_back(entries[i]) >= PutBack::Failed) not_back += " " + entries[i].aside.string();
    // A journal that stays keeps the new files that never moved: they show the next opening that
    // their targets are the old ones.
    if (!not_back.empty())
        raise(75, std::string(error_text(75)) + ": " + failed.string() +
                      "; these could not be put back:" + not_back);
    for (const fs::path& t : temps)
        remove_quietly(t);
    journal->remove();
    raise_for(75, failed);
}

} // namespace qx
