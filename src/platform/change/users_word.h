#pragma once
// The user's word that the program on another machine that a record names (a change's journal)
// no longer runs there. This program cannot see that machine's programs, so only the user ends
// such a record's refusals; once given, the word holds for the rest of this program's run while the
// record stands as it stood when it was given (its size, time and bytes, and its inode number where
// the disk keeps numbers): a record changed since may be a change begun since.

#include <filesystem>

namespace qx {

// Remembers the user's word for the record `record` as it stands now.
void take_users_word(const std::filesystem::path& record);

// Whether the user's word was given for `record` in this run and it stands unchanged since.
bool users_word_holds(const std::filesystem::path& record);

// Forgets every word given (the tests' runs of several programs in one).
void forget_users_words();

} // namespace qx
