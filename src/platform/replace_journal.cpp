#include "platform/replace_journal.h"

#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qx {

int (*Replace_Step_Hook)(ChangeStep step) = nullptr;

namespace {

constexpr const char* kHeader = "Quorvex file replacement journal";

fs::path folder_of(const fs::path& p) {
    return p.parent_path().empty() ? fs::path(".") : p.parent_path();
}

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

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int hi = text[i] == '%' && i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
        const int lo = hi >= 0 ? hex_digit(text[i + 2]) : -1;
        if (lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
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

fs::path journal_path_of(const std::string& text, const fs::path& folder) {
    const fs::path p(unescaped(text));
    return p.is_absolute() ? p : folder / p;
}

// The failure a test hook makes of the step, else 0.
int announce_step(ChangeStep step) {
    return Replace_Step_Hook ? Replace_Step_Hook(step) : 0;
}

bool exists_no_follow(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Makes what was written into `folder` last through a crash of the machine.
void flush_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void change_rename(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    int e = announce_step(ChangeStep::Rename);
    if (e == 0 && ::rename(from.c_str(), to.c_str()) != 0) e = errno;
    if (e) ec = std::error_code(e, std::generic_category());
}

void keep_aside(const fs::path& target, const fs::path& aside, std::error_code& ec) {
    ec.clear();
    int e = announce_step(ChangeStep::Link);
    if (e == 0 && ::link(target.c_str(), aside.c_str()) == 0) return;
    if (e == 0) e = errno;
    // A file system that takes no hard links: the old file itself steps aside.
    if (e == EPERM || e == EOPNOTSUPP || e == ENOSYS || e == EMLINK) {
        change_rename(target, aside, ec);
        return;
    }
    ec = std::error_code(e, std::generic_category());
}

void change_remove(const fs::path& p) {
    if (announce_step(ChangeStep::Remove)) return;
    std::error_code ec;
    fs::remove_all(p, ec);
}

bool put_back(const JournalEntry& e, bool& changed) {
    changed = false;
    std::error_code ec;
    if (!e.had_old) {
        // Only a file the change placed there goes.
        if (fs::symlink_status(e.target, ec).type() != fs::file_type::regular) return true;
        changed = fs::remove(e.target, ec);
        return !ec;
    }
    if (!exists_no_follow(e.aside)) return true; // the old file never moved
    // A hard link that is still the target itself is only removed (rename does nothing then).
    const bool same = fs::equivalent(e.aside, e.target, ec);
    if (!same) {
        ec.clear();
        change_rename(e.aside, e.target, ec);
        if (ec) return false;
        changed = true;
        return true;
    }
    fs::remove(e.aside, ec);
    return !ec;
}

ReplaceJournal::ReplaceJournal(const fs::path& model, const std::string& id,
                               const std::vector<JournalEntry>& entries)
    : path_(work_path(model, WorkKind::Journal, id)) {
    const fs::path folder = folder_of(path_);
    std::string text = std::string(kHeader) + "\n";
    text += "model " + escaped(model.filename().string()) + "\n";
    text += "id " + id + "\n";
    for (const JournalEntry& e : entries)
        text += std::string(e.had_old ? "old " : "new ") + journal_text(e.target, folder) + "\t" +
                journal_text(e.aside, folder) + "\n";
    text += "end\n";
    try {
        write_replacement(path_, path_, text);
    } catch (const RuntimeError&) {
        raise(75, std::string(error_text(75)) + ": " + path_.string());
    }
    flush_folder(folder);
}

bool ReplaceJournal::remove() {
    if (announce_step(ChangeStep::Remove) || ::unlink(path_.c_str()) != 0) return false;
    flush_folder(folder_of(path_));
    return true;
}

JournalContents read_journal(const fs::path& journal) {
    JournalContents c;
    const auto bytes = try_read_whole_file(journal);
    if (!bytes) return c;
    const fs::path folder = folder_of(journal);
    std::size_t at = 0;
    bool first = true;
    while (at < bytes->size()) {
        std::size_t end = bytes->find('\n', at);
        if (end == std::string::npos) break; // a line cut short
        const std::string line = bytes->substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != kHeader) return c;
            first = false;
        } else if (line.starts_with("model ")) {
            c.model = unescaped(line.substr(6));
        } else if (line.starts_with("id ")) {
            c.id = line.substr(3);
        } else if (line.starts_with("old ") || line.starts_with("new ")) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos) return c;
            c.entries.push_back({journal_path_of(line.substr(4, tab - 4), folder),
                                 journal_path_of(line.substr(tab + 1), folder), line[0] == 'o'});
        } else if (line == "end") {
            c.complete = true;
            return c;
        }
    }
    return c;
}

} // namespace qx
