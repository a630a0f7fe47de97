#pragma once
// Who wrote a record the program leaves in a model folder (a change's journal, the kept-editing
// record). A model folder may come from anyone: neither a file's owner (an unpacked archive is the
// user's) nor what a record says of the files it names (anyone who can read them can copy their
// looks and bytes) tells who wrote it. So each record carries, as its last line "code <hex>", a
// message authentication code (HMAC-SHA-512-256, libsodium's crypto_auth) over all its other bytes
// and its own file name, under a secret key of the user: 32 random bytes in "record.key" of the
// per-user settings folder, never in a model folder. A record is ours where that code checks and
// it is the user's own file (own_record): then this user's program wrote it.

#include "platform/change/disk.h"
#include "platform/change/users_word.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The user's key for the codes of the program's records, or why there is none.
struct RecordKey {
    std::optional<std::array<unsigned char, 32>> bytes;
    std::filesystem::path folder; // the folder it is (or would be) kept in; empty without a home
    std::string problem;          // why there is no key
};

// The key, read from "record.key" of the per-user settings folder, or made there when there is
// none: 32 bytes of the system's random source, written whole under a temporary name, flushed and
// given its name by a link that replaces nothing, so that two programs starting together use one
// key. Used only where it is a regular file of exactly 32 bytes, of the user, mode 0600, read
// without following a link, in a folder of the user that no one else may write. Without a home
// folder (nor $XDG_CONFIG_HOME) there is none. Read anew each time: nothing is cached.
RecordKey record_key();

// The last line of a record of `body` named `name` ("code <64 hex digits>" and `line_end`), under
// `key`; empty without a key.
std::string record_code_line(const RecordKey& key, std::string_view body, const std::string& name,
                             std::string_view line_end = "\n");

// The key for a record the program is about to write: where there is none, the user is told once
// a folder (naming it and why) that the program's records are written without their code.
RecordKey key_for_writing();

// A record split into what the code covers and its code line.
struct RecordParts {
    std::string_view body;                // everything before the code line (all of it without one)
    std::optional<std::string_view> code; // the hex digits of a last line "code <hex>"
};
// Splits `bytes`, whose lines end with `line_end`: a last line "code <hex>" is the code line.
RecordParts split_record_code(std::string_view bytes, std::string_view line_end = "\n");

// Whether `code` is the code of `body` named `name` under the user's key (compared in constant
// time); false without a key or for a code that is not 64 hexadecimal digits.
bool record_code_checks(std::string_view body, const std::string& name, std::string_view code);

// Whether a record is ours, and if not, why.
enum class RecordTrust {
    Ours,       // the user's own file, its code checks under the user's key
    OwnUnkeyed, // the user's own file without a code that checks (received, copied from another
                // machine, of an earlier version, or written where no key could be had)
    NotOwn,     // another user's file, or one others may write
};

// Judges a record read through one descriptor: `own_file` whether it is the user's own file
// (own_record), `bytes` what it holds, `name` its file name. `body` takes what the code covers (all
// of it where there is no code line).
RecordTrust judge_record(bool own_file, std::string_view bytes, const std::string& name,
                         std::string_view line_end, std::string_view* body = nullptr);

// A record beside the model that decides nothing of its files: another user's, or the user's own
// without a code that checks under the user's key. The model opens as its files stand, and the
// user is told at each opening while the record stays.
struct RecordNotice {
    std::filesystem::path record;
    std::string model; // the model file it is of (its name)
    enum class Why {
        AnotherUser, // another user's file, or one others may write
        OwnWritable, // the user's own file, but others may write it: no program settles it by itself
        NotUnderKey, // the user's own, not written by this program under the user's key
        Unopened,    // it cannot be opened (its owner, where a look tells)
        NotWhole,    // under our code, yet it records no change this program makes
        CutSave,     // a save of a new model (Save As, New Model or Import) not acted on here, whose model
                     // file is not there: no opening of that model settles it
    } why = Why::AnotherUser;
    std::optional<unsigned> owner;
    std::string host;                         // the host its id names
    std::int64_t written = 0;                 // its modification time (seconds)
    std::vector<std::filesystem::path> files; // the hidden files of its id in the folder
    // CutSave: the files of the new model that stand at their names, and why the record is not acted
    // on here: another user's, not under the user's key, of another machine (CutSave), or under the
    // key yet recording no change this program makes (NotWhole).
    std::vector<std::filesystem::path> partial;
    Why not_acted = Why::NotUnderKey;
    // OwnWritable: the user's own hidden files of its id (they may be given names of their own), and
    // the record as it was read (only that record is removed on the user's word).
    std::vector<std::filesystem::path> own_files;
    RecordAsRead read;
};

// The owner and modification time of the record `p`, where a look beneath its held folder tells.
void owner_and_time(const std::filesystem::path& p, std::optional<unsigned>& owner, std::int64_t& written);

// The notice of the record `record` of a change of `model` (its id `id`): its owner, the host its
// id names, when it was written and the hidden files of its id among `names` (the folder's).
RecordNotice record_notice(const std::filesystem::path& record, RecordNotice::Why why,
                           std::optional<unsigned> owner, const std::string& model, const std::string& id,
                           const std::vector<std::string>& names);

// Tests make the key folder refuse through this hook (an errno value, as where the folder cannot
// be written); null in the program.
extern int (*Record_Key_Hook)();

} // namespace qx
