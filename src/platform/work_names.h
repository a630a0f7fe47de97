#pragma once
// The names of the work files of a change: temporary files, staging folders, aside copies and
// journals. Each lies beside the file it serves and is named after it, the kind of work and the
// call that made it: ".<name>.<kind>.<host>.<pid>.<n>", so that a later run can tell whose it is
// and whether that program still runs. A name that would pass the 255 bytes a file name may take
// keeps that form with its name part cut short: the beginning of the name, "~", a hash of the
// whole name (eight hexadecimal digits) and the name's extension ("<beginning>~<hash>.<ext>").

#include <filesystem>
#include <optional>
#include <string>

namespace qx {

enum class WorkKind {
    Temporary, // "tmp": a new file written before it replaces its target
    Staging,   // "new": a folder in which a new model is built
    Aside,     // "old": an old file (or a folder of them) kept until a change is done
    Journal,   // "journal": the list of a change's files, written beside the model
    Moved,     // "moved": a file of the model on its way to another name of the change; never a
               // leftover, whatever became of its change
};

// This machine's host name as work names hold it (its dots as "_", so that the name splits).
const std::string& work_host();

// Test switch: the host name the program records (in work names and lock records) in place of
// this machine's, as a program on another machine would; empty in the program.
inline std::string Work_Host_Override;

// A new id for one call: "<host>.<pid>.<n>", n unique in the process.
std::string new_work_id();

// The work name of `kind` for `file` of the call `id`, beside `file`.
std::filesystem::path work_path(const std::filesystem::path& file, WorkKind kind, const std::string& id);

// The file name `name` as it is, or, where it would pass 255 bytes, cut short as the name part of
// a work name is ("<beginning>~<hash>.<ext>").
std::string name_cut_short(const std::string& name);

// What a work name tells; nothing for any other name (names of earlier versions included).
struct WorkName {
    std::string base; // the name of the file it serves, or its shortened form
    WorkKind kind;
    std::string host;
    long pid = 0;
    std::string id; // "<host>.<pid>.<n>"
};
std::optional<WorkName> parse_work_name(const std::string& filename);

// Whether a work name's `base` serves the file called `name`: the same name without regard to
// case, or its shortened form.
bool work_base_serves(const std::string& base, const std::string& name);

// The extension a shortened `base` kept (with its dot; empty when it kept none), nothing when
// `base` is no shortened form: with the stem of a model it tells which of the model's files the
// base may serve.
std::optional<std::string> shortened_extension(const std::string& base);

// Whether the process `pid` of this machine runs.
bool process_runs(long pid);

} // namespace qx
