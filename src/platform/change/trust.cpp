#include "platform/change/trust.h"

#include "platform/folder_root.h"
#include "platform/read_whole.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

namespace qx {

namespace fs = std::filesystem;

int (*Record_Key_Hook)() = nullptr;

namespace {

constexpr const char* kKeyName = "record.key";
constexpr std::size_t kKeySize = crypto_auth_KEYBYTES;
static_assert(kKeySize == 32 && crypto_auth_BYTES == 32);

std::string why(int e) {
    return std::strerror(e);
}

// The message the code covers: the record's name, a zero byte, then its bytes, so that no name
// and body run into each other.
std::vector<unsigned char> covered(std::string_view body, const std::string& name) {
    std::vector<unsigned char> m(name.size() + 1 + body.size());
    std::memcpy(m.data(), name.data(), name.size());
    m[name.size()] = 0;
    if (!body.empty()) std::memcpy(m.data() + name.size() + 1, body.data(), body.size());
    return m;
}

// Reads the key of the open folder `dir`: nothing where there is no key file; `problem` set where
// one stands that may not be used or cannot be read.
std::optional<std::array<unsigned char, 32>> read_key(int dir, std::string& problem) {
    const UniqueFd fd(::openat(dir, kKeyName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        if (errno != ENOENT) problem = std::string(kKeyName) + " cannot be read: " + why(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        problem = std::string(kKeyName) + " cannot be read: " + why(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kKeySize) || st.st_uid != ::geteuid() ||
        (st.st_mode & 07777) != 0600) {
        problem = std::string(kKeyName) +
                  " is not a file of 32 bytes of this user that only this user may read "
                  "and write (mode 0600)";
        return std::nullopt;
    }
    int error = 0;
    const auto bytes = pread_whole(fd.get(), kKeySize, &error);
    if (!bytes || bytes->size() != kKeySize) {
        problem = std::string(kKeyName) + " cannot be read: " + why(bytes ? EIO : error);
        return std::nullopt;
    }
    std::array<unsigned char, 32> key{};
    std::memcpy(key.data(), bytes->data(), key.size());
    return key;
}

// Makes the key in the open folder `dir`: whole under a temporary name first, then linked to its
// name, which replaces nothing. 0 (made, or made by another program meanwhile: read it), or the
// errno of the failure.
int make_key(int dir) {
    std::array<unsigned char, 32> key{};
    randombytes_buf(key.data(), key.size());
    std::array<unsigned char, 8> tag{};
    randombytes_buf(tag.data(), tag.size());
    std::string temp = std::string(".") + kKeyName + ".";
    static constexpr char kHex[] = "0123456789abcdef";
    for (const unsigned char c : tag) {
        temp += kHex[c >> 4];
        temp += kHex[c & 15];
    }
    int e = 0;
    {
        const UniqueFd fd(::openat(dir, temp.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
        if (!fd) return errno;
        std::size_t put = 0;
        while (!e && put < key.size()) {
            const ssize_t n = ::write(fd.get(), key.data() + put, key.size() - put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                e = n < 0 ? errno : EIO;
            else
                put += static_cast<std::size_t>(n);
        }
        if (!e && ::fchmod(fd.get(), 0600) != 0) e = errno;
        if (!e && ::fsync(fd.get()) != 0) e = errno;
    }
    if (!e && ::linkat(dir, temp.c_str(), dir, kKeyName, 0) != 0 && errno != EEXIST) e = errno;
    ::unlinkat(dir, temp.c_str(), 0);
    if (!e) ::fsync(dir);
    sodium_memzero(key.data(), key.size());
    return e;
}

// The per-user settings folder, without the settings store's stand-in for a missing home.
std::optional<fs::path> key_folder() {
    if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v == '/') return fs::path(v) / "Quorvex";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".config/Quorvex";
    return std::nullopt;
}

// Makes the folders of `folder` that are missing, from the top down (as the settings store makes
// them). Empty, or why one could not be looked at or made, naming it.
std::string make_folders_above(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) break;
        if (errno != ENOENT) return p.string() + " cannot be looked at: " + why(errno);
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST)
            return it->string() + " cannot be made: " + why(errno);
    return {};
}

// Opens the settings folder `folder`, made (0700) where it is missing, or says why not in
// `problem`. It may be a link to a folder elsewhere, followed only where the link itself and the
// folder holding it are the user's own and no one else may write in that folder (else anyone who
// may could lead it anywhere); the folder it leads to is opened by that one resolution, and judged
// by the caller as any other.
UniqueFd open_key_folder(const fs::path& folder, std::string& problem) {
    const fs::path holder = folder.parent_path();
    if (std::string made = make_folders_above(holder); !made.empty()) {
        problem = std::move(made);
        return {};
    }
    const UniqueFd up(::open(holder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!up) {
        problem = holder.string() + " cannot be opened: " + why(errno);
        return {};
    }
    const std::string name = folder.filename().string();
    if (::mkdirat(up.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = folder.string() + " cannot be made: " + why(errno);
        return {};
    }
    struct stat link {};
    if (::fstatat(up.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) {
        problem = why(errno);
        return {};
    }
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    if (S_ISLNK(link.st_mode)) {
        struct stat held {};
        if (::fstat(up.get(), &held) != 0) {
            problem = why(errno);
            return {};
        }
        if (link.st_uid != ::geteuid()) {
            problem = "it is a link that is not this user's own";
            return {};
        }
        if (held.st_uid != ::geteuid() || (held.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            problem = "it is a link, and the folder holding it, " + holder.string() +
                      ", is not this user's own, or others may write in it";
            return {};
        }
        flags &= ~O_NOFOLLOW;
    }
    UniqueFd dir(::openat(up.get(), name.c_str(), flags));
    if (!dir) problem = why(errno);
    return dir;
}

} // namespace

RecordKey record_key() {
    RecordKey k;
    if (sodium_init() < 0) {
        k.problem = "the random source cannot be used";
        return k;
    }
    const auto folder = key_folder();
    if (!folder) {
        k.problem = "there is no home folder";
        return k;
    }
    k.folder = *folder;
    if (Record_Key_Hook)
        if (const int e = Record_Key_Hook()) {
            k.problem = why(e);
            return k;
        }
    const UniqueFd dir = open_key_folder(*folder, k.problem);
    struct stat st {};
    if (!dir) return k;
    if (::fstat(dir.get(), &st) != 0) {
        k.problem = why(errno);
        return k;
    }
    // The settings store may have made the user's folder under a umask that lets the group write
    // (002): before a key is first made there, no one else may write in it any more. A key found
    // in a folder others could write is never used.
    struct stat key_st {};
    if (st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
        ::fstatat(dir.get(), kKeyName, &key_st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
        ::fchmod(dir.get(), st.st_mode & 0755) == 0 && ::fstat(dir.get(), &st) != 0) {
        k.problem = why(errno);
        return k;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        k.problem = "the folder is not this user's own, or others may write in it";
        return k;
    }
    if ((k.bytes = read_key(dir.get(), k.problem)) || !k.problem.empty()) return k;
    if (const int e = make_key(dir.get())) {
        k.problem = why(e);
        return k;
    }
    k.bytes = read_key(dir.get(), k.problem);
    return k;
}

std::string record_code_line(const RecordKey& key, std::string_view body, const std::string& name,
                             std::string_view line_end) {
    if (!key.bytes) return {};
    const std::vector<unsigned char> m = covered(body, name);
    std::array<unsigned char, crypto_auth_BYTES> code{};
    crypto_auth(code.data(), m.data(), m.size(), key.bytes->data());
    std::string hex(code.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), code.data(), code.size());
    hex.pop_back();
    return "code " + hex + std::string(line_end);
}

RecordKey key_for_writing() {
    static std::set<std::string> told;
    RecordKey k = record_key();
    if (!k.bytes && told.insert(k.folder.string()).second) {
        const std::string where = k.folder.empty() ? std::string("the settings folder") : k.folder.string();
        ui().message_box("No key for the records of this program's changes could be made or read in " +
                             where + " (" + k.problem +
                             "). Its records are written without their code: after a stop, the next "
                             "opening of a model asks before it puts back what such a record kept.",
                         MsgButtons::OK, MsgIcon::Exclamation);
    }
    return k;
}

RecordParts split_record_code(std::string_view bytes, std::string_view line_end) {
    RecordParts p{bytes, std::nullopt};
    if (!bytes.ends_with(line_end)) return p;
    const std::string_view lines = bytes.substr(0, bytes.size() - line_end.size());
    const std::size_t last = lines.rfind(line_end);
    const std::size_t start = last == std::string_view::npos ? 0 : last + line_end.size();
    const std::string_view line = lines.substr(start);
    if (!line.starts_with("code ")) return p;
    p.body = bytes.substr(0, start);
    p.code = line.substr(5);
    return p;
}

bool record_code_checks(std::string_view body, const std::string& name, std::string_view code) {
    if (code.size() != crypto_auth_BYTES * 2) return false;
    std::array<unsigned char, crypto_auth_BYTES> given{};
    std::size_t length = 0;
    if (sodium_hex2bin(given.data(), given.size(), code.data(), code.size(), nullptr, &length, nullptr) !=
            0 ||
        length != given.size())
        return false;
    const RecordKey key = record_key();
    if (!key.bytes) return false;
    const std::vector<unsigned char> m = covered(body, name);
    return crypto_auth_verify(given.data(), m.data(), m.size(), key.bytes->data()) == 0;
}

RecordTrust judge_record(bool own_file, std::string_view bytes, const std::string& name,
                         std::string_view line_end, std::string_view* body) {
    const RecordParts parts = split_record_code(bytes, line_end);
    if (body) *body = parts.body;
    if (!own_file) return RecordTrust::NotOwn;
    return parts.code && record_code_checks(parts.body, name, *parts.code) ? RecordTrust::Ours
                                                                           : RecordTrust::OwnUnkeyed;
}

void owner_and_time(const fs::path& p, std::optional<unsigned>& owner, std::int64_t& written) {
    struct stat st {};
    try {
        if (root_lstat(p, st) != 0) return;
    } catch (const Refusal&) {
        return;
    }
    owner = static_cast<unsigned>(st.st_uid);
    written = static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

RecordNotice record_notice(const fs::path& record, RecordNotice::Why why, std::optional<unsigned> owner,
                           const std::string& model, const std::string& id,
                           const std::vector<std::string>& names) {
    RecordNotice n;
    n.record = record;
    n.model = model;
    n.why = why;
    n.owner = owner;
    const fs::path folder = record.parent_path();
    if (const auto w = parse_work_name(record.filename().string())) n.host = w->host;
    std::optional<unsigned> seen_owner; // the owner told is the caller's, as its look found it
    owner_and_time(record, seen_owner, n.written);
    for (const std::string& name : names) {
        const auto w = parse_work_name(name);
        if (w && w->id == id && folder / name != record) n.files.push_back(folder / name);
    }
    return n;
}

} // namespace qx
