#include "core/arrays/found_backups.h"

#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/folder_root.h"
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

fs::path plain(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec).lexically_normal();
    if (a.filename().empty() && a.has_relative_path()) a = a.parent_path();
    return a;
}

// The names of the files in the model folder: beneath the held descriptor when the folder is the
// held one (its refusal raised when its path leads elsewhere now), else by its path.
std::vector<std::string> model_folder_names() {
    const fs::path folder = folder_of(fs::path(Companion_File(".T")));
    const fs::path held = held_root();
    if (!held.empty() && plain(held) == plain(folder)) {
        check_root(folder / ".T");
        return held_root_names();
    }
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec)) names.push_back(it->path().filename().string());
    return names;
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
    if (fd < 0) return errno == EXDEV ? "it leads out of the model folder" : error(errno);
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
    if (!b.refused.empty())
        return b.backup.string() + " cannot be read: " + b.refused + "; it is not put back and is kept.";
    return b.backup.string() + " does not fit the grid of this model; it is not put back and is kept.";
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : ", ") + p;
    return s;
}

// The question about the backups that fit, with `notices` before it; acts on the answer and names
// what cannot be done. The answer (OK when nothing was asked).
MsgAnswer ask_and_act(const std::vector<Found_Backup>& found, std::vector<std::string> notices,
                      const std::string& title) {
    std::vector<std::string> files, backups;
    for (const Found_Backup& b : found) {
        if (!b.fits) {
            notices.push_back(not_fitting(b));
            continue;
        }
        files.push_back(Named_With_Time(b.file));
        backups.push_back(Named_With_Time(b.backup));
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
    text += "An editing of " + joined(files) + " did not end, or its backups could not be removed. " +
            joined(backups) + (backups.size() == 1 ? " holds" : " hold") +
            " the values from before it. Put them back?";
    const MsgAnswer a = ui().message_box(text, MsgButtons::YesNoCancel, MsgIcon::Question, title);
    if (a != MsgAnswer::Yes && a != MsgAnswer::No) return MsgAnswer::Cancel;
    std::vector<std::string> failures;
    for (const Found_Backup& b : found) {
        if (!b.fits) continue;
        try {
            if (a == MsgAnswer::Yes) {
                Restore_T_File(b.dataset);
            } else if (root_remove(b.backup) != 0 && errno != ENOENT) {
                const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
                raise(number, b.backup.string() + " cannot be deleted: " + error_text(number));
            }
        } catch (const RuntimeError& e) {
            failures.push_back(e.text());
        }
    }
    if (!failures.empty()) {
        std::string f = a == MsgAnswer::Yes ? "Not everything could be put back as it was:"
                                            : "Not every backup could be removed:";
        for (const std::string& t : failures)
            f += "\n" + t;
        ui().message_box(f, MsgButtons::OK, MsgIcon::Exclamation, title);
    }
    return a;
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
        struct stat st {};
        b.refused = status_of(b.backup, st);
        b.fits = b.refused.empty() && fits_grid(n, static_cast<std::uint64_t>(st.st_size));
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

std::string Kept_Record_Bytes(const std::vector<std::int16_t>& datasets) {
    std::string text = "kept\r\n";
    for (const std::int16_t n : datasets)
        text += std::to_string(n) + "\r\n";
    return text;
}

void Write_Kept_Record(const std::vector<std::int16_t>& datasets) {
    atomic_write(Kept_Record_File(), Kept_Record_Bytes(datasets));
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
    std::optional<std::string> text;
    try {
        text = read_file_if_there(*record);
    } catch (const RuntimeError& e) {
        return kept("it cannot be read: " + e.text());
    }
    if (!text) return {};
    // Our own record: "kept", then one dataset number a line, each of a data hundred.
    if (text->size() > kKeptRecordMax || !text->starts_with("kept\r\n"))
        return kept("it is not a record of this program");
    std::vector<std::int16_t> numbers;
    for (std::size_t at = 6; at < text->size();) {
        const std::size_t end = text->find("\r\n", at);
        if (end == std::string::npos) return kept("it is not a record of this program");
        int n = 0;
        const auto [stop, ec] = std::from_chars(text->data() + at, text->data() + end, n);
        if (ec != std::errc() || stop != text->data() + end || !is_data_number(n))
            return kept("it is not a record of this program");
        numbers.push_back(static_cast<std::int16_t>(n));
        at = end + 2;
    }
    std::vector<std::string> failures;
    for (const std::int16_t n : numbers) {
        const auto backup = find_nocase(Companion_File(".T" + std::to_string(n)));
        if (backup && root_remove(*backup) != 0 && errno != ENOENT) {
            const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
            failures.push_back(backup->string() + " cannot be deleted: " + error_text(number));
        }
    }
    if (!failures.empty()) {
        std::string joined_failures;
        for (const std::string& f : failures)
            joined_failures += (joined_failures.empty() ? "" : "; ") + f;
        return kept("not all of its backups could be removed (" + joined_failures + ")");
    }
    try {
        Remove_Kept_Record();
    } catch (const RuntimeError& e) {
        return {e.text()};
    }
    return {};
}

void Offer_Found_Backups_At_Open() {
    std::vector<std::string> notices = Finish_Kept_Editing();
    if (const auto z = find_nocase(Companion_File(".{Z}")))
        notices.push_back(z->string() +
                          " holds zones of an editing that did not end or could not be saved; it is kept.");
    ask_and_act(Find_T_Backups(), std::move(notices), "Open Model");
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
        if (std::none_of(found.begin(), found.end(), [](const Found_Backup& b) { return b.fits; })) {
            // Nothing to ask: what does not fit is named, and the editor stays shut.
            std::string text;
            for (const Found_Backup& b : found)
                text += not_fitting(b) + "\n";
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
    const fs::path zone_file = dataset_file_required(zone_dataset);
    return ui().message_box(z->string() +
                                " holds zones of an editing that did not end or could not be saved. Discard "
                                "them and edit " +
                                zone_file.string() + "?",
                            MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

} // namespace qx::core
