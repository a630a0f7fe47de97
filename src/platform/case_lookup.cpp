#include "platform/case_lookup.h"

#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace qx {

// A name that cannot be looked at beneath the held folder (its way leads out, or the folder is no
// longer the model's) counts as there, never as no file: the open that follows refuses it, naming
// it, within the caller's own handling of a failed open.
bool counts_as_file(const fs::path& p) {
    struct stat st {};
    try {
        if (root_stat(p, st) == 0) return S_ISREG(st.st_mode);
    } catch (const Refusal&) {
        return true;
    }
    return errno == EXDEV;
}

std::optional<std::size_t> pick_case_match(std::string_view wanted, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return i;
    const std::string_view stem = wanted.substr(0, std::min(wanted.find('.'), wanted.size()));
    std::optional<std::size_t> preferred;
    int preferred_count = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (std::string_view(names[i]).substr(0, stem.size()) == stem) {
            preferred = i;
            ++preferred_count;
        }
    if (preferred_count == 1) return preferred;
    if (names.size() == 1) return 0;
    return std::nullopt;
}

std::vector<fs::path> case_variants(const fs::path& p) {
    std::vector<fs::path> hits;
    const std::string want = p.filename().string();
    if (want.empty()) return hits;
    const fs::path dir = p.parent_path();
    // Listed through the folder beneath the held one, as its files are opened.
    const auto names = root_list(dir.empty() ? fs::path(".") : dir);
    if (!names) return hits;
    for (const std::string& name : *names)
        if (equal_nocase(name, want) && counts_as_file(dir / name)) hits.push_back(dir / name);
    std::sort(hits.begin(), hits.end());
    return hits;
}

bool listed_missing(const fs::path& p) {
    const std::string want = p.filename().string();
    if (want.empty()) return false;
    const fs::path dir = p.parent_path();
    const auto* kept = kept_root_names(dir.empty() ? fs::path(".") : dir);
    return kept && std::none_of(kept->begin(), kept->end(),
                                [&](const std::string& n) { return equal_nocase(n, want); });
}

std::optional<fs::path> find_nocase(const fs::path& p) {
    if (p.empty()) return std::nullopt;
    // A command looking up every dataset number makes no look for each missing one.
    if (listed_missing(p)) return std::nullopt;
    if (counts_as_file(p)) return p;
    const std::vector<fs::path> hits = case_variants(p);
    std::vector<std::string> names;
    names.reserve(hits.size());
    for (const fs::path& h : hits)
        names.push_back(h.filename().string());
    if (const auto i = pick_case_match(p.filename().string(), names)) return hits[*i];
    return std::nullopt;
}

fs::path resolve_nocase(const fs::path& p) {
    if (auto f = find_nocase(p)) return *f;
    return p;
}

} // namespace qx
