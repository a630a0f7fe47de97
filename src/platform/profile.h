#pragma once
// Profile files ("[Section]" lines and KEY=VALUE lines) with the semantics of the Windows private
// profile functions: section and key names match without regard to case, a replaced value keeps
// its line, a missing key is appended at the end of its section and a missing section at the end
// of the file, nothing is ever deleted. Where a section or key appears twice the first one is read
// and written. A rewritten file has CR LF line ends throughout.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx {

enum class ProfileEncoding {
    Windows1252, // model files, qx.ini, option files: the files the Windows program shares
    Utf8         // the per-user settings store, which no other program reads
};

// A whole profile file held in memory: load once, read or write many keys, save once.
class ProfileFile {
public:
    // Loads `path` (found without regard to case). A missing file is an empty one; one that cannot
    // be read raises its run-time error.
    explicit ProfileFile(std::filesystem::path path, ProfileEncoding encoding = ProfileEncoding::Windows1252);

    // The integer the value begins with (blanks, an optional sign, digits): 0 when it begins with
    // none, `def` when the section or key is missing. 64 bits, so callers see values out of range.
    int64_t read_int(std::string_view section, std::string_view key, int64_t def) const;

    // The value with blanks removed at both ends, or `def` when the section or key is missing,
    // cut to at most buffer_length - 1 characters (the end mark takes the last place).
    std::string read_text(std::string_view section, std::string_view key, std::string_view def,
                          size_t buffer_length) const;

    // True when the section holds the key.
    bool has_key(std::string_view section, std::string_view key) const;
    // True when a header line names the section.
    bool has_section(std::string_view section) const;

    // Replaces the value of the key or creates the key and its section. A value that cannot be
    // stored in the file's encoding raises the conversion error and leaves the file unchanged.
    void write_text(std::string_view section, std::string_view key, std::string_view value);

    // Writes the file through an atomic replace when something changed. Raises the run-time error
    // of the failed write; the old file then stays as it was.
    void save();

    bool modified() const { return modified_; }
    const std::filesystem::path& path() const { return path_; }
    // The file as it would be saved (UTF-8 text, CR LF line ends).
    std::string text() const;
    // The file's bytes as save() writes them (the text in the file's encoding).
    std::string bytes() const;

private:
    struct Section {
        std::string folded_name; // empty for the lines before the first section
        bool has_header = false;
        std::vector<std::string> lines;               // header line first when has_header
        std::unordered_map<std::string, size_t> keys; // folded key -> first line holding it
    };

    void parse(std::string_view text);
    void index_line(Section& s, size_t line_no);
    const std::string* find_value_line(std::string_view section, std::string_view key) const;

    std::filesystem::path path_;
    ProfileEncoding encoding_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> section_index_; // folded name -> first section
    bool modified_ = false;
};

// Single calls, each reading (and writing) the whole file, as the profile functions did.
int64_t profile_read_int(const std::filesystem::path& file, std::string_view section, std::string_view key,
                         int64_t def);
std::string profile_read_text(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view def, size_t buffer_length);
// False when the file could not be written (the old file then stays as it was).
bool profile_write_text(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value);

// The leading integer of a profile value, as read_int takes it (saturated to 64 bits).
int64_t profile_integer(std::string_view value);

} // namespace qx
