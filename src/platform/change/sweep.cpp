#include "platform/change/sweep.h"

#include "platform/change/fingerprint.h"
#include "platform/change/steps.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/text_units.h"

#include <unistd.h>

#include <algorithm>
#include <map>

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
    return w.host == work_host() && w.pid != static_cast<long>(::getpid()) && !process_runs(w.pid);
}

// The same for a name that only a change makes while its journal stays (an aside, a name a moved
// file waits under): this process's own are left of a change that ended, as its changes run one
// at a time and never while it sweeps.
bool left_by_ended_change(const WorkName& w) {
    return w.host == work_host() && (w.pid == static_cast<long>(::getpid()) || !process_runs(w.pid));
}

bool same_bytes(const fs::path& a, const fs::path& b) {
    const auto pa = fingerprint_file(a), pb = fingerprint_file(b);
    return pa && pb && pa->size == pb->size && pa->print == pb->print;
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
    return w.host == work_host() && w.pid != static_cast<long>(::getpid()) && process_runs(w.pid);
}

void sweep_leftovers(const fs::path& model, const std::vector<FoundWork>& work,
                     const std::set<std::string>& staying, RecoveryReport& report) {
    const fs::path folder = folder_of(model);
    const std::string model_name = model.filename().string();
    std::map<std::string, std::vector<fs::path>> elsewhere;
    std::vector<fs::path> model_files;
    if (const auto names = root_list(folder))
        for (const std::string& n : *names)
            if (stem_file_name(n, model_name)) model_files.push_back(folder / n);

    for (const FoundWork& f : work) {
        const WorkName& w = f.name;
        if (staying.count(w.id) || w.kind == WorkKind::Journal) continue;
        const FileLook look = file_look(f.path);
        if (look.failed || look.none()) continue;
        switch (w.kind) {
        case WorkKind::Aside: {
            // An earlier version a change kept of a file it writes, or the aside folder of the
            // earlier form (exactly its name, holding nothing but such files).
            const bool exact_folder = f.path.filename() == work_path(model, WorkKind::Aside, w.id).filename();
            const bool of_model =
                look.regular ? serves_model(w.base, model_name)
                             : look.folder && exact_folder && holds_model_files_only(f.path, model_name);
            if (!of_model) break;
            if (w.host != work_host()) {
                elsewhere[w.host].push_back(f.path);
                break;
            }
            if (!left_by_ended_change(w)) break;
            if (look.folder)
                root_remove_all(f.path);
            else
                root_unlink(f.path);
            break;
        }
        case WorkKind::Moved: {
            if (!look.regular || !distribution_name(w.base, model_name)) break;
            if (w.host != work_host()) {
                elsewhere[w.host].push_back(f.path);
                break;
            }
            if (!left_by_ended_change(w)) break;
            // It goes where a file of the model holds the very same bytes: never the last copy.
            const bool held = std::any_of(model_files.begin(), model_files.end(), [&](const fs::path& m) {
                const FileLook ml = file_look(m);
                return ml.regular && ml.id.size == look.id.size && same_bytes(f.path, m);
            });
            if (held) {
                root_unlink(f.path);
                break;
            }
            // Every moved file took the name it waited for before its journal went: where that
            // name is empty, it lost the file (a copy of the folder kept it under its waiting name
            // alone), and the file goes there again: only the user's own.
            const fs::path waited_for = folder / w.base;
            if (look.owner == ::geteuid() && file_look(waited_for).none()) {
                std::error_code ec;
                change_rename_new(f.path, waited_for, ec);
                if (!ec) {
                    flush_folder(folder);
                    report.waited.emplace_back(f.path, waited_for);
                    break;
                }
            }
            report.waiting.push_back(f.path);
            break;
        }
        case WorkKind::Temporary:
        case WorkKind::Staging: {
            if (!left_here(w)) break;
            const bool staging = w.kind == WorkKind::Staging;
            if (staging ? !look.folder : !look.regular) break;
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
    for (auto& [host, files] : elsewhere)
        report.elsewhere.push_back({host, std::move(files)});
}

} // namespace qx
