#pragma once
// The renames a user may follow by hand to have a model's files as they were before a change, or as
// the change left them, once an opening has settled its record: worked out from the versions the
// record names and from what each name holds now, and checked whole before it is shown (followed line
// by line, in its order, it gives every file as it says and writes over no version that stands
// nowhere else).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx {

// A version of a file: the size and print of its bytes.
struct FileVersion {
    std::uint64_t size = 0;
    std::uint64_t print = 0;
    bool operator==(const FileVersion&) const = default;
};

// A file of a settled change, with its version before the change and as the change left it (none:
// no file at its name then). A version the record cannot tell (an earlier form without prints) makes
// no plan.
struct VersionedFile {
    std::filesystem::path file;
    std::optional<FileVersion> before, after;
    bool known = true; // both versions are told by the record
};

// The renames, in their order, each of a name to a name that is free at that point.
struct RenamePlan {
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames;
    // Where no renaming gives the files as wanted, why: the files whose wanted version stands at no
    // name (or at fewer names than the files that want it), and whether the record tells no version.
    std::vector<std::filesystem::path> nowhere;
    bool unknown = false;
    bool whole() const { return nowhere.empty() && !unknown; }
};

// The plan that gives each of `files` its version before the change (`before`) or as the change left
// it, from what the files and the names `sources` (the names of their own an opening gave versions:
// "<file>.earlier", ".newer", ".kept", ".moved") hold now: each file that holds another version first
// moves to a free name of its own beside it (`<file>.newer` for the change's version, `<file>.earlier`
// for the one from before it, `<file>.kept` for any other), then each wanted version takes its file's
// name from a name that holds it. A record of the program (`records`: a kept-editing record, its
// ".kept", a journal) is never renamed: files of it are passed over. The plan is checked whole
// (plan_gives) before it is returned; one that is not is returned with nothing to do and why.
RenamePlan plan_renames(const std::vector<VersionedFile>& files, bool before,
                        const std::vector<std::filesystem::path>& sources,
                        const std::vector<std::filesystem::path>& records = {});

// Whether `plan`, followed rename by rename from what the names hold now (`holds`: the version at each
// name, none for an absent name; a name not listed holds a version of its own that stands nowhere else),
// gives each of `files` its wanted version (before the change, or as the change left it) and writes
// over, or leaves at no name, no version that stood at some name before.
bool plan_gives(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& plan,
                const std::vector<VersionedFile>& files, bool before,
                const std::vector<std::pair<std::filesystem::path, std::optional<FileVersion>>>& holds);

} // namespace qx
