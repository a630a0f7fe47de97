#include "platform/change/journal_format.h"

#include "platform/change/fingerprint.h"
#include "platform/files.h"
#include "platform/folder_walk.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace qx {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "Quorvex file replacement journal 2";
constexpr const char* kEarlierHeader = "Quorvex file replacement journal";
// A journal with more entries is none of ours (one of a model with every dataset has far fewer).
constexpr std::size_t kEntriesMax = 4096;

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

// The text of a journal field; nothing when a "%" starts none of the codes `escaped` writes.
std::optional<std::string> unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const std::string code = text.substr(i + 1, 2);
        if (code == "25")
            out += '%';
        else if (code == "09")
            out += '\t';
        else if (code == "0A")
            out += '\n';
        else if (code == "0D")
            out += '\r';
        else
            return std::nullopt;
        i += 2;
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

std::optional<fs::path> journal_path_of(const std::string& text, const fs::path& folder) {
    const auto name = unescaped(text);
    if (!name || name->empty()) return std::nullopt;
    const fs::path p(*name);
    return p.is_absolute() ? p : folder / p;
}

template <class T> std::optional<T> number_of(std::string_view text) {
    T n{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

std::string print_text(const std::optional<std::uint64_t>& p) {
    return p ? fingerprint_text(*p) : "-";
}

// The fields of an entry line after its kind, split at its tabs.
std::vector<std::string> fields_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0;;) {
        const std::size_t tab = text.find('\t', at);
        out.push_back(text.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

// A recorded file from its four fields.
std::optional<FileId> file_of(const std::string* f) {
    std::string joined = f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3];
    return parse_file_id_fields(joined, '\t');
}

} // namespace

fs::path written_file(const JournalEntry& e) {
    return e.had_old && !e.gone ? file_to_write(e.target, WriteUse::Replace) : e.target;
}

fs::path waiting_name(const fs::path& target, const std::string& id) {
    return work_path(target, WorkKind::Moved, id);
}

bool old_file_moves(const JournalEntry& e) {
    if (!e.had_old && !e.gone) return false;
    const auto w = parse_work_name(e.aside.filename().string());
    return w && (w->kind == WorkKind::Moved || w->kind == WorkKind::Temporary);
}

bool is_waiting_name(const fs::path& aside, const fs::path& target, const std::string& id) {
    const fs::path a = plain_path(aside);
    return a == plain_path(waiting_name(target, id)) ||
           a == plain_path(work_path(target, WorkKind::Temporary, id));
}

std::string disk_fields(const DiskFacts& d, bool with_times) {
    std::string text =
        std::string(d.numbers ? "1 " : "0 ") + std::to_string(d.dev) + " " + std::to_string(d.ino);
    if (with_times) text += d.times ? " 1" : " 0";
    return text;
}

std::optional<DiskFacts> parse_disk_fields(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t blank = text.find(' ', at);
        parts.push_back(
            text.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at));
        if (blank == std::string_view::npos) break;
        at = blank + 1;
    }
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    const auto flag = [](std::string_view f) -> std::optional<bool> {
        if (f == "0") return false;
        if (f == "1") return true;
        return std::nullopt;
    };
    const auto numbers = flag(parts[0]);
    const auto dev = number_of<std::uint64_t>(parts[1]), ino = number_of<std::uint64_t>(parts[2]);
    const auto times = parts.size() == 4 ? flag(parts[3]) : std::optional<bool>(false);
    if (!numbers || !dev || !ino || !times) return std::nullopt;
    DiskFacts d;
    d.numbers = *numbers;
    d.dev = *dev;
    d.ino = *ino;
    d.times = *times;
    return d;
}

std::string file_id_fields(const FileId& f, char sep) {
    return std::to_string(f.ino) + sep + std::to_string(f.size) + sep + std::to_string(f.mtime_s) + sep +
           std::to_string(f.mtime_ns);
}

std::optional<FileId> parse_file_id_fields(std::string_view text, char sep, std::string_view* rest) {
    std::string_view field[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = text.find(sep, at);
        const bool last = i == 3;
        if (!last && end == std::string_view::npos) return std::nullopt;
        field[i] =
            text.substr(at, (last && end == std::string_view::npos) ? std::string_view::npos : end - at);
        if (last) {
            if (end == std::string_view::npos) {
                if (rest) *rest = {};
            } else {
                if (!rest) return std::nullopt; // more than four fields
                *rest = text.substr(end + 1);
            }
        }
        at = end + 1;
    }
    const auto ino = number_of<std::uint64_t>(field[0]), size = number_of<std::uint64_t>(field[1]),
               ns = number_of<std::uint64_t>(field[3]);
    const auto s = number_of<std::int64_t>(field[2]);
    if (!ino || !size || !s || !ns || *ns >= 1000000000) return std::nullopt;
    return FileId(*ino, *size, *s, static_cast<std::uint32_t>(*ns));
}

std::string journal_bytes(const JournalContents& c, const fs::path& folder) {
    std::string text = std::string(kHeader) + "\n";
    text += "model " + escaped(c.model) + "\n";
    text += "id " + escaped(c.id) + "\n";
    text += "disk " + disk_fields(c.disk, true) + "\n";
    if (c.began > 0) text += "began " + std::to_string(c.began) + "\n";
    if (c.staged) text += "staged\n";
    for (const JournalEntry& e : c.entries)
        text += std::string(e.gone      ? "gone "
                            : e.had_old ? "old "
                                        : "new ") +
                journal_text(e.target, folder) + "\t" + journal_text(e.aside, folder) + "\t" +
                file_id_fields(e.old_file, '\t') + "\t" + file_id_fields(e.new_file, '\t') + "\t" +
                print_text(e.old_print) + "\t" + print_text(e.new_print) + "\n";
    for (const EditedFile& d : c.edited)
        text += "edited " + journal_text(d.file, folder) + "\t" + journal_text(d.backup, folder) + "\t" +
                file_id_fields(d.backup_id, '\t') + "\t" + file_id_fields(d.file_id, '\t') + "\t" +
                print_text(d.backup_print) + "\t" + print_text(d.file_print) + "\n";
    return text + "end\n";
}

JournalContents
parse_journal(const std::string& bytes, const fs::path& folder,
              const std::function<bool(const JournalContents&, const JournalEntry&)>& accept) {
    JournalContents c;
    std::set<std::string> targets, asides, edited_names;
    const auto not_ours = [&c] {
        c.readable = true;
        c.ours = false;
        return c;
    };
    std::size_t at = 0;
    bool first = true, have_model = false, have_id = false, have_disk = false, have_staged = false,
         have_began = false;
    std::optional<JournalForm> entry_form; // the form of the earlier journal's entries, once one is read
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) return c; // a line cut short
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line == kHeader)
                c.form = JournalForm::Prints;
            else if (line == kEarlierHeader)
                c.form = JournalForm::Looks;
            else
                return c;
            first = false;
        } else if (line.starts_with("model ") || line.starts_with("id ")) {
            bool& have = line[0] == 'm' ? have_model : have_id;
            const auto text = unescaped(line.substr(line.find(' ') + 1));
            if (have || !text || !c.entries.empty()) return not_ours();
            (line[0] == 'm' ? c.model : c.id) = *text;
            have = true;
        } else if (line.starts_with("disk ")) {
            // Once, before every entry; four numbers in this form, three in the earlier one.
            const auto d = parse_disk_fields(std::string_view(line).substr(5));
            const bool with_times = std::count(line.begin(), line.end(), ' ') == 4;
            if (have_disk || !c.entries.empty() || !d || with_times != (c.form == JournalForm::Prints))
                return not_ours();
            c.disk = *d;
            have_disk = true;
        } else if (line.starts_with("began ")) {
            // When the change began (seconds), once, before every entry, in this form.
            const auto t = number_of<std::int64_t>(std::string_view(line).substr(6));
            if (have_began || !c.entries.empty() || c.form != JournalForm::Prints || !t || *t <= 0 ||
                std::to_string(*t) != line.substr(6))
                return not_ours();
            c.began = *t;
            have_began = true;
        } else if (line == "staged") {
            if (have_staged || !c.entries.empty() || c.form != JournalForm::Prints) return not_ours();
            c.staged = have_staged = true;
        } else if (line.starts_with("old ") || line.starts_with("new ") || line.starts_with("gone ")) {
            if (!c.edited.empty()) return not_ours(); // the edited files come last
            if (!have_model || !have_id || (c.form == JournalForm::Prints && !have_disk)) return not_ours();
            const std::vector<std::string> f = fields_of(line.substr(line.find(' ') + 1));
            // This form records with each file its looks and print; the earlier one the looks, the
            // inode numbers only, or nothing. One journal holds one form.
            JournalForm form = JournalForm::Prints;
            if (c.form == JournalForm::Prints) {
                if (f.size() != 12) return c;
            } else if (f.size() == 10) {
                form = JournalForm::Looks;
            } else if (f.size() == 4) {
                form = JournalForm::Numbers;
            } else if (f.size() == 2) {
                form = JournalForm::Bare;
            } else {
                return c;
            }
            if (c.form != JournalForm::Prints) {
                if (entry_form.value_or(form) != form) return not_ours();
                entry_form = form;
            }
            const auto target = journal_path_of(f[0], folder), aside = journal_path_of(f[1], folder);
            if (!target || !aside) return not_ours();
            JournalEntry e{*target, *aside, line[0] != 'n', line[0] == 'g'};
            e.form = form;
            if (form == JournalForm::Numbers) {
                const auto old_ino = number_of<std::uint64_t>(f[2]), new_ino = number_of<std::uint64_t>(f[3]);
                if (!old_ino || !new_ino) return not_ours();
                e.old_file.ino = *old_ino;
                e.new_file.ino = *new_ino;
            }
            if (form == JournalForm::Looks || form == JournalForm::Prints) {
                const auto old_file = file_of(&f[2]), new_file = file_of(&f[6]);
                if (!old_file || !new_file) return not_ours();
                e.old_file = *old_file;
                e.new_file = *new_file;
            }
            if (form == JournalForm::Prints) {
                for (int k = 0; k < 2; ++k) {
                    auto& print = k == 0 ? e.old_print : e.new_print;
                    if (f[10 + k] == "-") continue;
                    print = fingerprint_from_text(f[10 + k]);
                    if (!print) return not_ours();
                }
            }
            // Each kind records the files it moves: the old one set aside, the new one put in. A
            // file not recorded has nothing recorded of it; in this form a recorded one has a print.
            const bool old_needed = e.had_old, new_needed = !e.gone;
            if ((old_needed && e.old_file.ino == 0) || (new_needed && e.new_file.ino == 0)) c.bound = false;
            if ((!old_needed && e.old_file.ino != 0) || (!new_needed && e.new_file.ino != 0))
                return not_ours();
            if ((e.old_file.ino == 0 && e.old_file != FileId{}) ||
                (e.new_file.ino == 0 && e.new_file != FileId{}))
                return not_ours();
            if (form == JournalForm::Prints &&
                (old_needed != e.old_print.has_value() || new_needed != e.new_print.has_value() ||
                 (old_needed && e.old_file.ino == 0) || (new_needed && e.new_file.ino == 0)))
                return not_ours();
            // Names compare without regard to case among the files set aside (one file on a file
            // system that ignores case), unless each is bound to a file of its own size, time and
            // print (two files of a disk that tells case apart). Inode numbers tell nothing here: a
            // network or FUSE mount may make them up per name. Two files recorded alike, or by
            // numbers only, are refused. A new file may take another spelling of a file that goes.
            const auto folded = [&e](const fs::path& p) {
                const std::string name = p.lexically_normal().string();
                const FileId& o = e.old_file;
                return e.had_old ? "old " + fold_case(name) + "\t" + std::to_string(o.size) + "\t" +
                                       std::to_string(o.mtime_s) + "\t" + std::to_string(o.mtime_ns) + "\t" +
                                       print_text(e.old_print)
                                 : "new " + name;
            };
            const auto unique = [&](std::set<std::string>& seen, const fs::path& p) {
                const std::string name = p.lexically_normal().string();
                const bool exact = seen.insert(name).second;
                return exact && (!e.had_old || seen.insert(folded(p)).second);
            };
            const bool passes = c.entries.size() < kEntriesMax && unique(targets, e.target) &&
                                unique(asides, e.aside) && (!accept || accept(c, e));
            // The entry that fails stays among those read: what it names is left as it is.
            c.entries.push_back(std::move(e));
            if (!passes) return not_ours();
        } else if (line.starts_with("edited ")) {
            // This form only, after the header lines; each recorded whole (both files, both prints),
            // directly in the journal's folder, no file or backup named twice nor among the entries'.
            if (!have_model || !have_id || !have_disk || c.form != JournalForm::Prints) return not_ours();
            const std::vector<std::string> f = fields_of(line.substr(7));
            if (f.size() != 12) return c;
            const auto file = journal_path_of(f[0], folder), backup = journal_path_of(f[1], folder);
            const auto backup_id = file_of(&f[2]), file_id = file_of(&f[6]);
            const auto backup_print = fingerprint_from_text(f[10]), file_print = fingerprint_from_text(f[11]);
            if (!file || !backup || !backup_id || !file_id || !backup_print || !file_print ||
                backup_id->ino == 0 || file_id->ino == 0)
                return not_ours();
            const fs::path here = plain_path(folder);
            for (const fs::path& p : {*file, *backup}) {
                if (plain_path(p).parent_path() != here) return not_ours();
                const std::string name = fold_case(p.filename().string());
                if (!edited_names.insert(name).second) return not_ours();
                for (const JournalEntry& e : c.entries)
                    if (fold_case(e.target.filename().string()) == name) return not_ours();
            }
            c.edited.push_back({*file, *backup, *file_id, *backup_id, *file_print, *backup_print, true});
        } else if (line == "end") {
            c.readable = true;
            if (at != bytes.size()) return not_ours(); // nothing may follow
            if (c.form == JournalForm::Prints && !have_disk) return not_ours();
            if (c.form != JournalForm::Prints && entry_form) c.form = *entry_form;
            return c;
        } else {
            return c;
        }
    }
    return c;
}

} // namespace qx
