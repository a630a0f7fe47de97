#include "platform/machine_identity.h"

#include "platform/work_names.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <optional>
#include <vector>

namespace qx {

namespace {

// This program's own id, the message of the machine's application-specific id.
constexpr std::array<unsigned char, 16> kProgramId = {0x29, 0xb3, 0x76, 0x4e, 0x07, 0x23, 0x4f, 0x95,
                                                      0x9a, 0x60, 0xe3, 0x1e, 0xa7, 0x7f, 0x4d, 0x17};

constexpr std::size_t kIdentityBytes = 4; // kept of the application-specific id

// A file's time and the time a boot began may differ by a second each way (whole seconds, and the
// boot's start worked out from two clocks), and a FAT disk keeps times in two-second steps.
constexpr std::int64_t kTimeSlack = 2;

// The bytes of the small file `path` (a few hundred at most are read); empty when it cannot be read.
std::string small_file_text(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {};
    char bytes[1024];
    ssize_t n;
    do
        n = ::read(fd, bytes, sizeof bytes);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool all_digits(const std::string& s, std::size_t most) {
    return !s.empty() && s.size() <= most && s.find_first_not_of("0123456789") == std::string::npos;
}

// The program the process `pid` runs, as /proc names it (other users' processes too); empty when
// it cannot be told.
std::string process_program(pid_t pid) {
    std::string comm = small_file_text(("/proc/" + std::to_string(pid) + "/comm").c_str());
    if (comm.ends_with('\n')) comm.pop_back();
    return comm;
}

// Seconds of the clock `clock`.
std::int64_t clock_seconds(clockid_t clock) {
    struct timespec t {};
    return ::clock_gettime(clock, &t) == 0 ? static_cast<std::int64_t>(t.tv_sec) : 0;
}

// A mount as /proc/self/mountinfo lists it: its file-system type and its source, as named there.
struct MountLine {
    std::string type, source;
};

// A field of /proc/self/mountinfo with its escapes ("\040" for a blank, and so on) undone.
std::string mount_field(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The line of /proc/self/mountinfo of the mount whose id is `id` (where the kernel tells a
// file's mount id), else of the first mount of the device `dev`; none where there is none or
// the list cannot be read whole. ("<id> <parent> <major>:<minor> <root> <point> <options> [<optional
// fields>] - <type> <source> <super options>")
std::optional<MountLine> mount_line(std::optional<std::uint64_t> id, dev_t dev) {
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    const std::string device = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    const std::string mount_id = id ? std::to_string(*id) : std::string();
    std::optional<MountLine> by_device;
    std::string pending;
    char bytes[65536];
    // A list longer than this is not read on: every loop ends.
    constexpr std::size_t kMostBytes = std::size_t{64} << 20;
    std::size_t read_in = 0;
    bool ended = false;
    while (!ended && read_in < kMostBytes) {
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break; // not read whole: no line of it is taken
        if (n == 0) {
            ended = true;
            if (pending.empty()) break;
            pending += '\n';
        } else {
            read_in += static_cast<std::size_t>(n);
            pending.append(bytes, static_cast<std::size_t>(n));
        }
        std::size_t at = 0;
        for (std::size_t end; (end = pending.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string_view line(pending.data() + at, end - at);
            std::vector<std::string_view> fields;
            for (std::size_t from = 0; from < line.size();) {
                const std::size_t blank = std::min(line.find(' ', from), line.size());
                fields.push_back(line.substr(from, blank - from));
                from = blank + 1;
            }
            if (fields.size() < 7) continue;
            const auto dash = std::find(fields.begin() + 6, fields.end(), "-");
            if (fields.end() - dash < 3) continue;
            const MountLine m{mount_field(dash[1]), mount_field(dash[2])};
            if (id && fields[0] == mount_id) {
                ::close(fd);
                return m;
            }
            if (!by_device && fields[2] == device) by_device = m;
        }
        pending.erase(0, at);
    }
    ::close(fd);
    return ended && !id ? by_device : std::nullopt;
}

// File systems whose files lie on another machine or are shared between machines, by the type
// statfs gives.
bool network_magic(std::uint32_t magic) {
    switch (magic) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case NCP_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case AFS_FS_MAGIC:
    case CODA_SUPER_MAGIC:
    case CEPH_SUPER_MAGIC:
    case V9FS_MAGIC:
    case OCFS2_SUPER_MAGIC:
    case 0x01161970: // gfs2
        return true;
    default:
        return false;
    }
}

// Whether a mount of the type `type`, as /proc/self/mountinfo names it ("ext4", "nfs4",
// "fuse.sshfs", "fuseblk"), whose source is a block device of this machine (`block_source`), is on a
// disk of this machine.
bool mount_of_this_machine(std::string_view type, bool block_source) {
    // Any FUSE file system may show files that lie anywhere; one of a block device of this machine
    // (the kernel opens the device for "fuseblk") shows that disk.
    if (type == "fuseblk") return true;
    if (type == "fuse" || type.starts_with("fuse.")) return block_source;
    // Shares of other machines, disks shared by a cluster and a virtual machine's host folders.
    static constexpr std::string_view kShared[] = {
        "nfs",  "nfs4",     "cifs",  "smb3",     "smbfs",     "ncpfs",  "ncp",    "afs",
        "coda", "ceph",     "9p",    "virtiofs", "glusterfs", "lustre", "gpfs",   "ocfs2",
        "gfs2", "orangefs", "pvfs2", "beegfs",   "vboxsf",    "vmhgfs", "prl_fs", "davfs",
    };
    return std::find(std::begin(kShared), std::end(kShared), type) == std::end(kShared);
}

} // namespace

std::string machine_identity(std::string_view machine_id) {
    if (machine_id.ends_with('\n')) machine_id.remove_suffix(1);
    if (machine_id.size() != 32) return {};
    std::array<unsigned char, 16> id{};
    for (std::size_t i = 0; i < id.size(); ++i) {
        const int high = hex_value(machine_id[2 * i]), low = hex_value(machine_id[2 * i + 1]);
        if (high < 0 || low < 0) return {};
        id[i] = static_cast<unsigned char>(high * 16 + low);
    }
    if (std::all_of(id.begin(), id.end(), [](unsigned char b) { return b == 0; })) return {};
    if (sodium_init() < 0) return {};
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> code{};
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, id.data(), id.size());
    crypto_auth_hmacsha256_update(&state, kProgramId.data(), kProgramId.size());
    crypto_auth_hmacsha256_final(&state, code.data());
    sodium_memzero(&state, sizeof state);
    sodium_memzero(id.data(), id.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < kIdentityBytes; ++i) {
        out += kHex[code[i] >> 4];
        out += kHex[code[i] & 15];
    }
    return out;
}

const std::string& work_machine() {
    if (Work_Machine_Override) return *Work_Machine_Override;
    static const std::string identity = [] {
        std::string id = machine_identity(small_file_text("/etc/machine-id"));
        if (id.empty()) id = machine_identity(small_file_text("/var/lib/dbus/machine-id"));
        return id;
    }();
    return identity;
}

ThisBoot this_boot() {
    if (Work_Boot_Override) return *Work_Boot_Override;
    static const std::string id = [] {
        std::string text = small_file_text("/proc/sys/kernel/random/boot_id");
        if (text.ends_with('\n')) text.pop_back();
        const bool uuid = text.size() == 36 && std::all_of(text.begin(), text.end(), [](char c) {
                              return c == '-' || hex_value(c) >= 0;
                          });
        return uuid ? text : std::string();
    }();
    // Worked out each time: the clock may have been set since.
    const std::int64_t now = clock_seconds(CLOCK_REALTIME), up = clock_seconds(CLOCK_BOOTTIME);
    return {id, now > 0 && up > 0 && now > up ? now - up : 0};
}

bool of_this_machine(const std::string& host, const std::string& machine, const std::string& boot) {
    if (host != work_host()) return false;
    // A record without an identity (an earlier release's, or one written on a machine without a
    // machine id) is told by its host name.
    if (machine.empty()) return true;
    if (work_machine().empty() || machine != work_machine()) return false;
    return boot.empty() || boot == this_boot().id;
}

bool recorded_program_runs(const RecordedProgram& r) {
    if (!of_this_machine(r.host, r.machine, r.boot)) return false;
    if (r.process <= 0 || r.process > std::numeric_limits<pid_t>::max() || r.process == ::getpid())
        return false;
    // A file older than this boot was named by a process of an earlier boot, whatever runs under
    // its number now.
    if (const std::int64_t began = this_boot().began;
        r.written && began > 0 && *r.written + kTimeSlack < began)
        return false;
    const auto pid = static_cast<pid_t>(r.process);
    if (r.started.empty()) return process_runs(r.process);
    // (Without /proc, neither a start time nor a program can be told: it is not taken to run.)
    if (process_start_time(pid) != r.started) return false;
    const std::string program = process_program(pid);
    return !program.empty() && program == process_program(::getpid());
}

std::string process_namespace() {
    struct stat st {};
    return ::stat("/proc/self/ns/pid", &st) == 0 && st.st_ino != 0 ? std::to_string(st.st_ino)
                                                                   : std::string();
}

bool disk_of_this_machine(int fd) {
    struct statfs fs {};
    struct stat st {};
    if (::fstatfs(fd, &fs) != 0 || ::fstat(fd, &st) != 0) return false;
    if (network_magic(static_cast<std::uint32_t>(fs.f_type))) return false;
    std::optional<std::uint64_t> id;
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &sx) == 0 &&
        (sx.stx_mask & STATX_MNT_ID))
        id = sx.stx_mnt_id;
    const std::optional<MountLine> m = mount_line(id, st.st_dev);
    // Without its mount's line, a FUSE file system is not known to show a disk of this machine.
    if (!m) return static_cast<std::uint32_t>(fs.f_type) != FUSE_SUPER_MAGIC;
    struct stat source {};
    const bool block =
        m->source.starts_with('/') && ::stat(m->source.c_str(), &source) == 0 && S_ISBLK(source.st_mode);
    return mount_of_this_machine(m->type, block);
}

std::string process_start_time(pid_t pid) {
    const std::string text = small_file_text(("/proc/" + std::to_string(pid) + "/stat").c_str());
    // "<pid> (<program>) <state> ...": the program's name may hold blanks and ')', so the fields
    // from the third on follow the last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::vector<std::string> fields; // from the third on
    std::size_t at = close + 1;
    while (fields.size() < 20) {
        at = text.find_first_not_of(" \n", at);
        if (at == std::string::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        fields.push_back(text.substr(at, end - at));
        at = end;
    }
    // A zombie or a dead process holds no model: its locks are gone with it.
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return {};
    return all_digits(fields[19], 20) ? fields[19] : std::string(); // field 22
}

} // namespace qx
