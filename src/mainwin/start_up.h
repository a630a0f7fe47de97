#pragma once
// The program's start: shared tables, the main window (created hidden), the splash for six
// seconds, the main window shown, then the model named on the command line.

#include <cstdint>
#include <string>
#include <vector>

namespace qx {
class QtUi;
}

namespace qx::mainwin {

class logo;

struct Start_Up_Options {
    std::string program_folder;         // folder of the executable
    std::vector<std::string> arguments; // the command line, without the program
    std::string start_folder;           // folder the program was started from
    QtUi* qt_ui = nullptr;              // the running program's Ui: its dialogs' parent and progress bar
};

// Runs the start-up up to the splash wait. The Qt services (the Ui's parent window and progress
// bar, the keyboard poll of long drawing, the preferences dialog behind the file dialogs) are
// installed first, before anything can open a model. Without a splash picture it goes straight on and shows
// the main window; otherwise a timer ends the wait (Splash_Wait_Tick).
void Main(const Start_Up_Options& options);

// The splash timer's tick with the time waited so far: at 6.0 seconds the splash closes, the main
// window is shown and the command line handled. Returns true when the wait has ended.
bool Splash_Wait_Tick(std::int64_t elapsed_ms);

// The splash while it is shown, else nullptr.
logo* splash_window();

// Milliseconds the splash is shown.
inline constexpr std::int64_t kSplashWaitMs = 6000;

} // namespace qx::mainwin
