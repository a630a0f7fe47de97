#include "platform/replace_together.h"

#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/replace_journal.h"
#include "platform/replace_recovery.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

fs::path built_path(const fs::path& target, const std::string& id) {
    return work_path(target, WorkKind::Temporary, id);
}

fs::path create_built_file(const fs::path& target, const std::string& id) {
    const fs::path built = built_path(target, id);
    const int fd = root_open(built, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) raise_for(errno == ENOSPC || errno == EDQUOT ? 61 : 75, target);
    ::close(fd);
    return built;
}

void replace_files_together(const std::vector<FileReplacement>& files, const fs::path& model) {
    replace_files_together(files, {}, model, {});
}

void replace_files_together(const std::vector<FileReplacement>& files,
                            const std::vector<BuiltReplacement>& built, const fs::path& model,
                            const std::string& change_id) {
    // The work files of the change, the built files among them from the start: removed on every
    // way out but the commit and a journal that stays.
    struct WorkFiles {
        std::vector<fs::path> paths;
        ~WorkFiles() { drop(); }
        void drop() {
            for (const fs::path& t : paths)
                remove_quietly(t);
            paths.clear();
        }
    } work;
    for (const BuiltReplacement& b : built)
        work.paths.push_back(b.built);

    // Every target, those of `files` first.
    std::vector<fs::path> given;
    for (const FileReplacement& f : files)
        given.push_back(f.target);
    for (const BuiltReplacement& b : built)
        given.push_back(b.target);
    if (!built.empty() && change_id.empty()) raise(5);
    const std::string id = change_id.empty() ? new_work_id() : change_id;

    // Nothing is written before every target has passed. A link is replaced where it leads when
    // that lies in its folder, else is itself replaced; its entry and work files take its name.
    std::vector<fs::path> targets;
    for (const fs::path& g : given) {
        targets.push_back(file_to_write(g, WriteUse::Replace));
        if (const int e = replace_check(targets.back())) raise_for(e, targets.back());
        // Only files the model's changes write: recovery trusts no journal that names others.
        if (!change_name_target(g, model) || !change_target(targets.back(), model))
            raise_for(75, targets.back());
    }
    for (std::size_t i = 0; i < given.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (same_file(given[i], given[j]) ||
                equal_nocase(given[i].filename().string(), given[j].filename().string()))
                raise_for(75, given[i]);
    // A built file carries the change's work name beside its target.
    for (const BuiltReplacement& b : built)
        if (b.built != built_path(b.target, id)) raise_for(75, b.target);

    // What a program stopped in an earlier change left is undone before a new journal is written,
    // and no change runs while another of the model is under way.
    recover_model_files(model);
    refuse_change_under_way(model);

    std::vector<JournalEntry> entries;
    std::vector<fs::path> temps; // the new file of each entry
    std::size_t at = 0;          // the file being written
    try {
        for (; at < files.size(); ++at) {
            const fs::path temp = work_path(files[at].target, WorkKind::Temporary, id);
            write_replacement(temp, targets[at], files[at].bytes);
            temps.push_back(temp);
            work.paths.push_back(temp);
        }
    } catch (const Refusal&) { // the folder is no longer the model's: its own words
        throw;
    } catch (const RuntimeError& e) { // a full disk or quota says so
        raise_for(e.number() == 61 ? 61 : 75, files[at].target);
    }
    // A built file is taken as it stands: a regular file of one name, given its target's
    // permission bits and put on the disk before anything moves.
    for (std::size_t i = 0; i < built.size(); ++i) {
        const fs::path& target = targets[files.size() + i];
        const UniqueFd fd(
            root_open(built[i].built, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        int error = fd ? 0 : errno;
        struct stat st {};
        if (!error && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1))
            error = EINVAL;
        if (!error) error = finish_replacement(fd.get(), target);
        if (error) raise_for(error == ENOSPC || error == EDQUOT ? 61 : 75, built[i].target);
        temps.push_back(built[i].built);
    }
    // Bound to its files before anything moves: the old one as it is set aside, and the new one,
    // complete and closed (a built file complete and on the disk).
    for (std::size_t i = 0; i < given.size(); ++i) {
        const FileId old_file = file_id_of(targets[i]);
        entries.push_back({given[i], work_path(given[i], WorkKind::Aside, id), old_file.ino != 0, false,
                           old_file, file_id_of(temps[i])});
    }
    std::optional<ReplaceJournal> journal;
    journal.emplace(model, id, entries);
    claim_change(*journal, model);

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
        work.paths.clear(); // in place now
        if (journal->remove()) {
            for (const JournalEntry& e : entries)
                if (e.had_old) change_remove(e.aside);
            return;
        }
    }

    // The step that failed (or the journal stayed): everything goes back, the last entry first,
    // and is on the disk before the journal goes.
    const fs::path failed = failed_at < entries.size() ? given[failed_at] : journal->path();
    std::string not_back;
    for (std::size_t i = entries.size(); i-- > 0;)
        if (put_back(entries[i]) >= PutBack::Failed) not_back += " " + entries[i].aside.string();
    flush_all();
    // A journal that stays keeps the new files that never moved: they show the next opening that
    // their targets are the old ones.
    if (!not_back.empty()) {
        work.paths.clear();
        raise(75, std::string(error_text(75)) + ": " + failed.string() +
                      "; these could not be put back:" + not_back);
    }
    work.paths = temps;
    work.drop();
    journal->remove();
    if (aside_error) raise_aside_failure(targets[failed_at], entries[failed_at].aside, aside_error);
    raise_for(75, failed);
}

} // namespace qx
