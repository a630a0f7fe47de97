#include "platform/replace_journal.h"

#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>
#include <set>
#include <string_view>

namespace qx {

namespace fs = std::filesystem;

int (*Replace_Step_Hook)(ChangeStep step) = nullptr;
void (*Journal_Opened_Hook)(const fs::path& journal) = nullptr;
int (*File_Look_Hook)(const fs::path& p) = nullptr;

namespace {

constexpr const char* kHeader = "Quorvex file replacement journal";
// A journal longer than this, or with more entries, is none of ours (one of a model with every
// dataset is far shorter).
constexpr std::size_t kJournalMax = std::size_t{64} << 20;
constexpr std::size_t kEntriesMax = 4096;

// The characters that would break a line as "%XX".
std::string escaped(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            out += '%';
            out += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
            out += kHex[c & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text of a journal field; nothing when a "%" starts none of the codes `escaped` writes.
std::optional<std::string> unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const std::string code = text.substr(i + 1, 2);
        if (code != "25" && code != "09" && code != "0A" && code != "0D") return std::nullopt;
        out += static_cast<char>(hex_digit(code[0]) * 16 + hex_digit(code[1]));
        i += 2;
    }
    return out;
}

// A path as the journal holds it: under the journal's folder relative to it, else absolute.
std::string journal_text(const fs::path& p, const fs::path& folder) {
    std::error_code ec;
    const fs::path abs = fs::absolute(p, ec), base = fs::absolute(folder, ec);
    const fs::path rel = abs.lexically_relative(base);
    const bool inside = !rel.empty() && *rel.begin() != "..";
    return escaped((inside ? rel : abs).string());
}

std::optional<fs::path> journal_path_of(const std::string& text, const fs::path& folder) {
    const auto name = unescaped(text);
    if (!name) return std::nullopt;
    const fs::path p(*name);
    return p.is_absolute() ? p : folder / p;
}

// A recorded file as an entry's fields: its inode number, size and modification time (seconds and
// nanoseconds); its number only for an entry of the earlier form.
std::string file_fields(const FileId& f, bool numbers_only) {
    const std::string ino = "\t" + std::to_string(f.ino);
    if (numbers_only) return ino;
    return ino + "\t" + std::to_string(f.size) + "\t" + std::to_string(f.mtime_s) + "\t" +
           std::to_string(f.mtime_ns);
}

// The whole journal of `model_name` and the call `id`, its paths written from `folder`. An entry
// holds its target, its aside, then its old and its new file as recorded; one read from a journal
// of the earlier form keeps that form.
std::string journal_bytes(const std::string& model_name, const std::string& id, const DiskNumbers& disk,
                          const std::vector<JournalEntry>& entries, const fs::path& folder) {
    std::string text = std::string(kHeader) + "\n";
    text += "model " + escaped(model_name) + "\n";
    text += "id " + escaped(id) + "\n";
    text += "disk " + std::string(disk.keeps ? "1 " : "0 ") + std::to_string(disk.dev) + " " +
            std::to_string(disk.ino) + "\n";
    for (const JournalEntry& e : entries)
        text += std::string(e.gone      ? "gone "
                            : e.had_old ? "old "
                                        : "new ") +
                journal_text(e.target, folder) + "\t" + journal_text(e.aside, folder) +
                file_fields(e.old_file, e.numbers_only) + file_fields(e.new_file, e.numbers_only) + "\n";
    return text + "end\n";
}

// The failure a test hook makes of the step, else 0.
int announce_step(ChangeStep step) {
    return Replace_Step_Hook ? Replace_Step_Hook(step) : 0;
}

enum class Lock { Taken, Held, Unsupported };

// Takes the exclusive lock of the open file description `fd` on the whole file, without waiting.
Lock lock_file(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::Taken;
    return errno == EAGAIN || errno == EACCES ? Lock::Held : Lock::Unsupported;
}

// Writes `text` as the journal `journal` of `model`: into a new temporary file beside the model,
// locked (where the file system takes locks) and flushed, then renamed to the journal's name (a
// step of the change when `step`). The open journal, its lock held; -1 when it failed, nothing
// left behind.
int write_locked(const fs::path& model, const fs::path& journal, const std::string& text, bool step) {
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 50 && fd < 0; ++attempt) {
        temp = work_path(model, WorkKind::Temporary, new_work_id());
        fd = root_open(temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return -1;
    // Readable by all, whatever the umask, so that another user can test its lock; it holds file
    // names and inode numbers only.
    ::fchmod(fd, 0644);
    lock_file(fd); // a new file: taken, or a file system that takes none
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    if (ok) {
        std::error_code ec;
        if (step)
            change_rename(temp, journal, ec);
        else if (root_rename(temp, journal) != 0)
            ec = std::error_code(errno, std::generic_category());
        ok = !ec;
    }
    if (!ok) {
        root_unlink(temp);
        ::close(fd);
        return -1;
    }
    flush_folder(folder_of(journal));
    return fd;
}

} // namespace

void change_rename(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    int e = announce_step(ChangeStep::Rename);
    if (e == 0 && root_rename(from, to) != 0) e = errno;
    if (e) ec = std::error_code(e, std::generic_category());
}

namespace {

// Whether a link's failure says the file system takes no hard links (or none more of this file).
bool links_refused(int e) {
    return e == EPERM || e == EOPNOTSUPP || e == ENOSYS || e == EMLINK;
}

// change_rename_new's rename once its step is announced: 0, or the errno. `try_link` false: the
// file system is known to take no links.
int rename_new(const fs::path& from, const fs::path& to, bool try_link) {
    if (Rename_Noreplace_Refused)
        errno = EINVAL;
    else if (root_rename_noreplace(from, to) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // No such rename here: a second link takes the name only where it is free, then the old name
    // goes (a kill between the two leaves the file under both, as a kept aside copy is).
    int e = try_link ? announce_step(ChangeStep::Link) : EPERM;
    if (try_link && e == 0 && root_link(from, to) != 0) e = errno;
    if (e == 0) {
        e = announce_step(ChangeStep::Remove);
        if (e == 0 && root_unlink(from) != 0) e = errno;
        if (e != 0) root_unlink(to); // its new name goes again
        return e;
    }
    if (!links_refused(e)) return e;
    // Neither (FAT, some FUSE and network mounts): the name is looked at just before the rename.
    struct stat st {};
    try {
        if (root_lstat(to, st) == 0) return EEXIST;
    } catch (const Refusal&) {
        return EXDEV; // the folder is no longer the one held: a failed step, never a way out of it
    }
    if (errno != ENOENT) return errno;
    return root_rename(from, to) == 0 ? 0 : errno;
}

} // namespace

namespace {

void rename_new_step(const fs::path& from, const fs::path& to, bool try_link, std::error_code& ec) {
    ec.clear();
    int e = announce_step(ChangeStep::Rename);
    if (e == 0) e = rename_new(from, to, try_link);
    if (e) ec = std::error_code(e, std::generic_category());
}

} // namespace

void change_rename_new(const fs::path& from, const fs::path& to, std::error_code& ec) {
    rename_new_step(from, to, true, ec);
}

namespace {

// Copies the regular file `target` to the new name `aside` with its permission bits (0777 only)
// and its modification time, and puts the copy on the disk: 0, or the errno. A copy that does not
// show the size and time of its original (a disk that keeps times coarser than it showed them) is
// no copy that recovery could know: refused, and removed again.
int copy_aside(const fs::path& target, const fs::path& aside) {
    const UniqueFd from(root_open(target, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!from) return errno;
    struct stat st {};
    if (::fstat(from.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    const UniqueFd to(
        root_open(aside, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!to) return errno;
    int e = 0;
    char buffer[65536];
    for (off_t at = 0; e == 0;) {
        const ssize_t n = ::pread(from.get(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) e = errno;
        if (n <= 0) break;
        if (!write_all(to.get(), std::string_view(buffer, static_cast<std::size_t>(n))))
            e = errno ? errno : EIO;
        at += n;
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    struct stat copied {};
    if (e == 0 && ::fchmod(to.get(), st.st_mode & 0777) != 0 && errno != EPERM && errno != EOPNOTSUPP)
        e = errno;
    if (e == 0 &&
        (::futimens(to.get(), times) != 0 || ::fsync(to.get()) != 0 || ::fstat(to.get(), &copied) != 0))
        e = errno;
    if (e == 0 && (copied.st_size != st.st_size || copied.st_mtim.tv_sec != st.st_mtim.tv_sec ||
                   copied.st_mtim.tv_nsec != st.st_mtim.tv_nsec))
        e = EIO;
    if (e != 0) root_unlink(aside);
    return e;
}

} // namespace

bool keep_aside(const fs::path& target, const fs::path& aside, std::error_code& ec) {
    ec.clear();
    int e = announce_step(ChangeStep::Link);
    if (e == 0 && root_link(target, aside) == 0) return false;
    if (e == 0) e = errno;
    // A file system that takes no hard links: the old file is copied aside (its link refused just
    // now is not tried again) and keeps its name until its new version is renamed over it, so no
    // name of the model is ever without its file.
    if (links_refused(e)) {
        e = announce_step(ChangeStep::Copy);
        if (e == 0) e = copy_aside(target, aside);
    }
    if (e) ec = std::error_code(e, std::generic_category());
    return false;
}

void raise_aside_failure(const fs::path& target, const fs::path& aside, std::error_code ec) {
    const int number = error_number_for(ec, 75);
    raise(number, "Could not keep the old file " + target.string() + " aside as " + aside.string() + ": " +
                      error_text(number) + "; nothing was changed.");
}

void change_remove(const fs::path& p) {
    if (announce_step(ChangeStep::Remove)) return;
    root_remove_all(p);
}

fs::path moved_file(const JournalEntry& e) {
    return e.had_old && !e.gone ? file_to_write(e.target, WriteUse::Replace) : e.target;
}

bool FileLook::is(const FileId& f, bool numbers_only, bool numbers) const {
    if (id.ino == 0 || f.ino == 0) return false; // a failed look has no file, nor an unrecorded one
    if (numbers_only) return id.ino == f.ino;    // an earlier form records nothing else
    if (numbers && id.ino != f.ino) return false;
    return id.size == f.size && id.mtime_s == f.mtime_s && id.mtime_ns == f.mtime_ns;
}

bool JournalEntry::binds(const FileLook& look, const FileId& f) const {
    return look.is(f, numbers_only, numbers);
}

DiskNumbers disk_numbers(const fs::path& beside) {
    DiskNumbers d;
    const fs::path folder = folder_of(beside);
    struct stat at {};
    if (root_stat(folder, at) != 0) return d;
    d.dev = static_cast<std::uint64_t>(at.st_dev);
    d.ino = static_cast<std::uint64_t>(at.st_ino);
    // Two names of one new file: the second shows the first's number only where numbers are
    // kept. The names are temporary files of the model's, which an opening clears after a stop.
    const fs::path first = work_path(beside, WorkKind::Temporary, new_work_id()),
                   second = work_path(beside, WorkKind::Temporary, new_work_id());
    const UniqueFd fd(root_open(first, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!fd) return d;
    struct stat made {
    }, linked{};
    if (announce_step(ChangeStep::Probe) == 0 && ::fstat(fd.get(), &made) == 0 &&
        root_link(first, second) == 0) {
        d.keeps = root_lstat(second, linked) == 0 && linked.st_ino == made.st_ino &&
                  linked.st_dev == made.st_dev && made.st_dev == at.st_dev;
        root_unlink(second);
    }
    root_unlink(first);
    return d;
}

bool numbers_hold(const DiskNumbers& recorded, const fs::path& folder) {
    if (!recorded.keeps) return false;
    struct stat at {};
    try {
        if (root_stat(folder, at) != 0) return false;
    } catch (const Refusal&) {
        return false;
    }
    return static_cast<std::uint64_t>(at.st_dev) == recorded.dev &&
           static_cast<std::uint64_t>(at.st_ino) == recorded.ino;
}

DiskNumbers folder_numbers(const fs::path& beside) {
    static std::map<std::pair<std::uint64_t, std::uint64_t>, DiskNumbers> probed;
    try {
        struct stat at {};
        if (root_stat(folder_of(beside), at) != 0) return {};
        const std::pair<std::uint64_t, std::uint64_t> key{at.st_dev, at.st_ino};
        if (const auto it = probed.find(key); it != probed.end()) return it->second;
        const DiskNumbers d = disk_numbers(beside);
        // A folder renumbered meanwhile is probed again next time.
        if (d.dev == key.first && d.ino == key.second) probed[key] = d;
        return d;
    } catch (const Refusal&) {
        return {};
    }
}

std::vector<FileId> set_files_apart(const std::vector<fs::path>& files) {
    std::vector<FileId> ids;
    const auto clashes = [&ids](const FileId& f) {
        return std::any_of(ids.begin(), ids.end(), [&f](const FileId& o) {
            return o.ino != 0 && o.size == f.size && o.mtime_s == f.mtime_s && o.mtime_ns == f.mtime_ns;
        });
    };
    for (const fs::path& p : files) {
        FileId id = file_id_of(p);
        static constexpr long kSteps[] = {1, 1000, 1000000, 10000000, 100000000, 1000000000, 2000000000};
        for (std::size_t s = 0; id.ino != 0 && clashes(id) && s < std::size(kSteps); ++s) {
            const UniqueFd fd(root_open(p, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
            if (!fd) break;
            long long ns = static_cast<long long>(id.mtime_ns) + kSteps[s];
            const timespec times[2] = {
                {0, UTIME_OMIT},
                {static_cast<time_t>(id.mtime_s + ns / 1000000000), static_cast<long>(ns % 1000000000)}};
            struct stat st {};
            if (::futimens(fd.get(), times) != 0 || ::fstat(fd.get(), &st) != 0) break;
            id = FileId(static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec),
                        static_cast<std::uint32_t>(st.st_mtim.tv_nsec));
        }
        ids.push_back(id);
    }
    return ids;
}

bool numbers_kept_in(const fs::path& beside) {
    return folder_numbers(beside).keeps;
}

FileLook file_look(const fs::path& p) {
    struct stat st {};
    const int hooked = File_Look_Hook ? File_Look_Hook(p) : 0;
    if (hooked != 0 || root_lstat(p, st) != 0) {
        const int e = hooked != 0 ? hooked : errno;
        FileLook look;
        look.failed = e != ENOENT;
        return look;
    }
    FileLook look;
    look.id =
        FileId(static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_size),
               static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::uint32_t>(st.st_mtim.tv_nsec));
    look.regular = S_ISREG(st.st_mode);
    return look;
}

FileId file_id_of(const fs::path& p) {
    const FileLook look = file_look(p);
    if (look.failed) raise(75, std::string(error_text(75)) + ": " + p.string());
    return look.id;
}

namespace {

// put_back_plan, with the look at the file the entry's moves change.
PutBack plan_with(const JournalEntry& e, FileLook& target) {
    // A file that cannot be looked at may be anything: it is neither none nor a recorded one, so
    // it is left as it is found.
    target = file_look(moved_file(e));
    if (!e.had_old && !e.gone) {
        // Only the new regular file the change placed there goes.
        if (target.none()) return PutBack::Unchanged;
        return e.binds(target, e.new_file) && target.regular ? PutBack::Restored : PutBack::Left;
    }
    const FileLook aside = file_look(e.aside);
    const bool target_old = e.binds(target, e.old_file);
    const bool target_new = e.binds(target, e.new_file);
    if (!target.none() && !target_old && !target_new) return PutBack::Left;
    if (!aside.none() && !e.binds(aside, e.old_file)) return PutBack::Left;
    if (target_old) return PutBack::Unchanged; // never moved, or back already
    return !aside.none() ? PutBack::Restored : PutBack::Missing;
}

} // namespace

PutBack put_back_plan(const JournalEntry& e) {
    FileLook target;
    return plan_with(e, target);
}

PutBack put_back(const JournalEntry& e) {
    FileLook target;
    const PutBack plan = plan_with(e, target);
    std::error_code ec;
    if (plan == PutBack::Unchanged) {
        // A hard link that is still the target itself is only removed.
        if ((e.had_old || e.gone) && e.binds(file_look(e.aside), e.old_file)) root_unlink(e.aside);
        return plan;
    }
    if (plan != PutBack::Restored) return plan;
    if (!e.had_old && !e.gone) {
        int error = announce_step(ChangeStep::Remove);
        if (error == 0 && root_unlink(e.target) != 0) error = errno;
        return error == 0 || error == ENOENT ? PutBack::Restored : PutBack::Failed;
    }
    // Over the new file the change put there; a name found free takes no file put there since.
    if (target.none())
        change_rename_new(e.aside, moved_file(e), ec);
    else
        change_rename(e.aside, moved_file(e), ec);
    return ec ? PutBack::Failed : PutBack::Restored;
}

bool old_file_moves(const JournalEntry& e) {
    if (!e.had_old && !e.gone) return false;
    const auto w = parse_work_name(e.aside.filename().string());
    return w && (w->kind == WorkKind::Moved || w->kind == WorkKind::Temporary);
}

fs::path moving_path(const fs::path& target, const std::string& id) {
    return work_path(target, WorkKind::Moved, id);
}

bool waits_for(const fs::path& aside, const fs::path& target, const std::string& id) {
    const auto plain = [](const fs::path& p) {
        std::error_code ec;
        return fs::absolute(p, ec).lexically_normal();
    };
    const fs::path a = plain(aside);
    return a == plain(moving_path(target, id)) || a == plain(work_path(target, WorkKind::Temporary, id));
}

std::vector<PutBack> put_back_change(const std::vector<JournalEntry>& entries, const std::string& id) {
    const auto plain = [](const fs::path& p) {
        std::error_code ec;
        return fs::absolute(p, ec).lexically_normal();
    };
    std::vector<PutBack> done(entries.size(), PutBack::Unchanged);
    std::vector<bool> settled(entries.size(), false);
    // A moved file in its new name's place returns to where it waited.
    for (std::size_t i = entries.size(); i-- > 0;) {
        const JournalEntry& e = entries[i];
        if (e.gone) continue;
        const auto from = std::find_if(entries.begin(), entries.end(), [&](const JournalEntry& o) {
            return old_file_moves(o) && waits_for(o.aside, e.target, id);
        });
        if (from == entries.end()) continue;
        const fs::path waited = plain(from->aside);
        const auto j = static_cast<std::size_t>(from - entries.begin());
        const FileLook in_place = file_look(moved_file(e)), there = file_look(waited);
        if (!e.binds(in_place, e.new_file)) continue; // not moved in, or back already
        // Both names one file: a move back by a link stopped before its new name went.
        if (e.binds(there, e.new_file) && root_unlink(moved_file(e)) == 0) continue;
        PutBack result = PutBack::Left; // the temporary name holds another file
        if (there.none()) {
            std::error_code ec;
            change_rename_new(moved_file(e), waited, ec);
            if (!ec) continue;
            result = PutBack::Failed;
        }
        done[i] = done[j] = result;
        settled[i] = settled[j] = true;
    }
    for (std::size_t i = entries.size(); i-- > 0;)
        if (!settled[i]) done[i] = put_back(entries[i]);
    return done;
}

ReplaceJournal::ReplaceJournal(const fs::path& model, const std::string& id,
                               std::vector<JournalEntry>& entries)
    : path_(work_path(model, WorkKind::Journal, id)) {
    const DiskNumbers disk = disk_numbers(model);
    for (JournalEntry& e : entries)
        e.numbers = disk.keeps;
    fd_.reset(write_locked(
        model, path_, journal_bytes(model.filename().string(), id, disk, entries, folder_of(path_)), true));
    if (!fd_) raise(75, std::string(error_text(75)) + ": " + path_.string());
}

ReplaceJournal::~ReplaceJournal() = default;

bool ReplaceJournal::remove() {
    if (announce_step(ChangeStep::Remove) || root_unlink(path_) != 0) return false;
    flush_folder(folder_of(path_));
    fd_.reset();
    return true;
}

namespace {

// The decimal number `text` is, digits only and within range; nothing for any other text.
std::optional<std::uint64_t> number_of(const std::string& text) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// The signed decimal number `text` is: an optional "-" and digits, within range.
std::optional<std::int64_t> signed_number_of(const std::string& text) {
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// A recorded file from its four fields (file_fields); false for any other text, or nanoseconds of
// a second or more.
bool read_file(const std::string* f, FileId& id) {
    const auto ino = number_of(f[0]), size = number_of(f[1]), nanoseconds = number_of(f[3]);
    const auto seconds = signed_number_of(f[2]);
    if (!ino || !size || !seconds || !nanoseconds || *nanoseconds >= 1000000000) return false;
    id.ino = *ino;
    id.size = *size;
    id.mtime_s = *seconds;
    id.mtime_ns = static_cast<std::uint32_t>(*nanoseconds);
    return true;
}

// The fields of an entry line after its kind, split at its tabs.
std::vector<std::string> fields_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0;;) {
        const std::size_t tab = text.find('\t', at);
        out.push_back(text.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

} // namespace

JournalContents
parse_journal(const std::string& bytes, const fs::path& folder,
              const std::function<bool(const JournalContents&, const JournalEntry&)>& accept) {
    JournalContents c;
    std::set<std::string> targets, asides;
    const auto not_ours = [&c] {
        c.readable = true;
        c.ours = false;
        return c;
    };
    std::size_t at = 0;
    bool first = true, have_model = false, have_id = false, have_disk = false;
    std::optional<bool> numbers_only; // the form of the journal's entries, once one is read
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) return c; // a line cut short
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != kHeader) return c;
            first = false;
        } else if (line.starts_with("model ") || line.starts_with("id ")) {
            bool& have = line[0] == 'm' ? have_model : have_id;
            const auto text = unescaped(line.substr(line.find(' ') + 1));
            if (have || !text) return not_ours();
            (line[0] == 'm' ? c.model : c.id) = *text;
            have = true;
        } else if (line.starts_with("disk ")) {
            // Once, before every entry: "disk <0|1> <device> <folder's number>".
            if (have_disk || !c.entries.empty()) return not_ours();
            const std::string rest = line.substr(5);
            const std::size_t b1 = rest.find(' '), b2 = b1 == std::string::npos ? b1 : rest.find(' ', b1 + 1);
            if (b2 == std::string::npos) return not_ours();
            const std::string keeps = rest.substr(0, b1);
            const auto dev = number_of(rest.substr(b1 + 1, b2 - b1 - 1)),
                       ino = number_of(rest.substr(b2 + 1));
            if ((keeps != "0" && keeps != "1") || !dev || !ino) return not_ours();
            c.disk = {keeps == "1", *dev, *ino};
            have_disk = true;
        } else if (line.starts_with("old ") || line.starts_with("new ") || line.starts_with("gone ")) {
            if (!have_model || !have_id) return not_ours();
            const std::vector<std::string> f = fields_of(line.substr(line.find(' ') + 1));
            // The writer's form records with each inode number its file's size and modification
            // time; an earlier form the numbers only, or nothing. One journal holds one form.
            if (f.size() != 2 && f.size() != 4 && f.size() != 10) return c;
            const auto target = journal_path_of(f[0], folder), aside = journal_path_of(f[1], folder);
            if (!target || !aside) return not_ours();
            JournalEntry e{*target, *aside, line[0] != 'n', line[0] == 'g'};
            e.numbers_only = f.size() != 10;
            if (numbers_only.value_or(e.numbers_only) != e.numbers_only) return not_ours();
            numbers_only = e.numbers_only;
            if (f.size() == 4) {
                const auto old_file = number_of(f[2]), new_file = number_of(f[3]);
                if (!old_file || !new_file) return not_ours();
                e.old_file.ino = *old_file;
                e.new_file.ino = *new_file;
            }
            if (f.size() == 10 && (!read_file(&f[2], e.old_file) || !read_file(&f[6], e.new_file)))
                return not_ours();
            // Each kind records the files it moves: the old one set aside, the new one put in. A
            // file not recorded has nothing recorded of it.
            const bool old_needed = e.had_old, new_needed = !e.gone;
            if ((old_needed && e.old_file.ino == 0) || (new_needed && e.new_file.ino == 0)) c.bound = false;
            if ((!old_needed && e.old_file.ino != 0) || (!new_needed && e.new_file.ino != 0))
                return not_ours();
            if ((e.old_file.ino == 0 && e.old_file != FileId{}) ||
                (e.new_file.ino == 0 && e.new_file != FileId{}))
                return not_ours();
            // Names compare without regard to case among the files set aside (one file on a file
            // system that ignores case), unless each is bound to a file of its own size and
            // modification time (two files of a disk that tells case apart). Inode numbers tell
            // nothing here: a network or FUSE mount may make them up per name. Two files equal to
            // the nanosecond, or recorded by numbers only, are refused. A new file may take another
            // spelling of a file that goes.
            const auto plain = [&e](const fs::path& p) {
                const std::string name = p.lexically_normal().string();
                const FileId& o = e.old_file;
                return e.had_old ? "old " + fold_case(name) + "\t" + std::to_string(o.size) + "\t" +
                                       std::to_string(o.mtime_s) + "\t" + std::to_string(o.mtime_ns)
                                 : "new " + name;
            };
            const auto unique = [&](std::set<std::string>& seen, const fs::path& p) {
                const std::string name = p.lexically_normal().string();
                const bool exact = seen.insert(name).second;
                return exact && (!e.had_old || seen.insert(plain(p)).second);
            };
            const bool passes = c.entries.size() < kEntriesMax && unique(targets, e.target) &&
                                unique(asides, e.aside) && (!accept || accept(c, e));
            // The entry that fails stays among those read: what it names is left as it is.
            c.entries.push_back(std::move(e));
            if (!passes) return not_ours();
        } else if (line == "end") {
            c.readable = true;
            if (at != bytes.size()) return not_ours(); // nothing may follow
            return c;
        } else {
            return c;
        }
    }
    return c;
}

namespace {

// Whether another open file description holds a lock on the open file `fd`, tested without
// taking one (any open mode will do).
JournalLock lock_of(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return JournalLock::Untestable;
    return lock.l_type == F_UNLCK ? JournalLock::Free : JournalLock::Held;
}

} // namespace

JournalLock test_journal_lock(const fs::path& path) {
    UniqueFd fd;
    try {
        fd.reset(root_open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    } catch (const Refusal&) {
        return JournalLock::Untestable; // its folder is no longer the one held
    }
    if (!fd) return errno == ENOENT ? JournalLock::Gone : JournalLock::Untestable;
    return lock_of(fd.get());
}

bool own_record(int fd, const fs::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    // Others may write it, or the disk shows every file so: a file of ours given 0644 tells which.
    try {
        const fs::path probe = work_path(path, WorkKind::Temporary, new_work_id());
        const UniqueFd made(
            root_open(probe, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
        if (!made) return false;
        struct stat shown {};
        const bool kept = ::fchmod(made.get(), 0644) == 0 && ::fstat(made.get(), &shown) == 0 &&
                          (shown.st_mode & 0777) == 0644;
        const bool shows_all = ::fstat(made.get(), &shown) == 0 && (shown.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        root_unlink(probe);
        return !kept && shows_all;
    } catch (const Refusal&) {
        return false;
    }
}

FoundJournal::FoundJournal(const fs::path& path) : path_(path) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool writable = false;
    try {
        fd_.reset(root_open(path, O_RDWR | kFlags));
        writable = fd_.valid();
        // Another user's journal, or one on a file system mounted read-only, is read but not acted on.
        if (!fd_ && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd_.reset(root_open(path, O_RDONLY | kFlags));
    } catch (const Refusal&) {
        return; // its folder is no longer the one held: not acted on, named as left
    }
    if (!fd_) {
        if (errno == ENOENT) state_ = State::Vanished;
        return;
    }
    struct stat opened {
    }, named{};
    if (::fstat(fd_.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
    const auto names_it = [&] {
        return root_lstat(path, named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    };
    // Only the user's own journal is acted on: a file of one name, of this user, that no one else may
    // write. Any other is read to be named, its lock tested on this very file.
    owner_ = static_cast<unsigned>(opened.st_uid);
    own_ = own_record(fd_.get(), path);
    if (!writable || !own_) {
        if (!names_it()) {
            state_ = State::Moved;
            return;
        }
        const JournalLock lock = lock_of(fd_.get());
        if (lock == JournalLock::Held) {
            state_ = State::Held;
            return;
        }
        lock_tested_ = lock == JournalLock::Free;
        state_ = State::ReadOnly;
        return;
    }
    if (Journal_Opened_Hook) Journal_Opened_Hook(path);
    const Lock lock = lock_file(fd_.get());
    if (lock == Lock::Held) {
        state_ = State::Held;
        return;
    }
    // Only now, with the lock taken, does the name's file count: a journal put in its place
    // before the lock is not the one locked.
    state_ = !names_it() ? State::Moved : lock == Lock::Taken ? State::Locked : State::Unlockable;
}

FoundJournal::~FoundJournal() = default;

std::optional<std::string> FoundJournal::bytes() const {
    if (!fd_ || state_ == State::Unopened || state_ == State::Moved || state_ == State::Vanished)
        return std::nullopt;
    std::string out;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_.get(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return out;
        out.append(buffer, static_cast<std::size_t>(n));
        at += n;
        if (out.size() > kJournalMax) return std::nullopt;
    }
}

bool FoundJournal::remove() {
    if (root_unlink(path_) != 0) return false;
    flush_folder(folder_of(path_));
    return true;
}

bool FoundJournal::rewrite(const JournalContents& c) {
    const fs::path folder = folder_of(path_);
    int fd = -1;
    try {
        fd = write_locked(folder / c.model, path_, journal_bytes(c.model, c.id, c.disk, c.entries, folder),
                          false);
    } catch (const Refusal&) {
        return false; // its folder is no longer the one held
    }
    if (fd < 0) return false;
    new_fd_.reset(fd);
    return true;
}

} // namespace qx
