#pragma once
// Before a model is opened: finishing what a program stopped in the middle of a change to the
// model's files left beside them.

#include <string>

namespace qx {
struct LockHeldElsewhere;
}

namespace qx::core {

// The one question at an opening about a model whose lock record names a program of another
// machine, and about the changes of its files that program left unfinished: Yes (put their
// earlier versions back) and No (keep the files as they stand) are the user's word that the
// program there has ended, and take the model over; Cancel, the default, opens nothing. Where it
// left no change, a Yes/No question whether it has ended (default No). The answer stands for the
// recovery that follows (Recover_Model_Files), which asks nothing more of those records.
bool Ask_About_Other_Machine(const LockHeldElsewhere& holder, const std::string& title);

// For the model file `FileName`: a change that a crash left unfinished is undone (its old files
// are put back) and says so in a message that names the files; the aside copies of finished
// changes and the model's temporary files and staging folders that a dead process of this machine
// left are removed (platform/change/recovery.h). One further message names every journal left:
// the files whose old version could not be put back (with the hidden folder or file where each
// waits), a journal that names files not of this model, one that cannot be read or is bound to
// other files than those it names, or that cannot be changed here (with where the earlier files
// wait), and a change another program is making. Each journal left names every file not in place
// with the aside copy where its earlier version waits, and once what the user may do.
// While another program changes the model's files (a journal of the model is locked, or where no
// lock can be tested its name's process of this machine runs), nothing is recovered or written:
// the message names that journal, and the answer is false (the model is not to be opened).
// For "Open Model", where it took back the save (Save As, New Model or Import) that was making the
// model file asked for and that file is not there after it, a message says so and the answer is
// false: no model is made in its place.
// `command` names the command that asks ("Open Model", "Save Model As", "New Model", "Import
// Model"): its messages speak of what that command does not do.
bool Recover_Model_Files(const std::string& FileName, const std::string& command = "Open Model");

// Forgets the answers the lock's question gave about another machine's records: they hold for the
// one opening that asked it (its Model_Opening), never for a later one.
void Forget_Record_Answers();

// Where the last Recover_Model_Files put an earlier version of the model file back and kept the
// file that stood there under a name of its own: "The file that stood at the model's name before its
// earlier version was put back is kept as <name>." (for an opening that then fails on the model
// file); empty otherwise.
std::string Kept_Model_File_Text();

// While one lives, Recover_Model_Files shows each of its messages once: a command that recovers
// before it checks the model file and again as it opens it says each thing once.
class Recovery_Messages_Once {
public:
    Recovery_Messages_Once();
    ~Recovery_Messages_Once();
    Recovery_Messages_Once(const Recovery_Messages_Once&) = delete;
    Recovery_Messages_Once& operator=(const Recovery_Messages_Once&) = delete;
};

} // namespace qx::core
