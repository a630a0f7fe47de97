#pragma once
// Putting a file back from a backup of it that an editor made (a dataset's values from before an
// editing): the backup as it was seen is written over the file, its present bytes kept first at a
// free name of their own ("<file>.kept") unless they stand at a name that stays, and the backup goes
// once its bytes stand at the file. One way for every put-back of a backup: the found backups an
// opening asks about, an editing the user leaves with No, and an editing put back with the change
// that ended it.

#include "platform/change/disk.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qx {

// Where the present bytes of a file put back from its backup were kept.
struct KeptPresent {
    std::filesystem::path file, kept;
};

// Puts the backup `backup` back over `file`: only while the backup is the file seen as `id` (and, with
// `print`, holds bytes of that print) before and after it is read; with `kept`, the present file is
// first given a free name "<file>.kept" (a second link where the disk takes links, else moved there)
// unless its bytes may go (may_go: they stand at a name no save writes), and where the file is written
// nothing else is; without `kept` its present bytes are written over. The backup then goes while it is
// still the file seen. False where the backup is no longer that file (nothing written); raises, naming
// `file` and where its earlier values stay, where it cannot be put back (a kept name made is taken back
// where it can be: `kept` then empty), and 53 where the backup is missing.
bool put_back_from_backup(const std::filesystem::path& file, const std::filesystem::path& backup,
                          const FileId& id, const std::optional<std::uint64_t>& print,
                          std::optional<KeptPresent>* kept);

// Removes the backup `backup` seen as `id` (`print` as above) when a look just before finds it still;
// false, keeping it, when another file stands there. Gone already is removed.
bool remove_backup_seen(const std::filesystem::path& backup, const FileId& id,
                        const std::optional<std::uint64_t>& print);

} // namespace qx
