#include "platform/work_names.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <random>

namespace qx {

namespace {

constexpr const char* kKinds[] = {"tmp", "new", "old", "journal"};

bool all_digits(const std::string& s) {
    return !s.empty() && s.size() <= 18 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

const std::string& work_host() {
    static const std::string host = [] {
        char name[HOST_NAME_MAX + 1] = {};
        std::string h = ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
        if (h.empty()) h = "localhost";
        std::replace(h.begin(), h.end(), '.', '_');
        std::replace(h.begin(), h.end(), '/', '_');
        return h;
    }();
    return host;
}

std::string new_work_id() {
    // The numbers of a process start at a random point: a name left by an earlier process of the
    // same id is not met again.
    static std::atomic<unsigned long> next{std::random_device{}() % 1000000000ul};
    return work_host() + "." + std::to_string(::getpid()) + "." + std::to_string(++next);
}

std::filesystem::path work_path(const std::filesystem::path& file, WorkKind kind, const std::string& id) {
    const std::string name = "." + file.filename().string() + "." + kKinds[static_cast<int>(kind)] + "." + id;
    return file.parent_path() / name;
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
    if (!all_digits(n) || !all_digits(pid)) return std::nullopt;
    const auto k = std::find(std::begin(kKinds), std::end(kKinds), kind);
    if (k == std::end(kKinds)) return std::nullopt;
    WorkName w;
    w.base = filename.substr(1, end - 1);
    if (w.base.empty()) return std::nullopt;
    w.kind = static_cast<WorkKind>(k - std::begin(kKinds));
    w.host = host;
    w.pid = std::stol(pid);
    w.id = host + "." + pid + "." + n;
    return w;
}

bool process_runs(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace qx
