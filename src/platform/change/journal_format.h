#pragma once
// The journal of a change, as text: what it records of each file it moves, written before the
// first move and read by the opening that finds it after a stop. One writer and one reader for
// each of its lines; the line that records what the disk showed and the fields of a recorded file
// serve the kept-editing record as well.
//
//     Quorvex file replacement journal 2
//     model <model file name>
//     id <the change's id>
//     disk <numbers 0|1> <device> <folder's number> <times 0|1>
//     began <seconds>                             (when the change began)
//     staged                                      (a new model put in place whole)
//     <old|new|gone> <target>\t<aside>\t<old file>\t<new file>\t<old print>\t<new print>
//     ...
//     edited <dataset>\t<backup>\t<backup file>\t<dataset file>\t<backup print>\t<dataset print>
//     ...                                         (an editing the change ends: no step moves these)
//     end
//
// A recorded file is "<inode>\t<size>\t<seconds>\t<nanoseconds>" (all 0 for none) and a print
// sixteen hexadecimal digits ("-" for none). A journal of the earlier form starts
// "Quorvex file replacement journal", has a "disk" line of three numbers and no prints.

#include "platform/change/disk.h"
#include "platform/folder_walk.h" // plain_path: how a journal's names are compared

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// How a journal's names are compared: absolute and plain (the one helper of the folder walk).
using folder_walk::plain_path;

// What an entry records of its files: in this form their looks and prints; in the earlier forms
// their looks only, or their inode numbers only, or nothing.
enum class JournalForm { Prints, Looks, Numbers, Bare };

// One file of a change: `target` gets a new version or goes; `aside` keeps its old version (or is
// where its old file waits for another name of the change: the name's waiting_name). The target is
// the name the change writes, in the model's folder; a link of that name into the folder is
// written where it leads, and its aside takes the link's name. `old_file` is the old file as it
// was set aside, `new_file` the new file, complete and closed, that is moved into place; each with
// the fingerprint of its bytes.
struct JournalEntry {
    std::filesystem::path target, aside;
    bool had_old = false; // false: `target` did not exist before, and a file there is the new one
    bool gone = false;    // the old file goes with no new file in its place
    FileId old_file, new_file;
    std::optional<std::uint64_t> old_print, new_print;
    JournalForm form = JournalForm::Prints;
    // Whether inode numbers bind the entry's files (numbers_hold of its journal's disk line, where
    // the journal is read).
    bool numbers_bind = false;
};

// The file an entry's moves change: the target itself for a file that is new or goes, else the
// target as a replace writes it (file_to_write).
std::filesystem::path written_file(const JournalEntry& e);

// The name under which a file moving to `target` waits in the change `id`.
std::filesystem::path waiting_name(const std::filesystem::path& target, const std::string& id);

// Whether the entry's old file moves to another name of the change instead of aside: its aside is
// the name under which it waits for that name (waiting_name; the temporary name in a journal of an
// earlier version).
bool old_file_moves(const JournalEntry& e);

// Whether `aside` is the name under which a file moving to `target` waits in the change `id`
// (waiting_name, or the temporary name of a journal of an earlier version).
bool is_waiting_name(const std::filesystem::path& aside, const std::filesystem::path& target,
                     const std::string& id);

// A file an editing wrote in place before the change that ends it (a dataset of the model, whose
// values from before the editing wait in its backup): no step of the change moves it, yet it is a
// file of the change. Its earlier version is the backup's bytes, its new version the bytes it held
// as the change began. A journal of an earlier version records none; the opening then finds them
// (`recorded` false: nothing is known of the new version but that it is not the backup's).
struct EditedFile {
    std::filesystem::path file, backup;
    FileId file_id, backup_id;
    std::optional<std::uint64_t> file_print, backup_print;
    bool recorded = true;
};

// What a journal file holds. `readable` is false for a journal that is not whole or not of either
// form: a wrong first line, no "end" line, a line of no known kind, an entry of another number of
// fields than its form's. `ours` is false for a readable journal that no writer of ours wrote:
// text after "end", a second "model", "id", "disk", "began" or "staged" line, an entry before them, a "%"
// that does not start "%25", "%09", "%0A" or "%0D", a number or print that is not one, nanoseconds
// of a whole second, a size, time or print of a file not recorded (or none of one recorded, in
// this form), entries of two forms, an "edited" line not of this form, before an entry's or naming a
// file or backup twice or outside the folder, a target or an aside named twice (without regard to case among
// the files set aside, unless each is bound to a file of its own), more entries than any change
// has, or an entry that `accept` refuses; reading stops there (that entry the last of `entries`).
// `bound` is false when an entry lacks the inode numbers of its files (the barest earlier form).
struct JournalContents {
    std::string model, id;
    DiskFacts disk;         // none in a journal of an earliest form: numbers bind nothing then
    std::int64_t began = 0; // when the change began (seconds); 0 where the journal does not say
    bool staged = false;
    std::vector<JournalEntry> entries;
    std::vector<EditedFile> edited; // after the entries
    bool readable = false, ours = true, bound = true;
    JournalForm form = JournalForm::Prints;
};
JournalContents
parse_journal(const std::string& bytes, const std::filesystem::path& folder,
              const std::function<bool(const JournalContents&, const JournalEntry&)>& accept = {});

// The journal's text for `c` (always of this form), its paths written from `folder`.
std::string journal_bytes(const JournalContents& c, const std::filesystem::path& folder);

// A journal (or record) longer than this is none of ours.
inline constexpr std::size_t kJournalMax = std::size_t{64} << 20;

// The "disk" line's numbers: "<numbers 0|1> <device> <folder's number>", and " <times 0|1>" with
// `with_times`.
std::string disk_fields(const DiskFacts& d, bool with_times);
// The facts of such numbers (three, or four with times), one blank between them; nothing for any
// other text.
std::optional<DiskFacts> parse_disk_fields(std::string_view text);

// A recorded file's fields, `sep` between them: "<inode><sep><size><sep><seconds><sep><nanoseconds>".
std::string file_id_fields(const FileId& f, char sep);
// Reads the four fields of a recorded file, each ending at `sep` or at the end of `text` for the
// last; nothing for any other text or nanoseconds of a whole second. `rest` takes what follows the
// last field's separator (nothing when the text ends with it).
std::optional<FileId> parse_file_id_fields(std::string_view text, char sep, std::string_view* rest = nullptr);

} // namespace qx
