#include "platform/replace_together.h"

#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/replace_journal.h"
#include "platform/replace_recovery.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <system_error>

namespace qx {

namespace {

void remove_quietly(const fs::path& p) {
    root_unlink(p);
}

[[noreturn]] void raise_for(int number, const fs::path& target) {
    raise(number, std::string(error_text(number)) + ": " + target.string());
}

// Whether two targets are one file: the same file when both exist, else the same full path. A
// target that is a link (one that is replaced, not followed) is compared as the link itself.
bool same_file(const fs::path& a, const fs::path& b) {
    struct stat sa {};
    struct stat sb {};
    if (::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    const fs::path fa = fs::weakly_canonical(a.parent_path(), ea) / a.filename();
    const fs::path fb = fs::weakly_canonical(b.parent_path(), eb) / b.filename();
    return fa.lexically_normal() == fb.lexically_normal() && !ea && !eb;
}

} // namespace

void replace_files_together(const std::vector<FileReplacement>& files, const fs::path& model) {
    // Nothing is written before every target has passed. A link is replaced where it leads when
    // that lies in its folder, else is itself replaced.
    std::vector<fs::path> targets;
    for (const FileReplacement& f : files) {
        targets.push_back(file_to_write(f.target, WriteUse::Replace));
        if (const int e = replace_check(targets.back())) raise_for(e, targets.back());
        // Only files the model's changes write: recovery trusts no journal that names others.
        if (!change_target(targets.back(), model)) raise_for(75, targets.back());
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (same_file(targets[i], targets[j])) raise_for(75, files[i].target);

    // What a program stopped in an earlier change left is undone before a new journal is written.
    recover_model_files(model);

    const std::string id = new_work_id();
    std::vector<JournalEntry> entries;
    std::vector<fs::path> temps;
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const fs::path temp = work_path(targets[i], WorkKind::Temporary, id);
            write_replacement(temp, targets[i], files[i].bytes);
            temps.push_back(temp);
            std::error_code ec;
            entries.push_back({targets[i], work_path(targets[i], WorkKind::Aside, id),
                               fs::exists(fs::symlink_status(targets[i], ec))});
        }
    } catch (const Refusal&) { // the folder is no longer the model's: its own words
        for (const fs::path& t : temps)
            remove_quietly(t);
        throw;
    } catch (const RuntimeError&) {
        for (const fs::path& t : temps)
            remove_quietly(t);
        raise_for(75, files[temps.size()].target);
    } catch (...) {
        for (const fs::path& t : temps)
            remove_quietly(t);
        throw;
    }
    std::optional<ReplaceJournal> journal;
    try {
        journal.emplace(model, id, entries);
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
        if (e.had_old) keep_aside(e.target, e.aside, ec);
        if (!ec) change_rename(temps[done], e.target, ec);
        if (ec) break;
    }
    if (done == entries.size() && journal->remove()) {
        for (const JournalEntry& e : entries)
            if (e.had_old) change_remove(e.aside);
        return;
    }

    // The step `done` failed (or the journal stayed): everything goes back, the last step first.
    const fs::path failed = done < entries.size() ? files[done].target : journal->path();
    std::string not_back;
    for (std::size_t i = std::min(done + 1, entries.size()); i-- > 0;)
        if (put_back(entries[i], model, id) >= PutBack::Failed) not_back += " " + entries[i].aside.string();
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
