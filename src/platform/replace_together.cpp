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
                            const std::string& change_id, const std::vector<FileMove>& moves,
                            const std::vector<fs::path>& removed) {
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

    // Every target, those of `files` first, then the built files and the new names of moved files.
    std::vector<fs::path> given;
    for (const FileReplacement& f : files)
        given.push_back(f.target);
    for (const BuiltReplacement& b : built)
        given.push_back(b.target);
    for (const FileMove& m : moves)
        given.push_back(m.to);
    const std::size_t first_move = files.size() + built.size();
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
    // Names that differ in case only are one file on a file system that ignores case. Every name
    // here is checked to lie directly in the model's folder, so its listing tells: both names
    // listed are two files; one listed is one file only when a look at the other finds a file
    // (a disk that tells case apart has nothing there; one that ignores case finds the listed
    // file, under an inode number a network or FUSE mount may make up per name).
    std::optional<std::optional<std::vector<std::string>>> listing;
    const auto one_name = [&listing](const fs::path& a, const fs::path& b) {
        const std::string an = a.filename().string(), bn = b.filename().string();
        if (!equal_nocase(an, bn)) return false;
        if (an == bn) return true;
        if (!listing) listing = root_list(a.parent_path().empty() ? fs::path(".") : a.parent_path());
        if (!*listing) return true;
        const auto listed = [&listing](const std::string& n) {
            return std::find((*listing)->begin(), (*listing)->end(), n) != (*listing)->end();
        };
        const bool a_listed = listed(an), b_listed = listed(bn);
        if (a_listed && b_listed) return false;
        if (!a_listed && !b_listed) return true;
        struct stat st {};
        return root_lstat(a_listed ? b : a, st) == 0 || errno != ENOENT;
    };
    const auto same = [&one_name](const fs::path& a, const fs::path& b) {
        return same_file(a, b) || one_name(a, b);
    };
    for (std::size_t i = 0; i < given.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (same(given[i], given[j])) raise_for(75, given[i]);
    // A built file carries the change's work name beside its target.
    for (const BuiltReplacement& b : built)
        if (b.built != built_path(b.target, id)) raise_for(75, b.target);

    // The files that leave their names: each moved file, a regular file of the model's names moved
    // as it stands, then each file that goes (a link goes as itself). None leaves twice, and none
    // that goes is written.
    std::vector<fs::path> leaving;
    for (const FileMove& m : moves) {
        const FileLook look = file_look(m.from);
        if (look.failed || !look.regular || !change_name_target(m.from, model) ||
            !change_target(m.from, model))
            raise_for(75, m.from);
        leaving.push_back(m.from);
    }
    std::vector<fs::path> going;
    for (const fs::path& r : removed) {
        const FileLook look = file_look(r);
        if (look.none()) continue;
        if (look.failed || !change_name_target(r, model) || !change_target(r, model)) raise_for(75, r);
        if (std::any_of(given.begin(), given.end(), [&](const fs::path& g) { return same(g, r); }))
            raise_for(75, r);
        going.push_back(r);
        leaving.push_back(r);
    }
    for (std::size_t i = 0; i < leaving.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (same(leaving[i], leaving[j])) raise_for(75, leaving[i]);
    // The move whose file is the old one of each target, if any: its old file waits under the
    // temporary name of the move's new name, not aside.
    std::vector<std::optional<std::size_t>> moved_out(given.size());
    std::vector<bool> source_is_target(moves.size(), false);
    // A moved file that is a target under another name (a second hard link) is refused: its name
    // and the target's would change as one file.
    for (std::size_t k = 0; k < moves.size(); ++k)
        for (std::size_t i = 0; i < given.size(); ++i)
            if (one_name(moves[k].from, given[i])) {
                if (i == first_move + k) raise_for(75, moves[k].from); // onto itself
                moved_out[i] = k;
                source_is_target[k] = true;
            } else if (same_file(moves[k].from, given[i])) {
                raise_for(75, moves[k].from);
            }

    // What a program stopped in an earlier change left is undone before a new journal is written,
    // and no change runs while another of the model is under way.
    settle_before_change(model);

    std::vector<JournalEntry> entries;
    std::vector<fs::path> temps; // the new file of each target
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
    // permission bits and put on the disk before anything moves. The journal binds the very file
    // checked here (another put at its name since is refused).
    std::vector<FileId> built_ids;
    for (std::size_t i = 0; i < built.size(); ++i) {
        const fs::path& target = targets[files.size() + i];
        const UniqueFd fd(
            root_open(built[i].built, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        int error = fd ? 0 : errno;
        struct stat st {};
        if (!error && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1))
            error = EINVAL;
        if (!error) error = finish_replacement(fd.get(), target);
        if (!error && ::fstat(fd.get(), &st) != 0) error = errno;
        if (error) raise_for(error == ENOSPC || error == EDQUOT ? 61 : 75, built[i].target);
        built_ids.emplace_back(static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_size),
                               static_cast<std::int64_t>(st.st_mtim.tv_sec),
                               static_cast<std::uint32_t>(st.st_mtim.tv_nsec));
        temps.push_back(built[i].built);
    }
    // A moved file waits for its new name under a name of its own kind, which no opening takes
    // for a leftover: nothing may be there (nor come there later: its link refuses a taken name).
    for (const FileMove& m : moves) {
        temps.push_back(moving_path(m.to, id));
        if (!file_look(temps.back()).none()) raise_for(75, m.to);
    }
    // Bound to its files before anything moves: the old one as it is set aside (or moved away),
    // and the new one, complete and closed (a built file complete and on the disk, a moved file
    // as it is).
    const auto aside_of = [&](const fs::path& file, std::optional<std::size_t> move) {
        return move ? moving_path(moves[*move].to, id) : work_path(file, WorkKind::Aside, id);
    };
    // Every file the journal records, the old ones first, told apart by size and time where
    // inode numbers bind nothing: the new files written, or a moved file, take a later time where
    // they would pass for another.
    std::vector<fs::path> recorded;
    const auto index_of = [&recorded](const fs::path& p) {
        const auto key = [](const fs::path& q) {
            std::error_code ec;
            return fs::absolute(q, ec).lexically_normal();
        };
        const auto it = std::find_if(recorded.begin(), recorded.end(),
                                     [&](const fs::path& r) { return key(r) == key(p); });
        if (it != recorded.end()) return static_cast<std::size_t>(it - recorded.begin());
        recorded.push_back(p);
        return recorded.size() - 1;
    };
    std::vector<std::size_t> old_at, new_at, moved_at, going_at;
    for (const fs::path& t : targets)
        old_at.push_back(index_of(t));
    for (const fs::path& r : going)
        going_at.push_back(index_of(r));
    for (const FileMove& m : moves)
        moved_at.push_back(index_of(m.from));
    for (std::size_t i = 0; i < first_move; ++i)
        new_at.push_back(index_of(temps[i]));
    for (std::size_t k = 0; k < moves.size(); ++k)
        new_at.push_back(moved_at[k]);
    const std::vector<FileId> ids = set_files_apart(recorded);
    // A built file is still the one checked: its size, and its number where the disk keeps numbers
    // (a FUSE mount may hand the very file a new one once the kernel forgets it).
    const bool numbers = numbers_kept_in(model);
    for (std::size_t i = 0; i < given.size(); ++i) {
        const FileId old_file = ids[old_at[i]];
        const FileId new_file = ids[new_at[i]];
        if (i >= files.size() && i < first_move &&
            ((numbers && new_file.ino != built_ids[i - files.size()].ino) ||
             new_file.size != built_ids[i - files.size()].size))
            raise_for(75, built[i - files.size()].target);
        entries.push_back(
            {given[i], aside_of(given[i], moved_out[i]), old_file.ino != 0, false, old_file, new_file});
    }
    for (std::size_t k = 0; k < moves.size(); ++k)
        if (!source_is_target[k])
            entries.push_back({moves[k].from, aside_of(moves[k].from, k), true, true, ids[moved_at[k]], {}});
    for (std::size_t g = 0; g < going.size(); ++g)
        entries.push_back({going[g], aside_of(going[g], std::nullopt), true, true, ids[going_at[g]], {}});
    std::optional<ReplaceJournal> journal;
    journal.emplace(model, id, entries); // each entry learns whether inode numbers bind its files
    claim_change(*journal, model);

    // Every old file that stays until the change is done is kept aside first, and each moved file
    // under the name it waits with for its new name (a second link, or a flushed copy where the
    // disk takes no links, so that it keeps its own name meanwhile); all are on the disk before
    // anything moves. Then each target is replaced by one rename, the names of moved files that
    // no new file takes go, and the files that go are moved aside. At no step is a name that held
    // a file without one. A failed step puts back every one changed so far.
    std::set<fs::path> folders{folder_of(model)};
    for (const fs::path& t : targets)
        folders.insert(folder_of(t));
    for (const fs::path& l : leaving)
        folders.insert(folder_of(l));
    const auto flush_all = [&folders] {
        for (const fs::path& f : folders)
            flush_folder(f);
    };
    std::optional<fs::path> failed; // the file whose step failed; none: the journal stayed
    std::error_code ec, aside_error;
    fs::path aside_target, aside_path;
    // Whether the name of each target is free when its new file comes: none was there. A file put
    // at a free name since is never replaced: that step fails.
    std::vector<bool> free_name(given.size());
    for (std::size_t i = 0; i < given.size(); ++i)
        free_name[i] = !entries[i].had_old;
    for (std::size_t i = 0; i < given.size() && !failed; ++i)
        if (entries[i].had_old && !moved_out[i]) {
            if (keep_aside(targets[i], entries[i].aside, ec)) free_name[i] = true;
            if (ec) {
                failed = given[i];
                aside_error = ec;
                aside_target = targets[i];
                aside_path = entries[i].aside;
            }
        }
    for (std::size_t k = 0; k < moves.size() && !failed; ++k) {
        keep_aside(moves[k].from, temps[first_move + k], ec);
        if (ec) {
            failed = moves[k].from;
            aside_error = ec;
            aside_target = moves[k].from;
            aside_path = temps[first_move + k];
        }
    }
    // A moved file takes its new name through a name of its own (a second link, or a flushed copy
    // where the disk takes no links): the name it waits under stays until the change is done, so
    // that a program stopped at any step leaves each earlier version at a name of the change.
    std::vector<fs::path> placed;
    if (!failed) {
        flush_all();
        for (std::size_t i = 0; i < given.size() && !failed; ++i) {
            fs::path from_name = temps[i];
            if (i >= first_move) {
                from_name = work_path(given[i], WorkKind::Temporary, id);
                keep_aside(temps[i], from_name, ec);
                if (ec) {
                    failed = given[i];
                    break;
                }
                placed.push_back(from_name);
            }
            if (free_name[i])
                change_rename_new(from_name, targets[i], ec);
            else
                change_rename(from_name, targets[i], ec);
            if (ec) failed = given[i];
        }
        // A moved file's old name that no new file took goes; the file is at its new name.
        for (std::size_t k = 0; k < moves.size() && !failed; ++k) {
            if (source_is_target[k]) continue;
            int e = Replace_Step_Hook ? Replace_Step_Hook(ChangeStep::Remove) : 0;
            if (e == 0 && root_unlink(moves[k].from) != 0) e = errno;
            if (e) {
                ec = std::error_code(e, std::generic_category());
                failed = moves[k].from;
            }
        }
        for (std::size_t i = entries.size() - going.size(); i < entries.size() && !failed; ++i) {
            change_rename_new(entries[i].target, entries[i].aside, ec);
            if (ec) failed = entries[i].target;
        }
    }
    // The aside copies, and the names moved files waited under, stay until the change is done.
    const auto kept_aside = [&](const JournalEntry& e) { return e.had_old; };
    if (!failed) {
        // Every folder the change touched is on the disk before its journal goes.
        flush_all();
        work.paths.clear(); // in place now
        if (journal->remove()) {
            for (const JournalEntry& e : entries)
                if (kept_aside(e)) change_remove(e.aside);
            return;
        }
    }

    // The step that failed (or the journal stayed): everything goes back, the last entry first
    // (a moved file to its old name), and is on the disk before the journal goes.
    const fs::path failed_name = failed ? *failed : journal->path();
    std::string not_back;
    const std::vector<PutBack> back = put_back_change(entries, id);
    for (std::size_t i = entries.size(); i-- > 0;)
        if (back[i] >= PutBack::Failed) not_back += " " + entries[i].aside.string();
    flush_all();
    // A journal that stays keeps the new files that never moved: they show the next opening that
    // their targets are the old ones.
    if (!not_back.empty()) {
        work.paths.clear();
        raise(75, std::string(error_text(75)) + ": " + failed_name.string() +
                      "; these could not be put back:" + not_back);
    }
    // The new files written for the change go; a moved file is back under its old name.
    work.paths.assign(temps.begin(), temps.begin() + static_cast<std::ptrdiff_t>(first_move));
    work.paths.insert(work.paths.end(), placed.begin(), placed.end());
    work.drop();
    journal->remove();
    if (aside_error) raise_aside_failure(aside_target, aside_path, aside_error);
    if (ec == std::errc::file_exists)
        raise(75, std::string(error_text(75)) + ": " + failed_name.string() +
                      "; another file was put where it goes meanwhile; nothing was changed.");
    raise_for(ec ? error_number_for(ec, 75) : 75, failed_name);
}

} // namespace qx
