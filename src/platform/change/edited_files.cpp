#include "platform/change/edited_files.h"

#include "platform/change/fingerprint.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

#include <unistd.h>

#include <algorithm>

namespace qx {

namespace fs = std::filesystem;

namespace {

using Holds = EditedSlot::Holds;

// What the file at `p` holds: its looks, and the print of its bytes where it is a regular file that
// could be read (`unreadable` where it could not).
struct Seen_Now {
    FileLook look;
    std::optional<FileBytesPrint> bytes;
    bool unreadable = false;
};

Seen_Now seen_now(const fs::path& p) {
    Seen_Now s;
    s.look = file_look(p);
    if (s.look.failed) {
        s.unreadable = true;
        return s;
    }
    if (!s.look.regular) return s;
    s.bytes = fingerprint_file(p);
    s.unreadable = !s.bytes;
    return s;
}

} // namespace

void judge_edited(ChangeAnalysis& a) {
    a.edited.clear();
    const auto own = static_cast<unsigned>(::geteuid());
    for (const EditedFile& d : a.journal.edited) {
        EditedSlot e;
        const Seen_Now backup = seen_now(d.backup);
        e.backup_id = backup.look.id;
        if (backup.bytes) e.backup_print = backup.bytes->print;
        // Only the user's own regular file holds the version from before the editing, of the bytes
        // recorded where they were.
        e.backup_whole = backup.look.regular && backup.look.owner == own && backup.bytes &&
                         (!d.recorded || (backup.bytes->size == d.backup_id.size && d.backup_print &&
                                          backup.bytes->print == *d.backup_print));
        const Seen_Now file = seen_now(d.file);
        if (file.unreadable) {
            e.holds = Holds::Unknown;
        } else if (file.look.none()) {
            e.holds = Holds::Absent;
        } else if (!file.bytes) {
            e.holds = Holds::Other; // no regular file
        } else {
            e.file_size = file.bytes->size;
            e.file_print = file.bytes->print;
            const auto is = [&](std::uint64_t size, const std::optional<std::uint64_t>& print) {
                return print && file.bytes->size == size && file.bytes->print == *print;
            };
            // Its earlier version: the backup's bytes as recorded (as they stand, where none were).
            const bool earlier = d.recorded ? is(d.backup_id.size, d.backup_print)
                                            : e.backup_whole && is(backup.bytes->size, e.backup_print);
            const bool edited = d.recorded ? is(d.file_id.size, d.file_print) : !earlier;
            e.holds = earlier && edited ? Holds::Both
                      : earlier         ? (d.recorded ? Holds::Earlier : Holds::Both)
                      : edited          ? Holds::Edited
                                        : Holds::Other;
        }
        a.edited.push_back(e);
    }
}

bool ChangeAnalysis::editing_back_whole() const {
    return std::all_of(edited.begin(), edited.end(), [](const EditedSlot& e) {
        // A file that holds its earlier version already needs no backup (one put back before a stop).
        if (e.holds == Holds::Earlier || e.holds == Holds::Both) return true;
        return e.backup_whole && e.holds != Holds::Other && e.holds != Holds::Unknown;
    });
}

bool ChangeAnalysis::editing_in_place() const {
    return std::all_of(edited.begin(), edited.end(), [](const EditedSlot& e) {
        return e.holds == Holds::Edited || e.holds == Holds::Both;
    });
}

EditingPutBack put_back_editing(const ChangeAnalysis& a) {
    EditingPutBack done;
    for (std::size_t i = 0; i < a.edited.size() && i < a.journal.edited.size(); ++i) {
        const EditedFile& d = a.journal.edited[i];
        const EditedSlot& e = a.edited[i];
        // Back already, its backup gone (a put-back stopped after it): nothing to do.
        if (!e.backup_whole && (e.holds == Holds::Earlier || e.holds == Holds::Both)) continue;
        try {
            std::optional<KeptPresent> kept;
            const bool put = put_back_from_backup(d.file, d.backup, e.backup_id, e.backup_print, &kept);
            if (kept) done.kept.push_back(*kept);
            if (!put) {
                done.failure = d.backup.string() + " changed while it was put back; it is kept";
                return done;
            }
        } catch (const Refusal&) {
            throw;
        } catch (const RuntimeError& ex) {
            done.failure = ex.text();
            return done;
        }
    }
    return done;
}

} // namespace qx
