#include "platform/replace_recovery.h"

#include "platform/replace_journal.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include <unistd.h>

#include <set>
#include <string>
#include <system_error>

namespace qx {

namespace fs = std::filesystem;

namespace {

struct Found {
    fs::path path;
    WorkName name;
};

// Whether `base` names the model file or a file of its stem ("<stem>.<extension without a dot>").
bool own_name(const std::string& base, const std::string& model_name) {
    if (equal_nocase(base, model_name)) return true;
    const std::size_t dot = model_name.rfind('.');
    const std::string stem = dot == std::string::npos ? model_name : model_name.substr(0, dot);
    if (base.size() <= stem.size() + 1 || base[stem.size()] != '.') return false;
    if (!equal_nocase(std::string_view(base).substr(0, stem.size()), stem)) return false;
    return base.find('.', stem.size() + 1) == std::string::npos;
}

// A process of this machine that still runs, other than this one.
bool runs_elsewhere(const WorkName& w) {
    return w.host == work_host() && w.pid != static_cast<long>(::getpid()) && process_runs(w.pid);
}

void remove_if(const fs::path& p, fs::file_type kind) {
    std::error_code ec;
    if (fs::symlink_status(p, ec).type() != kind) return;
    if (kind == fs::file_type::directory)
        fs::remove_all(p, ec);
    else
        fs::remove(p, ec);
}

// Undoes the change of one journal; true when its journal could go.
bool undo(const Found& journal, const std::string& model_name, RecoveryReport& report) {
    const JournalContents c = read_journal(journal.path);
    if (c.complete && !equal_nocase(c.model, model_name)) return false;
    bool all = true;
    for (auto it = c.entries.rbegin(); c.complete && it != c.entries.rend(); ++it) {
        bool changed = false;
        if (!put_back(*it, changed)) {
            all = false;
            report.not_restored.push_back(it->target);
        } else if (changed) {
            report.restored.push_back(it->target);
        }
    }
    // The call's own work: temporary files beside its targets, its staging folder, and its aside
    // folder once it is empty.
    for (const JournalEntry& e : c.entries)
        remove_if(work_path(e.target, WorkKind::Temporary, journal.name.id), fs::file_type::regular);
    const fs::path folder = journal.path.parent_path();
    remove_if(work_path(folder / journal.name.base, WorkKind::Staging, journal.name.id),
              fs::file_type::directory);
    if (!all) return false;
    std::error_code ec;
    fs::remove(work_path(folder / journal.name.base, WorkKind::Aside, journal.name.id), ec);
    fs::remove(journal.path, ec);
    return !ec;
}

} // namespace

RecoveryReport recover_model_files(const fs::path& model) {
    RecoveryReport report;
    const fs::path folder = model.parent_path().empty() ? fs::path(".") : model.parent_path();
    const std::string model_name = model.filename().string();

    std::vector<Found> work;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (auto w = parse_work_name(it->path().filename().string())) work.push_back({it->path(), *w});

    // Changes that a crash stopped are undone; the ids of those still under way or not undone stay.
    std::set<std::string> journals;
    for (const Found& f : work) {
        if (f.name.kind != WorkKind::Journal) continue;
        if (!equal_nocase(f.name.base, model_name) || runs_elsewhere(f.name) || !undo(f, model_name, report))
            journals.insert(f.name.id);
    }

    // Aside copies of changes whose journal is gone: every one of a call that kept one of the
    // model's own files aside.
    std::set<std::string> done;
    for (const Found& f : work)
        if (f.name.kind == WorkKind::Aside && !journals.count(f.name.id) && own_name(f.name.base, model_name))
            done.insert(f.name.id);
    for (const Found& f : work) {
        if (f.name.kind != WorkKind::Aside || !done.count(f.name.id)) continue;
        remove_if(f.path, fs::file_type::regular);
        remove_if(f.path, fs::file_type::directory);
    }

    // What a process of this machine that no longer runs left of the model's own files.
    for (const Found& f : work) {
        const WorkName& w = f.name;
        if (w.host != work_host() || w.pid == static_cast<long>(::getpid()) || process_runs(w.pid)) continue;
        if (!own_name(w.base, model_name)) continue;
        if (w.kind == WorkKind::Temporary) remove_if(f.path, fs::file_type::regular);
        if (w.kind == WorkKind::Staging) remove_if(f.path, fs::file_type::directory);
    }
    return report;
}

} // namespace qx
