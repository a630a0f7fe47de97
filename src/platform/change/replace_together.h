#pragma once
// Several files replaced as one change: every new file is written beside its target first, and
// the targets are replaced only when all of them are complete.

#include <filesystem>
#include <string>
#include <vector>

namespace qx {

// A file replaced by bytes held in memory.
struct FileReplacement {
    std::filesystem::path target; // used as given; callers resolve the case first
    std::string bytes;
};

// A file replaced by a new version that the caller has built whole beforehand, piece by piece,
// as a file of its own: `built` is built_path(target, id) of the change's id, a regular file of
// one name. The change binds it as it stands: it is never copied and never read into memory.
struct BuiltReplacement {
    std::filesystem::path target; // used as given; callers resolve the case first
    std::filesystem::path built;
};

// A file of the model that takes another name as it stands: `from`'s file becomes `to` (replacing
// the file there), never copied and never rewritten. Both used as given; callers resolve the case
// first.
struct FileMove {
    std::filesystem::path from, to;
};

// A file an editing wrote in place before the change that ends it, and the backup that holds its
// values from before the editing (both used as given; callers resolve the case first). The change's
// journal records both, with their looks and prints, as a file of the change; no step moves either.
struct EditedInPlace {
    std::filesystem::path file, backup;
};

// The name under which the new version of `target` is built for the change `id` (new_work_id):
// the work name the change gives its temporary files, beside `target`. A file left there by a
// program that stopped is removed by the next opening of the model as any temporary file is.
std::filesystem::path built_path(const std::filesystem::path& target, const std::string& id);

// Creates built_path(target, id) as a new empty file (never over an existing name, never through
// a link) for the caller to build the new version of `target` in; its path. Raises 75 naming
// `target` when it cannot be made (61 when the disk is full).
std::filesystem::path create_built_file(const std::filesystem::path& target, const std::string& id);

// Checks that every target can be replaced, is a file that a change of `model` writes
// (change_names.h) and that no file is named twice (75 otherwise; names that differ in case only
// are one file unless the folder lists both), refuses while another change of the model is under
// way (refuse_change_under_way and claim_change, recovery.h), writes each new file of `files` to a
// temporary file beside its target (keeping the permission bits of the old file) and takes each
// file of `built` as it stands (given the permission bits of its target's old file, 0777 only, and
// flushed to the disk), records every file with the fingerprint of its bytes (the old files read
// before the journal is written, a built file read back once), and makes the change (writer.h):
// every old file that stays gets its second name, then the targets are replaced one by one, those
// of `files` first, each by one rename of its new file over it; its journal lies beside `model`,
// the model file the files belong to. `id` is the change's id that the names of the built files
// carry; empty when `built` is empty (a new one is taken).
// Each file of `moves` (a regular file) takes its new name with the others, recorded by the
// journal as the file it is: it first gets the name it waits under for its new name, so that files
// may trade names, and a file whose old version moves elsewhere keeps no other copy. A file moved
// away and no file of the change put in its place goes; so does each existing file of `removed`
// (moved aside until the change is done; one that does not exist is passed over). A file may be
// the source of one move only, and no file that goes is written. A target that is a symbolic link
// is replaced where the link leads and stays a link. A failure undoes the steps made and raises its
// run-time error with every target as it was and no work file left, the built files included (they
// are the change's own from the call on, whatever its outcome), or names each file not in place
// and leaves the journal; a program stopped in the middle leaves a journal from which the next
// opening of the model puts the old files back (recovery.h), with each file of `edited` (one whose
// file or backup is not there, or no regular file, is passed over).
void replace_files_together(const std::vector<FileReplacement>& files,
                            const std::vector<BuiltReplacement>& built, const std::filesystem::path& model,
                            const std::string& id, const std::vector<FileMove>& moves = {},
                            const std::vector<std::filesystem::path>& removed = {},
                            const std::vector<EditedInPlace>& edited = {});
void replace_files_together(const std::vector<FileReplacement>& files, const std::filesystem::path& model);

} // namespace qx
