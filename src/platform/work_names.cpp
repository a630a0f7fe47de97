#include "platform/work_names.h"

#include "platform/text_units.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>

namespace qx {

namespace {

constexpr const char* kKinds[] = {"tmp", "new", "old", "journal", "moved"};

constexpr std::size_t kNameMax = 255;     // bytes of a file name
constexpr std::size_t kHashDigits = 8;    // of the hash that stands for a name's cut part
constexpr std::size_t kExtensionMax = 16; // a longer extension is cut with the rest

// The hash of a name cut short, of its case-folded bytes (FNV-1a), as eight hexadecimal digits.
std::string name_hash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (const char c : fold_case(name)) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(kHashDigits, '0');
    for (std::size_t i = kHashDigits; i-- > 0; h >>= 4)
        out[i] = kHex[h & 15];
    return out;
}

// The extension a shortened name keeps: from its last dot, when that is not the first character
// and the extension is short.
std::string kept_extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot > kExtensionMax) return {};
    return name.substr(dot);
}

// `name` cut to at most `room` bytes: its beginning (whole characters), "~", its hash and its
// extension.
std::string shortened(const std::string& name, std::size_t room) {
    const std::string tail = "~" + name_hash(name) + kept_extension(name);
    std::size_t keep = room > tail.size() ? room - tail.size() : 0;
    keep = std::min(keep, name.size() - 1);
    while (keep > 0 && utf8_continuation(name[keep]))
        --keep;
    return name.substr(0, keep) + tail;
}

// A process or call number as the program writes it: digits without a leading zero (0 itself).
bool written_number(const std::string& s) {
    return !s.empty() && s.size() <= 18 && (s[0] != '0' || s.size() == 1) &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `s` is a machine's identity as a host part carries it: eight lower-case hexadecimal digits.
bool identity_digits(std::string_view s) {
    return s.size() == kHashDigits &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

const std::string& work_host() {
    if (!Work_Host_Override.empty()) return Work_Host_Override;
    static const std::string host = [] {
        char name[HOST_NAME_MAX + 1] = {};
        std::string h = ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
        if (h.empty()) h = "localhost";
        std::replace(h.begin(), h.end(), '.', '_');
        std::replace(h.begin(), h.end(), '/', '_');
        std::replace(h.begin(), h.end(), '~', '_');
        return h;
    }();
    return host;
}

std::string work_id_host() {
    const std::string& machine = work_machine();
    return machine.empty() ? work_host() : work_host() + "~" + machine;
}

std::string new_work_id() {
    // The numbers of a process start at a random point: a name left by an earlier process of the
    // same id is not met again.
    static std::atomic<unsigned long> next{std::random_device{}() % 1000000000ul};
    return work_id_host() + "." + std::to_string(::getpid()) + "." + std::to_string(++next);
}

std::filesystem::path work_path(const std::filesystem::path& file, WorkKind kind, const std::string& id) {
    const std::string tail = std::string(".") + kKinds[static_cast<int>(kind)] + "." + id;
    std::string base = file.filename().string();
    if (1 + base.size() + tail.size() > kNameMax)
        base = shortened(base, kNameMax > tail.size() + 1 ? kNameMax - tail.size() - 1 : 0);
    return file.parent_path() / ("." + base + tail);
}

std::string name_cut_short(const std::string& name) {
    return name.size() > kNameMax ? shortened(name, kNameMax) : name;
}

std::optional<WorkName> parse_work_name(const std::string& filename) {
    if (filename.size() < 2 || filename[0] != '.') return std::nullopt;
    // From the end: n, pid, host, kind; what is left is the name served.
    std::string parts[4];
    std::size_t end = filename.size();
    for (std::string& part : parts) {
        const std::size_t dot = filename.rfind('.', end - 1);
        if (dot == std::string::npos || dot == 0 || dot + 1 >= end) return std::nullopt;
        part = filename.substr(dot + 1, end - dot - 1);
        end = dot;
    }
    const std::string &n = parts[0], &pid = parts[1], &host = parts[2], &kind = parts[3];
    if (!written_number(n) || !written_number(pid)) return std::nullopt;
    const auto k = std::find(std::begin(kKinds), std::end(kKinds), kind);
    if (k == std::end(kKinds)) return std::nullopt;
    WorkName w;
    w.base = filename.substr(1, end - 1);
    if (w.base.empty()) return std::nullopt;
    w.kind = static_cast<WorkKind>(k - std::begin(kKinds));
    // "<host>~<identity>"; a host part without an identity of that form is a host name (of an
    // earlier release, or of a machine without an identity).
    w.host = host;
    if (const std::size_t tilde = host.rfind('~');
        tilde != std::string::npos && tilde > 0 && identity_digits(std::string_view(host).substr(tilde + 1))) {
        w.host = host.substr(0, tilde);
        w.machine = host.substr(tilde + 1);
    }
    // A host name of digits alone is none the program writes but this machine's own: a dated name
    // such as ".m.hea.old.2024.12.31" is no work name.
    if (std::all_of(w.host.begin(), w.host.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        w.host != work_host())
        return std::nullopt;
    w.pid = std::stol(pid);
    w.id = host + "." + pid + "." + n;
    return w;
}

bool work_base_serves(const std::string& base, const std::string& name) {
    if (equal_nocase(base, name)) return true;
    if (base.size() >= name.size()) return false;
    const std::string tail = "~" + name_hash(name) + kept_extension(name);
    if (base.size() < tail.size()) return false;
    const std::size_t keep = base.size() - tail.size();
    return equal_nocase(std::string_view(base).substr(keep), tail) &&
           equal_nocase(std::string_view(base).substr(0, keep), std::string_view(name).substr(0, keep));
}

std::optional<std::string> shortened_extension(const std::string& base) {
    // "~", the hash's digits, and the extension kept: nothing, or a dot and no further dot.
    const std::size_t at = base.rfind('~');
    if (at == std::string::npos || base.size() < at + 1 + kHashDigits) return std::nullopt;
    const std::string digits = base.substr(at + 1, kHashDigits), rest = base.substr(at + 1 + kHashDigits);
    const bool hex = std::all_of(digits.begin(), digits.end(),
                                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!hex || !(rest.empty() || (rest[0] == '.' && rest.find('.', 1) == std::string::npos)))
        return std::nullopt;
    return rest;
}

bool of_this_machine(const WorkName& w) {
    return of_this_machine(w.host, w.machine);
}

bool process_runs(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace qx
