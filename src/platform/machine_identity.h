#pragma once
// Which machine wrote a record (a model's lock record, a change's work names), and whether the
// program it names still runs. A host name alone tells no machine: cloned images and default names
// give several machines one name. So a record carries, beside the host name, the identity of the
// machine: the machine's application-specific id, as systemd's sd_id128_get_machine_app_specific
// computes it (HMAC-SHA-256 keyed with the 16 bytes of the machine id, /etc/machine-id or else
// /var/lib/dbus/machine-id, over this program's own 16-byte id 29b3764e-0723-4f95-9a60-e31ea77f4d17),
// of which its first four bytes, as eight lower-case hexadecimal digits, are kept; the machine id
// itself is never written anywhere. A lock record carries the boot id as well
// (/proc/sys/kernel/random/boot_id), which tells apart clones that share one machine id, and a
// process number of an earlier boot from one of this boot.
//
// A record is of this machine when its host name is this machine's and its identity, where it
// carries one, is this machine's; a record carrying no identity (written by an earlier release, or
// on a machine without a machine id) is told by its host name alone. A record of this machine's
// identity but of another boot is of an earlier start of this machine or of a copy of it (clones
// share one machine id): of_this_machine takes it as another machine's, and a lock record says
// which of the two it may be only where the disk tells (model_lock.h). On a machine without a
// machine id, a record that carries an identity is another machine's.
//
// A process number tells a process only within its process namespace: a lock record names the
// namespace of its writer as well (process_namespace), and a record of another namespace of this
// machine and boot names a process that cannot be seen from here.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// The identity of the machine whose machine id `machine_id` is (32 hexadecimal digits, as the
// machine id file holds it, a line end after them allowed): eight lower-case hexadecimal digits;
// empty for any other text and for the null id.
std::string machine_identity(std::string_view machine_id);

// This machine's identity (machine_identity of its machine id file); empty where the machine has
// no machine id.
const std::string& work_machine();

// This boot: its id (empty where it cannot be read) and when it began (seconds since the epoch; 0
// where that cannot be told).
struct ThisBoot {
    std::string id;
    std::int64_t began = 0;
};
ThisBoot this_boot();

// Test switches: the machine identity the program records and compares in place of this machine's
// (empty: a machine without a machine id), and the boot in place of this one; unset in the program.
inline std::optional<std::string> Work_Machine_Override;
inline std::optional<ThisBoot> Work_Boot_Override;

// Whether a record of the host name `host` (as work names hold it), the machine identity `machine`
// and the boot id `boot` (each empty where the record carries none) is of this machine.
bool of_this_machine(const std::string& host, const std::string& machine, const std::string& boot = {});

// What a record tells of the program that wrote it.
struct RecordedProgram {
    std::string host, machine, boot; // as of_this_machine takes them
    long process = 0;
    std::string started; // its start time (process_start_time), where the record holds one
    // The time of the file named for it (the later of its modification and change times, in
    // seconds), where its boot is told by that: a file older than this boot is of an earlier one.
    std::optional<std::int64_t> written;
};
// Whether the program a record names still runs: a process of this machine (of_this_machine) and
// of this boot (its boot id, or its file's time not before this boot began) other than this one,
// whose number runs; where the record holds a start time, started at that time and running this
// program.
bool recorded_program_runs(const RecordedProgram& r);

// The process namespace of this process: the inode number of /proc/self/ns/pid, as digits, read
// each time (a forked child may run in another); empty where it cannot be read.
std::string process_namespace();

// Whether the file or folder open as `fd` lies on a disk of this machine: a local disk or
// a stick, also through a FUSE driver of a block device, and a file system in memory; not a
// network disk (NFS, SMB, sshfs and other shares, a cluster or a virtual machine's host folder),
// nor any other FUSE file system, whose files may lie anywhere. Told by the type of its
// mount (/proc/self/mountinfo) and of its file system (statfs); false where neither can be told.
bool disk_of_this_machine(int fd);

// The start time of the running process `pid` (field 22 of /proc/<pid>/stat, in clock ticks after
// boot, as digits); empty when it is gone, a zombie, or cannot be read.
std::string process_start_time(pid_t pid);

} // namespace qx
