#include "platform/change/put_back.h"

#include "platform/change/fingerprint.h"
#include "platform/change/may_go.h"
#include "platform/change/seen.h"
#include "platform/change/slot_content.h"
#include "platform/change/steps.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include <cerrno>

#include <algorithm>
#include <set>

namespace qx {

namespace fs = std::filesystem;
using namespace slots;

bool take_way_back(ChangeAnalysis& a) {
    // Checked whole again before its first step: it ends with the model as it was, losing nothing.
    if (!way_back_whole(a)) return false;
    return take_steps(a, a.steps, a.ours ? StepProof::TakenBack : StepProof::None);
}

namespace {

bool temporary_role(const ChangeSlot& s) {
    using Role = ChangeSlot::Role;
    return s.role == Role::Second || s.role == Role::Copy || s.role == Role::Staged || s.temporary;
}

// What lets the file at `slot` (holding `content`) go, the names of the plan that hold the same bytes
// now (files of the model and the free names the plan gave files) among them.
GoGround ground_of(const ChangeAnalysis& a, const std::vector<int>& content, int slot, StepProof proof) {
    GoGround g;
    const auto at = static_cast<std::size_t>(slot);
    const int c = content[at];
    const ChangeSlot& x = a.names[at];
    // An earlier version the change is answerable for: of a file it touched (one it never touched
    // keeps its own, or what a save since put there).
    const auto earlier = [&](int kind) {
        for (std::size_t i = 0; i < a.old_kind.size(); ++i)
            if (a.old_kind[i] == kind && !(i < a.untouched.size() && a.untouched[i])) return true;
        return false;
    };
    const auto newer = [&](int kind) {
        return std::any_of(a.new_kind.begin(), a.new_kind.end(), [&](int k) { return k == kind; });
    };
    switch (proof) {
    case StepProof::None:
        break;
    case StepProof::TakenBack:
        // The change is taken back before a save of it was reported: its newer versions and what its
        // temporaries hold were never the user's.
        g.proven = (c >= 0 && newer(c) && !earlier(c)) || (temporary_role(x) && (c == kOther || !earlier(c)));
        break;
    case StepProof::Ended:
        // The change ended: the earlier versions it kept, and what its temporaries hold, go.
        g.proven = (c >= 0 && earlier(c) && !newer(c)) || (temporary_role(x) && c == kOther);
        break;
    }
    if (c >= 0)
        for (std::size_t t = 0; t < a.names.size(); ++t) {
            const ChangeSlot& y = a.names[t];
            if (t == at || content[t] != c) continue;
            if (y.role == ChangeSlot::Role::Model || y.role == ChangeSlot::Role::Free)
                g.names.push_back(y.path);
            // For a record of ours, whose plan was checked whole to lose nothing, another name of the
            // plan that holds the very version it recorded, as the plan left it there, keeps it until
            // the plan puts it where it stays: its looks say it is the file the plan acted on (one file
            // may hold several names of the change).
            if (proof != StepProof::None) {
                const FileLook now = file_look(y.path);
                if (!now.failed && !now.none() && !y.look.none() && looks_agree(now.id, y.look.id, a.numbers))
                    g.proven = true;
            }
        }
    // A work name's bytes may stand at the very file it serves, or at a name of its own the plan gave
    // a file ("<file>.kept"), each a name that stays (stands_at compares them byte for byte).
    if (x.role != ChangeSlot::Role::Model && x.role != ChangeSlot::Role::Free) {
        for (std::size_t t = 0; t < a.names.size(); ++t)
            if (t != at && a.names[t].role == ChangeSlot::Role::Free && content[t] != kAbsent)
                g.names.push_back(a.names[t].path);
        g.names.push_back(served_by(a, x));
    }
    return g;
}

std::string failed_text(const std::string& what, const std::error_code& ec) {
    return what + ": " + std::string(error_text(error_number_for(ec, 75)));
}

} // namespace

bool take_steps(ChangeAnalysis& a, const std::vector<WayOutStep>& steps, StepProof proof) {
    return carry_out(a, steps, proof).failure.empty();
}

namespace {

// The one executor of a plan: each step taken only while the files it acts on are the ones looked at
// (still_seen), and, where it removes or writes over a file, only where may_go lets that file go; the
// first step that cannot be taken ends the plan with why (`out.failure`).
struct Executor {
    ChangeAnalysis& a;
    StepProof proof;
    StepsTaken out;
    std::set<fs::path> folders;
    std::vector<int> content; // what each slot holds as the steps taken leave it

    Executor(ChangeAnalysis& analysis, StepProof p)
        : a(analysis), proof(p), folders{folder_of(a.journal_path)} {
        for (const ChangeSlot& s : a.names)
            content.push_back(content_of(s));
    }

    ChangeSlot& slot(int s) { return a.names[static_cast<std::size_t>(s)]; }
    // Whether the name of `s` still holds the file looked at there (nothing, where nothing was).
    bool still(int s) {
        if (s < 0) return true;
        const FileLook now = file_look(slot(s).path);
        return !now.failed && still_seen(seen_of(now), seen_of(slot(s).look), a.numbers);
    }
    // Whether what stands at `s` may be removed or written over (the one rule, may_go).
    bool may_lose(int s) {
        if (s < 0 || content[static_cast<std::size_t>(s)] == kAbsent) return true;
        return may_go(slot(s).path, ground_of(a, content, s, proof));
    }
    void changed(int s) { out.failure = slot(s).path.string() + " changed since it was looked at"; }
    void kept(int s) {
        out.failure = slot(s).path.string() + " may hold the only copy of a version; it is kept";
    }
    void now_absent(int s) {
        ChangeSlot& x = slot(s);
        x.look = FileLook{};
        x.holds = ChangeSlot::Holds::Absent;
        x.kind = -1;
        content[static_cast<std::size_t>(s)] = kAbsent;
    }

    // A file moved over another (or to a free name), or copied to a free name.
    void move_or_copy(const WayOutStep& st) {
        if (!still(st.from_slot))
            changed(st.from_slot);
        else if (!still(st.to_slot))
            changed(st.to_slot);
        if (!out.failure.empty()) return;
        ChangeSlot& from = slot(st.from_slot);
        ChangeSlot& to = slot(st.to_slot);
        if (!from.look.regular) { // only a regular file is moved back
            out.failure = from.path.string() + " is no regular file";
            return;
        }
        // A file written over by a file of its very bytes loses nothing; any other goes by the rule.
        const int from_c = content[static_cast<std::size_t>(st.from_slot)];
        const int to_c = content[static_cast<std::size_t>(st.to_slot)];
        const bool same = to_c >= 0 && to_c == from_c && same_bytes(from.path, to.path);
        if (!to.look.none() && (st.kind == WayOutStep::Kind::Copy || (!same && !may_lose(st.to_slot)))) {
            kept(st.to_slot);
            return;
        }
        std::error_code ec;
        if (st.kind == WayOutStep::Kind::Copy) {
            std::optional<std::uint64_t> print;
            if (from.kind >= 0) print = a.kinds[static_cast<std::size_t>(from.kind)].print;
            make_second_name(from.path, to.path, print, ec);
        } else if (to.look.none()) {
            change_rename_new(from.path, to.path, ec);
        } else {
            change_rename(from.path, to.path, ec);
        }
        if (ec) {
            out.failure = failed_text(from.path.string() +
                                          (st.kind == WayOutStep::Kind::Copy ? " could not be copied to "
                                                                             : " could not be moved to ") +
                                          to.path.string(),
                                      ec);
            return;
        }
        to.look = file_look(to.path);
        content[static_cast<std::size_t>(st.to_slot)] = from_c;
        to.holds = from.holds;
        to.kind = from.kind;
        if (st.kind == WayOutStep::Kind::Move) now_absent(st.from_slot);
        folders.insert(folder_of(from.path));
        folders.insert(folder_of(to.path));
    }

    // A file removed.
    void remove_file(const WayOutStep& st) {
        if (!still(st.from_slot)) {
            changed(st.from_slot);
            return;
        }
        ChangeSlot& s = slot(st.from_slot);
        if (!s.look.regular) {
            out.failure = s.path.string() + " is no regular file";
            return;
        }
        if (!may_lose(st.from_slot)) {
            kept(st.from_slot);
            return;
        }
        std::error_code ec;
        change_unlink(s.path, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            out.failure = failed_text(s.path.string() + " could not be removed", ec);
            return;
        }
        now_absent(st.from_slot);
        folders.insert(folder_of(s.path));
    }

    // A folder of the change removed with what it holds: each file of the change in it may go, as any
    // other the plan removes; a folder holding anything else (a name the change did not make) is kept
    // whole.
    void remove_folder(const WayOutStep& st) {
        if (const auto unknown = unknown_in(a, st.from)) {
            if (!unknown->empty())
                out.failure = (st.from / *unknown).string() + " is no file of the change; " +
                              st.from.string() + " is kept";
            else if (!file_look(st.from).none())
                out.failure = st.from.string() + " cannot be looked at; it is kept";
        }
        for (std::size_t t = 0; t < a.names.size() && out.failure.empty(); ++t)
            if (lies_within(a.names[t].path, st.from) && plain_path(a.names[t].path) != plain_path(st.from) &&
                !may_lose(static_cast<int>(t)))
                kept(static_cast<int>(t));
        if (!out.failure.empty()) return;
        if (const int e = announce_step(ChangeStep::Remove)) {
            out.failure = failed_text(st.from.string() + " could not be removed",
                                      std::error_code(e, std::generic_category()));
            return;
        }
        if (st.from == a.aside_folder ? root_rmdir(st.from) != 0 && errno != ENOENT
                                      : !root_remove_all(st.from) && !file_look(st.from).none()) {
            out.failure = failed_text(st.from.string() + " could not be removed",
                                      std::error_code(errno ? errno : EIO, std::generic_category()));
            return;
        }
        for (std::size_t t = 0; t < a.names.size(); ++t)
            if (lies_within(a.names[t].path, st.from)) content[t] = kAbsent;
        folders.insert(folder_of(st.from));
    }

    void take(const WayOutStep& st) {
        switch (st.kind) {
        case WayOutStep::Kind::Move:
        case WayOutStep::Kind::Copy:
            move_or_copy(st);
            break;
        case WayOutStep::Kind::Remove:
            remove_file(st);
            break;
        case WayOutStep::Kind::RemoveFolder:
            remove_folder(st);
            break;
        }
    }
};

} // namespace

StepsTaken carry_out(ChangeAnalysis& a, const std::vector<WayOutStep>& steps, StepProof proof) {
    Executor x(a, proof);
    for (const WayOutStep& st : steps) {
        x.take(st);
        if (!x.out.failure.empty()) break;
        ++x.out.taken;
    }
    // What was put back is on the disk before its journal goes.
    for (const fs::path& f : x.folders)
        flush_folder(f);
    return x.out;
}

bool unkeyed_put_back_possible(const JournalContents& c, const fs::path& model) {
    if (!c.readable || !c.ours || !c.bound || c.entries.empty()) return false;
    if (c.form != JournalForm::Prints && c.form != JournalForm::Looks) return false;
    const std::string model_name = model.filename().string();
    const fs::path folder = plain_path(folder_of(model));
    // A file as the put-back sees it: its look and, for a regular file, the print of its bytes.
    const auto seen_at = [](const fs::path& p, FileLook& look) {
        look = file_look(p);
        std::optional<std::uint64_t> print;
        if (look.regular)
            if (const auto bytes = fingerprint_file(p); bytes && bytes->size == look.id.size)
                print = bytes->print;
        return seen_of(look, print);
    };
    bool something = false;
    for (const JournalEntry& e : c.entries) {
        if (e.form != c.form) return false;
        if (!stem_file_name(e.target.filename().string(), model_name)) return false;
        if (plain_path(e.target).parent_path() != folder) return false;
        if ((e.had_old || e.gone) && plain_path(e.aside).parent_path() != folder) return false;
        if (e.had_old && c.form == JournalForm::Prints && !e.old_print) return false;
        if (e.had_old && e.old_file.ino == 0) return false;
        FileLook look;
        const Seen now = seen_at(e.target, look);
        if (look.failed || (!look.none() && !look.regular)) return false;
        if (!e.had_old) {
            something = something || !look.none();
        } else if (c.form == JournalForm::Prints) {
            // Not its earlier version: another size or print (its bytes, whatever its time).
            something =
                something || !now.print || now.id.size != e.old_file.size || *now.print != *e.old_print;
        } else {
            FileLook aside_look;
            const Seen aside = seen_at(e.aside, aside_look);
            something =
                something ||
                (aside.print && !(now.print && now.id.size == aside.id.size && *now.print == *aside.print));
        }
    }
    // A file an editing the change ends wrote in place that does not hold its backup's bytes.
    for (const EditedFile& d : c.edited) {
        if (!stem_file_name(d.file.filename().string(), model_name) ||
            !stem_file_name(d.backup.filename().string(), model_name))
            return false;
        FileLook look, backup_look;
        const Seen now = seen_at(d.file, look), backup = seen_at(d.backup, backup_look);
        const std::optional<std::uint64_t> earlier = d.recorded ? d.backup_print : backup.print;
        const std::uint64_t size = d.recorded ? d.backup_id.size : backup.id.size;
        something = something || !now.print || !earlier || now.id.size != size || *now.print != *earlier;
    }
    return something;
}

} // namespace qx
