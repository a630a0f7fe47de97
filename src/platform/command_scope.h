#pragma once
// A command of the user: what runs from one user action until control returns to the event loop.
// Every entry from the window system into our code opens one (guard_event); an entry inside
// another (a dialog's button while the command that opened the dialog waits) opens its own, and
// each start and end of one counts as a new command. While one is open the held model folder is
// checked once, by the command's first open below it, and its held descriptor serves the rest of
// the command, up to a wait for the user (user_waited). Outside any (tests, programs without the
// event loop) every open checks.

namespace qx {

class CommandScope {
public:
    CommandScope() noexcept;
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

// The program waited for the user (a message or input box, a file dialog, a modal dialog): the
// command's check of the held folder ends, as it does at the return to the event loop, so its next
// open checks the folder again (it may have been swapped during the question). ui()'s questions
// and exec_modal call this once the user answered.
void user_waited() noexcept;

} // namespace qx
