#include "platform/change/keep_visible.h"

#include "platform/change/disk.h"
#include "platform/change/fingerprint.h"
#include "platform/change/steps.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"

#include <unistd.h>

#include <algorithm>
#include <set>

namespace qx {

namespace fs = std::filesystem;

namespace {

// How many numbered names are tried before a folder is taken as full of them.
constexpr int kNamesTried = 1000;

[[noreturn]] void raise_look(const fs::path& p) {
    raise(75, std::string(error_text(75)) + ": " + p.string());
}

} // namespace

std::string visible_ending(WorkKind kind) {
    switch (kind) {
    case WorkKind::Aside:
        return ".earlier";
    case WorkKind::Moved:
        return ".moved";
    case WorkKind::Temporary:
    case WorkKind::Staging:
    case WorkKind::Journal:
        break;
    }
    return ".newer";
}

fs::path free_visible_name(const fs::path& file, const std::string& ending,
                           const std::vector<fs::path>& taken) {
    const fs::path folder = folder_of(file);
    const auto listed = root_list(folder);
    if (!listed) raise_look(folder);
    for (int n = 1; n <= kNamesTried; ++n) {
        const std::string name = file.filename().string() + ending + (n == 1 ? "" : std::to_string(n));
        const auto same = [&](const std::string& other) { return equal_nocase(other, name); };
        if (std::any_of(listed->begin(), listed->end(), same)) continue;
        if (std::any_of(taken.begin(), taken.end(),
                        [&](const fs::path& t) { return same(t.filename().string()); }))
            continue;
        const FileLook look = file_look(folder / name);
        if (look.failed) raise_look(folder / name);
        if (look.none()) return folder / name;
    }
    raise(75, std::string(error_text(75)) + ": " + (folder / (file.filename().string() + ending)).string());
}

MadeVisible make_visible(const std::vector<fs::path>& hidden) {
    MadeVisible out;
    std::set<fs::path> folders;
    std::vector<fs::path> taken;
    const auto step_failed = [&](const std::string& what, int error) {
        out.failure =
            what + ": " + error_text(error_number_for(std::error_code(error, std::generic_category()), 75));
    };
    for (const fs::path& h : hidden) {
        const auto w = parse_work_name(h.filename().string());
        if (!w) continue;
        const fs::path served = find_nocase(h.parent_path() / w->base).value_or(h.parent_path() / w->base);
        try {
            const FileLook look = file_look(h);
            if (look.failed) {
                step_failed("Could not look at " + h.string(), EIO);
                break;
            }
            if (!look.regular) continue; // gone meanwhile, or no file of ours
            // Its bytes stand at the file it serves, a name that stays: it goes, losing nothing.
            if (same_bytes(h, served)) {
                std::error_code ec;
                change_unlink(h, ec);
                if (ec && ec != std::errc::no_such_file_or_directory) {
                    step_failed("Could not remove " + h.string(), ec.value());
                    break;
                }
                out.removed.push_back(h);
                folders.insert(h.parent_path());
                continue;
            }
            const fs::path visible = free_visible_name(served, visible_ending(w->kind), taken);
            taken.push_back(visible);
            std::error_code ec;
            change_rename_new(h, visible, ec);
            if (ec) {
                step_failed("Could not move " + h.string() + " to " + visible.string(), ec.value());
                break;
            }
            out.named.emplace_back(h, visible);
            folders.insert(h.parent_path());
        } catch (const Refusal&) {
            throw;
        } catch (const RuntimeError& e) {
            out.failure = e.text();
            break;
        }
    }
    for (const fs::path& f : folders)
        flush_folder(f);
    return out;
}

std::vector<fs::path> hidden_files_of(const fs::path& model, const std::string& id, bool shared) {
    std::vector<fs::path> out;
    const fs::path folder = folder_of(model);
    const std::string model_name = model.filename().string();
    const auto names = root_list(folder);
    if (!names) raise_look(folder);
    for (const std::string& n : *names) {
        const auto w = parse_work_name(n);
        if (!w || w->id != id) continue;
        if (w->kind != WorkKind::Aside && w->kind != WorkKind::Temporary && w->kind != WorkKind::Moved)
            continue;
        // A temporary of a work name is a copy of one that was never renamed whole: its source
        // stands.
        if (parse_work_name(w->base)) continue;
        const bool own_stem = stem_file_name(w->base, model_name);
        if (!own_stem && !(shared && shared_model_file(w->base))) continue;
        const FileLook look = file_look(folder / n);
        if (look.failed) raise_look(folder / n);
        if (!look.regular || look.owner != static_cast<unsigned>(::geteuid())) continue;
        out.push_back(folder / n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace qx
