/*
 * Decides by name and place whether a change of a model may write a given file. The tests build on
 * each other: change_file_name compares bare names, change_name_target also requires the model's
 * own folder, and change_target further takes a file inside that folder which one of those names
 * links to. Only this last step lists the folder and reads links, and it runs after the plain test
 * has failed. The one thing kept between calls is the fixed list of shared names.
 */
#include "platform/change_names.h"

#include "platform/folder_walk.h"

#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/text_units.h"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>

namespace qx {

namespace fs = std::filesystem;

namespace {

// Cuts at the last dot, so "a.b.qx1" has the stem "a.b"; a name without a dot is its own stem. The
// result points into the argument and must not outlive it.
std::string_view stem_of(std::string_view model_name) {
    const std::size_t dot = model_name.rfind('.');
    return dot == std::string_view::npos ? model_name : model_name.substr(0, dot);
}

// A folder (or a file) as an absolute path without "." and ".." and without a trailing separator.
fs::path plain_folder(const fs::path& folder) {
    return folder_walk::plain_path(folder.empty() ? fs::path(".") : folder);
}

// Has to see the path as given, since plain_folder removes ".." and would hide it. Whole parts are
// compared, so a name such as "a..b" passes.
bool has_dot_dot(const fs::path& p) {
    return std::any_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

} // namespace

const std::vector<std::string>& shared_model_files() {
    static const std::vector<std::string> names = {"ghe.ini",       "phrqpitz.dat",   "pitzer.dat",
                                                   "mirtaldh.dat",  "components.dat", "kinetik.dat",
                                                   "pitz_coeff.dat"};
    return names;
}

bool model_file_name(std::string_view name) {
    return ends_with_nocase(name, ".qx1") || ends_with_nocase(name, ".kd5");
}

bool stem_file_name(std::string_view name, std::string_view model_name) {
    if (equal_nocase(name, model_name)) return true;
    const std::string_view stem = stem_of(model_name);
    // The length is tested first because it guards the index after it. For the stem "run", "run."
    // is refused and "run.a" goes on.
    if (name.size() <= stem.size() + 1 || name[stem.size()] != '.') return false;
    if (!equal_nocase(name.substr(0, stem.size()), stem)) return false;
    // Refuses "run.pol.bak" for the stem "run", which is why change_file_name tests that name by
    // itself.
    return name.find('.', stem.size() + 1) == std::string_view::npos;
}

bool shared_model_file(std::string_view name) {
    const auto& shared = shared_model_files();
    return std::any_of(shared.begin(), shared.end(),
                       [&](const std::string& s) { return equal_nocase(name, s); });
}

bool change_file_name(std::string_view name, std::string_view model_name) {
    if (stem_file_name(name, model_name)) return true;
    if (equal_nocase(name, std::string(stem_of(model_name)) + ".pol.bak")) return true;
    return shared_model_file(name);
}

bool change_name_target(const fs::path& target, const fs::path& model) {
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..") return false;
    return !has_dot_dot(target) && plain_folder(target.parent_path()) == plain_folder(model.parent_path()) &&
           change_file_name(name.string(), model.filename().string());
}

bool change_target(const fs::path& target, const fs::path& model) {
    const std::string model_name = model.filename().string();
    const fs::path folder = plain_folder(model.parent_path());
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..") return false;
    if (change_name_target(target, model)) return true;

    // The file that a change name of the folder links to, inside the folder: the folder listed and
    // each link read beneath the held folder (after its check), as the writes go; a link whose way
    // leaves the folder leads to nothing of it.
    const fs::path wanted = plain_folder(target);
    // lies_within also accepts the folder itself, which is no file to write, hence the second
    // test.
    if (!lies_within(wanted, folder) || wanted == folder) return false;
    const auto names = root_list(folder);
    if (!names) return false;
    for (const std::string& entry : *names) {
        if (!change_file_name(entry, model_name)) continue;
        const fs::path link = folder / entry;
        struct stat st {};
        if (root_lstat(link, st) != 0 || !S_ISLNK(st.st_mode)) continue;
        const auto to = link_destination(link);
        // Both sides are in plain form, so equal paths compare equal. If "run.dat" in "/m" links
        // to "/m/sub/x.dat", that file is accepted as a target.
        if (to && plain_folder(*to) == wanted) return true;
    }
    return false;
}

} // namespace qx
