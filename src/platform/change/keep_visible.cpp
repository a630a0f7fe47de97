#include "platform/change/keep_visible.h"

#include "platform/change/disk.h"
#include "platform/change/fingerprint.h"
#include "platform/change/may_go.h"
#include "platform/change/put_back.h"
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
        // Cut short where the name would pass what a file name may hold.
        const std::string name =
            name_cut_short(file.filename().string() + ending + (n == 1 ? "" : std::to_string(n)));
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

std::vector<WayOutStep> visible_plan(ChangeAnalysis& a, const std::vector<fs::path>& hidden) {
    std::vector<WayOutStep> steps;
    std::vector<fs::path> taken;
    for (const fs::path& h : hidden) {
        int slot = -1;
        for (std::size_t s = 0; s < a.names.size(); ++s)
            if (plain_path(a.names[s].path) == plain_path(h)) slot = static_cast<int>(s);
        // A new model's file in its staging folder is a newer version of the file it was to become.
        const bool staged = slot >= 0 && a.names[static_cast<std::size_t>(slot)].role == ChangeSlot::Role::Staged &&
                            a.names[static_cast<std::size_t>(slot)].entry >= 0;
        auto w = parse_work_name(h.filename().string());
        if (staged) w = WorkName{h.filename().string(), WorkKind::Temporary};
        if (!w) continue;
        if (slot < 0) {
            ChangeSlot x;
            x.path = h;
            x.role = ChangeSlot::Role::Stray;
            x.look = file_look(h);
            x.holds = x.look.none() ? ChangeSlot::Holds::Absent : ChangeSlot::Holds::Other;
            a.names.push_back(x);
            slot = static_cast<int>(a.names.size()) - 1;
        }
        const ChangeSlot& x = a.names[static_cast<std::size_t>(slot)];
        if (x.look.failed) raise_look(h);
        if (!x.look.regular) continue; // gone meanwhile, or no file of ours
        const fs::path served = served_by(a, x);
        // Its bytes stand at the very file it serves, a name that stays, or at the name of its own
        // that the same act gave the file they came from ("<file>.kept"): it goes, losing nothing.
        bool stands = stands_at(h, served);
        for (std::size_t t = 0; t < a.names.size() && !stands; ++t)
            if (a.names[t].role == ChangeSlot::Role::Free && a.names[t].holds != ChangeSlot::Holds::Absent)
                stands = stands_at(h, a.names[t].path);
        if (stands) {
            steps.push_back({WayOutStep::Kind::Remove, h, {}, slot, -1});
            continue;
        }
        ChangeSlot v;
        v.path = free_visible_name(served, visible_ending(w->kind), taken);
        v.role = ChangeSlot::Role::Free;
        v.entry = x.entry;
        taken.push_back(v.path);
        a.names.push_back(v);
        steps.push_back({WayOutStep::Kind::Move, h, v.path, slot, static_cast<int>(a.names.size()) - 1});
    }
    return steps;
}

MadeVisible visible_made(const ChangeAnalysis& a, const std::vector<WayOutStep>& steps, const StepsTaken& t) {
    MadeVisible out;
    for (std::size_t i = 0; i < t.taken && i < steps.size(); ++i) {
        const WayOutStep& st = steps[i];
        if (st.kind == WayOutStep::Kind::Move && st.to_slot >= 0 &&
            a.names[static_cast<std::size_t>(st.to_slot)].role == ChangeSlot::Role::Free)
            out.named.emplace_back(st.from, st.to);
        else if (st.kind == WayOutStep::Kind::Remove)
            out.removed.push_back(st.from);
    }
    out.failure = t.failure;
    return out;
}

MadeVisible make_visible(const std::vector<fs::path>& hidden) {
    if (hidden.empty()) return {};
    // A plan of their own, carried out as every plan is: a file goes only where may_go lets it.
    ChangeAnalysis a;
    a.ours = false;
    a.journal_path = hidden.front();
    MadeVisible out;
    try {
        const std::vector<WayOutStep> steps = visible_plan(a, hidden);
        return visible_made(a, steps, carry_out(a, steps, StepProof::None));
    } catch (const Refusal&) {
        throw;
    } catch (const RuntimeError& e) {
        out.failure = e.text();
    }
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
