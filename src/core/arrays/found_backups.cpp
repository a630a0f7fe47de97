#include "core/arrays/found_backups.h"

#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/change/fingerprint.h"
#include "platform/change/journal_format.h"
#include "platform/change/trust.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/model_lock.h"
#include "platform/owner_names.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLeadsOut = "it leads out of the model folder";

// The names in the model folder, listed beneath the held folder after its check (its refusal
// raised when its path leads elsewhere now), as its files are opened.
std::vector<std::string> model_folder_names() {
    auto names = root_list(folder_of(fs::path(Companion_File(".T"))));
    return names ? std::move(*names) : std::vector<std::string>{};
}

// The dataset number of a name "<stem>.T<n>" (the stem and the "T" in any case), n of a data
// hundred written without leading zeros; 0 for any other name.
std::int16_t backup_number(const std::string& name, const std::string& stem) {
    if (name.size() <= stem.size() + 2 || !equal_nocase(name.substr(0, stem.size()), stem)) return 0;
    if (name[stem.size()] != '.' || (name[stem.size() + 1] != 'T' && name[stem.size() + 1] != 't')) return 0;
    const std::string digits = name.substr(stem.size() + 2);
    if (digits.size() > 4 || digits[0] == '0') return 0;
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || !is_data_number(n)) return 0;
    return static_cast<std::int16_t>(n);
}

// The status of the regular file `p`, opened (O_PATH) beneath the held folder; why it cannot be
// had otherwise (a link out, a swapped folder, no regular file, the error met).
std::string status_of(const fs::path& p, struct stat& st) {
    const auto error = [](int e) {
        return std::string(error_text(error_number_for(std::error_code(e, std::generic_category()), 75)));
    };
    int fd = -1;
    try {
        fd = root_open(p, O_PATH | O_CLOEXEC);
    } catch (const RuntimeError& e) {
        return e.text();
    }
    if (fd < 0) return errno == EXDEV ? kLeadsOut : error(errno);
    const bool got = ::fstat(fd, &st) == 0;
    const int e = errno;
    ::close(fd);
    if (!got) return error(e);
    if (!S_ISREG(st.st_mode)) return "it is no regular file";
    return {};
}

// Whether a file of `size` bytes is a dataset file of dataset n under the present grid: its two
// tables and one to 1000 whole blocks.
bool fits_grid(std::int16_t n, std::uint64_t size) {
    const dataset::Shape shape = dataset::shape_of(n, false);
    const auto block = static_cast<std::uint64_t>(shape.block_bytes());
    if (block == 0 || size < dataset::kHeadBytes + block) return false;
    const std::uint64_t rest = size - dataset::kHeadBytes;
    return rest % block == 0 && rest / block <= static_cast<std::uint64_t>(dataset::kPeriods);
}

std::string not_fitting(const Found_Backup& b) {
    if (b.refused == kLeadsOut)
        return b.backup.string() + " cannot be read: " + b.refused +
               "; it is not put back and is kept: remove the link or copy the file it leads to into the "
               "folder.";
    if (!b.refused.empty())
        return b.backup.string() + " cannot be read: " + b.refused + "; it is not put back and is kept.";
    return b.backup.string() + " does not fit the grid of this model; it is not put back and is kept.";
}

// Whether the backup `b` is the user's own file.
bool own(const Found_Backup& b) {
    return b.owner == static_cast<unsigned>(::geteuid());
}

// Whether the question asks about `b`: one that fits the present grid and is the user's own.
bool asked_about(const Found_Backup& b) {
    return b.fits && own(b);
}

// What is said of a backup the question leaves alone.
std::string left_alone(const Found_Backup& b) {
    if (!b.fits) return not_fitting(b);
    return b.backup.string() + " belongs to " + user_text(b.owner) +
           ": no record of this program binds it, so it is neither put back nor removed; it is kept.";
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : ", ") + p;
    return s;
}

// The question about the user's own backups that fit, with `notices` before it and every other
// backup named; acts on the answer and names what was kept and what cannot be done. The answer (OK
// when nothing was asked).
MsgAnswer ask_and_act(const std::vector<Found_Backup>& found, std::vector<std::string> notices,
                      const std::string& title) {
    std::vector<std::string> files, backups;
    // The names the answer writes or removes: none of them keeps a present file's bytes.
    std::vector<fs::path> going;
    for (const Found_Backup& b : found) {
        if (!asked_about(b)) {
            notices.push_back(left_alone(b));
            continue;
        }
        files.push_back(Named_With_Time(b.file));
        backups.push_back(Named_With_Time(b.backup));
        going.push_back(b.file);
        going.push_back(b.backup);
    }
    std::string text;
    for (const std::string& n : notices)
        text += n + "\n";
    if (backups.empty()) {
        if (!text.empty()) {
            text.pop_back();
            ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, title);
        }
        return MsgAnswer::OK;
    }
    const bool one = backups.size() == 1;
    text += "An editing of " + joined(files) + " did not end, or its backups could not be removed. " +
            joined(backups) + (one ? " holds" : " hold") +
            " the values from before it. No record of this program binds " +
            (one ? "this backup: it" : "these backups: they") +
            " may have come with a copy or an archive, or be another user's. Put them back?\nYes puts the "
            "earlier values back and keeps each present file whose values are in no other file as "
            "<file>.kept. No removes the backups for good and keeps the present values. Cancel changes "
            "nothing and asks again at the next opening.";
    // Without a lock file, another program may have this model open and that editing be its own.
    if (open_model_unlocked())
        text += " This model could not be locked against other programs, so the editing may be another "
                "program's that is still open: Cancel keeps everything.";
    // Nothing proves these backups the user's last copy of anything, nor the present files
    // redundant: the default changes nothing.
    const MsgAnswer a = ui().message_box(text, MsgButtons::YesNoCancel, MsgIcon::Question, title, 3);
    if (a != MsgAnswer::Yes && a != MsgAnswer::No) return MsgAnswer::Cancel;
    std::vector<std::string> failures;
    std::vector<Kept_Present> kept;
    for (const Found_Backup& b : found) {
        if (!asked_about(b)) continue;
        std::optional<Kept_Present> k;
        try {
            // The answer is about the backup as it was found: one put in its place while the
            // question was open is neither put back nor removed.
            if (!(a == MsgAnswer::Yes ? Restore_Found_Backup(b.dataset, b.backup, b.id, b.print, going, k)
                                      : Remove_Found_Backup(b.backup, b.id, b.print)))
                failures.push_back(b.backup.string() + " changed while the question was open; it is kept.");
        } catch (const RuntimeError& e) {
            failures.push_back(e.text());
        }
        if (k) kept.push_back(*k);
    }
    if (kept.empty() && failures.empty()) return a;
    std::string said;
    if (!kept.empty()) {
        said = "The present values were kept under names of their own:";
        for (const Kept_Present& k : kept)
            said += "\n" + k.file.string() + " as " + k.kept.string();
    }
    if (!failures.empty()) {
        said += std::string(said.empty() ? "" : "\n") + (a == MsgAnswer::Yes
                                                             ? "Not everything could be put back as it was:"
                                                             : "Not every backup could be removed:");
        for (const std::string& t : failures)
            said += "\n" + t;
    }
    ui().message_box(said, MsgButtons::OK, failures.empty() ? MsgIcon::Information : MsgIcon::Exclamation,
                     title);
    return a;
}

// The working copies ".{Z}" and ".{P}" that hold nothing the model lacks: byte for byte a zone
// file of the model (".{Z}") or its parameter list (".{P}"). A file that cannot be read is no such
// copy: it stays and is asked about as before.
std::vector<fs::path> spare_working_copies() {
    std::vector<fs::path> spare;
    const auto same_as = [](const fs::path& copy, const std::vector<fs::path>& files) {
        try {
            const auto bytes = read_file_if_there(copy);
            if (!bytes) return false;
            for (const fs::path& f : files) {
                const auto there = read_file_if_there(f);
                if (there && *there == *bytes) return true;
            }
        } catch (const RuntimeError&) {
        }
        return false;
    };
    if (const auto z = find_nocase(Companion_File(".{Z}"))) {
        // The zone files the folder holds, found by one listing, of the size of the copy only.
        std::vector<fs::path> zone_files;
        struct stat copy {};
        if (status_of(*z, copy).empty()) {
            const std::vector<std::string> names = model_folder_names();
            for (int n = 1; n <= 2000; ++n) {
                if (!is_data_number(n - 100)) continue;
                const auto name = dataset_new_file_name(static_cast<std::int16_t>(n));
                if (!name || std::none_of(names.begin(), names.end(), [&](const std::string& m) {
                        return equal_nocase(m, name->filename().string());
                    }))
                    continue;
                const auto file = existing_dataset_file(static_cast<std::int16_t>(n));
                struct stat st {};
                if (file && status_of(*file, st).empty() && st.st_size == copy.st_size)
                    zone_files.push_back(*file);
            }
        }
        if (same_as(*z, zone_files)) spare.push_back(*z);
    }
    if (const auto p = find_nocase(Companion_File(".{P}")))
        if (const auto list = find_nocase(Companion_File(".ppl")); list && same_as(*p, {*list}))
            spare.push_back(*p);
    return spare;
}

// A spare working copy as it was looked at: its file (file_look).
struct Seen_Copy {
    fs::path file;
    FileId id;
};

std::vector<Seen_Copy> seen(const std::vector<fs::path>& spare) {
    std::vector<Seen_Copy> out;
    for (const fs::path& f : spare)
        if (const FileLook look = file_look(f); look.regular) out.push_back({f, look.id});
    return out;
}

// Removes the spare working copies seen earlier without a word. They are looked up again beneath
// the held folder (a question to the user since ends the folder's check): only a copy that is still
// spare and still the very file seen goes. What cannot be removed stays for the next opening.
void remove_spare(const std::vector<Seen_Copy>& copies) {
    for (const fs::path& f : spare_working_copies()) {
        const auto was =
            std::find_if(copies.begin(), copies.end(), [&](const Seen_Copy& c) { return c.file == f; });
        if (was == copies.end()) continue;
        if (const FileLook look = file_look(f);
            look.regular && looks_agree(look.id, was->id, numbers_kept_in(f)))
            root_remove(f);
    }
}

} // namespace

std::vector<Found_Backup> Find_T_Backups(const std::vector<std::int16_t>* group) {
    std::vector<Found_Backup> found;
    const std::string stem = fs::path(Model_Stem()).filename().string();
    std::vector<std::int16_t> numbers;
    for (const std::string& name : model_folder_names()) {
        const std::int16_t n = backup_number(name, stem);
        if (!n || (group && std::find(group->begin(), group->end(), n) == group->end())) continue;
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    for (const std::int16_t n : numbers) {
        // The one the case rule takes; a name it cannot decide between is no backup of this model.
        const auto backup = find_nocase(Companion_File(".T" + std::to_string(n)));
        if (!backup) continue;
        Found_Backup b;
        b.dataset = n;
        b.backup = *backup;
        b.file = dataset_file_required(n);
        // Whether it fits and which file it is come from one look; its status only names a
        // refusal.
        const FileLook look = file_look(b.backup);
        b.id = look.id;
        b.owner = look.owner;
        b.fits = look.regular && fits_grid(n, look.id.size);
        if (b.fits) {
            // Where looks cannot tell it from another file, its bytes are seen now as well.
            try {
                b.print = Backup_Print(b.backup);
            } catch (const Refusal&) {
                throw;
            } catch (const RuntimeError& e) {
                b.fits = false;
                b.refused = error_text(e.number());
            }
        } else {
            struct stat st {};
            b.refused = status_of(b.backup, st);
            // A link within the folder leads to a regular file, yet is no backup the editor wrote.
            if (b.refused.empty() && !look.regular)
                b.refused = look.failed ? std::string(error_text(75)) : "it is no regular file";
        }
        found.push_back(std::move(b));
    }
    return found;
}

std::string Named_With_Time(const fs::path& file) {
    struct stat st {};
    if (!status_of(file, st).empty()) {
        const auto f = find_nocase(file);
        return file.string() + (f ? " (time unknown)" : " (not there)");
    }
    const std::time_t t = st.st_mtim.tv_sec;
    std::tm local{};
    char when[32] = "";
    if (!::localtime_r(&t, &local) || !std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local))
        return file.string() + " (time unknown)";
    return file.string() + " (last written " + when + ")";
}

namespace {

constexpr const char* kKeptRecord = ".{K}";
constexpr std::size_t kKeptRecordMax = 4096; // far more than the datasets of one editor

} // namespace

fs::path Kept_Record_File() {
    return resolve_nocase(Companion_File(kKeptRecord));
}

namespace {

// A backup as the record binds it: its number, looks and the print of its bytes.
std::string bound_backup_line(std::int16_t n, const FileId& id, std::uint64_t print) {
    return std::to_string(n) + " " + file_id_fields(id, ' ') + " " + fingerprint_text(print) + "\r\n";
}

// One line of a record: the dataset number and the backup file as it was when the editing was
// kept (its print: none in a record of an earlier version).
struct Bound_Backup {
    std::int16_t dataset = 0;
    FileId file;
    std::optional<std::uint64_t> print;
};

// What our own record holds: "kept", then what the disk showed ("disk ..." as a change's journal
// records it), then "<dataset> <inode> <size> <seconds> <nanoseconds> <print>" a line, then "end"
// and its code under the user's key (platform/change/trust.h): the code is checked before this
// reads it.
struct Kept_Record {
    DiskFacts disk;
    std::vector<Bound_Backup> lines;
};

// The record `text`; nothing when it is not one of ours.
std::optional<Kept_Record> parse_kept_record(std::string_view whole) {
    if (whole.size() > kKeptRecordMax || !whole.starts_with("kept\r\n") || !whole.ends_with("end\r\n"))
        return std::nullopt;
    const std::string text(whole.substr(0, whole.size() - 5));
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
        Bound_Backup b;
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

} // namespace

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
    const auto record = find_nocase(Companion_File(kKeptRecord));
    if (!record) return {};
    const auto kept = [&](const std::string& why) {
        return std::vector<std::string>{record->string() + " records an editing that was saved, but " + why +
                                        "; it is kept."};
    };
    // Read and judged through one descriptor: only the user's own record decides (one another user
    // could have written names backups that are then asked about as backups no record names).
    OwnRecord own;
    try {
        own = read_own_record(*record, kKeptRecordMax);
    } catch (const RuntimeError& e) {
        return kept("it cannot be read: " + e.text());
    }
    switch (own.state) {
    case OwnRecord::State::None:
        return {};
    case OwnRecord::State::Unreadable:
        return kept("it cannot be read: " + std::string(error_text(error_number_for(
                                                std::error_code(own.error, std::generic_category()), 75))));
    case OwnRecord::State::NotOwn:
        return kept("it is not this user's own");
    case OwnRecord::State::Read:
        break;
    }
    std::string_view body;
    if (judge_record(true, own.bytes, record->filename().string(), "\r\n", &body) != RecordTrust::Ours)
        return kept("it was not written by this program under your key: it came with a copy or an archive, "
                    "from another machine, or from an earlier version");
    const auto parsed = parse_kept_record(body);
    if (!parsed) return kept("it is not a record of this program");
    // Only a backup that is still the very file the record bound goes: its bytes are those bound
    // (its looks, in a record of an earlier version), and its inode number is too where the disk
    // keeps numbers and the folder is the one the record was written in. Any other is asked about
    // as a backup no record names.
    const bool numbers = numbers_hold(parsed->disk, folder_of(*record));
    std::vector<std::string> failures, others;
    for (const Bound_Backup& b : parsed->lines) {
        const auto backup = find_nocase(Companion_File(".T" + std::to_string(b.dataset)));
        if (!backup) continue; // gone already
        const FileLook look = file_look(*backup);
        if (look.none()) continue;
        bool bound = !look.failed && look.regular;
        if (bound && b.print) {
            const auto print = fingerprint_file(*backup);
            bound = print && print->size == b.file.size && print->print == *b.print &&
                    (!numbers || look.id.ino == b.file.ino);
        } else if (bound) {
            bound = looks_agree(look.id, b.file, numbers);
        }
        if (!bound) {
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
    if (!others.empty())
        return kept(joined(others) + (others.size() == 1 ? " is not the backup" : " are not the backups") +
                    " it kept" + (unremoved.empty() ? "" : ", and " + unremoved));
    if (!failures.empty()) return kept(unremoved);
    try {
        Remove_Kept_Record();
    } catch (const RuntimeError& e) {
        return {e.text()};
    }
    return {};
}

namespace {

// The model file whose opening put back the change that ended its editing.
std::string editing_put_back_of;

// The editing of the opened model put back with the change that ended it, as Leave Editor > No
// does: each backup that fits put back, the working copies removed. What could not be done is
// named after `notices`.
void put_back_with_change(std::vector<std::string> notices) {
    std::vector<std::string> failures;
    for (const Found_Backup& b : Find_T_Backups()) {
        if (!b.fits) {
            notices.push_back(not_fitting(b));
            continue;
        }
        try {
            if (!Restore_T_File(b.dataset, b.backup, b.id, b.print))
                failures.push_back(b.backup.string() + " changed while it was put back; it is kept.");
        } catch (const RuntimeError& e) {
            failures.push_back(e.text());
        }
    }
    for (const char* copy : {".{Z}", ".{P}"}) {
        try {
            const auto f = find_nocase(Companion_File(copy));
            if (f && root_remove(*f) != 0 && errno != ENOENT) {
                const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
                failures.push_back(f->string() + " cannot be deleted: " + error_text(number));
            }
        } catch (const RuntimeError& e) {
            failures.push_back(e.text());
        }
    }
    if (notices.empty() && failures.empty()) return;
    std::string text;
    for (const std::string& n : notices)
        text += n + "\n";
    if (!failures.empty()) {
        text += "The editing that the interrupted change ended could not be put back whole:";
        for (const std::string& f : failures)
            text += "\n" + f;
    } else {
        text.pop_back();
    }
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Open Model");
}

} // namespace

void Editing_Put_Back_With_Change(const std::string& model) {
    editing_put_back_of = model;
}

void Offer_Found_Backups_At_Open() {
    // Said for this opening only: any other forgets it.
    const bool with_change = !editing_put_back_of.empty() && editing_put_back_of == state().Model_Path_Name;
    editing_put_back_of.clear();
    std::vector<std::string> notices = Finish_Kept_Editing();
    if (with_change) {
        // The editing and the command that ended it are one: put back with it, nothing asked.
        put_back_with_change(std::move(notices));
        return;
    }
    const std::vector<fs::path> spare = spare_working_copies();
    const std::vector<Seen_Copy> copies = seen(spare);
    if (const auto z = find_nocase(Companion_File(".{Z}"));
        z && std::find(spare.begin(), spare.end(), *z) == spare.end())
        notices.push_back(z->string() +
                          " holds zones of an editing that did not end or could not be saved; it is kept.");
    // Copies the model holds anyway go with the other backups, or alone at the opening.
    if (ask_and_act(Find_T_Backups(), std::move(notices), "Open Model") != MsgAnswer::Cancel)
        remove_spare(copies);
}

bool Found_Backups_Cleared(const std::vector<std::int16_t>& group, std::int16_t zone_dataset,
                           const std::string& title) {
    // A kept editing's backups are no editing that did not end: they go first. What cannot go is
    // asked about below.
    Finish_Kept_Editing();
    const std::vector<Found_Backup> found = Find_T_Backups(&group);
    if (!found.empty()) {
        const auto does_not_open = [&](const std::vector<Found_Backup>& left) {
            std::vector<std::string> names;
            for (const Found_Backup& b : left)
                names.push_back(b.backup.string());
            return "The editor of " + title + " does not open, so that nothing is written over " +
                   joined(names) + ".";
        };
        if (std::none_of(found.begin(), found.end(), asked_about)) {
            // Nothing to ask: what does not fit, and another user's, is named, and the editor
            // stays shut.
            std::string text;
            for (const Found_Backup& b : found)
                text += left_alone(b) + "\n";
            ui().message_box(text + does_not_open(found), MsgButtons::OK, MsgIcon::Exclamation);
            return false;
        }
        if (ask_and_act(found, {}, {}) == MsgAnswer::Cancel) return false;
        const std::vector<Found_Backup> left = Find_T_Backups(&group);
        if (!left.empty()) {
            ui().message_box(does_not_open(left), MsgButtons::OK, MsgIcon::Exclamation);
            return false;
        }
    }
    if (!zone_dataset) return true;
    const auto z = find_nocase(Companion_File(".{Z}"));
    if (!z) return true;
    // Zones the model holds in a zone file anyway go without a word.
    if (const auto spare = spare_working_copies(); std::find(spare.begin(), spare.end(), *z) != spare.end()) {
        remove_spare(seen({*z}));
        return true;
    }
    const fs::path zone_file = dataset_file_required(zone_dataset);
    // Its zones may be in no other file: the default keeps them.
    return ui().message_box(z->string() +
                                " holds zones of an editing that did not end or could not be saved. Discard "
                                "them and edit " +
                                zone_file.string() + "?",
                            MsgButtons::YesNo, MsgIcon::Question, {}, 2) == MsgAnswer::Yes;
}

} // namespace qx::core
