#pragma once
// What a look found at a name, and the one check that the name still holds the file it found there:
// the executor of a plan before each step, the writer's undo, the put-back of a found backup and the
// act on the user's word all ask it before they touch a file they looked at earlier.

#include "platform/change/disk.h"

#include <cstdint>
#include <optional>

namespace qx {

// A file as a look found it: nothing, or a file with its looks and, where they were read, the print
// of its bytes (which tell it from another file of the same size and time).
struct Seen {
    bool none = true;
    FileId id;
    std::optional<std::uint64_t> print;
};
// What `look` found (nothing where it found nothing), with the print of its bytes where given.
Seen seen_of(const FileLook& look, std::optional<std::uint64_t> print = std::nullopt);
// A file of the looks `id`, with the print of its bytes where given.
Seen seen_of(const FileId& id, std::optional<std::uint64_t> print = std::nullopt);

// Whether `now` is still `then`: nothing both times, or a file of the same size and modification
// time, of the same inode number where `numbers` (a disk that keeps numbers: a FUSE disk may number
// a name anew once it forgot it, a copy numbers every file anew), and, where `then` holds the print of
// its bytes, of the same print (a `now` whose bytes were not read is not told the same).
bool still_seen(const Seen& now, const Seen& then, bool numbers);

} // namespace qx
