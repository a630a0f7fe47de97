/*
 * Keeps at most one progress window, reached through a guarded pointer. Show_Progress_Window
 * creates it when needed and sets it up, the caller then moves the bar through pbrDataLoad(), and
 * Hide_Progress_Window destroys it, so the next use starts with a new one.
 */
#include "mainwin/progress_window.h"

#include "mainwin/kdwin.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace qx::mainwin {

namespace {

// A guarded pointer: the window is a child of the main window, which may go first.
QPointer<ProgressBar>& instance() {
    static QPointer<ProgressBar> w;
    return w;
}

} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent, Qt::Dialog), bar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("ProgressBar"));
    bar_->setObjectName(QStringLiteral("pbrDataLoad"));
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    setMinimumWidth(360);
}

ProgressBar& progress_window() {
    // The pointer turns null by itself when the main window deletes its child, so a new window is
    // made here instead of a dead one being used.
    if (!instance()) instance() = new ProgressBar(loaded_main_window());
    return *instance();
}

ProgressBar* loaded_progress_window() {
    return instance().data();
}

void Show_Progress_Window(const std::string& caption, int minimum, int maximum) {
    ProgressBar& w = progress_window();
    w.show();
    QProgressBar* bar = w.pbrDataLoad();
    bar->setVisible(true);
    bar->setValue(0);
    bar->setMaximum(maximum);
    bar->setMinimum(minimum);
    w.setWindowTitle(QString::fromStdString(caption));
    // Lets the window paint before the caller's work blocks the event loop; user input is held
    // back, so no click can start another command meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Hide_Progress_Window() {
    if (!instance()) return;
    instance()->hide();
    // Deleting also clears the guarded pointer, so a second call returns at the test above.
    delete instance().data();
}

} // namespace qx::mainwin
