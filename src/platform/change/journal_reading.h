#pragma once
// The one reader of a change's journal found beside a model: opened once (never through a link), its
// lock taken or only tested, its bytes read once, its code judged under the user's key, and its
// entries parsed, each checked to name a file a change of its own model writes with an aside of its
// id. Every part that decides anything by a journal reads it here: the opening's recovery of a
// model's records, the claim of a file the models of a folder share, and the found backups of an
// editing whose kept-editing record a journal names. What a journal decides follows its trust: a
// record of ours decides; the user's own without our code is asked about; another user's decides
// nothing, but while its change runs (its lock held) it is waited for.

#include "platform/change/journal_file.h"
#include "platform/change/journal_format.h"
#include "platform/change/trust.h"
#include "platform/change/users_word.h"
#include "platform/work_names.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qx {

// Whether the change of `c` made the kept-editing record of `model_name` as a new file: its editing
// ended with it. (Where that record stands at its name once the change's files are kept as they
// stand or finished, the editing stays saved.)
bool ends_an_editing(const JournalContents& c, const std::string& model_name);

class JournalRead {
public:
    // Reads the journal `path`, of the work name `name`, opened as `how` says (FoundJournal).
    JournalRead(const std::filesystem::path& path, const WorkName& name,
                FoundJournal::How how = FoundJournal::How::Settle);
    JournalRead(const JournalRead&) = delete;
    JournalRead& operator=(const JournalRead&) = delete;

    const std::filesystem::path& path() const { return file_.path(); }
    const WorkName& name() const { return name_; }
    // The file as opened: its state, its owner, and its removal under its lock.
    FoundJournal& file() { return file_; }
    const FoundJournal& file() const { return file_; }
    // Its bytes as read once; nothing where they cannot be read.
    const std::optional<std::string>& bytes() const { return bytes_; }
    // Whose it is: ours (its code checks under the user's key and it is the user's own file), the
    // user's own without our code (also where its bytes cannot be read), or another user's.
    RecordTrust trust() const { return trust_; }
    // Its entries, each checked as above (none where its bytes cannot be read).
    const JournalContents& contents() const { return contents_; }
    // The record as read: its looks and the print of the bytes read; nothing where they could not be.
    std::optional<RecordAsRead> as_read() const;
    // Whether it records a change this program makes of the model `of_model`: ours, whole, of its id
    // and that model, and every moved file naming the entry whose file it is.
    bool trusted(const std::string& of_model) const;
    // Whether its change runs, as this machine can see it: its lock is held, or, where no lock can be
    // tested, the process its name holds runs on this machine.
    bool runs() const;
    // Whether its change may be running: it runs, or it is of another machine whose program the user
    // has not said has ended.
    bool may_run() const;
    // Whether an entry of it names the file `file_name` of its folder (without regard to case), whether
    // or not the entry passes the checks: a change that may run is waited for by every file it names.
    bool names_file(const std::string& file_name) const;
    // Where its change ends an editing of `of_model` and it records no file that editing wrote (a
    // journal of an earlier version), takes those `find` gives (unrecorded).
    void find_edited(const std::string& of_model, const std::function<std::vector<EditedFile>()>& find);

private:
    WorkName name_;
    FoundJournal file_;
    std::optional<std::string> bytes_;
    RecordTrust trust_ = RecordTrust::NotOwn;
    JournalContents contents_;
    std::string body_; // its bytes but its code: every entry as written, checked or not, for names_file
};

} // namespace qx
