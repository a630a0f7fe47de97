#include "platform/change/journal_reading.h"

#include "platform/change/fingerprint.h"
#include "platform/change/sweep.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/work_names.h"

#include <algorithm>

namespace qx {

namespace fs = std::filesystem;

namespace {

// Whether the entry names a file a change of `model_file` writes, directly in its folder, with an
// aside of the journal's id: beside the file, the name a moved file waits under, or under the
// file's name in the call's aside folder (a real folder) of the earlier form.
bool entry_passes(const JournalEntry& e, const fs::path& model_file, const std::string& id) {
    if (!change_name_target(e.target, model_file)) return false;
    const fs::path aside = plain_path(e.aside);
    if (aside == plain_path(work_path(e.target, WorkKind::Aside, id))) return true;
    if (old_file_moves(e)) {
        const auto w = parse_work_name(e.aside.filename().string());
        return w->id == id && aside.parent_path() == plain_path(e.target).parent_path();
    }
    const fs::path aside_folder = work_path(model_file, WorkKind::Aside, id);
    const FileLook look = file_look(aside_folder);
    const bool real_folder = look.folder || look.none();
    return real_folder && aside == plain_path(aside_folder / e.target.filename());
}

// Whether every old file that moved names the entry whose new file it is: the entry of the name it
// took, under whose waiting name it waits, recording the very file.
bool moves_pass(const JournalContents& c) {
    for (const JournalEntry& e : c.entries) {
        if (!old_file_moves(e)) continue;
        const bool named = std::any_of(c.entries.begin(), c.entries.end(), [&](const JournalEntry& f) {
            return !f.gone && is_waiting_name(e.aside, f.target, c.id) && f.new_file == e.old_file &&
                   f.new_print == e.old_print && f.form == e.form;
        });
        if (!named) return false;
    }
    return true;
}

} // namespace

bool ends_an_editing(const JournalContents& c, const std::string& model_name) {
    const std::string record = fs::path(model_name).stem().string() + ".{K}";
    return std::any_of(c.entries.begin(), c.entries.end(), [&](const JournalEntry& e) {
        return !e.had_old && equal_nocase(e.target.filename().string(), record);
    });
}

JournalRead::JournalRead(const fs::path& path, const WorkName& name, FoundJournal::How how)
    : name_(name), file_(path, how) {
    using State = FoundJournal::State;
    if (file_.state() == State::Moved || file_.state() == State::Vanished ||
        file_.state() == State::Unopened) {
        trust_ = file_.own() ? RecordTrust::OwnUnkeyed : RecordTrust::NotOwn;
        return;
    }
    bytes_ = file_.bytes();
    if (!bytes_) {
        trust_ = file_.own() ? RecordTrust::OwnUnkeyed : RecordTrust::NotOwn;
        return;
    }
    std::string_view body;
    trust_ = judge_record(file_.own(), *bytes_, path.filename().string(), "\n", &body);
    const fs::path folder = folder_of(path);
    body_ = std::string(body);
    contents_ = parse_journal(body_, folder, [&](const JournalContents& so_far, const JournalEntry& e) {
        return entry_passes(e, folder / so_far.model, name_.id);
    });
    // A file an editing wrote in place, and its backup, are files of the model's own stem: a record
    // naming any other is none of ours, and the other is not taken for such a file.
    const auto foreign = [&](const EditedFile& d) {
        return !stem_file_name(d.file.filename().string(), contents_.model) ||
               !stem_file_name(d.backup.filename().string(), contents_.model);
    };
    if (std::erase_if(contents_.edited, foreign) > 0) contents_.ours = false;
}

void JournalRead::find_edited(const std::string& of_model,
                              const std::function<std::vector<EditedFile>()>& find) {
    if (!find || !contents_.readable || !contents_.edited.empty() || !ends_an_editing(contents_, of_model))
        return;
    contents_.edited = find();
    for (EditedFile& d : contents_.edited)
        d.recorded = false;
}

std::optional<RecordAsRead> JournalRead::as_read() const {
    if (!bytes_) return std::nullopt;
    return seen_of(file_.id(), fingerprint_of(*bytes_));
}

bool JournalRead::trusted(const std::string& of_model) const {
    const JournalContents& c = contents_;
    return trust_ == RecordTrust::Ours && c.readable && c.id == name_.id && c.ours &&
           equal_nocase(c.model, of_model) && moves_pass(c);
}

bool JournalRead::runs() const {
    using State = FoundJournal::State;
    switch (file_.state()) {
    case State::Held:
        return true;
    case State::Unlockable:
        return of_this_machine(name_) && runs_elsewhere(name_);
    case State::ReadOnly:
        return !file_.lock_tested() && of_this_machine(name_) && runs_elsewhere(name_);
    case State::Locked:
    case State::Moved:
    case State::Vanished:
    case State::Unopened:
        break;
    }
    return false;
}

bool JournalRead::may_run() const {
    if (runs()) return true;
    using State = FoundJournal::State;
    const bool open = file_.state() == State::ReadOnly || file_.state() == State::Unlockable ||
                      file_.state() == State::Locked;
    return open && !of_this_machine(name_) && !users_word_holds(path());
}

bool JournalRead::names_file(const std::string& file_name) const {
    const fs::path folder = plain_path(folder_of(path()));
    const std::vector<JournalEntry> named = parse_journal(body_, folder_of(path())).entries;
    return std::any_of(named.begin(), named.end(), [&](const JournalEntry& e) {
        return equal_nocase(e.target.filename().string(), file_name) &&
               plain_path(e.target.parent_path()) == folder;
    });
}

} // namespace qx
