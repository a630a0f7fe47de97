#include "platform/folder_root.h"

#include "platform/files.h"
#include "platform/folder_walk.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/settings_store.h"
#include "platform/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx {

using namespace folder_walk;

struct HeldRootRecord {
    bool held = false;
    fs::path path;                      // as given
    fs::path plain;                     // absolute, lexically normal, without a trailing separator
    fs::path canonical;                 // every link on the way resolved, when it was recorded
    std::shared_ptr<const UniqueFd> fd; // the folder itself (O_PATH), held while the record is
    // The very folder the user picked for a model of it (New Model, Import), held from the pick
    // (hold_root): a PickedAsHeld scope acts beneath it unchecked, as in the pick itself, and until a
    // model opens in it (RootSwitch::keep) it is checked at every look and its refusal says the
    // folder is no longer the one picked.
    bool picked = false, opened = false;
    // The model of it whose change another program settled (mark_settled_elsewhere); empty: none.
    fs::path settled_elsewhere;
};

namespace {

using Root = HeldRootRecord;

Root& root() {
    static Root r;
    return r;
}

// Counts the records made, so that an opening knows whether a later one took its place.
std::uint64_t root_generation = 0;
// Counts every change of the held record, the return of an earlier one included: what was decided
// against the record (within a command) holds while this stays.
std::uint64_t root_changes = 0;

// The commands under way (nested: a dialog's event inside the command that opened it) and a count
// that moves at each start and end of one; the held folder's check made in a command, by record.
int command_depth = 0;
std::uint64_t command_generation = 0;
struct {
    std::uint64_t command = 0, record = 0;
    bool made = false;
} root_checked;

// Counts the opens that may make a name and the looks of a parent folder to act on a name in it
// (a rename, link or removal through its descriptor): a listing kept from before one of them is
// listed again.
std::uint64_t name_changes = 0;

// Whether `a` (a plain path) lies in the per-user settings or data folders or in the program
// folder, which keep their own rule also where they lie in the held folder (a model kept in the
// home folder, a program unpacked beside its models).
// (Looked up once per command, as the folder's check is: finding the program folder reads a link.)
bool in_user_folders(const fs::path& a) {
    static struct {
        std::vector<fs::path> plain;
        std::uint64_t command = 0;
        bool kept = false;
    } own;
    if (!(own.kept && command_depth > 0 && own.command == command_generation)) {
        own.plain = {plain_path(user_config_folder()), plain_path(user_data_folder()),
                     plain_path(program_folder())};
        own.command = command_generation;
        own.kept = command_depth > 0;
    }
    return std::any_of(own.plain.begin(), own.plain.end(), [&](const fs::path& f) { return within(a, f); });
}

// `p` relative to the held folder when its spelling lies below it ("." for the folder itself).
// Within a command the last answer is kept: a command looks the same file up again and again (a
// dataset once per layer), and the answer changes only with the held record (the working folder
// never changes).
std::optional<fs::path> spelled_below_root(const fs::path& p) {
    static struct {
        std::string path;
        std::uint64_t command = 0, record = 0;
        bool kept = false;
        std::optional<fs::path> rel;
    } last;
    if (command_depth > 0 && last.kept && last.command == command_generation && last.record == root_changes &&
        last.path == p.native())
        return last.rel;
    std::optional<fs::path> rel;
    const Root& r = root();
    if (r.held) {
        const fs::path a = plain_path(p);
        if (!in_user_folders(a)) {
            for (const fs::path* base : {&r.plain, &r.canonical}) {
                if (!within(a, *base)) continue;
                rel = a.lexically_relative(*base);
                if (rel->empty()) rel = ".";
                break;
            }
        }
    }
    last = {p.native(), command_generation, root_changes, command_depth > 0, rel};
    return rel;
}

// The folders of paths the user picked, while the folder held at the pick is held: outside the
// held folder (or with none held) each folder picked, below it those that a link on the way leads
// out of it.
struct PickedFolder {
    fs::path rel;                       // below the held folder: relative to it, by its spelling
    fs::path path;                      // the held folder's path as given, then `rel`; else as picked
    fs::path plain, canonical;          // its spellings an absolute link may name it by
    std::shared_ptr<const UniqueFd> fd; // the folder the pick led to, held with the pick
    dev_t dev = 0;
    ino_t ino = 0;
};
struct PickedFolders {
    std::uint64_t generation = 0;
    std::weak_ptr<const UniqueFd> held; // the held folder they were picked in
    std::vector<PickedFolder> folders;
    std::vector<fs::path> files;         // picked to be read, each a link leading out of the held folder
    std::vector<fs::path> files_outside; // picked to be read outside the held folder (plain)
};
PickedFolders picked_folders;

bool picks_current() {
    const Root& r = root();
    const std::shared_ptr<const UniqueFd> held = picked_folders.held.lock();
    return picked_folders.generation == root_generation && held == r.fd;
}

bool in_picked_folder(const fs::path& rel) {
    if (!picks_current()) return false;
    const fs::path plain = rel.lexically_normal();
    return std::any_of(picked_folders.folders.begin(), picked_folders.folders.end(),
                       [&](const PickedFolder& folder) { return within(plain, folder.rel); });
}

// The picked folder `p` lies in (user_picked), the innermost of several, and `p` relative to it;
// nothing when none. A path spelled below the held folder lies in a pick below it or in none.
const PickedFolder* picked_folder_of(const fs::path& p, fs::path& inside) {
    if (!picks_current() || picked_folders.folders.empty()) return nullptr;
    const auto rel = spelled_below_root(p);
    const fs::path plain = rel ? rel->lexically_normal() : plain_path(p);
    if (!rel && in_user_folders(plain)) return nullptr; // they keep their own rule, wherever picked
    const PickedFolder* found = nullptr;
    std::ptrdiff_t depth = -1;
    for (const PickedFolder& f : picked_folders.folders) {
        const fs::path& at = rel ? f.rel : f.plain; // (a pick outside has no `rel`)
        const std::ptrdiff_t parts = std::distance(at.begin(), at.end());
        if (parts <= depth || !within(plain, at)) continue;
        found = &f;
        depth = parts;
    }
    if (!found) return nullptr;
    inside = plain.lexically_relative(rel ? found->rel : found->plain);
    if (inside.empty()) inside = ".";
    return found;
}

// `p` relative to the held folder when it lies below it ("." for the folder itself): spelled
// below it, and not in a folder the user picked that leads out of it (user_picked).
std::optional<fs::path> below_root(const fs::path& p) {
    auto rel = spelled_below_root(p);
    if (rel && in_picked_folder(*rel)) return std::nullopt;
    return rel;
}

// An absolute link destination spelled in the held folder that is no part of it: the per-user
// folders and the picks below it.
bool elsewhere_than_held(const fs::path& to, const fs::path& rel) {
    return in_user_folders(plain_path(to)) || in_picked_folder(rel);
}

Base held_base(int rootfd) {
    return {rootfd, &root().plain, &root().canonical, elsewhere_than_held};
}

std::string picked_refusal_text(fs::path shown) {
    if (shown.filename().empty() && shown.has_relative_path()) shown = shown.parent_path();
    return "The folder " + shown.string() + " is no longer the folder that was picked; nothing was written.";
}

std::string refusal_text() {
    if (root().picked && !root().opened) return picked_refusal_text(root().path);
    fs::path shown = root().path;
    if (shown.filename().empty() && shown.has_relative_path()) shown = shown.parent_path();
    return "The folder " + shown.string() +
           " is no longer the folder this model was opened from; nothing was written. Open the model again.";
}

int picked_as_held = 0; // the PickedAsHeld scopes alive

// The held descriptor, once the folder the held path leads to now has been opened and found to be
// the held folder; -1 (errno EXDEV) when the path leads elsewhere. In a command the check is made
// by its first open: the held descriptor serves the rest of it (every open resolves beneath it, so
// a folder swapped meanwhile takes nothing elsewhere). The descriptor stays the record's: callers
// never close it.
int checked_root() {
    const Root& r = root();
    if (!r.fd) {
        errno = EXDEV;
        return -1;
    }
    if (r.picked && picked_as_held > 0) return r.fd->get();
    // The folder picked, until a model opens in it, is checked at every look, as the pick was.
    const bool each_look = r.picked && !r.opened;
    if (!each_look && command_depth > 0 && root_checked.made && root_checked.command == command_generation &&
        root_checked.record == root_changes)
        return r.fd->get();
    const UniqueFd now(::open(r.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat there {};
    struct stat held {};
    if (!now || ::fstat(now.get(), &there) != 0 || ::fstat(r.fd->get(), &held) != 0 ||
        there.st_dev != held.st_dev || there.st_ino != held.st_ino) {
        errno = EXDEV;
        return -1;
    }
    if (command_depth > 0 && !each_look) root_checked = {command_generation, root_changes, true};
    return r.fd->get();
}

int checked_root_or_raise() {
    const int fd = checked_root();
    if (fd < 0) throw FolderRefusal(75, refusal_text());
    return fd;
}

// The picked folder's held descriptor, after a check that its path still leads to it (opened by
// its path and compared by device and inode with the held one): refused with 75 otherwise
// (`raising`; else -1 with EXDEV).
int checked_pick(const PickedFolder& f, bool raising) {
    if (!f.fd) { // not there at the pick: nothing is written in it
        errno = ENOENT;
        return -1;
    }
    if (picked_as_held > 0) return f.fd->get();
    const UniqueFd now(::open(f.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (now && ::fstat(now.get(), &st) == 0 && st.st_dev == f.dev && st.st_ino == f.ino) return f.fd->get();
    if (raising) throw FolderRefusal(75, picked_refusal_text(f.path));
    errno = EXDEV;
    return -1;
}

Base picked_base(const PickedFolder& f, int fd) {
    return {fd, &f.plain, &f.canonical};
}

// The folder `p` lies in, opened (O_PATH); `name` its last name. Below the held folder the parent
// is opened beneath it after the check (`raising`: the refusal is raised, else EXDEV).
int open_parent(const fs::path& given, std::string& name, bool raising) {
    ++name_changes;
    fs::path p = given;
    if (p.filename().empty() && p.has_relative_path()) p = p.parent_path();
    name = p.filename().string();
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return -1;
    }
    fs::path inside;
    if (const PickedFolder* pick = picked_folder_of(p, inside); pick && inside != ".") {
        // In a folder the user picked: beneath the folder the pick led to.
        if (Root_Open_Hook) Root_Open_Hook(p);
        const int fd = checked_pick(*pick, raising);
        if (fd < 0) return -1;
        const fs::path parent = inside.parent_path();
        return open_beneath(picked_base(*pick, fd), parent.empty() ? fs::path(".") : parent,
                            O_PATH | O_DIRECTORY, 0);
    }
    const auto rel = below_root(p);
    if (rel && *rel != ".") {
        const int rootfd = raising ? checked_root_or_raise() : checked_root();
        if (rootfd < 0) return -1;
        if (Root_Open_Hook) Root_Open_Hook(p);
        const fs::path parent = rel->parent_path();
        return open_beneath(held_base(rootfd), parent.empty() ? fs::path(".") : parent, O_PATH | O_DIRECTORY,
                            0);
    }
    const fs::path parent = p.parent_path();
    return ::open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

void hold_root(const fs::path& folder, UniqueFd opened) {
    Root r;
    r.path = folder.empty() ? fs::path(".") : folder; // a model in the current folder
    const bool given = opened.valid();
    auto fd = std::make_shared<const UniqueFd>(
        opened ? std::move(opened) : UniqueFd(::open(r.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
    if (!*fd) {
        release_root();
        return;
    }
    r.held = true;
    r.plain = plain_path(r.path);
    r.canonical = canonical_of(fd->get()); // the folder held, not what its path leads to by now
    if (given) {
        // The very folder the user picked, checked in the pick and handed over (a new model's).
        fs::path inside;
        const PickedFolder* pick = picked_folder_of(r.path, inside);
        struct stat held {};
        struct stat there {};
        r.picked = pick && inside == "." && pick->fd && ::fstat(fd->get(), &held) == 0 &&
                   ::fstat(pick->fd->get(), &there) == 0 && held.st_dev == there.st_dev &&
                   held.st_ino == there.st_ino;
    }
    r.fd = std::move(fd);
    root() = std::move(r); // the descriptor held before is closed unless an opening keeps it
    ++root_generation;
    ++root_changes;
}

void release_root() {
    root() = Root{};
    ++root_generation;
    ++root_changes;
}

RootSwitch::RootSwitch(const fs::path& folder, UniqueFd opened)
    : saved_(std::make_unique<HeldRootRecord>(root())), saved_generation_(root_generation) {
    hold_root(folder, std::move(opened));
    generation_ = root_generation;
}

void RootSwitch::keep() {
    kept_ = true;
    if (root_generation == generation_) root().opened = true; // its refusal is the model's now
}

RootSwitch::~RootSwitch() {
    if (kept_ || root_generation != generation_) return; // the model opened and holds its folder now
    root() = *saved_;
    root_generation = saved_generation_;
    ++root_changes;
}

fs::path held_root() {
    return root().held ? root().path : fs::path();
}

void mark_settled_elsewhere(const fs::path& model) {
    if (root().held && spelled_below_root(model)) root().settled_elsewhere = model;
}

std::string settled_elsewhere_text(const fs::path& model) {
    return "The change of the files of " + model.string() +
           " was settled by another program; open the model again.";
}

void refuse_settled_elsewhere(const fs::path& p) {
    const Root& r = root();
    if (r.held && !r.settled_elsewhere.empty() && below_root(p))
        throw Refusal(75, settled_elsewhere_text(r.settled_elsewhere));
}

CommandScope::CommandScope() noexcept {
    ++command_depth;
    ++command_generation;
}

CommandScope::~CommandScope() {
    --command_depth;
    ++command_generation; // what runs after it (the command that opened a dialog) checks again
}

void user_waited() noexcept {
    ++command_generation; // what the command decided before the wait is decided again
}

namespace {

// Holds the folder of the path `p` the user picked: below the held folder when a link on the way
// leads out of it, and outside it (`outside`) whatever it is.
void hold_pick(const fs::path& p, bool outside) {
    PickedFolder pick;
    if (const auto rel = spelled_below_root(p)) {
        const fs::path folder = rel->parent_path();
        if (folder.empty() || folder == ".") return;
        // A pick counts only after the held folder's own check passes.
        const int rootfd = checked_root(); // the record's own descriptor, never closed here
        if (rootfd < 0) return;
        // Below the folder unless its way leads out (a part not there yet ends the way below it).
        const UniqueFd below(walk_beneath(held_base(rootfd), folder, O_PATH | O_DIRECTORY, 0, nullptr));
        if (below || errno != EXDEV) return;
        pick.rel = folder;
        pick.path = root().path / folder;
    } else {
        if (!outside) return;
        pick.path = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    }
    // The folder the picked path leads to now, held with the pick: writes go beneath it.
    auto fd = std::make_shared<const UniqueFd>(::open(pick.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // (A folder not there yet is recorded without one: what looks it up names it missing, and a
    // write into it is refused.)
    struct stat st {};
    if (*fd && ::fstat(fd->get(), &st) == 0) {
        pick.dev = st.st_dev;
        pick.ino = st.st_ino;
        pick.fd = std::move(fd);
    }
    pick.plain = plain_path(pick.path);
    pick.canonical = pick.fd ? canonical_of(pick.fd->get()) : fs::path();
    if (!picks_current()) picked_folders = {root_generation, root().fd, {}, {}, {}};
    auto& folders = picked_folders.folders;
    const auto same = std::find_if(folders.begin(), folders.end(), [&](const PickedFolder& f) {
        return f.rel == pick.rel && f.plain == pick.plain;
    });
    if (same != folders.end())
        *same = std::move(pick); // picked again: the folder it leads to now
    else
        folders.push_back(std::move(pick));
}

} // namespace

void user_picked(const fs::path& p) {
    hold_pick(p, true);
}

PickedAsHeld::PickedAsHeld() noexcept {
    ++picked_as_held;
}

PickedAsHeld::~PickedAsHeld() {
    --picked_as_held;
}

void user_picked_to_read(const fs::path& p) {
    hold_pick(p, false);
    const auto rel = spelled_below_root(p);
    if (!rel) {
        // Outside the held folder it is read by its path, also in a folder picked to be written.
        if (!picks_current()) picked_folders = {root_generation, root().fd, {}, {}, {}};
        auto& files = picked_folders.files_outside;
        if (std::find(files.begin(), files.end(), plain_path(p)) == files.end())
            files.push_back(plain_path(p));
        return;
    }
    if (*rel == ".") return;
    // Read by its path only when its way leads out of the folder it lies in: the held folder, or
    // a folder picked there (a file of runs kept on another disk that links to a third).
    UniqueFd below;
    fs::path inside;
    if (const PickedFolder* pick = picked_folder_of(p, inside)) {
        const int fd = checked_pick(*pick, false);
        if (fd < 0) return;
        below.reset(walk_beneath(picked_base(*pick, fd), inside, O_PATH, 0, nullptr));
    } else {
        const int rootfd = checked_root();
        if (rootfd < 0) return;
        below.reset(walk_beneath(held_base(rootfd), *rel, O_PATH, 0, nullptr));
    }
    if (below || errno != EXDEV) return;
    if (!picks_current()) picked_folders = {root_generation, root().fd, {}, {}, {}};
    if (std::find(picked_folders.files.begin(), picked_folders.files.end(), *rel) ==
        picked_folders.files.end())
        picked_folders.files.push_back(*rel);
}

namespace {

// Whether `p` is a file the user picked to read whose way leads out (user_picked_to_read).
// Outside the held folder: a file picked to read in a folder picked to be written.
bool picked_to_read(const fs::path& p) {
    if (!picks_current()) return false;
    const auto& files = picked_folders.files;
    if (const auto rel = spelled_below_root(p))
        return std::find(files.begin(), files.end(), *rel) != files.end();
    const auto& outside = picked_folders.files_outside;
    fs::path inside;
    return !outside.empty() && picked_folder_of(p, inside) &&
           std::find(outside.begin(), outside.end(), plain_path(p)) != outside.end();
}

// Opens `p` as root_open does; a path outside the held folder is opened by its path, or with
// `own_folder` beneath the folder it lies in, opened by its path, by the same rule.
int open_path(const fs::path& p, int flags, mode_t mode, bool own_folder) {
    if (flags & (O_CREAT | O_TMPFILE)) ++name_changes;
    // A file the user picked to read is read by its path, wherever its link leads, once the held
    // folder's check passes where it is spelled below it.
    if ((flags & O_ACCMODE) == O_RDONLY && !(flags & (O_CREAT | O_TRUNC)) && picked_to_read(p)) {
        if (spelled_below_root(p)) checked_root_or_raise();
        return ::open(p.c_str(), flags | O_CLOEXEC, mode);
    }
    // In a folder the user picked, reads, looks and writes go beneath the folder the pick led to.
    fs::path inside;
    if (const PickedFolder* pick = picked_folder_of(p, inside)) {
        if (Root_Open_Hook) Root_Open_Hook(p);
        const int fd = checked_pick(*pick, true);
        if (fd < 0) return -1;
        return open_beneath(picked_base(*pick, fd), inside, flags, mode);
    }
    if (const auto rel = below_root(p)) {
        const int rootfd = checked_root_or_raise();
        if (Root_Open_Hook) Root_Open_Hook(p);
        return open_beneath(held_base(rootfd), *rel, flags, mode);
    }
    if (!own_folder) return ::open(p.c_str(), flags | O_CLOEXEC, mode);
    const auto own = open_own_folder(folder_of(p));
    if (!own) return -1;
    return open_beneath(own->base(), p.filename(), flags, mode);
}

} // namespace

int root_open(const fs::path& p, int flags, mode_t mode) {
    return open_path(p, flags, mode, false);
}

int open_regular(const fs::path& p, int flags, mode_t mode, Beneath beneath) {
    const auto refuse = [&]() { raise(75, std::string(error_text(75)) + ": " + p.string()); };
    const int fd = open_path(p, flags | O_NONBLOCK | O_NOCTTY, mode, beneath == Beneath::OwnFolder);
    if (fd < 0) {
        if (errno == EXDEV) throw Refusal(75, link_out_text(p));
        if (errno == ENXIO || errno == EISDIR) refuse();
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse();
    }
    if (!(flags & O_NONBLOCK)) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
    return fd;
}

std::optional<fs::path> link_destination(const fs::path& p) {
    fs::path where;
    fs::path inside;
    if (const PickedFolder* pick = picked_folder_of(p, inside); pick && inside != ".") {
        const int fd = checked_pick(*pick, true);
        if (fd < 0) return std::nullopt;
        const UniqueFd to(walk_beneath(picked_base(*pick, fd), inside, O_PATH, 0, &where));
        if (!to) return std::nullopt;
        return pick->path / where;
    }
    if (const auto rel = below_root(p); rel && *rel != ".") {
        const int rootfd = checked_root_or_raise();
        const UniqueFd to(walk_beneath(held_base(rootfd), *rel, O_PATH, 0, &where));
        if (!to) return std::nullopt;
        return root().path / where;
    }
    const auto own = open_own_folder(folder_of(p));
    if (!own || p.filename().empty()) return std::nullopt;
    const UniqueFd to(walk_beneath(own->base(), p.filename(), O_PATH, 0, &where));
    if (!to) return std::nullopt;
    return p.parent_path() / where;
}

FolderEntry root_entry(const fs::path& p) {
    FolderEntry e;
    e.folder.reset(open_parent(p, e.name, true));
    return e;
}

int root_lstat(const fs::path& p, struct stat& st) {
    const auto rel = below_root(p);
    // (In a folder the user picked, beneath the pick's descriptor after its check.)
    fs::path inside;
    if (!rel && !picked_folder_of(p, inside)) return ::lstat(p.c_str(), &st);
    if (rel && *rel != "." && !rel->has_parent_path()) {
        // A name in the held folder itself: looked at through the held descriptor.
        const int rootfd = checked_root_or_raise();
        if (Root_Open_Hook) Root_Open_Hook(p);
        return ::fstatat(rootfd, rel->c_str(), &st, AT_SYMLINK_NOFOLLOW);
    }
    const FolderEntry e = root_entry(p);
    if (!e.folder) return -1;
    return ::fstatat(e.folder.get(), e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

int root_stat(const fs::path& p, struct stat& st) {
    fs::path inside;
    if (!below_root(p) && !picked_folder_of(p, inside)) return ::stat(p.c_str(), &st);
    const UniqueFd fd(open_path(p, O_PATH | O_CLOEXEC, 0, false));
    if (!fd) return -1;
    return ::fstat(fd.get(), &st);
}

namespace {

// The names of the held folder itself as last listed within a command, and what they were listed
// under: they hold while the command has not waited for the user, the held record is the same, no
// name was made, moved or removed through this program and the folder's own times and link count
// are as they were (a name made by another program moves them on every local disk).
struct {
    bool made = false;
    std::uint64_t command = 0, record = 0, names = 0;
    struct stat folder {};
    std::vector<std::string> list;
} kept_names;

bool same_folder_state(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_nlink == b.st_nlink &&
           a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The held folder's descriptor when `folder` is the held folder itself (not a pick), inside a
// command: its names may be kept. -1 otherwise.
int keeping_folder(const fs::path& folder, bool raising) {
    if (command_depth == 0) return -1;
    fs::path inside;
    if (picked_folder_of(folder, inside)) return -1;
    const auto rel = below_root(folder);
    if (!rel || *rel != ".") return -1;
    return raising ? checked_root_or_raise() : checked_root();
}

} // namespace

const std::vector<std::string>* kept_root_names(const fs::path& folder) {
    const int rootfd = keeping_folder(folder, false);
    if (rootfd < 0 || !kept_names.made || kept_names.command != command_generation ||
        kept_names.record != root_changes || kept_names.names != name_changes)
        return nullptr;
    struct stat now {};
    if (::fstat(rootfd, &now) != 0 || !same_folder_state(now, kept_names.folder)) return nullptr;
    return &kept_names.list;
}

std::optional<std::vector<std::string>> root_list(const fs::path& folder) {
    if (const auto* kept = kept_root_names(folder)) return *kept;
    const int keep_at = keeping_folder(folder, true);
    struct stat before {};
    const bool keep = keep_at >= 0 && ::fstat(keep_at, &before) == 0;
    const std::uint64_t names_before = name_changes;
    const UniqueFd at(root_open_folder(folder));
    if (!at) return std::nullopt;
    const int fd = ::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
        errno = 0;
    }
    const int e = errno;
    ::closedir(dir);
    if (e) {
        errno = e;
        return std::nullopt;
    }
    // Kept only when nothing moved while it was read.
    struct stat after {};
    if (keep && names_before == name_changes && ::fstat(keep_at, &after) == 0 &&
        same_folder_state(before, after))
        kept_names = {true, command_generation, root_changes, name_changes, after, names};
    return names;
}

int root_access(const fs::path& p, int how) {
    fs::path inside;
    if (!below_root(p) && !picked_folder_of(p, inside)) return ::access(p.c_str(), how);
    const FolderEntry e = root_entry(p);
    if (!e.folder) return -1;
    return ::faccessat(e.folder.get(), e.name.c_str(), how, 0);
}

namespace {

// `act` on the parents of `from` and `to`, each opened as open_parent opens it, and their last names.
template <class Act> int at_two_names(const fs::path& from, const fs::path& to, Act act) {
    std::string from_name, to_name;
    const UniqueFd a(open_parent(from, from_name, false));
    if (!a) return -1;
    const UniqueFd b(open_parent(to, to_name, false));
    if (!b) return -1;
    return act(a.get(), from_name.c_str(), b.get(), to_name.c_str());
}

int unlink_at_parent(const fs::path& p, int flags) {
    std::string name;
    const UniqueFd dir(open_parent(p, name, false));
    if (!dir) return -1;
    return ::unlinkat(dir.get(), name.c_str(), flags);
}

} // namespace

int root_rename(const fs::path& from, const fs::path& to) {
    return at_two_names(from, to, ::renameat);
}

int root_rename_noreplace(const fs::path& from, const fs::path& to) {
    return at_two_names(from, to, [](int a, const char* f, int b, const char* t) {
        return ::renameat2(a, f, b, t, RENAME_NOREPLACE);
    });
}

int root_link(const fs::path& from, const fs::path& to) {
    return at_two_names(from, to,
                        [](int a, const char* f, int b, const char* t) { return ::linkat(a, f, b, t, 0); });
}

int root_unlink(const fs::path& p) {
    return unlink_at_parent(p, 0);
}

int root_remove(const fs::path& p) {
    std::string name;
    const UniqueFd dir(open_parent(p, name, true));
    if (!dir) return -1;
    return ::unlinkat(dir.get(), name.c_str(), 0);
}

int root_rmdir(const fs::path& p) {
    return unlink_at_parent(p, AT_REMOVEDIR);
}

int root_mkdir(const fs::path& p, mode_t mode) {
    std::string name;
    const UniqueFd dir(open_parent(p, name, true));
    if (!dir) return -1;
    return ::mkdirat(dir.get(), name.c_str(), mode);
}

bool root_remove_all(const fs::path& p) noexcept {
    std::string name;
    int fd = -1;
    try {
        fd = open_parent(p, name, false);
    } catch (...) {
        return false;
    }
    const UniqueFd dir(fd);
    if (!dir) return false;
    return remove_tree_at(dir.get(), name.c_str());
}

void check_root(const fs::path& p) {
    if (below_root(p)) checked_root_or_raise();
}

int root_open_folder(const fs::path& folder) {
    // In a folder the user picked: beneath the folder the pick led to, after its check.
    fs::path inside;
    if (const PickedFolder* pick = picked_folder_of(folder, inside)) {
        if (Root_Open_Hook) Root_Open_Hook(folder);
        const int fd = checked_pick(*pick, true);
        if (fd < 0) return -1;
        return open_beneath(picked_base(*pick, fd), inside, O_PATH | O_DIRECTORY, 0);
    }
    if (const auto rel = below_root(folder)) {
        const int rootfd = checked_root_or_raise();
        if (Root_Open_Hook) Root_Open_Hook(folder);
        return open_beneath(held_base(rootfd), *rel, O_PATH | O_DIRECTORY, 0);
    }
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::vector<std::string> held_root_names() {
    std::vector<std::string> names;
    const Root& r = root();
    if (!r.fd || !r.fd->valid()) return names;
    const int fd = ::openat(r.fd->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace qx
