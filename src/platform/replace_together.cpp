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
    std::size_t at = 0; // the file being written
    try {
        for (; at < files.size(); ++at) {
            const fs::path temp = work_path(files[at].target, WorkKind::Temporary, id);
            write_replacement(temp, targets[at], files[at].bytes);
            temps.push_back(temp);
            // Bound to its files before anything moves: the old one as it is set aside, and the new
            // one, complete and closed.
            const FileId old_file = file_id_of(targets[at]);
            entries.push_back({files[at].target, work_path(files[at].target, WorkKind::Aside, id),
                               old_file.ino != 0, false, old_file, file_id_of(temp)});
        }
    } catch (...) {
        for (const fs::path& t : temps)
            remove_quietly(t);
        try {
            throw;
        } catch (const Refusal&) { // the folder is no longer the model's: its own words
            throw;
        } catch (const RuntimeError& e) { // a full disk or quota says so
            raise_for(e.number() == 61 ? 61 : 75, files[at].target);
        }
    }
    std::optional<ReplaceJournal> journal;
    try {
        journal.emplace(model, id, entries);
        claim_change(*journal, model);
    } catch (...) {
        for (const fs::path& t : temps)
            remove_quietly(t);
        throw;
    }

    // Every old file is kept aside first, and the asides are on the disk before anything is
    // replaced; then each target is replaced by one rename. A failed step puts back every one
    // changed so far.
    std::set<fs::path> folders{folder_of(model)};
    for (const fs::path& t : targets)
        folders.insert(folder_of(t));
    const auto flush_all = [&folders] {
        for (const fs::path& f : folders)
            flush_folder(f);
    };
    std::size_t failed_at = entries.size(); // the step that failed; none: the journal stayed
    std::error_code ec, aside_error;
    for (std::size_t i = 0; i < entries.size() && failed_at == entries.size(); ++i)
        if (entries[i].had_old) {
            keep_aside(targets[i], entries[i].aside, ec);
            if (ec) {
                failed_at = i;
                aside_error = ec;
            }
        }
    if (failed_at == entries.size()) {
        flush_all();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            change_rename(temps[i], targets[i], ec);
            if (ec) {
                failed_at = i;
                break;
            }
        }
    }
    if (failed_at == entries.size()) {
        // Every folder the change touched is on the disk before its journal goes.
        flush_all();
        if (journal->remove()) {
            for (const JournalEntry& e : entries)
                if (e.had_old) change_remove(e.aside);
            return;
        }
    }

    // The step that failed (or the journal stayed): everything goes back, the last entry first,
    // and is on the disk before the journal goes.
    const fs::path failed = failed_at < entries.size() ? files[failed_at].target : journal->path();
    std::string not_back;
    for (std::size_t i = entries.size(); i-- > 0;)
        if (put_back(entries[i]) >= PutBack::Failed) not_back += " " + entries[i].aside.string();
    flush_all();
    // A journal that stays keeps the new files that never moved: they show the next opening that
    // their targets are the old ones.
    if (!not_back.empty())
        raise(75, std::string(error_text(75)) + ": " + failed.string() +
                      "; these could not be put back:" + not_back);
    for (const fs::path& t : temps)
        remove_quietly(t);
    journal->remove();
    if (aside_error) raise_aside_failure(targets[failed_at], entries[failed_at].aside, aside_error);
    raise_for(75, failed);
}

} // namespace qx
