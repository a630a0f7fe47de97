#pragma once
// The changes the tests of the change engine make, stop and break: a model whose files are
// replaced (one built beforehand as a file of its own, one new), and the same with files that
// trade names, take another's name or go; and the disks they meet.

#include "common/test_support.h"
#include "platform/change/recovery.h"
#include "platform/change/replace_together.h"
#include "platform/change/steps.h"
#include "platform/files.h"
#include "platform/work_names.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qx::test {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// A model whose ".l", ".xy" and model file change together with its ".per", whose new version
// is built beforehand as a file of its own, and whose ".pol" is new.
inline const Tree kOld = {{"m.qx1", "model old"},
                          {"m.l", "l old"},
                          {"m.xy", "xy old"},
                          {"m.per", "per old"},
                          {"other.txt", "other"}};
inline const Tree kNew = {{"m.qx1", "model new"}, {"m.l", "l new"},     {"m.pol", "pol new"},
                          {"m.xy", "xy new"},     {"m.per", "per new"}, {"other.txt", "other"}};

inline void make_old(const fs::path& dir) {
    for (const auto& [name, bytes] : kOld)
        write_bytes(dir / name, bytes);
}

inline void replace_model(const fs::path& dir) {
    const std::string id = new_work_id();
    const fs::path per = create_built_file(dir / "m.per", id);
    write_bytes(per, "per new");
    replace_files_together({{dir / "m.l", "l new"},
                            {dir / "m.pol", "pol new"},
                            {dir / "m.xy", "xy new"},
                            {dir / "m.qx1", "model new"}},
                           {{dir / "m.per", per}}, dir / "m.qx1", id);
}

// The same change with files that trade names (".1m" and ".2m"), one that takes the name of
// another whose old version goes (".3m" as ".4m") and one that goes (".6m"), all as they stand.
inline Tree with_datasets(Tree t, std::initializer_list<std::pair<const std::string, std::string>> datasets) {
    t.insert(datasets);
    return t;
}
inline const Tree kOldMoving = with_datasets(
    kOld, {{"m.1m", "first"}, {"m.2m", "second"}, {"m.3m", "third"}, {"m.4m", "stale"}, {"m.6m", "gone"}});
inline const Tree kNewMoving =
    with_datasets(kNew, {{"m.1m", "second"}, {"m.2m", "first"}, {"m.4m", "third"}});

inline void replace_moving_as(const fs::path& dir, const std::string& id) {
    const fs::path per = create_built_file(dir / "m.per", id);
    write_bytes(per, "per new");
    replace_files_together(
        {{dir / "m.l", "l new"},
         {dir / "m.pol", "pol new"},
         {dir / "m.xy", "xy new"},
         {dir / "m.qx1", "model new"}},
        {{dir / "m.per", per}}, dir / "m.qx1", id,
        {{dir / "m.1m", dir / "m.2m"}, {dir / "m.2m", dir / "m.1m"}, {dir / "m.3m", dir / "m.4m"}},
        {dir / "m.6m", dir / "m.7m"});
}

inline void replace_moving(const fs::path& dir) {
    replace_moving_as(dir, new_work_id());
}

// The changes the tests below stop and break: the old files, the new ones, the change, and the
// old files that get a second name (an aside, or the name a moved file waits under) in the order
// of their steps, which follow the journal's.
struct Change {
    const char* name;
    const Tree& old_files;
    const Tree& new_files;
    void (*run)(const fs::path& dir);
    std::vector<const char*> kept;
};
inline const Change kChanges[] = {
    {"replace", kOld, kNew, replace_model, {"m.l", "m.xy", "m.qx1", "m.per"}},
    {"moves",
     kOldMoving,
     kNewMoving,
     replace_moving,
     {"m.l", "m.xy", "m.qx1", "m.per", "m.2m", "m.1m", "m.4m", "m.3m"}},
};

inline void make(const fs::path& dir, const Change& c) {
    for (const auto& [name, bytes] : c.old_files)
        write_bytes(dir / name, bytes);
}

// The file systems the changes meet: hard links taken or not, and renameat2's RENAME_NOREPLACE
// taken or not (a name taken for free is then taken by a link, or, where neither is, looked at just
// before the rename).
struct Disk {
    const char* name;
    bool links, noreplace;
};
inline const Disk kDisks[] = {
    {"links and RENAME_NOREPLACE", true, true},
    {"links only", true, false},
    {"RENAME_NOREPLACE only", false, true},
    {"neither", false, false},
};

// While it lives, RENAME_NOREPLACE answers EINVAL unless `disk` takes it.
struct OnDisk {
    explicit OnDisk(const Disk& disk) { Rename_Noreplace_Refused = !disk.noreplace; }
    ~OnDisk() { Rename_Noreplace_Refused = false; }
    OnDisk(const OnDisk&) = delete;
    OnDisk& operator=(const OnDisk&) = delete;
};

// The writers that replace a whole file, each writing `bytes` to `p`.
struct Writer {
    const char* name;
    void (*write)(const fs::path& p, const std::string& bytes);
};
inline const Writer kWriters[] = {
    {"atomic_write", [](const fs::path& p, const std::string& bytes) { atomic_write(p, bytes); }},
    {"ReplacingFile",
     [](const fs::path& p, const std::string& bytes) {
         ReplacingFile f(p);
         f.write(bytes);
         f.commit();
     }},
    {"replace_files_together",
     [](const fs::path& p, const std::string& bytes) {
         replace_files_together({{p, bytes}}, p.parent_path() / (p.stem().string() + ".qx1"));
     }},
};

// The files a report says were put back, in its order.
inline std::vector<fs::path> restored(const RecoveryReport& r) {
    std::vector<fs::path> out;
    for (const SettledChange& s : r.settled)
        out.insert(out.end(), s.restored.begin(), s.restored.end());
    return out;
}

// The settings folder (and so the record key) of this process set to `folder` while it lives.
struct SettingsAt {
    std::optional<std::string> saved;
    explicit SettingsAt(const fs::path& folder) {
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) saved = v;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~SettingsAt() {
        if (saved)
            ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    SettingsAt(const SettingsAt&) = delete;
    SettingsAt& operator=(const SettingsAt&) = delete;
};

// An id of a change of a process of this machine that no longer runs.
inline std::string dead_change_id(int n = 1) {
    return work_host() + "." + std::to_string(dead_pid()) + "." + std::to_string(n);
}

} // namespace qx::test
