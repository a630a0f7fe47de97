#pragma once
// Opening a model: the paths, the model file, the companion lists, the caption, the recent files,
// the menus and the default settings files. The commands that open a model offer the conversion of
// a KD model after it (writer/kd2qx.h).

#include "platform/folder_root.h"
#include "platform/model_lock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qx::core {

// The folder and the lock of a model being opened or made (Open Model, New Model, Import), taken
// before anything else of the command: the model's folder is opened once and held as the root of
// what the command writes (RootSwitch), and the model's lock is taken beneath that very folder
// (platform/model_lock.h). When another program holds the lock, "<model> is open in another
// program (process N of this machine); close it there first." is shown titled `title` and
// refused() is true: nothing is to be opened, recovered or written. Without opened(), the folder
// held before comes back when this goes and the lock taken is released; the open model's stays.
// Within a live Model_Opening of the same path, a second one uses its folder and lock.
// With `folder` (the model's folder opened before: the one a command checked its target in, or the
// one a copy was made in) that very folder is held under the model's folder's path, so a folder put
// in its place meanwhile takes nothing: the first open beneath it (the lock's) finds the path
// leading elsewhere and refuses the opening with the folder's refusal, or with `refused_text`
// where the caller gives one (a copy already written: the folder's refusal would say nothing was);
// every other refusal (another program holding the model among them) keeps its own words.
// The question asked where a model's lock record names a program of another machine, with the
// changes of its files that program left unfinished (Ask_About_Other_Machine): whether that program
// has ended, the default opening nothing.
bool Take_Over_Model(const LockHeldElsewhere& holder, const std::string& title);

class Model_Opening {
public:
    Model_Opening(const std::string& model_path, const std::string& title, UniqueFd folder = {},
                  const std::string& refused_text = {});
    ~Model_Opening();
    Model_Opening(const Model_Opening&) = delete;
    Model_Opening& operator=(const Model_Opening&) = delete;

    bool refused() const { return outer_ ? outer_->refused() : refused_; }
    // Whether it holds the model's lock file (none could be had where it does not).
    bool locked() const { return outer_ ? outer_->locked() : lock_.held(); }
    // The model is open: its folder stays held and its lock is the open model's from now on (the
    // open model's lock before it released).
    void opened();

private:
    std::string path_;
    Model_Opening* outer_ = nullptr;    // the live opening of the same path this one uses
    Model_Opening* previous_ = nullptr; // the innermost live opening before this one
    std::optional<RootSwitch> root_;
    ModelLock lock_;
    bool refused_ = false;
};

// True when the model file that `model_path` names may be opened: its version is at least 5000
// (otherwise the reader's message was shown) and every value of it can be read (otherwise the
// error was reported). Changes nothing.
bool Model_File_Accepted(const std::string& model_path);

// Makes the model file `FileName` (".qx1" or ".kd5" in any case; `FileTitle` its name) the open
// model. The model file is read whole and the grid sized first: a file refused there (version,
// any value the reader refuses, the grid's memory) is reported and stops the opening before
// anything changes, the previous model staying open. Every later step is guarded: an error ends
// its step and the opening goes on.
// `Ok` is set true when the opening ran to its end and is left as it was otherwise.
// Before all that, the model's folder and lock are taken (Model_Opening; refused while another
// program has the model open) and a change to its files that a crash stopped is undone
// (Recover_Model_Files). Backups of an editing that did not end are offered once the model file is
// read, before anything changes (Offer_Found_Backups_At_Open): a put-back that fails there stops
// the opening too.
void Open_Model(const std::string& FileName, const std::string& FileTitle, std::int16_t& Ok);

} // namespace qx::core
