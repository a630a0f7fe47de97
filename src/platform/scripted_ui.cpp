/*
 * Stands in for a user: an override first appends a Call to the record, and those that need a
 * reply then ask next() for the front of the answer queue. When the queue is empty or its front
 * has another type, the override returns its own default, so a script with too few answers does
 * not block. Calls that return nothing leave the queue alone.
 */
#include "platform/scripted_ui.h"

#include "platform/runtime_error.h"

namespace qx {

// An answer of the wrong type stays at the front and holds back those behind it. With the text "a"
// and then the number 2 queued, error_answer finds no number and returns 1; a following input_box
// takes "a", and only then can the 2 be used.
template <class T> std::optional<T> ScriptedUi::next() {
    if (answers.empty()) return std::nullopt;
    if (!std::holds_alternative<T>(answers.front())) return std::nullopt;
    T v = std::get<T>(answers.front());
    answers.pop_front();
    return v;
}

// Out of line: inlined where the answer's kind is known, the variant's move makes GCC warn of a
// text it takes for uninitialized.
ScriptedUi& ScriptedUi::answer(Answer a) {
    answers.push_back(std::move(a));
    return *this;
}

std::vector<ScriptedUi::Call> ScriptedUi::of_kind(const std::string& kind) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

std::vector<std::string> ScriptedUi::messages() const {
    std::vector<std::string> out;
    for (const Call& c : calls)
        if (c.kind == "message") out.push_back(c.text);
    return out;
}

int ScriptedUi::beeps() const {
    return static_cast<int>(of_kind("beep").size());
}

void ScriptedUi::beep() {
    calls.push_back({"beep"});
}

MsgAnswer ScriptedUi::message_box(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                  const std::string& title, int default_button) {
    calls.push_back({"message", text, title, buttons, icon, default_button});
    // Runs before the queue is read, so the hook can still queue the answer to this very box. Its
    // argument refers into `calls` and is valid only until another call is recorded.
    if (while_asked) while_asked(calls.back());
    if (auto a = next<MsgAnswer>()) return *a;
    return default_answer(buttons, default_button);
}

std::string ScriptedUi::input_box(const std::string& prompt, const std::string& title,
                                  const std::string& default_text) {
    Call c{"input", prompt, title};
    calls.push_back(c);
    if (auto a = next<std::string>()) return *a;
    return default_text;
}

int ScriptedUi::error_answer(const std::string& module, const std::string& procedure,
                             const RuntimeError& error) {
    // The title field carries the place of the error, as "module.procedure".
    Call c{"error", error.text(), module + "." + procedure};
    c.value = error.number();
    calls.push_back(c);
    if (auto a = next<int>()) return *a;
    return 1;
}

std::optional<std::string> ScriptedUi::open_file(const FileDialogRequest& request) {
    // The filter is recorded in the title field, since the dialog's title already fills the text
    // field.
    calls.push_back({"open", request.title, request.filter});
    auto a = next<std::string>();
    // An empty text is taken off the queue before it counts as cancel, so the next dialog sees the
    // answer after it.
    if (!a || a->empty()) return std::nullopt;
    return a;
}

std::optional<std::string> ScriptedUi::save_file(const FileDialogRequest& request) {
    calls.push_back({"save", request.title, request.filter});
    auto a = next<std::string>();
    if (!a || a->empty()) return std::nullopt;
    return a;
}

std::optional<int32_t> ScriptedUi::choose_color(int32_t initial) {
    Call c{"color"};
    c.value = initial;
    calls.push_back(c);
    // A queued 0 is a chosen colour; only the lack of a number means cancel.
    if (auto a = next<int>()) return *a;
    return std::nullopt;
}

bool ScriptedUi::choose_printer() {
    calls.push_back({"printer"});
    if (auto a = next<int>()) return *a != 0;
    return false;
}

void ScriptedUi::set_clipboard_text(const std::string& text) {
    calls.push_back({"clipboard", text});
}

void ScriptedUi::set_busy(bool busy) {
    Call c{"busy"};
    c.value = busy ? 1 : 0;
    calls.push_back(c);
}

void ScriptedUi::progress(int value, int maximum) {
    Call c{"progress"};
    c.value = value;
    c.maximum = maximum;
    calls.push_back(c);
}

// The previous Ui is read before it is replaced. The ScriptedUi must outlive this object, and
// nested installs must end in reverse order for the right one to come back.
ScriptedUi::Install::Install(ScriptedUi& u) : previous_(installed_ui()) {
    set_ui(&u);
}
ScriptedUi::Install::~Install() {
    set_ui(previous_);
}

} // namespace qx
