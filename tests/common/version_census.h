#pragma once
// The one check that an act on a model folder (an opening after a kill, an answer to its question,
// a way out followed word by word, a put-back of backups) loses no version of a file: before the
// act, every file below the folder, and every version the act was to write, is counted; after it,
// each of them must stand in some file of the folder, but those the act may drop by right (the
// earlier versions of a change of the user's own that provably ended, the new versions of a change
// of ours that was taken back, edits the user discarded).

#include "common/test_support.h"
#include "platform/work_names.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace qx::test {

class VersionCensus {
public:
    VersionCensus() = default;
    // Every regular file below `folder`, hidden ones and those in folders included.
    explicit VersionCensus(const std::filesystem::path& folder) { count(folder); }

    // Counts every regular file below `folder` too, but records, which hold no version of a file:
    // the journals of changes (also one still under its temporary name), the models' lock files and
    // the folder's error log, which only grows.
    void count(const std::filesystem::path& folder) {
        for (const auto& [name, bytes] : tree_bytes(folder)) {
            if (name.ends_with("/") || bytes.starts_with("-> ")) continue;
            const std::string file = std::filesystem::path(name).filename().string();
            const auto w = parse_work_name(file);
            if ((w && w->kind == WorkKind::Journal) ||
                bytes.starts_with("Quorvex file replacement journal") ||
                (file.starts_with(".") && file.ends_with(".qx1.lock")) || file == "error.log")
                continue;
            add(bytes, name);
        }
    }
    // A version the act was to write (or any other that must not be lost), named `what`.
    void add(const std::string& bytes, const std::string& what) { versions_.emplace(bytes, what); }
    // A version the act may drop by right.
    void allow(const std::string& bytes) { allowed_.insert(bytes); }

    // The versions counted that stand in no file below `folder` now, each named where it was seen
    // and by its first bytes; empty when none is lost.
    std::string lost(const std::filesystem::path& folder) const {
        std::set<std::string> there;
        for (const auto& [name, bytes] : tree_bytes(folder))
            if (!name.ends_with("/")) there.insert(bytes);
        std::string text;
        for (const auto& [bytes, what] : versions_) {
            if (there.count(bytes) || allowed_.count(bytes)) continue;
            std::string head = bytes.substr(0, 40);
            for (char& c : head)
                if (static_cast<unsigned char>(c) < 32) c = '.';
            text += "\n  " + what + " (" + std::to_string(bytes.size()) + " bytes: \"" + head + "\")";
        }
        return text.empty() ? text : "versions in no file:" + text;
    }

private:
    std::map<std::string, std::string> versions_; // bytes, and where they were first seen
    std::set<std::string> allowed_;
};

} // namespace qx::test
