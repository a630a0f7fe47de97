#pragma once
// The names of the work files of a change: temporary files, staging folders, aside copies and
// journals. Each lies beside the file it serves and is named after it, the kind of work and the
// call that made it: ".<name>.<kind>.<host>.<pid>.<n>", so that a later run can tell whose it is
// and whether that program still runs. The host part is the host name and the machine's identity
// ("<host>~<identity>", machine_identity.h), or the host name alone where the machine has no
// identity (and in the names of earlier releases, which take a name of this form for another
// host's). A name that would pass the 255 bytes a file name may take
// keeps that form with its name part cut short: the beginning of the name, "~", a hash of the
// whole name (eight hexadecimal digits) and the name's extension ("<beginning>~<hash>.<ext>").

#include "platform/machine_identity.h"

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

// This machine's host name as work names and lock records hold it (its dots, slashes and tildes as
// "_", so that the name splits), as the program shows it.
const std::string& work_host();

// The host part of the ids this program makes: "<host>~<identity>", or the host name alone where
// the machine has no identity.
std::string work_id_host();

// Test switch: the host name the program records (in work names and lock records) in place of
// this machine's, as a program on another machine would; empty in the program.
inline std::string Work_Host_Override;

// A new id for one call: "<host part>.<pid>.<n>" (work_id_host), n unique in the process.
std::string new_work_id();

// The work name of `kind` for `file` of the call `id`, beside `file`.
std::filesystem::path work_path(const std::filesystem::path& file, WorkKind kind, const std::string& id);

// The file name `name` as it is, or, where it would pass 255 bytes, cut short as the name part of
// a work name is ("<beginning>~<hash>.<ext>").
std::string name_cut_short(const std::string& name);

// What a work name tells; nothing for any other name (names of earlier versions included). A name
// is read only in the form the program writes: a host part of a host name, with or without "~" and
// eight lower-case hexadecimal digits, and a process and a number without leading zeros (a dated
// backup such as ".m.hea.old.2024.05.01" is no work name).
struct WorkName {
    std::string base; // the name of the file it serves, or its shortened form
    WorkKind kind;
    std::string host;    // the host name
    std::string machine; // the machine's identity; empty where the name carries none
    long pid = 0;
    std::string id; // "<host part>.<pid>.<n>"
};
std::optional<WorkName> parse_work_name(const std::string& filename);

// Whether the work name is of this machine (of_this_machine of its host name and identity).
bool of_this_machine(const WorkName& w);

// Whether a work name's `base` serves the file called `name`: the same name without regard to
// case, or its shortened form.
bool work_base_serves(const std::string& base, const std::string& name);

// The extension a shortened `base` kept (with its dot; empty when it kept none), nothing when
// `base` is no shortened form: with the stem of a model it tells which of the model's files the
// base may serve.
std::optional<std::string> shortened_extension(const std::string& base);

// Whether the process `pid` of this machine runs (for a record's program: recorded_program_runs).
bool process_runs(long pid);

} // namespace qx
