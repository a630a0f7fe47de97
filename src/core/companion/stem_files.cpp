/*
 * Sorts the files beside a model by extension, without regard to case, and settles which one file
 * of each extension counts. Find_Stem_Files groups the folder's names, builds the expected name
 * with Extension_Spelling and leaves the choice to the shared case rule. A group without a choice
 * goes to the ambiguous list, which Report_Ambiguous_Model_Files shows as one message.
 */
#include "core/companion/stem_files.h"

#include "core/state/state.h"
#include "platform/case_lookup.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/ui.h"

#include <algorithm>
#include <cerrno>
#include <map>

namespace qx::core {

namespace fs = std::filesystem;

std::string Extension_Spelling(std::string_view extension) {
    std::string ext = fold_case(extension);
    if (ext == ".trn" || ext == ".trs" || ext == ".{z}") return upper_case(ext);
    // The length test keeps a bare ".t" out, because a digit search over nothing also returns
    // npos. So ".t12" becomes ".T12", while ".t1a" stays in lower case.
    const bool numbered_backup = ext.size() > 2 && ext.starts_with(".t") &&
                                 ext.find_first_not_of("0123456789", 2) == std::string::npos;
    return numbered_backup ? upper_case(ext) : ext;
}

Stem_Files Find_Stem_Files(const fs::path& stem) {
    const fs::path folder = stem.parent_path();
    const std::string stem_name = stem.filename().string();
    // The names of each extension folded to lower case.
    std::map<std::string, std::vector<std::string>> names;
    // Listed through the folder opened beneath the held one, as its files are opened.
    const auto listed = root_list(folder.empty() ? fs::path(".") : folder);
    if (!listed)
        raise(error_number_for(std::error_code(errno, std::generic_category()), 76), folder.string());
    for (const std::string& name : *listed) {
        // The length test comes first: it makes the index of the dot valid and demands a character
        // after it, so "demo." is passed over for the stem "demo".
        if (name.size() <= stem_name.size() + 1 || name[stem_name.size()] != '.' ||
            !equal_nocase(std::string_view(name).substr(0, stem_name.size()), stem_name))
            continue;
        const std::string ext = name.substr(stem_name.size());
        if (ext.find('.', 1) != std::string::npos) continue; // another stem: "demo.x" of "demo.x.per"
        if (!counts_as_file(folder / name)) continue;
        // The key is folded but the value keeps its spelling on disk: "demo.PER" and "Demo.per"
        // share the group ".per".
        names[fold_case(ext)].push_back(name);
    }
    Stem_Files out;
    for (auto& [ext, group] : names) {
        // Sorted before the pick, since the index that comes back refers to this order.
        std::sort(group.begin(), group.end());
        if (const auto i = pick_case_match(stem_name + Extension_Spelling(ext), group)) {
            out.files.push_back(folder / group[*i]);
            continue;
        }
        std::vector<fs::path> files;
        for (const std::string& n : group)
            files.push_back(folder / n);
        out.ambiguous.push_back(std::move(files));
    }
    // The map runs by folded extension, but paths compare by exact case, so name order needs this
    // second sort.
    std::sort(out.files.begin(), out.files.end());
    return out;
}

std::string Ambiguous_Files_Text(const std::string& model_name,
                                 const std::vector<std::vector<fs::path>>& ambiguous) {
    std::string text = "These files differ only in case and none of them is named like the model " +
                       model_name + ", so the model reads none of them:";
    for (const auto& group : ambiguous) {
        text += "\r\n";
        for (std::size_t i = 0; i < group.size(); ++i)
            text += (i ? ", " : "") + group[i].filename().string();
    }
    return text;
}

void Report_Ambiguous_Model_Files() {
    const Stem_Files found = Find_Stem_Files(Model_Stem());
    if (found.ambiguous.empty()) return;
    ui().message_box(Ambiguous_Files_Text(state().Model_Name, found.ambiguous), MsgButtons::OK,
                     MsgIcon::Exclamation, "Open Model");
}

} // namespace qx::core
