#pragma once
// The words of the opening's recovery: what a record's files hold, the questions about a record and
// their answers, the notices of records that decide nothing, and what an answer did. Every text
// names files as they stand and says what is so; the acts are model_recovery.cpp's.

#include "platform/change/recovery.h"
#include "platform/change/trust.h"
#include "platform/ui.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qx::core::recovery_words {

namespace fs = std::filesystem;

inline constexpr const char* kNamesOfTheirOwn =
    "its hidden files get names of their own (<name>.earlier: the version from before the change; "
    "<name>.newer: the change's own; <name>.moved: a file that waited for another name)";

inline constexpr const char* kThereOrHere =
    " A folder copied or received from there has nothing running here; a folder shared with that machine "
    "may still be in use there, and only the program there may go on with what it does.";

// The answers a question about a record offers, from what its files hold: putting it back and
// finishing its change, each only where it gives the model whole; keeping the files as they stand
// only where neither does. Yes is the first offered, No the second where two are (else it changes
// nothing), Cancel changes nothing; changing nothing is the default.
struct Offer {
    bool put_back = false, finish = false; // neither: keep the files as they stand
    MsgButtons buttons() const { return put_back && finish ? MsgButtons::YesNoCancel : MsgButtons::YesNo; }
    RecordAnswer answer(MsgAnswer a) const {
        if (a == MsgAnswer::Yes)
            return put_back ? RecordAnswer::PutBack
                   : finish ? RecordAnswer::Finish
                            : RecordAnswer::KeepAsTheyStand;
        if (a == MsgAnswer::No && put_back && finish) return RecordAnswer::Finish;
        return RecordAnswer::ChangeNothing;
    }
    // The button that finishes the change, and the one that changes nothing.
    const char* finish_button() const { return put_back ? "No" : "Yes"; }
    const char* nothing_button() const { return put_back && finish ? "Cancel" : "No"; }
};

// The choices of the question about a change of another machine, from what its files hold: a
// put-back and finishing the change only where each gives the model whole, keeping the files as they
// stand only where neither does (Offer). Each answer but changing nothing is the user's word that the
// program there has ended; changing nothing opens nothing.
struct Choices {
    std::string text;
    Offer offer;
};

// A name as a message shows it: control characters (a line break in a name someone chose) as
// "\xNN", so that every line of the message is the program's own.
std::string shown(const fs::path& p);

std::string file_list(const std::vector<fs::path>& files);

// What the files a record names hold as they stand, in a user's words: the state of the model, then
// which files hold which version.
std::string state_lists(const FilesState& st);

std::string state_text(const FilesState& st);

// The files `st` once each of `restored` took the change's version from where it waited.
FilesState filled(FilesState st, const std::vector<fs::path>& restored);

// What the names of their own that a record's hidden files got hold, and what renaming them gives.
std::string visible_names_hold(const FilesState& st);

// The message of a journal left.
std::string finding_text(const JournalFinding& f, const std::string& command, const fs::path& folder);

std::string notice_text(const RecordNotice& n, const fs::path& folder);

// Another user's hidden files of a record's id: left where they are.
std::string others_text(const std::vector<std::pair<fs::path, unsigned>>& others);

// Where the change whose files are `st` ended an editing, what finishing it (`finish`), or else keeping
// its files as they stand, does with that editing (empty where it ended none).
std::string editing_stays(const FilesState& st, bool finish);

// What finishing the change does.
std::string finish_text(const FilesState& st);

// What keeping the files as they stand leaves: the model as they stand, said plainly where it is not
// whole.
std::string keep_leaves(const FilesState& st, bool readable);

// The question about a record of the user's own without our code, built from what its files hold,
// and its answers (Offer); where the model is not whole, changing nothing opens nothing.
std::string unkeyed_question(const UnkeyedRecord& r, const fs::path& folder);

// The hidden files nothing proves redundant, grouped: "12 hidden earlier versions of demo.hea left
// by host X; oldest …".
std::string hidden_text(const std::vector<HiddenGroup>& groups);

// Who else owns a record, where that is someone else: " (the owner of the record file is U)".
std::string other_owner(const std::optional<unsigned>& owner);

// What a record of another machine's change says of itself: where it was made, and when its change
// began where the record tells it.
std::string change_elsewhere(const OtherHostChange& c, const fs::path& folder);

Choices other_host_choices(const std::vector<OtherHostChange>& changes, const fs::path& folder);

// What became of a record the recovery settled, in a user's words (empty where nothing is told: a
// question answered with "change nothing"); `warn` where the model is not whole or something could not
// be done. `this_model`: of the opened model.
std::string settled_words(const SettledChange& s, const fs::path& folder, bool this_model, bool& warn);

// The renames that give the model's files as they were before the change (a change kept as it stands,
// gone forward, finished on the user's word, or kept as saved) or as the change left them (a put-back
// on the user's word that kept files under names of their own), one a line, in their order, checked
// whole against what each name holds now; or, where none does, why. Empty where nothing is to be
// renamed. `more_sources`: names of their own versions took besides those of `s` (an editing's
// backups named right after).
std::string rename_advice(const SettledChange& s, const fs::path& folder,
                          const std::vector<fs::path>& more_sources = {});

} // namespace qx::core::recovery_words
