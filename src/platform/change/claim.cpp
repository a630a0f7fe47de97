// One change of a model at a time, and one change at a time of a file the models of a folder share:
// the changes under way beside a model, the writer's settling and claim before it writes, and the
// question about another machine's record that names a shared file a change is about to write.

#include "platform/change/recovery_parts.h"

#include "platform/change/fingerprint.h"
#include "platform/change/journal_file.h"
#include "platform/change/keep_visible.h"
#include "platform/change/put_back.h"
#include "platform/change/steps.h"
#include "platform/change/sweep.h"
#include "platform/change/trust.h"
#include "platform/change/users_word.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/owner_names.h"
#include "platform/read_whole.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace qx::recovery {} // namespace qx::recovery

namespace qx {

namespace fs = std::filesystem;
using namespace recovery;

namespace {

// The first journal of another change of the folder, whoever's and of whichever model, that may
// run now (its lock held, or its name's process of this machine running where no lock can be
// tested, or of another host without the user's word that its program has ended) and names one of
// the shared files `c` writes: the file and the journal's model and owner.
struct SharedClash {
    std::string file;
    fs::path journal, model;
    std::optional<unsigned> owner;
    std::string host; // of another machine; empty for this one
    std::int64_t written = 0;
    RecordAsRead read; // the record as it was read: the user's word is for that
};

std::optional<SharedClash> shared_file_clash(const fs::path& folder, const JournalContents& c,
                                             const fs::path& own) {
    std::vector<std::string> shared;
    for (const JournalEntry& e : c.entries)
        if (shared_model_file(e.target.filename().string())) shared.push_back(e.target.filename().string());
    if (shared.empty()) return std::nullopt;
    for (const std::string& name : names_in(folder)) {
        const auto w = parse_work_name(name);
        if (!w || w->kind != WorkKind::Journal || folder / name == own) continue;
        const fs::path journal = folder / name;
        const bool here = of_this_machine(*w);
        if (!here && users_word_holds(journal)) continue; // the program there has ended, by the user's word
        // Read as the opening reads journals, its lock only tested: whoever's it is, a change that may
        // run writes the files it names.
        const JournalRead r(journal, *w, FoundJournal::How::Look);
        if (!r.may_run() || !r.bytes()) continue;
        for (const std::string& s : shared)
            if (r.names_file(s)) {
                const std::string& model = r.contents().model;
                return SharedClash{s,
                                   journal,
                                   folder / (model.empty() ? w->base : model),
                                   r.file().owner(),
                                   here ? std::string() : w->host,
                                   r.file().written(),
                                   *r.as_read()};
            }
    }
    return std::nullopt;
}

// The question, on the spot, about a record of another machine that names a shared file a change
// is about to write: Yes is the user's word that the program there has ended.
bool other_host_clash_ended(const SharedClash& clash) {
    const std::string text =
        shown_text(clash.file) + " is named by the record " + shown_text(clash.journal.string()) +
        " of a change of " + shown_text(clash.model.string()) + " made on host " + shown_text(clash.host) +
        (clash.owner && *clash.owner != static_cast<unsigned>(::geteuid())
             ? " (the owner of the record file is " + user_text(*clash.owner) + ")"
             : std::string()) +
        ", written " + local_time_text(clash.written) +
        "; that change may still be running there. A folder copied or received from there has nothing "
        "running here; "
        "a folder shared with that machine may still be in use there. Has that program ended? Yes lets this "
        "change of " +
        shown_text(clash.file) + " go ahead; No changes nothing.";
    return ui().message_box(text, MsgButtons::YesNo, MsgIcon::Question, {}, 2) == MsgAnswer::Yes;
}

} // namespace

std::vector<fs::path> changes_under_way(const fs::path& model, const fs::path& own) {
    const fs::path folder = folder_of(model);
    const std::string model_name = model.filename().string();
    std::vector<fs::path> running;
    for (const std::string& name : names_in(folder)) {
        const auto w = parse_work_name(name);
        if (!w || w->kind != WorkKind::Journal || !work_base_serves(w->base, model_name)) continue;
        if (!own.empty() && fs::path(name) == own.filename()) continue;
        const fs::path journal = folder / name;
        switch (test_journal_lock(journal)) {
        case JournalLock::Held:
            running.push_back(journal);
            break;
        case JournalLock::Untestable:
            if (runs_elsewhere(*w)) running.push_back(journal);
            break;
        case JournalLock::Free:
        case JournalLock::Unopened:
        case JournalLock::Gone:
            break;
        }
    }
    std::sort(running.begin(), running.end());
    return running;
}

void settle_before_change(const fs::path& model) {
    const RecoveryReport r = recover_model_files(model);
    if (r.declined)
        raise(75, other_host_change_text(*r.declined) + " Its record is " +
                      shown_text(r.declined->record.string()) +
                      "; nothing was changed. Open the model to put its earlier versions back once it has "
                      "ended there.");
    if (r.unsettled())
        raise(75, "A change to the files of this model was interrupted and its record " +
                      r.unsettled_journal().string() +
                      " stays; nothing was changed. Open the model to see where its files wait.");
    refuse_change_under_way(model);
}

void refuse_change_under_way(const fs::path& model) {
    const std::vector<fs::path> running = changes_under_way(model);
    if (!running.empty()) raise(75, change_under_way_text(running.front()));
}

void claim_change(ReplaceJournal& own, const fs::path& model, const JournalContents& c) {
    // What this look found is what it refuses for: the other change may end meanwhile.
    const std::vector<fs::path> running = changes_under_way(model, own.path());
    if (!running.empty()) {
        const std::string text = change_under_way_text(running.front());
        own.remove();
        raise(75, text);
    }
    // A file the models of the folder share is written by one change at a time, whichever model's;
    // another machine's record of one ends by the user's word, asked here.
    for (int asked = 0; asked < 64; ++asked) {
        const auto clash = shared_file_clash(folder_of(model), c, own.path());
        if (!clash) return;
        if (!clash->host.empty() && other_host_clash_ended(*clash)) {
            take_users_word(clash->journal, clash->read);
            continue;
        }
        std::string whose = clash->owner ? user_text(*clash->owner) : std::string();
        if (!clash->host.empty())
            whose += (whose.empty() ? "" : ", ") + std::string("on host ") + clash->host;
        const std::string text = clash->file + " is being written by a change of " + clash->model.string() +
                                 (whose.empty() ? std::string() : " (" + whose + ")") +
                                 "; nothing was changed; try again when it has ended.";
        own.remove();
        raise(75, text);
    }
    own.remove();
    raise(75, std::string(error_text(75)) + ": " + model.string() + "; nothing was changed.");
}

std::string change_under_way_text(const fs::path& journal) {
    std::string text = "Another program is changing the files of this model: " + journal.string() + ".";
    std::optional<unsigned> owner;
    std::int64_t written = 0;
    owner_and_time(journal, owner, written);
    if (owner && *owner != static_cast<unsigned>(::geteuid()))
        text = "Another program of " + user_text(*owner) +
               " is changing the files of this model: " + journal.string() + ".";
    // No lock to test: only the process its name holds tells that the change runs.
    if (test_journal_lock(journal) != JournalLock::Held)
        if (const auto w = parse_work_name(journal.filename().string()))
            text += " It is process " + std::to_string(w->pid) + " of this machine.";
    return text;
}

} // namespace qx
