#include "mainwin/kdwin.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

namespace qx::mainwin {

kdwin::kdwin(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("kdwin"));
    setWindowTitle(QStringLiteral("Quorvex"));
    auto* sheet = new QWidget(this);
    sheet->setObjectName(QStringLiteral("Worksheet"));
    sheet->setAutoFillBackground(true);
    setCentralWidget(sheet);
    meter_ = new QProgressBar(this);
    meter_->setObjectName(QStringLiteral("Meter"));
    meter_->setRange(0, 100);
    meter_->setVisible(false);
    statusBar()->addPermanentWidget(meter_);
    resize(1024, 720);
}

} // namespace qx::mainwin
