// The helpers one opening's recovery shares among its files: the folder's names, a record as read,
// which answers a record's files allow, and the plans that give hidden files names of their own.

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

// Answers questions about one finished ChangeAnalysis: which answers a record's files allow, which
// versions those files had, and whether a staging folder can go. The functions that take an
// analysis only look and compute, and a removal is merely added to a list of steps for others to
// carry out. Slots index `a.names` and kinds index `a.kinds`, a negative number meaning none,
// while `model_slot`, `old_kind` and `new_kind` run parallel to `journal.entries`. A folder that
// cannot be listed gives the same empty list as one with nothing in it, so callers cannot tell the
// two apart.
std::vector<std::string> names_in(const fs::path& folder) {
    auto names = root_list(folder);
    return names ? std::move(*names) : std::vector<std::string>{};
}

// Gives the target as the journal records it, not the slot's own path; a slot that is no model
// file, or that belongs to no entry, gives nothing.
std::optional<std::string> target_name(const ChangeAnalysis& a, int slot) {
    if (slot < 0) return std::nullopt;
    const ChangeSlot& s = a.names[static_cast<std::size_t>(slot)];
    if (s.role != ChangeSlot::Role::Model || s.entry < 0) return std::nullopt;
    return a.journal.entries[static_cast<std::size_t>(s.entry)].target.string();
}

// Turns a failed plan into a result that carries only the failure's words, so the caller can
// report it and go on. A Refusal is caught first and passed on, so it still stops the caller.
MadeVisible caught(const std::function<MadeVisible()>& plan) {
    try {
        return plan();
    } catch (const Refusal&) {
        throw;
    } catch (const RuntimeError& e) {
        MadeVisible v;
        v.failure = e.text();
        return v;
    }
}

bool save_of_its_own_files(const ChangeAnalysis& a, const std::string& of_model) {
    if (!a.journal.staged && a.staging.empty()) return false;
    // Only before its model file took its place: once it has, that model's own opening settles it.
    for (std::size_t i = 0; i < a.journal.entries.size(); ++i) {
        if (!equal_nocase(a.journal.entries[i].target.filename().string(), of_model)) continue;
        const ChangeSlot& m = a.names[static_cast<std::size_t>(a.model_slot[i])];
        // The new version counts as in place only where it differs from the old one: with both of
        // kind 2, a file holding kind 2 cannot show whether the move took place, so the steps
        // below decide.
        if (m.holds == ChangeSlot::Holds::Version && a.new_kind[i] >= 0 && m.kind == a.new_kind[i] &&
            a.new_kind[i] != a.old_kind[i])
            return false;
    }
    // Both ends of each step are tested, and one name foreign to the model is enough to answer no.
    // An end without a slot (-1) has no name to test.
    for (const WayOutStep& st : a.steps)
        for (const int slot : {st.from_slot, st.to_slot}) {
            if (slot < 0) continue;
            const ChangeSlot& x = a.names[static_cast<std::size_t>(slot)];
            const std::string name = x.path.filename().string();
            if (x.role == ChangeSlot::Role::Model && !stem_file_name(name, of_model)) return false;
            // A free name may carry additions, so one that merely begins with the model's stem
            // passes too.
            if (x.role == ChangeSlot::Role::Free && !stem_file_name(x.path.filename().string(), of_model) &&
                !name.starts_with(fs::path(of_model).stem().string()))
                return false;
        }
    return true;
}

bool finish_offered(const ChangeAnalysis& a, const FilesState& st) {
    return a.finishable && a.editing_in_place() && !st.as_before;
}

// A single file saved since rules the put-back out, as does a change that only goes forward.
// `allowed` carries the caller's own condition.
bool put_back_offered(const ChangeAnalysis& a, const FilesState& st, bool allowed,
                      const std::string& model_name) {
    // Where the change made the model file itself, putting back would leave no file at the model's
    // name.
    const bool model_goes =
        std::any_of(st.absent_after.begin(), st.absent_after.end(),
                    [&](const fs::path& p) { return equal_nocase(p.filename().string(), model_name); });
    return allowed && !a.goes_forward() && !st.as_before && st.saved.empty() && !model_goes &&
           way_back_whole(a);
}

// The backup's identity and print come from the analysis, not the journal. Files without a whole
// backup are dropped, so positions here need not match those in `journal.edited`.
std::vector<EditedFile> edited_as_seen(const ChangeAnalysis& a) {
    std::vector<EditedFile> out;
    for (std::size_t i = 0; i < a.edited.size() && i < a.journal.edited.size(); ++i) {
        if (!a.edited[i].backup_whole) continue;
        EditedFile d = a.journal.edited[i];
        d.backup_id = a.edited[i].backup_id;
        d.backup_print = a.edited[i].backup_print;
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<VersionedFile> versions_of(const ChangeAnalysis& a) {
    std::vector<VersionedFile> out;
    const auto version = [&](int kind) -> std::optional<FileVersion> {
        if (kind < 0) return std::nullopt;
        const ChangeAnalysis::Kind& k = a.kinds[static_cast<std::size_t>(kind)];
        if (!k.print) return std::nullopt;
        return FileVersion{k.size, *k.print};
    };
    for (std::size_t i = 0; i < a.journal.entries.size(); ++i) {
        const JournalEntry& e = a.journal.entries[i];
        VersionedFile f;
        f.file = e.target;
        f.before = e.had_old ? version(a.old_kind[i]) : std::nullopt;
        f.after = e.gone ? std::nullopt : version(a.new_kind[i]);
        // An empty version can mean "no file" or "not known", and this tells them apart: a file
        // the change made has no `before` yet is known, while one that had an earlier version
        // without a print is not.
        f.known = (!e.had_old || f.before) && (e.gone || f.after);
        out.push_back(std::move(f));
    }
    for (std::size_t i = 0; i < a.edited.size() && i < a.journal.edited.size(); ++i) {
        const EditedFile& d = a.journal.edited[i];
        const EditedSlot& e = a.edited[i];
        VersionedFile f;
        f.file = d.file;
        if (d.recorded) {
            f.before = FileVersion{d.backup_id.size, d.backup_print.value_or(0)};
            f.after = FileVersion{d.file_id.size, d.file_print.value_or(0)};
        } else {
            // The journal holds no versions here, so they are taken from the backup and from the
            // file as it stands. Where the file holds what counts as both, one version serves for
            // before and after; any other content leaves `after` empty and the file not known.
            if (e.backup_whole && e.backup_print) f.before = FileVersion{e.backup_id.size, *e.backup_print};
            if (e.holds == EditedSlot::Holds::Edited && e.file_print)
                f.after = FileVersion{*e.file_size, *e.file_print};
            else if (e.holds == EditedSlot::Holds::Both)
                f.after = f.before;
            f.known = f.before && f.after;
        }
        out.push_back(std::move(f));
    }
    return out;
}

bool editing_kept_saved(const JournalContents& c, const std::string& model_name) {
    if (!ends_an_editing(c, model_name)) return false;
    // The folder is taken from the first entry, so the journal must have at least one by this
    // point.
    const fs::path record =
        folder_of(c.entries.front().target) / (fs::path(model_name).stem().string() + ".{K}");
    return file_look(record).regular;
}

// Call this once the other steps are in the list, since it judges by them whether the staging
// folder will be empty.
void append_staging_removal(const ChangeAnalysis& a, std::vector<WayOutStep>& steps) {
    if (a.staging.empty() || file_look(a.staging).none()) return;
    for (std::size_t s = 0; s < a.names.size(); ++s) {
        if (!lies_within(a.names[s].path, a.staging) || a.names[s].holds == ChangeSlot::Holds::Absent)
            continue;
        const bool moved = std::any_of(steps.begin(), steps.end(), [&](const WayOutStep& st) {
            return (st.kind == WayOutStep::Kind::Move || st.kind == WayOutStep::Kind::Remove) &&
                   st.from_slot == static_cast<int>(s);
        });
        // One file that no step takes out keeps the whole folder: with three files in it and steps
        // for two, nothing is appended.
        if (!moved) return;
    }
    steps.push_back({WayOutStep::Kind::RemoveFolder, a.staging, {}, -1, -1});
}

} // namespace qx::recovery
