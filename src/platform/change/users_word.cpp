/*
 * Remembers how a record read when the user gave their word for it, and honours that word only
 * while a fresh reading still matches. A mismatch erases nothing: the stored reading stays until a
 * later word for the same path replaces it or all are forgotten.
 */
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

std::mutex guard;
std::map<fs::path, RecordAsRead> words; // each record as it stood when the user's word was given

} // namespace

std::optional<RecordAsRead> record_as_read(const fs::path& record) {
    // Its looks and its bytes from one open of it.
    try {
        // O_NONBLOCK keeps the open from waiting on a FIFO at this name, as the file's type is
        // known only after fstat.
        const UniqueFd fd(root_open(record, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat st {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        const FileId id = file_id_from(st);
        const auto bytes = fingerprint_fd(fd.get());
        // Had the file grown from 100 to 120 bytes after fstat, its looks and print would describe
        // different states.
        if (!bytes || bytes->size != id.size) return std::nullopt;
        return seen_of(id, bytes->print);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

bool same_record(const fs::path& record, const std::optional<RecordAsRead>& now, const RecordAsRead& then) {
    return now && still_seen(*now, then, numbers_kept_in(record));
}

bool record_still(const fs::path& record, const RecordAsRead& read) {
    return same_record(record, record_as_read(record), read);
}

void take_users_word(const fs::path& record, const RecordAsRead& read) {
    const std::lock_guard lock(guard);
    words[folder_walk::plain_path(record)] = read;
}

bool users_word_holds(const fs::path& record) {
    RecordAsRead given;
    {
        // The stored reading is copied out so that the lock is not held while the disk is read.
        const std::lock_guard lock(guard);
        const auto it = words.find(folder_walk::plain_path(record));
        if (it == words.end()) return false;
        given = it->second;
    }
    return record_still(record, given);
}

void forget_users_words() {
    const std::lock_guard lock(guard);
    words.clear();
}

} // namespace qx
