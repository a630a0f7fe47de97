#include "core/arrays/found_backups.h"

#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/modelfile/model_file.h"
#include "core/state/state.h"
#include "platform/change/fingerprint.h"
#include "platform/change/journal_format.h"
#include "platform/change/journal_reading.h"
#include "platform/change/seen.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/model_lock.h"
#include "platform/owner_names.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "platform/work_names.h"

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

// Whether the model being opened holds no lock file (Offer_Found_Backups_At_Open), while it is
// asked about; none otherwise.
std::optional<bool> opening_unlocked;

// Whether the model whose backups are asked about holds no lock file: the one being opened, else
// the open model.
bool model_unlocked() {
    return opening_unlocked ? *opening_unlocked : open_model_unlocked();
}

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

// Said where a put-back of backups at Open Model failed: the model is not opened, and the backups
// `stay` wait for the next opening.
std::string not_opened(const std::vector<std::string>& stay) {
    std::string text = "The model is not opened; these backups stay, and the next opening asks about them:";
    for (const std::string& b : stay)
        text += "\n" + b;
    return text;
}

// The question about the user's own backups that fit, with `notices` before it and every other
// backup named; acts on the answer and names what was kept and what cannot be done. The answer (OK
// when nothing was asked). With `stops_opening` (Open Model), a Yes whose put-back of a backup
// failed (nothing written over its dataset where its present values could not be kept) says that
// the model is not opened, naming the backups that stay, and sets it.
MsgAnswer ask_and_act(const std::vector<Found_Backup>& found, std::vector<std::string> notices,
                      const std::string& title, bool* stops_opening = nullptr) {
    std::vector<std::string> files, backups;
    for (const Found_Backup& b : found) {
        if (!asked_about(b)) {
            notices.push_back(left_alone(b));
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
    const bool one = backups.size() == 1;
    // The likeliest first: an editing here cut short. Only the user's own backups are asked about.
    text += "An editing of " + joined(files) + " did not end, or its backups could not be removed. " +
            joined(backups) + (one ? " holds" : " hold") +
            " the values from before it. No record of this program binds " +
            (one ? "this backup: most likely" : "these backups: most likely") +
            " the editing was cut short here (the program stopped, or the session was logged out, while "
            "the editor was open); " +
            (one ? "it" : "they") +
            " may also have come with a copy or an archive. Put them back?\nYes puts the earlier values "
            "back and keeps each present file as <file>.kept, unless its values are kept already (in a "
            ".kept, .earlier, .newer or .moved file). No removes the backups for good and keeps the present "
            "values. Cancel changes "
            "nothing and asks again at the next opening.";
    // Without a lock file, another program may have this model open and that editing be its own.
    if (model_unlocked())
        text += " This model could not be locked against other programs, so the editing may be another "
                "program's that is still open: Cancel keeps everything.";
    // Nothing proves these backups the user's last copy of anything, nor the present files
    // redundant: the default changes nothing.
    const MsgAnswer a = ui().message_box(text, MsgButtons::YesNoCancel, MsgIcon::Question, title, 3);
    if (a != MsgAnswer::Yes && a != MsgAnswer::No) return MsgAnswer::Cancel;
    std::vector<std::string> failures, stay;
    std::vector<Kept_Present> kept;
    for (const Found_Backup& b : found) {
        if (!asked_about(b)) continue;
        std::optional<Kept_Present> k;
        try {
            // The answer is about the backup as it was found: one put in its place while the
            // question was open is neither put back nor removed.
            if (!(a == MsgAnswer::Yes ? Restore_Found_Backup(b.dataset, b.backup, b.id, b.print, k)
                                      : Remove_Found_Backup(b.backup, b.id, b.print)))
                failures.push_back(b.backup.string() + " changed while the question was open; it is kept.");
        } catch (const RuntimeError& e) {
            failures.push_back(e.text());
            stay.push_back(b.backup.string());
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
    // A put-back the user asked for that could not be made: the model is not shown as if it had.
    if (stops_opening && a == MsgAnswer::Yes && !stay.empty()) {
        said += "\n" + not_opened(stay);
        *stops_opening = true;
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
// A working copy as it was seen, by its name.
using Seen_Copy = std::pair<fs::path, Seen>;

std::vector<Seen_Copy> seen(const std::vector<fs::path>& spare) {
    std::vector<Seen_Copy> out;
    for (const fs::path& f : spare)
        if (const FileLook look = file_look(f); look.regular) out.emplace_back(f, seen_of(look));
    return out;
}

// Removes the spare working copies seen earlier without a word. They are looked up again beneath
// the held folder (a question to the user since ends the folder's check): only a copy that is still
// spare and still the very file seen goes. What cannot be removed stays for the next opening.
void remove_spare(const std::vector<Seen_Copy>& copies) {
    for (const fs::path& f : spare_working_copies()) {
        const auto was =
            std::find_if(copies.begin(), copies.end(), [&](const Seen_Copy& c) { return c.first == f; });
        if (was == copies.end()) continue;
        if (const FileLook look = file_look(f);
            look.regular && still_seen(seen_of(look), was->second, numbers_kept_in(f)))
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

// The question about the user's own backups `saved` of an editing that the record `r` says was
// saved, with `notices` before it: they are never put back over what the editing saved. Yes gives
// each a visible name beside its file ("<file>.earlier"), No removes them, Cancel, the default,
// changes nothing; the record goes with an answer that leaves none of its backups. Acts on the
// answer and names what was done. The answer.
MsgAnswer ask_about_saved(const std::vector<Found_Backup>& saved, const Kept_Record_Reading& r,
                          const std::vector<std::string>& notices, const std::string& title) {
    std::vector<std::string> files, backups;
    for (const Found_Backup& b : saved) {
        files.push_back(b.file.string());
        backups.push_back(Named_With_Time(b.backup));
    }
    // Whether an answer that acts on every one of them leaves no backup the record binds.
    bool record_goes = true;
    for (const Kept_Record_Line& line : r.lines)
        if (std::none_of(saved.begin(), saved.end(),
                         [&](const Found_Backup& b) { return b.dataset == line.dataset; }) &&
            find_nocase(Companion_File(".T" + std::to_string(line.dataset))))
            record_goes = false;
    const bool one = saved.size() == 1;
    const std::string record = r.record.string();
    std::string text;
    for (const std::string& n : notices)
        text += n + "\n";
    text += record + " records that an editing of " + joined(files) + " was saved" +
            (r.why.empty() ? "" : "; " + r.why) + ". " + joined(backups) + (one ? " holds" : " hold") +
            " the values from before that editing, which are not put back over the saved values. Give " +
            (one ? "it a name of its own?" : "them names of their own?") + "\nYes names " +
            (one ? "it" : "each") + " <file>.earlier, where the earlier values stay for you" +
            (record_goes ? ", and removes " + record : "") + ". No removes " +
            (one ? "the backup" : "the backups") + " for good" +
            (record_goes ? ", and " + record + (one ? " with it" : " with them") : "") +
            ". Cancel changes nothing and asks again at the next opening.";
    if (model_unlocked())
        text += " This model could not be locked against other programs, so the editing may be another "
                "program's that is still open: Cancel keeps everything.";
    const MsgAnswer a = ui().message_box(text, MsgButtons::YesNoCancel, MsgIcon::Question, title, 3);
    if (a != MsgAnswer::Yes && a != MsgAnswer::No) return MsgAnswer::Cancel;
    std::vector<std::string> named, failures;
    for (const Found_Backup& b : saved) {
        try {
            // The answer is about the backup as it was found: one put in its place while the
            // question was open is left as it is.
            if (a == MsgAnswer::Yes) {
                const Named_Backup n = Name_Found_Backup(b.backup, b.id, b.print, b.file);
                if (n.gone) continue;
                if (!n.found)
                    failures.push_back(b.backup.string() +
                                       " changed while the question was open; it is kept.");
                else if (!n.earlier.empty())
                    named.push_back(b.backup.string() + " as " + n.earlier.string());
                else
                    named.push_back(b.backup.string() + " was removed: " + b.file.string() +
                                    " holds its values.");
            } else if (!Remove_Found_Backup(b.backup, b.id, b.print)) {
                failures.push_back(b.backup.string() + " changed while the question was open; it is kept.");
            }
        } catch (const RuntimeError& e) {
            failures.push_back(e.text());
        }
    }
    std::string said;
    if (!named.empty()) {
        said = "The values from before the saved editing were given names of their own:";
        for (const std::string& n : named)
            said += "\n" + n;
    }
    if (!failures.empty()) {
        said += std::string(said.empty() ? "" : "\n") +
                (a == MsgAnswer::Yes ? "Not every backup could be given a name of its own:"
                                     : "Not every backup could be removed:");
        for (const std::string& t : failures)
            said += "\n" + t;
    }
    if (const std::string ended = End_Kept_Record(r); !ended.empty())
        said += std::string(said.empty() ? "" : "\n") + ended;
    if (!said.empty())
        ui().message_box(said, MsgButtons::OK, failures.empty() ? MsgIcon::Information : MsgIcon::Exclamation,
                         title);
    return a;
}

// The backups found, told apart by what a record says of them.
struct Backups_Told {
    std::vector<Found_Backup> saved;  // the user's own, of an editing a record says was saved
    std::vector<Found_Backup> others; // every other: asked about as backups no record binds, or named
    std::vector<std::string> held;    // of an editing a standing change saved: named and kept
};

Backups_Told tell_apart(const std::vector<Found_Backup>& found, const Kept_Record_Reading& r) {
    Backups_Told t;
    const std::vector<fs::path> journals = Journals_Naming_Kept_Record();
    for (const Found_Backup& b : found) {
        if (asked_about(b) && !journals.empty()) {
            std::vector<std::string> names;
            for (const fs::path& j : journals)
                names.push_back(j.string());
            t.held.push_back(
                b.backup.string() + " holds the values from before an editing of " + b.file.string() +
                " that the change recorded in " + joined(names) +
                " saved; that change has not been settled, so the backup is neither put back nor "
                "removed; it is kept.");
        } else if (asked_about(b) && Kept_Record_Binds(r, b.dataset, b.backup)) {
            t.saved.push_back(b);
        } else {
            t.others.push_back(b);
        }
    }
    return t;
}

// The notices of the opening about the record read, where no question about its backups says it.
std::vector<std::string> record_notices(const Kept_Record_Reading& r, const Backups_Told& t = {}) {
    std::vector<std::string> notices = r.notices;
    if (!r.record.empty() && !r.why.empty() && t.saved.empty())
        notices.push_back(Kept_Record_Notice(r.record, r.why));
    notices.insert(notices.end(), t.held.begin(), t.held.end());
    return notices;
}

// The working copies the model holds anyway, as seen now (remove_spare takes them later); a ".{Z}"
// that holds zones the model lacks is named in `notices` and kept.
std::vector<Seen_Copy> spare_copies_seen(std::vector<std::string>& notices) {
    const std::vector<fs::path> spare = spare_working_copies();
    if (const auto z = find_nocase(Companion_File(".{Z}"));
        z && std::find(spare.begin(), spare.end(), *z) == spare.end())
        notices.push_back(z->string() +
                          " holds zones of an editing that did not end or could not be saved; it is kept.");
    return seen(spare);
}

} // namespace

namespace {

// The lines of a report under its heading, each on a line of its own, the last ended; nothing where
// there are none.
std::string listed(const std::string& heading, const std::vector<std::string>& lines) {
    if (lines.empty()) return {};
    std::string text = heading;
    for (const std::string& l : lines)
        text += "\n" + l;
    return text + "\n";
}

// The backups `edited` of an editing that stays saved with its change, as the user's answer about the
// change's record said: each of the user's own takes a name of its own ("<file>.earlier"), or goes
// where its file holds its values; nothing is asked. What is done is said after `notices`.
Saved_Editing_Named name_with_change(const std::vector<EditedFile>& edited, const Kept_Record_Reading& record,
                                     std::vector<std::string> notices) {
    Saved_Editing_Named out;
    std::vector<std::string> named, failures;
    for (const EditedFile& d : edited) {
        try {
            const Named_Backup n = Name_Found_Backup(d.backup, d.backup_id, d.backup_print, d.file);
            if (n.gone) continue;
            if (!n.found)
                failures.push_back(d.backup.string() + " changed while it was looked at; it is kept.");
            else if (!n.earlier.empty()) {
                named.push_back(d.backup.string() + " as " + n.earlier.string());
                out.earlier.push_back(n.earlier);
            } else
                named.push_back(d.backup.string() + " was removed: " + d.file.string() +
                                " holds its values.");
        } catch (const RuntimeError& e) {
            failures.push_back(e.text());
        }
    }
    // No backup of the editing left, its record that the editing was saved goes too; where it stays,
    // why is said first.
    const std::string ended = End_Kept_Record(record);
    if (ended.empty() && !record.record.empty() && !record.why.empty())
        notices.insert(notices.begin(), Kept_Record_Notice(record.record, record.why));
    std::string text;
    for (const std::string& n : notices)
        text += n + "\n";
    text +=
        listed("The editing that the interrupted change ended stays saved; the values from before it were "
               "given names of their own:",
               named);
    text += listed("Not every backup of that editing could be given a name of its own:", failures);
    if (!ended.empty()) text += ended + "\n";
    if (!text.empty()) text.pop_back();
    out.text = text;
    out.failed = !failures.empty();
    return out;
}

// The model `model` as the shared state's model while this lives: its paths, and with `grid` its
// grid counts (so that its backups are found and fitted as its own before it is the open model),
// and with `locked` whether it holds a lock file; the open model's come back after.
class As_Model {
public:
    As_Model(const std::string& model, const Grid_Counts* grid = nullptr, std::optional<bool> locked = {}) {
        State& s = state();
        path_name_ = s.Model_Path_Name;
        name_ = s.Model_Name;
        folder_ = s.Model_Directory;
        file_ = s.Model_File;
        ncol_ = s.Model_Header.NCOL;
        nrow_ = s.Model_Header.NROW;
        nlay_ = s.Model_Header.NLAY;
        Set_Model_Paths(model);
        if (grid) {
            s.Model_Header.NCOL = grid->ncol;
            s.Model_Header.NROW = grid->nrow;
            s.Model_Header.NLAY = grid->nlay;
        }
        if (locked) opening_unlocked = !*locked;
    }
    ~As_Model() {
        State& s = state();
        s.Model_Path_Name = path_name_;
        s.Model_Name = name_;
        s.Model_Directory = folder_;
        s.Model_File = file_;
        s.Model_Header.NCOL = ncol_;
        s.Model_Header.NROW = nrow_;
        s.Model_Header.NLAY = nlay_;
        opening_unlocked.reset();
    }
    As_Model(const As_Model&) = delete;
    As_Model& operator=(const As_Model&) = delete;

private:
    std::string path_name_, name_, folder_, file_;
    std::int16_t ncol_ = 0, nrow_ = 0, nlay_ = 0;
};

} // namespace

std::vector<EditedFile> Editing_Files_Of(const fs::path& model) {
    std::vector<EditedFile> files;
    std::optional<Grid_Counts> grid;
    try {
        grid = Model_File_Grid(Load_Model_File(Model_File_For(model.string())));
    } catch (const RuntimeError&) {
        return files; // no grid to fit them to
    }
    const As_Model as(model.string(), &*grid);
    for (const Found_Backup& b : Find_T_Backups()) {
        if (!asked_about(b)) continue;
        EditedFile d;
        d.file = b.file;
        d.backup = b.backup;
        d.backup_id = b.id;
        d.backup_print = b.print;
        d.recorded = false;
        files.push_back(std::move(d));
    }
    return files;
}

std::string Spare_Copies_After_Put_Back(const std::string& model) {
    const As_Model as(model);
    // Zones edited in a working copy are edited values too: only a copy the model holds anyway goes.
    std::vector<std::string> notices;
    remove_spare(spare_copies_seen(notices));
    return notices.empty() ? std::string() : notices.front();
}

Saved_Editing_Named Name_Saved_Editing(const std::string& model, const std::vector<EditedFile>& edited) {
    const As_Model as(model);
    // Its backups are named, as the words about the change said, not dropped at the record's word.
    const Kept_Record_Reading record = Read_Kept_Record(false);
    // The record's own notice is said only where it stays (name_with_change).
    std::vector<std::string> notices = record.notices;
    const std::vector<Seen_Copy> copies = spare_copies_seen(notices);
    Saved_Editing_Named named = name_with_change(edited, record, std::move(notices));
    // Copies the model holds anyway go without a word.
    remove_spare(copies);
    return named;
}

bool Offer_Found_Backups_At_Open(const std::string& model, const Grid_Counts& grid, bool locked) {
    const As_Model as(model, &grid, locked);
    const Kept_Record_Reading record = Read_Kept_Record();
    const Backups_Told told = tell_apart(Find_T_Backups(), record);
    std::vector<std::string> notices = record_notices(record, told);
    const std::vector<Seen_Copy> copies = spare_copies_seen(notices);
    // The backups of a saved editing are asked about first, with what is said before them.
    MsgAnswer saved = MsgAnswer::OK;
    if (!told.saved.empty()) {
        saved = ask_about_saved(told.saved, record, notices, "Open Model");
        notices.clear();
    }
    // Copies the model holds anyway go with the other backups, or alone at the opening.
    bool stops = false;
    if (ask_and_act(told.others, std::move(notices), "Open Model", &stops) != MsgAnswer::Cancel &&
        saved != MsgAnswer::Cancel && !stops)
        remove_spare(copies);
    return !stops;
}

bool Found_Backups_Cleared(const std::vector<std::int16_t>& group, std::int16_t zone_dataset,
                           const std::string& title) {
    // A kept editing's backups are no editing that did not end: they go first. What cannot go is
    // asked about below.
    const Kept_Record_Reading record = Read_Kept_Record();
    const std::vector<Found_Backup> found = Find_T_Backups(&group);
    if (!found.empty()) {
        const auto does_not_open = [&](const std::vector<Found_Backup>& left) {
            std::vector<std::string> names;
            for (const Found_Backup& b : left)
                names.push_back(b.backup.string());
            return "The editor of " + title + " does not open, so that nothing is written over " +
                   joined(names) + ".";
        };
        const Backups_Told told = tell_apart(found, record);
        if (!told.held.empty() || std::none_of(found.begin(), found.end(), asked_about)) {
            // Nothing to ask: what does not fit, another user's and what a standing change saved
            // is named, and the editor stays shut.
            std::string text;
            for (const std::string& h : told.held)
                text += h + "\n";
            for (const Found_Backup& b : told.others)
                if (!asked_about(b)) text += left_alone(b) + "\n";
            ui().message_box(text + does_not_open(found), MsgButtons::OK, MsgIcon::Exclamation);
            return false;
        }
        if (!told.saved.empty() && ask_about_saved(told.saved, record, {}, {}) == MsgAnswer::Cancel)
            return false;
        if (std::any_of(told.others.begin(), told.others.end(), asked_about) &&
            ask_and_act(told.others, {}, {}) == MsgAnswer::Cancel)
            return false;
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
