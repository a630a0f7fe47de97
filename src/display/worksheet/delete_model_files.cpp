#include "display/worksheet/delete_model_files.h"

#include "core/state/state.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx::display {

using namespace qx::core;

namespace fs = std::filesystem;

namespace {

constexpr const char* kStemExtensions[] = {
    ".mdl", ".kd5", ".ini", ".grd", ".l",   ".lmk", ".xfd", ".sth", ".wet", ".pcg", ".sip", ".sor",
    ".ppl", ".pol", ".rcd", ".TRN", ".tra", ".prs", ".adv", ".che", ".dps", ".flo", ".spe",
};

constexpr int kLastDataset = 1500;

// The regular files of one folder by their names folded to lower case, read once, so that some
// 1500 names are looked up without listing the folder for each.
class Folder_Files {
public:
    explicit Folder_Files(const fs::path& folder) {
        // Listed, and each name looked at, beneath the held folder as the files are removed.
        const auto names = root_list(folder.empty() ? fs::path(".") : folder);
        if (!names) return;
        for (const std::string& name : *names)
            if (counts_as_file(folder / name)) files_[fold_case(name)].push_back(folder / name);
    }

    // The file a reader of this model opens under `name`, by the one case rule: the exact spelling,
    // else the one whose stem is spelled as the model's, else the only match. Several and none of
    // them preferred belong to other models: none is this model's. A file is given once.
    std::optional<fs::path> take(const std::string& name) {
        const auto it = files_.find(fold_case(name));
        if (it == files_.end()) return std::nullopt;
        std::vector<fs::path>& paths = it->second;
        std::vector<std::string> names;
        for (const fs::path& p : paths)
            names.push_back(p.filename().string());
        const auto hit = pick_case_match(name, names);
        if (!hit) return std::nullopt;
        fs::path found = paths[*hit];
        paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(*hit));
        return found;
    }

private:
    std::unordered_map<std::string, std::vector<fs::path>> files_;
};

} // namespace

std::vector<fs::path> Model_Files() {
    const State& s = state();
    const fs::path stem(Model_Stem());
    const fs::path folder = stem.parent_path();
    const std::string stem_name = stem.filename().string();
    std::map<fs::path, Folder_Files> folders;
    std::vector<fs::path> found;
    const auto take = [&](const fs::path& file) {
        // A name that is the stem itself (an empty extension) is no file of the model.
        if (file.parent_path() == folder && equal_nocase(file.filename().string(), stem_name)) return;
        auto it = folders.find(file.parent_path());
        if (it == folders.end())
            it = folders.emplace(file.parent_path(), Folder_Files(file.parent_path())).first;
        if (auto f = it->second.take(file.filename().string())) found.push_back(std::move(*f));
    };

    if (!s.Model_File.empty()) take(fs::path(s.Model_File));
    for (const char* extension : kStemExtensions)
        take(fs::path(stem.string() + extension));
    for (int n = 1; n <= kLastDataset; ++n)
        take(fs::path(stem.string() + s.Array_Extension(n)));
    return found;
}

void Delete_Model_Files() {
    for (const fs::path& file : Model_Files()) {
        if (qx::root_unlink(file) != 0 && errno != ENOENT)
            qx::raise(error_number_for(std::error_code(errno, std::generic_category()), 75));
    }
}

} // namespace qx::display
