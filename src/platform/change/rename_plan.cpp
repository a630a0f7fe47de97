#include "platform/change/rename_plan.h"

#include "platform/change/fingerprint.h"
#include "platform/files.h"
#include "platform/folder_walk.h"
#include "platform/text_units.h"

#include <algorithm>
#include <map>
#include <set>

namespace qx {

namespace fs = std::filesystem;

namespace {

using folder_walk::plain_path;

// What a name holds: nothing, a version, or something no other name may stand for (a file that
// cannot be read, or that is no regular file).
struct Held {
    enum class Kind { Absent, Version, Own } kind = Kind::Absent;
    FileVersion version;
    fs::path own; // the name whose own content it is
    bool operator==(const Held& o) const {
        if (kind != o.kind) return false;
        if (kind == Kind::Version) return version == o.version;
        if (kind == Kind::Own) return own == o.own;
        return true;
    }
};

Held wanted(const VersionedFile& f, bool before) {
    const std::optional<FileVersion>& v = before ? f.before : f.after;
    Held h;
    if (v) {
        h.kind = Held::Kind::Version;
        h.version = *v;
    }
    return h;
}

Held held_at(const fs::path& p) {
    Held h;
    const FileLook look = file_look(p);
    if (look.none()) return h;
    h.kind = Held::Kind::Own;
    h.own = plain_path(p);
    if (look.failed || !look.regular) return h;
    if (const auto bytes = fingerprint_file(p)) {
        h.kind = Held::Kind::Version;
        h.version = {bytes->size, bytes->print};
    }
    return h;
}

bool listed_in(const std::vector<fs::path>& names, const fs::path& p) {
    return std::any_of(names.begin(), names.end(), [&](const fs::path& n) {
        return equal_nocase(plain_path(n).string(), plain_path(p).string());
    });
}

} // namespace

bool plan_gives(const std::vector<std::pair<fs::path, fs::path>>& plan,
                const std::vector<VersionedFile>& files, bool before,
                const std::vector<std::pair<fs::path, std::optional<FileVersion>>>& holds) {
    std::map<fs::path, Held> at;
    for (const auto& [name, version] : holds) {
        Held h;
        if (version) {
            h.kind = Held::Kind::Version;
            h.version = *version;
        }
        at[plain_path(name)] = h;
    }
    // A name the plan touches that is not listed holds a content of its own.
    const auto content = [&](const fs::path& p) -> Held& {
        const fs::path key = plain_path(p);
        if (const auto it = at.find(key); it != at.end()) return it->second;
        Held own;
        own.kind = Held::Kind::Own;
        own.own = key;
        return at[key] = own;
    };
    for (const auto& [from, to] : plan) {
        content(from);
        content(to);
    }
    const auto present = [&] {
        std::vector<Held> all;
        for (const auto& [name, h] : at)
            if (h.kind != Held::Kind::Absent && std::find(all.begin(), all.end(), h) == all.end())
                all.push_back(h);
        return all;
    };
    const std::vector<Held> at_first = present();
    for (const auto& [from, to] : plan) {
        Held moving = content(from);
        if (moving.kind == Held::Kind::Absent) return false; // nothing there to rename
        if (plain_path(from) == plain_path(to)) return false;
        content(to) = moving;
        content(from) = Held{};
    }
    // Every version that stood somewhere still does, and each file holds what it wants.
    const std::vector<Held> at_last = present();
    for (const Held& h : at_first)
        if (std::find(at_last.begin(), at_last.end(), h) == at_last.end()) return false;
    for (const VersionedFile& f : files)
        if (!(content(f.file) == wanted(f, before))) return false;
    return true;
}

RenamePlan plan_renames(const std::vector<VersionedFile>& given, bool before,
                        const std::vector<fs::path>& sources, const std::vector<fs::path>& records) {
    RenamePlan plan;
    std::vector<VersionedFile> files;
    for (const VersionedFile& f : given) {
        if (listed_in(records, f.file)) continue; // the program's own records are never renamed
        if (!f.known) plan.unknown = true;
        files.push_back(f);
    }
    if (plan.unknown || files.empty()) return plan;
    // What each name holds now: the files, and the names of their own versions were given.
    std::map<fs::path, Held> at;
    std::vector<std::pair<fs::path, std::optional<FileVersion>>> holds;
    std::vector<fs::path> order; // the source names, in the order given
    const auto look = [&](const fs::path& p) {
        const fs::path key = plain_path(p);
        if (at.count(key)) return;
        const Held h = held_at(p);
        at[key] = h;
        if (h.kind != Held::Kind::Own)
            holds.emplace_back(key, h.kind == Held::Kind::Version ? std::optional(h.version) : std::nullopt);
    };
    for (const VersionedFile& f : files)
        look(f.file);
    for (const fs::path& s : sources) {
        if (listed_in(records, s)) continue;
        if (std::any_of(files.begin(), files.end(),
                        [&](const VersionedFile& f) { return plain_path(f.file) == plain_path(s); }))
            continue;
        look(s);
        order.push_back(plain_path(s));
    }
    // A free name of its own beside `file`, ending `ending`: none that stands now or that the plan
    // takes already.
    std::set<fs::path> taken;
    const auto free_beside = [&](const fs::path& file, const std::string& ending) -> std::optional<fs::path> {
        for (int n = 1; n <= 1000; ++n) {
            fs::path p = plain_path(file);
            p += n == 1 ? ending : ending + std::to_string(n);
            if (taken.count(p) || at.count(p) || !file_look(p).none()) continue;
            taken.insert(p);
            at[p] = Held{};
            holds.emplace_back(p, std::nullopt);
            return p;
        }
        return std::nullopt;
    };
    // Each file holding another version than the one wanted moves to a name of its own first.
    for (const VersionedFile& f : files) {
        Held& now = at[plain_path(f.file)];
        if (now == wanted(f, before) || now.kind == Held::Kind::Absent) continue;
        const Held other_state = wanted(f, !before);
        const std::string ending = now == other_state ? (before ? ".newer" : ".earlier") : ".kept";
        const auto free = free_beside(f.file, ending);
        if (!free) {
            plan.nowhere.push_back(f.file);
            continue;
        }
        plan.renames.emplace_back(plain_path(f.file), *free);
        at[*free] = now;
        order.push_back(*free);
        now = Held{};
    }
    // Then each wanted version takes its file's name from a name that holds it.
    for (const VersionedFile& f : files) {
        const Held want = wanted(f, before);
        Held& now = at[plain_path(f.file)];
        if (now == want) continue;
        const auto source = std::find_if(order.begin(), order.end(), [&](const fs::path& s) {
            const auto it = at.find(s);
            return it != at.end() && it->second == want;
        });
        if (source == order.end()) {
            plan.nowhere.push_back(f.file);
            continue;
        }
        plan.renames.emplace_back(*source, plain_path(f.file));
        now = want;
        at[*source] = Held{};
    }
    if (!plan.nowhere.empty() || !plan_gives(plan.renames, files, before, holds)) {
        if (plan.nowhere.empty()) plan.unknown = true;
        plan.renames.clear();
    }
    return plan;
}

} // namespace qx
