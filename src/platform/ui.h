#pragma once
// What the program asks of the user interface outside its own windows: message and input boxes,
// the beep, file, colour and printer dialogs, the clipboard, the busy pointer and progress.
// The program installs the Qt implementation; tests install a ScriptedUi.

#include <cstdint>
#include <optional>
#include <string>

namespace qx {

class RuntimeError;

enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
// The answers keep the original's numbers.
enum class MsgAnswer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The answer of the default button (1 to 3) of a button set.
MsgAnswer default_answer(MsgButtons buttons, int default_button);

struct FileDialogRequest {
    std::string title;
    // Pairs of description and patterns separated by "|": "Model (*.qx1)|*.qx1|All files (*.*)|*.*".
    std::string filter;
    int filter_index = 1;
    std::string initial_folder;
    std::string file_name;
    std::string default_extension; // without the dot
    // When set, receives the filter left selected (from 1) after a file was chosen.
    int* selected_filter_index = nullptr;
    // A save dialog asks before an existing file is chosen (false: the caller asks its own question).
    bool confirm_overwrite = true;
};

class Ui {
public:
    virtual ~Ui() = default;
    virtual void beep() = 0;
    // An empty title shows the application title.
    virtual MsgAnswer message_box(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                                  MsgIcon icon = MsgIcon::None, const std::string& title = {},
                                  int default_button = 1) = 0;
    // Cancel gives an empty text.
    virtual std::string input_box(const std::string& prompt, const std::string& title = {},
                                  const std::string& default_text = {}) = 0;
    // The answer to an error report: 0 retry, 1 next statement, 2 leave the procedure, 3 end.
    virtual int error_answer(const std::string& module, const std::string& procedure,
                             const RuntimeError& error) = 0;
    // The chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> open_file(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> save_file(const FileDialogRequest& request) = 0;
    // A colour as red + 256 * green + 65536 * blue, or nothing when cancelled.
    virtual std::optional<int32_t> choose_color(int32_t initial) = 0;
    // True when the user confirmed the printer dialog.
    virtual bool choose_printer() = 0;
    virtual void set_clipboard_text(const std::string& text) = 0;
    // The hourglass (true) or the default pointer (false); not stacked.
    virtual void set_busy(bool busy) = 0;
    // The main window's progress bar Meter: its value (0 to `maximum`) and range; a negative value
    // hides it. Long drawing steps run it up to 15 or 3, everything else up to 100.
    virtual void progress(int value, int maximum) = 0;
};

// The installed implementation (a headless one that answers with defaults until one is installed),
// through a layer that ends the command's check of the held folder at every question and dialog
// once it is answered (command_scope.h, user_waited).
Ui& ui();
// The implementation installed now (what ui() hands each call to).
Ui* installed_ui();
// Installs `u` (not owned); nullptr goes back to the headless one.
void set_ui(Ui* u);

} // namespace qx
