/*
 * Keeps a profile file as lines of text split into sections, with hash maps from case-folded names
 * to positions, so that lookups are quick and untouched lines keep their wording. Loading fills
 * sections_ and section_index_; the reads go through find_value_line and cut the value out of the
 * stored line when asked. write_text edits the lines and the maps together and sets modified_, and
 * nothing reaches the disk until save(). The free functions at the end load a fresh ProfileFile
 * for each call, so several keys are cheaper through one object.
 */
#include "platform/profile.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"

#include <limits>

namespace qx {

namespace {

// Section name of a header line, or false when the line is not one.
bool header_name(std::string_view line, std::string_view& name) {
    // Blanks are dropped around the line and inside the brackets, and text after the first ']' is
    // ignored: " [ Grid ] x" names "Grid". Without a closing bracket the rest of the line is the
    // name.
    line = strip_blanks(line);
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    auto close = line.find(']');
    name = strip_blanks(close == std::string_view::npos ? line : line.substr(0, close));
    return true;
}

// Key and value of a KEY=VALUE line, or false when the line holds no '='.
bool key_value(std::string_view line, std::string_view& key, std::string_view& value) {
    // The first '=' splits the line, so a value may hold more of them: "A=b=c" gives key "A" and
    // value "b=c".
    auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = strip_blanks(line.substr(0, eq));
    value = strip_blanks(line.substr(eq + 1));
    return true;
}

} // namespace

int64_t profile_integer(std::string_view value) {
    value = strip_blanks(value);
    bool neg = false;
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
        neg = value.front() == '-';
        value.remove_prefix(1);
    }
    uint64_t v = 0;
    // The negative range reaches one further than the positive one, so the limit is 2^63 with a
    // minus sign and 2^63 - 1 without.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (neg ? 1 : 0);
    for (char c : value) {
        if (c < '0' || c > '9') break;
        unsigned d = static_cast<unsigned>(c - '0');
        // Tests v * 10 + d > limit without computing the product, which could wrap. Once v is at
        // the limit this holds for each further digit, so the value stays there.
        if (v > (limit - d) / 10) {
            v = limit;
            // saturate: keep consuming digits without changing the value
            continue;
        }
        v = v * 10 + d;
    }
    // A magnitude of 2^63 does not fit a positive int64_t, so the limit is mapped to the minimum
    // directly instead of being negated.
    if (neg) return v == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
    return static_cast<int64_t>(v);
}

ProfileFile::ProfileFile(std::filesystem::path path, ProfileEncoding encoding)
    : path_(resolve_nocase(path)), encoding_(encoding) {
    // A missing file is an empty one; a file that exists but cannot be read raises its error, so
    // that it is never taken for an empty one and replaced by what the caller writes.
    if (!find_nocase(path_)) {
        // The section without a header is there even for a missing file, so index 0 of sections_
        // is never a named section, and the first one written gets index 1.
        sections_.push_back(Section{});
        return;
    }
    const std::string bytes = read_whole_file(path_);
    if (encoding_ == ProfileEncoding::Windows1252)
        parse(cp1252_to_utf8(bytes));
    else
        parse(bytes);
}

void ProfileFile::index_line(Section& s, size_t line_no) {
    std::string_view key, value;
    // try_emplace leaves an earlier entry alone, which makes the first of two equal keys the one
    // in use. Lines without '=' are kept in the text but not indexed.
    if (key_value(s.lines[line_no], key, value)) s.keys.try_emplace(fold_case(key), line_no);
}

// Cuts the text into lines and hands each to the section that is open at that point. Lines before
// the first header are kept for rewriting, but their keys cannot be looked up.
void ProfileFile::parse(std::string_view text) {
    sections_.push_back(Section{});
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end == std::string_view::npos) {
            pos = text.size();
        } else {
            pos = end + 1;
            // CR LF counts as one line end, a lone CR or LF also as one. A line end at the very
            // end of the text adds no empty line.
            if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        }
        std::string_view name;
        if (header_name(line, name)) {
            Section s;
            s.folded_name = fold_case(name);
            s.has_header = true;
            s.lines.emplace_back(line);
            // Indexed before the push, so size() is the position the section is about to get. A
            // repeated name still gets its own Section and is written back, but lookups stay with
            // the first.
            section_index_.try_emplace(s.folded_name, sections_.size());
            sections_.push_back(std::move(s));
        } else {
            Section& s = sections_.back();
            s.lines.emplace_back(line);
            if (s.has_header) index_line(s, s.lines.size() - 1);
        }
    }
}

// Returns the whole line, not the value, or null when section or key is missing. The pointer leads
// into the section's lines, so a later write_text can make it invalid.
const std::string* ProfileFile::find_value_line(std::string_view section, std::string_view key) const {
    auto si = section_index_.find(fold_case(strip_blanks(section)));
    if (si == section_index_.end()) return nullptr;
    const Section& s = sections_[si->second];
    auto ki = s.keys.find(fold_case(strip_blanks(key)));
    if (ki == s.keys.end()) return nullptr;
    return &s.lines[ki->second];
}

bool ProfileFile::has_key(std::string_view section, std::string_view key) const {
    return find_value_line(section, key) != nullptr;
}

bool ProfileFile::has_section(std::string_view section) const {
    return section_index_.count(fold_case(strip_blanks(section))) != 0;
}

int64_t ProfileFile::read_int(std::string_view section, std::string_view key, int64_t def) const {
    const std::string* line = find_value_line(section, key);
    if (!line) return def;
    // The result needs no check: only lines with an '=' are indexed.
    std::string_view k, v;
    key_value(*line, k, v);
    return profile_integer(v);
}

std::string ProfileFile::read_text(std::string_view section, std::string_view key, std::string_view def,
                                   size_t buffer_length) const {
    // Must come first, because buffer_length - 1 would wrap round for a length of 0.
    if (buffer_length == 0) return {};
    const std::string* line = find_value_line(section, key);
    std::string_view v = def;
    if (line) {
        std::string_view k;
        key_value(*line, k, v);
    }
    return utf8_left(v, buffer_length - 1);
}

void ProfileFile::write_text(std::string_view section, std::string_view key, std::string_view value) {
    // The converted texts are thrown away; the calls are made for the error they raise. Without
    // them the failure would come only in bytes(), after the lines had been changed.
    if (encoding_ == ProfileEncoding::Windows1252) {
        // Refuse what the file cannot hold before anything changes.
        utf8_to_cp1252(section);
        utf8_to_cp1252(key);
        utf8_to_cp1252(value);
    }
    section = strip_blanks(section);
    key = strip_blanks(key);
    const std::string fsec = fold_case(section);
    const std::string fkey = fold_case(key);
    auto si = section_index_.find(fsec);
    if (si == section_index_.end()) {
        Section s;
        s.folded_name = fsec;
        s.has_header = true;
        s.lines.push_back("[" + std::string(section) + "]");
        s.lines.push_back(std::string(key) + "=" + std::string(value));
        s.keys.emplace(fkey, 1);
        section_index_.emplace(fsec, sections_.size());
        sections_.push_back(std::move(s));
        modified_ = true;
        return;
    }
    Section& s = sections_[si->second];
    auto ki = s.keys.find(fkey);
    if (ki != s.keys.end()) {
        std::string& line = s.lines[ki->second];
        // Everything up to and including the '=' stays as it was, with the key's spelling: writing
        // 7 over "Key = 5" gives "Key =7". An identical result leaves modified_ alone, so save()
        // can skip the write.
        std::string replaced = line.substr(0, line.find('=') + 1) + std::string(value);
        if (replaced != line) {
            line = std::move(replaced);
            modified_ = true;
        }
        return;
    }
    // After the last line of the section that is not blank; only blank lines move down.
    size_t at = s.lines.size();
    // Stops at 1 so that the new line never lands above the header. With header, "A=1" and a blank
    // line, at becomes 2 and the blank moves to 3.
    while (at > 1 && strip_blanks(s.lines[at - 1]).empty())
        --at;
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at),
                   std::string(key) + "=" + std::string(value));
    // The other stored line numbers stay right, because the lines moved down are blank and
    // therefore not in the map.
    s.keys.emplace(fkey, at);
    modified_ = true;
}

std::string ProfileFile::text() const {
    std::string out;
    for (const Section& s : sections_)
        for (const std::string& line : s.lines) {
            out += line;
            out += "\r\n";
        }
    return out;
}

std::string ProfileFile::bytes() const {
    std::string t = text();
    return encoding_ == ProfileEncoding::Windows1252 ? utf8_to_cp1252(t) : t;
}

void ProfileFile::save() {
    if (!modified_) return;
    atomic_write(path_, bytes());
    // Reached only when the write succeeded; after an error the object still counts as modified
    // and save() can be tried again.
    modified_ = false;
}

int64_t profile_read_int(const std::filesystem::path& file, std::string_view section, std::string_view key,
                         int64_t def) {
    return ProfileFile(file).read_int(section, key, def);
}

std::string profile_read_text(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view def, size_t buffer_length) {
    return ProfileFile(file).read_text(section, key, def, buffer_length);
}

bool profile_write_text(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value) {
    // Loading, converting and saving are all inside the try, so a RuntimeError from any of them
    // gives false. A value that was already there gives true without a write.
    try {
        ProfileFile p(file);
        p.write_text(section, key, value);
        p.save();
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

} // namespace qx
