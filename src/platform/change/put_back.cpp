#include "platform/change/put_back.h"

#include "platform/change/fingerprint.h"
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

bool take_way_back(ChangeAnalysis& a) {
    return take_steps(a, a.steps);
}

bool take_steps(ChangeAnalysis& a, const std::vector<WayOutStep>& steps) {
    std::set<fs::path> folders{folder_of(a.journal_path)};
    const auto still = [&](int slot) {
        if (slot < 0) return true;
        ChangeSlot& s = a.names[static_cast<std::size_t>(slot)];
        const FileLook now = file_look(s.path);
        if (now.failed) return false;
        if (s.look.none() || now.none()) return s.look.none() == now.none();
        // Inode numbers only where the disk keeps them: a FUSE disk may number a name anew once
        // it forgot it.
        return looks_agree(now.id, s.look.id, a.numbers);
    };
    for (const WayOutStep& st : steps) {
        std::error_code ec;
        switch (st.kind) {
        case WayOutStep::Kind::Move:
        case WayOutStep::Kind::Copy: {
            if (!still(st.from_slot) || !still(st.to_slot)) return false;
            ChangeSlot& from = a.names[static_cast<std::size_t>(st.from_slot)];
            ChangeSlot& to = a.names[static_cast<std::size_t>(st.to_slot)];
            if (!from.look.regular) return false; // only a regular file is moved back
            if (st.kind == WayOutStep::Kind::Copy) {
                if (!to.look.none()) return false;
                std::optional<std::uint64_t> print;
                if (from.kind >= 0) print = a.kinds[static_cast<std::size_t>(from.kind)].print;
                make_second_name(from.path, to.path, print, ec);
            } else if (to.look.none()) {
                change_rename_new(from.path, to.path, ec);
            } else {
                change_rename(from.path, to.path, ec);
            }
            if (ec) return false;
            to.look = file_look(to.path);
            if (st.kind == WayOutStep::Kind::Move) from.look = FileLook{};
            folders.insert(folder_of(from.path));
            folders.insert(folder_of(to.path));
            break;
        }
        case WayOutStep::Kind::Remove: {
            if (!still(st.from_slot)) return false;
            ChangeSlot& s = a.names[static_cast<std::size_t>(st.from_slot)];
            if (!s.look.regular) return false;
            change_unlink(s.path, ec);
            if (ec && ec != std::errc::no_such_file_or_directory) return false;
            s.look = FileLook{};
            folders.insert(folder_of(s.path));
            break;
        }
        case WayOutStep::Kind::RemoveFolder:
            if (announce_step(ChangeStep::Remove) != 0) return false;
            if (st.from == a.aside_folder ? root_rmdir(st.from) != 0 && errno != ENOENT
                                          : !root_remove_all(st.from) && !file_look(st.from).none())
                return false;
            folders.insert(folder_of(st.from));
            break;
        }
    }
    // What was put back is on the disk before its journal goes.
    for (const fs::path& f : folders)
        flush_folder(f);
    return true;
}

namespace {

// A file as the put-back sees it: its look and, for a regular file, the print of its bytes.
struct Seen {
    FileLook look;
    std::optional<FileBytesPrint> bytes;
    bool holds(std::uint64_t size, std::uint64_t print) const {
        return look.regular && bytes && bytes->size == size && bytes->print == print;
    }
};

Seen seen_at(const fs::path& p) {
    Seen s;
    s.look = file_look(p);
    if (s.look.regular) s.bytes = fingerprint_file(p);
    return s;
}

} // namespace

bool unkeyed_put_back_possible(const JournalContents& c, const fs::path& model) {
    if (!c.readable || !c.ours || !c.bound || c.entries.empty()) return false;
    if (c.form != JournalForm::Prints && c.form != JournalForm::Looks) return false;
    const std::string model_name = model.filename().string();
    const fs::path folder = plain_path(folder_of(model));
    bool something = false;
    for (const JournalEntry& e : c.entries) {
        if (e.form != c.form) return false;
        if (!stem_file_name(e.target.filename().string(), model_name)) return false;
        if (plain_path(e.target).parent_path() != folder) return false;
        if ((e.had_old || e.gone) && plain_path(e.aside).parent_path() != folder) return false;
        if (e.had_old && c.form == JournalForm::Prints && !e.old_print) return false;
        if (e.had_old && e.old_file.ino == 0) return false;
        const Seen now = seen_at(e.target);
        if (now.look.failed || (!now.look.none() && !now.look.regular)) return false;
        if (!e.had_old) {
            something = something || !now.look.none();
        } else if (c.form == JournalForm::Prints) {
            something = something || !now.holds(e.old_file.size, *e.old_print);
        } else {
            const Seen aside = seen_at(e.aside);
            something = something || (aside.look.regular && aside.bytes &&
                                      !(now.bytes && now.bytes->size == aside.bytes->size &&
                                        now.bytes->print == aside.bytes->print));
        }
    }
    return something;
}

namespace {

// What an unkeyed put-back wants at an entry's name: the bytes of its earlier version (size and
// print), or no file.
std::optional<std::pair<std::uint64_t, std::uint64_t>> wanted_bytes(const JournalContents& c,
                                                                    const JournalEntry& e) {
    if (!e.had_old) return std::nullopt;
    if (c.form == JournalForm::Prints) return std::make_pair(e.old_file.size, *e.old_print);
    // Of the form of looks only: its own aside, of the size recorded, holds it.
    const Seen aside = seen_at(e.aside);
    if (aside.look.regular && aside.bytes && aside.bytes->size == e.old_file.size)
        return std::make_pair(aside.bytes->size, aside.bytes->print);
    return std::nullopt;
}

// The names that may hold an earlier version of the change `c`: each entry's aside, the names
// files waited under, and the entries' own names.
std::vector<fs::path> version_holders(const JournalContents& c) {
    std::vector<fs::path> holders;
    const auto add_holder = [&](const fs::path& p) {
        if (std::none_of(holders.begin(), holders.end(),
                         [&](const fs::path& h) { return plain_path(h) == plain_path(p); }))
            holders.push_back(p);
    };
    for (const JournalEntry& e : c.entries)
        if (e.had_old || e.gone) add_holder(e.aside);
    for (const JournalEntry& e : c.entries)
        add_holder(waiting_name(e.target, c.id));
    for (const JournalEntry& e : c.entries)
        add_holder(e.target);
    return holders;
}

bool held_by_any(const std::vector<fs::path>& holders, std::uint64_t size, std::uint64_t print) {
    return std::any_of(holders.begin(), holders.end(),
                       [&](const fs::path& h) { return seen_at(h).holds(size, print); });
}

} // namespace

std::vector<fs::path> unkeyed_put_back_replaces(const JournalContents& c, const fs::path&) {
    std::vector<fs::path> out;
    const std::vector<fs::path> holders = version_holders(c);
    for (const JournalEntry& e : c.entries) {
        const auto want = wanted_bytes(c, e);
        const Seen now = seen_at(e.target);
        if (now.look.none() || now.look.failed) continue;
        if (want ? now.holds(want->first, want->second) : false) continue;
        if (e.had_old && (!want || !held_by_any(holders, want->first, want->second))) continue;
        out.push_back(e.target);
    }
    return out;
}

bool unkeyed_put_back_removes_model(const JournalContents& c, const fs::path& model) {
    for (const JournalEntry& e : c.entries) {
        if (!equal_nocase(e.target.filename().string(), model.filename().string())) continue;
        if (plain_path(e.target).parent_path() != plain_path(folder_of(model))) continue;
        if (!e.had_old && !seen_at(e.target).look.none()) return true;
    }
    return false;
}

UnkeyedPutBack put_back_unkeyed(const JournalContents& c, const fs::path& model) {
    UnkeyedPutBack out;
    const fs::path folder = folder_of(model);
    const std::string& id = c.id;
    // What each entry wants at its name: the bytes of its earlier version, or no file.
    struct Want {
        const JournalEntry* e;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> bytes; // size and print
        bool done = false;
    };
    std::vector<Want> wants;
    for (const JournalEntry& e : c.entries)
        wants.push_back(Want{&e, wanted_bytes(c, e)});
    std::vector<fs::path> holders = version_holders(c);
    const auto holder_of = [&](std::uint64_t size, std::uint64_t print) -> std::optional<fs::path> {
        for (const fs::path& h : holders)
            if (seen_at(h).holds(size, print)) return h;
        return std::nullopt;
    };
    std::vector<fs::path> taken;
    for (const fs::path& h : holders)
        taken.push_back(h);
    std::set<fs::path> touched{folder};
    // What could not be done, the error's own words, and what stays.
    const auto fail = [&](const std::string& what, const std::error_code& ec, const std::string& stays = {}) {
        out.failure = what + ": " + std::string(error_text(error_number_for(ec, 75))) + stays;
        for (const fs::path& f : touched)
            flush_folder(f);
        return out;
    };
    // First every file that stands where another goes moves out of the way, to a name of its own.
    for (Want& w : wants) {
        const Seen now = seen_at(w.e->target);
        if (now.look.failed)
            return fail(w.e->target.string() + " could not be looked at",
                        std::error_code(EIO, std::generic_category()));
        const bool satisfied = w.bytes ? now.holds(w.bytes->first, w.bytes->second) : now.look.none();
        if (satisfied) {
            w.done = true;
            continue;
        }
        if (w.e->had_old && (!w.bytes || !holder_of(w.bytes->first, w.bytes->second))) {
            out.missing.push_back(w.e->target);
            w.done = true; // its earlier version is in no file: it stays as it is
            continue;
        }
        if (now.look.none()) continue;
        fs::path free;
        try {
            free = free_name_beside(w.e->target, taken);
        } catch (const RuntimeError& e) {
            // No free name can be told (a disk gone away): the put-back stops here.
            out.failure = w.e->target.string() + " could not be kept under a name of its own: " + e.text() +
                          "; it stays as it is";
            for (const fs::path& f : touched)
                flush_folder(f);
            return out;
        }
        taken.push_back(free);
        std::error_code ec;
        change_rename_new(w.e->target, free, ec);
        if (ec)
            return fail(w.e->target.string() + " could not be kept as " + free.string(), ec,
                        "; it stays as it is");
        out.kept.emplace_back(w.e->target, free);
        // Where it was a holder, its bytes are found at its new name.
        for (fs::path& h : holders)
            if (plain_path(h) == plain_path(w.e->target)) h = free;
        if (!w.e->had_old) out.removed.push_back(w.e->target);
    }
    // Then each earlier version takes its name again.
    for (Want& w : wants) {
        if (w.done || !w.e->had_old) continue;
        const auto from = holder_of(w.bytes->first, w.bytes->second);
        if (!from) {
            out.missing.push_back(w.e->target);
            continue;
        }
        std::error_code ec;
        make_second_name(*from, w.e->target, w.bytes->second, ec);
        if (ec)
            return fail(w.e->target.string() + " could not be put back", ec,
                        "; its earlier version waits in " + from->string());
        out.restored.push_back(w.e->target);
    }
    // Last, a work name of the change goes where its bytes stand at another name as well.
    std::vector<fs::path> standing;
    for (const Want& w : wants)
        standing.push_back(w.e->target);
    for (const auto& k : out.kept)
        standing.push_back(k.second);
    for (const fs::path& h : holders) {
        const auto w = parse_work_name(h.filename().string());
        if (!w || w->id != id) continue;
        const Seen s = seen_at(h);
        if (!s.look.regular || !s.bytes) continue;
        const bool elsewhere = std::any_of(standing.begin(), standing.end(), [&](const fs::path& p) {
            return plain_path(p) != plain_path(h) && seen_at(p).holds(s.bytes->size, s.bytes->print);
        });
        if (!elsewhere) continue;
        std::error_code ec;
        change_unlink(h, ec);
        if (ec && ec != std::errc::no_such_file_or_directory)
            return fail(h.string() + " could not be removed", ec);
    }
    for (const fs::path& f : touched)
        flush_folder(f);
    out.whole = true;
    return out;
}

} // namespace qx
