#include "platform/ui.h"

#include "platform/command_scope.h"
#include "platform/runtime_error.h"

#include <cstdio>

namespace qx {

MsgAnswer default_answer(MsgButtons buttons, int default_button) {
    static const MsgAnswer sets[6][3] = {
        {MsgAnswer::OK, MsgAnswer::OK, MsgAnswer::OK},
        {MsgAnswer::OK, MsgAnswer::Cancel, MsgAnswer::Cancel},
        {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore},
        {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel},
        {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::No},
        {MsgAnswer::Retry, MsgAnswer::Cancel, MsgAnswer::Cancel},
    };
    int i = default_button < 1 ? 0 : default_button > 3 ? 2 : default_button - 1;
    return sets[static_cast<int>(buttons)][i];
}

namespace {

// Used before a real implementation is installed: messages go to the error stream, every question
// takes its default answer and every dialog is cancelled.
class HeadlessUi final : public Ui {
public:
    void beep() override {}
    MsgAnswer message_box(const std::string& text, MsgButtons buttons, MsgIcon, const std::string& title,
                          int default_button) override {
        std::fprintf(stderr, "%s: %s\n", title.empty() ? "Quorvex" : title.c_str(), text.c_str());
        return default_answer(buttons, default_button);
    }
    std::string input_box(const std::string&, const std::string&, const std::string&) override { return {}; }
    int error_answer(const std::string& module, const std::string& procedure,
                     const RuntimeError& e) override {
        const std::string line = "[" + module + "] " + procedure + ": error " + std::to_string(e.number()) +
                                 ": " + e.text() + "\n";
        std::fputs(line.c_str(), stderr);
        return 2;
    }
    std::optional<std::string> open_file(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> save_file(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<int32_t> choose_color(int32_t) override { return std::nullopt; }
    bool choose_printer() override { return false; }
    void set_clipboard_text(const std::string&) override {}
    void set_busy(bool) override {}
    void progress(int, int) override {}
};

HeadlessUi headless;
Ui* current = &headless;

// What every call of ui() goes through: each question, input box and dialog, once answered, ends
// the command's check of the held folder (the folder may have been swapped while the user
// thought), so the command's next open checks it again.
class WaitingUi final : public Ui {
public:
    void beep() override { current->beep(); }
    MsgAnswer message_box(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title,
                          int default_button) override {
        return waited([&] { return current->message_box(text, buttons, icon, title, default_button); });
    }
    std::string input_box(const std::string& prompt, const std::string& title,
                          const std::string& default_text) override {
        return waited([&] { return current->input_box(prompt, title, default_text); });
    }
    int error_answer(const std::string& module, const std::string& procedure,
                     const RuntimeError& e) override {
        return waited([&] { return current->error_answer(module, procedure, e); });
    }
    std::optional<std::string> open_file(const FileDialogRequest& request) override {
        return waited([&] { return current->open_file(request); });
    }
    std::optional<std::string> save_file(const FileDialogRequest& request) override {
        return waited([&] { return current->save_file(request); });
    }
    std::optional<int32_t> choose_color(int32_t initial) override {
        return waited([&] { return current->choose_color(initial); });
    }
    bool choose_printer() override {
        return waited([&] { return current->choose_printer(); });
    }
    void set_clipboard_text(const std::string& text) override { current->set_clipboard_text(text); }
    void set_busy(bool busy) override { current->set_busy(busy); }
    void progress(int value, int maximum) override { current->progress(value, maximum); }

private:
    // Also when the question ends by an exception: the user may have waited all the same.
    struct Waiting {
        ~Waiting() { user_waited(); }
    };
    template <class Ask> static auto waited(Ask ask) -> decltype(ask()) {
        const Waiting waiting;
        return ask();
    }
};

WaitingUi waiting;

} // namespace

Ui& ui() {
    return waiting;
}
Ui* installed_ui() {
    return current;
}
void set_ui(Ui* u) {
    // The layer every call goes through is never installed beneath itself (it would forward to
    // itself for ever): installing what ui() gave keeps the interface installed now.
    if (u == &waiting) return;
    current = u ? u : &headless;
}

} // namespace qx
