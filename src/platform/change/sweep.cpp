#include "platform/change/sweep.h"

#include "platform/change/fingerprint.h"
#include "platform/change/keep_visible.h"
#include "platform/change/may_go.h"
#include "platform/change/steps.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace qx {

namespace fs = std::filesystem;

namespace {

// Whether `base` is the name of a model's lock file (model_lock.h), whole or cut short.
bool lock_file_name(const std::string& base) {
    return base.starts_with(".") && (ends_with_nocase(base, ".qx1.lock") ||
                                     (shortened_extension(base) && ends_with_nocase(base, ".lock")));
}

// Whether `name` is a mineral distribution of the model or its zones (`<stem>.<n>m`, `<stem>.<n>z`):
// the only files a change moves from one name to another.
bool distribution_name(const std::string& name, const std::string& model_name) {
    if (!stem_file_name(name, model_name) || equal_nocase(name, model_name)) return false;
    const std::string extension = name.substr(name.rfind('.') + 1);
    const char kind = static_cast<char>(extension.back() | 0x20);
    return extension.size() >= 2 && (kind == 'm' || kind == 'z') &&
           std::all_of(extension.begin(), extension.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// A process of this machine that no longer runs (never this one).
bool left_here(const WorkName& w) {
    return of_this_machine(w) && w.pid != static_cast<long>(::getpid()) && !process_runs(w.pid);
}

// Whether the folder `p` holds regular files of the names a change of the model writes, and
// nothing else.
bool holds_model_files_only(const fs::path& p, const std::string& model_name) {
    const auto names = root_list(p);
    if (!names) return false;
    return std::all_of(names->begin(), names->end(), [&](const std::string& n) {
        return change_file_name(n, model_name) && file_look(p / n).regular;
    });
}

// Whether the bytes of the hidden file `p` stand at the visible file `name` of `folder`, a name that
// stays (the one rule, may_go: the user's own file at that very name): it may go, losing nothing.
bool stands_at_file(const fs::path& p, const fs::path& folder, const std::string& name) {
    return may_go(p, GoGround{{folder / name}, false});
}

// Whether every file in the aside folder `p` of the earlier form holds the bytes of the model file
// of its name.
bool folder_stands(const fs::path& p, const fs::path& folder) {
    const auto names = root_list(p);
    if (!names) return false;
    return std::all_of(names->begin(), names->end(),
                       [&](const std::string& n) { return stands_at_file(p / n, folder, n); });
}

} // namespace

bool serves_model(const std::string& base, const std::string& model_name) {
    if (change_file_name(base, model_name)) return true;
    if (const auto extension = shortened_extension(base)) {
        const std::size_t dot = model_name.rfind('.');
        const std::string name = model_name.substr(0, dot) + *extension;
        if (stem_file_name(name, model_name) && work_base_serves(base, name)) return true;
    }
    if (const auto inner = parse_work_name(base)) return serves_model(inner->base, model_name);
    return false;
}

bool runs_elsewhere(const WorkName& w) {
    return of_this_machine(w) && w.pid != static_cast<long>(::getpid()) && process_runs(w.pid);
}

void sweep_leftovers(const fs::path& model, const std::vector<FoundWork>& work,
                     const std::set<std::string>& staying, RecoveryReport& report) {
    const fs::path folder = folder_of(model);
    const std::string model_name = model.filename().string();
    const unsigned me = static_cast<unsigned>(::geteuid());
    // The ids that left an earlier version or a waiting name beside the model: a temporary of such
    // an id is a newer version of a change that was never finished, never a lone write.
    std::set<std::string> with_versions;
    for (const FoundWork& f : work)
        if (f.name.kind == WorkKind::Aside || f.name.kind == WorkKind::Moved) with_versions.insert(f.name.id);

    std::map<std::tuple<std::string, int, std::string, bool, bool>, HiddenGroup> groups;
    const auto name_it = [&](const FoundWork& f, const FileLook& look, WorkKind kind) {
        const bool own = look.owner == me;
        HiddenGroup& g = groups[{fold_case(f.name.base), static_cast<int>(kind), f.name.host, own, look.folder}];
        if (g.files.empty()) {
            g.file = served_file(f.path).filename().string();
            g.kind = kind;
            g.host = f.name.host;
            g.own = own;
            g.folder = look.folder;
            g.oldest = look.id.mtime_s;
        }
        g.oldest = std::min(g.oldest, look.id.mtime_s);
        g.files.push_back(f.path);
    };

    for (const FoundWork& f : work) {
        const WorkName& w = f.name;
        if (staying.count(w.id) || w.kind == WorkKind::Journal) continue;
        const FileLook look = file_look(f.path);
        if (look.failed || look.none()) continue;
        const bool here = of_this_machine(w), mine = look.owner == me;
        // A work name of a program of this machine that still runs is its own business.
        if (here && runs_elsewhere(w)) continue;
        switch (w.kind) {
        case WorkKind::Aside: {
            // An earlier version a change kept of a file it writes, or the aside folder of the
            // earlier form (exactly its name, holding nothing but such files). Its journal is gone,
            // which proves nothing of its change: it goes only where its bytes stand at the file
            // it served; else it may be the only copy of that version, and is named.
            const bool exact_folder = f.path.filename() == work_path(model, WorkKind::Aside, w.id).filename();
            const bool of_model =
                look.regular ? serves_model(w.base, model_name)
                             : look.folder && exact_folder && holds_model_files_only(f.path, model_name);
            if (!of_model) break;
            const bool redundant =
                here && mine &&
                (look.regular ? stands_at_file(f.path, folder, served_file(f.path).filename().string())
                              : folder_stands(f.path, folder));
            if (redundant) {
                if (look.folder)
                    root_remove_all(f.path);
                else
                    root_unlink(f.path);
                break;
            }
            name_it(f, look, WorkKind::Aside);
            break;
        }
        case WorkKind::Moved: {
            // A file on its way to another name of a change: it goes only where its bytes already
            // stand at its own name; no record of ours binds it here, so it never takes a name.
            if (!look.regular || !distribution_name(w.base, model_name)) break;
            if (here && mine && stands_at_file(f.path, folder, served_file(f.path).filename().string())) {
                root_unlink(f.path);
                break;
            }
            name_it(f, look, WorkKind::Moved);
            break;
        }
        case WorkKind::Temporary:
        case WorkKind::Staging: {
            const bool staging = w.kind == WorkKind::Staging;
            if (staging ? !look.folder : !look.regular) break;
            if (!left_here(w) || !mine) {
                // Another user's, or another machine's: never touched; beside an earlier version of
                // its id it is the newer version of a change that was never finished, and named.
                if (with_versions.count(w.id) && !parse_work_name(w.base) && serves_model(w.base, model_name))
                    name_it(f, look, WorkKind::Temporary);
                break;
            }
            bool goes = serves_model(w.base, model_name);
            // The staging folder of a new model of any name of the folder whose change never
            // began (its journal gone, or never named).
            if (staging && model_file_name(w.base)) goes = true;
            if (!staging) {
                // The folder's files of a fixed name (the error log and the files the models of
                // the folder share) are rewritten through temporaries of their own names; a model's
                // lock file goes through one of its name at its release; a journal is written under
                // a temporary of its model file's name and looked at through one of its own: of any
                // model of the folder, each tells a change that never began or a look that ended.
                const auto inner = parse_work_name(w.base);
                if (equal_nocase(w.base, "error.log") || shared_model_file(w.base) ||
                    lock_file_name(w.base) || (model_file_name(w.base) && !shortened_extension(w.base)) ||
                    (inner && inner->kind == WorkKind::Journal && model_file_name(inner->base)))
                    goes = true;
            }
            if (!goes) break;
            // Beside an earlier version of its id it is the newer version of a change that was
            // never finished: kept and named. A temporary of a work name is a copy that was never
            // renamed whole, its source standing: it goes.
            if (with_versions.count(w.id) && !parse_work_name(w.base)) {
                if (!staging && !stands_at_file(f.path, folder, served_file(f.path).filename().string())) {
                    name_it(f, look, WorkKind::Temporary);
                    break;
                }
                if (staging) {
                    name_it(f, look, WorkKind::Temporary);
                    break;
                }
            }
            if (staging)
                root_remove_all(f.path);
            else
                root_unlink(f.path);
            break;
        }
        case WorkKind::Journal:
            break;
        }
    }
    for (auto& [key, g] : groups)
        report.hidden.push_back(std::move(g));
}

} // namespace qx
