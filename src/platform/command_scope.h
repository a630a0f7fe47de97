#pragma once
// A command of the user: what runs from one user action until control returns to the event loop.
// Every entry from the window system into our code opens one (guard_event); an entry inside
// another (a dialog's button while the command that opened the dialog waits) opens its own, and
// each start and end of one counts as a new command. While one is open the held model folder is
// checked once, by the command's first open below it, and its held descriptor serves the rest of
// the command. Outside any (tests, programs without the event loop) every open checks.

namespace qx {

class CommandScope {
public:
    CommandScope() noexcept;
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

} // namespace qx
