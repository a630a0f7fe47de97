#pragma once
// A Ui for tests: answers from a queue and records every call in order, beeps included.
// Install it with ScriptedUi::Install, which puts the previous one back at the end of the scope.

#include "platform/ui.h"

#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace qx {

class ScriptedUi : public Ui {
public:
    struct Call {
        std::string kind; // "beep", "message", "input", "error", "open", "save", "color", "printer",
                          // "clipboard", "busy", "progress"
        std::string text; // message or prompt text, file-dialog title, clipboard text
        std::string title;
        MsgButtons buttons = MsgButtons::OK;
        MsgIcon icon = MsgIcon::None;
        int default_button = 1;
        int value = 0;   // busy flag, progress value, error number
        int maximum = 0; // progress maximum
    };
    // A queued answer: a message-box answer, a text (input box, file dialogs; empty text = cancel),
    // or a number (error answer, colour, printer 1/0).
    using Answer = std::variant<MsgAnswer, std::string, int>;

    ScriptedUi& answer(Answer a);

    std::deque<Answer> answers;
    std::vector<Call> calls;
    // Runs at each message box, with its call, before it is answered: what happens while the user
    // reads the question.
    std::function<void(const Call&)> while_asked;

    // The calls of one kind, in order.
    std::vector<Call> of_kind(const std::string& kind) const;
    // Texts of the message boxes shown, in order.
    std::vector<std::string> messages() const;
    int beeps() const;

    void beep() override;
    MsgAnswer message_box(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title,
                          int default_button) override;
    std::string input_box(const std::string& prompt, const std::string& title,
                          const std::string& default_text) override;
    int error_answer(const std::string& module, const std::string& procedure,
                     const RuntimeError& error) override;
    std::optional<std::string> open_file(const FileDialogRequest& request) override;
    std::optional<std::string> save_file(const FileDialogRequest& request) override;
    std::optional<int32_t> choose_color(int32_t initial) override;
    bool choose_printer() override;
    void set_clipboard_text(const std::string& text) override;
    void set_busy(bool busy) override;
    void progress(int value, int maximum) override;

    // Installs a ScriptedUi for the lifetime of this object.
    class Install;

private:
    template <class T> std::optional<T> next();
};

class ScriptedUi::Install {
public:
    explicit Install(ScriptedUi& u);
    ~Install();
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

private:
    Ui* previous_;
};

} // namespace qx
