#pragma once
// The progress window ProgressBar of the simulator input writer: a caption and the bar pbrDataLoad.
// Modeless; created on first use.

#include <QWidget>

class QProgressBar;

namespace qx::mainwin {

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    QProgressBar* pbrDataLoad() const { return bar_; }

private:
    QProgressBar* bar_;
};

// The one progress window (created on first use).
ProgressBar& progress_window();
// Shows it with the caption and the bar's range, value 0, and paints it at once.
void Show_Progress_Window(const std::string& caption, int minimum, int maximum);
// Hides and unloads it.
void Hide_Progress_Window();
// The window when it exists, else nullptr (tests).
ProgressBar* loaded_progress_window();

} // namespace qx::mainwin
