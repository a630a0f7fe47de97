#include "mainwin/progress_window.h"

#include "mainwin/kdwin.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

namespace qx::mainwin {

namespace {

std::unique_ptr<ProgressBar>& instance() {
    static std::unique_ptr<ProgressBar> w;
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
    if (!instance()) instance() = std::make_unique<ProgressBar>(loaded_main_window());
    return *instance();
}

ProgressBar* loaded_progress_window() {
    return instance().get();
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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Hide_Progress_Window() {
    if (!instance()) return;
    instance()->hide();
    instance().reset();
}

} // namespace qx::mainwin
