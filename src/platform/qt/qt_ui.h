#pragma once
// The Ui of the running program, over Qt's standard dialogs.

#include "platform/ui.h"

#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>

namespace qx {

class QtUi final : public Ui {
public:
    // Dialogs are parented to the active window, or to `fallback_parent` when there is none.
    void set_parent_window(QWidget* w) { parent_ = w; }
    // The progress bar that progress() drives (the main window's).
    void set_progress_bar(QProgressBar* bar) { bar_ = bar; }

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

private:
    QWidget* parent() const;
    QPointer<QWidget> parent_;
    QPointer<QProgressBar> bar_;
    bool busy_ = false;
};

// Text of a message for a Qt label: a CR LF or LF CR pair, a lone CR or LF each make one line break.
QString message_text(const std::string& text);

// Qt name filters for a "Description|*.ext;*.ext2|..." filter. The text shown is the caller's
// description ("QX models (*.qx1)"); one that does not end in its patterns gets them appended in
// Qt's form ("Models (*.qx1 *.kd5)"). Qt's file dialog matches them without regard to case.
QStringList qt_name_filters(const std::string& filter);

} // namespace qx
