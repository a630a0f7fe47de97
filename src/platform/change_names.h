#pragma once
// The files that a change to a model may write, one list for the writers of a change (a grouped
// replace, the staged model's commit) and for the recovery that undoes a change a crash stopped:
// a journal found beside a model may come from anyone, so it is acted on only when it names
// nothing else (change/recovery.h).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The files of a model's folder that the models in it share, which Save As carries into another
// folder, as their programs spell them.
const std::vector<std::string>& shared_model_files();
// Whether `name` is one of those files, compared without regard to case.
bool shared_model_file(std::string_view name);

// Whether `name` names a model file (of this program or of its forerunner), by its extension
// without regard to case.
bool model_file_name(std::string_view name);

// Whether `name` is the model file `model_name` itself or a file of its stem: the stem, a dot and
// an extension without a further dot. Compared without regard to case.
bool stem_file_name(std::string_view name, std::string_view model_name);

// Whether a change of the model `model_name` writes files called `name`: a file of its stem (as
// above), "<stem>.pol.bak", or one of the shared files. Compared without regard to case.
bool change_file_name(std::string_view name, std::string_view model_name);

// Whether `target` is a name of change_file_name directly in the folder of the model file `model`
// (no "..", no subfolder): the names a change's journal gives its entries.
bool change_name_target(const std::filesystem::path& target, const std::filesystem::path& model);

// Whether a change of the model file `model` may write `target`: a name of change_file_name
// directly in the model's folder (no "..", no subfolder), or the file such a name of that folder
// links to, where that file lies inside the folder (the folder itself or below it). Links are
// resolved as they are now, beneath the held folder by the one rule (folder_root.h), `target` as
// a write's link resolution spells it (files.h, file_to_write); below a held folder whose path
// leads elsewhere now the folder's refusal is raised.
bool change_target(const std::filesystem::path& target, const std::filesystem::path& model);

} // namespace qx
