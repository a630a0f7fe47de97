#pragma once
// A model is open in one program at a time: while it is open, the program holds an exclusive open
// file description lock (F_OFD_SETLK) on the model's lock file, a hidden file beside the model
// named ".<stem>.qx1.lock" with the stem folded as the case rule folds names, so that every
// spelling of the model, and the ".kd5" and ".qx1" of one stem, meet one lock file. The file holds
// the record of its holder ("host <host>\nmachine <identity>\nboot <boot id>\nprocess <pid>\n
// started <start time>\nnamespace <pid namespace>\n", the machine and boot lines only where the
// machine has an identity (machine_identity.h), the start time field 22 of /proc/<pid>/stat, the
// namespace process_namespace; a line a reader does not know is passed over, and a record without
// a line is read as before it), is created 0644 whatever the umask (another user tests its lock
// through it) and is removed by its holder, while still holding the lock, when the model closes,
// and only while the record in it is still its own: its name is first moved to a name of the
// holder's own, and what moved is removed only when it is the file held (device, inode number,
// size and times), else put back under its name. The lock goes with the process: a lock file
// that a killed program left is taken over.
//
// The record is the second line of defence, for where the kernel's lock cannot see the first
// program: on a FUSE disk that gives each spelling of a name its own file the two programs' locks
// never meet, and a file system may refuse locks (ENOLCK) while the lock file can be made. So a
// program that has its lock, or could not get one, reads the record before it writes its own: a
// record naming another process of this machine, boot and process namespace that runs this program
// (/proc/<pid>/comm) and was started at the time recorded refuses the opening as a lock does; a
// record of a process that is gone, was started at another time or runs another program, or
// without a start time (an older program's), is taken over. A record of this machine's identity and
// an earlier boot is of a program that ended with that boot where no other machine can hold the
// model: the folder on a disk of this machine (disk_of_this_machine) and the kernel's lock taken
// here; it is taken over as well. Elsewhere (a network disk, where a copy of this machine that
// shares its machine id may have the model open; locks refused) it is asked about, as a record of
// another machine is, and one of this machine and boot but of another process namespace, whose
// process cannot be seen from here (see take_model_lock). Where locks are refused, the lock file
// and its record are held alone.
//
// A lock file that cannot be had at all (a folder, FIFO or link at its name, a folder that cannot
// be written, a full disk) does not stop an opening: the program holds none. One that can only be
// read is held with a shared lock, which still stops another program's exclusive one, and a
// program that finds it held shared by another is refused as well. Where neither lock nor record
// can be seen (another machine without network locks) a second program is not seen either.

#include "platform/machine_identity.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace qx {

// The lock file of the model file `model` (".qx1" or ".kd5", any case), beside it; a name that
// would pass 255 bytes is cut short as work names are.
std::filesystem::path model_lock_path(const std::filesystem::path& model);

struct HeldModelLock;

// Where the program a lock file's record names ran, when it cannot be seen from here.
enum class LockHolderPlace {
    OtherMachine,   // another machine
    EarlierStart,   // this machine's identity and another boot: an earlier start, or a copy of this machine
    OtherNamespace, // this machine and boot, another process namespace
};

// A lock file whose record names a program that this program cannot see: whether it still runs
// there cannot be told from here.
struct LockHeldElsewhere {
    std::filesystem::path model;
    std::string host;
    unsigned owner = 0;       // the lock file's owner, as the disk shows it
    std::int64_t written = 0; // its modification time (seconds): since when
    LockHolderPlace place = LockHolderPlace::OtherMachine;
};
// Whether the user takes the model over from that program (the default: no).
using TakeOverQuestion = std::function<bool(const LockHeldElsewhere&)>;

// The lock of one model taken by this program, or none. Copies share one lock: it goes (its file
// removed while the lock is still held) when the last copy goes, unless it is the open model's.
class ModelLock {
public:
    ModelLock() = default;
    // Whether a lock is held (exclusive, shared where the lock file could only be read, or the
    // record alone where locks are refused).
    bool held() const;
    // Whether it is the same lock as `other` (one lock file, one descriptor).
    bool same(const ModelLock& other) const { return held_ && held_ == other.held_; }
    // Whether the model is open in a program of another machine and the user did not take it over.
    bool declined() const { return declined_; }

private:
    std::shared_ptr<HeldModelLock> held_;
    bool declined_ = false;
    friend ModelLock take_model_lock(const std::filesystem::path& model, std::string& refusal,
                                     const TakeOverQuestion& take_over);
    friend void keep_model_lock(const ModelLock& lock);
    friend void release_model_lock();
};

// Takes the lock of the model file `model`, its lock file opened (O_CLOEXEC) beneath the held
// folder when the model's folder lies below it (platform/folder_root.h, root_open_folder; the
// refusal of a swapped folder is raised as there). After the lock is taken, the lock file's name is
// checked to name the file locked, and opened again otherwise. A lock of this program on that file
// (the open model's, or one a command holds) is given again: no second lock is taken. When another
// program holds it, nothing is taken and `refusal` is "<model> is open in another program (process
// N of this machine); close it there first.", the process part only when the lock file's record
// names this machine ("<model> is open in another program; close it there first." otherwise);
// `refusal` is empty otherwise. The same refusal, naming its process, where the lock file's record
// names another process of this program that runs (see above). A lock that cannot be taken at all
// gives a ModelLock holding none. A record of a program that cannot be seen from here (of another
// machine; of an earlier boot of this machine's identity but where another machine may hold the
// model; of another process namespace) is never taken as ended: `take_over` is asked (no question:
// not taken), and without the user's Yes nothing is taken and the lock answers declined().
ModelLock take_model_lock(const std::filesystem::path& model, std::string& refusal,
                          const TakeOverQuestion& take_over = {});

// Makes `lock` the open model's lock; the open model's lock before it is released (its file
// removed), unless it is the same.
void keep_model_lock(const ModelLock& lock);

// Releases the open model's lock (its file removed while still held); also done at the program's
// end.
void release_model_lock();

// Test switch: how F_OFD_SETLK on a lock file answers. Unseen: 0 without locking (a FUSE disk on
// which every program's spelling is a file of its own, so that each "holds" its lock); Refused:
// ENOLCK (a file system without locks).
enum class ModelLockKernel { Real, Unseen, Refused };
inline ModelLockKernel Model_Lock_Kernel = ModelLockKernel::Real;

// Test hook: runs as the lock file is removed, before its name is moved to a name of the holder's
// own (false) and once it was moved (true).
inline std::function<void(bool moved)> Model_Lock_Release_Hook;

// Test hook: runs with the lock file's path once it is opened, before it is locked.
inline std::function<void(const std::filesystem::path&)> Model_Lock_Open_Hook;

// The open model's lock file; empty when it holds none.
std::filesystem::path held_model_lock();

// Whether the open model was made the open model (keep_model_lock) without a lock, as none could
// be had: it is not locked against other programs.
bool open_model_unlocked();

} // namespace qx
