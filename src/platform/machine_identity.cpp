#include "platform/machine_identity.h"

#include "platform/work_names.h"

#include <fcntl.h>
#include <sodium.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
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
    if (const std::int64_t began = this_boot().began; r.written && began > 0 && *r.written + kTimeSlack < began)
        return false;
    const auto pid = static_cast<pid_t>(r.process);
    if (r.started.empty()) return process_runs(r.process);
    // (Without /proc, neither a start time nor a program can be told: it is not taken to run.)
    if (process_start_time(pid) != r.started) return false;
    const std::string program = process_program(pid);
    return !program.empty() && program == process_program(::getpid());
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
