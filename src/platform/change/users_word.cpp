#include "platform/change/users_word.h"

#include "platform/change/disk.h"
#include "platform/change/fingerprint.h"
#include "platform/folder_root.h"
#include "platform/folder_walk.h"
#include "platform/runtime_error.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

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

// The record as it stands, its looks and its bytes from one open of it.
std::optional<Seen> seen_now(const fs::path& record) {
    try {
        const UniqueFd fd(root_open(record, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat st {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        const FileId id = file_id_from(st);
        const auto bytes = fingerprint_fd(fd.get());
        if (!bytes || bytes->size != id.size) return std::nullopt;
        return Seen{id, bytes->print, numbers_kept_in(record)};
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<RecordAsRead> record_as_read(const fs::path& record) {
    const auto now = seen_now(record);
    if (!now) return std::nullopt;
    return RecordAsRead{now->id, now->print};
}

bool record_still(const fs::path& record, const RecordAsRead& read) {
    const auto now = seen_now(record);
    return now && now->print == read.print && looks_agree(now->id, read.id, now->numbers);
}

void take_users_word(const fs::path& record, const RecordAsRead& read) {
    const std::lock_guard lock(guard);
    words[folder_walk::plain_path(record)] = Seen{read.id, read.print, numbers_kept_in(record)};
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
