#include "core/arrays/kept_editing_record.h"

#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/change/fingerprint.h"
#include "platform/change/journal_file.h"
#include "platform/change/journal_format.h"
#include "platform/change/journal_reading.h"
#include "platform/change/trust.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/owner_names.h"
#include "platform/read_whole.h"
#include "platform/runtime_error.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeptRecord = ".{K}";
constexpr std::size_t kKeptRecordMax = 4096; // far more than the datasets of one editor

// A backup as the record binds it: its number, looks and the print of its bytes.
std::string bound_backup_line(std::int16_t n, const FileId& id, std::uint64_t print) {
    return std::to_string(n) + " " + file_id_fields(id, ' ') + " " + fingerprint_text(print) + "\r\n";
}

// What our own record holds: "kept", then what the disk showed ("disk ..." as a change's journal
// records it), then "<dataset> <inode> <size> <seconds> <nanoseconds> <print>" a line, then "end"
// and its code under the user's key (platform/change/trust.h): the code is checked before this
// reads it. A record without our code is read in the earlier forms too: without "end".
struct Kept_Record {
    DiskFacts disk;
    std::vector<Kept_Record_Line> lines;
};

// The record `whole` (without its code line); nothing when it is not one of this program's form.
// `end_required`: only as this program writes it now, "end" last.
std::optional<Kept_Record> parse_kept_record(std::string_view whole, bool end_required) {
    if (whole.size() > kKeptRecordMax || !whole.starts_with("kept\r\n")) return std::nullopt;
    if (whole.ends_with("end\r\n"))
        whole.remove_suffix(5);
    else if (end_required)
        return std::nullopt;
    const std::string text(whole);
    Kept_Record record;
    std::size_t first = 6;
    if (text.compare(first, 5, "disk ") == 0) {
        const std::size_t end = text.find("\r\n", first);
        if (end == std::string::npos) return std::nullopt;
        const auto disk = parse_disk_fields(std::string_view(text).substr(first + 5, end - first - 5));
        if (!disk) return std::nullopt;
        record.disk = *disk;
        first = end + 2;
    }
    for (std::size_t at = first; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) return std::nullopt;
        const std::string_view line = std::string_view(text).substr(at, end - at);
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return std::nullopt;
        int n = 0;
        const auto [after, ec] = std::from_chars(line.data(), line.data() + blank, n);
        if (ec != std::errc() || after != line.data() + blank || !is_data_number(n)) return std::nullopt;
        Kept_Record_Line b;
        b.dataset = static_cast<std::int16_t>(n);
        std::string_view rest;
        const auto file = parse_file_id_fields(line.substr(blank + 1), ' ', &rest);
        if (!file || file->ino == 0) return std::nullopt;
        b.file = *file;
        if (!rest.empty()) {
            b.print = fingerprint_from_text(rest);
            if (!b.print) return std::nullopt;
        } else if (line.back() == ' ') {
            return std::nullopt;
        }
        record.lines.push_back(b);
        at = end + 2;
    }
    return record;
}

// Whether the backup `backup` (a look at it now: `look`) is the very file the line `b` bound: its
// bytes are those bound (its looks, in a record of an earlier version), and its inode number is
// too where `numbers` bind.
bool is_bound(const fs::path& backup, const FileLook& look, const Kept_Record_Line& b, bool numbers) {
    if (look.failed || !look.regular) return false;
    if (!b.print) return looks_agree(look.id, b.file, numbers);
    const auto print = fingerprint_file(backup);
    return print && print->size == b.file.size && print->print == *b.print &&
           (!numbers || look.id.ino == b.file.ino);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : ", ") + p;
    return s;
}

// The names in the model folder, listed beneath the held folder after its check.
std::vector<std::string> folder_names() {
    auto names = root_list(folder_of(fs::path(Companion_File(kKeptRecord))));
    return names ? std::move(*names) : std::vector<std::string>{};
}

} // namespace

fs::path Kept_Record_File() {
    return resolve_nocase(Companion_File(kKeptRecord));
}

std::string Kept_Record_Notice(const fs::path& record, const std::string& why) {
    return record.string() + " records an editing that was saved, but " + why + "; it is kept.";
}

std::string Kept_Record_Bytes(const std::vector<std::int16_t>& datasets) {
    // Each backup is bound as it stands: at the next opening only the very files kept here go
    // without a question (never one of another editing, nor one a record names by its looks only).
    const fs::path record = Companion_File(kKeptRecord);
    std::string text = "kept\r\ndisk " + disk_fields(folder_disk(record), true) + "\r\n";
    for (const std::int16_t n : datasets) {
        const auto backup = find_nocase(Companion_File(".T" + std::to_string(n)));
        if (!backup) continue;
        const FileLook look = file_look(*backup);
        if (look.failed) raise(75, std::string(error_text(75)) + ": " + backup->string());
        if (!look.regular || look.id.ino == 0) continue;
        const auto print = fingerprint_file(*backup);
        if (!print || print->size != look.id.size)
            raise(75, std::string(error_text(75)) + ": " + backup->string());
        text += bound_backup_line(n, look.id, print->print);
    }
    text += "end\r\n";
    // Its last line is its code under the user's key: only a record this user's program wrote
    // decides at the next opening.
    return text + record_code_line(key_for_writing(), text, Kept_Record_File().filename().string(), "\r\n");
}

void Write_Kept_Record(const std::vector<std::int16_t>& datasets) {
    // Only a record no one else may write counts at the next opening: made 0644 whatever the
    // umask, as a change's journal.
    write_record_file(Kept_Record_File(), Kept_Record_Bytes(datasets));
}

void Remove_Kept_Record() {
    const auto record = find_nocase(Companion_File(kKeptRecord));
    if (record && root_remove(*record) != 0 && errno != ENOENT) {
        const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
        raise(number, record->string() + " cannot be deleted: " + error_text(number));
    }
}

std::vector<std::string> Finish_Kept_Editing() {
    const Kept_Record_Reading r = Read_Kept_Record();
    std::vector<std::string> notices = r.notices;
    if (!r.record.empty() && !r.why.empty()) notices.push_back(Kept_Record_Notice(r.record, r.why));
    return notices;
}

Kept_Record_Reading Read_Kept_Record(bool end_editing) {
    Kept_Record_Reading r;
    const auto record = find_nocase(Companion_File(kKeptRecord));
    if (!record) return r;
    r.record = *record;
    const auto unreadable = [&](const std::string& why) {
        r.notices.push_back(Kept_Record_Notice(*record, "it cannot be read: " + why));
        return r;
    };
    const auto error = [](int e) {
        return std::string(error_text(error_number_for(std::error_code(e, std::generic_category()), 75)));
    };
    std::string_view body;
    RecordTrust trust = RecordTrust::NotOwn;
    try {
        const UniqueFd fd(root_open(*record, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        if (!fd) {
            if (errno == ENOENT) return Kept_Record_Reading{};
            return unreadable(error(errno));
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return unreadable(error(errno));
        if (!S_ISREG(st.st_mode)) return unreadable("it is no regular file");
        if (st.st_uid != ::geteuid()) {
            // Another user's record decides nothing here; only its owner's program ends it.
            const std::string owner = user_text(static_cast<unsigned>(st.st_uid));
            r.notices.push_back(Kept_Record_Notice(*record, "it belongs to " + owner + ": the program of " +
                                                                owner +
                                                                " ends it when that user opens the model"));
            return r;
        }
        int e = 0;
        auto bytes = pread_whole(fd.get(), kKeptRecordMax, &e);
        if (!bytes) return unreadable(error(e));
        r.bytes = std::move(*bytes);
        trust =
            judge_record(own_record(fd.get(), *record), r.bytes, record->filename().string(), "\r\n", &body);
    } catch (const Refusal&) {
        throw;
    } catch (const RuntimeError& e) {
        return unreadable(e.text());
    }
    const auto parsed = parse_kept_record(body, trust == RecordTrust::Ours);
    if (trust != RecordTrust::Ours) {
        const std::string why =
            trust == RecordTrust::OwnUnkeyed
                ? "it was not written by this program under your key: it came with a copy or an archive, "
                  "from another machine, or from an earlier version"
                : "it may be written by other users";
        if (!parsed) {
            r.notices.push_back(
                Kept_Record_Notice(*record, why + ", and it is not a record of this program"));
            return r;
        }
        // It ends nothing by itself; yet the editing it speaks of was saved.
        r.says_saved = true;
        r.lines = parsed->lines;
        r.numbers = numbers_hold(parsed->disk, folder_of(*record));
        r.why = why;
        return r;
    }
    if (!parsed) {
        r.notices.push_back(Kept_Record_Notice(*record, "it is not a record of this program"));
        return r;
    }
    r.says_saved = true;
    r.lines = parsed->lines;
    r.numbers = numbers_hold(parsed->disk, folder_of(*record));
    if (!end_editing) return r;
    // Only a backup that is still the very file the record bound goes. Any other is asked about
    // as a backup no record binds.
    std::vector<std::string> failures, others;
    for (const Kept_Record_Line& b : parsed->lines) {
        const auto backup = find_nocase(Companion_File(".T" + std::to_string(b.dataset)));
        if (!backup) continue; // gone already
        const FileLook look = file_look(*backup);
        if (look.none()) continue;
        if (!is_bound(*backup, look, b, r.numbers)) {
            others.push_back(backup->string());
            continue;
        }
        if (root_remove(*backup) != 0 && errno != ENOENT) {
            const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
            failures.push_back(backup->string() + " cannot be deleted: " + error_text(number));
        }
    }
    std::string joined_failures;
    for (const std::string& f : failures)
        joined_failures += (joined_failures.empty() ? "" : "; ") + f;
    const std::string unremoved = failures.empty()
                                      ? std::string()
                                      : "not all of its backups could be removed (" + joined_failures + ")";
    if (!others.empty()) {
        r.why = joined(others) + (others.size() == 1 ? " is not the backup" : " are not the backups") +
                " it kept" + (unremoved.empty() ? "" : ", and " + unremoved);
        return r;
    }
    if (!failures.empty()) {
        r.why = unremoved;
        return r;
    }
    try {
        Remove_Kept_Record();
    } catch (const RuntimeError& e) {
        r.notices.push_back(e.text());
        r.says_saved = false;
        return r;
    }
    return Kept_Record_Reading{};
}

bool Kept_Record_Binds(const Kept_Record_Reading& r, std::int16_t dataset, const fs::path& backup) {
    if (!r.says_saved) return false;
    for (const Kept_Record_Line& line : r.lines)
        if (line.dataset == dataset && is_bound(backup, file_look(backup), line, r.numbers)) return true;
    return false;
}

std::vector<fs::path> Journals_Naming_Kept_Record() {
    std::vector<fs::path> out;
    const fs::path folder = folder_of(fs::path(Companion_File(kKeptRecord)));
    const std::string record = fs::path(Companion_File(kKeptRecord)).filename().string();
    const std::string model = fs::path(state().Model_File).filename().string();
    for (const std::string& name : folder_names()) {
        const auto w = parse_work_name(name);
        if (!w || w->kind != WorkKind::Journal || !work_base_serves(w->base, model)) continue;
        try {
            // Read as another change's journal is looked at, its lock only tested. Another user's
            // journal decides nothing of the user's record unless its change runs (then it is waited
            // for); the user's own, ours or not, stands until the opening settles it or the user
            // answers its question.
            const JournalRead r(folder / name, *w, FoundJournal::How::Look);
            if (!r.bytes() || !r.names_file(record)) continue;
            if (r.runs() || r.trust() != RecordTrust::NotOwn) out.push_back(folder / name);
        } catch (const Refusal&) {
            throw;
        } catch (const RuntimeError&) {
            // Not read: it names nothing here.
        }
    }
    return out;
}

std::string End_Kept_Record(const Kept_Record_Reading& r) {
    if (r.record.empty() || !r.says_saved) return {};
    const std::string what = r.record.string() + ", the record that the editing was saved, ";
    try {
        for (const Kept_Record_Line& b : r.lines)
            if (find_nocase(Companion_File(".T" + std::to_string(b.dataset)))) return {};
        const UniqueFd fd(root_open(r.record, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat st {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return {};
        const auto now = pread_whole(fd.get(), kKeptRecordMax);
        if (!now || *now != r.bytes) return {}; // written again since: another editing's
        if (root_remove(r.record) != 0 && errno != ENOENT) {
            const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
            return what + "cannot be deleted: " + error_text(number) + ".";
        }
    } catch (const RuntimeError& e) {
        return what + "cannot be deleted: " + e.text() + ".";
    }
    return what + "was removed: no backup of that editing is left.";
}

} // namespace qx::core
