#pragma once
// The user's word that the program on another machine that a record names (a change's journal)
// no longer runs there. This program cannot see that machine's programs, so only the user ends
// such a record's refusals; once given, the word holds for the rest of this program's run while the
// record stands as it stood when it was given (its size, time and bytes, and its inode number where
// the disk keeps numbers): a record changed since may be a change begun since.

#include "platform/change/seen.h"

#include <filesystem>
#include <optional>

namespace qx {

// A record as it was read to build a question about it: its looks and the print of its bytes, from
// one open of it. Whether it still stands so is still_seen's answer: its bytes, size and time, and its
// inode number where the disk keeps numbers.
using RecordAsRead = Seen;
// The record `record` as it stands now, read through one open of it; nothing where it cannot be read.
std::optional<RecordAsRead> record_as_read(const std::filesystem::path& record);
// Whether `record` stands now as `read` (still_seen): the act after an answer proceeds only on the
// record the user was asked about.
bool record_still(const std::filesystem::path& record, const RecordAsRead& read);
// Whether the record `record`, read as `now` (nothing where it could not be read), is the one read as
// `then` (still_seen, its inode number where the disk of `record` keeps numbers).
bool same_record(const std::filesystem::path& record, const std::optional<RecordAsRead>& now,
                 const RecordAsRead& then);

// Remembers the user's word for the record `record` as it was read to ask about it.
void take_users_word(const std::filesystem::path& record, const RecordAsRead& read);

// Whether the user's word was given for `record` in this run and it stands unchanged since.
bool users_word_holds(const std::filesystem::path& record);

// Forgets every word given (the tests' runs of several programs in one).
void forget_users_words();

} // namespace qx
