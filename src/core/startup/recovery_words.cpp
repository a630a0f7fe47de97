/*
 * Turns what the recovery found about an unfinished change into the words a user reads: the
 * message about a journal left, the notice of a record that decides nothing, the questions with
 * their answers, and the account of what was settled. The texts are built by appending sentences
 * whose wording depends on the state of the files. The functions on a FilesState supply the
 * wording the others share, and filled brings such a state up to date first where a settle moved
 * waiting versions into place. The order of the sentences counts, as later ones refer to the lists
 * before them.
 */
#include "core/startup/recovery_words.h"

#include "core/arrays/found_backups.h"
#include "platform/change/keep_visible.h"
#include "platform/owner_names.h"
#include "platform/text_units.h"
#include "platform/work_names.h"

#include <unistd.h>

#include <algorithm>

namespace qx::core::recovery_words {

// A name as a message shows it: control characters (a line break in a name someone chose) as
// "\xNN", so that every line of the message is the program's own.
std::string shown(const fs::path& p) {
    return shown_text(p.string());
}

bool another_users(const JournalFinding& f) {
    // A finding without a known owner does not count as another user's. The comparison is with the
    // effective user, the one whose rights file access is checked against.
    return f.owner && *f.owner != static_cast<unsigned>(::geteuid());
}

std::string file_list(const std::vector<fs::path>& files) {
    // Each name brings its own line break in front, so a list follows straight after a heading's
    // colon and ends without a break. An empty list gives an empty text, which is why callers test
    // for it before they write the heading.
    std::string list;
    for (const auto& f : files)
        list += "\n" + shown(f);
    return list;
}

// Why a journal stays, in a few words.
std::string cause(const JournalFinding& f) {
    // Each phrase completes the sentence "... was interrupted, and its record X ..." in
    // finding_text, so it starts with a verb and ends without a full stop; finding_text adds that.
    switch (f.why) {
    case JournalFinding::Why::Unreadable:
        return "cannot be read, or was not written by this program";
    case JournalFinding::Why::CannotOpen:
        return "cannot be opened";
    case JournalFinding::Why::NotOwn:
        // The owner may be dereferenced here because another_users is true only where one is
        // known. Otherwise the file is the user's own or its owner is not known, and the wording
        // speaks of who may write it.
        return another_users(f) ? "belongs to " + user_text(*f.owner) : "may be written by other users";
    case JournalFinding::Why::CannotChange:
        return "cannot be changed here";
    case JournalFinding::Why::NotRecorded:
        return "finds files that are not the ones it recorded";
    case JournalFinding::Why::TimesLost:
        return "finds the files it recorded, but not with their times: the folder was copied without "
               "them, so it cannot be told that nothing was put there since";
    case JournalFinding::Why::NotPutBack:
        return "could not put every file back";
    case JournalFinding::Why::Unfinished:
        return "records a change that had reached its end: the model's files are its new ones, but not "
               "every hidden file of it could be removed; the next opening tries again";
    case JournalFinding::Why::Missing:
        return "cannot give every file of the change back: the earlier versions of some are in no file";
    // The same cause has two wordings: the change belongs to another model either way, but without
    // that model's file there is nothing to open that could settle it.
    case JournalFinding::Why::OtherModel:
        return f.no_model_file ? "finds the files it recorded, but its model file is not there"
                               : "put files of that model in place";
    }
    return {};
}

// The missing files, each with the hidden names that hold its versions.
std::string missing_list(const FilesState& st) {
    std::string list;
    for (const fs::path& f : st.missing) {
        list += "\n" + shown(f);
        const auto w = std::find_if(st.waiting.begin(), st.waiting.end(),
                                    [&](const FilesState::Waiting& x) { return x.file == f; });
        // A missing file that nothing waits for is still listed, by its name alone.
        if (w == st.waiting.end()) continue;
        std::string where;
        // One hidden file can serve as both versions; it is then told once instead of twice under
        // the same name. The test for empty comes first because two empty names are equal as well
        // and must not count as a version.
        if (!w->newer.empty() && w->newer == w->earlier) {
            list += " (its one version, before and after the change, waits in " + shown(w->newer.filename()) +
                    ")";
            continue;
        }
        if (!w->newer.empty()) where = "the change's version waits in " + shown(w->newer.filename());
        // With both versions waiting the two parts are joined by "; ", as in "the change's version
        // waits in A; its version from before the change waits in B". With the earlier one alone
        // there is no separator.
        if (!w->earlier.empty())
            where += (where.empty() ? "" : "; ") +
                     std::string("its version from before the change waits in ") +
                     shown(w->earlier.filename());
        // Both names may be empty, and then no empty brackets are written.
        if (!where.empty()) list += " (" + where + ")";
    }
    return list;
}

// What the files a record names hold as they stand, in a user's words: the state of the model, then
// which files hold which version.
std::string state_lists(const FilesState& st) {
    // A group without files gets no heading, so a state with all its lists empty gives an empty
    // text. Each heading starts with a line break, which lets the whole be appended directly to
    // the summary sentence.
    std::string text;
    if (!st.changed.empty()) text += "\nThese files hold the change's version:" + file_list(st.changed);
    if (!st.gone.empty()) text += "\nThese files, which the change removes, are gone:" + file_list(st.gone);
    if (!st.earlier.empty())
        text += "\nThese hold their version from before the change:" + file_list(st.earlier);
    if (!st.saved.empty())
        text += "\nThese hold a save made since (none of the versions the record names); each stays as it "
                "was saved:" +
                file_list(st.saved);
    if (!st.missing.empty()) text += "\nThese are missing (no file stands at their name):" + missing_list(st);
    if (!st.unreadable.empty()) text += "\nThese cannot be read:" + file_list(st.unreadable);
    return text;
}

std::string state_summary(const FilesState& st) {
    // Tested before one_state because files that are all at their earlier version are of one state
    // too, and would otherwise be described as the change left them.
    if (st.as_before) return "The model's files are whole as they were before the change.";
    if (st.one_state)
        return st.saved.empty()
                   ? "The model's files are whole as the change left them."
                   : "The model's files are as the change left them, but for the files saved since.";
    // Missing files make the model whole in neither state.
    const bool changed = !st.changed.empty() || !st.gone.empty() || !st.saved.empty();
    // Files saved since count on the change's side here, as they are not at their earlier version
    // either. With a at its earlier version and b saved since, the model is of two states.
    if (!st.earlier.empty() && changed)
        return std::string(
                   "The model's files are of two states: some as the change left them, some as they were "
                   "before it") +
               (st.missing.empty() ? "" : ", and some missing") + ".";
    // Past the test above, the files present are not of both kinds, so the missing ones decide:
    // with changed files the model is nearly as the change left it, with earlier ones nearly as
    // before, and with neither no file is left to judge by.
    if (!st.missing.empty())
        return changed
                   ? "The model is not whole: its files are as the change left them, but some are missing."
               : !st.earlier.empty() ? "The model is not whole: its files are as they were before the "
                                       "change, but some are missing."
                                     : "The model is not whole: its files are missing.";
    // What remains has nothing missing and is neither one state nor a mix of both, so it is put
    // down to files that cannot be read.
    return "The state of the model's files cannot be told: some of them cannot be read.";
}

std::string state_text(const FilesState& st) {
    // The summary has to come first: the lists start with a line break and read as its details.
    return state_summary(st) + state_lists(st);
}

// The files `st` once each of `restored` took the change's version from where it waited.
FilesState filled(FilesState st, const std::vector<fs::path>& restored) {
    // With nothing restored the state goes back as it was found, and one_state is not worked out
    // again. The parameter is a copy, so the caller's state stays as it is.
    if (restored.empty()) return st;
    for (const fs::path& f : restored) {
        const auto missing = std::find(st.missing.begin(), st.missing.end(), f);
        // A file that was not listed as missing is skipped, so that it does not enter the changed
        // list a second time.
        if (missing == st.missing.end()) continue;
        st.missing.erase(missing);
        // The version no longer waits once the file has taken it, so its entry goes too; missing
        // and waiting have to stay in step.
        std::erase_if(st.waiting, [&](const FilesState::Waiting& w) { return w.file == f; });
        st.changed.push_back(f);
    }
    // One state needs every file present and readable, and either no file at its earlier version
    // or nothing but such files. With a changed and b restored the result is true; with a third
    // file c at its earlier version it is false.
    st.one_state = st.missing.empty() && st.unreadable.empty() &&
                   (st.earlier.empty() || (st.changed.empty() && st.gone.empty() && st.saved.empty()));
    return st;
}

// What the names of their own that a record's hidden files got hold, and what renaming them gives.
std::string visible_names_hold(const FilesState& st) {
    // Explains the endings of the visible names. It is appended after the list of those names, so
    // the reader has the real examples just above.
    std::string text =
        "\nEach <file>.earlier holds that file's version from before the change, each <file>.newer the "
        "change's own, each <file>.moved a file that waited for another name (named after the file it "
        "waited for).";
    if (!st.absent_after.empty())
        text += "\nThese files were made by the change; the model before it had none of them:" +
                file_list(st.absent_after);
    return text;
}

// One line of the way out.
std::string step_text(const WayOutStep& s) {
    // Gives the step without its number and without a line break. The callers put both in front,
    // since they count on through the steps and the final removal of the record.
    switch (s.kind) {
    case WayOutStep::Kind::Move:
        return "Move " + shown(s.from) + " to " + shown(s.to) + (s.to_slot >= 0 ? "" : "");
    case WayOutStep::Kind::Copy:
        return "Copy " + shown(s.from) + " to " + shown(s.to);
    case WayOutStep::Kind::Remove:
        return "Remove " + shown(s.from);
    case WayOutStep::Kind::RemoveFolder:
        return "Remove the folder " + shown(s.from) + " with what it holds";
    }
    return {};
}

std::string file_line(const FileFinding& f) {
    // The line starts with the model's own file, except for a kept file: there the hidden name
    // leads, because the record cannot tell which version it holds.
    switch (f.state) {
    case FileFinding::State::Changed:
        return shown(f.file) + ": its earlier version waits in " + shown(f.where);
    case FileFinding::State::Made:
        return shown(f.file) + ": made by the change, there was none before";
    case FileFinding::State::Missing:
        return shown(f.file) + ": its earlier version is in no file";
    case FileFinding::State::NotChanges:
        // Up to three parts: what is wrong, what becomes of the file, and where its earlier
        // version waits. An empty kept_as means that no step touches the file, an empty where that
        // no waiting version is named.
        return shown(f.file) + ": is not the file the change made; " +
               (f.kept_as.empty() ? "it is left as it is"
                                  : "the steps below keep it as " + shown(f.kept_as)) +
               (f.where.empty() ? "" : " (its earlier version waits in " + shown(f.where) + ")");
    case FileFinding::State::Unreadable:
        // The same choice as for a file that is not the change's, but no waiting version is
        // mentioned here, even where the finding has one.
        return shown(f.file) + ": cannot be read; " +
               (f.kept_as.empty() ? "it is left as it is" : "the steps below keep it as " + shown(f.kept_as));
    case FileFinding::State::Kept:
        return shown(f.where) +
               ": kept by the change; the record cannot tell whether it holds the earlier "
               "version of " +
               shown(f.file);
    }
    return {};
}

// What the command that found the journal does not do, in its own words, and why.
std::string not_done(const std::string& command, const std::string& model) {
    // Starts with a colon and ends with a full stop, as it is joined directly to the model's name
    // in the three sentences below.
    const std::string mix = ": its files may be a mix of their versions before and after the change.";
    // The command is recognised by its exact words, so a caller that changes its title must change
    // it here too. A command not listed gets the sentence about opening.
    if (command == "Save Model As") return "The model is not saved as " + model + mix;
    if (command == "New Model") return "No new model is made as " + model + mix;
    if (command == "Import Model") return "Nothing is imported as " + model + mix;
    return "The model is not opened, so that it is never opened as a mix of its files before and after the "
           "change.";
}

// Declared ahead because finding_text uses it before its definition further down.
std::string no_put_back(const FilesState& st, bool model_file_would_go, const fs::path& model);

// The message of a journal left.
std::string finding_text(const JournalFinding& f, const std::string& command, const fs::path& folder) {
    const std::string model = shown(folder / f.model);
    // A staged change comes from writing a whole model and is called a save; other changes are
    // called changes to the model's files.
    const std::string whose = f.staged ? "A save of the model " + model + " (Save As, New Model or Import)"
                                       : "A change to the files of the model " + model;
    std::string text = whose + " was interrupted, and its record " + shown(f.journal) + " " + cause(f) + ".";
    // A finding that does not close the model ends inside this block: it gets no sentence about
    // the command not being done and no account of file versions.
    if (!f.closes) {
        if (f.other_model) {
            // Another model's change: its own opening settles it, or, where its model file is not
            // there, a save to that name.
            if (f.no_model_file)
                return text + " There is no " + model +
                       " to open: a save to that name (File > Save Model As) "
                       "settles it; nothing of it was acted on here.";
            return text + " Opening " + model + " settles it; nothing of it was acted on here.";
        }
        // Three cases: the record is already removed; it stays but names no files and no steps; or
        // it names some, but none of the model's files is one the change made. In the first two
        // nothing of the change is among the model's files.
        text += f.removed ? " Nothing of its change is among the model's files; the record was removed."
                : f.files.empty() && f.way_out.empty()
                    ? " Nothing of its change is among the model's files; the record is left as it is."
                    : " None of the model's files is one its change made there; nothing of it was acted on.";
        // What it left beside the model, and how it goes without losing anything.
        if (!f.removed && (!f.way_out.empty() || !f.left.empty())) {
            // Steps are given only while the record still exists and there is something to settle.
            // The list is written even with an empty way_out, if files are left: then removing the
            // record is step 1.
            text += "\n\nTo settle it, do this, in this order:";
            int n = 0;
            for (const WayOutStep& s : f.way_out)
                text += "\n" + std::to_string(++n) + ". " + step_text(s);
            // The record goes last, so steps broken off halfway still leave it in the folder.
            // After two steps from way_out this line is number 3.
            text += "\n" + std::to_string(++n) + ". Remove " + shown(f.journal);
            if (!f.left.empty())
                text += "\nThese files of the change are left as they are:" + file_list(f.left);
            text +=
                "\n\nNames that start with a point are hidden files; a file manager shows them with Ctrl+H.";
        }
        return text;
    }
    text += " " + not_done(command, model);
    // What its put-back did before it stopped.
    if (!f.failure.empty())
        text += "\nIt stopped at: " + shown(f.failure) + (f.failure.ends_with(".") ? "" : ".");
    // These names are told before the steps, as the edited values in them are found nowhere in the
    // lists that follow.
    if (!f.edited_kept.empty()) {
        text += "\nThe edited values put back before it stopped were kept under names of their own:";
        for (const KeptPresent& k : f.edited_kept)
            text += "\n" + shown(k.file) + " as " + shown(k.kept);
    }
    // Where the way back cannot give the model whole, no steps lead back to it: which file holds which
    // version, and what keeping the files as they stand does.
    if (!f.whole) {
        // The way_out is not printed on this path, even where it has steps. The false says that no
        // reason about the model file's own place is to be given, so the state alone supplies the
        // reason.
        text += "\n\n" + state_text(f.state) + "\n" + no_put_back(f.state, false, folder / f.model);
        if (!f.left.empty()) text += "\nThese files of the change are left as they are:" + file_list(f.left);
        text += "\n\nNames that start with a point are hidden files; a file manager shows them with Ctrl+H.";
        return text;
    }
    // The files that matter first, then the way out.
    std::vector<FileFinding> files = f.files;
    std::stable_sort(files.begin(), files.end(), [](const FileFinding& a, const FileFinding& b) {
        return static_cast<int>(a.state) < static_cast<int>(b.state);
    });
    if (!files.empty()) {
        text += "\n\nThe model's files as the change left them:";
        for (const FileFinding& x : files)
            text += "\n" + file_line(x);
    }
    // Only the introduction differs. Where the versions cannot be told apart the steps do not
    // promise the earlier model, just a separate name for each file; the numbered steps are
    // printed the same way for both.
    text +=
        f.unsafe_way_back
            ? "\n\nWhich file holds which version cannot be told safely. To keep every file of the change "
              "under a name of its own, do this, in this order, then compare them with the model's files:"
            : "\n\nTo open the model as it was before the change, do this, in this order:";
    int n = 0;
    for (const WayOutStep& s : f.way_out)
        text += "\n" + std::to_string(++n) + ". " + step_text(s);
    text += "\n" + std::to_string(++n) + ". Remove " + shown(f.journal);
    // Said after the steps because following them does not bring these files back: a file without
    // an earlier version is untouched by the way out.
    if (std::any_of(f.files.begin(), f.files.end(),
                    [](const FileFinding& x) { return x.state == FileFinding::State::Missing; }))
        text += "\nThe files whose earlier version is in no file stay as the change left them.";
    if (!f.left.empty()) text += "\nThese files of the change are left as they are:" + file_list(f.left);
    text += "\n\nNames that start with a point are hidden files; a file manager shows them with Ctrl+H.";
    return text;
}

// The notice of a record that decides nothing of the model's files.
// A save of a new model left by a record not acted on here, whose model file is not there.
std::string cut_save_text(const RecordNotice& n, const fs::path& folder) {
    const std::string model = shown(folder / n.model);
    std::string text = "The record " + shown(n.record) + " of a save of the model " + model +
                       " (Save As, New Model or Import) that was not finished ";
    // Completes the sentence begun above, so each branch starts with a verb. Here not_acted gives
    // the reason, since why is the same for every notice that reaches this function from
    // notice_text.
    switch (n.not_acted) {
    case RecordNotice::Why::AnotherUser:
        text += n.owner ? "belongs to " + user_text(*n.owner) : std::string("may be written by other users");
        break;
    case RecordNotice::Why::CutSave:
        text += "was made on host " + shown(n.host);
        break;
    case RecordNotice::Why::NotWhole:
        text += "records no change this program makes";
        break;
    default:
        text +=
            "was not written by this program under your key (it came with a copy or an archive, from another "
            "machine, or from an earlier version)";
        break;
    }
    text += "; it is not acted on here, and as there is no " + model +
            ", no opening of that model settles it. Its files are left as they are.";
    // Two kinds of leftovers are kept apart: files at their real names, which could be taken for a
    // complete model, and hidden files, which could be overlooked although they may be the only
    // copy.
    if (!n.partial.empty())
        text += "\nThese files of that model stand at their names; they may be only part of it:" +
                file_list(n.partial);
    if (!n.files.empty())
        text += "\nThese hidden files of the folder were left by it; they may hold the only copy of a "
                "version, so "
                "they are kept:" +
                file_list(n.files);
    return text;
}

std::string notice_text(const RecordNotice& n, const fs::path& folder) {
    // A cut save gets its own text because the ending below, that the model opens as its files
    // stand, does not hold where there is no model file to open.
    if (n.why == RecordNotice::Why::CutSave) return cut_save_text(n, folder);
    const std::string model = shown(folder / n.model);
    std::string text = "The record " + shown(n.record) + " of a change to the files of the model " + model;
    // Each branch starts with a space and a verb and ends its sentence, as the host and the
    // warning about mixed versions are appended as sentences of their own.
    switch (n.why) {
    case RecordNotice::Why::AnotherUser:
        text += n.owner ? " belongs to " + user_text(*n.owner) + ": the program of " + user_text(*n.owner) +
                              " settles it when that user opens the model."
                        : " may be written by other users: it decides nothing here.";
        break;
    case RecordNotice::Why::OwnWritable:
        text +=
            " is your own file, but other users may write it, so it may not be what your program wrote: it "
            "is not acted on. Remove it, or make it writable by you alone, once you know what its change "
            "left.";
        break;
    case RecordNotice::Why::NotUnderKey:
        text += " was not written by this program under your key: it came with a copy or an archive, from "
                "another machine, or from an earlier version.";
        break;
    case RecordNotice::Why::NotWhole:
        text += " records no change this program makes: it decides nothing here.";
        break;
    // Handled at the top of the function, so this case adds nothing; it keeps the switch complete.
    case RecordNotice::Why::CutSave:
        break;
    case RecordNotice::Why::Unopened:
        // The owner is put in brackets when it is known, as it tells the user whom to ask about a
        // file that cannot be opened.
        text += " cannot be opened" +
                (n.owner ? " (it belongs to " + user_text(*n.owner) + ")" : std::string()) +
                ": it decides nothing here.";
        break;
    }
    if (!n.host.empty()) text += " Its change was made on host " + shown(n.host) + ".";
    text += " That change may not have ended, so the model's files may be a mix of their versions before "
            "and after it.";
    if (!n.files.empty())
        text +=
            " These hidden files of the folder were left by it; they may hold the only copy of a version, "
            "so they are kept:" +
            file_list(n.files);
    // After a file list the text has to start a new line, or it would run on from the last file
    // name; without a list a space is enough.
    text += std::string(n.files.empty() ? " " : "\n") +
            "The model opens as its files stand, and saving it meanwhile is safe: no opening of the model "
            "writes an earlier version over a file saved since.";
    return text;
}

// When a record's change began, as its record says it, or when the record file was written.
std::string when_text(std::int64_t began, std::int64_t written) {
    // A start of 0 or less means that the record gives no time; then the time of the record file
    // stands in, and the words say which of the two it is.
    return began > 0 ? "its record says it began " + local_time_text(began)
                     : "the record file was written " + local_time_text(written);
}

// Why a record's earlier versions are not offered to be put back, where they are not.
std::string no_put_back(const FilesState& st, bool model_file_would_go, const fs::path& model) {
    // The tests go from the most final reason to the most detailed one. An ended change comes
    // first: whatever its files hold, nothing of it is put back. The file lists are consulted only
    // when none of the short answers applies.
    if (st.ended) return "Its change had reached its end, so nothing of it is put back.";
    if (model_file_would_go)
        return "Its earlier versions are not put back here: that would leave no file at " + shown(model) +
               ".";
    if (st.as_before) return "Nothing of its change is left to put back.";
    // Only the first cause that applies is named: versions in no file, then files saved since,
    // then unreadable files. With none of them the sentence ends without a cause.
    std::string text = "Its earlier versions cannot give the model back whole as it was before the change";
    if (!st.no_earlier.empty())
        text += ": the earlier versions of these files are in no file:" + file_list(st.no_earlier);
    else if (!st.saved.empty())
        text += ": files of it were saved since";
    else if (!st.unreadable.empty())
        text += ": files of it cannot be read";
    // After the list of files there is no closing full stop, as it would look like part of the
    // last name.
    return text + (st.no_earlier.empty() ? "." : "");
}

// Another user's hidden files of a record's id: left where they are.
std::string others_text(const std::vector<std::pair<fs::path, unsigned>>& others) {
    // Files are paired with the number of their owner, which user_text turns into words. Nothing
    // owned by others gives no text, so callers may append the result without a test.
    if (others.empty()) return {};
    std::string text = "\nThese hidden files of it belong to other users; they are left where they are:";
    for (const auto& [file, owner] : others)
        text += "\n" + shown(file) + " (" + user_text(owner) + ")";
    return text;
}

// Why changing nothing opens nothing, where it does not: the model is not whole.
std::string not_whole_reason(const FilesState& st) {
    // A lower-case phrase that follows "the model is not opened meanwhile, as". Missing files are
    // the stronger reason and come first; "two states" is the fallback, so the function is meant
    // for a state that is not whole.
    if (!st.missing.empty()) return "files of it are missing";
    // With unreadable files and none changed, gone or saved, the readable rest proves nothing of
    // the change, so no mix may be claimed.
    if (!st.unreadable.empty() && st.changed.empty() && st.gone.empty() && st.saved.empty())
        return "the state of its files cannot be told";
    return "its files are of two states";
}

// What finishing the change does.
std::string finish_text(const FilesState& st) {
    // Starts with a space because it follows the name of a button, or "it" in the question about
    // another machine. The part on waiting versions is left out when none waits.
    return std::string(" finishes the change, giving the model whole as the change left it: ") +
           (st.waiting.empty() ? "" : "each missing file takes the change's version from where it waits, ") +
           "the record goes, and " + kNamesOfTheirOwn + ".";
}

// What keeping the files as they stand leaves: the model as they stand, said plainly where it is not
// whole.
std::string keep_leaves(const FilesState& st, bool readable) {
    // The record comes first: if it cannot be read, the lists in the state say nothing and must
    // not be used. Then a whole model needs no warning, and missing files are named before a mix,
    // as they weigh more.
    if (!readable) return "the model opens as its files stand, in a state that cannot be told";
    if (st.one_state) return "the model opens as its files stand";
    if (!st.missing.empty())
        return "the model opens as its files stand, not whole: the files named missing stay missing";
    return "the model opens as its files stand, " +
           std::string(!st.unreadable.empty() && st.changed.empty() && st.gone.empty() && st.saved.empty()
                           ? "in a state that cannot be told"
                           : "of two states");
}

// Where the change whose files are `st` ended an editing whose edited values its put-back keeps, what a
// put-back does with that editing.
std::string editing_goes_back(const FilesState& st) {
    // Both are needed: a change may have ended an editing without any edited file to keep, and
    // then there is nothing to announce.
    if (!st.ends_editing || st.edited.empty()) return {};
    return "\nThe change ended an editing, which is put back with it from its backups; each of these files "
           "as edited is first kept as <name>.kept, unless its edited values stand in another file:" +
           file_list(st.edited);
}

// Where the change whose files are `st` ended an editing, what finishing the change (`finish`), or else
// keeping its files as they stand, does with that editing: saved where its record that it was saved
// stands at its name once the answer is done, its backups then given names of their own at once;
// else its backups stay, for the opening to ask about.
std::string editing_stays(const FilesState& st, bool finish) {
    if (!st.ends_editing) return {};
    // Finishing counts like a saved record already in its place, so either keeps the editing
    // saved. Only keeping the files without that record leaves the backups to be asked about at
    // the opening.
    if (finish || st.editing_record_there)
        return std::string("\nThe change ended an editing: ") +
               (finish ? "finishing the change" : "keeping the files as they stand") +
               " keeps it saved, and the values from before it, in its backups, get names of their own "
               "(<file>.earlier) at once.";
    return "\nThe change ended an editing whose record that it was saved is not at its name: keeping the "
           "files "
           "as they stand does not keep it saved; its backups stay as they are, and opening the model asks "
           "about them.";
}

// The question about a record of the user's own without our code, built from what its files hold,
// and its answers (Offer); where the model is not whole, changing nothing opens nothing.
std::string unkeyed_question(const UnkeyedRecord& r, const fs::path& folder) {
    const fs::path model = folder / r.model;
    // The middle part depends on ours_unproven: the program's own record whose file times do not
    // match gets a different explanation from a record written elsewhere. Both end with a line
    // break, as the state of the files follows on a new line.
    std::string text =
        "A change of the files of " + shown(model) + " was not finished (on host " + shown(r.host) + "; " +
        when_text(r.began, r.written) + "); its record " + shown(r.record) +
        (r.ours_unproven
             ? " was written by this program under your key, but the model's files do not have the times it "
               "recorded (the folder was copied without its times), so it cannot prove that nothing was put "
               "there since; its files are told by their bytes alone.\n"
             : " was not written by this program under your key: it came with a copy or an archive, "
               "from another machine, or from an earlier version.\n") +
        (r.readable ? state_text(r.state)
                    : "Its record cannot be read whole, so which of the model's files it changed "
                      "cannot be told.");
    // These hidden files are the ones the answers below act on, so they are listed before the
    // answers.
    if (!r.hidden.empty())
        text += "\nThe versions it kept are the hidden files beside it (in a received folder, they came with "
                "it):" +
                file_list(r.hidden);
    text += others_text(r.others);
    // The button names in the text are taken from this offer, so that the words match what may be
    // chosen. It is built from the same two flags that select the paragraphs below.
    const Offer offer{r.can_put_back, r.can_finish};
    // The reason has a case of its own for files that are of one state under an unproven record:
    // calling them incomplete or mixed would be untrue, so the record's lack of proof is given
    // instead.
    const std::string meanwhile = r.opens_unanswered()
                                      ? "."
                                      : "; the model is not opened meanwhile, as " +
                                            (r.ours_unproven && r.state.one_state
                                                 ? std::string("its record proves nothing of its files")
                                                 : not_whole_reason(r.state)) +
                                            ".";
    if (r.can_put_back) {
        text += "\nYes puts back the earlier versions it kept, giving the model as it was before the change";
        std::vector<fs::path> replaced;
        // Files the change made are in place too, but after a put-back nothing stands at their
        // names, so they are taken out here and listed under their own heading. With a and b
        // replaced and b made by the change, this list shows a alone. Names are compared without
        // regard to case.
        for (const fs::path& p : r.replaced)
            if (std::none_of(r.state.absent_after.begin(), r.state.absent_after.end(),
                             [&](const fs::path& a) { return equal_nocase(a.string(), p.string()); }))
                replaced.push_back(p);
        text += replaced.empty()
                    ? "."
                    : "; each of these files in place now is kept as <name>.kept:" + file_list(replaced);
        if (!r.state.absent_after.empty())
            text +=
                "\nAfter Yes these files are not there (the change made them; each is kept as <name>.kept):" +
                file_list(r.state.absent_after);
        text += editing_goes_back(r.state);
    } else {
        // A concrete obstacle found while planning is more useful than the general reason and
        // replaces it.
        text += "\n" + (r.cannot_plan.empty()
                            ? no_put_back(r.state, r.model_file_would_go, model)
                            : "Its earlier versions cannot be put back now: " + shown(r.cannot_plan) + ".");
    }
    if (r.can_finish) text += "\n" + std::string(offer.finish_button()) + finish_text(r.state);
    // With neither a put-back nor a finish on offer, Yes takes a third meaning: keep the files and
    // drop the record. The question is put in words here because the button alone would not tell.
    if (!r.can_put_back && !r.can_finish)
        text += std::string("\nKeep the files as they stand? Yes removes the record, and ") +
                kNamesOfTheirOwn + "; " + keep_leaves(r.state, r.readable) + ".";
    // What the answer offered besides a put-back does with the editing the change ended.
    if (r.readable && (r.can_finish || !r.can_put_back)) text += editing_stays(r.state, r.can_finish);
    // The answer that changes nothing comes last. Its ending, prepared above, is either a plain
    // full stop or the reason why the model stays closed meanwhile.
    text += "\n" + std::string(offer.nothing_button()) +
            " changes nothing and asks again at the next opening" + meanwhile;
    return text;
}

// The hidden files nothing proves redundant, grouped: "12 hidden earlier versions of demo.hea left
// by host X; oldest …".
std::string hidden_text(const std::vector<HiddenGroup>& groups) {
    std::string text;
    for (const HiddenGroup& g : groups) {
        const std::size_t n = g.files.size();
        // A kind other than Aside and Moved is called a newer version. Singular and plural are
        // chosen together with the kind, as the wordings do not differ by an added "s" alone.
        const std::string what = g.kind == WorkKind::Aside ? (n == 1 ? "earlier version" : "earlier versions")
                                 : g.kind == WorkKind::Moved ? (n == 1 ? "file that waited for another name"
                                                                       : "files that waited for another name")
                                                             : (n == 1 ? "newer version" : "newer versions");
        // One file is shown with its time and name; of several only the oldest time is given, so
        // the message stays short. Three files read "3 hidden earlier versions of ...; oldest
        // ...", a single one "1 hidden earlier version of ...; written ...: name".
        text += "\n" + std::to_string(n) + " hidden " + what + " of " + shown(g.file) + " left by host " +
                shown(g.host) + (n == 1 ? "; written " : "; oldest ") + local_time_text(g.oldest) +
                (g.own ? "" : " (not yours)") + (g.folder ? (n == 1 ? " (a folder)" : " (folders)") : "") +
                (n == 1 ? ": " + shown(g.files.front().filename()) : "");
    }
    return text;
}

// Who else owns a record, where that is someone else: " (the owner of the record file is U)".
std::string other_owner(const std::optional<unsigned>& owner) {
    // An unknown owner adds nothing, just as the user's own record does: only a known other owner
    // is worth a remark.
    if (!owner || *owner == static_cast<unsigned>(::geteuid())) return {};
    return " (the owner of the record file is " + user_text(*owner) + ")";
}

// What a record of another machine's change says of itself: where it was made, and when its change
// began where the record tells it.
std::string change_elsewhere(const OtherHostChange& c, const fs::path& folder) {
    // Without a start time the sentence is worded differently rather than giving a zero date. Both
    // forms name the record, the host and the model, and the sentence appended at the end fits
    // either.
    std::string text =
        c.began > 0
            ? "The record " + shown(c.record) + other_owner(c.owner) +
                  " says that a change of the files of " + shown(folder / c.model) + " was made on host " +
                  shown_text(c.host) + ", beginning " + local_time_text(c.began) + "."
            : "The record " + shown(c.record) + other_owner(c.owner) + " is of a change recorded on host " +
                  shown_text(c.host) + " of the files of " + shown(folder / c.model) + ".";
    return text + " It was not finished there.";
}

Choices other_host_choices(const std::vector<OtherHostChange>& changes, const fs::path& folder) {
    Choices c;
    // Records that are not the user's own are never acted on: only whether the program there has
    // ended is asked.
    if (!changes.empty() &&
        std::all_of(changes.begin(), changes.end(), [](const OtherHostChange& x) { return x.not_own; })) {
        // Returns before any offer is worked out, so Yes here means only that the program has
        // ended and the model is opened as it stands.
        c.text = " That record is not yours" +
                 (changes.front().owner ? " (it belongs to " + user_text(*changes.front().owner) + ")"
                                        : std::string()) +
                 ": nothing of it is acted on here, and its owner's program settles it.\nHas that program "
                 "ended? Yes "
                 "opens the model as its files stand; No opens nothing.";
        return c;
    }
    // An action is offered only if every change allows it: a single record that is another user's,
    // or that was not read whole, withdraws it for all. The test for an empty list is needed
    // because all_of is true for no elements.
    const auto all = [&](bool OtherHostChange::*can) {
        return !changes.empty() && std::all_of(changes.begin(), changes.end(), [&](const OtherHostChange& x) {
            return !x.not_own && x.read && x.*can;
        });
    };
    c.offer = Offer{all(&OtherHostChange::can_put_back), all(&OtherHostChange::can_finish)};
    // Collects the states of several changes into one for keep_leaves: one_state holds only if it
    // holds for each, and the lists are joined. It starts as true, so the first change can turn it
    // off.
    FilesState keep_state; // what keeping the files as they stand leaves, where that is offered
    keep_state.one_state = true;
    bool readable = true;
    for (const OtherHostChange& x : changes) {
        // Skipped before the state is used, so a record of another user adds neither files nor a
        // state to what keeping would leave.
        if (x.not_own) {
            c.text += "\nThe record " + shown(x.record) + " is not yours: nothing of it is acted on here.";
            continue;
        }
        if (!x.read) {
            // One record that cannot be read makes the joined state uncertain, whatever the others
            // say; keep_leaves then says that the state cannot be told.
            readable = false;
            c.text += x.bytes_read
                          ? "\nIts record cannot be read whole, so which of the model's files it changed "
                            "cannot be told."
                          : "\nIts record cannot be read: nothing of it is acted on here.";
            continue;
        }
        c.text += "\n" + state_text(x.state);
        // No claim about the model file's place is made here, hence the false; the reason is taken
        // from the change's own state.
        if (!x.can_put_back) c.text += "\n" + no_put_back(x.state, false, folder / x.model);
        keep_state.one_state = keep_state.one_state && x.state.one_state;
        keep_state.missing.insert(keep_state.missing.end(), x.state.missing.begin(), x.state.missing.end());
        keep_state.unreadable.insert(keep_state.unreadable.end(), x.state.unreadable.begin(),
                                     x.state.unreadable.end());
        keep_state.changed.insert(keep_state.changed.end(), x.state.changed.begin(), x.state.changed.end());
        keep_state.gone.insert(keep_state.gone.end(), x.state.gone.begin(), x.state.gone.end());
    }
    // The loops below need no filter: this offer stands only when all the changes are the user's
    // own and were read.
    if (c.offer.put_back) {
        std::vector<fs::path> replaced;
        for (const OtherHostChange& x : changes)
            replaced.insert(replaced.end(), x.replaced.begin(), x.replaced.end());
        std::string editing;
        for (const OtherHostChange& x : changes)
            editing += editing_goes_back(x.state);
        c.text +=
            "\nYes: that program has ended; the earlier versions the change kept are put back, giving the "
            "model as it was before the change" +
            (replaced.empty()
                 ? std::string(".")
                 : "; each of these files in place now is kept as <name>.kept:" + file_list(replaced)) +
            editing;
    }
    // Holds just the waiting versions because finish_text looks at nothing else in the state.
    FilesState finish_state;
    for (const OtherHostChange& x : changes)
        finish_state.waiting.insert(finish_state.waiting.end(), x.state.waiting.begin(),
                                    x.state.waiting.end());
    // The "it" at the end becomes the subject of finish_text, giving "that program has ended; it
    // finishes the change, ...".
    if (c.offer.finish)
        c.text += "\n" + std::string(c.offer.finish_button()) + ": that program has ended; it" +
                  finish_text(finish_state);
    if (!c.offer.put_back && !c.offer.finish)
        c.text +=
            std::string("\nYes: that program has ended; the files are kept as they stand: the record goes, "
                        "and ") +
            kNamesOfTheirOwn + "; " + keep_leaves(keep_state, readable) + ".";
    // What the answer offered besides a put-back does with an editing a change ended.
    if (c.offer.finish || !c.offer.put_back)
        for (const OtherHostChange& x : changes)
            if (x.read && !x.not_own) c.text += editing_stays(x.state, c.offer.finish);
    // Unlike the question about a record of this kind without another machine's program, this one
    // does not open the model without an answer: that program may still be running.
    c.text += "\n" + std::string(c.offer.nothing_button()) + " changes nothing, and the model is not opened.";
    return c;
}

// What a put-back did: the files whose earlier versions are in place again, those the change made and
// that went (or, for a record not ours, that are kept under names of their own, and what those hold),
// the files saved since, and whether the model is whole as before.
std::string put_back_words(const SettledChange& s, const fs::path& folder, const std::string& change) {
    std::string text;
    // A staged save gets a sentence of its own and ignores `change`, which speaks of a change to
    // existing files. The other form is completed with the caller's words.
    if (s.staged)
        text = "A save of the model " + shown(folder / s.model) +
               " (Save As, New Model or Import) was interrupted; its files were taken back to what they "
               "were before it.";
    else
        text = change + " was interrupted.";
    if (!s.restored.empty()) text += " Their earlier versions were put back:" + file_list(s.restored);
    // With nothing kept, the files the change made are simply gone and are called removed. If some
    // were kept, the same list is written further down as "not there now", because their contents
    // may live on under another name.
    if (!s.removed.empty() && s.kept.empty())
        text += std::string(s.restored.empty() ? " " : "\n") +
                "These files were made by the change, there were none before; they were removed:" +
                file_list(s.removed);
    if (!s.kept.empty()) {
        text += "\nThe files that stood in their place are kept under names of their own:";
        // Pairs the name a file had with the one it was moved to, so the user can find what was in
        // place before the put-back.
        for (const auto& [file, kept] : s.kept)
            text += "\n" + shown(file) + " as " + shown(kept);
        text += "\nThese hold the files as the change left them.";
        if (!s.removed.empty())
            text += "\nThese files were made by the change, there were none before, and are not there "
                    "now:" +
                    file_list(s.removed);
    }
    for (const auto& [file, kept] : s.saved_since)
        text += "\n" + shown(file) + " was saved by another change since and is kept as it was saved; " +
                "its earlier version is in " + shown(kept) + ".";
    // The model is called whole only without a failure and without missing versions. settled_words
    // adds the sentences on those two afterwards, and this one would contradict them.
    if (s.failure.empty() && s.missing.empty())
        text += s.saved_since.empty() ? "\nThe model is whole as it was before the change."
                                      : "\nThe model is whole as it was before the change, but for the "
                                        "files saved since.";
    return text;
}

// What became of a record the recovery settled, in a user's words (empty where nothing is told: a
// question answered with "change nothing"); `warn` where the model is not whole or something could not
// be done. `this_model`: of the opened model.
std::string settled_words(const SettledChange& s, const fs::path& folder, bool this_model, bool& warn) {
    // Cleared at once because the case for an unanswered question returns early; the caller's
    // variable must not keep an older value then.
    warn = false;
    const std::string change = this_model ? "A change to the files of this model"
                                          : "A change to the files of the model " + shown(folder / s.model);
    std::string text;
    switch (s.how) {
    case SettledChange::How::Finished:
        text = change + " was interrupted at its end and is finished: the model's files are its new ones.";
        if (!s.restored.empty())
            text += "\nThese files took the change's version from where it waited:" + file_list(s.restored);
        break;
    case SettledChange::How::Forward:
        // The state was taken before the waiting versions were moved, so it goes through filled
        // first. Otherwise a file restored just now would be listed as missing here and as
        // restored in the next sentence.
        text = change +
               " was interrupted after it had reached its end, so it goes forward: every file keeps what "
               "it holds, and nothing of it is put back." +
               state_lists(filled(s.state, s.restored));
        if (!s.restored.empty())
            text += "\nThese files took the change's version from where it waited:" + file_list(s.restored);
        break;
    case SettledChange::How::FinishedOnWord:
        text = "The change of the files of " + shown(folder / s.model) +
               " that was not finished is finished, as you chose, and its record is removed. " +
               state_text(filled(s.state, s.restored));
        if (!s.restored.empty())
            text += "\nThese files took the change's version from where it waited:" + file_list(s.restored);
        // Judged by the state after the restores: a file that was missing and has taken its
        // version no longer warns.
        warn = !filled(s.state, s.restored).one_state;
        break;
    case SettledChange::How::AsSaved: {
        // Only the file names are needed for the list; the second half of each pair, the kept
        // name, is not told here.
        std::vector<fs::path> saved;
        for (const auto& [file, kept] : s.saved_since)
            saved.push_back(file);
        text = change +
               " was interrupted, and these files of it were saved since; the model stays as they "
               "were saved:" +
               file_list(saved);
        // A file the stop left missing at its name took its earlier version from where it waited.
        for (const fs::path& f : s.restored)
            text += "\n" + shown(f) + " took its version from before the change.";
        // A file with no version to take leaves the model incomplete, so this outcome warns and
        // says that the model stays closed.
        if (!s.absent.empty()) {
            text += "\nThese are missing (no file stands at their name, and no version of them waits to take "
                    "it):" +
                    file_list(s.absent) + "\nThe model is not opened.";
            warn = true;
        }
        break;
    }
    case SettledChange::How::KeptStanding:
        text = "The files of " + shown(folder / s.model) +
               " are kept as they stand, and the record of the change that was not finished is removed. " +
               state_text(s.state);
        // Keeping the files can leave a mix, which the user chose knowingly; it is still marked as
        // a warning.
        warn = !s.state.one_state;
        break;
    case SettledChange::How::Unanswered:
        // Nothing was done, as the question said (where the files are of two states, the model
        // stays closed): nothing more to tell.
        return {};
    case SettledChange::How::Changed:
        text = "The record " + shown(s.record) +
               " changed while its question was open, or its files no longer are as the question said, so "
               "nothing of it was done, and the model is not opened. Open it again to be asked about it as "
               "it stands now.";
        // Nothing was done although the user answered, so this is a warning rather than a plain
        // report.
        warn = true;
        break;
    case SettledChange::How::PutBack:
        text = put_back_words(s, folder, change);
        break;
    }
    // Comes after the switch, as several outcomes give hidden files visible names. The hidden file
    // is shown by its name alone, the new one as recorded.
    if (!s.named.empty()) {
        text += "\nThe hidden files of the change were given names of their own:";
        for (const auto& [hidden, visible] : s.named)
            text += "\n" + shown(hidden.filename()) + " as " + shown(visible);
        // After a put-back the endings are explained in short. The other outcomes use
        // visible_names_hold, which also lists the files that the model did not have before the
        // change.
        if (s.how == SettledChange::How::PutBack)
            text += "\nEach <file>.newer holds the change's own version of that file, each <file>.earlier a "
                    "version from before the change, each <file>.moved a file that waited for another name.";
        if (s.how == SettledChange::How::KeptStanding || s.how == SettledChange::How::Forward ||
            s.how == SettledChange::How::FinishedOnWord || s.how == SettledChange::How::AsSaved)
            text += visible_names_hold(filled(s.state, s.restored));
    }
    if (!s.others.empty()) text += others_text(s.others);
    // A failure keeps the record, so the text promises another question at the next opening
    // instead of calling the change settled.
    if (!s.failure.empty())
        text += "\nNot everything could be done: " + shown(s.failure) +
                ". Its record stays, and the next opening asks again.";
    if (!s.missing.empty())
        text += "\nThe earlier versions of these files are in no file; they stay as the change left them:" +
                file_list(s.missing);
    // Adds to what the switch decided and does not replace it: a mixed state keeps its warning
    // even when nothing failed and no version is missing.
    warn = warn || !s.missing.empty() || !s.failure.empty();
    return text;
}

std::string rename_advice(const SettledChange& s, const fs::path& folder,
                          const std::vector<fs::path>& more_sources) {
    using How = SettledChange::How;
    // Two directions: where the change's files stayed, the advice leads back to the earlier
    // versions; after a put-back it leads to the change's own. `before` holds for the first and
    // as_left for the second.
    const bool before = s.how == How::KeptStanding || s.how == How::Forward || s.how == How::FinishedOnWord ||
                        s.how == How::AsSaved;
    const bool as_left = s.how == How::PutBack && (!s.kept.empty() || !s.named.empty());
    // No advice after a failure, as the files are then not where the settle meant them to be, and
    // none without recorded versions to look for.
    if ((!before && !as_left) || !s.failure.empty() || s.versions.empty()) return {};
    // The names the settle gave versions, which the renames may take from.
    std::vector<fs::path> sources = more_sources;
    for (const auto& [hidden, visible] : s.named)
        sources.push_back(visible);
    for (const auto& [file, kept] : s.kept)
        sources.push_back(kept);
    for (const KeptPresent& k : s.edited_kept)
        sources.push_back(k.kept);
    // The kept name may be empty when no earlier version was set aside; an empty path is no
    // source.
    for (const auto& [file, kept] : s.saved_since)
        if (!kept.empty()) sources.push_back(kept);
    // Only the way back needs this test. For the other direction as_left already requires a kept
    // or named file, so there is a source.
    if (before && sources.empty()) return {};
    // The program's records are never renamed: the kept-editing record, and any name kept of it.
    const std::string record = fs::path(s.model).stem().string() + ".{K}";
    // Compared by the beginning of the name and without regard to case, so names derived from the
    // record are caught as well: for demo.qx1 both "demo.{K}" and "demo.{k}.kept" are taken out.
    // The length is tested first so that a shorter name does not match.
    std::erase_if(sources, [&](const fs::path& p) {
        const std::string name = p.filename().string();
        return name.size() >= record.size() && equal_nocase(name.substr(0, record.size()), record);
    });
    const RenamePlan plan = plan_renames(s.versions, before, sources, {folder / record});
    const std::string goal = before ? "the model's files as they were before the change"
                                    : "the model's files as the change left them";
    if (plan.whole()) {
        // A whole plan without renames means the files already are as wanted, so nothing is said.
        if (plan.renames.empty()) return {};
        std::string text = "\nTo have " + goal + ", do this before the model is saved again, in this order:";
        // The plan's order is kept: a rename may need the name that an earlier one frees. The
        // sentence before asks for this ahead of the next save, as that would change the files the
        // plan counts on.
        for (const auto& [from, to] : plan.renames)
            text += "\nRename " + shown(from) + " to " + shown(to);
        return text;
    }
    // Versions that could not be identified are kept apart from versions known to stand nowhere:
    // the first leaves the question open, the second is a definite no and can name the files.
    if (plan.unknown)
        return "\nNo renaming can be given for " + goal +
               ": its record does not tell every version by its bytes, or the files changed meanwhile.";
    return "\nNo renaming gives " + goal + ": the version " +
           (before ? "from before the change" : "the change made") +
           " of these files stands at no name (or at fewer names than the files that need it):" +
           file_list(plan.nowhere);
}

} // namespace qx::core::recovery_words
