#pragma once
// Finding a file whose name may differ in case from the name asked for. One rule serves every
// reader, writer, copy, deletion and staging step:
//   1. the exact spelling;
//   2. else, among the names equal without regard to case, the one whose stem (the part before the
//      first dot) is spelled as in the name asked for;
//   3. else the only name equal without regard to case.
// Several names and none of them preferred ("M.trn" and "M.TRN" when "m.TRN" is asked for) belong
// to other models: the name counts as missing, never the first in name order.
// Below the held folder (folder_root.h) each look and the folder's listing are made beneath its
// descriptor after its check (its refusal raised), as the opens are; a name whose way leads out of
// it counts as there (the open that follows refuses it, naming it).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

namespace fs = std::filesystem;

// Whether `p` counts as a file for the rule: a regular file (a link followed by the one rule of
// folder_root.h), or a name whose way leads out of the held folder (the open that follows refuses
// it, naming it: a refused read is never "no file"). Looked at beneath the held folder when `p`
// lies below it (its refusal raised).
bool counts_as_file(const fs::path& p);

// Which of `names` (file names, each equal to `wanted` without regard to case) the rule takes: its
// index, or nothing when `names` is empty or several are candidates with none preferred.
std::optional<std::size_t> pick_case_match(std::string_view wanted, const std::vector<std::string>& names);

// The regular files (and names leading out of the held folder) of `p`'s folder whose names equal `p`'s file
// name without regard to case, in name order, each as `p`'s folder joined with the name.
std::vector<fs::path> case_variants(const fs::path& p);

// Whether the held folder's listing, kept within this command (kept_root_names), shows no name
// equal to `p`'s file name in any case: there is no such file and no look is needed. False when no
// listing is kept (look).
bool listed_missing(const fs::path& p);

// The existing regular file that `p` names by the rule. Empty when there is none or the name is
// ambiguous.
std::optional<fs::path> find_nocase(const fs::path& p);

// The name a reader opens and a writer rewrites: the file the rule finds, or `p` itself (the
// spelling its owner gives) when it finds none.
fs::path resolve_nocase(const fs::path& p);

} // namespace qx
