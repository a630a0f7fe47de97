#include "platform/ui.h"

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

} // namespace

Ui& ui() {
    return *current;
}
void set_ui(Ui* u) {
    current = u ? u : &headless;
}

} // namespace qx
