#include "platform/change/users_word.h"

#include "platform/change/disk.h"
#include "platform/change/fingerprint.h"
#include "platform/folder_walk.h"
#include "platform/runtime_error.h"

#include <map>
#include <mutex>
#include <optional>

namespace qx {

namespace fs = std::filesystem;

namespace {

// A record as it stood when the user's word was given.
struct Seen {
    FileId id;
    std::uint64_t print = 0;
    bool numbers = false;
};

std::mutex guard;
std::map<fs::path, Seen> words;

std::optional<Seen> seen_now(const fs::path& record) {
    try {
        const FileLook look = file_look(record);
        if (look.failed || !look.regular) return std::nullopt;
        const auto bytes = fingerprint_file(record);
        if (!bytes || bytes->size != look.id.size) return std::nullopt;
        return Seen{look.id, bytes->print, numbers_kept_in(record)};
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

} // namespace

void take_users_word(const fs::path& record) {
    const auto now = seen_now(record);
    if (!now) return;
    const std::lock_guard lock(guard);
    words[folder_walk::plain_path(record)] = *now;
}

bool users_word_holds(const fs::path& record) {
    Seen given;
    {
        const std::lock_guard lock(guard);
        const auto it = words.find(folder_walk::plain_path(record));
        if (it == words.end()) return false;
        given = it->second;
    }
    const auto now = seen_now(record);
    return now && now->print == given.print && looks_agree(now->id, given.id, given.numbers);
}

void forget_users_words() {
    const std::lock_guard lock(guard);
    words.clear();
}

} // namespace qx
