#pragma once
// Whether a file of a model folder may be removed or written over: the one rule every path asks
// that removes or writes over a version (a change's end and its finish, a way back, a model kept as
// it was saved, the sweep of leftovers, hidden files given names of their own, the put-back of a
// record that is not ours, the put-back of a found backup). A version may be the only copy of
// itself, so it goes on one of two grounds only:
//   - its bytes stand at a name that stays (stands_at): the user's own regular file at that very
//     name, which nothing of the same act removes;
//   - a record of ours proves what became of the change it served: the change ended (an earlier
//     version it kept), or it was taken back before any save of it was reported (a newer version
//     it made, a temporary of its own).
// Another user's file vouches for nothing, nor does a name the program made up.

#include <filesystem>
#include <string>
#include <vector>

namespace qx {

// Whether the bytes of the regular file `file` stand at `at`, a name that stays: `at` is opened by
// that very name (never by the case rule: another spelling only where the disk itself folds case,
// as a FAT or exFAT stick does), beneath the held folder without following a link, and is a regular
// file of the user's own with one link (or two, the other being `file` itself), neither a work name
// nor the shortened form of a long name (a name the program makes up, which any other user can make
// too), holding the same bytes byte for byte. False where either cannot be read whole; a refusal of
// the held folder is raised.
bool stands_at(const std::filesystem::path& file, const std::filesystem::path& at);

// What may let a file go.
struct GoGround {
    // Names that stay, at any of which its bytes may stand (stands_at decides).
    std::vector<std::filesystem::path> names;
    // A record of ours proves that the change the file served ended (for an earlier version it
    // kept), or that it was taken back before a save of it was reported (for a newer version).
    bool proven = false;
};

// The one decision: whether `file` may be removed or written over on the grounds `g` gives.
bool may_go(const std::filesystem::path& file, const GoGround& g);

// The names of `folder` that no save of a model writes and that an act gives a version to keep it:
// "<file>.kept", ".earlier", ".newer" and ".moved", each also numbered ("<file>.kept2"), regular
// files of the user's own. A version whose bytes stand at one of them stands at a name that stays.
std::vector<std::filesystem::path> keeping_names_in(const std::filesystem::path& folder);

} // namespace qx
