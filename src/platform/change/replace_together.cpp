#include "platform/change/replace_together.h"

#include "platform/change/fingerprint.h"
#include "platform/change/recovery.h"
#include "platform/change/writer.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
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
    refuse_settled_elsewhere(target);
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
                            const std::vector<fs::path>& removed, const std::vector<EditedInPlace>& edited) {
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
    // A model whose earlier change another program settled is opened again before it is written.
    refuse_settled_elsewhere(model);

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

    std::vector<fs::path> temps; // the new file of each target
    std::size_t at = 0;          // the file being written
    std::vector<std::uint64_t> written_prints;
    try {
        for (; at < files.size(); ++at) {
            const fs::path temp = work_path(files[at].target, WorkKind::Temporary, id);
            write_replacement(temp, targets[at], files[at].bytes);
            temps.push_back(temp);
            work.paths.push_back(temp);
            written_prints.push_back(fingerprint_of(files[at].bytes));
        }
    } catch (const Refusal&) { // the folder is no longer the model's: its own words
        throw;
    } catch (const RuntimeError& e) { // a full disk or quota says so
        raise_for(e.number() == 61 ? 61 : 75, files[at].target);
    }
    // What each file of the change is: its looks and the print of its bytes, the old files read
    // before the journal is written, a built file read back once.
    const auto record = [](const fs::path& p, bool built) -> std::optional<RecordedFile> {
        auto r = record_change_file(p, built);
        if (r && !r->print) r->print = 0; // a link replaced or removed as itself: no bytes of its own
        return r;
    };
    // Each moved file is looked at once, for both entries that record it (the new file of the name
    // it takes, the old file of the name it leaves): where the disk makes inode numbers up, a second
    // look shows another number once the kernel has forgotten the file meanwhile, and the two
    // entries would no longer name one file.
    std::vector<RecordedFile> moved;
    for (const FileMove& m : moves) {
        const auto from = record(m.from, false);
        if (!from) raise_for(75, m.from);
        moved.push_back(*from);
    }
    std::vector<ChangeFile> change;
    // Each target: its old file as it is set aside (or moved away), and its new file, complete and
    // closed (a written file as written, a built file complete and on the disk, a moved file as it
    // is).
    for (std::size_t i = 0; i < given.size(); ++i) {
        ChangeFile f;
        f.written = targets[i];
        JournalEntry& e = f.entry;
        e.target = given[i];
        e.aside = moved_out[i] ? waiting_name(moves[*moved_out[i]].to, id)
                               : work_path(given[i], WorkKind::Aside, id);
        if (const auto old = moved_out[i] ? std::optional(moved[*moved_out[i]]) : record(targets[i], false)) {
            e.had_old = true;
            e.old_file = old->id;
            e.old_print = old->print;
        }
        if (i < files.size()) {
            f.source = temps[i];
            e.new_file = file_id_of(temps[i]);
            e.new_print = written_prints[i];
        } else if (i < first_move) {
            const std::size_t b = i - files.size();
            f.source = built[b].built;
            // A built file is taken as it stands: a regular file of one name, given its target's
            // permission bits and put on the disk before anything moves.
            const UniqueFd fd(
                root_open(built[b].built, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
            int error = fd ? 0 : errno;
            if (!error) error = finish_replacement(fd.get(), targets[i]);
            if (error) raise_for(error == ENOSPC || error == EDQUOT ? 61 : 75, built[b].target);
            const auto made = record(built[b].built, true);
            e.new_file = made->id;
            e.new_print = made->print;
        } else {
            e.new_file = moved[i - first_move].id;
            e.new_print = moved[i - first_move].print;
        }
        change.push_back(std::move(f));
    }
    // A moved file that no target's old file is leaves its name; so does each file that goes.
    for (std::size_t k = 0; k < moves.size(); ++k) {
        if (source_is_target[k]) continue;
        ChangeFile f;
        f.written = moves[k].from;
        f.entry.target = moves[k].from;
        f.entry.aside = waiting_name(moves[k].to, id);
        f.entry.had_old = f.entry.gone = true;
        f.entry.old_file = moved[k].id;
        f.entry.old_print = moved[k].print;
        change.push_back(std::move(f));
    }
    for (const fs::path& r : going) {
        ChangeFile f;
        f.written = r;
        f.entry.target = r;
        f.entry.aside = work_path(r, WorkKind::Aside, id);
        f.entry.had_old = f.entry.gone = true;
        const auto old = record(r, false);
        if (!old) continue; // gone meanwhile
        f.entry.old_file = old->id;
        f.entry.old_print = old->print;
        change.push_back(std::move(f));
    }
    // A moved file waits for its new name under a name of its own kind, which no opening takes
    // for a leftover: nothing may be there (nor come there later: its second name takes only a
    // free name).
    for (const FileMove& m : moves)
        if (!file_look(waiting_name(m.to, id)).none()) raise_for(75, m.to);

    // The files an editing wrote in place before this change, which ends it: recorded as they stand.
    std::vector<EditedFile> edited_files;
    for (const EditedInPlace& d : edited) {
        if (!file_look(d.file).regular || !file_look(d.backup).regular) continue;
        const auto file = record(d.file, false), backup = record(d.backup, false);
        if (!file || !backup || !file->print || !backup->print) continue;
        edited_files.push_back({d.file, d.backup, file->id, backup->id, file->print, backup->print, true});
    }

    std::set<fs::path> folders{folder_of(model)};
    for (const fs::path& t : targets)
        folders.insert(folder_of(t));
    for (const fs::path& l : leaving)
        folders.insert(folder_of(l));
    const std::vector<fs::path> own = work.paths;
    work.paths.clear(); // the change's own from here, whatever its outcome
    make_change(model, id, false, change, folders, own, edited_files);
}

} // namespace qx
